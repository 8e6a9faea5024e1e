#include "report/designer/frxUndoBuffer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/rtl/ZLib.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"

namespace {

// Every picture view below Root is in its snapshot form while alive.
class TImageIndexScope {
 public:
  explicit TImageIndexScope(TfrxComponent* Root) {
    TList* all = Root->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* p = ObjectAs<TfrxPictureView>(static_cast<TObject*>(all->Items(i)))) FViews.push_back(p);
    if (auto* p = ObjectAs<TfrxPictureView>(Root)) FViews.push_back(p);
    for (TfrxPictureView* v : FViews) TfrxUndoBuffer::SnapshotForm(v, true);
  }
  ~TImageIndexScope() {
    for (TfrxPictureView* v : FViews) TfrxUndoBuffer::SnapshotForm(v, false);
  }
  TImageIndexScope(const TImageIndexScope&) = delete;
  TImageIndexScope& operator=(const TImageIndexScope&) = delete;

 private:
  std::vector<TfrxPictureView*> FViews;
};

// The report's Reloading flag while alive (cleared also when the load fails).
class TReloadingScope {
 public:
  explicit TReloadingScope(TfrxComponent* C) : FReport(ObjectAs<TfrxReport>(C)) {
    if (FReport) FReport->SetReloading(true);
  }
  ~TReloadingScope() {
    if (FReport) FReport->SetReloading(false);
  }
  TReloadingScope(const TReloadingScope&) = delete;
  TReloadingScope& operator=(const TReloadingScope&) = delete;

 private:
  TfrxReport* FReport;
};

// A stream that writes into a string: a snapshot's bytes go straight into the string the
// undo list keeps, not first into a memory stream of their own and then copied.
class TBytesSink : public TStream {
 public:
  explicit TBytesSink(std::string& Bytes) : FBytes(Bytes) {}
  Int64 Read(void*, Int64) override { return 0; }
  Int64 Write(const void* Buffer, Int64 Count) override {
    if (Count <= 0) return 0;
    const auto n = static_cast<size_t>(Count);
    // At the end (where every write of a snapshot goes) appended, without zero-filling first.
    if (FPos == FBytes.size()) {
      FBytes.append(static_cast<const char*>(Buffer), n);
    } else {
      if (FPos + n > FBytes.size()) FBytes.resize(FPos + n);
      std::memcpy(FBytes.data() + FPos, Buffer, n);
    }
    FPos += n;
    return Count;
  }
  Int64 Seek(Int64 Offset, Word Origin) override {
    const Int64 base = Origin == soFromBeginning ? 0
                       : Origin == soFromCurrent ? static_cast<Int64>(FPos)
                                                 : static_cast<Int64>(FBytes.size());
    FPos = static_cast<size_t>(std::clamp<Int64>(base + Offset, 0, static_cast<Int64>(FBytes.size())));
    return static_cast<Int64>(FPos);
  }

 private:
  std::string& FBytes;
  size_t FPos = 0;
};

// How many of the first (or, FromEnd, the last) Count bytes of A and B are equal: blocks
// (the last one shorter) by memcmp, then byte by byte in the first block that differs.
size_t SharedBytes(const char* A, const char* B, size_t Count, bool FromEnd) {
  constexpr size_t kBlock = 4096;
  size_t done = 0;
  while (done < Count) {
    const size_t k = std::min(kBlock, Count - done);
    const size_t at = FromEnd ? Count - done - k : done;
    if (std::memcmp(A + at, B + at, k) != 0) break;
    done += k;
  }
  while (done < Count) {
    const size_t at = FromEnd ? Count - 1 - done : done;
    if (A[at] != B[at]) break;
    ++done;
  }
  return done;
}

}  // namespace

// A snapshot's bytes in parts, one after the other: a string of its own, or a saved document
// with the replacements of some of its ranges, not put together.
struct TfrxUndoBuffer::TParts {
  std::vector<std::string_view> Parts;
  size_t Size = 0;
  explicit TParts(const std::string& Bytes) : Parts{Bytes}, Size(Bytes.size()) {}
  TParts(const std::string& Document, const std::vector<TfrxWrittenDocument::TPiece>& Pieces) {
    size_t at = 0;
    for (const TfrxWrittenDocument::TPiece& p : Pieces) {
      if (p.Start < at || p.End < p.Start || p.End > Document.size())
        throw EWriteError(u"Undo snapshot is damaged");
      Parts.emplace_back(Document.data() + at, p.Start - at);
      Parts.emplace_back(p.Text);
      at = p.End;
    }
    Parts.emplace_back(Document.data() + at, Document.size() - at);
    for (std::string_view v : Parts) Size += v.size();
  }
  // How many of the first (or, FromEnd, the last) Count bytes (at most Size) these share
  // with A's.
  size_t Shared(const char* A, size_t Count, bool FromEnd) const {
    size_t done = 0;
    for (size_t i = 0; i < Parts.size() && done < Count; ++i) {
      const std::string_view v = Parts[FromEnd ? Parts.size() - 1 - i : i];
      const size_t n = std::min(v.size(), Count - done);
      const size_t k = FromEnd ? SharedBytes(A + Count - done - n, v.data() + v.size() - n, n, true)
                               : SharedBytes(A + done, v.data(), n, false);
      done += k;
      if (k < n) break;
    }
    return done;
  }
  // Bytes [From, From + Count) appended to Out.
  void AppendTo(std::string& Out, size_t From, size_t Count) const {
    for (std::string_view v : Parts) {
      if (Count == 0) return;
      if (From >= v.size()) {
        From -= v.size();
        continue;
      }
      const size_t n = std::min(v.size() - From, Count);
      Out.append(v.data() + From, n);
      Count -= n;
      From = 0;
    }
  }
};

FENWIC_IMPLEMENT_CLASS(TfrxUndoBuffer, TObject)

TfrxUndoBuffer::~TfrxUndoBuffer() {
  ClearUndo();
  ClearRedo();
}

void TfrxUndoBuffer::TSnapshotList::Clear() {
  while (!Items.empty()) Items.erase(Items.begin());
  Last.clear();
  Last.shrink_to_fit();
  LastValid = false;
  std::string().swap(Kept);
  KeptAt = -1;
}

void TfrxUndoBuffer::TSnapshotList::SettleKept() {
  if (KeptAt < 0) return;
  if (static_cast<size_t>(KeptAt) < Items.size()) {
    TSnapshot& s = *Items[static_cast<size_t>(KeptAt)];
    s.Deflated = ZCompressBytes(Kept, 1, zfZlib);
    s.Pending = false;
  }
  std::string().swap(Kept);
  KeptAt = -1;
}

void TfrxUndoBuffer::TSnapshotList::Settle() {
  SettleKept();
  if (Items.empty() || !Items.back()->Pending || !LastValid) return;
  Items.back()->Deflated = ZCompressBytes(Last, 1, zfZlib);
  Items.back()->Pending = false;
}

void TfrxUndoBuffer::TSnapshotList::PopBack() {
  if (KeptAt == static_cast<Integer>(Items.size()) - 1) {
    std::string().swap(Kept);
    KeptAt = -1;
  }
  Items.pop_back();
}

std::string TfrxUndoBuffer::WriteSnapshot(TfrxComponent* ReportComponent) {
  std::string bytes;
  TBytesSink sink(bytes);
  TImageIndexScope scope(ReportComponent);
  ReportComponent->SaveToStream(&sink, true, false, false);
  return bytes;
}

void TfrxUndoBuffer::Append(TSnapshotList& List, std::string Bytes) { Append(List, TParts(Bytes), &Bytes); }

void TfrxUndoBuffer::Append(TSnapshotList& List, const TParts& Bytes, std::string* Own) {
  auto s = std::make_unique<TSnapshot>();
  s->RawSize = static_cast<Int64>(Bytes.Size);
  bool delta = false;
  // The stretch in which this one differs from the last: Last's bytes [prefix, Last.size() -
  // suffix) become these [prefix, Bytes.Size - suffix).
  size_t prefix = 0, suffix = 0;
  if (!List.Items.empty() && List.LastValid) {
    const TSnapshot& last = *List.Items.back();
    // The one stretch in which the two differ: what lies before it and after it is shared.
    const std::string& prev = List.Last;
    const size_t n = std::min(prev.size(), Bytes.Size);
    prefix = Bytes.Shared(prev.data(), n, false);
    suffix = Bytes.Shared(prev.data() + prev.size() - (n - prefix), n - prefix, true);
    const size_t own = Bytes.Size - prefix - suffix;
    const size_t limit = Bytes.Size / 16;
    if (last.Chain > 0) {
      // What this one shares with the last and the last with the snapshot it was taken from,
      // this one shares with that snapshot: one stretch covers both changes. Taken when it is
      // not much longer than this change's own stretch (a change where the last one was).
      const size_t p = std::min(prefix, static_cast<size_t>(last.Prefix));
      const size_t q = std::min(suffix, static_cast<size_t>(last.Suffix));
      const size_t joined = Bytes.Size - p - q;
      if (joined <= limit && joined <= 2 * own + kJoinSlack) {
        Bytes.AppendTo(s->Middle, p, joined);
        s->Prefix = static_cast<Int64>(p);
        s->Suffix = static_cast<Int64>(q);
        s->From = last.From;
        s->Chain = last.Chain;
        delta = true;
      }
    }
    if (!delta && last.Chain < kMaxDeltaChain && own <= limit) {
      Bytes.AppendTo(s->Middle, prefix, own);
      s->Prefix = static_cast<Int64>(prefix);
      s->Suffix = static_cast<Int64>(suffix);
      s->From = static_cast<Integer>(List.Items.size()) - 1;
      s->Chain = last.Chain + 1;
      delta = true;
    }
  }
  // Last becomes these bytes: taken over when they are a string of their own, else Last's
  // differing stretch is replaced in place; made whole where Last's bytes are kept as well.
  std::string made;
  const bool inPlace = !Own && delta && !List.Items.back()->Pending;
  // A whole snapshot in parts is put together in the storage of Last, once the snapshots
  // before it have their stored form (below): no memory is taken anew for it.
  const bool intoLast = !Own && !delta;
  if (!Own && !inPlace && !intoLast) {
    made.reserve(Bytes.Size);
    Bytes.AppendTo(made, 0, Bytes.Size);
    Own = &made;
  }
  if (delta) {
    // A whole snapshot the difference may come from keeps its bytes as written (a save after
    // a load, or a run of saves, deflates nothing).
    if (List.Items.back()->Pending) {
      List.SettleKept();
      List.Kept = std::move(List.Last);
      List.KeptAt = static_cast<Integer>(List.Items.size()) - 1;
    }
  } else {
    // A whole snapshot follows: those before it need their stored form.
    List.Settle();
    s->Pending = true;
  }
  if (intoLast) {
    // Until it holds these bytes, Last stands for no snapshot (the one before has its stored
    // form now).
    List.LastValid = false;
    List.Last.clear();
    List.Last.reserve(Bytes.Size);
    Bytes.AppendTo(List.Last, 0, Bytes.Size);
  }
  if (inPlace) {
    std::string middle;
    Bytes.AppendTo(middle, prefix, Bytes.Size - prefix - suffix);
    List.Last.replace(prefix, List.Last.size() - prefix - suffix, middle);
  }
  List.Items.push_back(std::move(s));
  if (!inPlace && !intoLast) List.Last = std::move(*Own);
  List.LastValid = true;
}

std::string TfrxUndoBuffer::BytesOf(const TSnapshotList& List, Integer I) {
  if (I == static_cast<Integer>(List.Items.size()) - 1 && List.LastValid) return List.Last;
  // The differences back to the whole snapshot, then applied from there.
  std::vector<const TSnapshot*> path;
  Integer at = I;
  while (List.Items[static_cast<size_t>(at)]->Chain > 0) {
    const TSnapshot* d = List.Items[static_cast<size_t>(at)].get();
    if (d->From < 0 || d->From >= at) throw EReadError(u"Undo snapshot is damaged");
    path.push_back(d);
    at = d->From;
  }
  const TSnapshot& whole = *List.Items[static_cast<size_t>(at)];
  std::string bytes;
  if (!whole.Pending) bytes = ZDecompressBytes(whole.Deflated, zfZlib, whole.RawSize);
  else if (at == List.KeptAt) bytes = List.Kept;
  else if (at == static_cast<Integer>(List.Items.size()) - 1 && List.LastValid) bytes = List.Last;
  else throw EReadError(u"Undo snapshot is damaged");
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const TSnapshot& d = **it;
    const auto prefix = static_cast<size_t>(d.Prefix), suffix = static_cast<size_t>(d.Suffix);
    if (prefix + suffix > bytes.size()) throw EReadError(u"Undo snapshot is damaged");
    std::string next;
    next.reserve(static_cast<size_t>(d.RawSize));
    next.append(bytes, 0, prefix);
    next.append(d.Middle);
    next.append(bytes, bytes.size() - suffix, suffix);
    bytes = std::move(next);
  }
  return bytes;
}

void TfrxUndoBuffer::AddUndo(TfrxComponent* ReportComponent) {
  if (FSavedFor && FSavedFor == ReportComponent) {
    std::string bytes = std::move(FSaved);
    std::vector<TfrxWrittenDocument::TPiece> pieces = std::move(FSavedPieces);
    const bool asWritten = FSavedAsWritten;
    DropSaved();
    if (!asWritten) {
      Append(FUndo, std::move(bytes));
      return;
    }
    std::optional<TParts> parts;
    try {
      parts.emplace(bytes, pieces);
    } catch (const EWriteError&) {
      // Pieces that do not fit the document: the snapshot is written anew.
      Append(FUndo, WriteSnapshot(ReportComponent));
      return;
    }
    Append(FUndo, *parts, nullptr);
    // The document's storage serves the next save.
    FSpare = std::move(bytes);
    return;
  }
  DropSaved();
  Append(FUndo, WriteSnapshot(ReportComponent));
}

void TfrxUndoBuffer::AddRedo(TfrxComponent* ReportComponent) {
  DropSaved();
  Append(FRedo, WriteSnapshot(ReportComponent));
}

bool TfrxUndoBuffer::SnapshotForm(TfrxComponent* Component, bool On) {
  auto* v = ObjectAs<TfrxPictureView>(Component);
  if (!v) return false;
  v->FIsPictureStored = !On;
  v->FIsImageIndexStored = On;
  return true;
}

TClass TfrxUndoBuffer::SnapshotFormClass() { return TfrxPictureView::StaticClass(); }

std::vector<String> TfrxUndoBuffer::SnapshotFormProps() { return {u"ImageIndex", u"Picture"}; }

void TfrxUndoBuffer::UseSaved(TfrxComponent* ReportComponent, std::string Bytes) {
  DropSaved();
  // A report's snapshot is what TfrxReport writes for its file; another component's is not.
  if (!ObjectAs<TfrxReport>(ReportComponent)) return;
  FSavedFor = ReportComponent;
  FSaved = std::move(Bytes);
}

void TfrxUndoBuffer::UseSaved(TfrxComponent* ReportComponent, std::string Document,
                              std::vector<TfrxWrittenDocument::TPiece> Pieces) {
  UseSaved(ReportComponent, std::move(Document));
  if (!FSavedFor) return;
  FSavedPieces = std::move(Pieces);
  FSavedAsWritten = true;
}

std::string TfrxUndoBuffer::TakeSpare() { return std::move(FSpare); }

void TfrxUndoBuffer::DropSaved() {
  FSavedFor = nullptr;
  std::string().swap(FSaved);
  FSavedPieces.clear();
  FSavedAsWritten = false;
}

void TfrxUndoBuffer::LoadSnapshot(TfrxComponent* ReportComponent, const std::string& Bytes) {
  TMemoryStream stream;
  stream.Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
  stream.SetPosition(0);
  {
    TReloadingScope reloading(ReportComponent);
    ReportComponent->LoadFromStream(&stream);
  }
  if (!FPictureCache) return;
  TList* all = ReportComponent->AllObjects();
  std::vector<TfrxPictureView*> views;
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* p = ObjectAs<TfrxPictureView>(static_cast<TObject*>(all->Items(i)))) views.push_back(p);
  for (TfrxPictureView* v : views) FPictureCache->GetPicture(v);
}

void TfrxUndoBuffer::Restore(TfrxComponent* ReportComponent, const std::string& Bytes,
                             const std::function<std::string()>& Fallback) {
  try {
    LoadSnapshot(ReportComponent, Bytes);
  } catch (...) {
    // A load that failed half-way leaves a partly replaced report: put the current state
    // back before the error passes on.
    if (Fallback) {
      try {
        LoadSnapshot(ReportComponent, Fallback());
      } catch (...) {
      }
    }
    throw;
  }
}

void TfrxUndoBuffer::GetUndo(TfrxComponent* ReportComponent) {
  DropSaved();
  const Integer n = UndoCount();
  if (n < 2) ListIndexError(n - 2);
  std::string bytes = BytesOf(FUndo, n - 2);
  Restore(ReportComponent, bytes, [this, n] { return BytesOf(FUndo, n - 1); });
  FUndo.PopBack();
  FUndo.Last = std::move(bytes);
  FUndo.LastValid = true;
  // A kept whole snapshot that is now the last one has its bytes in Last.
  if (FUndo.KeptAt == UndoCount() - 1) {
    std::string().swap(FUndo.Kept);
    FUndo.KeptAt = -1;
  }
}

void TfrxUndoBuffer::GetRedo(TfrxComponent* ReportComponent) {
  DropSaved();
  const Integer n = RedoCount();
  if (n < 1) ListIndexError(n - 1);
  std::function<std::string()> fallback;
  if (!FUndo.Items.empty()) fallback = [this] { return BytesOf(FUndo, UndoCount() - 1); };
  Restore(ReportComponent, BytesOf(FRedo, n - 1), fallback);
  FRedo.PopBack();
  // The new last one is found when it is next needed: the next redo snapshot is then whole.
  FRedo.Last.clear();
  FRedo.LastValid = false;
}

void TfrxUndoBuffer::ClearUndo() { FUndo.Clear(); }

void TfrxUndoBuffer::ClearRedo() { FRedo.Clear(); }

Int64 TfrxUndoBuffer::StoredSize() const {
  Int64 n = 0;
  for (auto* list : {&FUndo, &FRedo}) {
    list->Settle();
    for (auto& s : list->Items) n += static_cast<Int64>(s->Deflated.size() + s->Middle.size());
  }
  return n;
}

Int64 TfrxUndoBuffer::RawSize() const {
  Int64 n = 0;
  for (auto* list : {&FUndo, &FRedo})
    for (auto& s : list->Items) n += s->RawSize;
  return n;
}

Int64 TfrxUndoBuffer::HeldSize() const {
  Int64 n = 0;
  for (auto* list : {&FUndo, &FRedo}) n += static_cast<Int64>(list->Last.size() + list->Kept.size());
  return n;
}
