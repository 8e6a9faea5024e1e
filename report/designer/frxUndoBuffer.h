#pragma once
// Whole-report snapshots for the designer's undo and redo commands.
//
// A snapshot is the template XML that TfrxComponent::SaveToStream writes for the report (or,
// in a designer opened on a prepared page, for that page) with its children and without
// default values; every picture view is written with its ImageIndex instead of its picture,
// and pictures come back from the designer's picture cache when a snapshot is loaded.
//
// Snapshots are kept deflated (zlib level 1): the lists are unbounded, since the designer
// appends one snapshot per change for as long as it is open, and a template's XML packs to
// a small fraction of its size. Loading inflates exactly the bytes that were saved.
//
// The last undo snapshot is the current state: Undo appends the current state with AddRedo
// and loads the one before it with GetUndo; Redo loads the last redo snapshot with GetRedo
// and appends it again with AddUndo.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"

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

  Integer UndoCount() const { return static_cast<Integer>(FUndo.size()); }
  Integer RedoCount() const { return static_cast<Integer>(FRedo.size()); }
  TfrxPictureCache* PictureCache() const { return FPictureCache; }
  void SetPictureCache(TfrxPictureCache* Value) { FPictureCache = Value; }

  // Bytes held by all snapshots (deflated), and the bytes they inflate to.
  Int64 StoredSize() const;
  Int64 RawSize() const;

 private:
  struct TSnapshot {
    std::string Deflated;
    Int64 RawSize = 0;
  };
  static std::unique_ptr<TSnapshot> TakeSnapshot(TfrxComponent* ReportComponent);
  // Loads the snapshot into the component; on failure loads Fallback (when given) and
  // re-raises.
  void Restore(TfrxComponent* ReportComponent, const TSnapshot& Snapshot, const TSnapshot* Fallback);
  void LoadSnapshot(TfrxComponent* ReportComponent, const TSnapshot& Snapshot);

  TfrxPictureCache* FPictureCache = nullptr;
  std::vector<std::unique_ptr<TSnapshot>> FRedo;
  std::vector<std::unique_ptr<TSnapshot>> FUndo;
};
