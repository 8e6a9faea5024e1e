// The designer's clipboard: the text Copy writes, Paste's placement, naming and page rules,
// and clipboard texts from other programs that must paste cleanly or fail with the page
// unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DesignerTestSupport.h"
#include "platform/ui/Clipbrd.h"
#include "report/designer/frxClipboard.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxDMPClass.h"
#include "tests/TestText.h"

namespace {

// Builds a small report page, copies objects from it as text through TfrxClipboard, pastes text
// back and compares the page before and after. CopyOf selects objects in the test designer and
// returns their clipboard text, and PasteText feeds such a text back in. Layout, Names and Xml
// turn the page, a selection and the whole report into strings, so that one comparison shows an
// unwanted change. The designer keeps its own list of the page's objects, so a test that adds or
// deletes objects directly calls Refill before it goes on.
std::string Xml(TfrxComponent* C) {
  TMemoryStream ms;
  C->SaveToStream(&ms);
  return ms.Bytes();
}

// Class, name, parent, Left and Top of every object of the page, in tree order.
std::string Layout(TfrxPage* Page) {
  std::string out;
  TList* all = Page->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* c = all->ItemAs<TfrxComponent>(i);
    // Six characters of each number are kept: 20 prints as "20.000", 0 as "0.0000" and 150 as
    // "150.00". The expected strings in the tests depend on this cut.
    out += U8(c->ClassName()) + " " + U8(c->Name()) + " in " + U8(c->Parent()->Name()) + " at " +
           std::to_string(static_cast<double>(c->Left())).substr(0, 6) + "," +
           std::to_string(static_cast<double>(c->Top())).substr(0, 6) + "\n";
  }
  return out;
}

// Keeps the order of the list, so comparing with it also checks the order of a selection. The cast
// is unchecked: the list may hold components only.
std::vector<std::string> Names(TList* L) {
  std::vector<std::string> out;
  for (Integer i = 0; i < L->Count(); ++i) out.push_back(U8(static_cast<TfrxComponent*>(L->Items(i))->Name()));
  return out;
}

// Gives each test a fresh page. On the page itself Line1 lies at (40, 20 + 30 = 50), Memo1 at (10,
// 100 + 5 = 105) and Memo2 at (150, 100 + 10 = 110). The positions expected in the tests are
// worked out from these sums.
class DesignerClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Header = new TfrxPageHeader(Page);
    Header->SetName(u"PageHeader1");
    Header->SetTop(20);
    Header->SetHeight(40);
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetTop(100);
    Band->SetHeight(50);
    Memo1 = new TfrxMemoView(Band);
    Memo1->SetName(u"Memo1");
    Memo1->SetBounds(10, 5, 100, 20);
    // The ampersand has to survive the way out to clipboard text and back; the test that pastes
    // Memo3 reads it again.
    Memo1->Memo()->SetText(u"A & B");
    Memo2 = new TfrxMemoView(Band);
    Memo2->SetName(u"Memo2");
    Memo2->SetBounds(150, 10, 80, 20);
    Line = new TfrxLineView(Header);
    Line->SetName(u"Line1");
    Line->SetBounds(40, 30, 200, 0);
    // Made last, when the page already holds its objects. Whatever a test adds or deletes later
    // needs a Refill.
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    Clip = std::make_unique<TfrxClipboard>(Designer.get());
  }

  // The objects stay selected afterwards, and the exact text test relies on that when it calls
  // Copy next.
  String CopyOf(std::initializer_list<TfrxComponent*> Objs) {
    Designer->Select(Objs);
    return Clip->CopyText();
  }

  // Declared first and so destroyed last: the clipboard goes before the designer it points to, and
  // the designer before the report.
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  TfrxPageHeader* Header = nullptr;
  // Dangles once a test has deleted the band; those tests look up the pasted objects by name
  // instead.
  TfrxMasterData* Band = nullptr;
  TfrxMemoView *Memo1 = nullptr, *Memo2 = nullptr;
  TfrxLineView* Line = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  std::unique_ptr<TfrxClipboard> Clip;
};

TEST_F(DesignerClipboard, ExactTextOfATwoObjectCopy) {
  // Holds the characters that need escaping in an attribute: the angle bracket, both quotes and
  // the line break come out as numeric codes. Memo2 is written at 150 - 40 = 110 and 110 - 50 =
  // 60. The line comes first in the text although Memo2 is named first in the selection, so the
  // text doesn't follow the order of selecting.
  Memo2->Memo()->SetText(u"x < \"y\"\r\nz");
  // Line1 lies at (40, 50) on the page and Memo2 at (150, 110): the origin is (40, 50).
  EXPECT_EQ(U8(CopyOf({Memo2, Line})),
            "#DO3 clipboard#\n\r"
            "<TfrxLineView Name=\"Line1\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"0\"/>"
            "<TfrxMemoView Name=\"Memo2\" Left=\"110\" Top=\"60\" Width=\"80\" Height=\"20\" "
            "Text=\"x &#60; &#34;y&#34;&#13;&#10;z\"/>");
  // Copy puts exactly that on the clipboard.
  Clip->Copy();
  // Calling CopyText again gives the same text only because Copy leaves the selection as it was.
  EXPECT_EQ(Clipboard()->AsText(), Clip->CopyText());
  EXPECT_TRUE(Clip->PasteAvailable());
}

TEST_F(DesignerClipboard, ABandCarriesItsChildrenOnlyWhenNoneIsSelected) {
  const std::string alone = U8(CopyOf({Band}));
  EXPECT_NE(alone.find("Name=\"Memo1\""), std::string::npos);
  EXPECT_NE(alone.find("Name=\"Memo2\""), std::string::npos);
  // One selected child is enough to switch off the automatic copying of the children, so Memo1
  // stays behind here.
  const std::string withChild = U8(CopyOf({Band, Memo2}));
  EXPECT_EQ(withChild.find("Name=\"Memo1\""), std::string::npos);
  EXPECT_NE(withChild.find("Name=\"Memo2\""), std::string::npos);
}

TEST_F(DesignerClipboard, CutAndPasteOfABandPutsTheChildrenBackAndKeepsTheNames) {
  const std::string before = Layout(Page);
  // Has to be taken before the band is deleted, because the text is written from the live objects.
  const String text = CopyOf({Band});
  delete Band;  // the designer's Cut: Copy, then delete the selection
  // The band and its memos are gone from the page, so the designer's object list and then its
  // selection must let go of them before the paste. The names are free again too, which is why the
  // pasted objects can keep them.
  Designer->Refill();
  Designer->Select({});
  Clip->PasteText(text);
  // The band keeps the page's other band above it: it comes back at Top 0 relative to the
  // selection, i.e. 0, with its children inside at their old places.
  EXPECT_EQ(Layout(Page),
            "TfrxPageHeader PageHeader1 in Page1 at 0.0000,20.000\n"
            "TfrxLineView Line1 in PageHeader1 at 40.000,30.000\n"
            "TfrxMasterData MasterData1 in Page1 at 0.0000,0.0000\n"
            "TfrxMemoView Memo1 in MasterData1 at 10.000,5.0000\n"
            "TfrxMemoView Memo2 in MasterData1 at 150.00,10.000\n")
      << before;
  // Only the band ends up selected, not the children that came with it.
  EXPECT_EQ(Names(Designer->SelectedObjects()), std::vector<std::string>({"MasterData1"}));
  EXPECT_EQ(Designer->Objects()->Count(), 5);
}

TEST_F(DesignerClipboard, ObjectsWithoutTheirBandLandOnThePageUnderNewNames) {
  const String text = CopyOf({Memo1, Memo2});
  Clip->PasteText(text);
  const std::string layout = Layout(Page);
  // The origin is Memo1's absolute position (10, 105). Memo1 therefore lands at (0, 0) and Memo2
  // at (150 - 10, 110 - 105) = (140, 5). Memo1 and Memo2 are still on the page, so the copies take
  // the next free numbers, 3 and 4.
  EXPECT_NE(layout.find("TfrxMemoView Memo3 in Page1 at 0.0000,0.0000\n"), std::string::npos) << layout;
  EXPECT_NE(layout.find("TfrxMemoView Memo4 in Page1 at 140.00,5.0000\n"), std::string::npos) << layout;
  EXPECT_EQ(Names(Designer->SelectedObjects()), std::vector<std::string>({"Memo3", "Memo4"}));
  auto* m3 = static_cast<TfrxMemoView*>(Report.FindObject(u"Memo3"));
  ASSERT_NE(m3, nullptr);
  // Reading the lines back as one text ends the last line with a line break, though none was set.
  EXPECT_EQ(U8(m3->Memo()->Text()), "A & B\r\n");
  EXPECT_EQ(m3->GroupIndex(), 0);
}

TEST_F(DesignerClipboard, TheOriginIsTheSmallestAbsolutePositionOverAllBands) {
  // Line1 at (40, 50) in the header, Memo1 at (10, 105) in the master band.
  const std::string text = U8(CopyOf({Line, Memo1}));
  // Left and Top of the origin come from different objects: 10 from Memo1 and 50 from Line1. The
  // line is written at (40 - 10, 0) and the memo at (0, 105 - 50), so neither of them sits at (0,
  // 0).
  EXPECT_NE(text.find("<TfrxLineView Name=\"Line1\" Left=\"30\" Top=\"0\""), std::string::npos) << text;
  EXPECT_NE(text.find("<TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"55\""), std::string::npos) << text;
}

TEST_F(DesignerClipboard, ObjectsInABandWithALeftArePlacedBackRelativeToIt) {
  // A band with a Left of its own (a vertical band): the child's Left is written from its
  // absolute position and the band's Left comes off again when it is pasted into the band.
  Band->SetLeft(30);
  // The header at Left 0 keeps the origin's Left at 0. The memo is therefore written at 30 + 10 =
  // 40, and pasting into the band takes the 30 off again.
  const String text = CopyOf({Header, Band});
  delete Band;
  Designer->Refill();
  Clip->PasteText(text);
  auto* memo = Report.FindObject(u"Memo1");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Parent()->Name(), u"MasterData1");
  EXPECT_EQ(memo->Left(), 10);
  EXPECT_EQ(memo->AbsLeft(), 40);
}

TEST_F(DesignerClipboard, ASecondPageHeaderIsDroppedAndTheRestPasted) {
  const String text = CopyOf({Header});
  Clip->PasteText(text);
  // Counts the direct children of the page only, which is where a second header would stand.
  Integer headers = 0;
  for (Integer i = 0; i < Page->Objects()->Count(); ++i)
    headers += Page->Objects()->ItemAs<TfrxComponent>(i)->Is<TfrxPageHeader>();
  EXPECT_EQ(headers, 1);
  // The line had no band to go back into: it stays on the page, under a new name.
  auto* line = ObjectAs<TfrxLineView>(Report.FindObject(u"Line2"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Parent(), Page);
  // The dropped header must not appear in the selection, only the line that was really added.
  EXPECT_EQ(Names(Designer->SelectedObjects()), std::vector<std::string>({"Line2"}));
}

TEST_F(DesignerClipboard, PasteAvailableOnlyForTheHeaderAtTheVeryStart) {
  const struct {
    const char16_t* Text;
    bool Available;
  } cases[] = {
      {u"#DO3 clipboard#\n\r", true},
      {u"#DO3 clipboard#", true},
      {u" #DO3 clipboard#\n\r<TfrxMemoView/>", false},
      {u"text\n#DO3 clipboard#", false},
      {u"#DO3 clipboard", false},
      {u"", false},
  };
  // The header has to match from the first character, yet the line breaks after it may be missing.
  // A leading space, text before it or a missing last character all make the text foreign.
  for (const auto& c : cases) {
    Clipboard()->SetAsText(c.Text);
    EXPECT_EQ(Clip->PasteAvailable(), c.Available) << U8(c.Text);
  }
  // A clipboard holding nothing at all must give the same answer as one holding an empty text.
  Clipboard()->Clear();
  EXPECT_FALSE(Clip->PasteAvailable());
}

TEST_F(DesignerClipboard, APasteThatAddsNothingKeepsASelection) {
  const std::string before = Xml(&Report);
  for (bool hadSelection : {true, false}) {
    SCOPED_TRACE(hadSelection ? "with a selection" : "without");
    if (hadSelection) Designer->Select({Memo1, Memo2});
    else Designer->Select({});
    // Paste reads the system clipboard, unlike PasteText, so the text has to be put there first.
    Clipboard()->SetAsText(u"#DO3 clipboard#\n\r");
    Clip->Paste();
    EXPECT_EQ(Xml(&Report), before);
    EXPECT_EQ(Names(Designer->SelectedObjects()),
              hadSelection ? std::vector<std::string>({"Memo1", "Memo2"}) : std::vector<std::string>({"Page1"}));
  }
}

TEST_F(DesignerClipboard, PicturesTravelByTheirIndexInTheDesignersCache) {
  auto* pic = new TfrxPictureView(Band);
  pic->SetName(u"Picture1");
  pic->SetBounds(300, 0, 20, 20);
  TBitmap bmp;
  bmp.SetSize(3, 2);
  bmp.Canvas()->Brush()->SetColor(clBlue);
  bmp.Canvas()->FillRect(Rect(0, 0, 3, 2));
  pic->Picture()->Assign(&bmp);
  TfrxPictureCache cache;
  cache.AddPicture(pic);
  Clip->SetPictureCache(&cache);
  // The picture was added after the designer was made, so the designer has to read the page again
  // before the picture can be selected.
  Designer->Refill();
  const std::string text = U8(CopyOf({pic}));
  EXPECT_NE(text.find("ImageIndex=\"1\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Picture.PropData"), std::string::npos) << text;
  // The copied text carried the index instead of the picture data, yet afterwards the view is
  // still marked the usual way round: picture stored, index not stored.
  EXPECT_TRUE(pic->FIsPictureStored);
  EXPECT_FALSE(pic->FIsImageIndexStored);

  Clip->PasteText(Utf8ToString(text));
  auto* same = ObjectAs<TfrxPictureView>(Report.FindObject(u"Picture2"));
  ASSERT_NE(same, nullptr);
  EXPECT_NE(same->Picture()->Graphic(), nullptr);
  // Another designer window has another cache, without that picture.
  TfrxPictureCache other;
  Clip->SetPictureCache(&other);
  // The text still says index 1, which this cache has no picture for. The view is added all the
  // same, only without a graphic.
  Clip->PasteText(Utf8ToString(text));
  auto* empty = ObjectAs<TfrxPictureView>(Report.FindObject(u"Picture3"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Picture()->Graphic(), nullptr);
}

TEST_F(DesignerClipboard, WhichPageHoldsWhichObject) {
  // Registers each class only if it isn't known yet, since another test in the same program may
  // have done so already.
  if (!GetClass(u"TfrxDialogControl")) RegisterClasses({TfrxDialogControl::StaticClass()});
  if (!GetClass(u"TfrxUserDataSet")) RegisterClasses({TfrxUserDataSet::StaticClass()});
  auto* dmp = new TfrxDMPPage(&Report);
  dmp->SetName(u"DMPPage1");
  auto* dialog = new TfrxDialogPage(&Report);
  dialog->SetName(u"DialogPage1");
  auto* data = new TfrxDataPage(&Report);
  data->SetName(u"DataPage1");
  // Pasted onto: report page, dot-matrix page, dialog page, data page.
  const struct {
    const char* Class;
    bool Report, DMP, Dialog, Data;
  } table[] = {
      {"TfrxMemoView", true, false, false, true},
      {"TfrxLineView", true, false, false, true},
      {"TfrxShapeView", true, false, false, true},
      {"TfrxPictureView", true, false, false, false},
      {"TfrxMasterData", true, true, false, false},
      {"TfrxDMPMemoView", false, true, false, false},
      {"TfrxDMPLineView", false, true, false, false},
      {"TfrxDMPCommand", false, true, false, false},
      {"TfrxDialogControl", false, false, true, false},
      {"TfrxUserDataSet", true, false, true, true},
      {"TfrxReportPage", false, false, false, false},
      {"TfrxReport", false, false, false, false},
  };
  // Twelve classes on four pages give 48 pastes. A refused class is dropped without an error,
  // because an exception would end the test here.
  for (const auto& row : table) {
    TfrxPage* pages[] = {Page, dmp, dialog, data};
    const bool expect[] = {row.Report, row.DMP, row.Dialog, row.Data};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(row.Class) + " onto " + U8(pages[k]->Name()));
      // A designer is bound to one page, so each combination gets its own designer and clipboard.
      TTestDesigner d(&Report, pages[k]);
      TfrxClipboard clip(&d);
      const Integer before = pages[k]->AllObjects()->Count();
      clip.PasteText(u"#DO3 clipboard#\n\r<" + Utf8ToString(row.Class) +
                     u" Name=\"Pasted\" Left=\"8\" Top=\"8\" Width=\"40\" Height=\"20\"/>");
      EXPECT_EQ(pages[k]->AllObjects()->Count() - before, expect[k] ? 1 : 0);
      // Uses the page's count as the starting point for the designer as well, so it also checks
      // that both lists were equal before the paste.
      EXPECT_EQ(d.Objects()->Count() - before, expect[k] ? 1 : 0);
      // Frees the name and restores the page's count for the next combination.
      if (TfrxComponent* c = Report.FindObject(u"Pasted")) delete c;
    }
  }
}

TEST_F(DesignerClipboard, AnUnknownClassAddsNothing) {
  Designer->Select({Memo2});
  const std::string before = Xml(&Report);
  const Integer objects = Designer->Objects()->Count();
  // The unknown class stands last, after a band and a memo that would paste well. The error must
  // therefore take back what was already read, not just stop.
  const String text = CopyOf({Memo1, Band}) + u"<TfrxNoSuchView Name=\"X\" Left=\"1\"/>";
  // CopyOf has changed the selection, so Memo2 is selected again to see whether the failed paste
  // keeps it.
  Designer->Select({Memo2});
  try {
    Clip->PasteText(text);
    FAIL() << "no error";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(U8(e.Message()), "Class TfrxNoSuchView not found");
  }
  EXPECT_EQ(Xml(&Report), before);
  EXPECT_EQ(Designer->Objects()->Count(), objects);
  EXPECT_EQ(Names(Designer->SelectedObjects()), std::vector<std::string>({"Memo2"}));
}

TEST_F(DesignerClipboard, TextsFromOtherProgramsPasteCleanlyOrFailWithThePageUnchanged) {
  const String header = u"#DO3 clipboard#\n\r";
  // Ten million characters and more in a single attribute value.
  const String big(10 * 1024 * 1024, u'a');
  const struct {
    const char* What;
    String Text;
  } cases[] = {
      {"lone header", header},
      {"header without the line breaks", u"#DO3 clipboard#<TfrxMemoView Name=\"M1\"/>"},
      {"cut-off element", header + u"<TfrxMemoView Name=\"M1\" Left=\"1"},
      {"cut-off tag", header + u"<TfrxMemoView"},
      {"end tag", header + u"</TfrxMemoView>"},
      {"markup soup", header + u"<<<>>>\"\"</<"},
      {"unknown attribute", header + u"<TfrxMemoView Name=\"M1\" NoSuchProperty=\"1\" Font.NoSuch=\"2\"/>"},
      {"not a number", header + u"<TfrxMemoView Name=\"M1\" Left=\"abc\" Top=\"NAN\" Width=\"INF\"/>"},
      {"huge bounds", header + u"<TfrxMemoView Name=\"M1\" Left=\"1e300\" Top=\"-1e300\" Width=\"1e300\"/>"},
      {"bad names", header + u"<TfrxMemoView Name=\"1 bad\"/><TfrxMemoView Name=\"\"/><TfrxMemoView/>"},
      {"duplicate names", header + u"<TfrxMemoView Name=\"Dup\"/><TfrxMemoView Name=\"Dup\"/>"},
      {"10 MB attribute", header + u"<TfrxMemoView Name=\"M1\" Text=\"" + big + u"\"/>"},
      {"text around elements", header + u"junk<TfrxMemoView Name=\"M1\"/>more junk\r\n"},
      {"class that is no component", header + u"<TFont Name=\"F\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A new report for each case, so that objects pasted by one text can't change the names or
    // counts of the next.
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(u"Page1");
    auto* band = new TfrxMasterData(page);
    band->SetName(u"MasterData1");
    band->SetHeight(100);
    TTestDesigner d(&report, page);
    TfrxClipboard clip(&d);
    const std::string before = Xml(&report);
    const Integer objects = d.Objects()->Count();
    try {
      clip.PasteText(c.Text);
      // Either outcome is accepted, success or an error. After a success the designer and the page
      // must agree on the number of objects.
      EXPECT_EQ(d.Objects()->Count() - objects, page->AllObjects()->Count() - objects);
      // Holds for the lone header too: nothing is added there, and the selection still isn't left
      // empty.
      EXPECT_GT(d.SelectedObjects()->Count(), 0);
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
      // An error must leave no half-pasted object behind, neither in the report nor in the
      // designer's list.
      EXPECT_EQ(Xml(&report), before);
      EXPECT_EQ(d.Objects()->Count(), objects);
    }
  }
}

TEST_F(DesignerClipboard, OneHundredThousandElements) {
  String text = u"#DO3 clipboard#\n\r";
  // Each element asks for the same name, which is already taken. Trying the numbers from 1 upwards
  // for each one would need about five billion tries.
  for (int i = 0; i < 100000; ++i) text += u"<TfrxMemoView Name=\"Memo1\" Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\"/>";
  Clip->PasteText(text);
  EXPECT_EQ(Designer->SelectedObjects()->Count(), 100000);
  // Memo1 and Memo2 exist before the paste, so the new names run from Memo3 to Memo(100000 + 2).
  EXPECT_NE(Report.FindObject(u"Memo100002"), nullptr);
}

}  // namespace
