// The report library's combo boxes: the flat combo, the font box with its recent fonts and
// sample window, and the edit with a button.
#include <algorithm>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboSupport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITypeInfo.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxRes.h"

namespace {
const char16_t* const DefaultMRUKey = u"\\Software\\Diva Rirazez\\MRUFont";

// Measuring on a scratch bitmap needs no window of the control, so this also works during
// construction. The sample text has a tall capital and a descender.
Integer FontHeightOf(TFont* Font) {
  TBitmap b(1, 1);
  b.Canvas()->Font()->Assign(Font);
  return b.Canvas()->TextHeight(u"Wg");
}

// Font type flags travel in the object slots of the lists as plain numbers cast to pointers; they
// must not be dereferenced or freed.
TObject* FlagsObject(Integer Flags) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Flags)); }
Integer ObjectFlags(TObject* O) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(O)); }

// A value of the registry store that may be missing or of another type.
String ReadStringOr(TRegistry& Reg, const String& Name) {
  try {
    return Reg.ReadString(Name);
  } catch (const Exception&) {
    return String();
  }
}
Integer ReadIntegerOr(TRegistry& Reg, const String& Name) {
  try {
    // The result 0 is not a known font type, so PopulateList falls back to the type of the
    // installed family.
    return Reg.ValueExists(Name) ? Reg.ReadInteger(Name) : 0;
  } catch (const Exception&) {
    return 0;
  }
}
// The value must equal a single flag; a combination such as 1 + 4 = 5 counts as unknown.
bool KnownFontType(Integer T) { return T == RASTER_FONTTYPE || T == DEVICE_FONTTYPE || T == TRUETYPE_FONTTYPE; }
}  // namespace

FENWIC_PUBLISHED(TfrxCustomComboBox, TCustomComboBox) {}

FENWIC_PUBLISHED(TfrxComboBox, TfrxCustomComboBox) {
  using C = TfrxComboBox;
  P.Prop(u"ListWidth", &C::ListWidth, &C::SetListWidth).Default(0);
  P.Prop(u"ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
  P.Field(u"OnClick", &C::OnClick);
}

FENWIC_PUBLISHED(TfrxFontComboBox, TfrxCustomComboBox) {
  using C = TfrxFontComboBox;
  P.Prop(u"MRURegKey", &C::MRURegKey, &C::SetMRURegKey);
  P.Prop(u"ShowMRU", &C::ShowMRU, &C::SetShowMRU).Default(true);
  P.Field(u"OnClick", &C::OnClick);
}

FENWIC_PUBLISHED(TfrxComboEdit, TCustomComboBox) {
  using C = TfrxComboEdit;
  P.Prop(u"Glyph", &C::Glyph, &C::SetGlyph);
  P.Prop(u"ButtonEnabled", &C::ButtonEnabled, &C::SetButtonEnabled).Default(true);
  P.Prop(u"ButtonHint", &C::ButtonHint, &C::SetButtonHint);
  P.Field(u"OnButtonClick", &C::OnButtonClick);
}

FENWIC_IMPLEMENT_CREATABLE(TfrxFontPreview, TCustomControl)

TColor MixColors(TColor C1, TColor C2, Integer W) {
  const TColorRef a = ColorToRGB(C1), b = ColorToRGB(C2);
  // A W of 100 already switches to per mille and so means a tenth, which makes 99 the largest
  // percentage. Adding D / 2 rounds to the nearest value: channels 255 and 0 with W 30 give (255 *
  // 30 + 50) / 100 = 77, and W 300 gives the same.
  const Integer D = W < 100 ? 100 : 1000;
  auto mix = [&](Integer c1, Integer c2) { return static_cast<Byte>((c2 * (D - W) + c1 * W + D / 2) / D); };
  return TColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}

// ---------------------------------------------------------------------------------------
// TfrxCustomComboBox

TfrxCustomComboBox::TfrxCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetBounds(Left(), Top(), 100, Height());
  UpdateItemHeight();
  HookWindow();
}

void TfrxCustomComboBox::HookWindow() {
  TComboBoxHooks h;
  // The list counts as dropped by the control's own state or by the flag that ListShown keeps.
  h.PaintOver = [this](TCanvas* C) { PaintFlat(C, IsHot(), DroppedDown() || FListOpen); };
  h.MouseEnter = [this] {
    msMouseInControl = true;
    // With the edit focused or the list open the control is hot wherever the mouse is, so its look
    // does not change and no repaint is needed.
    if (!ComboEditFocused(this) && !FListOpen) Invalidate();
  };
  h.MouseLeave = [this] {
    msMouseInControl = false;
    if (!ComboEditFocused(this) && !FListOpen) Invalidate();
  };
  h.EditFocus = [this](bool) { Invalidate(); };
  h.Placed = [this] { PlaceEdit(); };
  h.PlaceList = [this](Integer& W, Integer& H, bool& Up) { GetListPlacement(W, H, Up); };
  h.ListShown = [this](bool Shown) {
    FListOpen = Shown;
    Invalidate();
  };
  h.Highlighted = [this](Integer Index) { ListHighlighted(Index); };
  InstallComboBoxHooks(this, std::move(h));
  // These settings belong to the window, so they are applied again here each time the hooks are
  // installed.
  SetComboOwnerDrawList(this);
  SetComboEditReadOnly(this, FReadOnly);
  PlaceEdit();
}

void TfrxCustomComboBox::UpdateItemHeight() { SetItemHeight(FontHeightOf(Font())); }

void TfrxCustomComboBox::SetReadOnly(bool Value) {
  FReadOnly = Value;
  SetComboEditReadOnly(this, Value);
}

TRect TfrxCustomComboBox::EditRect() const {
  // At width 100 with a button width of 11 and no offset, the edit runs from 3 to 84, just short
  // of the separator at 85. The offset moves the left edge and shortens the width by the same
  // amount, so the right edge stays put. The lower limit of 0 keeps a tiny control from getting a
  // negative size.
  return Bounds(FEditOffset + 3, 3, std::max<Integer>(0, Width() - FButtonWidth - FEditOffset - 8),
                std::max<Integer>(0, Height() - 6));
}

TRect TfrxCustomComboBox::ButtonRect() const { return Rect(Width() - FButtonWidth - 3, 1, Width() - 1, Height() - 1); }

bool TfrxCustomComboBox::IsHot() const {
  return ComponentState().Contains(csDesigning) || DroppedDown() || FListOpen || ComboEditFocused(this) ||
         msMouseInControl;
}

void TfrxCustomComboBox::PlaceEdit() { SetComboEditRect(this, EditRect()); }

void TfrxCustomComboBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The edit rectangle is derived from Width and Height, so it can be placed only after the base
  // class has taken the new size.
  PlaceEdit();
}

void TfrxCustomComboBox::PaintEditPicture(TCanvas* Canvas, Integer, const TRect& Rect) {
  if (FEditOffset <= 0) return;
  Canvas->Brush()->SetColor(clWindow);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(Rect);
}

void TfrxCustomComboBox::PaintFlat(TCanvas* Canvas, bool Hot, bool Dropped) {
  const Integer W = Width(), H = Height();
  const TRect R = Rect(0, 0, W, H);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  // At width 100 and button width 11 this gives 6 + 100 - 11 - 4 = 91, where the top row of the
  // arrow starts.
  const Integer ax = static_cast<Integer>(Round(static_cast<Extended>(FButtonWidth) / 2)) + W - FButtonWidth - 4;
  const Integer ay = static_cast<Integer>(Round(static_cast<Extended>(H - 4) / 2)) + 1;
  auto arrow = [&](TColor Color) {
    Canvas->Pen()->SetColor(Color);
    // Each row starts one pixel further right and ends one further left. As LineTo leaves out its
    // end point, the rows are 5, 3 and 1 pixels wide and form a triangle pointing down.
    for (Integer i = 0; i < 3; ++i) {
      Canvas->MoveTo(ax + i, ay + i);
      Canvas->LineTo(ax - i + 5, ay + i);
    }
  };
  // A disabled control gets the grey fill, the frame and a grey arrow; the picture, the separator
  // and the button face are skipped.
  if (!Enabled()) {
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(R);
    Canvas->Brush()->SetColor(clBtnShadow);
    Canvas->FrameRect(R);
    arrow(clGrayText);
    return;
  }
  PaintEditPicture(Canvas, ItemIndex(), Rect(3, 3, FEditOffset + 3, H - 3));
  Canvas->Brush()->SetColor(Hot ? clHighlight : clBtnFace);
  Canvas->FrameRect(R);
  Canvas->Brush()->SetColor(clWindow);
  Canvas->FrameRect(Rect(1, 1, W - 1, H - 1));
  // This inner frame stops short of the separator: at width 100 and button width 11 its right
  // bound is 85, the separator's own column.
  Canvas->FrameRect(Rect(2, 2, W - 2 - (FButtonWidth + 2), H - 2));
  // The button with its separator on its left edge.
  const TRect B = ButtonRect();
  const Integer sx = W - FButtonWidth - 4;
  TColor sep = clWindow, arrowColor = clBtnText;
  // Dropped is tested before Hot because an open list also makes the control hot, and the stronger
  // mix would then never show.
  if (Dropped) {
    Canvas->Brush()->SetColor(MixColors(clHighlight, clWindow, 50));
    Canvas->FillRect(B);
    sep = clHighlight;
    arrowColor = clCaptionText;
  } else if (Hot) {
    Canvas->Brush()->SetColor(MixColors(clHighlight, clWindow, 30));
    Canvas->FillRect(B);
    sep = clHighlight;
  } else {
    // At rest the separator and the frame round the button take the window colour, so just the
    // button face stands out.
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(B);
    Canvas->Brush()->SetColor(clWindow);
    Canvas->FrameRect(B);
  }
  Canvas->Pen()->SetColor(sep);
  Canvas->MoveTo(sx, 1);
  Canvas->LineTo(sx, H - 1);
  arrow(arrowColor);
}

void TfrxCustomComboBox::GetListPlacement(Integer& AWidth, Integer& AHeight, bool& Up) {
  AWidth = FListWidth != 0 ? FListWidth : Width();
  const Integer count = Items()->Count();
  // An empty list still gets the height of one row. Otherwise, with item height 16, a drop-down
  // count of 8 and 3 items, the height is 16 * 3 + 2 = 50.
  if (count == 0 || DropDownCount() == 0) AHeight = ItemHeight() + 2;
  else AHeight = ItemHeight() * std::min(DropDownCount(), count) + 2;
  // The lower end of the list is reckoned from the control's top as text height plus list height
  // plus 6; the X value plays no part. With a text height of 13 and a list of 50 that is 69 pixels
  // down.
  const TPoint p = ClientToScreen(Point(AWidth, FontHeightOf(Font()) + AHeight + 6));
  // Without a screen object the list opens downwards. The result is kept so that UpDropdown can
  // report it later.
  FUpDropdown = Screen && p.Y > Screen->Height();
  Up = FUpDropdown;
}

void TfrxCustomComboBox::KeyPress(Char& Key) {
  TCustomComboBox::KeyPress(Key);
  const Integer i = ItemIndex();
  if (i < 0 || i >= Items()->Count()) return;
  // Once the base class has handled the key, the text is replaced by the selected item's own
  // spelling. Setting the text disturbs the caret and selection, so both are saved before and
  // restored after.
  const Integer ss = SelStart(), sl = SelLength();
  SetText(Items()->Strings(i));
  SetSelStart(ss);
  SetSelLength(sl);
}

void TfrxCustomComboBox::CMEnabledChanged() {
  TCustomComboBox::CMEnabledChanged();
  Invalidate();
}

void TfrxCustomComboBox::CMFontChanged() {
  TCustomComboBox::CMFontChanged();
  UpdateItemHeight();
  // A font change makes the window anew, so without this call the flat painting and the list
  // notifications would be lost.
  HookWindow();
  Invalidate();
}

void TfrxCustomComboBox::DropDown() {
  TCustomComboBox::DropDown();
  Invalidate();
}

void TfrxCustomComboBox::CloseUp() {
  TCustomComboBox::CloseUp();
  // The flag is cleared before the repaint, since PaintFlat would otherwise still be told that the
  // list is open.
  FListOpen = false;
  Invalidate();
}

// ---------------------------------------------------------------------------------------
// TfrxFontPreview

TfrxFontPreview::TfrxFontPreview(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 200, 50);
  // The sample stays hidden and without a parent until the font box opens its list.
  SetVisible(false);
  FPanel = new TPanel(this);
  FPanel->SetParent(this);
  FPanel->SetAlign(alClient);
  FPanel->SetColor(clWindow);
  FPanel->SetBorderStyle(bsSingle);
  FPanel->SetBevelInner(bvNone);
  FPanel->SetBevelOuter(bvNone);
  FPanel->Font()->SetColor(clWindowText);
  FPanel->Font()->SetSize(18);
}

// ---------------------------------------------------------------------------------------
// TfrxFontComboBox

TfrxFontComboBox::TfrxFontComboBox(TComponent* AOwner) : TfrxCustomComboBox(AOwner) {
  FRegKey = DefaultMRUKey;
  SetDropDownCount(12);
  SetBounds(Left(), Top(), 150, Height());
  // This reserves the picture area left of the edit. The base constructor placed the edit without
  // it, so PlaceEdit has to run again at the end.
  FEditOffset = 16;
  SetReadOnly(true);
  FTrueTypeBMP = std::make_unique<TBitmap>();
  frxLoadResourcePicture("FRXTRUETYPE_FNT", FTrueTypeBMP.get());
  // An empty bitmap means that the picture was not loaded. Dropping it lets the drawing code test
  // for null and leave the picture out.
  if (FTrueTypeBMP->Empty()) FTrueTypeBMP.reset();
  FDeviceBMP = std::make_unique<TBitmap>();
  frxLoadResourcePicture("FRXDEVICE_FNT", FDeviceBMP.get());
  if (FDeviceBMP->Empty()) FDeviceBMP.reset();
  UpdateItemHeight();
  // Rows must hold the type picture plus one pixel. CMFontChanged repeats this step, because the
  // base class sets the height from the font alone.
  if (FTrueTypeBMP && FTrueTypeBMP->Height() + 1 >= ItemHeight()) SetItemHeight(FTrueTypeBMP->Height() + 1);
  // At design time there is neither a filled list nor a sample window, which is why the other
  // methods test frFontViewForm for null.
  if (!ComponentState().Contains(csDesigning)) {
    frFontViewForm = new TfrxFontPreview(this);
    Repopulate();
    OnSystemFontsChanged(this, [this] { FontsChanged(); });
  }
  PlaceEdit();
}

TfrxFontComboBox::~TfrxFontComboBox() = default;

void TfrxFontComboBox::SetMRURegKey(const String& Value) { FRegKey = Value.empty() ? String(DefaultMRUKey) : Value; }

Integer TfrxFontComboBox::FontType(Integer Index) const {
  // Callers may pass the -1 of a failed IndexOf straight in; the 0 they get back leads PictureOf
  // to no picture.
  if (Index < 0 || Index >= Items()->Count()) return 0;
  return ObjectFlags(Items()->Objects(Index));
}

TBitmap* TfrxFontComboBox::PictureOf(Integer Type) const {
  if (Type == TRUETYPE_FONTTYPE) return FTrueTypeBMP.get();
  if (Type == DEVICE_FONTTYPE) return FDeviceBMP.get();
  return nullptr;
}

void TfrxFontComboBox::PopulateList() {
  TStringList fonts;
  fonts.SetSorted(true);
  fonts.SetDuplicates(dupIgnore);
  EnumScreenFontFamilies([&](const String& Name, Integer Type) {
    // A family reported more than once keeps the type it was first reported with.
    if (fonts.IndexOf(Name) < 0) fonts.AddObject(Name, FlagsObject(Type));
  });
  // The printer's own fonts: the report library's printers offer none beyond the screen's.
  Items()->BeginUpdate();
  // The sorted list stays separate from the items, so the lookups below search just the installed
  // families and not the recent rows added on top. A recent font thus appears twice, at the top
  // and in its sorted place.
  Items()->Assign(&fonts);
  if (FShowMRU) {
    Numused_ = -1;
    TRegistry reg;
    if (reg.OpenKey(FRegKey, true)) {
      // The slots are read from the oldest to the newest and each is inserted at row 0, so Font0
      // ends on top. With A in Font0 and B in Font1, B goes in first, then A above it, and
      // Numused_ ends at 1.
      for (Integer n = 4; n >= 0; --n) {
        const String fontKey = u"Font" + IntToStr(n), typeKey = u"FontType" + IntToStr(n);
        const String name = ReadStringOr(reg, fontKey);
        const Integer at = name.empty() ? -1 : fonts.IndexOf(name);
        // A name that a more recent slot holds too (a duplicated slot) counts as empty.
        bool again = false;
        for (Integer m = 0; m < n && !again; ++m) again = SameText(ReadStringOr(reg, u"Font" + IntToStr(m)), name);
        if (at >= 0 && !again) {
          Integer type = ReadIntegerOr(reg, typeKey);
          // An unknown type is repaired from the installed family.
          if (!KnownFontType(type)) type = ObjectFlags(fonts.Objects(at));
          Items()->InsertObject(0, name, FlagsObject(type));
          ++Numused_;
        } else {
          // A slot that is empty, repeated or names a font that is not installed is cleared in the
          // store. The list itself has no gap, and UpdateMRU packs the slots when it next writes
          // them.
          reg.WriteString(fontKey, String());
          reg.WriteInteger(typeKey, 0);
        }
      }
    }
  }
  Items()->EndUpdate();
}

void TfrxFontComboBox::Repopulate() {
  // The flag mutes Click while the list is being changed. It has to be reset on the exception path
  // too, or OnClick would stay silent from then on.
  FUpdate = true;
  try {
    PopulateList();
    // A text that is still in the list keeps its place; otherwise the first row is selected, if
    // there is one.
    if (Items()->IndexOf(Text()) < 0 && Items()->Count() > 0) SetItemIndex(0);
  } catch (...) {
    FUpdate = false;
    throw;
  }
  FUpdate = false;
}

void TfrxFontComboBox::Loaded() {
  TfrxCustomComboBox::Loaded();
  // The constructor filled the list with the default key and ShowMRU. The streamed values are
  // known only now, so the list is built again.
  if (!ComponentState().Contains(csDesigning)) Repopulate();
}

void TfrxFontComboBox::FontsChanged() { Repopulate(); }

void TfrxFontComboBox::CMFontChanged() {
  TfrxCustomComboBox::CMFontChanged();
  if (FTrueTypeBMP && FTrueTypeBMP->Height() + 1 >= ItemHeight()) SetItemHeight(FTrueTypeBMP->Height() + 1);
}

void TfrxFontComboBox::Click() {
  if (FUpdate || ComponentState().Contains(csLoading)) return;
  if (OnClick) OnClick(this);
}

void TfrxFontComboBox::PaintEditPicture(TCanvas* Canvas, Integer, const TRect& Rect) {
  TfrxCustomComboBox::PaintEditPicture(Canvas, -1, Rect);
  // The type is looked up by the text shown and not by the index passed in, so the picture fits
  // what the edit displays.
  const Integer i = Items()->IndexOf(Text());
  if (TBitmap* pic = PictureOf(FontType(i))) {
    pic->SetTransparent(true);
    Canvas->Draw(Rect.Left, Rect.Top + (Rect.Height() - pic->Height()) / 2, pic);
  }
}

void TfrxFontComboBox::DrawItem(Integer Index, const TRect& R, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : clWindow);
  c->FillRect(R);
  // The background is filled before this test, so a row without an item is still painted blank.
  if (Index < 0 || Index >= Items()->Count()) return;
  // Names without a picture are indented by 17 pixels, which lines them up with names beside a
  // picture 15 pixels wide.
  Integer textLeft = R.Left + 15 + 2;
  if (TBitmap* pic = PictureOf(FontType(Index))) {
    pic->SetTransparent(true);
    c->Draw(R.Left + 1, R.Top + (R.Height() - pic->Height()) / 2, pic);
    textLeft = R.Left + pic->Width() + 2;
  }
  c->Font()->Assign(Font());
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : clWindowText);
  TRect tr = Rect(textLeft, R.Top, R.Right, R.Bottom);
  c->Brush()->SetStyle(bsClear);
  c->DrawText(Items()->Strings(Index), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The recent fonts are set off from the rest.
  if (Numused_ >= 0 && (Index == Numused_ || Index == Numused_ + 1)) {
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetStyle(psSolid);
    // The divider is a double line shared by two rows: one near the bottom of the last recent row,
    // one at the top of the row below. With Numused_ 1 these are rows 1 and 2.
    const Integer y = Index == Numused_ ? R.Bottom - 2 : R.Top;
    c->MoveTo(R.Left, y);
    c->LineTo(R.Left + Width(), y);
  }
}

void TfrxFontComboBox::ListHighlighted(Integer Index) {
  if (!frFontViewForm || Index < 0 || Index >= Items()->Count()) return;
  TPanel* p = frFontViewForm->Panel();
  p->Font()->SetName(Items()->Strings(Index));
  p->SetCaption(Items()->Strings(Index));
}

TPoint TfrxFontComboBox::SampleWindowPos(const TRect& C, bool Up) const {
  const Integer w = frFontViewForm ? frFontViewForm->Width() : 200;
  const Integer h = frFontViewForm ? frFontViewForm->Height() : 50;
  TPoint p = Point(C.Right + 1, C.Bottom + 1);
  // A sample that would pass the right edge of the screen moves to the left of the combo. For a
  // combo from 850 to 1000 on a screen 1100 wide, 1001 + 200 is too far, so X becomes 649 and a
  // gap of one pixel remains.
  if (Screen && p.X + w > Screen->Width()) p.X = C.Left - 1 - w;
  // When the list opens upwards, the lower edge of the sample meets the top of the combo.
  if (Up) p.Y = C.Top - h;
  return p;
}

void TfrxFontComboBox::DropDown() {
  TfrxCustomComboBox::DropDown();
  // The test also holds for -1, when nothing is selected; an empty list is left alone.
  if (ItemIndex() < 5 && Items()->Count() > 0) SetComboListIndex(this, 0);
  if (!frFontViewForm) return;
  TCustomForm* form = ::GetParentForm(this);
  if (!form) return;
  // The sample is a child overlay of the top-level window, placed at screen coordinates.
  Integer lw = 0, lh = 0;
  bool up = false;
  // Just the direction is needed here; the width and height are discarded.
  GetListPlacement(lw, lh, up);
  const TPoint tl = ClientToScreen(Point(0, 0));
  const TPoint pos = SampleWindowPos(Rect(tl.X, tl.Y, tl.X + Width(), tl.Y + Height()), up);
  const TPoint local = form->ScreenToClient(pos);
  frFontViewForm->SetParent(form);
  frFontViewForm->SetBounds(local.X, local.Y, 200, 50);
  // The sample is given its font and caption before it becomes visible. With no selection it shows
  // row 0.
  ListHighlighted(std::max<Integer>(0, ItemIndex()));
  frFontViewForm->SetVisible(true);
  frFontViewForm->BringToFront();
}

void TfrxFontComboBox::CloseUp() {
  TfrxCustomComboBox::CloseUp();
  if (frFontViewForm) frFontViewForm->SetVisible(false);
  UpdateMRU();
}

void TfrxFontComboBox::UpdateMRU() {
  if (frFontViewForm) frFontViewForm->SetVisible(false);
  const Integer sel = ItemIndex();
  // Row 0 needs no move to the head, and a negative index means that nothing is selected.
  if (sel <= 0 || !FShowMRU) return;
  FUpdate = true;
  try {
    // Name and type are read before the list changes, as the insertions and deletions below shift
    // the rows.
    const String name = Items()->Strings(sel);
    const Integer type = FontType(sel);
    // IndexOf finds the first match, so a recent font picked from the sorted part yields its
    // recent row. With rows A, B, A, B, C and Numused_ 1, picking the second B gives 1 and moves
    // it up, while C gives 4 and is added.
    const Integer a = Items()->IndexOf(name);
    Items()->BeginUpdate();
    if (a > Numused_) {
      Items()->InsertObject(0, name, FlagsObject(type));
      // With five recent fonts the insertion pushes the oldest one to row 5, where it is removed;
      // its sorted entry remains.
      if (Numused_ >= 4) Items()->Delete(5);
      else ++Numused_;
    } else {
      Items()->Delete(a);
      Items()->InsertObject(0, name, FlagsObject(type));
    }
    Items()->EndUpdate();
    // The chosen font now sits in row 0, so the selection follows it there; FUpdate keeps this
    // from reaching OnClick.
    SetItemIndex(0);
    TRegistry reg;
    if (reg.OpenKey(FRegKey, true)) {
      // All five slots are written, the unused ones as empty, so no earlier entry survives in the
      // store.
      for (Integer i = 0; i <= 4; ++i) {
        const bool used = i <= Numused_;
        reg.WriteString(u"Font" + IntToStr(i), used ? Items()->Strings(i) : String());
        reg.WriteInteger(u"FontType" + IntToStr(i), used ? FontType(i) : 0);
      }
    }
  } catch (...) {
    FUpdate = false;
    throw;
  }
  FUpdate = false;
}

// ---------------------------------------------------------------------------------------
// TfrxComboEdit

TfrxComboEdit::TfrxComboEdit(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csSimple);
  FPanel = new TPanel(this);
  FPanel->SetParent(this);
  FPanel->SetBevelInner(bvNone);
  FPanel->SetBevelOuter(bvNone);
  FPanel->SetCaption(String());
  FButton = new TSpeedButton(this);
  FButton->SetParent(FPanel);
  FButton->SetAlign(alClient);
  FButton->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
  // With the panel and button in place, this call does the first full layout.
  SetBounds(Left(), Top(), Width(), 21);
}

void TfrxComboEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A resize that arrives during construction, before the panel exists, has nothing to lay out
  // yet.
  if (!FPanel) return;
  // At width 145 and height 21 the button panel is 17 pixels square and starts at 126, which
  // leaves 2 pixels at the top, right and bottom. The edit gets 145 - 21 - 4 = 120 pixels.
  const Integer side = std::max<Integer>(0, Height() - 4);
  FPanel->SetBounds(Width() - Height() + 2, 2, side, side);
  const TRect e = ComboEditRect(this);
  SetComboEditRect(this, Bounds(e.Left, e.Top, std::max<Integer>(0, Width() - Height() - 4), ItemHeight()));
}

void TfrxComboEdit::SetButtonEnabled(bool Value) {
  FButtonEnabled = Value;
  FButton->SetEnabled(Value);
}

void TfrxComboEdit::CMEnabledChanged() {
  TCustomComboBox::CMEnabledChanged();
  if (FButton) FButton->SetEnabled(Enabled());
}

void TfrxComboEdit::KeyDown(Word& Key, TShiftState Shift) {
  // Alt+Down presses the button, as it opens a drop-down list.
  if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
    // The key is used up even when the button is disabled, so the base class does not act on it.
    Key = 0;
    if (FButtonEnabled && FButton && FButton->Enabled()) ButtonClick(this);
    return;
  }
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    // If the form handles the key it is zeroed and the edit does not see it; otherwise it goes on
    // to the base class as usual.
    if (TCustomForm* form = ::GetParentForm(this))
      if (form->CMDialogKey(Key, Shift)) Key = 0;
  }
  if (Key != 0) TCustomComboBox::KeyDown(Key, Shift);
}

void TfrxComboEdit::ButtonClick(TObject*) {
  // Focusing a control that is hidden or disabled raises an error in VCL-style forms, hence the
  // test first.
  if (CanFocus()) SetFocus();
  if (OnButtonClick) OnButtonClick(this);
}
