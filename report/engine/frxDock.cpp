// Docking parts of the report library.
#include "report/engine/frxDock.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

// Provides the dock sites at a form's edges, the splitters beside them and the tool bar panels,
// and keeps their placement in a settings store. A dock site creates its own splitter, places it
// when its alignment changes, shows it after a drop and hides it when the last window leaves; the
// splitter in turn resizes or collapses the site. AutoSize is switched off around such size
// changes, since the site would otherwise fit itself to its contents. Saving and restoring work in
// pairs on the same sections and keys, and restored coordinates and sizes are limited by the
// screen.
FENWIC_IMPLEMENT_CREATABLE(TfrxTBPanel, TPanel)

TfrxTBPanel::TfrxTBPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetAlign(alLeft);
  SetBounds(Left(), Top(), 8, 8);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetParentBackground(false);
  SetCaption(String());
}

void TfrxTBPanel::SetParent(TWinControl* AParent) {
  TPanel::SetParent(AParent);
  // The alignment stays as it is when the panel is being destroyed or is only taken off its
  // parent.
  if (ComponentState().Contains(csDestroying) || !AParent) return;
  if (ObjectAs<TCustomPanel>(AParent)) {
    TWinControl* outer = AParent->Parent();
    // The bar around the parent panel gives the direction: in one aligned left or right the panels
    // stack from the top, otherwise, or with no outer parent, they line up from the left.
    const bool vertical = outer && (outer->Align() == alLeft || outer->Align() == alRight);
    SetAlign(vertical ? alTop : alLeft);
  }
}

// --- the dock site's splitter ---------------------------------------------------------------

namespace {
constexpr Integer kGripHalf = 20;
constexpr Integer kSplitterSize = 6;

// Tells whether the long side runs across the window; the thickness is then a height, otherwise a
// width.
bool Horizontal(TAlign A) { return A == alTop || A == alBottom; }
}  // namespace

FENWIC_IMPLEMENT_CREATABLE(TDockSplitter, TGraphicControl)

TDockSplitter::TDockSplitter(TComponent* AOwner)
    : TGraphicControl(AOwner), FDockSite(ObjectAs<TfrxDockSite>(AOwner)) {}

// The grip reaches less than kGripHalf to each side of the middle: on a splitter 200 wide, X from
// 81 to 119 counts. That is wider than the 29 pixels Paint fills.
bool TDockSplitter::OnGrip(Integer X, Integer Y) const {
  if (Horizontal(Align())) return std::abs(X - Width() / 2) < kGripHalf;
  return std::abs(Y - Height() / 2) < kGripHalf;
}

void TDockSplitter::ToggleCollapsed() {
  TfrxDockSite* s = FDockSite;
  if (!s) return;
  s->SetAutoSize(false);
  if (Horizontal(s->Align())) {
    // A size of zero is the only mark of a collapsed site, so the present size has to be saved
    // before it is set to 0.
    if (s->Height() != 0) {
      s->SetSavedSize(s->Height());
      s->SetHeight(0);
      // AutoSize stays off while the site is collapsed, or it would grow back to fit its contents.
      // The expanding path turns it on again.
      return;
    }
    s->SetHeight(s->SavedSize());
    // Puts the splitter back on the inner edge of the reopened site. A top site at 0 with height
    // 120 puts it at 120; a bottom site at 500 puts a splitter 6 high at 494.
    SetTop(s->Align() == alTop ? s->Top() + s->Height() : s->Top() - Height());
  } else {
    if (s->Width() != 0) {
      s->SetSavedSize(s->Width());
      s->SetWidth(0);
      return;
    }
    s->SetWidth(s->SavedSize());
    SetLeft(s->Align() == alLeft ? s->Left() + s->Width() : s->Left() - Width());
  }
  s->SetAutoSize(true);
}

void TDockSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  FDown = true;
  // The grip is judged by where the button went down, not by the cursor the last move left.
  if (OnGrip(X, Y)) {
    ToggleCollapsed();
    // A press on the grip is complete once the site has toggled. With FDown still set, the next
    // mouse move would resize the site as a drag.
    FDown = false;
  }
}

void TDockSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  const bool horizontal = Horizontal(Align());
  SetCursor(OnGrip(X, Y) ? crHandPoint : horizontal ? crVSplit : crHSplit);
  if (!FDown || !FDockSite) return;
  TfrxDockSite* s = FDockSite;
  s->SetAutoSize(false);
  // X and Y are relative to the splitter, which follows the site's edge, so each move adds only
  // the latest step. With Y = 5 a top site grows from 100 to 105, while a bottom site shrinks to
  // 95. Dragging past the far edge stops at 0.
  switch (Align()) {
    case alTop: s->SetHeight(std::max<Integer>(0, Y + s->Height())); break;
    case alBottom: s->SetHeight(std::max<Integer>(0, s->Height() - Y)); break;
    case alLeft: s->SetWidth(std::max<Integer>(0, X + s->Width())); break;
    case alRight: s->SetWidth(std::max<Integer>(0, s->Width() - X)); break;
    default: break;
  }
  s->SetAutoSize(true);
}

void TDockSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  FDown = false;
}

void TDockSplitter::Paint() {
  TGraphicControl::Paint();
  TCanvas* c = Canvas();
  const bool horizontal = Horizontal(Align());
  const Integer mid = horizontal ? Width() / 2 : Height() / 2;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(static_cast<TColor>(RGB(208, 208, 192)));
  // Rect leaves out its right and bottom edges, so the grip is 29 pixels long and 6 thick, centred
  // on mid.
  c->FillRect(horizontal ? Rect(mid - 14, 0, mid + 15, 6) : Rect(0, mid - 14, 6, mid + 15));
  auto dot = [&](Integer x, Integer y, TColor color) {
    c->Brush()->SetColor(color);
    c->FillRect(Rect(x, y, x + 1, y + 1));
  };
  const TColor grey = static_cast<TColor>(RGB(128, 128, 128));
  // Seven dots 3 pixels apart run from mid - 9 to mid + 9. Each is 2 by 2 pixels, white at the
  // upper left and grey elsewhere, which makes it look raised.
  for (Integer i = 0; i < 7; ++i) {
    const Integer x = horizontal ? mid - 9 + 3 * i : 2;
    const Integer y = horizontal ? 2 : mid - 9 + 3 * i;
    dot(x, y, clWhite);
    dot(x + 1, y, grey);
    dot(x, y + 1, grey);
    dot(x + 1, y + 1, grey);
  }
}

// --- the dock site --------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TfrxDockSite, TPanel)

TfrxDockSite::TfrxDockSite(TComponent* AOwner) : TPanel(AOwner) {
  SetAlign(alLeft);
  SetCaption(u" ");
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBounds(Left(), Top(), 10, 10);
  SetAutoSize(true);
  // The calls above reach the SetBounds override before there is a splitter, which is why it tests
  // FSplitter. Passing this site as owner is also how the splitter finds the site it resizes.
  FSplitter = new TDockSplitter(this);
  FSplitter->SetVisible(false);
  if (ComponentState().Contains(csDesigning)) SetDockSite(true);
}

bool TfrxDockSite::IsForeign(TControl* Control) const {
  // Owners are compared by Name, not by pointer, so two owners with equal names count as the same.
  // Without FTopParentWin, or for a control without an owner, nothing is foreign.
  return FTopParentWin && Control && Control->Owner() && Control->Owner()->Name() != FTopParentWin->Name();
}

void TfrxDockSite::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TControl* c = Source ? Source->Control() : nullptr;
  if (!c) return;
  if (IsForeign(c)) {
    // Not ours: no frame promising a place here.
    Accept = false;
    return;
  }
  TPanel::DockOver(Source, X, Y, State, Accept);
  // Remembers the window's size across the site while it hovers, because DockDrop needs it after
  // docking may have changed that size.
  FPanelSize = Align() == alLeft || Align() == alRight ? c->Width() : c->Height();
}

void TfrxDockSite::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
  TControl* c = Source ? Source->Control() : nullptr;
  if (!c || IsForeign(c)) return;
  TPanel::DockDrop(Source, X, Y);
  // The base class may have left the control elsewhere; the splitter then stays as it was.
  if (c->HostDockSite() != this) return;
  // The control is enlarged and the self-sizing site follows it. A window 180 wide dropped on an
  // empty left site 10 wide gets 180 back; a site already at least that wide keeps its width.
  if ((Align() == alTop || Align() == alBottom) && Height() < FPanelSize) c->SetHeight(FPanelSize);
  if ((Align() == alLeft || Align() == alRight) && Width() < FPanelSize) c->SetWidth(FPanelSize);
  FSplitter->SetVisible(true);
}

bool TfrxDockSite::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  // A move to a target with another owner is refused and the window stays docked. A null target
  // passes this test.
  if (NewTarget && NewTarget->Owner() != Owner()) return false;
  const bool result = TPanel::DoUnDock(NewTarget, Client);
  // The leaving window is still counted: at most one means the site becomes empty.
  if (result && DockClientCount() <= 1) FSplitter->SetVisible(false);
  return result;
}

void TfrxDockSite::SetParent(TWinControl* AParent) {
  TPanel::SetParent(AParent);
  // The splitter lies beside the site, not inside it, so both need the same parent and it has to
  // follow each change.
  if (FSplitter && !ComponentState().Contains(csDestroying)) FSplitter->SetParent(AParent);
}

void TfrxDockSite::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Moving the splitter realigns the parent, which sets this site's bounds again: the guard
  // keeps that from placing the splitter a second time.
  if (!FSplitter || FPlacingSplitter || FSplitter->Align() == Align()) return;
  // Reached only when the splitter's alignment differs from the site's, so plain resizing leaves
  // the splitter to the parent's alignment.
  FPlacingSplitter = true;
  TDockSplitter* s = FSplitter;
  Integer l = s->Left(), t = s->Top(), w = s->Width(), h = s->Height();
  // The starting place is on the site's inner side, so that aligning keeps the splitter between
  // the site and the rest. A left site at 0 with width 100 gives l = 106; a right site at 700
  // gives 694.
  switch (Align()) {
    case alTop: h = kSplitterSize; t = Top() + Height() + kSplitterSize; break;
    case alBottom: h = kSplitterSize; t = Top() - kSplitterSize; break;
    case alLeft: w = kSplitterSize; l = Left() + Width() + kSplitterSize; break;
    case alRight: w = kSplitterSize; l = Left() - kSplitterSize; break;
    default: break;
  }
  try {
    // Free of its old alignment first, or that alignment would undo the new thickness.
    s->SetAlign(alNone);
    s->SetBounds(l, t, w, h);
    s->SetAlign(Align());
  } catch (...) {
    // Left set, the guard would stop the splitter from being placed at any later change of
    // alignment.
    FPlacingSplitter = false;
    throw;
  }
  FPlacingSplitter = false;
}

void TfrxDockSite::ReloadDockedControl(const String& AControlName, TControl*& AControl) {
  if (AControlName.empty()) return;
  if (FTopParentWin && FTopParentWin->ComponentCount() > 0) {
    for (Integer i = 0; i < FTopParentWin->ComponentCount(); ++i) {
      TComponent* c = FTopParentWin->Components(i);
      // Part of a name is enough, and the first match in component order ends the search. If that
      // component is no TControl, AControl keeps its old value.
      if (c->Name().find(AControlName) != String::npos) {
        if (auto* ctl = ObjectAs<TControl>(c)) AControl = ctl;
        return;
      }
    }
    // The global lookup below is only for a site without a top window or with one that has no
    // components.
    return;
  }
  if (auto* ctl = ObjectAs<TControl>(FindGlobalComponent(AControlName))) AControl = ctl;
}

// --- saved placement of dock sites ----------------------------------------------------------

namespace {

// A size from the settings store: the current one when the value is missing or no number,
// clamped to 0..Limit otherwise.
Integer ReadSize(TCustomIniFile* Ini, const String& Section, const String& Key, Integer Current,
                 Integer Limit) {
  const String text = Ini->ReadString(Section, Key, String());
  Int64 v = 0;
  if (text.empty() || !TryStrToInt64(text, v)) return Current;
  // Parsing as Int64 lets numbers too large for Integer be clamped too: with a limit of 1920,
  // 5000000000 gives 1920 and -5 gives 0. A negative limit is raised to 0, since clamp needs its
  // lower bound not above the upper.
  return static_cast<Integer>(std::clamp<Int64>(v, 0, std::max<Integer>(Limit, 0)));
}

}  // namespace

void SaveDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site) {
  if (!Ini || !Site) return;
  // The component's name is the key, so a renamed site no longer finds its saved state.
  const String section = u"Dock4." + Site->Name();
  TMemoryStream data;
  // Without a dock manager the stream stays empty, and restoring loads a layout only from a stream
  // with data in it.
  if (TDockManager* m = Site->DockManager()) m->SaveToStream(&data);
  data.SetPosition(0);
  Ini->WriteString(section, u"Data2005", EncodeStreamHex(&data));
  Ini->WriteInteger(section, u"Width", Site->Width());
  Ini->WriteInteger(section, u"Height", Site->Height());
  // A collapsed site is stored with a zero width or height, so the size to reopen it with needs
  // its own entry.
  Ini->WriteInteger(section, u"Size", Site->SavedSize());
}

void RestoreDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site) {
  if (!Ini || !Site) return;
  const String section = u"Dock4." + Site->Name();
  const String hex = Ini->ReadString(section, u"Data2005", String());
  if (!hex.empty()) {
    TMemoryStream data;
    DecodeStreamHex(hex, &data);
    data.SetPosition(0);
    // Odd length, non-hexadecimal text and damaged layouts are all refused by the reader.
    if (data.Size() > 0 && hex.size() % 2 == 0)
      if (TDockManager* m = Site->DockManager()) m->LoadFromStream(&data);
  }
  const Integer limitW = Screen->Width(), limitH = Screen->Height();
  // The sizes come after the layout and with AutoSize off, so that neither loading the layout nor
  // fitting to the contents overrides them.
  Site->SetAutoSize(false);
  Site->SetWidth(ReadSize(Ini, section, u"Width", Site->Width(), limitW));
  Site->SetHeight(ReadSize(Ini, section, u"Height", Site->Height(), limitH));
  // The -1 stands for a missing or unreadable entry. Stored numbers come back as 0 or more, so the
  // test below turns missing, zero and negative ones into 100, and a collapsed site can still
  // reopen.
  const Integer size = ReadSize(Ini, section, u"Size", -1, std::max(limitW, limitH));
  Site->SetSavedSize(size > 0 ? size : 100);
  Site->SetAutoSize(true);
}

// --- saved placement of tool bars and forms ---------------------------------------------------

namespace {

// A coordinate from the settings store: the current one when missing or no number, clamped to
// Lo..Hi otherwise.
Integer ReadCoord(TCustomIniFile* Ini, const String& Section, const String& Key, Integer Current, Integer Lo,
                  Integer Hi) {
  const String text = Ini->ReadString(Section, Key, String());
  Int64 v = 0;
  if (text.empty() || !TryStrToInt64(text, v)) return Current;
  // Raising Hi to at least Lo keeps the range valid for clamp.
  return static_cast<Integer>(std::clamp<Int64>(v, Lo, std::max(Lo, Hi)));
}

}  // namespace

void SaveToolbarState(TCustomIniFile* Ini, TWinControl* ToolBar) {
  if (!Ini || !ToolBar) return;
  const String section = u"ToolBar4." + ToolBar->Name();
  const bool floating = ToolBar->Floating();
  // A floating tool bar sits at 0, 0 of its window: the window's position is the one to keep.
  TControl* placed = floating && ToolBar->HostDockSite() ? static_cast<TControl*>(ToolBar->HostDockSite()) : ToolBar;
  Ini->WriteBool(section, u"Float", floating);
  Ini->WriteBool(section, u"Visible", ToolBar->Visible());
  Ini->WriteInteger(section, u"Left", placed->Left());
  Ini->WriteInteger(section, u"Top", placed->Top());
  Ini->WriteInteger(section, u"Width", ToolBar->Width());
  Ini->WriteInteger(section, u"Height", ToolBar->Height());
  // Written only on a control bar. Otherwise an entry from an earlier save stays, and restoring
  // looks at it only when Float is false.
  if (ObjectAs<TControlBar>(ToolBar->Parent())) Ini->WriteString(section, u"Dock4", ToolBar->Parent()->Name());
}

void RestoreToolbarState(TCustomIniFile* Ini, TWinControl* ToolBar) {
  if (!Ini || !ToolBar) return;
  const String section = u"ToolBar4." + ToolBar->Name();
  const Integer sw = Screen->Width(), sh = Screen->Height();
  // The range goes one screen to the left and two to the right, so places on a neighbouring
  // monitor survive. With a width of 1920 it is -1920 to 3840, and a stored 9000 becomes 3840.
  const Integer x = ReadCoord(Ini, section, u"Left", ToolBar->Left(), -sw, 2 * sw);
  const Integer y = ReadCoord(Ini, section, u"Top", ToolBar->Top(), -sh, 2 * sh);
  const Integer dx = ReadSize(Ini, section, u"Width", ToolBar->Width(), sw);
  const Integer dy = ReadSize(Ini, section, u"Height", ToolBar->Height(), sh);
  // Hidden while it is moved; the last line shows it again unless the store says otherwise.
  ToolBar->SetVisible(false);
  if (Ini->ReadBool(section, u"Float", false)) {
    // Saved on another screen or resolution: the same size, inside the work area.
    ToolBar->ManualFloat(FitIntoWorkArea(x, y, dx, dy, Screen->WorkAreaRect(), ToolBar->Width(), ToolBar->Height()));
  } else {
    // The present parent's name is the default, so a tool bar without an entry stays where it is.
    const String dockName =
        Ini->ReadString(section, u"Dock4", ToolBar->Parent() ? ToolBar->Parent()->Name() : String());
    TComponent* named = ToolBar->Owner() && !dockName.empty() ? ToolBar->Owner()->FindComponent(dockName) : nullptr;
    // Only a control bar takes a tool bar; a name of something else docks nothing, as does a
    // name of nothing (an old settings file must not stop the start).
    if (auto* bar = ObjectAs<TControlBar>(named); bar && bar != ToolBar->Parent()) ToolBar->ManualDock(bar);
    // Set after docking, because the position is relative to the new parent. Negative coordinates,
    // allowed for floating bars, become 0 here.
    ToolBar->SetBounds(std::clamp(x, 0, sw), std::clamp(y, 0, sh), dx, dy);
  }
  ToolBar->SetVisible(Ini->ReadBool(section, u"Visible", true));
}

void SaveFormState(TCustomIniFile* Ini, TCustomForm* Form) {
  if (!Ini || !Form) return;
  // The class name is the key here, not the component name, so forms of one class share an entry
  // and the last one saved wins.
  const String section = u"Form4." + Form->ClassName();
  Ini->WriteInteger(section, u"Left", Form->Left());
  Ini->WriteInteger(section, u"Top", Form->Top());
  Ini->WriteInteger(section, u"Width", Form->Width());
  Ini->WriteInteger(section, u"Height", Form->Height());
  Ini->WriteBool(section, u"Maximized", Form->WindowState() == wsMaximized);
  Ini->WriteBool(section, u"Visible", Form->Visible());
  // An empty text marks an undocked form; restoring relies on that to tell a window of its own
  // from a docked one.
  Ini->WriteString(section, u"Dock4", Form->HostDockSite() ? Form->HostDockSite()->Name() : String());
}

void RestoreFormState(TCustomIniFile* Ini, TCustomForm* Form) {
  // MDI children are left untouched, including their visibility.
  if (!Ini || !Form || Form->FormStyle() == fsMDIChild) return;
  const String section = u"Form4." + Form->ClassName();
  const String dock = Ini->ReadString(section, u"Dock4", String());
  if (Ini->ReadBool(section, u"Maximized", false)) {
    // The stored bounds are not read for a maximized form.
    Form->SetWindowState(wsMaximized);
  } else {
    const Integer sw = Screen->Width(), sh = Screen->Height();
    const Integer x = ReadCoord(Ini, section, u"Left", Form->Left(), -sw, 2 * sw);
    const Integer y = ReadCoord(Ini, section, u"Top", Form->Top(), -sh, 2 * sh);
    const Integer w = ReadSize(Ini, section, u"Width", Form->Width(), sw);
    const Integer h = ReadSize(Ini, section, u"Height", Form->Height(), sh);
    if (dock.empty() && !Form->Parent()) {
      // A window of its own: the same size, inside the work area.
      Form->SetBoundsRect(FitIntoWorkArea(x, y, w, h, Screen->WorkAreaRect(), Form->Width(), Form->Height()));
    } else {
      Form->SetBounds(std::clamp(x, 0, sw), std::clamp(y, 0, sh), w, h);
    }
  }
  // Docking comes after the bounds, which apply to the form before it joins the site.
  if (!dock.empty()) {
    TComponent* target = nullptr;
    try {
      target = LocateComponentByPath(Form->Owner(), dock);
    } catch (const Exception&) {
      // "Missing ..." for a stale path: the entry is ignored.
      target = nullptr;
    }
    // The target must be a window control other than the form itself; anything else leaves the
    // form undocked.
    if (auto* site = ObjectAs<TWinControl>(target); site && site != Form) Form->ManualDock(site);
  }
  // A designer form keeps its present visibility; other forms are shown when the entry is missing.
  if (!ObjectAs<TfrxCustomDesigner>(Form)) Form->SetVisible(Ini->ReadBool(section, u"Visible", true));
}
