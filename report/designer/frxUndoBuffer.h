#pragma once
// Whole-report snapshots for the designer's undo and redo commands.
//
// A snapshot is the template XML that TfrxComponent::SaveToStream writes for the report (or,
// in a designer opened on a prepared page, for that page) with its children and without
// default values; every picture view is written with its ImageIndex instead of its picture,
// and pictures come back from the designer's picture cache when a snapshot is loaded.
//
// Snapshots are kept small: the lists are unbounded, since the designer appends one snapshot
// per change for as long as it is open. A snapshot is either whole, deflated (zlib level 1; a
// template's XML packs to a small fraction of its size), or, when it differs from an earlier
// one in the same list by one stretch of bytes (a change to one object, a save that only
// stamps the report's last-change time), the bytes of that stretch, the rest being that
// snapshot's first and last bytes. A difference is kept only when its stretch is smaller
// than a sixteenth of the snapshot. It is taken from the snapshot before it, or, when the
// change lies where the one before it changed (the same object moved again, the time of
// each save), from the snapshot that one was taken from, with the two stretches as one:
// such runs never grow longer. At most kMaxDeltaChain differences lie between a snapshot and
// the whole one it comes from, so loading one inflates one whole snapshot and copies a few.
// To find the difference without inflating, each list keeps the bytes of its last snapshot
// as written.
// A whole snapshot is deflated only once another whole one follows it: while it is the last
// one, or the differences after it all come from it, its bytes are kept as written (a
// designer that loads a report and closes it, or saves it again and again, never deflates
// it; a list holds at most one such snapshot besides its last one). Loading gives back
// exactly the bytes that were saved.
//
// The last undo snapshot is the current state: Undo appends the current state with AddRedo
// and loads the one before it with GetUndo; Redo loads the last redo snapshot with GetRedo
// and appends it again with AddUndo.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "report/model/frxXMLSerializer.h"

class TfrxComponent;
class TfrxPictureCache;

class TfrxUndoBuffer : public TObject {
  FENWIC_CLASS(TfrxUndoBuffer, TObject)
 public:
  TfrxUndoBuffer() = default;
  ~TfrxUndoBuffer() override;

  // Append a snapshot of the component to the undo or the redo list. A snapshot whose
  // writing fails is not kept (the error passes on; the lists stay as they were).
  void AddUndo(TfrxComponent* ReportComponent);
  void AddRedo(TfrxComponent* ReportComponent);
  // Loads the next-to-last undo snapshot into the component and drops the last one; fewer
  // than two snapshots raise EListError. When the load fails, the current state (the last
  // undo snapshot) is loaded back, both lists stay as they were and the error passes on.
  void GetUndo(TfrxComponent* ReportComponent);
  // Loads the last redo snapshot and drops it; an empty redo list raises EListError. A
  // failed load restores the current state as GetUndo does.
  void GetRedo(TfrxComponent* ReportComponent);
  void ClearUndo();
  void ClearRedo();
  // Switches a picture view into the form a snapshot writes it in (On: its ImageIndex instead
  // of its picture) and back (not On); false, switching nothing, for any other component.
  // With a TfrxWrittenDocument scope around TfrxReport::SaveToFile it gives the report's
  // snapshot as well as its file.
  static bool SnapshotForm(TfrxComponent* Component, bool On);
  // The class of the components SnapshotForm switches (picture views).
  static TClass SnapshotFormClass();
  // The properties SnapshotForm switches ("ImageIndex" and "Picture"); nothing else a picture
  // view writes depends on it.
  static std::vector<String> SnapshotFormProps();
  // The report's snapshot as made while it was saved (above): the next AddUndo of that report
  // appends these bytes instead of writing it again. Any other AddUndo, AddRedo, GetUndo,
  // GetRedo or DropSaved drops them, so they never stand for a later state.
  void UseSaved(TfrxComponent* ReportComponent, std::string Bytes);
  // The same, the snapshot given as the document as written for the file and the pieces of it
  // the snapshot form writes otherwise (TfrxWrittenDocument with pieces): the list finds the
  // difference from its last snapshot without putting the snapshot together first.
  void UseSaved(TfrxComponent* ReportComponent, std::string Document, std::vector<TfrxWrittenDocument::TPiece> Pieces);
  // The storage of the last saved document the list is done with (empty when there is none),
  // to hand to the next save's TfrxWrittenDocument.
  std::string TakeSpare();
  void DropSaved();

  Integer UndoCount() const { return static_cast<Integer>(FUndo.Items.size()); }
  Integer RedoCount() const { return static_cast<Integer>(FRedo.Items.size()); }
  TfrxPictureCache* PictureCache() const { return FPictureCache; }
  void SetPictureCache(TfrxPictureCache* Value) { FPictureCache = Value; }

  // Bytes held by all snapshots (deflated whole ones and the stretches of differences; the
  // lists' last snapshots as written are not counted, a whole one kept as written counting as
  // deflated), and the bytes they stand for.
  Int64 StoredSize() const;
  Int64 RawSize() const;
  // Bytes held as written: the lists' last snapshots and the whole ones kept undeflated.
  Int64 HeldSize() const;

 private:
  // Whole snapshots between which at most this many differences follow each other.
  static constexpr Integer kMaxDeltaChain = 16;
  // How much longer than its own stretch a difference joined with the one before it may be.
  static constexpr size_t kJoinSlack = 256;

  struct TSnapshot {
    // A whole snapshot, deflated (Chain = 0); else the first Prefix bytes of the snapshot at
    // index From of the same list (an earlier one), Middle and its last Suffix bytes, Chain
    // being the number of differences back to the whole one. A whole snapshot not yet
    // deflated (Pending) has its bytes in the list's Last when it is the last item, else in
    // the list's Kept.
    std::string Deflated;
    bool Pending = false;
    std::string Middle;
    Int64 Prefix = 0;
    Int64 Suffix = 0;
    Integer From = -1;
    Integer Chain = 0;
    Int64 RawSize = 0;
  };
  struct TSnapshotList {
    std::vector<std::unique_ptr<TSnapshot>> Items;
    // The bytes of the last item while LastValid.
    std::string Last;
    bool LastValid = false;
    // The bytes of the pending whole snapshot at index KeptAt that is not the last item (-1:
    // none).
    std::string Kept;
    Integer KeptAt = -1;
    void Clear();
    // Deflates every pending whole snapshot.
    void Settle();
    // Deflates the one in Kept.
    void SettleKept();
    // Drops the last item.
    void PopBack();
  };
  static std::string WriteSnapshot(TfrxComponent* ReportComponent);
  struct TParts;
  // Appends Bytes to the list, as a difference from its last item where that is small.
  static void Append(TSnapshotList& List, std::string Bytes);
  // The same for bytes in parts; Own, when given, holds them as one string, taken over.
  static void Append(TSnapshotList& List, const TParts& Bytes, std::string* Own);
  // The bytes of the list's item I.
  static std::string BytesOf(const TSnapshotList& List, Integer I);
  // Loads Bytes into the component; on failure loads the bytes Fallback gives (when given)
  // and re-raises.
  void Restore(TfrxComponent* ReportComponent, const std::string& Bytes, const std::function<std::string()>& Fallback);
  void LoadSnapshot(TfrxComponent* ReportComponent, const std::string& Bytes);

  TfrxPictureCache* FPictureCache = nullptr;
  TfrxComponent* FSavedFor = nullptr;
  std::string FSaved;
  std::vector<TfrxWrittenDocument::TPiece> FSavedPieces;
  bool FSavedAsWritten = false;
  std::string FSpare;
  // Mutable: StoredSize settles the lists' kept whole snapshots to count them.
  mutable TSnapshotList FRedo;
  mutable TSnapshotList FUndo;
};
