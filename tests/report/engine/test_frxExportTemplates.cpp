// The objects an export hands over are built from templates of their source objects: they
// must equal, property for property, the objects the prepared document builds for the
// preview by reading each source object's property line as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxChBox.h"
#include "report/model/frxXMLSerializer.h"
#include "tests/report/engine/ExportFixture.h"
#include "tests/report/engine/RecordingFilter.h"

namespace {

using Texts = std::vector<std::string>;

// Every object of the page with all its property values (defaults included).
Texts Snapshot(TfrxReportPage* Page) {
  TfrxXMLSerializer xs(nullptr);
  xs.SerializeDefaultValues = true;
  xs.SetOwner(Page);
  Texts r{StringToUtf8(xs.ObjToXML(Page))};
  TList* all = Page->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(all->Items(i));
    std::string line = StringToUtf8(c->Name() + u" " + xs.ObjToXML(c));
    if (TfrxWideStrings* lines = c->StoredLines()) line += " lines=" + StringToUtf8(lines->Text());
    r.push_back(line);
  }
  return r;
}

// Records each page as it reaches the filter, before the driver touches its objects.
class TSnapshotFilter : public TRecordingFilter {
 public:
  std::vector<Texts> Pages;
  void StartPage(TfrxReportPage* Page, Integer Index) override {
    Pages.push_back(Snapshot(Page));
    TRecordingFilter::StartPage(Page, Index);
  }
};

class ExportTemplatesTest : public ExportFixture {
 protected:
  // The pages as the export sees them against the same pages rebuilt for the preview
  // afterwards (the export empties the page cache, so these are built anew).
  void ExpectExportedPagesEqualPreviewPages(Integer PageCount) {
    ASSERT_EQ(Report->Preview(), nullptr);
    TSnapshotFilter f;
    f.SetShowDialog(false);
    ASSERT_TRUE(Pages->Export(&f));
    ASSERT_EQ(f.Pages.size(), size_t(PageCount));
    for (Integer p = 0; p < PageCount; ++p) {
      const Texts expected = Snapshot(Pages->GetPage(p));
      const Texts& exported = f.Pages[size_t(p)];
      ASSERT_EQ(exported.size(), expected.size()) << "page " << p;
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(exported[i], expected[i]) << "page " << p;
    }
  }
};

// Objects of many kinds with properties away from their defaults, sub-objects (fonts,
// frames and their lines, highlights, formats) set in an order where later values change
// earlier ones (a frame's colour and style also set its lines).
void AddVariedObjects(TfrxMasterData* Band) {
  auto* m = new TfrxMemoView(Band);
  m->SetName(u"Varied1");
  m->SetBounds(200, 0, 120.5, 18.25);
  m->SetText(u"first line\r\n\"quoted\" & <marked>\r\n\ttabbed");
  m->Font()->SetName(u"Courier New");
  m->Font()->SetSize(13);
  m->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
  m->Font()->SetColor(clNavy);
  m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftBottom});
  m->Frame()->SetColor(clRed);
  m->Frame()->SetStyle(fsDashDot);
  m->Frame()->SetWidth(2.5);
  m->Frame()->LeftLine()->SetColor(clGreen);
  m->Frame()->SetDropShadow(true);
  m->Frame()->SetShadowWidth(3);
  m->Highlight()->SetCondition(u"Value > 0");
  m->Highlight()->Font()->SetColor(clMaroon);
  m->Highlight()->SetColor(clYellow);
  m->DisplayFormat()->SetFormatStr(u"%2.2f");
  m->SetHAlign(haRight);
  m->SetVAlign(vaCenter);
  m->SetRotation(90);
  m->SetGapX(4);
  m->SetCharSpacing(1.5);
  m->SetWordWrap(false);
  m->SetUnderlines(true);
  m->SetURL(u"http://example.com/a?b=c&d=\"e\"");
  m->SetTagStr(u"tag");
  m->SetColor(clAqua);
  m->SetPrintable(false);

  auto* l = new TfrxLineView(Band);
  l->SetName(u"Line1");
  l->SetBounds(10, 2, 0, 16);
  l->SetArrowStart(true);
  l->SetArrowSolid(true);
  l->SetArrowWidth(7);
  l->Frame()->SetWidth(0.75);
  l->Frame()->SetColor(clBlue);

  auto* s = new TfrxShapeView(Band);
  s->SetName(u"Shape1");
  s->SetBounds(400, 1, 50, 15);
  s->SetShape(skRoundRectangle);
  s->SetCurve(4);
  s->SetColor(clSilver);
  s->Frame()->SetStyle(fsDot);

  auto* b = new TfrxCheckBoxView(Band);
  b->SetName(u"Check1");
  b->SetBounds(460, 1, 16, 16);
  b->SetChecked(true);

  auto* pv = new TfrxPictureView(Band);
  pv->SetName(u"Picture1");
  pv->SetBounds(500, 0, 40, 18);
  pv->SetStretched(false);
  pv->SetCenter(true);
}

TEST_F(ExportTemplatesTest, ObjectsOfManyKindsAreBuiltAsThePreviewBuildsThem) {
  Build(3, AddVariedObjects);
  ExpectExportedPagesEqualPreviewPages(3);
}

// A source page with its settings away from their defaults, set in an order where later
// values change earlier ones (a paper size sets the width and height, the orientation swaps
// them): each exported page takes them as the preview's pages do.
TEST_F(ExportTemplatesTest, PageSettingsAreTakenAsThePreviewTakesThem) {
  Build(2, AddVariedObjects, [](TfrxReportPage* Page) {
    Page->SetPaperWidth(150);
    Page->SetPaperSize(9);  // A4 after a width of its own
    Page->SetOrientation(poLandscape);
    Page->SetLeftMargin(12.5);
    Page->SetRightMargin(7);
    Page->SetTopMargin(15.25);
    Page->SetBottomMargin(3);
    Page->SetMirrorMargins(true);
    Page->SetColumns(3);
    Page->SetColumnWidth(80);
    Page->SetColor(clCream);
    Page->Frame()->SetTyp(TfrxFrameTypes{ftTop, ftRight});
    Page->Frame()->SetStyle(fsDash);
    Page->Frame()->SetWidth(2);
    Page->Font()->SetName(u"Courier New");
    Page->Font()->SetSize(15);
    Page->SetBin(3);
    Page->SetDuplex(dmVertical);
    Page->SetTitleBeforeHeader(false);
    Page->SetPrintOnPreviousPage(true);
    Page->SetResetPageNumbers(true);
    Page->SetOutlineText(u"Chapter \"one\" & <two>");
    Page->SetOnBeforePrint(u"Page1OnBeforePrint");
    Page->SetBackPictureVisible(false);
  });
  ExpectExportedPagesEqualPreviewPages(2);
}

// A source object's property line with attributes that are not plain values, or are wrong:
// the export's objects still equal the preview's (the line is read as text where needed).
TEST_F(ExportTemplatesTest, LinesWithSpecialOrBadAttributesBuildTheSameObjects) {
  const char16_t* lines[] = {
      u"TfrxMemoView Left=\"5\" Text=\"a&#13;&#10;b\" Font.Size=\"14\"",
      u"TfrxMemoView l=\"7\" t=\"3\" w=\"50\" h=\"9\" x=\"one\"",
      u"TfrxMemoView Left=\"5\" HAlign=\"haNowhere\" Width=\"33\"",
      u"TfrxMemoView Left=\"5\" Font.Nope.Size=\"3\" Frame.Typ=\"99999\" Unknown=\"1\"",
      u"TfrxMemoView Left=\"5\" Width=\"not a number\"",
      u"TfrxMemoView Left=\"5\" Frame.Width=\"2\" Frame.TopLine.Width=\"4\" Frame.Style=\"fsDouble\"",
      u"TfrxMemoView Left=\"5\" Width=\"30\" Top=\"unterminated",
      u"TfrxMemoView Left=\"5\" =\"no name\" Width=\"30\"",
      u"TfrxMemoView Left=\"5\" Width",
      u"TfrxMemoView",
  };
  for (const char16_t* line : lines) {
    SCOPED_TRACE(StringToUtf8(line));
    Report = std::make_unique<TStatusReport>();
    Report->SetShowProgress(false);
    Report->Engine()->SetFinalPass(true);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Build(2);
    auto* src = ObjectAs<TfrxComponent>(Pages->SourcePages(0)->FindObject(u"MasterData1Memo1"));
    ASSERT_NE(src, nullptr);
    src->SetBaseName(line);
    ExpectExportedPagesEqualPreviewPages(2);
  }
}

}  // namespace
