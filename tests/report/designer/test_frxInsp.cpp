// The object inspector: rows built for a selection, the events split off, descriptions, the
// painted grid, the mouse, the keys, values refused by their editors, the drop-down value
// list, the objects combo box and the chart editor's inspector.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DesignerTestSupport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Docking.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxChartEditor.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxPopupForm.h"
#include "report/designer/frxrcInsp.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

// A view with an AutoSize and a Zoom property, neither of which has a class-specific
// description for this class.
class TInspSizedView : public TfrxView {
  FENWIC_CLASS(TInspSizedView, TfrxView)
 public:
  explicit TInspSizedView(TComponent* AOwner) : TfrxView(AOwner) {}
  bool FAutoSize = false;
  Extended FZoom = 1;
};
FENWIC_PUBLISHED(TInspSizedView, TfrxView) {
  P.Field(u"AutoSize", &TInspSizedView::FAutoSize).Default(false);
  P.Field(u"Zoom", &TInspSizedView::FZoom);
}

// A view holding an object of its own, which tests replace by another (of the same class or
// of another) or drop.
class TInspHolderView : public TfrxView {
  FENWIC_CLASS(TInspHolderView, TfrxView)
 public:
  explicit TInspHolderView(TComponent* AOwner) : TfrxView(AOwner) {}
  TPersistent* Thing() const { return FThing.get(); }
  void SetThing(TPersistent*) {}
  std::unique_ptr<TPersistent> FThing = std::make_unique<TFont>();
};
FENWIC_PUBLISHED(TInspHolderView, TfrxView) { P.Prop(u"Thing", &TInspHolderView::Thing, &TInspHolderView::SetThing); }

// An editor with a value list of twelve long entries.
class TTwelveValues : public TfrxStringProperty {
  FENWIC_CLASS(TTwelveValues, TfrxStringProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override { return {paValueList, paMultiSelect}; }
  void GetValues() override {
    TfrxPropertyEditor::GetValues();
    for (Integer i = 1; i <= 12; ++i) Values()->Add(u"A rather long value number, wider than the value column, " + IntToStr(i));
  }
};
FENWIC_IMPLEMENT_CREATABLE(TTwelveValues, TfrxStringProperty)

namespace {

class ObjectInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetBounds(0, 20, 700, 100);
    Memo = new TfrxMemoView(Band);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(10, 5, 100, 20);
    Memo->Memo()->SetText(u"Hello");
    Picture = new TfrxPictureView(Band);
    Picture->SetName(u"Picture1");
    Picture->SetBounds(150, 5, 60, 60);
    Sized = new TInspSizedView(Band);
    Sized->SetName(u"Sized1");
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    Insp = new TfrxObjectInspector(Designer.get());
    Insp->SetBounds(100, 50, 300, 600);
    Insp->SetClientWidth(300);
    Insp->SetClientHeight(600);
    Insp->Show();
    Insp->SetObjects(Designer->Objects());
  }
  void TearDown() override {
    Designer.reset();
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }

  void Select(std::initializer_list<TfrxComponent*> Objs) {
    Designer->Select(Objs);
    Insp->SetSelectedObjects(Designer->SelectedObjects());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> r;
    for (Integer i = 0; i < Insp->GetCount(); ++i) r.push_back(U8(Insp->GetName(i)));
    return r;
  }
  static bool Has(const std::vector<std::string>& V, const char* S) { return std::find(V.begin(), V.end(), S) != V.end(); }
  // The visible row of a dotted path; parents are expanded on the way ("Font.Color").
  Integer Row(const std::string& Path) {
    Integer from = 0, level = 0;
    size_t start = 0;
    while (true) {
      const size_t dot = Path.find('.', start);
      const std::string part = Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      Integer found = -1;
      for (Integer i = from; i < Insp->GetCount(); ++i) {
        if (Insp->GetOffset(i) < level) break;
        if (Insp->GetOffset(i) == level && U8(Insp->GetName(i)) == part) {
          found = i;
          break;
        }
      }
      if (found < 0 || dot == std::string::npos) return found;
      if (!Insp->GetItem(found)->Expanded) Insp->ToggleExpanded(found);
      from = found + 1;
      ++level;
      start = dot + 1;
    }
  }
  TColor Px(Integer X, Integer Y) {
    Insp->PBPaint(nullptr);
    return Insp->TempBMP()->Canvas()->Pixel(X, Y);
  }
  // The painted pixels of a rectangle whose red, green and blue satisfy Test.
  template <class TTest>
  Integer CountPixels(const TRect& R, TTest Test) {
    Insp->PBPaint(nullptr);
    TCanvas* c = Insp->TempBMP()->Canvas();
    Integer n = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
      for (Integer x = R.Left; x < R.Right; ++x) {
        const TColorRef v = ColorToRGB(c->Pixel(x, y));
        n += Test(Integer(v & 0xFF), Integer((v >> 8) & 0xFF), Integer((v >> 16) & 0xFF));
      }
    return n;
  }
  // Pixels of a blue text (antialiased: clearly more blue than red and green).
  Integer Bluish(const TRect& R) {
    return CountPixels(R, [](Integer r, Integer g, Integer b) { return b > r + 60 && b > g + 60; });
  }
  // Pixels darker than mid grey in a rectangle (the ink of text).
  Integer Ink(const TRect& R) {
    return CountPixels(R, [](Integer r, Integer g, Integer b) { return r + g + b < 3 * 100; });
  }
  TRect RowRect(Integer Row, bool Value) {
    const Integer h = Insp->RowHeight();
    return Value ? Rect(Insp->SplitterPos() + 2, Row * h, Insp->PB->Width(), Row * h + h - 1)
                 : Rect(0, Row * h, Insp->SplitterPos() - 1, Row * h + h - 1);
  }

  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  TfrxPictureView* Picture = nullptr;
  TInspSizedView* Sized = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  TfrxObjectInspector* Insp = nullptr;
};

TEST_F(ObjectInspector, TheOwnerMustBeADesigner) {
  TForm other(nullptr);
  try {
    new TfrxObjectInspector(&other);
    FAIL() << "no error";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(U8(E.Message()), "The Owner of the object inspector should be TfrxCustomDesigner");
  }
  EXPECT_EQ(U8(Insp->Caption()), U8(GetResourceTable()->GetTextById(2000)));
  EXPECT_EQ(Insp->Tabs()->Tabs()->Count(), 2);
  EXPECT_EQ(Insp->Tabs()->TabPosition(), tpTop);
  EXPECT_EQ(Insp->HintPanel->Height(), 65);
  EXPECT_GT(Insp->RowHeight(), 3);
}

TEST_F(ObjectInspector, ASelectionOfTwoClassesShowsTheirCommonPropertiesAndClearsTheCombo) {
  Select({Memo});
  std::vector<std::string> memo = Names();
  EXPECT_TRUE(Has(memo, "Memo"));
  EXPECT_EQ(U8(Insp->ObjectsCB->Items()->Strings(Insp->ObjectsCB->ItemIndex())), "Memo1: TfrxMemoView");
  Select({Picture});
  std::vector<std::string> picture = Names();
  Select({Memo, Picture});
  std::vector<std::string> both = Names();
  EXPECT_EQ(Insp->ObjectsCB->ItemIndex(), -1);
  EXPECT_TRUE(Has(both, "Left"));
  EXPECT_TRUE(Has(both, "Frame"));
  EXPECT_FALSE(Has(both, "Memo"));
  EXPECT_FALSE(Has(both, "AutoSize"));
  for (const std::string& n : both) EXPECT_TRUE(Has(memo, n.c_str()) && Has(picture, n.c_str())) << n;
  // Writing a common row changes both objects.
  ASSERT_TRUE(Insp->SetRowValue(Row("Left"), u"33"));
  EXPECT_DOUBLE_EQ(static_cast<double>(Memo->Left()), 33);
  EXPECT_DOUBLE_EQ(static_cast<double>(Picture->Left()), 33);
}

TEST_F(ObjectInspector, TheRememberedPropertyComesBackWithAnObjectThatHasIt) {
  Select({Memo});
  Insp->SetItemIndex(Row("HAlign"));
  EXPECT_EQ(U8(Insp->LastPosition()), "HAlign");
  Select({Picture});  // no HAlign: the first row, the name kept
  EXPECT_EQ(Insp->ItemIndex(), 0);
  EXPECT_EQ(U8(Insp->LastPosition()), "HAlign");
  Select({Memo});
  EXPECT_EQ(U8(Insp->GetName(Insp->ItemIndex())), "HAlign");
  Select({});
  EXPECT_EQ(Insp->GetCount(), 0);
  EXPECT_EQ(Insp->ItemIndex(), -1);
  EXPECT_FALSE(Insp->Edit1->Visible());
}

TEST_F(ObjectInspector, ScriptEventsAreListedOnTheEventsTabOnly) {
  Select({Memo});
  auto names = [](TfrxPropertyList* L) {
    std::vector<std::string> r;
    for (Integer i = 0; i < L->Count(); ++i) r.push_back(U8(L->Items(i)->Editor()->GetName()));
    return r;
  };
  std::vector<std::string> props = names(Insp->PropertyList()), events = names(Insp->EventList());
  EXPECT_TRUE(Has(events, "OnBeforePrint"));
  EXPECT_FALSE(Has(props, "OnBeforePrint"));
  for (const std::string& e : events) EXPECT_EQ(e.rfind("On", 0), 0u) << e;
  for (const std::string& p : props) EXPECT_NE(p.rfind("On", 0), 0u) << p;
  EXPECT_EQ(U8(Insp->EventList()->Items(0)->Editor()->PropInfo()->PropType->Name).rfind("Tfrx", 0), 0u);

  Insp->Tabs()->SetTabIndex(1);
  EXPECT_EQ(Insp->List(), Insp->EventList());
  EXPECT_EQ(Insp->ItemIndex(), -1);
  Insp->Tabs()->SetTabIndex(0);
  EXPECT_EQ(Insp->List(), Insp->PropertyList());

  // A designer opened on a preview page keeps the Properties tab.
  TTestDesigner preview(&Report, Page, true);
  auto* other = new TfrxObjectInspector(&preview);
  preview.Select({Memo});
  other->SetSelectedObjects(preview.SelectedObjects());
  other->Tabs()->SetTabIndex(1);
  EXPECT_EQ(other->Tabs()->TabIndex(), 0);
  EXPECT_EQ(other->List(), other->PropertyList());
}

TEST_F(ObjectInspector, DescriptionsTakeTheClassSpecificKeyFirst) {
  struct Case {
    TfrxComponent* Obj;
    const char* Row;
    const char* Text;
  };
  const Case cases[] = {
      {Memo, "Font.Color", "The color of the text"},
      {Memo, "Color", "The color of the object"},
      {Memo, "Frame.LeftLine.Color", "The color of the frame line"},
      {Memo, "Frame.Color", "The color of the frame"},
      {Memo, "Name", "The name of the object"},
      {Memo, "Font.Name", "The name of the font"},
      {Picture, "AutoSize", "Determines if the picture should handle its size automatically"},
      {Sized, "AutoSize", "Determines if the crosstab should handle its size automatically"},
      {Sized, "Zoom", "propZoom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    Select({c.Obj});
    const Integer r = Row(c.Row);
    ASSERT_GE(r, 0);
    Insp->SetItemIndex(r);
    const std::string name = c.Row;
    EXPECT_EQ(U8(Insp->PropL->Caption()), name.substr(name.rfind('.') + 1));
    EXPECT_EQ(U8(Insp->DescrL->Caption()), c.Text);
  }
  // A language file holding "propColor" only changes the objects' colour rows.
  GetResourceTable()->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\"?><Resources CodePage=\"1252\">"
                             "<StrRes Name=\"propColor\" Text=\"Farbe\"/></Resources>");
  Select({Memo});
  Insp->SetItemIndex(Row("Color"));
  EXPECT_EQ(U8(Insp->DescrL->Caption()), "Farbe");
  Insp->SetItemIndex(Row("Font.Color"));
  EXPECT_EQ(U8(Insp->DescrL->Caption()), "The color of the text");
  frxAddInspectorStrings();
}

TEST_F(ObjectInspector, TheGridPaintsNamesBoxesAndValues) {
  Select({Memo});
  const Integer h = Insp->RowHeight();
  // Navy value text on rows other than the selected one; the selected row's value is left to
  // the edit box, and its name cell is filled with the face colour.
  const Integer left = Row("Left");
  const Integer top = Row("Top");
  Insp->SetItemIndex(top);
  EXPECT_GT(Bluish(RowRect(left, true)), 0);
  EXPECT_EQ(Bluish(RowRect(top, true)), 0);
  EXPECT_EQ(ColorToRGB(Px(2, top * h + 2)), ColorToRGB(clBtnFace));
  EXPECT_NE(ColorToRGB(Px(2, left * h + 2)), ColorToRGB(clBtnFace));

  // The box of a collapsed row shows "+", an expanded one "-": the vertical stroke goes.
  const Integer font = Row("Font");
  const Integer e = Screen->PixelsPerInch() > 96 ? 2 : 0;
  const Integer x = e + 1, y = font * h + 1;
  EXPECT_EQ(ColorToRGB(Px(x + 1, y + e + 2)), ColorToRGB(static_cast<TColor>(0x808080)));  // box corner
  EXPECT_EQ(ColorToRGB(Px(x + 5, y + e + 4)), ColorToRGB(static_cast<TColor>(0x808080)));  // "+" stroke
  Insp->ToggleExpanded(font);
  EXPECT_EQ(ColorToRGB(Px(x + 5, y + e + 4)), ColorToRGB(clWhite));
  EXPECT_EQ(ColorToRGB(Px(x + 5, y + e + 6)), ColorToRGB(static_cast<TColor>(0x808080)));  // "-" stroke

  // The top-level "Name" is bold; the font's "Name" below it is not.
  const Integer name = Row("Name"), fontName = Row("Font.Name");
  Insp->SetItemIndex(Row("Color"));
  TRect a = RowRect(name, false), b = RowRect(fontName, false);
  EXPECT_GT(Ink(a), Ink(b) + 5);
}

TEST_F(ObjectInspector, TheSplitterMovesWithinItsLimits) {
  Select({Memo});
  const Integer w = Insp->PB->Width();
  const Integer s = Insp->SplitterPos();
  Insp->PBMouseMove(nullptr, {}, s - 2, 5);
  EXPECT_EQ(Insp->PB->Cursor(), crHSplit);
  Insp->PBMouseMove(nullptr, {}, s + 20, 5);
  EXPECT_EQ(Insp->PB->Cursor(), crDefault);
  Insp->PBMouseMove(nullptr, {}, s, 5);
  Insp->PBMouseDown(nullptr, mbLeft, {}, s, 5);
  for (Integer x : {10, 30, w - 30, w - 5}) {
    Insp->PBMouseMove(nullptr, {ssLeft}, x, 5);
    EXPECT_EQ(Insp->SplitterPos(), s) << x;
  }
  Insp->PBMouseMove(nullptr, {ssLeft}, 31, 5);
  EXPECT_EQ(Insp->SplitterPos(), 31);
  Insp->PBMouseMove(nullptr, {ssLeft}, w - 31, 5);
  EXPECT_EQ(Insp->SplitterPos(), w - 31);
  EXPECT_EQ(Insp->Edit1->Left(), w - 31 + 2);
  Insp->PBMouseUp(nullptr, mbLeft, {}, w - 31, 5);
  Insp->PBMouseMove(nullptr, {}, 100, 5);
  EXPECT_EQ(Insp->SplitterPos(), w - 31);
}

TEST_F(ObjectInspector, TooltipsShowOnlyTruncatedTexts) {
  Memo->SetTagStr(String(100, u'x'));
  Select({Memo});
  const Integer h = Insp->RowHeight();
  const Integer memoRow = Row("TagStr"), leftRow = Row("Left");
  Insp->SetItemIndex(leftRow);
  const Integer s = Insp->SplitterPos();
  Insp->PBMouseMove(nullptr, {}, s + 20, leftRow * h + 3);  // "10" fits
  EXPECT_TRUE(Insp->HintText().empty());
  Insp->PBMouseMove(nullptr, {}, 20, leftRow * h + 3);  // the name fits
  EXPECT_TRUE(Insp->HintText().empty());
  Insp->PBMouseMove(nullptr, {}, s + 20, memoRow * h + 3);  // 100 x's do not
  EXPECT_EQ(Insp->HintText().size(), 100u);
  EXPECT_TRUE(Insp->HintWindow()->Showing());
  // The selected row's value is measured against 1000 pixels: no tooltip.
  Insp->SetItemIndex(memoRow);
  Insp->PBMouseMove(nullptr, {}, s + 20, memoRow * h + 3);
  EXPECT_TRUE(Insp->HintText().empty());
  EXPECT_FALSE(Insp->HintWindow()->Showing());
  // A name cut by a narrow name column.
  Insp->SetSplitterPos(31);
  const Integer bottom = Row("BrushStyle");
  Insp->PBMouseMove(nullptr, {}, 14, bottom * h + 3);
  EXPECT_EQ(U8(Insp->HintText()), "BrushStyle");
  Insp->PBMouseMove(nullptr, {}, 5, bottom * h + 3);  // left of 12: nothing
  EXPECT_TRUE(Insp->HintText().empty());
}

TEST_F(ObjectInspector, AClickOnABooleanValueTogglesItWithoutSelectingTheRow) {
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  // The designer's standard editors may have registered the boolean editor already: only a
  // registration of this test's own is taken back, so that the tests after it still find it.
  const bool registered = reg->GetPropertyEditor(TypeInfo<bool>(), nullptr, String()) >= 0;
  if (!registered) reg->Register(TypeInfo<bool>(), nullptr, String(), TfrxBooleanProperty::StaticClass());
  Select({Memo});
  const Integer h = Insp->RowHeight();
  const Integer row = Row("AutoWidth"), sel = Row("Left");
  Insp->SetItemIndex(sel);
  Integer modified = 0;
  Insp->OnModify = [&](TObject*) { ++modified; };
  ASSERT_TRUE(ObjectAs<TfrxBooleanProperty>(Insp->GetType(row)));
  const bool before = Memo->AutoWidth();
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 5, row * h + 3);
  EXPECT_EQ(Memo->AutoWidth(), !before);
  EXPECT_EQ(Insp->ItemIndex(), sel);
  EXPECT_EQ(modified, 1);
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 5, row * h + 3);
  EXPECT_EQ(Memo->AutoWidth(), before);
  // Further right the click selects the row.
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 40, row * h + 3);
  EXPECT_EQ(Insp->ItemIndex(), row);
  EXPECT_EQ(Memo->AutoWidth(), before);
  if (!registered) reg->UnRegister(TfrxBooleanProperty::StaticClass());
}

TEST_F(ObjectInspector, ExpandingByTheBoxIsNotUndoneByTheFollowingDoubleClick) {
  Select({Memo});
  const Integer h = Insp->RowHeight();
  const Integer font = Row("Font");
  const Integer rows = Insp->GetCount();
  Insp->PBMouseDown(nullptr, mbLeft, {}, 5, font * h + 3);
  EXPECT_TRUE(Insp->GetItem(font)->Expanded);
  EXPECT_GT(Insp->GetCount(), rows);
  EXPECT_EQ(Insp->InnerPanel()->Height(), Insp->GetCount() * h);
  Insp->PBDblClick(nullptr);
  EXPECT_TRUE(Insp->GetItem(font)->Expanded);
  // A double click on the name (not the box) toggles.
  Insp->PBMouseDown(nullptr, mbLeft, {}, 40, font * h + 3);
  EXPECT_TRUE(Insp->GetItem(font)->Expanded);
  Insp->PBDblClick(nullptr);
  EXPECT_FALSE(Insp->GetItem(font)->Expanded);
  EXPECT_EQ(Insp->GetCount(), rows);
}

TEST_F(ObjectInspector, KeysMoveTheSelectionAndWriteOrUndoTheTyping) {
  Select({Memo});
  const Integer count = Insp->GetCount();
  Insp->SetItemIndex(0);
  auto key = [&](Word K) {
    Insp->Edit1KeyDown(nullptr, K, {});
    return K;
  };
  EXPECT_EQ(key(VK_DOWN), 0);
  EXPECT_EQ(Insp->ItemIndex(), 1);
  key(VK_UP);
  key(VK_UP);
  EXPECT_EQ(Insp->ItemIndex(), 0);
  const Integer page = Insp->Box->ClientHeight() / Insp->RowHeight();
  ASSERT_GT(page, 1);
  key(VK_NEXT);
  EXPECT_EQ(Insp->ItemIndex(), std::min(page, count - 1));
  for (Integer i = 0; i < count; ++i) key(VK_NEXT);
  EXPECT_EQ(Insp->ItemIndex(), count - 1);
  key(VK_DOWN);
  EXPECT_EQ(Insp->ItemIndex(), count - 1);
  // The selected row is scrolled into view.
  const Integer pos = Insp->Box->VertScrollBar()->Position();
  EXPECT_GE((count - 1) * Insp->RowHeight() + 1, pos);
  EXPECT_LE(count * Insp->RowHeight(), pos + Insp->Box->ClientHeight() + 1);
  for (Integer i = 0; i < count; ++i) key(VK_PRIOR);
  EXPECT_EQ(Insp->ItemIndex(), 0);

  // Typing, then Esc: the value comes back. Typing, then Enter: it is written.
  Insp->SetItemIndex(Row("Left"));
  Insp->Edit1->SetFocus();
  SimulateChar(Insp->Edit1, u'7');
  SimulateChar(Insp->Edit1, u'5');
  EXPECT_TRUE(Insp->Edit1->Modified());
  EXPECT_EQ(U8(Insp->Edit1->Text()), "75");
  key(VK_ESCAPE);
  EXPECT_EQ(U8(Insp->Edit1->Text()), "10");
  EXPECT_FALSE(Insp->Edit1->Modified());
  SimulateChar(Insp->Edit1, u'4');
  key(VK_RETURN);
  EXPECT_DOUBLE_EQ(static_cast<double>(Memo->Left()), 4);
  // A pending edit is written when another row is selected.
  Insp->Edit1->SetText(u"12");
  Insp->Edit1->SetModified(true);
  key(VK_DOWN);
  EXPECT_DOUBLE_EQ(static_cast<double>(Memo->Left()), 12);
}

TEST_F(ObjectInspector, ARefusedValueShowsTheErrorAndKeepsTheOldOne) {
  TTestDialogResponder dialogs;
  Select({Memo});
  const Integer left = Row("Left");
  Insp->SetItemIndex(left);
  Integer modified = 0;
  Insp->OnModify = [&](TObject*) { ++modified; };
  Insp->Edit1->SetText(u"abc");
  EXPECT_FALSE(Insp->SetRowValue(left, u"abc"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.LastShown().DlgType, mtError);
  EXPECT_FALSE(dialogs.LastShown().Text.empty());
  EXPECT_EQ(U8(Insp->Edit1->Text()), "10");
  EXPECT_DOUBLE_EQ(static_cast<double>(Memo->Left()), 10);
  EXPECT_EQ(modified, 0);
  // A duplicate name is refused the same way.
  EXPECT_FALSE(Insp->SetRowValue(Row("Name"), u"Picture1"));
  EXPECT_EQ(U8(Memo->Name()), "Memo1");
  // A megabyte of text with control characters goes in whole, and the edit box keeps all of
  // it (typing into it must not write back a cut text).
  String big(1 << 20, u'a');
  for (size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<Char>(i % 32);
  const Integer tag = Row("TagStr");
  ASSERT_TRUE(Insp->SetRowValue(tag, big));
  EXPECT_EQ(Memo->TagStr(), big);
  Insp->SetItemIndex(tag);
  EXPECT_EQ(Insp->Edit1->Text().size(), big.size());
  Insp->Edit1->SetModified(true);
  Insp->SetItemIndex(left);
  EXPECT_EQ(Memo->TagStr().size(), big.size());
  Insp->PBPaint(nullptr);  // drawn clipped, quickly
}

TEST_F(ObjectInspector, TheValueListOpensBelowTheEditBoxAndNotRightAfterClosing) {
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  reg->Register(TypeInfo<String>(), TfrxMemoView::StaticClass(), u"TagStr", TTwelveValues::StaticClass());
  Cardinal now = 100000;
  auto oldTicks = frxPopupTickCount;
  frxPopupTickCount = [&] { return now; };
  Select({Memo});
  const Integer h = Insp->RowHeight();

  // Four entries, narrower than the value column: the column's width + 1, at x - 3.
  Insp->SetItemIndex(Row("HAlign"));
  EXPECT_TRUE(Insp->ComboPanel->Visible());
  EXPECT_EQ(Insp->ComboPanel->Left(), Insp->PB->Width() - 15);
  EXPECT_EQ(Insp->Edit1->Width(), Insp->PB->Width() - Insp->SplitterPos() - 2 - 15);
  Insp->ComboBtnClick(nullptr);
  ASSERT_NE(Insp->PopupForm(), nullptr);
  TListBox* lb = Insp->PopupLB();
  EXPECT_EQ(lb->Items()->Count(), 4);
  EXPECT_EQ(U8(lb->Items()->Strings(lb->ItemIndex())), U8(Insp->GetValue(Insp->ItemIndex())));
  const TPoint below = Insp->Edit1->ClientToScreen(Point(0, Insp->Edit1->Height()));
  EXPECT_EQ(Insp->PopupForm()->Width(), Insp->PB->Width() - Insp->SplitterPos() + 1);
  EXPECT_EQ(Insp->PopupForm()->Left(), below.X - 3);
  EXPECT_EQ(Insp->PopupForm()->Top(), below.Y);
  EXPECT_EQ(Insp->PopupForm()->Height(), 4 * h + 2);
  // Picking an entry writes it.
  lb->SetItemIndex(lb->Items()->IndexOf(u"haRight"));
  Insp->ValueListClick(nullptr);
  EXPECT_EQ(Memo->HAlign(), haRight);
  ProcessPendingEvents();
  EXPECT_EQ(Insp->PopupForm(), nullptr);

  // Twelve wide entries: eight shown, the scroll bar's width added, right-aligned.
  Insp->SetItemIndex(Row("TagStr"));
  Insp->ComboBtnClick(nullptr);
  ASSERT_NE(Insp->PopupForm(), nullptr);
  TfrxPopupForm* form = Insp->PopupForm();
  EXPECT_EQ(form->Height(), 8 * h + 2);
  TCanvas* c = Insp->TempBMP()->Canvas();
  c->Font()->Assign(Insp->Font());
  Integer widest = 0;
  for (Integer i = 1; i <= 12; ++i) widest = std::max(widest, c->TextWidth(u"A rather long value number, wider than the value column, " + IntToStr(i)));
  const Integer width = widest + 8 + GetSystemMetrics(SM_CXVSCROLL);
  const Integer column = Insp->PB->Width() - Insp->SplitterPos();
  ASSERT_GT(width, column);
  EXPECT_EQ(form->Width(), width);
  const TPoint at = Insp->Edit1->ClientToScreen(Point(0, Insp->Edit1->Height()));
  EXPECT_EQ(form->Left(), std::max<Integer>(0, at.X + column - width - 2));
  // The click that closes the list does not open it again; a later one does.
  form->FormDeactivate(form);
  ProcessPendingEvents();
  EXPECT_EQ(Insp->PopupForm(), nullptr);
  now += 60;
  Insp->ComboBtnClick(nullptr);
  EXPECT_EQ(Insp->PopupForm(), nullptr);
  now += 100;
  Insp->ComboBtnClick(nullptr);
  ASSERT_NE(Insp->PopupForm(), nullptr);
  Insp->PopupForm()->FormDeactivate(nullptr);
  ProcessPendingEvents();

  // Near the screen's bottom the list moves up to stay on it.
  SetScreenSizeForTesting(1024, 700);
  Insp->SetItemIndex(Row("HAlign"));
  Insp->SetTop(Insp->Top() + 690 - Insp->Edit1->ClientToScreen(Point(0, Insp->Edit1->Height())).Y);
  ASSERT_EQ(Insp->Edit1->ClientToScreen(Point(0, Insp->Edit1->Height())).Y, 690);
  now += 1000;
  Insp->ComboBtnClick(nullptr);
  ASSERT_NE(Insp->PopupForm(), nullptr);
  EXPECT_EQ(Insp->PopupForm()->Top() + Insp->PopupForm()->Height(), 700);
  Insp->PopupForm()->FormDeactivate(nullptr);
  ProcessPendingEvents();
  SetScreenSizeForTesting(0, 0);

  frxPopupTickCount = oldTicks;
  reg->UnRegister(TTwelveValues::StaticClass());
}

TEST_F(ObjectInspector, APressSoonAfterSelectingARowActsAsTheDialogButton) {
  Cardinal now = 5000;
  Insp->TickCount = [&] { return now; };
  Select({Memo});
  const Integer h = Insp->RowHeight();
  const Integer row = Row("HAlign");
  const TfrxHAlign before = Memo->HAlign();
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 30, row * h + 3);
  now += GetDoubleClickTime() + 10;
  Insp->Edit1MouseDown(nullptr, mbLeft, {}, 3, 3);
  EXPECT_EQ(Memo->HAlign(), before);
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 30, row * h + 3);
  now += 5;
  Insp->Edit1MouseDown(nullptr, mbLeft, {}, 3, 3);  // the editor's Edit steps the value
  EXPECT_NE(Memo->HAlign(), before);
  EXPECT_EQ(U8(Insp->Edit1->Text()), U8(Insp->GetValue(row)));
}

// The designer refreshes the inspector after every change, mostly for the objects it shows:
// whether or not the rows are kept, the window shows what it shows with new rows (values read
// now, every row collapsed, the remembered row selected with its value in the edit box, typing
// not yet written dropped), also when an object that a property holds was replaced by another,
// of the same class or of another, or dropped.
TEST_F(ObjectInspector, ARefreshShowsWhatNewRowsShow) {
  auto* holder = new TInspHolderView(Band);
  holder->SetName(u"Holder1");
  auto state = [](TfrxObjectInspector* I) {
    std::vector<std::string> s;
    for (Integer i = 0; i < I->GetCount(); ++i) {
      TfrxPropertyItem* it = I->GetItem(i);
      s.push_back(std::to_string(I->GetOffset(i)) + " " + U8(I->GetName(i)) + " = " + U8(I->GetValue(i)) +
                  (it->SubProperty() ? (it->Expanded ? " -" : " +") : ""));
    }
    s.push_back("row " + std::to_string(I->ItemIndex()));
    s.push_back("edit " + U8(I->Edit1->Text()) +
                (I->Edit1->Visible() ? " shown at " + std::to_string(I->Edit1->Top()) : std::string(" hidden")) +
                (I->Edit1->Modified() ? " modified" : ""));
    s.push_back("buttons " + std::to_string(I->EditPanel->Visible()) + std::to_string(I->ComboPanel->Visible()));
    s.push_back("scrolled to " + std::to_string(I->Box->VertScrollBar()->Position()));
    s.push_back("labels " + U8(I->PropL->Caption()) + " / " + U8(I->DescrL->Caption()));
    const Integer c = I->ObjectsCB->ItemIndex();
    s.push_back("combo " + (c >= 0 ? U8(I->ObjectsCB->Items()->Strings(c)) : std::string("-")));
    return s;
  };
  auto expandAll = [](TfrxObjectInspector* I) {
    for (Integer i = 0; i < I->GetCount(); ++i)
      if (I->GetItem(i)->SubProperty() && !I->GetItem(i)->Expanded) I->ToggleExpanded(i);
  };
  auto expectFresh = [&](const char* Step) {
    SCOPED_TRACE(Step);
    Insp->UpdateProperties();
    auto* fresh = new TfrxObjectInspector(Designer.get());
    fresh->SetBounds(Insp->Left(), Insp->Top(), Insp->Width(), Insp->Height());
    fresh->SetClientWidth(Insp->ClientWidth());
    fresh->SetClientHeight(Insp->ClientHeight());
    fresh->Show();
    if (Insp->Tabs()->TabIndex() == 1) fresh->Tabs()->SetTabIndex(1);
    fresh->SetObjects(Designer->Objects());
    fresh->SetSelectedObjects(Designer->SelectedObjects());
    for (Integer i = 0; i < fresh->GetCount(); ++i)
      if (fresh->GetName(i) == Insp->LastPosition()) {
        fresh->SetItemIndex(i);
        break;
      }
    EXPECT_EQ(state(Insp), state(fresh));
    // The rows below: each shows the value of the object held now.
    expandAll(Insp);
    expandAll(fresh);
    EXPECT_EQ(state(Insp), state(fresh));
    delete fresh;
  };
  Select({holder});
  Insp->SetItemIndex(Row("Left"));
  // Refreshed again over the same rows, none expanded: the edit box shows the value after a
  // change made elsewhere, and not the typing that was not written.
  Insp->UpdateProperties();
  holder->SetLeft(41);
  Insp->Edit1->SetText(u"9");
  Insp->Edit1->SetModified(true);
  Insp->UpdateProperties();
  EXPECT_EQ(U8(Insp->Edit1->Text()), "41");
  EXPECT_FALSE(Insp->Edit1->Modified());
  // And the description after the string table changed (another language loaded).
  const String description = GetResourceTable()->Get(u"propLeft");
  GetResourceTable()->Add(u"propLeft", u"Where the object begins");
  Insp->UpdateProperties();
  EXPECT_EQ(U8(Insp->DescrL->Caption()), "Where the object begins");
  GetResourceTable()->Add(u"propLeft", description);
  expectFresh("nothing changed");
  holder->SetLeft(42);
  expectFresh("a value changed elsewhere");
  EXPECT_EQ(U8(Insp->Edit1->Text()), "42");
  Row("Frame.Width");
  Row("Thing.Size");
  Insp->SetItemIndex(Row("Top"));
  expectFresh("rows expanded");
  Insp->SetItemIndex(Row("Left"));
  Insp->Edit1->SetText(u"77");
  Insp->Edit1->SetModified(true);
  expectFresh("typing not yet written");
  EXPECT_EQ(holder->Left(), 42);
  {
    auto font = std::make_unique<TFont>();
    font->SetSize(33);
    holder->FThing = std::move(font);
  }
  expectFresh("the held object replaced");
  EXPECT_EQ(U8(Insp->GetValue(Row("Thing.Size"))), "33");
  holder->FThing = std::make_unique<TBrush>();
  expectFresh("the held object replaced by one of another class");
  EXPECT_GE(Row("Thing.Style"), 0);
  holder->FThing.reset();
  expectFresh("the held object dropped");
  EXPECT_LT(Row("Thing.Style"), 0);
  // A window too small for the rows, scrolled away from the selected one since the last
  // refresh: the refresh brings the row back into view.
  Insp->SetClientHeight(160);
  Insp->SetItemIndex(Insp->GetCount() - 1);
  Insp->UpdateProperties();
  ASSERT_GT(Insp->Box->VertScrollBar()->Position(), 0);
  Insp->Box->VertScrollBar()->SetPosition(0);
  expectFresh("scrolled away");
  EXPECT_GT(Insp->Box->VertScrollBar()->Position(), 0);
  Insp->SetClientHeight(600);
  // Another object selected while updates are off lays nothing out: the refresh after lays the
  // editors out at its row.
  Insp->SetItemIndex(Row("Left"));
  Insp->UpdateProperties();
  Insp->DisableUpdate();
  Select({Memo});
  Insp->EnableUpdate();
  expectFresh("selected while updates were off");
  Select({holder, Memo});
  Insp->SetItemIndex(Row("Top"));
  expectFresh("two objects");
  holder->SetTop(7);
  Memo->SetTop(7);
  expectFresh("two objects moved");
  Insp->Tabs()->SetTabIndex(1);
  expectFresh("the events");
  Insp->Tabs()->SetTabIndex(0);
  Designer->SelectedObjects()->Clear();
  expectFresh("nothing selected");
}

TEST_F(ObjectInspector, TheObjectsComboSelectsAndFollowsRenames) {
  std::vector<std::string> entries;
  for (Integer i = 0; i < Insp->ObjectsCB->Items()->Count(); ++i)
    entries.push_back(U8(Insp->ObjectsCB->Items()->Strings(i)));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
  EXPECT_TRUE(Has(entries, "Memo1: TfrxMemoView"));
  Integer changed = 0;
  Insp->OnSelectionChanged = [&](TObject*) { ++changed; };
  Insp->ObjectsCB->SetItemIndex(Insp->ObjectsCB->Items()->IndexOf(u"Picture1: TfrxPictureView"));
  Insp->ObjectsCBClick(nullptr);
  ASSERT_EQ(Designer->SelectedObjects()->Count(), 1);
  EXPECT_EQ(Designer->SelectedObjects()->Items(0), Picture);
  EXPECT_EQ(Insp->SelectedObjects(), Designer->SelectedObjects());
  EXPECT_EQ(changed, 1);

  Select({Memo});
  ASSERT_TRUE(Insp->SetRowValue(Row("Name"), u"ZMemo"));
  EXPECT_EQ(U8(Insp->ObjectsCB->Items()->Strings(Insp->ObjectsCB->ItemIndex())), "ZMemo: TfrxMemoView");
  EXPECT_EQ(Insp->ObjectsCB->Items()->IndexOf(u"Memo1: TfrxMemoView"), -1);

  // Objects that are not components have an empty entry.
  TFont font;
  Insp->Inspect({&font});
  ASSERT_EQ(Insp->ObjectsCB->Items()->Count(), 1);
  EXPECT_EQ(U8(Insp->ObjectsCB->Items()->Strings(0)), "");
  EXPECT_TRUE(Has(Names(), "Color"));
}

// A refresh shows the selected object's entry whatever entry the box showed before: its own,
// another object's, none, or one of an object renamed so that the entries were sorted anew.
TEST_F(ObjectInspector, ARefreshShowsTheEntryOfTheSelectedObject) {
  auto shown = [&]() -> TObject* {
    const Integer i = Insp->ObjectsCB->ItemIndex();
    return i >= 0 ? Insp->ObjectsCB->Items()->Objects(i) : nullptr;
  };
  auto entryOf = [&](TObject* O) { return Insp->ObjectsCB->Items()->IndexOfObject(O); };
  struct TCase {
    const char* Name;
    TfrxComponent* Selected;
    std::function<void()> Before;
  };
  const TCase cases[] = {
      {"its own entry", Memo, [] {}},
      {"another object's entry", Memo, [&] { Insp->ObjectsCB->SetItemIndex(entryOf(Picture)); }},
      {"the last entry", Picture, [&] { Insp->ObjectsCB->SetItemIndex(Insp->ObjectsCB->Items()->Count() - 1); }},
      {"no entry", Picture, [&] { Insp->ObjectsCB->SetItemIndex(-1); }},
      {"entries sorted anew", Memo,
       [&] {
         Memo->SetName(u"AMemo");
         Insp->SetObjects(Designer->Objects());
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Select({c.Selected});
    c.Before();
    Insp->UpdateProperties();
    EXPECT_EQ(shown(), c.Selected);
    EXPECT_EQ(Insp->ObjectsCB->ItemIndex(), entryOf(c.Selected));
  }
}

// The combo box lists the objects sorted without regard to case, equal entries in the order
// given; passing the same objects again keeps the box and its selected entry, a renamed one
// shows its new name.
TEST_F(ObjectInspector, TheObjectsComboListsSortedAndIsKeptWhenUnchanged) {
  TFont a, b;
  TList list;
  for (TObject* o : std::initializer_list<TObject*>{Sized, &a, Picture, Memo, &b}) list.Add(o);
  auto dump = [&] {
    std::vector<std::pair<std::string, TObject*>> r;
    for (Integer i = 0; i < Insp->ObjectsCB->Items()->Count(); ++i)
      r.emplace_back(U8(Insp->ObjectsCB->Items()->Strings(i)), Insp->ObjectsCB->Items()->Objects(i));
    return r;
  };
  Insp->SetObjects(&list);
  using E = std::vector<std::pair<std::string, TObject*>>;
  EXPECT_EQ(dump(), (E{{"", &a},
                       {"", &b},
                       {"Memo1: TfrxMemoView", Memo},
                       {"Picture1: TfrxPictureView", Picture},
                       {"Sized1: TInspSizedView", Sized}}));
  Insp->ObjectsCB->SetItemIndex(3);
  Insp->SetObjects(&list);
  EXPECT_EQ(Insp->ObjectsCB->ItemIndex(), 3);
  EXPECT_EQ(dump().size(), 5u);
  Memo->SetName(u"zmemo");
  Picture->SetName(u"apicture");
  Insp->SetObjects(&list);
  EXPECT_EQ(dump(), (E{{"", &a},
                       {"", &b},
                       {"apicture: TfrxPictureView", Picture},
                       {"Sized1: TInspSizedView", Sized},
                       {"zmemo: TfrxMemoView", Memo}}));
  Insp->SetObjects(nullptr);
  EXPECT_TRUE(dump().empty());
}

// Objects of a reload that show the same texts: the entries stay and take the new objects
// (in the box's sorted order, whatever order the objects come in); entries let go of while a
// report is replaced select nothing; texts that are no longer the same, or that the box's
// order cannot tell apart (equal but for case), are sorted anew.
TEST_F(ObjectInspector, TheObjectsComboTakesTheObjectsOfAReloadIntoItsEntries) {
  auto dump = [&] {
    std::vector<std::pair<std::string, TObject*>> r;
    for (Integer i = 0; i < Insp->ObjectsCB->Items()->Count(); ++i)
      r.emplace_back(U8(Insp->ObjectsCB->Items()->Strings(i)), Insp->ObjectsCB->Items()->Objects(i));
    return r;
  };
  using E = std::vector<std::pair<std::string, TObject*>>;
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char16_t*, const char16_t*>> Before, After;  // name, class
    std::vector<std::string> Expected;  // texts in the box's order
  };
  const std::vector<TCase> cases = {
      {"same names, other order",
       {{u"b", u"TfrxMemoView"}, {u"a", u"TfrxMemoView"}, {u"C", u"TfrxPictureView"}},
       {{u"C", u"TfrxPictureView"}, {u"b", u"TfrxMemoView"}, {u"a", u"TfrxMemoView"}},
       {"a: TfrxMemoView", "b: TfrxMemoView", "C: TfrxPictureView"}},
      {"a name changed",
       {{u"b", u"TfrxMemoView"}, {u"a", u"TfrxMemoView"}},
       {{u"b", u"TfrxMemoView"}, {u"z", u"TfrxMemoView"}},
       {"b: TfrxMemoView", "z: TfrxMemoView"}},
      {"one object more",
       {{u"b", u"TfrxMemoView"}, {u"a", u"TfrxMemoView"}},
       {{u"b", u"TfrxMemoView"}, {u"a", u"TfrxMemoView"}, {u"a2", u"TfrxMemoView"}},
       {"a: TfrxMemoView", "a2: TfrxMemoView", "b: TfrxMemoView"}},
      {"names equal but for case keep the order given",
       {{u"m", u"TfrxMemoView"}, {u"M", u"TfrxMemoView"}},
       {{u"M", u"TfrxMemoView"}, {u"m", u"TfrxMemoView"}},
       {"M: TfrxMemoView", "m: TfrxMemoView"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto make = [](const std::vector<std::pair<const char16_t*, const char16_t*>>& Spec,
                   std::vector<std::unique_ptr<TfrxView>>& Keep, TList& List) {
      for (const auto& [name, cls] : Spec) {
        TfrxView* v = String(cls) == u"TfrxMemoView" ? static_cast<TfrxView*>(new TfrxMemoView(nullptr))
                                                     : static_cast<TfrxView*>(new TfrxPictureView(nullptr));
        v->SetName(name);
        Keep.emplace_back(v);
        List.Add(v);
      }
    };
    std::vector<std::unique_ptr<TfrxView>> before, after;
    TList beforeList, afterList;
    make(c.Before, before, beforeList);
    Insp->SetObjects(&beforeList);
    Insp->ObjectsCB->SetItemIndex(0);
    // The report is replaced: the old objects are let go of and freed.
    Insp->ReleaseObjects();
    EXPECT_EQ(Insp->ObjectsCB->ItemIndex(), -1);
    for (Integer i = 0; i < Insp->ObjectsCB->Items()->Count(); ++i) EXPECT_EQ(Insp->ObjectsCB->Items()->Objects(i), nullptr);
    Insp->ObjectsCB->SetItemIndex(0);
    Insp->ObjectsCBClick(nullptr);
    EXPECT_EQ(Designer->SelectedObjects()->Count(), 0) << "an entry let go of selects nothing";
    before.clear();
    make(c.After, after, afterList);
    Insp->SetObjects(&afterList);
    E expected;
    for (const std::string& text : c.Expected)
      for (auto& v : after)
        if (U8(v->Name() + u": " + String(v->ClassName())) == text) expected.emplace_back(text, v.get());
    EXPECT_EQ(dump(), expected);
    // An entry of the reload selects its new object.
    Insp->ObjectsCB->SetItemIndex(0);
    Insp->ObjectsCBClick(nullptr);
    ASSERT_EQ(Designer->SelectedObjects()->Count(), 1);
    EXPECT_EQ(Designer->SelectedObjects()->Items(0), expected[0].second);
    Designer->SelectedObjects()->Clear();
    Insp->SetSelectedObjects(Designer->SelectedObjects());
    Insp->SetObjects(nullptr);
  }
}

TEST_F(ObjectInspector, WheelKeysAndShortcuts) {
  Select({Memo});
  bool handled = false;
  Insp->FormMouseWheelDown(nullptr, {}, Point(0, 0), handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(Insp->Box->VertScrollBar()->Position(), Insp->RowHeight());
  Insp->FormMouseWheelUp(nullptr, {}, Point(0, 0), handled);
  EXPECT_EQ(Insp->Box->VertScrollBar()->Position(), 0);

  std::vector<Word> keys;
  Designer->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { keys.push_back(Key); };
  Word k = VK_F9;
  Insp->FormKeyDown(Insp, k, {});
  EXPECT_EQ(keys, std::vector<Word>{VK_F9});

  // The clipboard shortcuts act on the edit box while it shows.
  Insp->SetItemIndex(Row("TagStr"));
  Insp->Edit1->SetText(u"abc");
  Insp->Edit1->SelectAll();
  bool h2 = false;
  Insp->OnShortCut(Insp, 'X', {ssCtrl}, h2);
  EXPECT_TRUE(h2);
  EXPECT_EQ(U8(Insp->Edit1->Text()), "");
  Insp->OnShortCut(Insp, VK_INSERT, {ssShift}, h2);
  EXPECT_EQ(U8(Insp->Edit1->Text()), "abc");
  Select({});
  h2 = false;
  Insp->OnShortCut(Insp, 'V', {ssCtrl}, h2);
  EXPECT_FALSE(h2);
}

TEST_F(ObjectInspector, TheWindowDocksAndIsLaidOutForItsNewPlace) {
  Select({Memo});
  Insp->SetItemIndex(Row("Left"));
  EXPECT_EQ(Insp->DragKind(), dkDock);
  TForm host(nullptr);
  host.SetBounds(0, 0, 800, 600);
  auto* site = new TPanel(&host);
  site->SetParent(&host);
  site->SetAlign(alLeft);
  site->SetWidth(240);
  site->SetDockSite(true);
  host.Show();
  ASSERT_TRUE(Insp->ManualDock(site));
  EXPECT_EQ(Insp->HostDockSite(), site);
  ProcessPendingEvents();
  EXPECT_EQ(Insp->ObjectsCB->Width(), Insp->ClientWidth());
  EXPECT_EQ(Insp->InnerPanel()->Width(), Insp->Box->ClientWidth() - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(Insp->Edit1->Left() + Insp->Edit1->Width(), Insp->PB->Width());

  // While a docking drag runs the edit box stays; when the drag ends it follows.
  const Integer left = Insp->Edit1->Left();
  BeginDockDrag(Insp, Insp->ClientToScreen(Point(10, 10)));
  Insp->SetSplitterPos(60);
  EXPECT_EQ(Insp->Edit1->Left(), left);
  EndDockDrag(false);
  EXPECT_EQ(Insp->Edit1->Left(), 62);
  ASSERT_TRUE(Insp->ManualFloat(Bounds(100, 100, 300, 500)));
  EXPECT_TRUE(Insp->Floating());
}

TEST_F(ObjectInspector, TheChartEditorShowsTheRealInspector) {
  auto* chart = new TfrxChartView(Band);
  chart->SetName(u"Chart1");
  Designer->Refill();
  TfrxChartEditorForm form(Designer.get());
  form.Chart()->Assign(chart);
  form.FormShow();
  auto* ci = ObjectAs<TfrxChartObjectInspector>(form.Inspector());
  ASSERT_NE(ci, nullptr);
  ASSERT_NE(ci->Inspector(), nullptr);
  EXPECT_EQ(ci->Box()->Parent(), form.InspSite);
  EXPECT_EQ(ci->SplitterPos(), form.InspSite->Width() / 2);
  EXPECT_GT(ci->Inspector()->GetCount(), 0);
  bool handled = false;
  ci->FormMouseWheelDown(nullptr, {}, Point(0, 0), handled);
  EXPECT_TRUE(handled);
  ci->FormDeactivate(nullptr);
}

}  // namespace
