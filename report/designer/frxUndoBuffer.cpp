#include "report/designer/frxUndoBuffer.h"

#include "platform/rtl/ZLib.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"

namespace {

// Every picture view below Root writes its ImageIndex instead of its picture while alive.
class TImageIndexScope {
 public:
  explicit TImageIndexScope(TfrxComponent* Root) {
    TList* all = Root->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* p = ObjectAs<TfrxPictureView>(static_cast<TObject*>(all->Items(i)))) FViews.push_back(p);
    if (auto* p = ObjectAs<TfrxPictureView>(Root)) FViews.push_back(p);
    for (TfrxPictureView* v : FViews) {
      v->FIsPictureStored = false;
      v->FIsImageIndexStored = true;
    }
  }
  ~TImageIndexScope() {
    for (TfrxPictureView* v : FViews) {
      v->FIsPictureStored = true;
      v->FIsImageIndexStored = false;
    }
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

}  // namespace

FENWIC_IMPLEMENT_CLASS(TfrxUndoBuffer, TObject)

TfrxUndoBuffer::~TfrxUndoBuffer() {
  ClearUndo();
  ClearRedo();
}

std::unique_ptr<TfrxUndoBuffer::TSnapshot> TfrxUndoBuffer::TakeSnapshot(TfrxComponent* ReportComponent) {
  TMemoryStream raw;
  {
    TImageIndexScope scope(ReportComponent);
    ReportComponent->SaveToStream(&raw, true, false, false);
  }
  auto s = std::make_unique<TSnapshot>();
  s->RawSize = raw.Size();
  s->Deflated = ZCompressBytes(std::string_view(static_cast<const char*>(raw.Memory()), static_cast<size_t>(raw.Size())),
                               1, zfZlib);
  return s;
}

void TfrxUndoBuffer::AddUndo(TfrxComponent* ReportComponent) { FUndo.push_back(TakeSnapshot(ReportComponent)); }

void TfrxUndoBuffer::AddRedo(TfrxComponent* ReportComponent) { FRedo.push_back(TakeSnapshot(ReportComponent)); }

void TfrxUndoBuffer::LoadSnapshot(TfrxComponent* ReportComponent, const TSnapshot& Snapshot) {
  const std::string bytes = ZDecompressBytes(Snapshot.Deflated, zfZlib, Snapshot.RawSize);
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<Int64>(bytes.size()));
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

void TfrxUndoBuffer::Restore(TfrxComponent* ReportComponent, const TSnapshot& Snapshot, const TSnapshot* Fallback) {
  try {
    LoadSnapshot(ReportComponent, Snapshot);
  } catch (...) {
    // A load that failed half-way leaves a partly replaced report: put the current state
    // back before the error passes on.
    if (Fallback) {
      try {
        LoadSnapshot(ReportComponent, *Fallback);
      } catch (...) {
      }
    }
    throw;
  }
}

void TfrxUndoBuffer::GetUndo(TfrxComponent* ReportComponent) {
  const Integer n = UndoCount();
  if (n < 2) ListIndexError(n - 2);
  Restore(ReportComponent, *FUndo[static_cast<size_t>(n - 2)], FUndo.back().get());
  FUndo.pop_back();
}

void TfrxUndoBuffer::GetRedo(TfrxComponent* ReportComponent) {
  const Integer n = RedoCount();
  if (n < 1) ListIndexError(n - 1);
  Restore(ReportComponent, *FRedo.back(), FUndo.empty() ? nullptr : FUndo.back().get());
  FRedo.pop_back();
}

void TfrxUndoBuffer::ClearUndo() {
  while (!FUndo.empty()) FUndo.erase(FUndo.begin());
}

void TfrxUndoBuffer::ClearRedo() {
  while (!FRedo.empty()) FRedo.erase(FRedo.begin());
}

Int64 TfrxUndoBuffer::StoredSize() const {
  Int64 n = 0;
  for (auto* list : {&FUndo, &FRedo})
    for (auto& s : *list) n += static_cast<Int64>(s->Deflated.size());
  return n;
}

Int64 TfrxUndoBuffer::RawSize() const {
  Int64 n = 0;
  for (auto* list : {&FUndo, &FRedo})
    for (auto& s : *list) n += s->RawSize;
  return n;
}
