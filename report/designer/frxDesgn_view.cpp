// The designer window's view settings: units, scale and the zoom box, grid and ruler setters,
// unit conversions, the status bar, positions, ruler offsets, the mouse wheel, the clipboard
// poll and the page tabs.
#include <algorithm>
#include <cmath>

#include "platform/ui/Clipbrd.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "script/fs_itools.h"

namespace {

// False for NaN and infinities. The test is made on a double, so an Extended too large for that
// type counts as not finite as well. The setters below use it because a plain comparison such as
// Value <= 0 is false for NaN and would let it through.
bool Finite(Extended V) { return std::isfinite(static_cast<double>(V)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Units and scale

void TfrxDesignerForm::SetUnits(TfrxDesignerUnits Value) {
  // FUnits changes first, since the position and conversion methods read it, and the selection
  // handler at the end must already find the new units. The grid step is worked out in pixels:
  // FGridSize1 counts centimetres, FGridSize2 inches and FGridSize3 pixels, so 0.1 in inches gives
  // 96 * 0.1 = 9.6 pixels. In characters the step is one character cell, with its own width and
  // height.
  FUnits = Value;
  TfrxResources* res = GetResourceTable();
  String key;
  TfrxGridType grid = gt1cm;
  Extended gx = 0, gy = 0;
  TfrxRulerUnits ru = ruCM;
  switch (Value) {
    case duCM: key = u"dsCm"; grid = gt1cm; gx = gy = FGridSize1 * fr01cm * 10; ru = ruCM; break;
    case duInches: key = u"dsInch"; grid = gt1in; gx = gy = 96 * FGridSize2; ru = ruInches; break;
    case duPixels: key = u"dsPix"; grid = gt1pt; gx = gy = FGridSize3; ru = ruPixels; break;
    case duChars: key = u"dsChars"; grid = gtChar; gx = fr1CharX; gy = fr1CharY; ru = ruChars; break;
  }
  if (StatusBar && StatusBar->PanelCount() > 0) StatusBar->Panels(0)->SetText(res->Get(key));
  if (TopRuler) TopRuler->SetUnits(ru);
  if (LeftRuler) LeftRuler->SetUnits(ru);
  if (FWorkspace) {
    FWorkspace->SetGridType(grid);
    FWorkspace->SetGridX(gx);
    FWorkspace->SetGridY(gy);
    FWorkspace->AdjustBands(true);
  }
  if (SelectedObjects()->Count() > 0) OnSelectionChanged(this);
}

// Value is a factor, not a percentage: 1 is 100%. The result stays above 0 and at most 20, so a
// typed 5000% arrives as 50 and becomes 20.
void TfrxDesignerForm::SetScale(Extended Value) {
  // A scale at or below 0, or no number at all (a typed "-50", a damaged option), would give
  // negative or undefined sizes: it becomes 1.
  if (!Finite(Value) || Value <= 0) Value = 1;
  if (Value > 20) Value = 20;
  // Automatic scrolling stays off while the rulers, the workspace and the page dimensions change,
  // and comes back on once all of them have the new scale.
  if (ScrollBox) ScrollBox->SetAutoScroll(false);
  FScale = Value;
  if (TopRuler) TopRuler->SetScale(Value);
  if (LeftRuler) LeftRuler->SetScale(Value);
  if (FWorkspace) FWorkspace->SetScale(Value);
  UpdateScaleText();
  SetPageDimensions();
  if (ScrollBox) ScrollBox->SetAutoScroll(true);
}

// Writes the scale in force back to the zoom box, so 1.5 reads 150%. This also replaces a typed
// value that SetScale has limited or ScaleCBClick has rejected.
void TfrxDesignerForm::UpdateScaleText() {
  if (ScaleCB) ScaleCB->SetText(IntToStr(frxRound(FScale * 100)) + u"%");
}

// Turns the chosen or typed zoom into a percentage text, then parses it and passes it to SetScale
// as a factor. Items 6 and 7 are computed from the paper size and the scroll box; other entries,
// and these two when the page is no report page, are read from the box's text.
void TfrxDesignerForm::ScaleCBClick(TObject*) {
  if (!ScaleCB) return;
  const Integer idx = ScaleCB->ItemIndex();
  String s;
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  if ((idx == 6 || idx == 7) && rp && ScrollBox) {
    // The paper size is in millimetres and becomes pixels at 96 per inch: 210 mm gives 793.7,
    // rounded to 794. The clamp keeps the value within what an Integer can hold, and a size that
    // is not finite counts as 0, which leaves the text empty and the zoom unchanged.
    const Extended pw = rp->PaperWidth() * 96 / 25.4L;
    const Integer w = frxRound(Finite(pw) ? std::clamp<Extended>(pw, 0, 1e6) : 0);
    const Extended ph = rp->PaperHeight() * 96 / 25.4L;
    const Integer h = frxRound(Finite(ph) ? std::clamp<Extended>(ph, 0, 1e6) : 0);
    // Item 6 fits the paper's width, less a margin of 40 pixels: a box 834 wide and paper of 794
    // give 100%.
    if (idx == 6) {
      if (w > 0) s = IntToStr(frxRound(Extended(ScrollBox->Width() - 40) / w * 100));
    } else if (w > 0 && h > 0) {
      // Item 7 fits the whole page, so the smaller of the two ratios wins. With paper of 794 by
      // 1123 in a box of 834 by 582, the width allows 103% and the height 50%, and 50 is taken.
      s = IntToStr(std::min(frxRound(Extended(ScrollBox->Width() - 20) / w * 100),
                            frxRound(Extended(ScrollBox->Height() - 20) / h * 100)));
    }
  } else {
    s = ScaleCB->Text();
  }
  // The percent sign becomes a blank and all blanks are then removed, so "150 %" is parsed as
  // "150".
  const auto pct = s.find(u'%');
  if (pct != String::npos) s[pct] = u' ';
  s.erase(std::remove(s.begin(), s.end(), u' '), s.end());
  if (s.empty()) return;
  // A text that is no number leaves the zoom as it is and shows it again.
  Extended z = 0;
  try {
    z = TextToNumber(s);
  } catch (const EConvertError&) {
    UpdateScaleText();
    return;
  }
  SetScale(z / 100);
  if (ScrollBox && ScrollBox->CanFocus()) ScrollBox->SetFocus();
}

// ---------------------------------------------------------------------------------------
// The other setters

void TfrxDesignerForm::SetShowGrid(bool Value) {
  FShowGrid = Value;
  if (ShowGridB) ShowGridB->SetDown(Value);
  if (FWorkspace) FWorkspace->SetShowGrid(Value);
}

void TfrxDesignerForm::SetGridAlign(bool Value) {
  FGridAlign = Value;
  if (AlignToGridB) AlignToGridB->SetDown(Value);
  if (FWorkspace) FWorkspace->SetGridAlign(Value);
}

void TfrxDesignerForm::SetShowRulers(bool Value) {
  FShowRulers = Value;
  if (TopRuler) TopRuler->SetVisible(Value);
  if (LeftRuler) LeftRuler->SetVisible(Value);
  if (ShowRulersCmd) ShowRulersCmd->SetChecked(Value);
}

void TfrxDesignerForm::SetShowGuides(bool Value) {
  FShowGuides = Value;
  if (FWorkspace) FWorkspace->SetShowGuides(Value);
  if (ShowGuidesCmd) ShowGuidesCmd->SetChecked(Value);
}

void TfrxDesignerForm::SetToolsColor(TColor Value) {
  FToolsColor = Value;
  if (FInspector) FInspector->SetColor(Value);
  if (FDataTree) FDataTree->SetColor_(Value);
  if (FReportTree) FReportTree->SetColor_(Value);
}

// The colour is remembered in any case, but a dialog page on show keeps its own background.
void TfrxDesignerForm::SetWorkspaceColor(TColor Value) {
  FWorkspaceColor = Value;
  if (FWorkspace && !ObjectAs<TfrxDialogPage>(FPage)) FWorkspace->SetColor(Value);
}

// A value that is zero, negative or not finite is dropped and the previous step stays. The setter
// does not touch the workspace: the step reaches it when SetUnits runs, so a change made while the
// page is on show needs that call after it. The next two setters work the same way for inches and
// pixels.
void TfrxDesignerForm::SetGridSize1(Extended Value) {
  if (Finite(Value) && Value > 0) FGridSize1 = Value;
}
void TfrxDesignerForm::SetGridSize2(Extended Value) {
  if (Finite(Value) && Value > 0) FGridSize2 = Value;
}
void TfrxDesignerForm::SetGridSize3(Extended Value) {
  if (Finite(Value) && Value > 0) FGridSize3 = Value;
}
void TfrxDesignerForm::SetGridSize4(Extended Value) {
  if (Finite(Value) && Value > 0) FGridSize4 = Value;
}

// ---------------------------------------------------------------------------------------
// Unit conversions

Extended TfrxDesignerForm::mmToUnits(bool X, Extended Value) const {
  switch (FUnits) {
    case duCM: return Value / 10;
    case duInches: return Value / 25.4L;
    case duPixels: return Value * 96 / 25.4L;
    case duChars: return frxRound(Value * fr01cm / (X ? fr1CharX : fr1CharY));
  }
  return Value;
}

// The reverse of mmToUnits. In characters the value is rounded to whole cells first, so a length
// that went through mmToUnits may come back as the nearest multiple of the cell size.
Extended TfrxDesignerForm::UnitsTomm(bool X, Extended Value) const {
  switch (FUnits) {
    case duCM: return Value * 10;
    case duInches: return Value * 25.4L;
    case duPixels: return Value / 96 * 25.4L;
    case duChars: return Extended(frxRound(Value)) * (X ? fr1CharX : fr1CharY) / fr01cm;
  }
  return Value;
}

// The size is in pixels whatever the units, chosen to be round in the current ones: 2.5 by 0.5 cm,
// 1 by 0.2 inch (96 by 19.2), 80 by 16 pixels, or ten characters on one line.
TfrxPoint TfrxDesignerForm::GetDefaultObjectSize() const {
  TfrxPoint p;
  switch (FUnits) {
    case duCM: p.X = fr01cm * 10 * 2.5L; p.Y = fr01cm * 10 * 0.5L; break;
    case duInches: p.X = 96; p.Y = 19.2L; break;
    case duPixels: p.X = 80; p.Y = 16; break;
    case duChars: p.X = fr1CharX * 10; p.Y = fr1CharY; break;
  }
  return p;
}

// ---------------------------------------------------------------------------------------
// Status bar and positions

void TfrxDesignerForm::StatusBarMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer) {
  // The double-click event carries no position, so the press before it records whether the mouse
  // was over the first panel, the one that shows the units.
  FUnitsDblClicked = StatusBar && StatusBar->PanelCount() > 0 && X < StatusBar->PanelRect(0).Right;
}

void TfrxDesignerForm::StatusBarDblClick(TObject*) {
  if (!FUnitsDblClicked) return;
  // The units are not switched by hand while the workspace has a dialog or character grid.
  // Otherwise a double click goes from centimetres to inches, to pixels and back to centimetres.
  if (FWorkspace && (FWorkspace->GridType() == gtDialog || FWorkspace->GridType() == gtChar)) return;
  TfrxDesignerUnits next = duCM;
  switch (FUnits) {
    case duCM: next = duInches; break;
    case duInches: next = duPixels; break;
    default: next = duCM; break;
  }
  SetUnits(next);
  // SetUnits leaves FOldUnits alone, so a choice made by the user is recorded here separately.
  FOldUnits = next;
}

// Paints the texts NotifyPosition has prepared, in the second panel alone. FCoord2 and FCoord3
// share the same part of the panel, which works because NotifyPosition fills at most one of them
// at a time.
void TfrxDesignerForm::StatusBarDrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& R) {
  if (!Bar || !Panel || Panel->Index() != 1) return;
  TCanvas* c = Bar->Canvas();
  c->FillRect(R);
  TImageList* images = GetResourceTable()->MainButtonImages();
  if (!FCoord1.empty()) {
    if (images) images->Draw(c, R.Left + 2, R.Top - 1, 62);
    c->TextOut(R.Left + 20, R.Top + 1, FCoord1);
  }
  if (!FCoord2.empty()) {
    if (images) images->Draw(c, R.Left + 110, R.Top - 1, 63);
    c->TextOut(R.Left + 130, R.Top + 1, FCoord2);
  }
  if (!FCoord3.empty()) c->TextOut(R.Left + 110, R.Top + 1, FCoord3);
}

void TfrxDesignerForm::NotifyPosition(const TfrxRect& ARect) {
  if (!FWorkspace) return;
  const TfrxDesignMode1 mode = FWorkspace->Mode();
  // The factors turn pixels into the current units: a Left of 48 shows as 0.5 in inches.
  // Characters need two factors because a cell is not measured alike in both directions.
  Extended fx = 1, fy = 1;
  switch (FUnits) {
    case duCM: fx = fy = 1 / (fr01cm * 10); break;
    case duInches: fx = fy = 1.0L / 96; break;
    case duPixels: fx = fy = 1; break;
    case duChars: fx = 1 / fr1CharX; fy = 1 / fr1CharY; break;
  }
  // Left, Top, Width and Height are held in the rectangle's four fields.
  Extended l = ARect.Left * fx, t = ARect.Top * fy, w = ARect.Right, h = ARect.Bottom;
  // While scaling, the last two fields are ratios and not lengths, so they must not be converted;
  // 1.5 is shown below as 150 after a percent sign.
  if (mode != TfrxDesignMode1::dmScale) {
    w = w * fx;
    h = h * fy;
  }
  if (FUnits == duChars) {
    l = frxRound(l);
    t = frxRound(t);
    w = frxRound(w);
    h = frxRound(h);
  }
  FCoord1.clear();
  FCoord2.clear();
  FCoord3.clear();
  auto two = [](Extended a, Extended b) { return Format(u"%f; %f", {a, b}); };
  if (FWorkspace->IsMouseDown() || mode == TfrxDesignMode1::dmInsertObject) {
    switch (mode) {
      case TfrxDesignMode1::dmMove:
      case TfrxDesignMode1::dmSize:
      case TfrxDesignMode1::dmSizeBand:
      case TfrxDesignMode1::dmInsertObject:
      case TfrxDesignMode1::dmInsertLine:
        FCoord1 = two(l, t);
        FCoord2 = two(w, h);
        break;
      case TfrxDesignMode1::dmScale:
        FCoord1 = two(l, t);
        FCoord3 = Format(u"%s%f; %s%f", {String(u"%"), w * 100, String(u"%"), h * 100});
        break;
      default: break;
    }
  } else {
    FCoord1 = two(l, t);
    // With the page itself as the first selected object, the position is shown without a size. The
    // count is tested first, so Items(0) is not asked of an empty selection.
    const bool pageSelected =
        SelectedObjects()->Count() > 0 && SelectedObjects()->Items(0) == static_cast<void*>(FPage);
    if (!pageSelected) FCoord2 = two(w, h);
  }
  // The rulers get the unconverted position, since they have their own units and scale from
  // SetUnits and SetScale.
  if (LeftRuler) LeftRuler->SetPosition(ARect.Top);
  if (TopRuler) TopRuler->SetPosition(ARect.Left);
  if (StatusBar) StatusBar->Invalidate();
}

// Lines the rulers up with the workspace, whose Left and Top go negative once it is scrolled. With
// Left at -120 the top ruler begins at its pixel 120 right at the box's edge; with Left at 10 and
// the box at 30 it begins at 0, moved in by 42.
void TfrxDesignerForm::UpdateRulerOffsets() {
  if (!FWorkspace || !ScrollBox) return;
  const Integer l = FWorkspace->Left();
  const Integer t = FWorkspace->Top();
  if (TopRuler) {
    if (l < 0) {
      TopRuler->SetOffset(ScrollBox->Left() + 2);
      TopRuler->SetStart(-l);
    } else {
      TopRuler->SetOffset(ScrollBox->Left() + l + 2);
      TopRuler->SetStart(0);
    }
  }
  if (LeftRuler) {
    if (t < 0) {
      LeftRuler->SetOffset(2);
      LeftRuler->SetStart(-t);
    } else {
      LeftRuler->SetOffset(t + 2);
      LeftRuler->SetStart(0);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Mouse wheel and the clipboard poll

bool TfrxDesignerForm::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (FPage && Shift.Contains(ssCtrl) && WheelDelta != 0) {
    // One wheel event changes the zoom by five percentage points, whatever the size of WheelDelta.
    // The lower limit of 0.3 applies to the wheel alone, so 0.32 goes down to 0.3 and not to 0.27;
    // the upper limit comes from SetScale.
    Extended s = FScale + (WheelDelta > 0 ? 0.05L : -0.05L);
    if (s < 0.3L) s = 0.3L;
    SetScale(s);
    if (ScrollBox && ScrollBox->CanFocus()) ScrollBox->SetFocus();
    return true;
  }
  return TfrxCustomDesigner::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TfrxDesignerForm::ScrollBoxMouseWheel(Integer WheelDelta) {
  if (!ScrollBox || WheelDelta == 0) return;
  TControlScrollBar* bar = ScrollBox->VertScrollBar();
  // A positive delta scrolls towards the top, by 16 for each event regardless of how large the
  // delta is.
  bar->SetPosition(bar->Position() + (WheelDelta > 0 ? -16 : 16));
}

void TfrxDesignerForm::TimerTimer(TObject*) {
  if (!PasteCmd) return;
  // On the code tab, where FPage is null, Paste is enabled without asking FClipboard, which is
  // consulted for pages.
  PasteCmd->SetEnabled((FClipboard && FClipboard->PasteAvailable()) || !FPage);
}

// ---------------------------------------------------------------------------------------
// Tabs

void TfrxDesignerForm::TabChange(TObject*, Integer, bool& AllowChange) {
  // During a debugger run only the window itself shows another page (the code window at
  // a stop, the page again at the end).
  if (IsPreviewDesigner() || (FScriptRunning && !FShowingPage)) {
    AllowChange = false;
    return;
  }
  // The tab index still names the tab being left. Without a tab set it is -1, which
  // StorePagePosition ignores.
  const Integer cur = FTabs ? FTabs->TabIndex() : -1;
  // On leaving the code tab, the code window's change mark is handed over to the designer and
  // cleared, so the same typing is not counted again at the next change of tab.
  if (cur == 0 && FCodeWindow && FCodeWindow->Modified()) {
    SetModified(true);
    FCodeWindow->SetModified(false);
  }
  StorePagePosition(cur);
}

void TfrxDesignerForm::TabSetClick(TObject*) {
  // A page shown by program set the tab itself: it is not shown a second time.
  if (FShowingPage || !FTabs) return;
  // Tab 0 is the code, tab 1 the data page and the report's other pages follow. Where the report's
  // restrictions forbid the first or second, the selection moves on to the next tab, if there is
  // one.
  const Integer t = FTabs->TabIndex();
  if (t == 0) {
    if (CheckOp(drDontEditReportScript)) SetPage(nullptr);
    else if (FTabs->Tabs()->Count() > 1) FTabs->SetTabIndex(1);
  } else if (t == 1) {
    if (CheckOp(drDontEditInternalDatasets)) ShowPageOfTab(1);
    else if (FTabs->Tabs()->Count() > 2) FTabs->SetTabIndex(2);
  } else if (t > 1) {
    ShowPageOfTab(t);
  }
}

void TfrxDesignerForm::SetTabIndexChecked(Integer Index) {
  if (FTabs) FTabs->SetTabIndex(Index);
}

void TfrxDesignerForm::TabMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button == mbRight) {
    const TPoint p = Mouse_CursorPos();
    if (TabPopup) TabPopup->Popup(p.X, p.Y);
  } else if (Button == mbLeft) {
    FMouseDown = true;
  }
}

// A left press only arms the drag and the first move starts it. The flag is cleared before
// BeginDrag so that one press starts one drag; releasing the button without moving clears it too.
void TfrxDesignerForm::TabMouseMove(TObject*, TShiftState, Integer, Integer) {
  if (FMouseDown && FTabs) {
    FMouseDown = false;
    FTabs->BeginDrag(false);
  }
}

void TfrxDesignerForm::TabMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  FMouseDown = false;
  if (Button == mbRight && TabPopup && FTabs) {
    const TPoint p = FTabs->ClientToScreen(Point(X, Y));
    TabPopup->Popup(p.X, p.Y);
  }
}

void TfrxDesignerForm::TabDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  Accept = Source && FTabs && Source->ClassType() == FTabs->ClassType();
}

void TfrxDesignerForm::TabDragDrop(TObject*, TObject*, Integer X, Integer Y) {
  if (!FTabs) return;
  MoveTab(FTabs->ItemAtPos(Point(X, Y)));
}

void TfrxDesignerForm::MoveTab(Integer A) {
  if (!FTabs || !FReport || !FPage) return;
  TList* objs = FReport->Objects();
  // A tab's index is one more than its page's index in the report's objects, because the code tab
  // comes first. A page not found gives 0 and is refused below.
  const Integer b = objs->IndexOf(FPage) + 1;
  // Neither the code tab nor the data page's tab moves or is moved onto.
  if (A < 2 || b < 2 || A == b || A > objs->Count() || b > objs->Count()) return;
  // Tabs and objects must move together or tabs would open the wrong pages. Dragging tab 3 onto
  // tab 2 moves tab 3 to 2 and object 2 to 1.
  FTabs->Tabs()->Move(b, A);
  objs->Move(b - 1, A - 1);
  // The tab set follows the page to its new place.
  SetPage(FPage);
  SetModified(true);
}

// Keeps the scroll position under the tab's index as text, horizontal before vertical, such as
// "40:120". The code tab, a missing tab (-1) and indexes above 254 are skipped, and
// RestorePagePosition applies the same range.
void TfrxDesignerForm::StorePagePosition(Integer TabIndex) {
  if (!FPagePositions || !ScrollBox || TabIndex < 1 || TabIndex > 254) return;
  FPagePositions->SetStrings(TabIndex, IntToStr(ScrollBox->HorzScrollBar()->Position()) + u":" +
                                           IntToStr(ScrollBox->VertScrollBar()->Position()));
}

void TfrxDesignerForm::RestorePagePosition(Integer TabIndex) {
  if (!FPagePositions || !ScrollBox || TabIndex < 1 || TabIndex > 254) return;
  const String s = FPagePositions->Strings(TabIndex);
  // An empty text means there is no position to restore for this tab. That, like a text that
  // cannot be parsed, leaves the scroll box where it is.
  if (s.empty()) return;
  TPoint p;
  try {
    p = ParseLineColumn(s);
  } catch (const Exception&) {
    return;
  }
  ScrollBox->VertScrollBar()->SetPosition(p.X);
  ScrollBox->HorzScrollBar()->SetPosition(p.Y);
}
