// The design surface's keyboard (moving and resizing the selection, neighbours, Tab, Enter,
// Delete) and the in-place text editor.
#include <algorithm>
#include <cmath>

#include "platform/ui/Controls.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/model/frxDMPClass.h"

namespace {

TfrxComponent* AsComponent(void* P) { return ObjectAs<TfrxComponent>(static_cast<TObject*>(P)); }

struct TPageRect {
  Extended L, T, R, B;
};

TPageRect PageRectOf(TfrxComponent* C) {
  return {C->AbsLeft(), C->AbsTop(), C->AbsLeft() + C->Width(), C->AbsTop() + C->Height()};
}

// Touching counts.
bool Meets(const TPageRect& A, const TPageRect& B) {
  return A.L <= B.R && A.R >= B.L && A.T <= B.B && A.B >= B.T;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys

void TfrxDesignerWorkspace::KeyDown(Word& Key, TShiftState Shift) {
  TPanel::KeyDown(Key, Shift);
  if (FDisableUpdate || !FObjects || !FSelectedObjects) return;
  if (Shift.Contains(ssAlt)) {
    const TPoint p = ScreenToClient(Mouse_CursorPos());
    MouseMove(Shift, p.X, p.Y);
  }
  Integer dx = 0, dy = 0;
  switch (Key) {
    case VK_TAB:
      // Taken here: the window does not move the focus on to the next control.
      SelectNextObject();
      Key = 0;
      return;
    case VK_RETURN: EditObject(); return;
    case VK_DELETE: DeleteObjects(); return;
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
  }
  if (Shift.Contains(ssCtrl)) MoveSelection(!Shift.Contains(ssShift), dx, dy);
  else if (Shift.Contains(ssShift)) ResizeSelection(dx, dy);
  else if (Shift.Contains(ssAlt)) MoveToNeighbour(dx, dy);
  else SelectNeighbour(dx, dy);
  AdjustBands(true);
}

void TfrxDesignerWorkspace::KeyUp(Word& Key, TShiftState Shift) {
  TPanel::KeyUp(Key, Shift);
  DoModify();
}

void TfrxDesignerWorkspace::MoveSelection(bool Fine, Integer DX, Integer DY) {
  Extended dx = DX, dy = DY;
  if (!(Fine && FGridType != gtChar)) {
    dx *= FGridX;
    dy *= FGridY;
  }
  const Integer n = SelectionCount();
  for (Integer i = 0; i < n; ++i)
    if (TfrxComponent* c = AsComponent(FSelectedObjects->Items(i))) {
      c->SetLeft(c->Left() + dx);
      c->SetTop(c->Top() + dy);
    }
  FModifyFlag = true;
  NotifyPosition(GetSelectionBounds());
  Invalidate();
}

void TfrxDesignerWorkspace::ResizeSelection(Integer DX, Integer DY) {
  const Integer n = SelectionCount();
  for (Integer i = 0; i < n; ++i)
    if (TfrxComponent* c = AsComponent(FSelectedObjects->Items(i))) {
      const Extended w = c->Width() + DX * FGridX, h = c->Height() + DY * FGridY;
      if (w >= 0) c->SetWidth(w);
      if (h >= 0) c->SetHeight(h);
    }
  FModifyFlag = true;
  NotifyPosition(GetSelectionBounds());
  Invalidate();
}

void TfrxDesignerWorkspace::SelectNeighbour(Integer DX, Integer DY) {
  if (SelectionCount() != 1) return;
  TfrxComponent* s = AsComponent(FSelectedObjects->Items(0));
  if (!s) return;
  const TPageRect S = PageRectOf(s);
  const Extended big = 1e10L;
  TPageRect A{}, B{};
  if (DX > 0) {
    A = {S.L, S.T, big, S.B};
    B = {S.L, 0, big, big};
  } else if (DX < 0) {
    A = {-big, S.T, S.R, S.B};
    B = {0, 0, S.R, big};
  } else if (DY > 0) {
    A = {S.L, S.T, S.R, big};
    B = {0, S.T, big, big};
  } else if (DY < 0) {
    A = {S.L, -big, S.R, S.B};
    B = {0, 0, big, S.B};
  } else {
    return;
  }
  const Extended spread = Extended(Width()) + Height();
  Extended best = big;
  TfrxComponent* winner = nullptr;
  for (Integer i = 0; i < FObjects->Count(); ++i) {
    auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(FObjects->Items(i)));
    if (!c || c == s || c->Is<TfrxBand>()) continue;
    const TPageRect R = PageRectOf(c);
    Extended d0, d1, d2;
    if (DX != 0) {
      d0 = DX > 0 ? R.L - S.L : S.R - R.R;
      d1 = DX > 0 ? R.L - S.R : S.L - R.R;
      d2 = S.T >= R.T ? S.T - R.B : R.T - S.B;
    } else {
      d0 = DY > 0 ? R.T - S.T : S.B - R.B;
      d2 = DY > 0 ? R.T - S.B : S.T - R.B;
      d1 = S.L >= R.L ? S.L - R.R : R.L - S.R;
    }
    Extended score;
    if (Meets(R, A)) {
      // An object level with S (a caption laid over a header's frame) is beside it, not
      // ahead: taking it would swap the two on every press and never get past them.
      if (d0 <= 0) continue;
      score = d0;
    } else if (Meets(R, B) && (DX != 0 ? d2 <= d1 : d1 <= d2) && !(d1 == 0 && d2 == 0)) {
      score = std::sqrt(d1 * d1 + d2 * d2) * spread;
    } else {
      continue;
    }
    if (score < best) {
      best = score;
      winner = c;
    }
  }
  if (!winner) return;
  SelectOnly(winner);
  NotifyPosition(GetSelectionBounds());
  SelectionChanged();
}

void TfrxDesignerWorkspace::MoveToNeighbour(Integer DX, Integer DY) {
  if (SelectionCount() != 1) return;
  TfrxComponent* s = AsComponent(FSelectedObjects->Items(0));
  if (!s || (DX == 0 && DY == 0)) return;
  const TPageRect S = PageRectOf(s);
  const Extended big = 1e10L;
  TPageRect A;
  if (DX > 0) A = {S.L, S.T, big, S.B};
  else if (DX < 0) A = {-big, S.T, S.R, S.B};
  else if (DY > 0) A = {S.L, S.T, S.R, big};
  else A = {S.L, -big, S.R, S.B};
  Extended best = big;
  TfrxComponent* t = nullptr;
  for (Integer i = 0; i < FObjects->Count(); ++i) {
    auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(FObjects->Items(i)));
    if (!c || c == s || c->Is<TfrxBand>()) continue;
    const TPageRect R = PageRectOf(c);
    if (!Meets(R, A)) continue;
    // Only an object wholly ahead in that direction: one that overlaps S or lies behind it (a
    // line under a whole row) would move S backwards, off the band.
    const bool ahead = DX > 0 ? R.L >= S.R : DX < 0 ? R.R <= S.L : DY > 0 ? R.T >= S.B : R.B <= S.T;
    if (!ahead) continue;
    const Extended score = DX > 0 ? R.L - S.L : DX < 0 ? S.R - R.R : DY > 0 ? R.T - S.T : S.B - R.B;
    if (score < best) {
      best = score;
      t = c;
    }
  }
  if (!t) return;
  Extended gl = 0, gr = 0, gt = 0, gb = 0;
  auto* sm = ObjectAs<TfrxDMPMemoView>(s);
  auto* tm = ObjectAs<TfrxDMPMemoView>(t);
  if (sm && tm) {
    const TfrxFrameTypes sf = sm->Frame()->Typ(), tf = tm->Frame()->Typ();
    if (sf.Contains(ftLeft) || tf.Contains(ftRight)) gl = fr1CharX;
    if (sf.Contains(ftRight) || tf.Contains(ftLeft)) gr = fr1CharX;
    if (sf.Contains(ftTop) || tf.Contains(ftBottom)) gt = fr1CharY;
    if (sf.Contains(ftBottom) || tf.Contains(ftTop)) gb = fr1CharY;
  }
  if (DX > 0) s->SetLeft(t->Left() - s->Width() - gr);
  else if (DX < 0) s->SetLeft(t->Left() + t->Width() + gl);
  else if (DY > 0) s->SetTop(t->Top() - s->Height() - gb);
  else s->SetTop(t->Top() + t->Height() + gt);
  FModifyFlag = true;
  NotifyPosition(GetSelectionBounds());
  Invalidate();
}

void TfrxDesignerWorkspace::SelectNextObject() {
  if (SelectionCount() == 0) {
    // From the page (selected after the wizard or a click beside the bands) to the object at
    // its top left, so that the keyboard reaches the objects without the mouse.
    TfrxComponent* first = nullptr;
    for (Integer i = 0; i < FObjects->Count(); ++i) {
      auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FObjects->Items(i)));
      if (!v) continue;
      if (!first || v->AbsTop() < first->AbsTop() || (v->AbsTop() == first->AbsTop() && v->AbsLeft() < first->AbsLeft()))
        first = v;
    }
    if (!first) return;
    SelectOnly(first);
  } else if (SelectionCount() != 1) {
    return;
  } else if (TfrxComponent* c = AsComponent(FSelectedObjects->Items(0)); !c) {
    return;
  } else if (auto* b = ObjectAs<TfrxBand>(c)) {
    if (b->Objects()->Count() > 0) SelectOnly(static_cast<TObject*>(b->Objects()->Items(0)));
  } else if (c->Is<TfrxView>() && c->Parent()) {
    TList* list = c->Parent()->Objects();
    const Integer i = list->IndexOf(c);
    if (i >= 0 && list->Count() > 0) SelectOnly(static_cast<TObject*>(list->Items((i + 1) % list->Count())));
  }
  NotifyPosition(GetSelectionBounds());
  SelectionChanged();
}

// ---------------------------------------------------------------------------------------------
// TInplaceMemo

FENWIC_IMPLEMENT_CLASS(TInplaceMemo, TUnicodeMemo)

TInplaceMemo::TInplaceMemo(TfrxDesignerWorkspace* AOwner) : TUnicodeMemo(AOwner), FDesigner(AOwner) {
  SetVisible(false);
  SetParent(AOwner);
  SetWordWrap(false);
  OnChange = [this](TObject* Sender) { AutoGrow(Sender); };
}

void TInplaceMemo::Edit(TfrxCustomMemoView* c) {
  if (!c) return;
  FObject = c;
  String text = c->Text();
  if (!text.empty() && text.back() == u'\n') {
    text.pop_back();
    if (!text.empty() && text.back() == u'\r') text.pop_back();
  }
  SetText(text);
  const Extended s = FDesigner->Scale();
  const Integer w = frxRoundPx(c->Width() * s + 1), h = frxRoundPx(c->Height() * s + 1);
  SetBounds(frxRoundPx(c->AbsLeft() * s), frxRoundPx(c->AbsTop() * s), w, h);
  FOriginalSize.cx = w;
  FOriginalSize.cy = h;
  Font()->Assign(c->Font());
  Font()->SetHeight(frxRoundPx(c->Font()->Height() * s));
  // A transparent object is edited on white.
  SetColor(c->Color() == TColor(0x1FFFFFFF) ? clWhite : c->Color());
  SetBorderStyle(bsNone);
  SetModified(false);
  SetVisible(true);
  if (CanFocus()) SetFocus();
  SelectAll();
}

void TInplaceMemo::AutoGrow(TObject*) {
  if (!FObject) return;
  // The text is read once and split here: the memo's line list reads the whole text again on
  // every Count and Strings call, which made growing quadratic in the number of lines.
  TStringList lines;
  lines.SetText(Text());
  const Integer fh = Font()->Height();
  const Int64 needH = Int64(lines.Count()) * (3 - fh) + 4;
  if (needH > Int64(Height()) - fh) SetHeight(Integer(std::min<Int64>(needH, MaxControlExtent)));
  TCanvas* cv = FDesigner->Canvas();
  cv->Font()->Assign(Font());
  Integer needW = Width();
  for (Integer i = 0; i < lines.Count(); ++i) needW = std::max(needW, cv->TextWidth(lines.Strings(i)) + 6);
  if (needW > Width()) SetWidth(std::min<Integer>(needW, MaxControlExtent));
}

void TInplaceMemo::EditDone() {
  // The keyboard that worked in the editor goes back to the surface (the scroll box around it
  // takes the surface's keys), not to whatever control comes next.
  const bool hadFocus = Focused();
  if (FObject && Modified()) {
    FObject->SetText(Text());
    const Extended s = FDesigner->Scale();
    if (Width() != FOriginalSize.cx) FObject->SetWidth((Width() + 5) / s);
    if (Height() != FOriginalSize.cy) FObject->SetHeight((Height() + 5) / s);
    FDesigner->FModifyFlag = true;
    FDesigner->DoModify();
  }
  FObject = nullptr;
  SetVisible(false);
  FDesigner->Invalidate();
  FDesigner->SetCursor(crDefault);
  if (hadFocus) {
    TWinControl* back = FDesigner->TabStop() ? static_cast<TWinControl*>(FDesigner) : FDesigner->Parent();
    if (back && back->CanFocus()) back->SetFocus();
  }
}

void TInplaceMemo::Forget() {
  FObject = nullptr;
  SetVisible(false);
}

void TInplaceMemo::KeyPress(Char& Key) {
  TUnicodeMemo::KeyPress(Key);
  if (Key == Char(27) && FObject) {
    SetModified(false);
    EditDone();
  }
}

void TInplaceMemo::KeyDown(Word& Key, TShiftState Shift) {
  TUnicodeMemo::KeyDown(Key, Shift);
  // Escape reaches the key press only when the toolkit makes a character of it.
  if (Key == VK_ESCAPE && FObject) {
    SetModified(false);
    EditDone();
  }
}

void TInplaceMemo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TUnicodeMemo::MouseDown(Button, Shift, X, Y);
  if (FObject) EditDone();
}
