// The designer window's formatting tool bars: the formatting sample, the common click handler
// against a mixed selection, protected objects, styles, typed values that are no numbers, fit
// to grid, fill colours of pages, the dot-matrix style menu, the colour pickers, the font
// dialog, the highlight editor, and the refresh of the controls (their states, the enable
// table and the status panel).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxPopupForm.h"
#include "report/designer/frxSampleFormat.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDialogWindows.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

// A dialog control with a live panel, so that it has a colour.
class TFormattingTestControl : public TfrxDialogControl {
  FENWIC_CLASS(TFormattingTestControl, TfrxDialogControl)
 public:
  explicit TFormattingTestControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TPanel(nullptr)));
  }
};
FENWIC_PUBLISHED(TFormattingTestControl, TfrxDialogControl) {}

// Stands in for the highlight editor: "edits" the highlight it is given and answers OK.
class TFormattingTestHighlightEditor : public TfrxHighlightEditorForm {
  FENWIC_CLASS(TFormattingTestHighlightEditor, TfrxHighlightEditorForm)
 public:
  explicit TFormattingTestHighlightEditor(TComponent* AOwner) : TfrxHighlightEditorForm(AOwner) {}
  // No window opens. The memo handed over is noted before the answer is looked at, so a cancelled
  // run also shows which memo the designer chose.
  TModalResult ShowModal() override {
    Edited = MemoView();
    // The edit goes straight into the memo's own highlight, and only for an OK answer; with
    // mrCancel the memo stays as it was.
    if (Answer == mrOk && Edited) {
      Edited->Highlight()->SetCondition(u"Value > 10");
      Edited->Highlight()->SetColor(clRed);
    }
    return Answer;
  }
  // Static, because the designer creates the form itself and the test holds no pointer to it. Both
  // values outlive the form and carry over to the next click, so a test sets them before each
  // click that depends on them.
  static inline TfrxCustomMemoView* Edited = nullptr;
  static inline TModalResult Answer = mrOk;
};
FENWIC_PUBLISHED(TFormattingTestHighlightEditor, TfrxHighlightEditorForm) {}

namespace {

// Report: a data page; Page1 with a master data band holding a memo, a line, a shape, a
// picture and a protected memo; a dialog page with a control. The designer opens on Page1.
class DesignerFormatting : public ::testing::Test {
 protected:
  // Creates only an empty report. The page tree and the designer come later, from Build and Open,
  // so that a test can change the report in between.
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
  }
  void TearDown() override {
    if (FDesigner) {
      // The modified flag is cleared before the window closes, as the tests leave the report
      // changed. The messages are handled next, while the report still exists, because the
      // designer was given a plain pointer to it.
      FDesigner->SetModified(false);
      FDesigner->Close();
      Application->ProcessMessages();
    }
    FDesigner = nullptr;
    // The report goes last. The fixture's page, band and object pointers all lead into its tree
    // and are not valid after this; the next test gets a new fixture with null pointers.
    FReport.reset();
  }

  // Has to run before Open, which shows Page only if it is already set.
  void Build() {
    auto* data = new TfrxDataPage(FReport.get());
    data->SetName(u"Data");
    Page = new TfrxReportPage(FReport.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band = new TfrxMasterData(Page);
    Band->SetName(u"Band1");
    // Leaves room for objects of height 20 at the top of the band. Add makes them 90 wide and
    // Build places them 100 apart, so they never overlap.
    Band->SetTop(100);
    Band->SetHeight(100);
    Memo = Add<TfrxMemoView>(u"Memo1", 0);
    Line = Add<TfrxLineView>(u"Line1", 100);
    Shape = Add<TfrxShapeView>(u"Shape1", 200);
    Picture = Add<TfrxPictureView>(u"Picture1", 300);
    Locked = Add<TfrxMemoView>(u"Locked1", 400);
    // Locked1 differs from Memo1 in this restriction, its position and its text. It is the control
    // object for the tools that must pass over protected objects.
    Locked->SetRestrictions({rfDontModify});
    // Fonts of their own: a page's font change reaches the objects that take their parent's.
    for (TfrxComponent* c : std::initializer_list<TfrxComponent*>{Memo, Line, Shape, Picture, Locked})
      c->SetParentFont(false);
    Memo->SetText(u"Memo text");
    Dialog = new TfrxDialogPage(FReport.get());
    Dialog->SetName(u"Dialog1");
    Dialog->SetBounds(0, 0, 300, 200);
    Control = new TFormattingTestControl(Dialog);
    Control->SetName(u"Control1");
    Control->SetBounds(10, 10, 80, 20);
  }
  template <class T>
  T* Add(const char16_t* Name, Extended Left) {
    // The band is the owner, so the returned pointer is valid only as long as the band. Band must
    // be set already, which means that Build has run.
    auto* o = new T(Band);
    o->SetName(Name);
    o->SetBounds(Left, 0, 90, 20);
    return o;
  }

  TfrxDesignerForm* Open() {
    // The form has no owner; TearDown closes it through FDesigner.
    FDesigner = new TfrxDesignerForm(nullptr, FReport.get());
    FReport->SetDesigner(FDesigner);
    FDesigner->SetBounds(0, 0, 1100, 700);
    FDesigner->Show();
    // A test that builds its own tree sets Page itself beforehand, as the dot-matrix test does.
    // Without a page the designer stays on the page it picked.
    if (Page) FDesigner->SetPage(Page);
    return FDesigner;
  }
  // For tests that need no change to the report between building it and opening the designer.
  TfrxDesignerForm* OpenBuilt() {
    Build();
    return Open();
  }
  // Fills the designer's own list directly and then calls the selection handler, which refreshes
  // the tool bars. The order of Objs is kept and matters: many tools and controls take their state
  // from the first object.
  void Select(const std::vector<TfrxComponent*>& Objs) {
    TList* sel = FDesigner->SelectedObjects();
    sel->Clear();
    for (TfrxComponent* c : Objs) sel->Add(c);
    FDesigner->OnSelectionChanged(FDesigner->Workspace());
  }
  // The tests compare this with a count taken earlier, never with a fixed number, so steps
  // recorded before do not disturb them.
  Integer UndoCount() { return FDesigner->UndoBuffer()->UndoCount(); }

  // The colour picker of Button: opened by a click, Color chosen, the pop-up ended.
  void PickColor(TToolButton* Button, TColor Color) {
    // The click creates the selector that Picker returns. If it is of another type the cast gives
    // null and the assertion leaves this helper, but the calling test goes on.
    Button->Click();
    auto* s = ObjectAs<TfrxColorSelector>(FDesigner->Picker());
    ASSERT_NE(s, nullptr);
    // The colour is set before the handler is called, because the handler receives only the
    // selector and has to read the choice from it.
    s->SetColor(Color);
    s->OnColorChanged(s);
    EndPopup(s);
  }
  void EndPopup(TfrxCustomSelector* S) {
    TfrxPopupForm* f = S->PopupForm();
    // The handle is taken while the form is alive. Once the form may be freed its pointer can't be
    // used, whereas looking up the handle touches no freed memory; a null result means that the
    // form is really gone.
    const THandle32 h = f->Handle();
    // Escape only ends the pop-up here. A colour applied before it stays applied, which the
    // callers of PickColor rely on when they read the objects afterwards.
    SimulateKey(f, VK_ESCAPE);
    ProcessPendingEvents();
    EXPECT_EQ(TObject::FromHandle(h), nullptr);
  }

  // Owns the whole tree of pages and objects; the pointers below it own nothing.
  std::unique_ptr<TfrxReport> FReport;
  TfrxDesignerForm* FDesigner = nullptr;
  TfrxReportPage* Page = nullptr;
  TfrxBand* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  TfrxLineView* Line = nullptr;
  TfrxShapeView* Shape = nullptr;
  TfrxPictureView* Picture = nullptr;
  TfrxMemoView* Locked = nullptr;
  TfrxDialogPage* Dialog = nullptr;
  TFormattingTestControl* Control = nullptr;
};

// --- the formatting sample -----------------------------------------------------------------

TEST_F(DesignerFormatting, TheSampleCarriesTheFormatButADotMatrixMemoKeepsItsFont) {
  TSampleFormat sample;
  TfrxMemoView source(nullptr);
  source.SetColor(clYellow);
  source.Font()->SetName(u"Courier New");
  source.Font()->SetColor(clRed);
  source.Frame()->SetTyp({ftTop, ftLeft});
  source.Frame()->SetWidth(3);
  source.SetHAlign(haRight);
  source.SetVAlign(vaBottom);
  source.SetRTLReading(true);
  source.SetParentFont(false);
  // The format travels in two steps: from the source into the memo the sample holds, then by
  // ApplySample into the target. The source is not needed for the second step.
  sample.SetAsSample(&source);

  TfrxMemoView plain(nullptr);
  sample.ApplySample(&plain);
  EXPECT_EQ(plain.Color(), clYellow);
  EXPECT_EQ(U8(plain.Font()->Name()), "Courier New");
  EXPECT_EQ(plain.Font()->Color(), clRed);
  EXPECT_EQ(plain.Frame()->Typ(), (TfrxFrameTypes{ftTop, ftLeft}));
  EXPECT_EQ(plain.Frame()->Width(), 3);
  EXPECT_EQ(plain.HAlign(), haRight);
  EXPECT_EQ(plain.VAlign(), vaBottom);
  EXPECT_TRUE(plain.RTLReading());
  EXPECT_FALSE(plain.ParentFont());

  // A dot-matrix memo takes everything but the font, and gives everything but its font.
  TfrxDMPMemoView dmp(nullptr);
  // The memo's own font is read before the sample is applied, so the test doesn't depend on what
  // the default dot-matrix font is.
  const String dmpFont = dmp.Font()->Name();
  const Integer dmpSize = dmp.Font()->Size();
  sample.ApplySample(&dmp);
  EXPECT_EQ(dmp.Color(), clYellow);
  EXPECT_EQ(dmp.HAlign(), haRight);
  EXPECT_EQ(dmp.Font()->Name(), dmpFont);
  EXPECT_EQ(dmp.Font()->Size(), dmpSize);
  // The sample still holds haRight from the first source. A different alignment is needed here, or
  // a SetAsSample that did nothing would pass too.
  dmp.SetHAlign(haCenter);
  sample.SetAsSample(&dmp);
  EXPECT_EQ(sample.Memo()->HAlign(), haCenter);
  // The font left by the first source must survive, since a dot-matrix memo passes on everything
  // but its font.
  EXPECT_EQ(U8(sample.Memo()->Font()->Name()), "Courier New");
}

TEST_F(DesignerFormatting, AClearedSampleStartsFromTheDesignerComponent) {
  // The component is set up before the sample is created, and the sample is never given a pointer
  // to it: its constructor has to find these settings by itself.
  TfrxDesigner comp(nullptr);
  TFont f;
  f.SetName(u"Verdana");
  f.SetSize(14);
  comp.SetDefaultFont(&f);
  comp.SetRTLLanguage(true);
  comp.SetMemoParentFont(true);
  TSampleFormat sample;
  EXPECT_EQ(U8(sample.Memo()->Font()->Name()), "Verdana");
  EXPECT_EQ(sample.Memo()->Font()->Size(), 14);
  EXPECT_TRUE(sample.Memo()->RTLReading());
  EXPECT_TRUE(sample.Memo()->ParentFont());
}

// --- the common click handler ------------------------------------------------------------

TEST_F(DesignerFormatting, EachToolActsOnTheObjectsItIsFor) {
  TfrxDesignerForm* d = OpenBuilt();
  // Locked1 is part of each selection but of no Changed list, so every case also checks that the
  // protected memo is left alone.
  std::vector<TfrxComponent*> all = {Memo, Line, Shape, Picture, Page, Dialog, Control, Locked};
  // Act uses the tool, and Read turns the property concerned into text so that one loop can
  // compare any kind of value. Changed names exactly the objects whose text must differ
  // afterwards.
  struct TCase {
    const char* Name;
    std::function<void()> Act;
    std::function<std::string(TfrxComponent*)> Read;
    std::vector<TfrxComponent*> Changed;
  };
  // Returns null for an object without a frame. Its text is then "-" before and after the click,
  // which counts as unchanged.
  auto frameOf = [](TfrxComponent* c) -> TfrxFrame* {
    if (auto* v = ObjectAs<TfrxView>(c)) return v->Frame();
    if (auto* p = ObjectAs<TfrxReportPage>(c)) return p->Frame();
    return nullptr;
  };
  auto frameText = [frameOf](std::function<std::string(TfrxFrame*)> F) {
    // Both functions are captured by copy, because the lambda returned here is stored in the table
    // and runs long after frameText has ended.
    return [frameOf, F](TfrxComponent* c) { return frameOf(c) ? F(frameOf(c)) : std::string("-"); };
  };
  // Each kind of object is asked through its own class. Whatever matches none of them reads clNone
  // both times and so counts as unchanged.
  auto colorOf = [](TfrxComponent* c) -> TColor {
    if (auto* v = ObjectAs<TfrxView>(c)) return v->Color();
    if (auto* p = ObjectAs<TfrxReportPage>(c)) return p->Color();
    if (auto* p = ObjectAs<TfrxDialogPage>(c)) return p->Color();
    if (auto* k = ObjectAs<TfrxDialogControl>(c)) return k->Color();
    return clNone;
  };
  auto memoText = [](std::function<std::string(TfrxCustomMemoView*)> F) {
    return [F](TfrxComponent* c) {
      auto* m = ObjectAs<TfrxCustomMemoView>(c);
      return m ? F(m) : std::string("-");
    };
  };
  const std::vector<TCase> cases = {
      {"Bold: every object that may be modified",
       [&] { d->BoldB->Click(); },
       [](TfrxComponent* c) { return std::to_string(c->Font()->Style().Contains(fsBold)); },
       {Memo, Line, Shape, Picture, Page, Dialog, Control}},
      {"font size 14 from the box",
       [&] {
         // Setting the text is not enough; the handler is called with the box as its sender, as it
         // would be after typing.
         d->FontSizeCB->SetText(u"14");
         d->FormatClick(d->FontSizeCB);
       },
       [](TfrxComponent* c) { return std::to_string(c->Font()->Size()); },
       {Memo, Line, Shape, Picture, Page, Dialog, Control}},
      {"right alignment: text objects only",
       [&] { d->TextAlignRightB->Click(); },
       memoText([](TfrxCustomMemoView* m) { return std::to_string(m->HAlign()); }),
       {Memo}},
      {"rotation 90: text objects only",
       [&] { d->R90MI->Click(); },
       memoText([](TfrxCustomMemoView* m) { return std::to_string(m->Rotation()); }),
       {Memo}},
      {"top frame line: views and the report page",
       [&] { d->FrameTopB->Click(); },
       frameText([](TfrxFrame* f) { return std::to_string(f->Typ().Contains(ftTop)); }),
       {Memo, Line, Shape, Picture, Page}},
      {"frame width 2,5 typed: views and the report page",
       [&] {
         // Written with a comma. The loop below checks only that the width differs from the one
         // before, not that it became 2.5.
         d->FrameWidthCB->SetText(u"2,5");
         d->FormatClick(d->FrameWidthCB);
       },
       frameText([](TfrxFrame* f) { return std::to_string(static_cast<double>(f->Width())); }),
       {Memo, Line, Shape, Picture, Page}},
      {"shadow: views and the report page",
       [&] { d->ShadowB->Click(); },
       frameText([](TfrxFrame* f) { return std::to_string(f->DropShadow()); }),
       {Memo, Line, Shape, Picture, Page}},
      {"fill colour: views, pages and dialog controls",
       [&] { PickColor(d->FillColorB, static_cast<TColor>(0x00123456)); },
       [&](TfrxComponent* c) { return std::to_string(colorOf(c)); },
       {Memo, Line, Shape, Picture, Page, Dialog, Control}},
      {"frame colour: views and the report page",
       [&] { PickColor(d->FrameColorB, clBlue); },
       frameText([](TfrxFrame* f) { return std::to_string(f->Color()); }),
       {Memo, Line, Shape, Picture, Page}},
  };
  // The cases share one set of objects and nothing is reset between them: what the bold case sets
  // is still set in the last case. A new case must therefore bring a value that the earlier ones
  // haven't left behind.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Select({Memo, Line, Shape, Picture, Page, Dialog, Control, Locked});
    std::vector<std::string> before;
    for (TfrxComponent* o : all) before.push_back(c.Read(o));
    const Integer undo = UndoCount();
    c.Act();
    for (size_t i = 0; i < all.size(); ++i) {
      // Checks both directions: a listed object has to change, and an object not listed has to
      // stay the same.
      const bool expected = std::find(c.Changed.begin(), c.Changed.end(), all[i]) != c.Changed.end();
      EXPECT_EQ(c.Read(all[i]) != before[i], expected) << U8(all[i]->Name());
    }
    // A click that changes seven objects still makes a single undo step, not seven.
    EXPECT_EQ(UndoCount(), undo + 1) << "one recorded change";
  }
}

TEST_F(DesignerFormatting, FontAndFrameChangesClearAStyleAndAlignmentKeepsIt) {
  Build();
  // The style is given a fill colour so that choosing it later can be seen on the memo itself, not
  // just in its style name.
  TfrxStyleItem* s = FReport->Styles()->Add();
  s->SetName(u"Title");
  s->SetColor(clAqua);
  Memo->SetStyle(u"Title");
  TfrxDesignerForm* d = Open();
  d->UpdateStyles();
  // Item 0 stands for no style, so "Title" is item 1; the indexes below build on this.
  ASSERT_EQ(d->StyleCB->Items()->Count(), 2);
  struct TCase {
    const char* Name;
    std::function<void()> Act;
    bool Cleared;
  } cases[] = {
      {"centred", [&] { d->TextAlignCenterB->Click(); }, false},
      {"vertical middle", [&] { d->TextAlignMiddleB->Click(); }, false},
      {"italic", [&] { d->ItalicB->Click(); }, true},
      {"left frame line", [&] { d->FrameLeftB->Click(); }, true},
      {"no frame", [&] { d->FrameNoB->Click(); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Given again in each round, as the case before may have cleared it, and before Select, so
    // that the refresh finds it and shows item 1.
    Memo->SetStyle(u"Title");
    Select({Memo});
    EXPECT_EQ(d->StyleCB->ItemIndex(), 1);
    c.Act();
    EXPECT_EQ(Memo->Style().empty(), c.Cleared);
    // The selection is not set again here: the click itself must have refreshed the box.
    if (c.Cleared) EXPECT_EQ(d->StyleCB->ItemIndex(), 0);
  }
  // Choosing the style from the box gives it back; item 0 takes it away.
  Select({Memo});
  d->StyleCB->SetItemIndex(1);
  // Choosing the item in code is followed by a call of the handler, which does the work for the
  // memo.
  d->FormatClick(d->StyleCB);
  EXPECT_EQ(U8(Memo->Style()), "Title");
  EXPECT_EQ(Memo->Color(), clAqua);
  d->StyleCB->SetItemIndex(0);
  d->FormatClick(d->StyleCB);
  EXPECT_TRUE(Memo->Style().empty());
}

TEST_F(DesignerFormatting, AnAlignmentGroupAlwaysHasAButtonDown) {
  TfrxDesignerForm* d = OpenBuilt();
  // Right and bottom are set before the selection, so the first press meets a button that is
  // already down.
  Memo->SetHAlign(haRight);
  Memo->SetVAlign(vaBottom);
  Select({Memo});
  const Integer undo = UndoCount();
  // The rows form a sequence, each starting where the one before ended, and H and V give the full
  // state expected after the press. "Justify" changes only H, for example, so V is still vaBottom.
  struct TCase {
    const char* Name;
    TToolButton* Button;
    TfrxHAlign H;
    TfrxVAlign V;
    bool Recorded;
  } cases[] = {
      {"the right button, down, pressed again", d->TextAlignRightB, haRight, vaBottom, false},
      {"centre", d->TextAlignCenterB, haCenter, vaBottom, true},
      {"centre again", d->TextAlignCenterB, haCenter, vaBottom, false},
      {"justify", d->TextAlignBlockB, haBlock, vaBottom, true},
      {"justify again", d->TextAlignBlockB, haBlock, vaBottom, false},
      {"the bottom button, down, pressed again", d->TextAlignBottomB, haBlock, vaBottom, false},
      {"top", d->TextAlignTopB, haBlock, vaTop, true},
  };
  Integer recorded = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SimulateClick(c.Button, 5, 5);
    EXPECT_TRUE(c.Button->Down());
    EXPECT_EQ(Memo->HAlign(), c.H);
    EXPECT_EQ(Memo->VAlign(), c.V);
    if (c.Recorded) ++recorded;
    // The count grows only when the alignment really changes: it is undo + 1 after "centre", still
    // undo + 1 after "centre again", and undo + 2 after "justify".
    EXPECT_EQ(UndoCount(), undo + recorded);
    // The buttons show what the object holds, as the refresh shows it.
    Select({Memo});
    EXPECT_TRUE(c.Button->Down());
  }
  // Several objects: the groups start all up; the button pressed stays down.
  Select({Memo, Shape});
  // With several objects selected no alignment is shown, although Memo1 has one of its own.
  EXPECT_FALSE(d->TextAlignLeftB->Down() || d->TextAlignCenterB->Down() || d->TextAlignRightB->Down() ||
               d->TextAlignBlockB->Down());
  // Pressed twice on purpose: a group that let all its buttons come up would release this one at
  // the second press.
  SimulateClick(d->TextAlignLeftB, 5, 5);
  SimulateClick(d->TextAlignLeftB, 5, 5);
  EXPECT_TRUE(d->TextAlignLeftB->Down());
  EXPECT_EQ(Memo->HAlign(), haLeft);
}

TEST_F(DesignerFormatting, TypedValuesThatAreNoAcceptableNumberChangeNothing) {
  TfrxDesignerForm* d = OpenBuilt();
  // Ten thousand nines is close to 10^10000, beyond any integer type and even beyond an 80-bit
  // floating-point number. The 1e400 of the table is beyond a double but would still fit the
  // 80-bit type.
  const String longText(10000, u'9');
  // The rows stand on both sides of each limit: a size of 4096 is taken and 4097 is not; a width
  // of 1000 is taken and 1000.5 is not. A size must be whole, while a width may have a fraction.
  struct TCase {
    const char* Name;
    TfrxComboBox* Box;
    String Text;
    bool Accepted;
  } cases[] = {
      {"letters as a size", d->FontSizeCB, u"abc", false},
      {"1e400 as a size", d->FontSizeCB, u"1e400", false},
      {"12,5 as a size", d->FontSizeCB, u"12,5", false},
      {"10,000 digits as a size", d->FontSizeCB, longText, false},
      {"4097 as a size", d->FontSizeCB, u"4097", false},
      {"-4097 as a size", d->FontSizeCB, u"-4097", false},
      {"empty size", d->FontSizeCB, u"", false},
      {"4096 as a size", d->FontSizeCB, u"4096", true},
      {" 16 as a size", d->FontSizeCB, u" 16", true},
      {"letters as a width", d->FrameWidthCB, u"abc", false},
      {"negative width", d->FrameWidthCB, u"-1", false},
      {"width beyond 1,000", d->FrameWidthCB, u"1000.5", false},
      {"1e400 as a width", d->FrameWidthCB, u"1e400", false},
      {"NaN as a width", d->FrameWidthCB, u"NaN", false},
      {"INF as a width", d->FrameWidthCB, u"INF", false},
      {"10,000 digits as a width", d->FrameWidthCB, longText, false},
      {"1000 as a width", d->FrameWidthCB, u"1000", true},
      {"0.5 as a width", d->FrameWidthCB, u"0.5", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Size and width are put back in each round, because the accepted cases change them and the
    // refused ones are compared with 10 and 1.
    Memo->Font()->SetSize(10);
    Memo->Frame()->SetWidth(1);
    Select({Memo, Line});
    // Cleared after the selection and right before the input, so that the flag read below tells
    // only of this one entry.
    d->SetModified(false);
    const Integer undo = UndoCount();
    c.Box->SetText(c.Text);
    if (c.Accepted) {
      EXPECT_NO_THROW(d->FormatClick(c.Box));
      EXPECT_EQ(UndoCount(), undo + 1);
    } else {
      // Refused text must raise the error before anything is touched: no object changed, no undo
      // step recorded and the report not marked as modified.
      EXPECT_THROW(d->FormatClick(c.Box), EConvertError);
      EXPECT_EQ(Memo->Font()->Size(), 10);
      EXPECT_EQ(Memo->Frame()->Width(), 1);
      EXPECT_EQ(UndoCount(), undo);
      EXPECT_FALSE(d->Modified());
    }
  }
  // A font name of 10,000 characters is a name like any other; an empty one names nothing.
  Select({Memo});
  d->FontNameCB->SetText(String(10000, u'x'));
  d->FormatClick(d->FontNameCB);
  EXPECT_EQ(Memo->Font()->Name().size(), 10000u);
  const Integer undo = UndoCount();
  // Two blanks count as an empty name. Unlike an empty size this raises no error; the call simply
  // does nothing, and the long name from above stays.
  d->FontNameCB->SetText(u"  ");
  d->FormatClick(d->FontNameCB);
  EXPECT_EQ(Memo->Font()->Name().size(), 10000u);
  EXPECT_EQ(UndoCount(), undo);
}

TEST_F(DesignerFormatting, FitToGridRoundsToTheStepsAndNeverLeavesAZeroSize) {
  TfrxDesignerForm* d = OpenBuilt();
  // Both directions get the same step, so widths and heights can be worked out alike.
  d->Workspace()->SetGridX(fr01cm);
  d->Workspace()->SetGridY(fr01cm);
  // The rows fit a step of about 3.78. A left of 10.3 is 2.7 steps and goes to 3; a width of 100
  // is 26.5 steps, just under the half, and goes to 26. A width of 1 is 0.26 steps and would round
  // to 0, so it is raised to one step, whereas a left edge may well be 0.
  struct TCase {
    Extended Left, Width, Height;
    Extended WantLeft, WantWidth, WantHeight;
  } cases[] = {
      {10.3L, 1, 20, 3 * fr01cm, fr01cm, 5 * fr01cm},
      {0, 0.5L, 0.5L, 0, fr01cm, fr01cm},
      {fr01cm * 2.5L, fr01cm * 3.5L, fr01cm, 2 * fr01cm, 4 * fr01cm, fr01cm},  // halves to even
      {37.8L, 100, 19, 10 * fr01cm, 26 * fr01cm, 5 * fr01cm},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.Width));
    Shape->SetBounds(c.Left, 0, c.Width, c.Height);
    Select({Shape});
    d->SetToGridB->Click();
    // Compared with a small tolerance, since rounding to steps and multiplying back need not give
    // the same last digits.
    EXPECT_NEAR(static_cast<double>(Shape->Left()), static_cast<double>(c.WantLeft), 1e-9);
    EXPECT_NEAR(static_cast<double>(Shape->Width()), static_cast<double>(c.WantWidth), 1e-9);
    EXPECT_NEAR(static_cast<double>(Shape->Height()), static_cast<double>(c.WantHeight), 1e-9);
  }
}

TEST_F(DesignerFormatting, FillColourWithOnlyThePageSelectedColoursThePage) {
  TfrxDesignerForm* d = OpenBuilt();
  Select({Page});
  PickColor(d->FillColorB, clYellow);
  EXPECT_EQ(Page->Color(), clYellow);
  // The choice is also kept by the designer, apart from the page that received it.
  EXPECT_EQ(d->LastColor(), clYellow);
  // On the dialog page the surface takes the colour too.
  d->SetPage(Dialog);
  Select({Dialog});
  PickColor(d->FillColorB, clLime);
  EXPECT_EQ(Dialog->Color(), clLime);
  // The work surface is a separate control with a colour of its own, so it has to be set along
  // with the page.
  EXPECT_EQ(d->Workspace()->Color(), clLime);
}

TEST_F(DesignerFormatting, ThePickersStartFromTheFirstViewAndRememberTheChoice) {
  TfrxDesignerForm* d = OpenBuilt();
  // Three different colours, so that a picker starting from the wrong property of the memo is
  // noticed.
  Memo->Font()->SetColor(clMaroon);
  Memo->Frame()->SetColor(clNavy);
  Memo->SetColor(clTeal);
  // In the first row the page comes before the memo but is no view, so the memo's colour is used.
  // With only the page selected no view is left, and the picker starts from 0.
  struct TCase {
    const char* Name;
    std::vector<TfrxComponent*> Selection;
    TToolButton* Button;
    TColor Start;
  } cases[] = {
      {"font colour", {Page, Memo}, d->FontColorB, clMaroon},
      {"frame colour", {Memo, Line}, d->FrameColorB, clNavy},
      {"fill colour", {Memo}, d->FillColorB, clTeal},
      {"no view: black", {Page}, d->FontColorB, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list is filled without calling the selection handler, so the picker can't rely on a
    // refresh: it has to look at the selection when the button is clicked.
    TList* sel = d->SelectedObjects();
    sel->Clear();
    for (TfrxComponent* o : c.Selection) sel->Add(o);
    c.Button->Click();
    auto* s = ObjectAs<TfrxColorSelector>(d->Picker());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Color(), c.Start);
    // The three buttons open the same class of selector, and the colour handler receives nothing
    // but that selector. The tag taken over from the button is what tells them apart.
    EXPECT_EQ(s->Tag(), c.Button->Tag());
    EXPECT_EQ(s->BtnCaption(), GetResourceTable()->Get(u"dsColorOth"));
    // Each pop-up is ended before the next button is clicked, so Picker refers to the selector of
    // the current case.
    EndPopup(s);
  }
  // The line-style picker: the chosen style is remembered and applied with tag 28.
  Select({Memo});
  d->FrameStyleB->Click();
  auto* ls = ObjectAs<TfrxLineSelector>(d->Picker());
  ASSERT_NE(ls, nullptr);
  SimulateClick(ls, 20, 29);  // the second row: dashes
  ProcessPendingEvents();
  EXPECT_EQ(Memo->Frame()->Style(), d->LastLineStyle());
  // Without this check the comparison above would also hold if nothing had been chosen and both
  // sides were still solid.
  EXPECT_NE(d->LastLineStyle(), fsSolid);
}

TEST_F(DesignerFormatting, TheFontDialogAppliesItsFontOnlyWhenAccepted) {
  TfrxDesignerForm* d = OpenBuilt();
  // Answers the font dialog in place of a user and keeps a list of what was shown; it has to exist
  // before the button is clicked.
  TTestDialogResponder dialogs;
  Memo->Font()->SetName(u"Arial");
  Select({Memo, Shape});
  dialogs.AnswerCancel();
  const Integer undo = UndoCount();
  d->FontB->Click();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.LastShown().Kind, TDialogKind::Font);
  // The dialog starts from the font of the first selected object, here Memo1.
  EXPECT_EQ(U8(dialogs.LastShown().Font.Name), "Arial");
  EXPECT_EQ(UndoCount(), undo);

  TDialogResponse r;
  r.Result = mrOk;
  r.Font.Name = u"Courier New";
  r.Font.Size = 14;
  // The style is a set of bits, and 1 is the bit of fsBold, which the loop below checks on both
  // objects.
  r.Font.Style = 1;
  dialogs.Queue(r);
  d->FontB->Click();
  for (TfrxComponent* o : {static_cast<TfrxComponent*>(Memo), static_cast<TfrxComponent*>(Shape)}) {
    EXPECT_EQ(U8(o->Font()->Name()), "Courier New");
    EXPECT_EQ(o->Font()->Size(), 14);
    EXPECT_TRUE(o->Font()->Style().Contains(fsBold));
  }
  // Counted from before the cancelled dialog, so this also shows that the two objects share a
  // single undo step.
  EXPECT_EQ(UndoCount(), undo + 1);
  // The refresh ran at once: the name box shows the new font for the single selection.
  Select({Memo});
  EXPECT_EQ(U8(d->FontNameCB->Text()), "Courier New");
}

TEST_F(DesignerFormatting, TheHighlightOfTheFirstMemoIsCopiedToTheOtherMemos) {
  TfrxDesignerForm* d = OpenBuilt();
  // The designer asks for the editor by its class name. The real class gives up that name first,
  // so that the alias registered next is the one found.
  TClass real = GetClass(u"TfrxHighlightEditorForm");
  if (real) UnRegisterClass(real);
  RegisterClassAlias(TFormattingTestHighlightEditor::StaticClass(), u"TfrxHighlightEditorForm");
  // Puts the real class back in a destructor, so this also happens if the test is left early.
  // Later tests would otherwise get the substitute. If no real class was registered, only the
  // substitute is removed.
  struct TRestore {
    TClass Real;
    ~TRestore() {
      UnRegisterClass(TFormattingTestHighlightEditor::StaticClass());
      if (Real) RegisterClassAlias(Real, u"TfrxHighlightEditorForm");
    }
  } restore{real};

  // The first selected object is a shape: the first memo's highlight is edited.
  Select({Shape, Memo, Locked});
  TFormattingTestHighlightEditor::Answer = mrCancel;
  const Integer undo = UndoCount();
  d->HighlightB->Click();
  // Known even though the answer was cancel, since the editor notes its memo before it answers.
  EXPECT_EQ(TFormattingTestHighlightEditor::Edited, Memo);
  EXPECT_EQ(UndoCount(), undo);
  TFormattingTestHighlightEditor::Answer = mrOk;
  d->HighlightB->Click();
  // The editor wrote to Memo1 only, so these values can have come only from the designer's copy.
  // The copy reaches Locked1 in spite of its rfDontModify, unlike the tools of the common handler.
  EXPECT_EQ(U8(Locked->Highlight()->Condition()), "Value > 10");
  EXPECT_EQ(Locked->Highlight()->Color(), clRed);
  EXPECT_EQ(UndoCount(), undo + 1);
  // Without any memo selected nothing opens.
  TFormattingTestHighlightEditor::Edited = nullptr;
  Select({Shape, Line});
  d->HighlightB->Click();
  EXPECT_EQ(TFormattingTestHighlightEditor::Edited, nullptr);
}

// --- the dot-matrix report --------------------------------------------------------------

TEST_F(DesignerFormatting, TheDotMatrixMenuSetsEveryObjectFromTheFirstObjectsState) {
  // This test builds its own tree instead of calling Build, so the fixture's Memo, Shape and the
  // other object pointers stay null here.
  FReport->SetDotMatrixReport(true);
  auto* data = new TfrxDataPage(FReport.get());
  data->SetName(u"Data");
  auto* dmp = new TfrxDMPPage(FReport.get());
  dmp->SetName(u"Page1");
  dmp->SetDefaults();
  auto* band = new TfrxMasterData(dmp);
  band->SetName(u"Band1");
  band->SetHeight(34);
  auto* a = new TfrxDMPMemoView(band);
  a->SetName(u"A");
  auto* b = new TfrxDMPMemoView(band);
  b->SetName(u"B");
  // The second memo starts out bold and the first does not. With equal states, setting and
  // flipping would give the same result and couldn't be told apart.
  b->SetFontStyle({fsxBold, fsxWide});
  // Lets Open show this page; without it the designer would not be told which page to take.
  Page = dmp;
  TfrxDesignerForm* d = Open();

  Select({a, b});
  EXPECT_FALSE(d->BoldMI->Checked());
  d->BoldMI->Click();
  EXPECT_TRUE(a->FontStyle().Contains(fsxBold));
  EXPECT_TRUE(b->FontStyle().Contains(fsxBold)) << "set, not flipped, on the second object";
  // A click touches only its own style: the wide style of the second memo must outlast the change
  // to bold.
  EXPECT_TRUE(b->FontStyle().Contains(fsxWide));
  // The refresh ran at once and shows the first object's state.
  EXPECT_TRUE(d->BoldMI->Checked());
  // The first memo is bold by now, so the same item takes the style away from both.
  d->BoldMI->Click();
  EXPECT_FALSE(a->FontStyle().Contains(fsxBold));
  EXPECT_FALSE(b->FontStyle().Contains(fsxBold));
  d->CondensedMI->Click();
  EXPECT_TRUE(a->FontStyle().Contains(fsxCondensed));
  EXPECT_TRUE(d->CondensedMI->Checked());

  // The font button drops down the style menu instead of the font dialog.
  Select({a});
  // Created only to catch a font dialog: its list must still be empty after the click.
  TTestDialogResponder dialogs;
  d->FontB->Click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(d->DMPPopup->IsShowing());
  // The menu is closed before the test goes on to read the states of the controls.
  d->DMPPopup->CloseMenu();
  // The controls the dot-matrix page has no use for are disabled.
  for (TControl* c : std::initializer_list<TControl*>{d->FontNameCB, d->FontSizeCB, d->BoldB, d->ItalicB,
                                                      d->UnderlineB, d->FontColorB, d->StyleCB, d->HighlightB,
                                                      d->RotateB, d->FrameColorB, d->FrameStyleB, d->FrameWidthCB})
    EXPECT_FALSE(c->Enabled()) << U8(c->Name());
  for (TControl* c : std::initializer_list<TControl*>{d->FontB, d->TextAlignLeftB, d->FrameTopB, d->HandToolB})
    EXPECT_TRUE(c->Enabled()) << U8(c->Name());
}

// --- the refresh ---------------------------------------------------------------------------

TEST_F(DesignerFormatting, AllFrameLinesThenTheRefreshShowsFourLinesDown) {
  TfrxDesignerForm* d = OpenBuilt();
  Memo->Frame()->SetTyp({});
  Select({Memo});
  for (TToolButton* b : {d->FrameTopB, d->FrameBottomB, d->FrameLeftB, d->FrameRightB}) EXPECT_FALSE(b->Down());
  // No new selection is made after this click or the next one, so the buttons can only be right if
  // the tool refreshes them itself.
  d->FrameAllB->Click();
  for (TToolButton* b : {d->FrameTopB, d->FrameBottomB, d->FrameLeftB, d->FrameRightB}) EXPECT_TRUE(b->Down());
  d->FrameNoB->Click();
  for (TToolButton* b : {d->FrameTopB, d->FrameBottomB, d->FrameLeftB, d->FrameRightB}) EXPECT_FALSE(b->Down());
}

TEST_F(DesignerFormatting, TheRefreshShowsOneObjectAndReleasesEverythingForSeveral) {
  TfrxDesignerForm* d = OpenBuilt();
  Memo->Font()->SetName(u"Times New Roman");
  Memo->Font()->SetSize(13);
  Memo->Font()->SetStyle({fsBold, fsUnderline});
  Memo->SetHAlign(haBlock);
  Memo->SetVAlign(vaCenter);
  Memo->Frame()->SetTyp({ftLeft});
  Memo->Frame()->SetDropShadow(true);
  Memo->Frame()->SetWidth(1.5L);
  Select({Memo});
  EXPECT_EQ(U8(d->FontNameCB->Text()), "Times New Roman");
  EXPECT_EQ(U8(d->FontSizeCB->Text()), "13");
  EXPECT_TRUE(d->BoldB->Down());
  EXPECT_FALSE(d->ItalicB->Down());
  EXPECT_TRUE(d->UnderlineB->Down());
  EXPECT_TRUE(d->TextAlignBlockB->Down());
  EXPECT_FALSE(d->TextAlignLeftB->Down());
  EXPECT_TRUE(d->TextAlignMiddleB->Down());
  EXPECT_TRUE(d->FrameLeftB->Down());
  EXPECT_FALSE(d->FrameTopB->Down());
  EXPECT_TRUE(d->ShadowB->Down());
  // The expected text is made with FloatToStr, so it holds whichever decimal separator is in
  // force.
  EXPECT_EQ(U8(d->FrameWidthCB->Text()), U8(FloatToStr(1.5L)));
  ASSERT_EQ(d->FrameWidthCB->Items()->Count(), 13);
  EXPECT_EQ(U8(d->FrameWidthCB->Items()->Strings(0)), U8(FloatToStr(0.1L)));
  // The widths offered follow the decimal separator in force at each refresh.
  {
    const Char old = FormatSettings.DecimalSeparator;
    // Takes the other separator first and the old one last. With a point at the start, item 0 must
    // read "0,1" and then "0.1"; a list filled only once would fail in the first round.
    for (Char separator : {old == u',' ? u'.' : u',', old}) {
      FormatSettings.DecimalSeparator = separator;
      Select({Memo});
      ASSERT_EQ(d->FrameWidthCB->Items()->Count(), 13);
      EXPECT_EQ(U8(d->FrameWidthCB->Items()->Strings(0)), U8(String(u"0") + separator + u"1"));
      EXPECT_EQ(U8(d->FrameWidthCB->Items()->Strings(3)), U8(String(u"1") + separator + u"5"));
      EXPECT_EQ(U8(d->FrameWidthCB->Text()), U8(String(u"1") + separator + u"5"));
    }
    FormatSettings.DecimalSeparator = old;
  }

  // Memo1 keeps all the settings made above. The empty boxes and raised buttons come from the
  // number of objects selected, not from their values.
  Select({Memo, Shape});
  EXPECT_TRUE(d->FontNameCB->Text().empty());
  EXPECT_TRUE(d->FontSizeCB->Text().empty());
  EXPECT_TRUE(d->FrameWidthCB->Text().empty());
  for (TToolButton* b : {d->BoldB, d->UnderlineB, d->TextAlignBlockB, d->TextAlignMiddleB, d->FrameLeftB, d->ShadowB})
    EXPECT_FALSE(b->Down()) << U8(b->Name());
}

TEST_F(DesignerFormatting, TheEnableTableFollowsTheFirstObjectAndThePage) {
  TfrxDesignerForm* d = OpenBuilt();
  // Each flag stands for a group of controls: Style also covers the rotate button, and FrameColor
  // also the width box. In the last row neither object allows a font on its own, yet the font
  // tools are on for the two together, while the fill stays off because the line comes first.
  struct TRow {
    const char* Name;
    std::vector<TfrxComponent*> Selection;
    bool Font, Align, Style, FrameLines, FrameColor, Fill;
  } rows[] = {
      {"a memo", {Memo}, true, true, true, true, true, true},
      {"a line: no font, no fill", {Line}, false, false, false, false, true, false},
      {"a shape: no font", {Shape}, false, false, false, false, true, true},
      {"the report page", {Page}, true, false, false, true, true, true},
      {"a line and a shape: the fill follows the line", {Line, Shape}, true, true, true, true, true, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    Select(r.Selection);
    EXPECT_EQ(d->FontNameCB->Enabled(), r.Font);
    EXPECT_EQ(d->BoldB->Enabled(), r.Font);
    EXPECT_EQ(d->TextAlignLeftB->Enabled(), r.Align);
    EXPECT_EQ(d->StyleCB->Enabled(), r.Style);
    EXPECT_EQ(d->RotateB->Enabled(), r.Style);
    EXPECT_EQ(d->FrameTopB->Enabled(), r.FrameLines);
    EXPECT_EQ(d->FrameAllB->Enabled(), r.FrameLines);
    EXPECT_EQ(d->FrameColorB->Enabled(), r.FrameColor);
    EXPECT_EQ(d->FrameWidthCB->Enabled(), r.FrameColor);
    EXPECT_EQ(d->FillColorB->Enabled(), r.Fill);
    EXPECT_TRUE(d->HandToolB->Enabled());
  }
  // A disabled check button is also released.
  Select({Memo});
  d->TextAlignCenterB->Click();
  EXPECT_TRUE(d->TextAlignCenterB->Down());
  // The line has no alignment tools, so the button pressed for the memo has to come up as well as
  // be disabled.
  Select({Line});
  EXPECT_FALSE(d->TextAlignCenterB->Down());
  // On the dialog page the report tools are off, and so is the tab order item's absence.
  d->SetPage(Dialog);
  EXPECT_FALSE(d->HandToolB->Enabled());
  EXPECT_FALSE(d->ScaleCB->Enabled());
  EXPECT_TRUE(d->TabOrderMI->Visible());
}

TEST_F(DesignerFormatting, StatusPanelTwoNamesTheObjectAndWhatItShows) {
  Build();
  auto* ds = new TfrxUserDataSet(FReport.get());
  // Component name and user name differ on purpose: the panel must show "People", not "PeopleDS".
  ds->SetName(u"PeopleDS");
  ds->SetUserName(u"People");
  FReport->DataSets()->Add(ds);
  auto* bound = Add<TfrxMemoView>(u"Bound1", 500);
  bound->SetDataSet(ds);
  bound->SetDataField(u"City");
  auto* group = new TfrxGroupHeader(Page);
  group->SetName(u"Group1");
  group->SetCondition(u"People.\"City\"");
  auto* data = new TfrxMasterData(Page);
  data->SetName(u"Data2");
  data->SetDataSet(ds);
  TfrxDesignerForm* d = Open();
  // Two hundred characters, of which the panel shows 128: the hundred a's and the first 28 b's.
  // The change of letter makes the place of the cut visible.
  const String longText = String(100, u'a') + String(100, u'b');
  auto* longMemo = Add<TfrxMemoView>(u"Long1", 600);
  longMemo->SetText(longText);
  d->SetPage(Page);
  // The memo's text comes with the line break that ends its last line; the long text is cut before
  // it gets that far. A memo bound to a field shows the data set and the field, and a shape has
  // nothing to add to its name.
  struct TCase {
    std::vector<TfrxComponent*> Selection;
    std::string Text;
  } cases[] = {
      {{Memo}, "Memo1: Memo text\r\n"},
      {{bound}, "Bound1: People.\"City\""},
      {{longMemo}, "Long1: " + U8(longText.substr(0, 128))},
      {{data}, "Data2: People"},
      {{group}, "Group1: People.\"City\""},
      {{Shape}, "Shape1"},
      {{Memo, Shape}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Select(c.Selection);
    EXPECT_EQ(U8(d->StatusBar->Panels(2)->Text()), c.Text);
  }
  Select({});
  EXPECT_EQ(U8(d->StatusBar->Panels(2)->Text()), "");
}

TEST_F(DesignerFormatting, TheStyleBoxListsTheReportsStylesAfterNoStyle) {
  Build();
  for (const char16_t* n : {u"Header", u"Body"}) FReport->Styles()->Add()->SetName(n);
  TfrxDesignerForm* d = Open();
  // Three items for two styles, as the first one stands for no style. No UpdateStyles is called
  // here, so opening the designer must have filled the box.
  ASSERT_EQ(d->StyleCB->Items()->Count(), 3);
  EXPECT_EQ(U8(d->StyleCB->Items()->Strings(1)), "Header");
  EXPECT_EQ(U8(d->StyleCB->Items()->Strings(2)), "Body");
  FReport->Styles()->Add()->SetName(u"Footer");
  // A style added while the designer is open is followed by this call, which fills the box again
  // from the report.
  d->UpdateStyles();
  EXPECT_EQ(d->StyleCB->Items()->Count(), 4);
}

}  // namespace
