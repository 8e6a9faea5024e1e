// The designer window's formatting tool bars: the common click handler of the Text and Frame
// tool bars and the fit-to-grid button, the colour and line-style pickers, the font dialog,
// the highlight editor, the dot-matrix font styles, the style box, and the refresh that sets
// every control and command state from the selection.
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxSampleFormat.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"

namespace {

// The largest font size a typed value may give, either sign (negative sizes are heights in
// pixels), and the widest frame line.
constexpr Integer MaxFontSize = 4096;
constexpr Extended MaxFrameWidth = 1000;
// The frame widths the frame width box offers.
constexpr double kFrameWidths[] = {0.1, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The texts of the frame widths as FloatToStr writes them now: they differ only by the
// decimal separator, and are made again when it changes.
const std::vector<String>& FrameWidthTexts() {
  static std::vector<String> texts;
  static Char separator = 0;
  if (texts.empty() || separator != FormatSettings.DecimalSeparator) {
    texts.clear();
    for (double w : kFrameWidths) texts.push_back(FloatToStr(w));
    separator = FormatSettings.DecimalSeparator;
  }
  return texts;
}

TfrxComponent* AsComponent(void* P) { return ObjectAs<TfrxComponent>(static_cast<TObject*>(P)); }

bool HasPublished(const TObject* O, const char16_t* Name) { return O && GetPropInfo(O, Name) != nullptr; }

// The frame the frame controls change: a view's, or a report page's.
TfrxFrame* FrameOf(TfrxComponent* C) {
  if (auto* v = ObjectAs<TfrxView>(C)) return v->Frame();
  if (auto* p = ObjectAs<TfrxReportPage>(C)) return p->Frame();
  return nullptr;
}

bool IsDMPStyled(TfrxComponent* C) {
  return ObjectAs<TfrxDMPMemoView>(C) || ObjectAs<TfrxDMPLineView>(C) || ObjectAs<TfrxDMPPage>(C);
}

TfrxDMPFontStyles DMPStyleOf(TfrxComponent* C) {
  if (auto* m = ObjectAs<TfrxDMPMemoView>(C)) return m->FontStyle();
  if (auto* l = ObjectAs<TfrxDMPLineView>(C)) return l->FontStyle();
  if (auto* p = ObjectAs<TfrxDMPPage>(C)) return p->FontStyle();
  return {};
}

void SetDMPStyle(TfrxComponent* C, TfrxDMPFontStyles S) {
  if (auto* m = ObjectAs<TfrxDMPMemoView>(C)) m->SetFontStyle(S);
  else if (auto* l = ObjectAs<TfrxDMPLineView>(C)) l->SetFontStyle(S);
  else if (auto* p = ObjectAs<TfrxDMPPage>(C)) p->SetFontStyle(S);
}

// A typed font size: an integer within +-MaxFontSize, else the conversion error.
Integer ReadFontSize(const String& Text) {
  Integer v = 0;
  if (!TryStrToInt(Trim(Text), v) || v > MaxFontSize || v < -MaxFontSize)
    throw EConvertError(Format(SInvalidInteger, {Text}));
  return v;
}

// A typed frame width ("." and "," both decimal separators): finite, 0 to MaxFrameWidth.
Extended ReadFrameWidth(const String& Text) {
  const Extended v = frxReadNumber(Trim(Text), ncNonNegative);
  if (v > MaxFrameWidth) throw EConvertError(Format(SInvalidFloat, {Text}));
  return v;
}

// Round to the nearest whole number of steps, halves to the even neighbour.
Extended ToGrid(Extended V, Extended Step) {
  if (!(Step > 0) || !std::isfinite(static_cast<double>(V))) return V;
  return std::nearbyint(static_cast<double>(V / Step)) * Step;
}

void SetStyleBit(TFont* F, TFontStyle Bit, bool On) {
  TFontStyles s = F->Style();
  if (On) s.Include(Bit);
  else s.Exclude(Bit);
  F->SetStyle(s);
}

void SetFrameLine(TfrxFrame* F, TfrxFrameType Line, bool On) {
  TfrxFrameTypes t = F->Typ();
  if (On) t.Include(Line);
  else t.Exclude(Line);
  F->SetTyp(t);
}

// Sets a button's down state only when it is enabled (a disabled button is released).
void Enable(TControl* C, bool Value) {
  if (!C) return;
  C->SetEnabled(Value);
  if (!Value)
    if (auto* b = ObjectAs<TToolButton>(C)) b->SetDown(false);
}

void Down(TToolButton* B, bool Value) {
  if (B) B->SetDown(Value);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void TfrxDesignerForm::ConnectFormatting() {
  delete FSampleFormat;
  FSampleFormat = new TSampleFormat();

  auto click = [this](TControl* C) {
    if (C) C->OnClick = [this](TObject* S) { FormatClick(S); };
  };
  for (TControl* c : std::initializer_list<TControl*>{
           FontSizeCB, StyleCB, FrameWidthCB, BoldB, ItalicB, UnderlineB, TextAlignLeftB, TextAlignCenterB,
           TextAlignRightB, TextAlignBlockB, TextAlignTopB, TextAlignMiddleB, TextAlignBottomB, FrameTopB,
           FrameBottomB, FrameLeftB, FrameRightB, FrameAllB, FrameNoB, ShadowB, SetToGridB, FontB})
    click(c);
  if (FontNameCB) FontNameCB->OnClick = [this](TObject* S) { FormatClick(S); };
  // A typed font name or frame width takes effect with Enter (the font size box gets Enter
  // from the window's key preview).
  auto enter = [this](TWinControl* C) {
    if (!C) return;
    C->OnKeyDown = [this](TObject* S, Word& Key, TShiftState) {
      if (Key != VK_RETURN) return;
      Key = 0;
      FormatClick(S);
    };
  };
  enter(FontNameCB);
  enter(FrameWidthCB);
  for (TToolButton* b : {FontColorB, FillColorB, FrameColorB})
    if (b) b->OnClick = [this](TObject* S) { ColorBClick(S); };
  if (FrameStyleB) FrameStyleB->OnClick = [this](TObject* S) { FrameStyleBClick(S); };
  if (HighlightB) HighlightB->OnClick = [this](TObject* S) { HighlightBClick(S); };
  for (TMenuItem* it : {R0MI, R45MI, R90MI, R180MI, R270MI, BoldMI, ItalicMI, UnderlineMI, SuperScriptMI, SubScriptMI,
                        CondensedMI, WideMI, N12cpiMI, N15cpiMI})
    if (it) it->OnClick = [this](TObject* S) { FormatClick(S); };
}

// ---------------------------------------------------------------------------------------
// The common click handler

void TfrxDesignerForm::FormatClick(TObject* Sender) {
  // 1.
  if (FUpdatingControls) return;
  auto* senderComp = ObjectAs<TComponent>(Sender);
  if (!senderComp) return;
  const Integer T = senderComp->Tag();
  TList* sel = SelectedObjects();
  if (!sel) return;

  // 2. The font dialog; its font is applied below and freed at the end (4.).
  std::unique_ptr<TFont> dialogFont;
  if (T == 43) {
    TfrxComponent* first = sel->Count() > 0 ? AsComponent(sel->Items(0)) : nullptr;
    std::unique_ptr<TFontDialog> dlg(new TFontDialog(nullptr));
    if (first) dlg->SetFont(first->Font());
    TFontDialogOptions o = dlg->Options();
    o.Include(fdForceFontExist);
    dlg->SetOptions(o);
    if (!dlg->Execute()) return;
    dialogFont = std::make_unique<TFont>();
    dialogFont->Assign(dlg->Font());
  }

  // Typed values are read at the first object that takes them: a bad one raises before
  // anything has changed.
  std::optional<Integer> fontSize;
  std::optional<Extended> frameWidth;
  auto size = [&] {
    if (!fontSize) fontSize = ReadFontSize(FontSizeCB ? FontSizeCB->Text() : String());
    return *fontSize;
  };
  auto width = [&] {
    if (!frameWidth) frameWidth = ReadFrameWidth(FrameWidthCB ? FrameWidthCB->Text() : String());
    return *frameWidth;
  };
  const bool clearsStyle = (T >= 0 && T <= 5) || (T >= 20 && T <= 29) || T == 32;
  const auto isDown = [](TToolButton* B) { return B && B->Down(); };
  String fontName;
  if (T == 0) {
    fontName = FontNameCB ? Trim(FontNameCB->Text()) : String();
    // An empty name names no font.
    if (fontName.empty()) return;
  }

  // An alignment group always has a button down: pressing the one that is down leaves it
  // down, and the alignment as it is.
  if (T >= 7 && T <= 13)
    if (auto* button = ObjectAs<TToolButton>(Sender); button && !button->Down()) {
      button->SetDown(true);
      return;
    }

  // 3.
  bool changed = false;
  // A copy: a style or font change must not disturb the walk.
  std::vector<TfrxComponent*> objs;
  objs.reserve(static_cast<size_t>(sel->Count()));
  for (Integer i = 0; i < sel->Count(); ++i)
    if (TfrxComponent* c = AsComponent(sel->Items(i))) objs.push_back(c);

  for (TfrxComponent* c : objs) {
    if (c->Restrictions().Contains(rfDontModify)) continue;
    auto* memo = ObjectAs<TfrxCustomMemoView>(c);
    TfrxFrame* frame = FrameOf(c);
    switch (T) {
      case 0: c->Font()->SetName(fontName); break;
      case 1: c->Font()->SetSize(size()); break;
      case 2: SetStyleBit(c->Font(), fsBold, isDown(BoldB)); break;
      case 3: SetStyleBit(c->Font(), fsItalic, isDown(ItalicB)); break;
      case 4: SetStyleBit(c->Font(), fsUnderline, isDown(UnderlineB)); break;
      case 5: c->Font()->SetColor(FColor); break;
      case 7: case 8: case 9: case 10:
        if (memo) {
          memo->SetHAlign(isDown(TextAlignLeftB)     ? haLeft
                          : isDown(TextAlignCenterB) ? haCenter
                          : isDown(TextAlignRightB)  ? haRight
                                                     : haBlock);
        }
        break;
      case 11: case 12: case 13:
        if (memo) memo->SetVAlign(isDown(TextAlignTopB) ? vaTop : isDown(TextAlignMiddleB) ? vaCenter : vaBottom);
        break;
      case 20: if (frame) SetFrameLine(frame, ftTop, isDown(FrameTopB)); break;
      case 21: if (frame) SetFrameLine(frame, ftBottom, isDown(FrameBottomB)); break;
      case 22: if (frame) SetFrameLine(frame, ftLeft, isDown(FrameLeftB)); break;
      case 23: if (frame) SetFrameLine(frame, ftRight, isDown(FrameRightB)); break;
      case 24: if (frame) frame->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}); break;
      case 25: if (frame) frame->SetTyp(TfrxFrameTypes{}); break;
      case 26:
        if (auto* v = ObjectAs<TfrxView>(c)) v->SetColor(FColor);
        else if (auto* rp = ObjectAs<TfrxReportPage>(c)) rp->SetColor(FColor);
        else if (auto* dp = ObjectAs<TfrxDialogPage>(c)) {
          dp->SetColor(FColor);
          if (FWorkspace) FWorkspace->SetColor(FColor);
        } else if (auto* dc = ObjectAs<TfrxDialogControl>(c)) dc->SetColor(FColor);
        break;
      case 27: if (frame) frame->SetColor(FColor); break;
      case 28: if (frame) frame->SetStyle(FLineStyle); break;
      case 29: if (frame) frame->SetWidth(width()); break;
      case 30:
        if (memo)
          if (auto* item = ObjectAs<TMenuItem>(Sender)) memo->SetRotation(item->HelpContext());
        break;
      case 31: {
        const Extended gx = FWorkspace ? FWorkspace->GridX() : 0, gy = FWorkspace ? FWorkspace->GridY() : 0;
        if (!(gx > 0) || !(gy > 0)) break;
        c->SetLeft(ToGrid(c->Left(), gx));
        c->SetTop(ToGrid(c->Top(), gy));
        Extended w = ToGrid(c->Width(), gx), h = ToGrid(c->Height(), gy);
        c->SetWidth(w == 0 ? gx : w);
        c->SetHeight(h == 0 ? gy : h);
        break;
      }
      case 32: if (frame) frame->SetDropShadow(isDown(ShadowB)); break;
      case 33:
        if (memo && StyleCB) memo->SetStyle(StyleCB->ItemIndex() != 0 ? StyleCB->Text() : String());
        break;
      case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42:
        if (IsDMPStyled(c)) {
          // Every object gets the state opposite to the one the menu showed for the first.
          auto* item = ObjectAs<TMenuItem>(Sender);
          const auto bit = static_cast<TfrxDMPFontStyle>(T - 34);
          TfrxDMPFontStyles s = DMPStyleOf(c);
          if (item && item->Checked()) s.Exclude(bit);
          else s.Include(bit);
          SetDMPStyle(c, s);
        }
        break;
      case 43: if (dialogFont) c->SetFont(dialogFont.get()); break;
      default: break;
    }
    // A style would override the new format.
    if (clearsStyle && memo) {
      memo->SetStyle(String());
      if (StyleCB) StyleCB->SetItemIndex(0);
    }
    if (memo && FSampleFormat) FSampleFormat->SetAsSample(memo);
    changed = true;
  }

  // 5.
  if (!changed) return;
  FModifiedBy = this;
  SetModified(true);
  if (T == 24 || T == 25 || (T >= 34 && T <= 43)) UpdateControls();
}

// ---------------------------------------------------------------------------------------
// Pickers, the highlight editor and the dot-matrix menu

void TfrxDesignerForm::ColorBClick(TObject* Sender) {
  auto* button = ObjectAs<TToolButton>(Sender);
  if (!button) return;
  // The start colour: the first view's font, frame or fill colour by button; black without.
  TColor start = 0;
  TList* sel = SelectedObjects();
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(sel->Items(i)));
    if (!v) continue;
    if (button == FontColorB) start = v->Font()->Color();
    else if (button == FrameColorB) start = v->Frame()->Color();
    else start = v->Color();
    break;
  }
  auto* selector = new TfrxColorSelector(button);
  selector->SetTag(button->Tag());
  selector->SetColor(start);
  selector->SetBtnCaption(GetResourceTable()->Get(u"dsColorOth"));
  // The picker lives on a pop-up form of its own: a choice made after the window is gone
  // reaches nothing.
  const THandle32 self = Handle();
  selector->OnColorChanged = [this, self](TObject* S) {
    auto* s = ObjectAs<TfrxColorSelector>(S);
    if (!s || !TObject::FromHandle(self)) return;
    FColor = s->Color();
    FormatClick(S);
  };
  FPickerHandle = selector->Handle();
}

TControl* TfrxDesignerForm::Picker() const {
  return FPickerHandle ? ObjectAs<TControl>(TObject::FromHandle(FPickerHandle)) : nullptr;
}

void TfrxDesignerForm::FrameStyleBClick(TObject* Sender) {
  auto* button = ObjectAs<TToolButton>(Sender);
  if (!button) return;
  auto* selector = new TfrxLineSelector(button);
  selector->SetTag(28);
  const THandle32 self = Handle();
  selector->OnStyleChanged = [this, self](TObject* S) {
    auto* s = ObjectAs<TfrxLineSelector>(S);
    if (!s || !TObject::FromHandle(self)) return;
    FLineStyle = static_cast<TfrxFrameStyle>(s->Style());
    FormatClick(S);
  };
  FPickerHandle = selector->Handle();
}

void TfrxDesignerForm::HighlightBClick(TObject*) {
  // The first selected memo's highlight (the first selected object may have none).
  TList* sel = SelectedObjects();
  TfrxMemoView* first = nullptr;
  for (Integer i = 0; sel && i < sel->Count() && !first; ++i)
    first = ObjectAs<TfrxMemoView>(static_cast<TObject*>(sel->Items(i)));
  if (!first) return;
  TClass cls = GetClass(u"TfrxHighlightEditorForm");
  if (!cls || !cls->InheritsFrom(TfrxHighlightEditorForm::StaticClass()) || !cls->Factory) return;
  std::unique_ptr<TfrxHighlightEditorForm> editor(static_cast<TfrxHighlightEditorForm*>(cls->Factory(this)));
  if (!editor) return;
  editor->SetMemoView(first);
  if (editor->ShowModal() != mrOk) return;
  for (Integer i = 0; i < sel->Count(); ++i) {
    auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(sel->Items(i)));
    if (m && m != first) m->Highlight()->Assign(first->Highlight());
  }
  SetModified(true);
}

void TfrxDesignerForm::FontBDropDown(TObject*) {
  if (!FontB || !DMPPopup) return;
  const TPoint p = FontB->ClientToScreen(Point(0, FontB->Height()));
  DMPPopup->SetPopupComponent(FontB);
  DMPPopup->Popup(p.X, p.Y);
}

// ---------------------------------------------------------------------------------------
// The style box

void TfrxDesignerForm::UpdateStyles() {
  if (!StyleCB) return;
  TStringList names;
  names.Add(GetResourceTable()->Get(u"dsNoStyle"));
  if (FReport && FReport->Styles()) {
    TStringList styles;
    FReport->Styles()->GetList(&styles);
    names.AddStrings(&styles);
  }
  TStrings* items = StyleCB->Items();
  // A list box keeps its choice through a refill with the same names: the box is left as it
  // is then (a reload of the same template has the same styles).
  if (StyleCB->Style() == csDropDownList && items->Count() == names.Count()) {
    bool same = true;
    for (Integer i = 0; same && i < names.Count(); ++i) same = items->Strings(i) == names.Strings(i);
    if (same) return;
  }
  items->BeginUpdate();
  try {
    items->Clear();
    items->AddStrings(&names);
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

// ---------------------------------------------------------------------------------------
// The refresh of the control states

String TfrxDesignerForm::SelectionStatusText() const {
  TList* sel = const_cast<TfrxDesignerForm*>(this)->SelectedObjects();
  if (!sel || sel->Count() != 1) return String();
  TfrxComponent* c = AsComponent(sel->Items(0));
  if (!c) return String();
  String s = c->Name();
  auto* view = ObjectAs<TfrxView>(c);
  if (view && view->IsDataField()) {
    String alias = FReport ? FReport->GetAlias(view->DataSet()) : String();
    s += u": " + alias + u".\"" + view->DataField() + u"\"";
  } else if (auto* memo = ObjectAs<TfrxCustomMemoView>(c)) {
    s += u": " + memo->Text().substr(0, 128);
  } else if (auto* db = ObjectAs<TfrxDataBand>(c)) {
    if (db->DataSet()) s += u": " + (FReport ? FReport->GetAlias(db->DataSet()) : String());
  } else if (auto* gh = ObjectAs<TfrxGroupHeader>(c)) {
    s += u": " + gh->Condition();
  }
  return s;
}

// What UpdateControls gave each control during a reload, in the order they were first met.
struct TfrxDesignerForm::TControlsBatch {
  Integer Depth = 0;
  struct TEntry {
    TControl* Control;
    signed char Enabled;  // -1: not set
    bool HasText;
    String Text;
  };
  std::vector<TEntry> Entries;

  TEntry& Of(TControl* C) {
    for (TEntry& e : Entries)
      if (e.Control == C) return e;
    Entries.push_back({C, -1, false, String()});
    return Entries.back();
  }
};

namespace {
// Sets a flag for as long as it lives and gives it back its value after.
struct TSetWhileAlive {
  bool& Flag;
  bool Old;
  explicit TSetWhileAlive(bool& F) : Flag(F), Old(F) { Flag = true; }
  ~TSetWhileAlive() { Flag = Old; }
};
}  // namespace

void TfrxDesignerForm::BeginControlsBatch() {
  if (!FControlsBatch) FControlsBatch = std::make_shared<TControlsBatch>();
  ++FControlsBatch->Depth;
}

void TfrxDesignerForm::EndControlsBatch() {
  if (!FControlsBatch || FControlsBatch->Depth <= 0 || --FControlsBatch->Depth > 0) return;
  std::vector<TControlsBatch::TEntry> entries;
  entries.swap(FControlsBatch->Entries);
  const TSetWhileAlive updating{FUpdatingControls};
  for (const TControlsBatch::TEntry& e : entries) {
    if (e.Enabled >= 0) e.Control->SetEnabled(e.Enabled != 0);
    if (e.HasText) e.Control->SetText(e.Text);
  }
}

void TfrxDesignerForm::UpdateControls() {
  const TSetWhileAlive updating{FUpdatingControls};
  // The enabled states and the boxes' texts go to the batch while one is open.
  TControlsBatch* batch = FControlsBatch && FControlsBatch->Depth > 0 ? FControlsBatch.get() : nullptr;
  auto setText = [batch](TControl* C, const String& V) {
    if (!C) return;
    if (batch) {
      TControlsBatch::TEntry& e = batch->Of(C);
      e.HasText = true;
      e.Text = V;
    } else {
      C->SetText(V);
    }
  };
  auto enable = [batch](TControl* C, bool V) {
    if (!batch || !C) {
      Enable(C, V);
      return;
    }
    batch->Of(C).Enabled = V ? 1 : 0;
    // A button switched off is released now, as without the batch.
    if (!V)
      if (auto* b = ObjectAs<TToolButton>(C)) b->SetDown(false);
  };

  TList* sel = SelectedObjects();
  const Integer count = sel ? sel->Count() : 0;
  TfrxComponent* F = count > 0 ? AsComponent(sel->Items(0)) : nullptr;
  const bool shown = FPage != nullptr;
  const bool onDMP = ObjectAs<TfrxDMPPage>(FPage) != nullptr;
  const bool multi = count > 1;
  const bool fIsDMPPage = ObjectAs<TfrxDMPPage>(F) != nullptr;
  auto* fMemo = ObjectAs<TfrxCustomMemoView>(F);
  TfrxFrame* fFrame = FrameOf(F);

  // 1. and 2.
  if (count == 1 && F) {
    TFont* font = F->Font();
    setText(FontNameCB, font->Name());
    setText(FontSizeCB, IntToStr(font->Size()));
    const TFontStyles st = font->Style();
    Down(BoldB, st.Contains(fsBold));
    Down(ItalicB, st.Contains(fsItalic));
    Down(UnderlineB, st.Contains(fsUnderline));
    if (fMemo) {
      switch (fMemo->HAlign()) {
        case haLeft: Down(TextAlignLeftB, true); break;
        case haCenter: Down(TextAlignCenterB, true); break;
        case haRight: Down(TextAlignRightB, true); break;
        default: Down(TextAlignBlockB, true); break;
      }
      switch (fMemo->VAlign()) {
        case vaTop: Down(TextAlignTopB, true); break;
        case vaCenter: Down(TextAlignMiddleB, true); break;
        default: Down(TextAlignBottomB, true); break;
      }
      if (StyleCB && !ObjectAs<TfrxDMPMemoView>(F))
        StyleCB->SetItemIndex(fMemo->Style().empty() ? 0 : StyleCB->Items()->IndexOf(fMemo->Style()));
    }
    if (FrameWidthCB) {
      // The list is the same after every change: refilled only when it is not (refilling
      // rebuilds the box's items).
      TStrings* items = FrameWidthCB->Items();
      const std::vector<String>& texts = FrameWidthTexts();
      const Integer n = static_cast<Integer>(texts.size());
      bool same = items->Count() == n;
      for (Integer i = 0; same && i < n; ++i) same = items->Strings(i) == texts[size_t(i)];
      if (!same) {
        items->BeginUpdate();
        items->Clear();
        for (const String& w : texts) items->Add(w);
        items->EndUpdate();
      }
    }
    if (fFrame) {
      const TfrxFrameTypes t = fFrame->Typ();
      Down(FrameTopB, t.Contains(ftTop));
      Down(FrameBottomB, t.Contains(ftBottom));
      Down(FrameLeftB, t.Contains(ftLeft));
      Down(FrameRightB, t.Contains(ftRight));
      Down(ShadowB, fFrame->DropShadow());
      setText(FrameWidthCB, FloatToStr(fFrame->Width()));
    }
  } else {
    setText(FontNameCB, String());
    setText(FontSizeCB, String());
    setText(FrameWidthCB, String());
    for (TToolButton* b : {BoldB, ItalicB, UnderlineB, TextAlignLeftB, TextAlignCenterB, TextAlignRightB,
                           TextAlignBlockB, TextAlignTopB, TextAlignMiddleB, TextAlignBottomB, FrameTopB,
                           FrameBottomB, FrameLeftB, FrameRightB, ShadowB})
      Down(b, false);
  }

  // 3. Enabled states.
  const bool hasFont = HasPublished(F, u"Font") && !fIsDMPPage && shown;
  const bool hasFrame = HasPublished(F, u"Frame") && !fIsDMPPage && shown;
  const bool fontControls = (hasFont || multi) && !onDMP;
  for (TControl* c : std::initializer_list<TControl*>{FontNameCB, FontSizeCB, BoldB, ItalicB, UnderlineB, FontColorB})
    enable(c, fontControls);
  enable(FontB, hasFont || IsDMPStyled(F) || ObjectAs<TfrxDMPCommand>(F) || multi);
  const bool align = (fMemo && shown) || multi;
  for (TControl* c : std::initializer_list<TControl*>{TextAlignLeftB, TextAlignCenterB, TextAlignRightB,
                                                      TextAlignBlockB, TextAlignTopB, TextAlignMiddleB,
                                                      TextAlignBottomB})
    enable(c, align);
  for (TControl* c : std::initializer_list<TControl*>{StyleCB, HighlightB, RotateB}) enable(c, align && !onDMP);
  const bool frameLines =
      (hasFrame && !ObjectAs<TfrxCustomLineView>(F) && !ObjectAs<TfrxShapeView>(F)) || multi;
  for (TControl* c : std::initializer_list<TControl*>{FrameTopB, FrameBottomB, FrameLeftB, FrameRightB, FrameAllB,
                                                      FrameNoB, ShadowB})
    enable(c, frameLines);
  for (TControl* c : std::initializer_list<TControl*>{FrameColorB, FrameStyleB, FrameWidthCB})
    enable(c, (hasFrame || multi) && !onDMP);
  enable(FillColorB, HasPublished(F, u"Color") && !fIsDMPPage && shown && !onDMP);
  const bool reportPage = ObjectAs<TfrxReportPage>(FPage) != nullptr;
  for (TControl* c : std::initializer_list<TControl*>{HandToolB, ZoomToolB, TextToolB, ScaleCB}) enable(c, reportPage);

  // 4. The font button: the dot-matrix style menu on a dot-matrix report, else the font dialog.
  if (FontB) {
    if (FReport && FReport->DotMatrixReport()) FontB->OnClick = [this](TObject* S) { FontBDropDown(S); };
    else FontB->OnClick = [this](TObject* S) { FormatClick(S); };
  }

  // 5.
  {
    const bool styled = IsDMPStyled(F);
    const TfrxDMPFontStyles st = styled ? DMPStyleOf(F) : TfrxDMPFontStyles{};
    TMenuItem* items[] = {BoldMI, ItalicMI, UnderlineMI, SuperScriptMI, SubScriptMI, CondensedMI, WideMI, N12cpiMI,
                          N15cpiMI};
    for (Integer i = 0; i < 9; ++i)
      if (items[i]) items[i]->SetChecked(styled && st.Contains(static_cast<TfrxDMPFontStyle>(i)));
  }

  // 6. The command states and one clipboard poll.
  UpdateCommandStates();
  TimerTimer(this);
  // 7.
  if (TabOrderMI) TabOrderMI->SetVisible(ObjectAs<TfrxDialogPage>(FPage) != nullptr);
  // 8.
  if (StatusBar && StatusBar->PanelCount() > 2) StatusBar->Panels(2)->SetText(SelectionStatusText());
}
