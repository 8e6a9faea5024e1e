// The designer's undo buffer: snapshots that load back to the saved XML, pictures through
// the picture cache, and the failures that must leave the report and the lists intact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DesignerTestSupport.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxXMLSerializer.h"

namespace {

// A report whose saving or loading can be made to fail; a failing load first empties the
// report, as a load that breaks off half-way does.
class TFlakyReport : public TfrxReport {
 public:
  TFlakyReport() : TfrxReport(nullptr) {}
  void SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues, bool UseGetAncestor) override {
    if (FailSave) {
      const char junk[] = "<?xml partial";
      Stream->Write(junk, sizeof junk - 1);
      throw EWriteError("disk full");
    }
    TfrxReport::SaveToStream(Stream, SaveChildren, SaveDefaultValues, UseGetAncestor);
  }
  void LoadFromStream(TStream* Stream) override {
    ReloadingSeen = ReloadingSeen || Reloading();
    if (FailLoad > 0 && --FailLoad == 0) {
      Clear();
      throw EReadError("broken snapshot");
    }
    TfrxReport::LoadFromStream(Stream);
  }
  bool FailSave = false;
  Integer FailLoad = 0;  // the load that fails (1 = the next one)
  bool ReloadingSeen = false;
};

std::string Xml(TfrxComponent* C) {
  TMemoryStream ms;
  C->SaveToStream(&ms);
  return ms.Bytes();
}

std::string PictureBytes(TfrxPictureView* V) {
  if (!V->Picture()->Graphic()) return std::string();
  TMemoryStream ms;
  V->Picture()->Graphic()->SaveToStream(&ms);
  return ms.Bytes();
}

class UndoBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    auto* band = new TfrxMasterData(Page);
    band->SetName(u"MasterData1");
    band->SetTop(40);
    band->SetHeight(60);
    auto* memo = new TfrxMemoView(band);
    memo->SetName(u"Memo1");
    memo->SetBounds(10, 5, 120, 20);
    memo->Memo()->SetText(u"Hello");
    Picture = new TfrxPictureView(band);
    Picture->SetName(u"Picture1");
    Picture->SetBounds(200, 0, 30, 30);
    // As the designer holds it: loaded from its template (which adds the data page).
    TMemoryStream ms;
    Report.SaveToStream(&ms, true, false, false);
    ms.SetPosition(0);
    Report.LoadFromStream(&ms);
    Page = static_cast<TfrxReportPage*>(Report.FindObject(u"Page1"));
    Picture = Pic();
    TBitmap bmp;
    bmp.SetSize(4, 3);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 3));
    Picture->Picture()->Assign(&bmp);
    // The designer fills its cache with every picture of the report when it loads one.
    Cache.AddPicture(Picture);
    Buffer.SetPictureCache(&Cache);
  }
  TfrxMemoView* Memo() { return static_cast<TfrxMemoView*>(Report.FindObject(u"Memo1")); }
  TfrxPictureView* Pic() { return static_cast<TfrxPictureView*>(Report.FindObject(u"Picture1")); }
  // 60 memos "Extra0".."Extra59" in the band, which it answers (nullptr: no band): enough
  // that a change to one is a small part of the snapshot.
  TfrxBand* AddExtraMemos() {
    auto* band = static_cast<TfrxBand*>(Report.FindObject(u"MasterData1"));
    if (!band) return nullptr;
    for (Integer i = 0; i < 60; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Extra" + IntToStr(i));
      m->SetBounds(i * 3, 30, 20, 10);
      m->Memo()->SetText(u"text " + IntToStr(i));
    }
    return band;
  }
  // Undoes every step back to States[0] and redoes them all, as the designer's Undo and Redo
  // do, checking each state on the way.
  void WalkBackAndForth(const std::vector<std::string>& States) {
    const Integer last = static_cast<Integer>(States.size()) - 1;
    for (Integer k = last; k > 0; --k) {
      SCOPED_TRACE("undo to state " + std::to_string(k - 1));
      Buffer.AddRedo(&Report);
      Buffer.GetUndo(&Report);
      ASSERT_EQ(Xml(&Report), States[static_cast<size_t>(k - 1)]);
    }
    for (Integer k = 1; k <= last; ++k) {
      SCOPED_TRACE("redo to state " + std::to_string(k));
      Buffer.GetRedo(&Report);
      Buffer.AddUndo(&Report);
      ASSERT_EQ(Xml(&Report), States[static_cast<size_t>(k)]);
    }
  }

  TFlakyReport Report;
  TfrxReportPage* Page = nullptr;
  TfrxPictureView* Picture = nullptr;
  TfrxPictureCache Cache;
  TfrxUndoBuffer Buffer;
};

TEST_F(UndoBuffer, UndoAndRedoLoadExactlyTheSavedStates) {
  const std::string picture = PictureBytes(Picture);
  ASSERT_FALSE(picture.empty());
  const std::string loaded = Xml(&Report);
  Buffer.AddUndo(&Report);
  EXPECT_EQ(Buffer.UndoCount(), 1);

  Memo()->SetLeft(77);
  Memo()->Memo()->SetText(u"Changed");
  Buffer.AddUndo(&Report);
  const std::string changed = Xml(&Report);
  ASSERT_NE(changed, loaded);

  // Undo: the current state goes to the redo list, the one before it is loaded.
  Buffer.AddRedo(&Report);
  Buffer.GetUndo(&Report);
  EXPECT_EQ(Xml(&Report), loaded);
  EXPECT_EQ(Buffer.UndoCount(), 1);
  EXPECT_EQ(Buffer.RedoCount(), 1);
  EXPECT_EQ(PictureBytes(Pic()), picture) << "the picture comes back from the cache";
  EXPECT_TRUE(Pic()->FIsPictureStored);
  EXPECT_FALSE(Pic()->FIsImageIndexStored);
  EXPECT_TRUE(Report.ReloadingSeen);
  EXPECT_FALSE(Report.Reloading());

  // Redo.
  Buffer.GetRedo(&Report);
  Buffer.AddUndo(&Report);
  EXPECT_EQ(Xml(&Report), changed);
  EXPECT_EQ(Buffer.UndoCount(), 2);
  EXPECT_EQ(Buffer.RedoCount(), 0);
  EXPECT_EQ(PictureBytes(Pic()), picture);

  // The flags of the picture views are back after every snapshot.
  EXPECT_TRUE(Pic()->FIsPictureStored);
  EXPECT_FALSE(Pic()->FIsImageIndexStored);
}

TEST_F(UndoBuffer, SnapshotsAreStoredDeflatedAndHoldNoPictures) {
  Buffer.AddUndo(&Report);
  EXPECT_GT(Buffer.RawSize(), 0);
  EXPECT_LT(Buffer.StoredSize(), Buffer.RawSize());
  // Without a cache a loaded picture view stays empty: only the index travelled.
  TfrxUndoBuffer noCache;
  noCache.AddUndo(&Report);
  noCache.AddUndo(&Report);
  noCache.GetUndo(&Report);
  EXPECT_EQ(Pic()->Picture()->Graphic(), nullptr);
  EXPECT_EQ(Pic()->ImageIndex(), 1);
}

// Long runs of changes, each stored as a difference from the one before or whole: every
// state comes back exactly, going back to the first and forward to the last again, whatever
// part of the report the change touched and however its length changed.
TEST_F(UndoBuffer, EveryStateOfALongRunOfChangesComesBackExactly) {
  auto* band = AddExtraMemos();
  ASSERT_NE(band, nullptr);
  using TChange = std::function<void(Integer)>;
  auto extra = [&](Integer i) { return static_cast<TfrxMemoView*>(Report.FindObject(u"Extra" + IntToStr(i))); };
  const std::vector<std::pair<const char*, TChange>> changes = {
      {"first object moved", [&](Integer k) { Memo()->SetLeft(11 + k); }},
      {"last object's text longer", [&](Integer k) { extra(59)->Memo()->SetText(String(static_cast<size_t>(k + 5), u'x')); }},
      {"middle object's text shorter", [&](Integer k) { extra(30)->Memo()->SetText(IntToStr(k)); }},
      {"report option", [&](Integer k) { Report.ReportOptions()->FAuthor = u"Author" + IntToStr(k); }},
      {"object added", [&](Integer k) {
         auto* m = new TfrxMemoView(band);
         m->SetName(u"Added" + IntToStr(k));
       }},
      {"every object moved", [&](Integer k) {
         for (Integer i = 0; i < 60; ++i) extra(i)->SetTop(31 + k);
       }},
      {"nothing", [&](Integer) {}},
  };
  std::vector<std::string> states{Xml(&Report)};
  Buffer.AddUndo(&Report);
  const Int64 whole = Buffer.StoredSize();
  // Twenty small changes (a run longer than the differences that may follow one whole
  // snapshot), then twenty of every kind.
  for (Integer k = 0; k < 40; ++k) {
    const Integer which = k < 20 ? k % 5 : k * 3 % static_cast<Integer>(changes.size());
    changes[static_cast<size_t>(which)].second(k);
    Buffer.AddUndo(&Report);
    states.push_back(Xml(&Report));
    if (k == 19) {
      EXPECT_LT(Buffer.StoredSize() - whole, 3 * whole) << "small changes are kept as differences";
    }
  }
  ASSERT_EQ(Buffer.UndoCount(), 41);
  // Back to the first state, as the designer's Undo does, and forward again.
  WalkBackAndForth(states);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Buffer.RedoCount(), 0);
  // A change made after an undo step is appended to what is left.
  Buffer.AddRedo(&Report);
  Buffer.GetUndo(&Report);
  Memo()->SetLeft(99);
  Buffer.AddUndo(&Report);
  const std::string changed = Xml(&Report);
  Buffer.AddRedo(&Report);
  Buffer.GetUndo(&Report);
  EXPECT_EQ(Xml(&Report), states[39]);
  Buffer.GetRedo(&Report);
  EXPECT_EQ(Xml(&Report), changed);
  EXPECT_NE(Pic()->Picture()->Graphic(), nullptr);
}

// A long run of changes in one place (an object moved again and again, the time stamped by
// each save) is kept as differences from the one whole snapshot before it, each covering the
// changes since that snapshot: no further whole snapshot is stored, and every state comes
// back exactly, also one whose own change lies beside an earlier change of the run.
TEST_F(UndoBuffer, ARunOfChangesInOnePlaceNeedsNoSecondWholeSnapshot) {
  ASSERT_NE(AddExtraMemos(), nullptr);
  auto* far = static_cast<TfrxMemoView*>(Report.FindObject(u"Extra59"));
  std::vector<std::string> states{Xml(&Report)};
  Buffer.AddUndo(&Report);
  const Int64 whole = Buffer.StoredSize();
  // Left and Top of one object in turn (each state keeps the other's last change), then a
  // change elsewhere and the same run again from there.
  for (Integer k = 0; k < 80; ++k) {
    if (k == 40) far->SetLeft(300);
    else if (k % 2 == 0) Memo()->SetLeft(11 + k);
    else Memo()->SetTop(6 + k % 7);
    Buffer.AddUndo(&Report);
    states.push_back(Xml(&Report));
    if (k == 39) {
      EXPECT_LT(Buffer.StoredSize() - whole, whole) << "no second whole snapshot";
    }
  }
  EXPECT_LT(Buffer.StoredSize() - whole, whole) << "no whole snapshot after the change elsewhere either";
  WalkBackAndForth(states);
}

// A run of saves after a load (the time stamp changing each time) deflates nothing: the
// whole snapshot the differences come from stays as written, beside the last one, until the
// next whole snapshot follows; then it is deflated. Every state comes back exactly from
// either form.
TEST_F(UndoBuffer, TheWholeSnapshotOfARunOfDifferencesStaysAsWrittenUntilTheNextWholeOne) {
  ASSERT_NE(AddExtraMemos(), nullptr);
  std::vector<std::string> states{Xml(&Report)};
  Buffer.AddUndo(&Report);
  // A snapshot names the picture by its number: its size is what the list holds now.
  const Int64 size = Buffer.HeldSize();
  ASSERT_GT(size, 0);
  for (Integer k = 0; k < 20; ++k) {
    Report.ReportOptions()->FAuthor = u"Author" + IntToStr(k);
    Buffer.AddUndo(&Report);
    states.push_back(Xml(&Report));
    ASSERT_GT(Buffer.HeldSize(), 2 * size) << "the whole snapshot kept as written beside the last";
  }
  // Undo all the way to the whole snapshot and back: its bytes come from where it is kept.
  WalkBackAndForth(states);
  if (HasFatalFailure()) return;
  // A change too large for a difference: the kept snapshot is deflated, only the last is held.
  Memo()->Memo()->SetText(String(size_t(3000), u'z'));
  Buffer.AddUndo(&Report);
  states.push_back(Xml(&Report));
  EXPECT_GT(Buffer.HeldSize(), size);
  EXPECT_LT(Buffer.HeldSize(), 2 * size);
  WalkBackAndForth(states);
}

// A save gives the undo list its snapshot as the document written for the file and the
// pieces the snapshot form writes otherwise; the list takes it as it takes the snapshot it
// writes itself (the same stored bytes, every state back), whether the change lies far from
// a picture, beside one, in it, lengthens or shortens the report, or is too large for a
// difference.
TEST_F(UndoBuffer, ASavedDocumentWithItsPiecesIsTakenAsTheSnapshotItStandsFor) {
  auto* band = AddExtraMemos();
  ASSERT_NE(band, nullptr);
  TfrxUndoBuffer written;
  written.SetPictureCache(&Cache);
  auto save = [&] {
    std::string document = Buffer.TakeSpare();
    std::vector<TfrxWrittenDocument::TPiece> pieces;
    TMemoryStream file;
    {
      TfrxWrittenDocument capture(document, &TfrxUndoBuffer::SnapshotForm, TfrxUndoBuffer::SnapshotFormClass(),
                                  TfrxUndoBuffer::SnapshotFormProps(), &pieces);
      static_cast<TfrxReport&>(Report).SaveToStream(&file);
    }
    ASSERT_EQ(document, file.Bytes());
    ASSERT_FALSE(pieces.empty());
    Buffer.UseSaved(&Report, std::move(document), std::move(pieces));
    Buffer.AddUndo(&Report);
    written.AddUndo(&Report);
  };
  const std::vector<std::pair<const char*, std::function<void(Integer)>>> changes = {
      {"nothing", [](Integer) {}},
      {"report option", [&](Integer k) { Report.ReportOptions()->FAuthor = u"Author" + IntToStr(k); }},
      {"the picture's own bounds", [&](Integer k) { Pic()->SetLeft(200 + k); }},
      {"the picture and the object after it", [&](Integer k) {
         Pic()->SetTop(k);
         static_cast<TfrxMemoView*>(Report.FindObject(u"Extra0"))->SetTop(40 + k);
       }},
      {"the object before the picture, longer", [&](Integer k) { Memo()->Memo()->SetText(u"Hello" + IntToStr(k * 1000)); }},
      {"the last object, shorter", [&](Integer k) {
         static_cast<TfrxMemoView*>(Report.FindObject(u"Extra59"))->Memo()->SetText(IntToStr(k));
       }},
      {"too large for a difference", [&](Integer k) { Memo()->Memo()->SetText(String(size_t(4000 + k), u'q')); }},
  };
  std::vector<std::string> states{Xml(&Report)};
  save();
  for (Integer k = 0; k < 18; ++k) {
    changes[static_cast<size_t>(k) % changes.size()].second(k);
    save();
    if (HasFatalFailure()) return;
    states.push_back(Xml(&Report));
    ASSERT_EQ(Buffer.StoredSize(), written.StoredSize()) << k;
    ASSERT_EQ(Buffer.RawSize(), written.RawSize()) << k;
  }
  // Pieces that do not fit their document: the list writes the snapshot itself.
  Memo()->SetLeft(3);
  Buffer.UseSaved(&Report, "<?xml", {{4, 2, "x"}});
  Buffer.AddUndo(&Report);
  written.AddUndo(&Report);
  states.push_back(Xml(&Report));
  ASSERT_EQ(Buffer.RawSize(), written.RawSize());
  WalkBackAndForth(states);
}

// Changes too large to be kept as differences: every snapshot is whole, the last of a list
// held as written until the next follows it. Each state comes back through both lists, and
// the stored bytes count every snapshot deflated.
TEST_F(UndoBuffer, WholeSnapshotsInARowComeBackThroughBothLists) {
  std::vector<std::string> states{Xml(&Report)};
  Buffer.AddUndo(&Report);
  EXPECT_LT(Buffer.StoredSize(), Buffer.RawSize());
  for (Integer k = 1; k <= 3; ++k) {
    Memo()->Memo()->SetText(String(static_cast<size_t>(4000 * k), static_cast<Char>(u'a' + k)));
    Buffer.AddUndo(&Report);
    states.push_back(Xml(&Report));
  }
  const Int64 stored = Buffer.StoredSize();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, Buffer.RawSize());
  WalkBackAndForth(states);
  if (HasFatalFailure()) return;
  // Back once more: the snapshot before the last comes from its stored form.
  Buffer.AddRedo(&Report);
  Buffer.GetUndo(&Report);
  EXPECT_EQ(Xml(&Report), states[2]);
  Buffer.AddRedo(&Report);
  Buffer.GetUndo(&Report);
  EXPECT_EQ(Xml(&Report), states[1]);
}

TEST_F(UndoBuffer, SnapshotOfOnePageForThePreviewDesigner) {
  Buffer.AddUndo(Page);
  const std::string before = Xml(Page);
  Memo()->SetTop(33);
  Buffer.AddUndo(Page);
  Buffer.AddRedo(Page);
  Buffer.GetUndo(Page);
  EXPECT_EQ(Xml(Page), before);
  EXPECT_NE(Pic()->Picture()->Graphic(), nullptr);
}

TEST_F(UndoBuffer, ClearEmptiesBothListsAndMissingSnapshotsAreListErrors) {
  EXPECT_THROW(Buffer.GetRedo(&Report), EListError);
  Buffer.AddUndo(&Report);
  EXPECT_THROW(Buffer.GetUndo(&Report), EListError) << "one snapshot is the current state only";
  EXPECT_EQ(Buffer.UndoCount(), 1);
  Buffer.AddUndo(&Report);
  Buffer.AddRedo(&Report);
  Buffer.ClearUndo();
  Buffer.ClearRedo();
  EXPECT_EQ(Buffer.UndoCount(), 0);
  EXPECT_EQ(Buffer.RedoCount(), 0);
}

TEST_F(UndoBuffer, AFailedSnapshotIsNotKept) {
  Buffer.AddUndo(&Report);
  Report.FailSave = true;
  EXPECT_THROW(Buffer.AddUndo(&Report), EWriteError);
  EXPECT_THROW(Buffer.AddRedo(&Report), EWriteError);
  EXPECT_EQ(Buffer.UndoCount(), 1);
  EXPECT_EQ(Buffer.RedoCount(), 0);
  EXPECT_TRUE(Pic()->FIsPictureStored);
  EXPECT_FALSE(Pic()->FIsImageIndexStored);
}

TEST_F(UndoBuffer, AFailedLoadLeavesTheReportAndTheListsAsTheyWere) {
  Buffer.AddUndo(&Report);
  Memo()->SetLeft(55);
  Buffer.AddUndo(&Report);
  const std::string current = Xml(&Report);
  Buffer.AddRedo(&Report);
  ASSERT_EQ(Buffer.RedoCount(), 1);

  for (bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "redo" : "undo");
    Report.FailLoad = 1;
    if (redo) EXPECT_THROW(Buffer.GetRedo(&Report), EReadError);
    else EXPECT_THROW(Buffer.GetUndo(&Report), EReadError);
    EXPECT_EQ(Buffer.UndoCount(), 2);
    EXPECT_EQ(Buffer.RedoCount(), 1);
    EXPECT_FALSE(Report.Reloading());
    // The half-loaded report was replaced by the current state again.
    EXPECT_EQ(Xml(&Report), current);
    EXPECT_NE(Pic()->Picture()->Graphic(), nullptr);
  }
  // And the snapshots still work.
  Buffer.GetUndo(&Report);
  EXPECT_EQ(Memo()->Left(), 10);
}

}  // namespace
