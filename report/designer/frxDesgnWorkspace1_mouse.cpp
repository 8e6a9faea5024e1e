// The designer's design surface: the press, move and release of the tools (hand, zoom, text,
// format painter), page guides under the mouse and dragged, and the field drop-down of text
// objects in data bands.
#include <algorithm>
#include <cmath>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxDesgnWorkspace1_impl.h"
#include "report/designer/frxPopupForm.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"

using namespace frxWorkspace1;
using M1 = TfrxDesignMode1;

namespace {

// Turns mouse presses, moves and releases into the work of the active tool, which each handler
// asks ActiveTool for. A press sets FMode1 and the start of the drag, moves update it, and the
// release carries out the zoom, text or format action; what the tools don't finish themselves goes
// to the base class. Hovering prepares the next press: over a page guide it leaves dmMoveGuide,
// FGuide and the cursor shape for the drag and the release, and elsewhere it picks FMemo, the text
// object whose button opens the field list.
TfrxRect Normalized(TfrxRect R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}

// Whether C meets the page rectangle (L, T, R, B): its left edge relative to its parent, as
// the tools test it, and its absolute top.
bool Meets(TfrxComponent* C, Extended L, Extended T, Extended R, Extended B) {
  const Extended top = C->AbsTop();
  // The edges are inclusive, so a click, whose rectangle has no size, still meets the object under
  // it.
  return C->Left() <= R && C->Left() + C->Width() >= L && top <= B && top + C->Height() >= T;
}

// Only the direct parent counts: a text object inside another container, or in a data band without
// a data set, gives nil and so gets no drop-down.
TfrxDataSet* BandDataSet(TfrxComponent* M) {
  auto* band = M ? ObjectAs<TfrxDataBand>(M->Parent()) : nullptr;
  return band ? band->DataSet() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Press

void TDesignerWorkspace::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FDisableUpdate) return;
  switch (ActiveTool()) {
    case dtHand:
      FMode1 = M1::dmNone;
      FMouseDown = true;
      FHandX = X;
      FHandY = Y;
      return;
    case dtZoom:
    case dtText:
      // The rectangle is kept in client pixels and starts empty at the press; the releases tell a
      // click from a drag by its size.
      FMode1 = M1::dmSelectionRect;
      FSelectionRect = MakeFloatRect(X, Y, X, Y);
      break;
    case dtFormat:
      // Returns before the base class sees the press, so the selection stays as it is: its first
      // object is the source FormatRelease copies from.
      FMode1 = M1::dmNone;
      return;
    default: break;
  }

  // The field drop-down button.
  if (FMode == TfrxDesignMode::dmSelect && FMemo && FDesigner && FDesigner->DropFields()) {
    const Extended px = X / FScale, py = Y / FScale;
    const Extended r = FMemo->Left() + FMemo->Width(), t = FMemo->AbsTop();
    // The button is a square of 16 page units in the top right corner: for an object at left 100,
    // top 50 and 80 wide it spans 164 to 180 across and 50 to 66 down.
    if (px >= r - 16 && px <= r && py >= t && py <= t + 16) {
      FMode1 = M1::dmNone;
      FMouseDown = false;
      // The press that closed the list (by deactivating it) does not open it again.
      if (!FPopupFormVisible && !frxPopupJustClosed(frxPopupTickCount ? frxPopupTickCount() : GetTickCount()))
        OpenFieldDropDown();
      return;
    }
  }

  // A right press of the zoom tool starts nothing in the base class; ZoomRelease does its work by
  // zooming out.
  if (!(Button == mbRight && ActiveTool() == dtZoom)) TfrxDesignerWorkspace::MouseDown(Button, Shift, X, Y);
  CopyObjectsToGuideObjects();
}

// ---------------------------------------------------------------------------------------------
// The field drop-down

void TDesignerWorkspace::OpenFieldDropDown() {
  if (!FMemo) return;
  if (FPopupForm) {
    // Release destroys the old form later. Its handler is taken off first, or it would then clear
    // the pointers to the new form and list.
    FPopupForm->OnDestroy = nullptr;
    FPopupForm->Release();
  }
  FPopupForm = new TfrxPopupForm(this);
  // The list box is owned by the form and goes with it, so both pointers are cleared together
  // however the form ends.
  FPopupForm->OnDestroy = [this](TObject*) {
    FPopupForm = nullptr;
    FListBox = nullptr;
    FPopupFormVisible = false;
  };
  FListBox = new TListBox(FPopupForm);
  FListBox->SetParent(FPopupForm);
  FListBox->SetBorderStyle(bsNone);
  FListBox->SetAlign(alClient);
  FListBox->SetStyle(lbOwnerDrawFixed);
  FListBox->SetItemHeight(16);
  FListBox->OnDrawItem = [this](TWinControl*, Integer Index, TRect R, TOwnerDrawState) { FieldListDrawItem(Index, R); };
  FListBox->OnClick = [this](TObject* Sender) { FieldListClick(Sender); };

  const Integer y = frxRoundPx(FMemo->AbsTop() * FScale) + 18;
  const Integer r = frxRoundPx((FMemo->Left() + FMemo->Width()) * FScale);
  // Aligns the right edge of the 140 pixel list with the object's, but not left of the surface: a
  // right edge at 270 gives 130, one at 90 gives 0.
  const Integer x = std::max(0, r - 140);
  const TPoint p = ClientToScreen(Point(x, y));
  FPopupForm->SetBounds(p.X, p.Y, 140, 162);

  TfrxDataSet* ds = BandDataSet(FMemo);
  // The form was never shown, so FPopupFormVisible is still false, and its OnDestroy handler
  // clears the pointers.
  if (!ds) {
    FPopupForm->Release();
    return;
  }
  TStrings* items = FListBox->Items();
  items->BeginUpdate();
  try {
    ds->GetFieldList(items);
  } catch (const Exception&) {
    items->Clear();
  }
  items->EndUpdate();
  FListBox->SetItemIndex(items->IndexOf(FMemo->DataField()));
  FPopupForm->Show();
  FPopupFormVisible = true;
}

void TDesignerWorkspace::FieldListDrawItem(Integer Index, const TRect& R) {
  if (!FListBox) return;
  TCanvas* c = FListBox->Canvas();
  c->FillRect(R);
  GetResourceTable()->MainButtonImages()->Draw(c, R.Left, R.Top, 54);
  if (Index >= 0 && Index < FListBox->Items()->Count())
    c->TextOut(R.Left + 20, R.Top + 1, FListBox->Items()->Strings(Index));
}

void TDesignerWorkspace::FieldListClick(TObject*) {
  if (!FListBox) return;
  const Integer i = FListBox->ItemIndex();
  if (i < 0 || i >= FListBox->Items()->Count()) return;
  // The name is taken out before the form is released, as the items belong to the list box on it.
  const String field = FListBox->Items()->Strings(i);
  if (FMemo) {
    FMemo->SetDataSet(BandDataSet(FMemo));
    FMemo->SetDataField(field);
  }
  TfrxPopupForm* form = FPopupForm;
  form->Hide();
  // Release rather than delete: the click being handled comes from a list box that the form owns.
  form->Release();
  FPopupFormVisible = false;
  FModifyFlag = true;
  DoModify();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Move

void TDesignerWorkspace::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FDisableUpdate) return;
  TfrxDesignerWorkspace::MouseMove(Shift, X, Y);
  // Set after the base class has handled the move, so that the tool's cursor replaces whatever it
  // chose.
  switch (ActiveTool()) {
    case dtHand: SetCursor(crHand); break;
    case dtZoom: SetCursor(crZoom); break;
    case dtText: SetCursor(crIBeam); break;
    case dtFormat: SetCursor(crFormat); break;
    default: break;
  }

  // The hand scrolls the view.
  if (ActiveTool() == dtHand && FMouseDown) {
    if (auto* sb = ObjectAs<TScrollingWinControl>(Parent())) {
      const Integer dx = X - FHandX, dy = Y - FHandY;
      TControlScrollBar* h = sb->HorzScrollBar();
      TControlScrollBar* v = sb->VertScrollBar();
      const Integer oldH = h->Position(), oldV = v->Position();
      h->SetPosition(oldH - dx);
      v->SetPosition(oldV - dy);
      // X is relative to the surface, which scrolls along with the view. Pressed at 200 and moved
      // to 190, the view scrolls by 10 and the pointer is over 200 again, so the anchor must stay.
      // Only a bar that did not move, as at its end, takes the new point, so that turning back
      // scrolls at once.
      if (h->Position() == oldH) FHandX = X;
      if (v->Position() == oldV) FHandY = Y;
    }
    return;
  }

  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  const Extended px = X / FScale, py = Y / FScale;

  // Page guides and the drop-down candidate under the hovering mouse.
  if (!FMouseDown && FMode == TfrxDesignMode::dmSelect && (FMode1 == M1::dmNone || FMode1 == M1::dmMoveGuide) &&
      !FPopupFormVisible) {
    // Drops the last hover's result first, so that moving off a guide ends the guide mode.
    if (FMode1 == M1::dmMoveGuide) FMode1 = M1::dmNone;
    if (rp && FShowGuides) {
      TStrings* hg = rp->HGuides();
      for (Integer i = 0; i < hg->Count(); ++i) {
        const auto g = GuideValue(hg->Strings(i));
        // Less than 5 page units away counts as a hit. The loops don't stop at a hit, so the last
        // match wins, and where guides cross it is the vertical one.
        if (g && *g - 5 < py && py < *g + 5) {
          FMode1 = M1::dmMoveGuide;
          SetCursor(crVSplit);
          FGuide = i;
        }
      }
      TStrings* vg = rp->VGuides();
      for (Integer i = 0; i < vg->Count(); ++i) {
        const auto g = GuideValue(vg->Strings(i));
        if (g && *g - 5 < px && px < *g + 5) {
          FMode1 = M1::dmMoveGuide;
          // The cursor also records which list FGuide indexes: the drag and the release take
          // crHSplit as a vertical guide and any other cursor as a horizontal one.
          SetCursor(crHSplit);
          FGuide = i;
        }
      }
    }
    if (FMode1 == M1::dmNone && FObjects) {
      TfrxMemoView* candidate = nullptr;
      // Runs from the last object to the first and stops at the first match. Objects whose band
      // has no data set, or one without readable fields, are passed over.
      for (Integer i = FObjects->Count() - 1; i >= 0 && !candidate; --i) {
        auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(FObjects->Items(i)));
        if (!m || !(m->Left() <= px && px <= m->Left() + m->Width() - 4)) continue;
        const Extended t = m->AbsTop();
        if (!(t <= py && py <= t + m->Height())) continue;
        TfrxDataSet* ds = BandDataSet(m);
        if (!ds) continue;
        Integer fields = 0;
        try {
          fields = ds->FieldsCount();
        } catch (const Exception&) {
          fields = 0;
        }
        if (fields >= 1) candidate = m;
      }
      // Repaints only when the button moves to another object or goes away, not on every mouse
      // move.
      if (candidate != FMemo) {
        SetDropDownMemo(candidate);
        Invalidate();
      }
    }
  }

  // Dragging a page guide.
  if (FMouseDown && FMode1 == M1::dmMoveGuide && rp) {
    const bool vertical = Cursor() == crHSplit;
    TStrings* list = vertical ? rp->VGuides() : rp->HGuides();
    if (FGuide < 0 || FGuide >= list->Count()) return;
    const auto g = GuideValue(list->Strings(FGuide));
    if (!g) return;
    Extended dx = vertical ? px - FLastMousePointX : 0, dy = vertical ? 0 : py - FLastMousePointY;
    bool apply = true;
    if (FGridAlign && FGridX > 0 && FGridY > 0) {
      // With the grid on, the guide moves by whole steps and keeps its offset: a drag of 27 with a
      // grid of 10 takes a guide from 103 to 123. The last mouse point advances by the 20 applied,
      // so the other 7 count towards the next step.
      apply = std::fabs(dx) >= FGridX || std::fabs(dy) >= FGridY;
      dx = std::trunc(dx / FGridX) * FGridX;
      dy = std::trunc(dy / FGridY) * FGridY;
    }
    if (apply && std::isfinite(dx) && std::isfinite(dy)) {
      FModifyFlag = true;
      list->SetStrings(FGuide, GuideText(frxRoundTo8HalfEven(*g + (vertical ? dx : dy))));
      FLastMousePointX += dx;
      FLastMousePointY += dy;
      Invalidate();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Release

void TDesignerWorkspace::ZoomRelease(TMouseButton Button) {
  FMode1 = M1::dmNone;
  RemoveOverlays(0);
  const TfrxRect b = Normalized(FSelectionRect);
  // The selection rectangle is in pixels of the old scale, so this value is still needed after
  // setScale to turn it into page units.
  const Extended old = FScale;
  auto* sb = ObjectAs<TScrollingWinControl>(Parent());
  TWinControl* parent = Parent();
  const Integer cw = parent ? parent->ClientWidth() : Width(), ch = parent ? parent->ClientHeight() : Height();
  const Extended W = cw - 16, H = ch - 16;
  auto setScale = [&](Extended S) {
    if (FDesigner) FDesigner->SetScale(S);
    else SetScale(S);
  };
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  const Extended lm = rp ? rp->LeftMargin() * fr01cm : 0, tm = rp ? rp->TopMargin() * fr01cm : 0;
  const Extended bw = b.Right - b.Left, bh = b.Bottom - b.Top;
  if (bw > 5 && bh > 5) {
    if (W <= 0 || H <= 0) return;
    // The side that needs more room decides, so the whole rectangle fits: in a usable area of 800
    // by 600, a rectangle of 200 by 100 at scale 1 gives 4 by its width.
    setScale(bw / W >= bh / H ? W / bw * old : H / bh * old);
    if (sb) {
      sb->HorzScrollBar()->SetPosition(frxRoundPx((b.Left / old + lm) * FScale));
      sb->VertScrollBar()->SetPosition(frxRoundPx((b.Top / old + tm) * FScale));
    }
  } else {
    Extended s = old;
    // A left click goes up by 1 from scale 1 on and by 0.25 below it. Other buttons go down by 1
    // from 2 on and by 0.25 above 0.4, so 2 gives 1, 1 gives 0.75, and 0.25 stays.
    if (Button == mbLeft) s += s >= 1 ? 1 : 0.25;
    else if (s >= 2) s -= 1;
    else if (s > 0.4) s -= 0.25;
    else return;
    setScale(s);
    if (sb) {
      // Brings the clicked point to the middle of the view: without a margin, pixel 300 at scale 1
      // lies at 600 at scale 2, and in a view 800 wide the bar goes to 200.
      sb->HorzScrollBar()->SetPosition(frxRoundPx((b.Left / old + lm) * FScale - cw * 0.5));
      sb->VertScrollBar()->SetPosition(frxRoundPx((b.Top / old + tm) * FScale - ch * 0.5));
    }
  }
}

void TDesignerWorkspace::TextRelease() {
  FMode1 = M1::dmNone;
  // MouseUp returns right after this method without calling the base class, so the press state,
  // mode and overlays are reset here.
  FMouseDown = false;
  RemoveOverlays(0);
  const TfrxRect b = Normalized(FSelectionRect);
  // Ends an edit still open before the search below chooses the next object to edit.
  if (FInplaceMemo && FInplaceMemo->Visible()) FInplaceMemo->EditDone();
  FInplaceObject = nullptr;
  if (!FObjects || !FSelectedObjects) return;
  if (b.Right - b.Left >= 5 && b.Bottom - b.Top >= 5) {
    Extended l = b.Left / FScale, t = b.Top / FScale, r = b.Right / FScale, bt = b.Bottom / FScale;
    if (FGridAlign && FGridX > 0 && FGridY > 0) {
      // The edges are snapped, not the size: with a grid of 10, edges at 13 and 58 become 10 and
      // 50 and give a width of 40.
      l = std::trunc(l / FGridX) * FGridX;
      r = std::trunc(r / FGridX) * FGridX;
      t = std::trunc(t / FGridY) * FGridY;
      bt = std::trunc(bt / FGridY) * FGridY;
    }
    FInsertion.Left = l;
    FInsertion.Top = t;
    FInsertion.Width = r - l;
    FInsertion.Height = bt - t;
    FInsertion.ComponentClass =
        FPage && FPage->Is<TfrxDMPPage>() ? TfrxDMPMemoView::StaticClass() : TfrxMemoView::StaticClass();
    if (OnInsert) OnInsert(this);
    // The text tool arms nothing: the insertion it described is done.
    if (FMode != TfrxDesignMode::dmInsert) FInsertion.ComponentClass = nullptr;
    AdjustBands(true);
    // The object to edit is looked up in the selection, as OnInsert returns nothing.
    if (FSelectedObjects->Count() > 0) {
      auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(FSelectedObjects->Items(0)));
      if (CanEditInPlace(m)) FInplaceObject = m;
    }
  } else {
    const Extended l = b.Left / FScale, t = b.Top / FScale, r = b.Right / FScale, bt = b.Bottom / FScale;
    for (Integer i = FObjects->Count() - 1; i >= 0; --i) {
      auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(FObjects->Items(i)));
      if (!m || !Meets(m, l, t, r, bt)) continue;
      // A text object that may not be edited stops the search: nothing hidden under it opens.
      if (CanEditInPlace(m)) FInplaceObject = m;
      break;
    }
  }
  if (FInplaceObject) {
    SelectOnly(FInplaceObject);
    SelectionChanged();
    FInplaceMemo->Edit(FInplaceObject);
  }
}

void TDesignerWorkspace::FormatRelease(Integer X, Integer Y) {
  if (!FObjects || !FSelectedObjects || FSelectedObjects->Count() == 0) return;
  // The formatting comes from a text object only: another first object has none to give.
  auto* source = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(FSelectedObjects->Items(0)));
  if (!source) return;
  const Extended l = X / FScale, t = Y / FScale, r = (X + 1) / FScale, b = (Y + 1) / FScale;
  for (Integer i = FObjects->Count() - 1; i >= 0; --i) {
    auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(FObjects->Items(i)));
    // The source itself and objects that may not be modified are passed over, so a text object
    // beneath them can still take the format.
    if (!m || m == source || m->Restrictions().Contains(rfDontModify) || !Meets(m, l, t, r, b)) continue;
    m->SetColor(source->Color());
    m->SetFont(source->Font());
    m->SetFrame(source->Frame());
    m->SetBrushStyle(source->BrushStyle());
    m->SetHAlign(source->HAlign());
    m->SetVAlign(source->VAlign());
    FModifyFlag = true;
    // One release formats one object; the selection is left alone, so the same source serves the
    // next click.
    break;
  }
  DoModify();
  Invalidate();
}

void TDesignerWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FDisableUpdate) return;
  // Read before FSimulateMove is cleared, as ActiveTool depends on it: a simulated move must end
  // as the select tool's.
  const TfrxDesignTool tool = ActiveTool();
  FSimulateMove = false;
  FVirtualGuideObjects->Clear();
  switch (tool) {
    case dtHand:
      FMouseDown = false;
      FMode1 = M1::dmNone;
      return;
    case dtZoom: ZoomRelease(Button); break;
    case dtText:
      if (FMouseDown) {
        TextRelease();
        return;
      }
      break;
    case dtFormat: FormatRelease(X, Y); return;
    default: break;
  }
  if (FMode1 == M1::dmMoveGuide) {
    if (auto* rp = ObjectAs<TfrxReportPage>(FPage)) {
      const bool vertical = Cursor() == crHSplit;
      TStrings* list = vertical ? rp->VGuides() : rp->HGuides();
      if (FGuide >= 0 && FGuide < list->Count()) {
        const auto g = GuideValue(list->Strings(FGuide));
        // The limit is in page units: a surface 900 pixels high at scale 1.5 gives 597, so a
        // horizontal guide below 3 or above 597 is deleted. An entry that is no number stays.
        const Extended limit = (vertical ? Width() : Height()) / FScale - 3;
        // A guide dragged onto the surface's edge goes.
        if (g && (*g < 3 || *g > limit)) {
          list->Delete(FGuide);
          FModifyFlag = true;
        }
      }
    }
    Invalidate();
  }
  TfrxDesignerWorkspace::MouseUp(Button, Shift, X, Y);
}
