/*
 * Docking for the form library: a layout record with its binary stream form, the manager that
 * stacks a site's clients, the windows and control bars that hold them, and the mouse drag that
 * moves them about. A drop or a call to ManualDock ends in DockDrop, which reparents the control;
 * the site's ControlListChanged then records it as a client and hands it to the TDockManager, if
 * the site has one. Sizes flow both ways between site and client, so the layout code runs under
 * re-entry flags such as FLaying, FFitting and FArranging. One mouse drag runs at a time, in the
 * global GDrag: BeginDockDrag, DockDragMove for each move, then EndDockDrag.
 */
#include "platform/ui/Docking.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace {

// Opens each saved layout. The array has no terminating zero, so it is copied and compared by its
// length of four and not as a C string.
constexpr char kMagic[4] = {'F', 'W', 'D', 'K'};

// Lowest byte first, whatever the machine's own order: PutLE(Out, 0x0102, 2) appends 02 and then
// 01. Bits above the requested bytes are dropped without notice, so the caller checks the range
// first.
void PutLE(std::string& Out, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
}

// Reads from a stream without ever asking for more than is left, so a hostile length cannot
// make the reader allocate or wait for data that is not there.
class Cursor {
 public:
  // Borrows the stream; the caller keeps it alive while the cursor is used.
  explicit Cursor(TStream* S) : FStream(S) {}
  // A short read counts as failure, though the stream has then already moved past the bytes it did
  // deliver.
  bool Bytes(void* Buffer, Int64 Count) {
    return Count >= 0 && FStream->Read(Buffer, Count) == Count;
  }
  // Count may be at most 4, the size of the local buffer. Value keeps its old content when the
  // read fails. The bytes 02 01 give 0x0102, the reverse of PutLE.
  bool LE(uint32_t& Value, int Count) {
    unsigned char b[4] = {};
    if (!Bytes(b, Count)) return false;
    Value = 0;
    for (int i = 0; i < Count; ++i) Value |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
  }

 private:
  TStream* FStream;
};

}  // namespace

// Compares with ==, whereas FindGlobalComponent compares names through SameText.
Integer TDockLayout::IndexOf(const String& Name) const {
  for (size_t i = 0; i < Zones.size(); ++i)
    if (Zones[i].Name == Name) return static_cast<Integer>(i);
  return -1;
}

// Removing the old entry first keeps each name unique, which LoadFromStream insists on. Index
// therefore counts in the list without that entry: with A, B, C, placing A at 2 gives B, C, A. An
// index out of range is moved to the nearest end.
void TDockLayout::Place(const String& Name, Integer Index, Integer Size, bool Visible) {
  Remove(Name);
  Index = std::clamp<Integer>(Index, 0, static_cast<Integer>(Zones.size()));
  Zones.insert(Zones.begin() + Index, TDockZoneInfo{Name, Size, Visible});
}

bool TDockLayout::Remove(const String& Name) {
  const Integer i = IndexOf(Name);
  if (i < 0) return false;
  Zones.erase(Zones.begin() + i);
  return true;
}

// Builds the whole record in memory and writes it once at the end, so an invalid zone throws
// before the stream has received anything. The header takes 9 bytes (tag 4, version 2, orientation
// 1, count 2). Each zone takes 7 bytes plus its name, so a zone called "Tools" takes 12.
void TDockLayout::SaveToStream(TStream* Stream) const {
  if (static_cast<Integer>(Zones.size()) > MaxZones)
    throw EDockLayoutError("Too many docked controls to save the layout");
  std::string out(kMagic, sizeof kMagic);
  PutLE(out, StreamVersion, 2);
  PutLE(out, Orientation, 1);
  PutLE(out, static_cast<uint32_t>(Zones.size()), 2);
  for (const TDockZoneInfo& z : Zones) {
    // The limit applies to the UTF-8 bytes and not to the characters, so a name with accents
    // reaches it sooner.
    const std::string name = StringToUtf8(z.Name);
    if (name.empty() || static_cast<Integer>(name.size()) > MaxNameBytes)
      throw EDockLayoutError("Invalid docked control name in the layout");
    if (z.Size < 0 || z.Size > MaxZoneSize)
      throw EDockLayoutError("Invalid docked control size in the layout");
    PutLE(out, static_cast<uint32_t>(name.size()), 2);
    out += name;
    PutLE(out, static_cast<uint32_t>(z.Size), 4);
    PutLE(out, z.Visible ? 1u : 0u, 1);
  }
  Stream->WriteBytes(out);
}

// Parses into locals and assigns the members at the very end, so a false result leaves this layout
// as it was. The stream position is not restored on failure.
bool TDockLayout::LoadFromStream(TStream* Stream) {
  if (!Stream) return false;
  Cursor in(Stream);
  char magic[4];
  uint32_t version = 0, orient = 0, count = 0;
  if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!in.LE(version, 2) || version != StreamVersion) return false;
  // Checked before the cast below, so that the enum cannot receive a value outside its range.
  if (!in.LE(orient, 1) || orient > doVertical) return false;
  if (!in.LE(count, 2) || count > static_cast<uint32_t>(MaxZones)) return false;
  std::vector<TDockZoneInfo> zones;
  // The count has passed the MaxZones test by now, which bounds this allocation whatever the
  // stream says.
  zones.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len = 0, size = 0, flags = 0;
    // Mirrors the limits of SaveToStream: an empty name is refused as well as one that is too
    // long, and the buffer below is allocated only after that.
    if (!in.LE(len, 2) || len == 0 || len > static_cast<uint32_t>(MaxNameBytes)) return false;
    std::string name(len, '\0');
    if (!in.Bytes(name.data(), len)) return false;
    if (!in.LE(size, 4) || size > static_cast<uint32_t>(MaxZoneSize)) return false;
    // Bit 0 is the visible flag and the other seven must be zero: a byte of 2 or 3 fails the load
    // instead of being read as a plain yes or no.
    if (!in.LE(flags, 1) || (flags & ~1u) != 0) return false;
    TDockZoneInfo z{Utf8ToString(name), static_cast<Integer>(size), (flags & 1u) != 0};
    // A client sits in one zone only; a name twice is a damaged stream, not a layout.
    for (const TDockZoneInfo& seen : zones)
      if (seen.Name == z.Name) return false;
    zones.push_back(std::move(z));
  }
  Orientation = static_cast<TDockOrientation>(orient);
  Zones = std::move(zones);
  return true;
}

// Forms come first, so a form hides a component of the same name owned by Application. An empty
// name finds nothing, so unnamed components do not match each other.
TComponent* FindGlobalComponent(const String& Name) {
  if (Name.empty()) return nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f && SameText(f->Name(), Name)) return f;
  }
  return Application ? Application->FindComponent(Name) : nullptr;
}

// Settles the size first and the position afterwards. A width or height of zero or less takes the
// default, and both are cut to the work area. As the size then fits, the upper limit for the
// position cannot lie below the lower one. In an area from 0 to 1920, Left 1800 with Width 400
// becomes Left 1520. The sums use 64 bits so that extreme coordinates do not overflow.
TRect FitIntoWorkArea(Integer Left, Integer Top, Integer Width, Integer Height,
                      const TRect& WorkArea, Integer DefaultWidth, Integer DefaultHeight) {
  const Int64 areaW = std::max<Int64>(WorkArea.Width(), 0);
  const Int64 areaH = std::max<Int64>(WorkArea.Height(), 0);
  const Int64 w = std::min<Int64>(Width > 0 ? Width : std::max<Integer>(DefaultWidth, 0), areaW);
  const Int64 h = std::min<Int64>(Height > 0 ? Height : std::max<Integer>(DefaultHeight, 0), areaH);
  const Int64 l = std::clamp<Int64>(Left, WorkArea.Left, WorkArea.Left + areaW - w);
  const Int64 t = std::clamp<Int64>(Top, WorkArea.Top, WorkArea.Top + areaH - h);
  return Bounds(static_cast<Integer>(l), static_cast<Integer>(t), static_cast<Integer>(w),
                static_cast<Integer>(h));
}

// =============================================================================================
// The docking framework
// =============================================================================================

namespace {
// The right and bottom edges are outside, so a point on the border between two adjoining
// rectangles belongs to one of them.
bool InRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
}  // namespace

// Opens the docking fields of the controls to the free functions and to TDockManager. Most
// accessors return references, so a caller can assign through them: AddDockClient sets the host
// this way and UpdateDockManager replaces the manager.
struct TDockingAccess {
  static TWinControl*& Host(TControl* C) { return C->FHostDockSite; }
  static std::vector<TControl*>& Clients(TWinControl* W) { return W->FDockClients; }
  static TDockManager*& Manager(TWinControl* W) { return W->FDockManager; }
  static bool Destroying(const TControl* C) { return C->FDestroying; }
  static bool& DockSiteFlag(TWinControl* W) { return W->FDockSite; }
  static bool& UseManagerFlag(TWinControl* W) { return W->FUseDockManager; }
};

namespace {

// The dock client a SetParent is about to bring in, with where it goes.
struct TPendingDock {
  TWinControl* Site = nullptr;
  TControl* Control = nullptr;
  TControl* DropCtl = nullptr;
  TAlign Align = alNone;
};
// Set just before SetParent and cleared right after it, also when SetParent throws.
// TWinControl::ControlListChanged reads it in between, as SetParent itself cannot carry the drop
// position. A value left behind would give a later insertion of the same control the old position.
TPendingDock GPending;

// Grabbers and splitters are children of the site like its clients. Telling them apart keeps them
// from being docked as clients and from changing the size of an auto-size panel.
bool IsDockHelper(const TControl* C) {
  return ObjectAs<TDockGrabber>(const_cast<TControl*>(C)) || ObjectAs<TDockZoneSplitter>(const_cast<TControl*>(C));
}

bool Contains(const std::vector<TControl*>& V, const TControl* C) {
  return std::find(V.begin(), V.end(), C) != V.end();
}

// The site follows its clients when it is an auto-size panel.
void AdjustSiteSize(TWinControl* Site) {
  if (auto* p = ObjectAs<TCustomPanel>(Site)) p->AdjustSize();
}

// A second call for the same client does nothing, which lets both ControlListChanged and
// DockControlInto call it. The host is set before the manager works, because the notifications
// that follow look at it. The site's own size is adjusted before ResetBounds, so the zones are
// laid out in the final area.
void AddDockClient(TWinControl* Site, TControl* C, TControl* DropCtl, TAlign Align) {
  auto& clients = TDockingAccess::Clients(Site);
  if (Contains(clients, C)) return;
  TDockingAccess::Host(C) = Site;
  clients.push_back(C);
  if (TDockManager* m = Site->DockManager()) {
    m->InsertControl(C, Align, DropCtl);
    AdjustSiteSize(Site);
    m->ResetBounds(true);
  }
}

// Brings the manager into line with the two flags, DockSite and UseDockManager; it exists while
// both are set. A new one takes over the present clients in docking order. When it goes, the
// clients stay docked and merely lose their grabbers and splitters. The variable m is a reference
// to the site's field, so assigning it updates the site.
void UpdateDockManager(TWinControl* W) {
  TDockManager*& m = TDockingAccess::Manager(W);
  const bool want = W->DockSite() && W->UseDockManager();
  if (want && !m) {
    m = new TDockManager(W);
    for (TControl* c : TDockingAccess::Clients(W)) m->InsertControl(c, alNone, nullptr);
    m->ResetBounds(true);
  } else if (!want && m) {
    delete m;
    m = nullptr;
  }
  AdjustSiteSize(W);
}

// Docks C into Site as the default DockDrop does: leaves its old host (whose notification
// drops it from there), becomes Site's child and dock client.
void DockControlInto(TWinControl* Site, TControl* C, TControl* DropCtl, TAlign Align) {
  // Already docked here: the control merely changes its place among the zones, without leaving its
  // parent. InsertControl ignores a control that has a zone, hence the removal first. Dropping a
  // client on itself changes nothing, and a site without a manager has no order to change.
  if (C->HostDockSite() == Site) {
    if (TDockManager* m = Site->DockManager()) {
      if (DropCtl == C) return;
      m->RemoveControl(C);
      m->InsertControl(C, Align, DropCtl);
      m->ResetBounds(true);
    }
    return;
  }
  GPending = {Site, C, DropCtl, Align};
  try {
    C->SetParent(Site);
  } catch (...) {
    GPending = {};
    throw;
  }
  GPending = {};
  // SetParent may leave the control elsewhere, and then it must not be listed here. Where
  // ControlListChanged has already docked it, this call returns at once.
  if (C->Parent() == Site) AddDockClient(Site, C, DropCtl, Align);
}

// Rounds down for negative numbers too; B must be positive. FloorDiv(-1, 26) is -1, where plain
// division gives 0 and would merge a band wanted above the first row with that row.
Integer FloorDiv(Integer A, Integer B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

}  // namespace

// --- TControl ---------------------------------------------------------------------------------

bool TControl::Floating() const {
  // A docked control floats when its host is a floating window. One without a host floats when it
  // is a form without a parent, that is, a window of its own.
  if (FHostDockSite) return ObjectAs<TCustomDockForm>(FHostDockSite) != nullptr;
  return ObjectAs<TCustomForm>(const_cast<TControl*>(this)) != nullptr && !FParent;
}

// R is in screen coordinates. A form becomes a window of its own again; another control gets a
// TToolDockForm around it, or keeps the one it is in and moves with it. Returns false when the
// present site refuses to let go or the control does not end up in the new window.
bool TControl::ManualFloat(const TRect& R) {
  TCustomDockForm* host = ObjectAs<TCustomDockForm>(FHostDockSite);
  // Leaving a floating window needs no consent; any other site is asked and may refuse. The null
  // argument tells it that there is no new site.
  if (FHostDockSite && !host && !FHostDockSite->DoUnDock(nullptr, this)) return false;
  if (auto* form = ObjectAs<TCustomForm>(this)) {
    if (FParent) SetParent(nullptr);
    // The window flags went with the parent: the window gets its own back.
    form->SetBorderStyle(form->BorderStyle());
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
    if (FVisible)
      if (QWidget* w = WidgetOf(this)) w->show();
    return true;
  }
  if (!host) {
    // The control becomes the owner of its floating window. The window frees itself once its last
    // client has left, see TCustomDockForm::ControlListChanged.
    host = new TToolDockForm(this);
    host->SetCaption(Caption());
    // Makes the window take the control even if its DragKind is not dkDock, which
    // ControlListChanged would otherwise require.
    GPending = {host, this, nullptr, alNone};
    try {
      SetParent(host);
    } catch (...) {
      GPending = {};
      throw;
    }
    GPending = {};
    if (FParent != host) return false;
    AddDockClient(host, this, nullptr, alNone);
  }
  // The window at R's position, its client the control at R's size (below the window's own
  // caption strip).
  host->SetBounds(R.Left, R.Top, host->Width(), host->Height());
  SetBounds(Left(), Top(), R.Width(), R.Height());
  // Moves the control to its place below the strip and fits the window around it, so the Left and
  // Top passed above do not last.
  host->ControlBoundsChanged(this);
  host->SetVisible(FVisible);
  return true;
}

// Takes the same road as a mouse drop: it fills a TDragDockObject and calls the virtual DockDrop,
// so sites that override it behave alike. FromMouse is not set here, which makes a TControlBar
// arrange its bands instead of placing the control at a mouse position. Without a site the control
// floats where it is now.
bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  if (!NewDockSite) {
    // The position of a form without a parent is already in screen coordinates; that of another
    // control has to be converted.
    TPoint o = ObjectAs<TCustomForm>(this) && !FParent ? Point(FLeft, FTop) : ClientToScreen(Point(0, 0));
    return ManualFloat(Bounds(o.X, o.Y, FWidth, FHeight));
  }
  // A control cannot be docked into itself nor, by the next test, into something it contains: the
  // parent chain would become a loop.
  if (NewDockSite == this) return false;
  if (auto* w = ObjectAs<TWinControl>(this))
    if (w->ContainsControl(NewDockSite)) return false;
  // The old site is asked only if the control really changes sites and is not just leaving a
  // floating window.
  if (FHostDockSite && FHostDockSite != NewDockSite && !ObjectAs<TCustomDockForm>(FHostDockSite) &&
      !FHostDockSite->DoUnDock(NewDockSite, this))
    return false;
  TDragDockObject obj(this);
  obj.DropOnControl = DropControl;
  obj.DropAlign = ControlSide;
  obj.DragTarget = NewDockSite;
  TPoint o = ClientToScreen(Point(0, 0));
  obj.DockRect = Bounds(o.X, o.Y, FWidth, FHeight);
  NewDockSite->DockDrop(&obj, FLeft, FTop);
  // Judged by the outcome, as DockDrop returns nothing and an override may have decided otherwise.
  return FHostDockSite == NewDockSite;
}

// --- TWinControl ------------------------------------------------------------------------------

void TWinControl::SetDockSite(bool V) {
  if (FDockSite == V) return;
  FDockSite = V;
  // Switching the site off removes its manager but undocks no one: the present clients remain in
  // FDockClients.
  UpdateDockManager(this);
}

void TWinControl::SetUseDockManager(bool V) {
  if (FUseDockManager == V) return;
  FUseDockManager = V;
  UpdateDockManager(this);
}

// The order is that of docking. Moving a client among the manager's zones does not change it, so
// it can differ from the order on screen.
TControl* TWinControl::DockClients(Integer Index) const {
  if (Index < 0 || Index >= DockClientCount()) ListIndexError(Index);
  return FDockClients[static_cast<std::size_t>(Index)];
}

Integer TWinControl::VisibleDockClientCount() const {
  Integer n = 0;
  for (TControl* c : FDockClients)
    if (c->Visible()) ++n;
  return n;
}

// The manager proposes the frame and the drop position first; OnDockOver runs afterwards, so a
// handler sees the proposal and can change it or clear Accept.
void TWinControl::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  if (FDockManager)
    FDockManager->PositionDockRect(Source->Control(), Point(X, Y), Source->DockRect, Source->DropOnControl,
                                   Source->DropAlign);
  if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

// The coordinates are not needed: DockOver has already turned the mouse position into
// DropOnControl and DropAlign.
void TWinControl::DockDrop(TDragDockObject* Source, Integer, Integer) {
  if (!Source || !Source->Control()) return;
  DockControlInto(this, Source->Control(), Source->DropOnControl, Source->DropAlign);
}

// Lets every client go. An override that returns false keeps the client docked, whether the
// request came from a drag, ManualDock or ManualFloat.
bool TWinControl::DoUnDock(TWinControl*, TControl*) { return true; }

// Called by the dock manager for each name in a layout. The result is null when nothing has that
// name or when it is not a control, and the manager then skips the entry.
void TWinControl::ReloadDockedControl(const String& AControlName, TControl*& AControl) {
  AControl = ObjectAs<TControl>(FindGlobalComponent(AControlName));
}

void TWinControl::ControlBoundsChanged(TControl* Child) {
  if (FDockManager && Child->FHostDockSite == this) FDockManager->ControlBoundsChanged(Child);
}

// Keeps FDockClients in step with the child list. A child arriving through a plain SetParent is
// docked too if this is a dock site and the child's DragKind is dkDock; a pending dock needs
// neither.
void TWinControl::ControlListChanged(TControl* Child, bool Inserted) {
  if (Inserted) {
    if (Child->FHostDockSite == this) return;
    const bool pending = GPending.Site == this && GPending.Control == Child;
    if (pending || (FDockSite && Child->FDragKind == dkDock && !IsDockHelper(Child)))
      AddDockClient(this, Child, pending ? GPending.DropCtl : nullptr, pending ? GPending.Align : alNone);
    return;
  }
  if (Child->FHostDockSite != this) return;
  Child->FHostDockSite = nullptr;
  FDockClients.erase(std::remove(FDockClients.begin(), FDockClients.end(), Child), FDockClients.end());
  // While the site is being destroyed its manager is not touched any more: the grabbers and
  // splitters are going along with the other children.
  if (FDestroying) return;
  if (FDockManager) {
    // The zone has to go before the layout is computed, since ResetBounds uses the control of each
    // zone and this one may be on its way out.
    FDockManager->RemoveControl(Child);
    FDockManager->ResetBounds(true);
  }
}

void TWinControl::ControlVisibleChanged(TControl* Child) {
  // A hidden client keeps its zone, so it comes back in the same place and with its old size.
  if (FDockManager && Child->FHostDockSite == this) FDockManager->ResetBounds(true);
}

// --- auto-size panels -------------------------------------------------------------------------

void TCustomPanel::SetAutoSize(bool V) {
  if (FAutoSize == V) return;
  FAutoSize = V;
  // Switching the flag off leaves the panel at its present size, as AdjustSize then returns at
  // once.
  AdjustSize();
}

void TCustomPanel::ControlBoundsChanged(TControl* Child) {
  // The inherited call comes first: it lets the dock manager record the client's new size before
  // the panel measures.
  TCustomControl::ControlBoundsChanged(Child);
  if (!IsDockHelper(Child)) AdjustSize();
}

void TCustomPanel::ControlListChanged(TControl* Child, bool Inserted) {
  TCustomControl::ControlListChanged(Child, Inserted);
  if (!FDestroying && !IsDockHelper(Child)) AdjustSize();
}

void TCustomPanel::ControlVisibleChanged(TControl* Child) {
  TCustomControl::ControlVisibleChanged(Child);
  if (!IsDockHelper(Child)) AdjustSize();
}

// Fits the panel to its contents. With a dock manager it computes the size across the stack of
// clients; without one it measures how far the visible children reach. Dimensions that the panel's
// own alignment dictates are left alone.
void TCustomPanel::AdjustSize() {
  if (!FAutoSize || FAdjustingSize || FDestroying) return;
  TRect cr = ClientRect();
  AdjustClientRect(cr);
  // What the panel uses for borders and the like: 200 wide with 196 left for the children gives
  // ncW 4, added back to the measured size later.
  const Integer ncW = FWidth - cr.Width(), ncH = FHeight - cr.Height();
  Integer w = FWidth, h = FHeight;
  // A panel aligned to the top or bottom gets its width from its parent, so its width is not
  // touched; the next line does the same for the height. With alClient neither may change.
  const bool sizeWidth = FAlign != alTop && FAlign != alBottom && FAlign != alClient;
  const bool sizeHeight = FAlign != alLeft && FAlign != alRight && FAlign != alClient;
  if (FDockManager) {
    // Stacked clients: the cross size follows them, the stacking length is the site's.
    const bool vertical = FDockManager->Orientation() == doVertical;
    Integer cross = vertical ? FWidth : FHeight;
    const Integer nc = vertical ? ncW : ncH;
    if (VisibleDockClientCount() == 0) {
      // With no client showing, the site shrinks to nothing. FindDockSiteAt still finds such a
      // site near its edge.
      cross = 0;
    } else if (!FDockManager->HadVisibleClients) {
      // The first client to show reopens the site at the largest remembered cross size: a Cross of
      // 180 with 4 pixels of border gives 184. While clients stay visible this is skipped, so the
      // site keeps the size it was given in the meantime.
      Integer m = 0;
      for (TControl* c : FDockManager->Clients())
        if (c->Visible()) m = std::max(m, FDockManager->CrossSizeOf(c));
      cross = m + nc;
    }
    FDockManager->HadVisibleClients = VisibleDockClientCount() > 0;
    if (vertical && sizeWidth) w = cross;
    if (!vertical && sizeHeight) h = cross;
  } else {
    // Children whose width follows the panel (top, bottom and client alignment) do not count
    // towards the width: they would hold it at its present value and the panel could not shrink.
    // The same goes for the height further down.
    Integer right = 0, bottom = 0;
    bool any = false;
    for (TControl* c : FControls) {
      if (!c->Visible()) continue;
      any = true;
      if (c->Align() != alTop && c->Align() != alBottom && c->Align() != alClient)
        right = std::max(right, c->Left() + c->Width() - cr.Left);
      else
        right = std::max(right, 0);
      if (c->Align() != alLeft && c->Align() != alRight && c->Align() != alClient)
        bottom = std::max(bottom, c->Top() + c->Height() - cr.Top);
    }
    // An empty panel without a manager keeps its size instead of collapsing.
    if (!any) return;
    if (sizeWidth) w = right + ncW;
    if (sizeHeight) h = bottom + ncH;
  }
  if (w == FWidth && h == FHeight) return;
  // Resizing can move aligned children, whose bounds notifications lead back here. The flag stops
  // that circle, and it is reset on an exception too, as otherwise the panel would stop adjusting
  // for good.
  FAdjustingSize = true;
  try {
    SetBounds(FLeft, FTop, std::max(0, w), std::max(0, h));
  } catch (...) {
    FAdjustingSize = false;
    throw;
  }
  FAdjustingSize = false;
}

// --- the dock manager -------------------------------------------------------------------------

TDockManager::TDockManager(TWinControl* Site) : FSite(Site) {}

TDockManager::~TDockManager() {
  // While the site is destroyed its children (grabbers and splitters too) are freed by it.
  if (TDockingAccess::Destroying(FSite)) return;
  for (TZone& z : FZones) {
    // Grabber and splitter are created without an owner, so while the site lives on the manager
    // has to free them.
    delete z.Grabber;
    delete z.Splitter;
  }
}

// Taken from the site's alignment on each call and not stored. doVertical means clients stacked
// from top to bottom, and it applies to everything but top and bottom alignment.
TDockOrientation TDockManager::Orientation() const {
  return FSite->Align() == alTop || FSite->Align() == alBottom ? doHorizontal : doVertical;
}

Integer TDockManager::IndexOf(TControl* Control) const {
  for (std::size_t i = 0; i < FZones.size(); ++i)
    if (FZones[i].Control == Control) return static_cast<Integer>(i);
  return -1;
}

// In the order on screen, hidden clients included.
std::vector<TControl*> TDockManager::Clients() const {
  std::vector<TControl*> r;
  for (const TZone& z : FZones) r.push_back(z.Control);
  return r;
}

Integer TDockManager::CrossSizeOf(TControl* Control) const {
  Integer i = IndexOf(Control);
  return i < 0 ? 0 : FZones[static_cast<std::size_t>(i)].Cross;
}

TDockGrabber* TDockManager::GrabberOf(TControl* Control) const {
  Integer i = IndexOf(Control);
  return i < 0 ? nullptr : FZones[static_cast<std::size_t>(i)].Grabber;
}

// Gives Control a zone next to DropCtl, or at the end if there is none or it has no zone here.
// Nothing is positioned yet: the caller follows up with ResetBounds.
void TDockManager::InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) {
  if (IndexOf(Control) >= 0) return;
  const bool vertical = Orientation() == doVertical;
  // Size is measured along the stack and Cross at right angles to it, so height and width swap
  // roles with the orientation.
  TZone z{Control, vertical ? Control->Height() : Control->Width(), vertical ? Control->Width() : Control->Height(),
          nullptr, nullptr};
  std::size_t at = FZones.size();
  Integer j = DropCtl ? IndexOf(DropCtl) : -1;
  if (j >= 0) {
    // alTop and alLeft put the newcomer before the client dropped on; anything else, alNone
    // included, puts it behind.
    at = (InsertAt == alTop || InsertAt == alLeft) ? static_cast<std::size_t>(j) : static_cast<std::size_t>(j) + 1;
    // The client dropped on shares that client's zone.
    TZone& d = FZones[static_cast<std::size_t>(j)];
    // The newcomer takes half, and the old client pays for the extra grabber and splitter as well.
    // From 200, the new zone gets 100 and the old one 100 less the two bars, so together they fill
    // the old length. MinZoneSize may raise either.
    z.Size = std::max(MinZoneSize, d.Size / 2);
    d.Size = std::max(MinZoneSize, d.Size - z.Size - GrabberSize - SplitterSize);
  }
  z.Grabber = new TDockGrabber(nullptr, Control);
  z.Splitter = new TDockZoneSplitter(nullptr, this, Control);
  // Hidden until ResetBounds has given them bounds, so they do not flash up in the corner of the
  // site.
  z.Grabber->SetVisible(false);
  z.Splitter->SetVisible(false);
  z.Grabber->SetParent(FSite);
  z.Splitter->SetParent(FSite);
  FZones.insert(FZones.begin() + static_cast<std::ptrdiff_t>(at), z);
}

// The zone leaves the list before its grabber and splitter are deleted, so a layout set off by the
// deletion does not meet them. When the site itself is being destroyed, they are left to it. The
// control is not touched.
void TDockManager::RemoveControl(TControl* Control) {
  Integer i = IndexOf(Control);
  if (i < 0) return;
  TZone z = FZones[static_cast<std::size_t>(i)];
  FZones.erase(FZones.begin() + i);
  if (!TDockingAccess::Destroying(FSite)) {
    delete z.Grabber;
    delete z.Splitter;
  }
}

// The length along the stack inside the site's borders, with the grabbers and splitters still to
// be taken off.
Integer TDockManager::AvailableLength() const {
  TRect r = FSite->ClientRect();
  FSite->AdjustClientRect(r);
  return Orientation() == doVertical ? r.Height() : r.Width();
}

// Lays out the visible zones one after another, each with a grabber on top and a splitter behind
// it except for the last. The argument has no effect. Runs under FLaying, because moving the
// clients notifies the site, and ControlBoundsChanged would take these computed bounds for new
// wishes.
void TDockManager::ResetBounds(bool) {
  if (FLaying || TDockingAccess::Destroying(FSite)) return;
  FLaying = true;
  try {
    TRect r = FSite->ClientRect();
    FSite->AdjustClientRect(r);
    const bool vertical = Orientation() == doVertical;
    // These pointers lead into FZones, so no zone may be added or removed until the layout is
    // finished.
    std::vector<TZone*> shown;
    for (TZone& z : FZones) {
      if (z.Control->Visible()) {
        shown.push_back(&z);
      } else {
        z.Grabber->SetVisible(false);
        z.Splitter->SetVisible(false);
      }
    }
    const Integer n = static_cast<Integer>(shown.size());
    if (n > 0) {
      const Integer total = vertical ? r.Height() : r.Width();
      // Stacked vertically, each grabber uses up length. Side by side, a grabber lies above its
      // client and costs height instead, so just the splitters between the clients count.
      const Integer overhead = (vertical ? n * GrabberSize : 0) + (n - 1) * SplitterSize;
      const Integer avail = std::max(0, total - overhead);
      std::vector<Integer> sizes(static_cast<std::size_t>(n));
      Int64 sum = 0;
      for (Integer i = 0; i + 1 < n; ++i) {
        sizes[static_cast<std::size_t>(i)] = std::max(MinZoneSize, shown[static_cast<std::size_t>(i)]->Size);
        sum += sizes[static_cast<std::size_t>(i)];
      }
      // The last client takes what is left; when that is too little the others give way in
      // proportion to their sizes.
      if (n > 1 && sum > avail - MinZoneSize) {
        // Keeps MinZoneSize for the last client before the others share the rest. In a very small
        // site the room can fall to zero.
        const Int64 room = std::max<Int64>(0, avail - MinZoneSize);
        Int64 s2 = 0;
        for (Integer i = 0; i + 1 < n; ++i) {
          auto& v = sizes[static_cast<std::size_t>(i)];
          // Sizes 300 and 100 in a room of 200 become 150 and 50. The division rounds down, and
          // the pixels lost go to the last client. MinZoneSize no longer holds for these.
          v = sum > 0 ? static_cast<Integer>(v * room / sum) : 0;
          s2 += v;
        }
        sum = s2;
      }
      sizes[static_cast<std::size_t>(n - 1)] = static_cast<Integer>(std::max<Int64>(0, avail - sum));
      Integer pos = vertical ? r.Top : r.Left;
      const Integer cross = vertical ? r.Width() : r.Height();
      for (Integer i = 0; i < n; ++i) {
        TZone& z = *shown[static_cast<std::size_t>(i)];
        const Integer s = sizes[static_cast<std::size_t>(i)];
        if (vertical) {
          z.Grabber->SetBounds(r.Left, pos, cross, GrabberSize);
          z.Control->SetBounds(r.Left, pos + GrabberSize, cross, s);
          pos += GrabberSize + s;
          if (i + 1 < n) z.Splitter->SetBounds(r.Left, pos, cross, SplitterSize);
        } else {
          z.Grabber->SetBounds(pos, r.Top, s, GrabberSize);
          z.Control->SetBounds(pos, r.Top + GrabberSize, s, std::max(0, cross - GrabberSize));
          pos += s;
          if (i + 1 < n) z.Splitter->SetBounds(pos, r.Top, SplitterSize, cross);
        }
        if (i + 1 < n) {
          // The last client keeps its stored Size, since its present one is just whatever was left
          // over. For the others the size used becomes the stored one, even when squeezed, so if
          // the site grows again the added room goes to the last client.
          z.Size = s;
          pos += SplitterSize;
        }
        // A collapsed site has a cross size of zero. Not storing it preserves the earlier value,
        // with which AdjustSize reopens the site.
        if (cross > 0) z.Cross = cross;
        z.Grabber->SetVisible(true);
        z.Splitter->SetCursor(vertical ? crVSplit : crHSplit);
        z.Splitter->SetVisible(i + 1 < n);
        z.Grabber->Invalidate();
      }
    }
  } catch (...) {
    FLaying = false;
    throw;
  }
  // Reset here and in the handler above; were it left set, the manager would ignore each later
  // layout request.
  FLaying = false;
}

// Reached when someone other than the layout has changed a client's bounds. The new size becomes
// the zone's wish and everything is laid out again, so the client keeps its length as far as the
// others and the site allow, while its position is corrected.
void TDockManager::ControlBoundsChanged(TControl* Control) {
  if (FLaying) return;
  Integer i = IndexOf(Control);
  if (i < 0) return;
  TZone& z = FZones[static_cast<std::size_t>(i)];
  const bool vertical = Orientation() == doVertical;
  z.Size = vertical ? Control->Height() : Control->Width();
  const Integer cross = vertical ? Control->Width() : Control->Height();
  z.Cross = cross;
  // A client the program widened (or narrowed) takes an auto-size site along.
  if (auto* p = ObjectAs<TCustomPanel>(FSite); p && p->AutoSize() && Control->Visible()) {
    // The difference between the site and this rectangle is its border: a client made 180 wide in
    // a site of 200 with 196 inside gives a site of 184.
    TRect r = FSite->ClientRect();
    FSite->AdjustClientRect(r);
    if (vertical && p->Align() != alTop && p->Align() != alBottom && p->Align() != alClient)
      FSite->SetWidth(cross + FSite->Width() - r.Width());
    else if (!vertical && p->Align() != alLeft && p->Align() != alRight && p->Align() != alClient)
      FSite->SetHeight(cross + GrabberSize + FSite->Height() - r.Height());
  }
  ResetBounds(true);
}

// The rectangle around client and grabber, in the site's coordinates; empty for a hidden client or
// one without a zone.
TRect TDockManager::ZoneRect(TControl* Control) const {
  Integer i = IndexOf(Control);
  if (i < 0 || !Control->Visible()) return TRect{};
  const TZone& z = FZones[static_cast<std::size_t>(i)];
  TRect g = z.Grabber->BoundsRect(), c = Control->BoundsRect();
  return Rect(std::min(g.Left, c.Left), std::min(g.Top, c.Top), std::max(g.Right, c.Right),
              std::max(g.Bottom, c.Bottom));
}

// Works out where a drop at P would put Client: DropCtl and DropAlign are what InsertControl
// expects later, and DockRect is the frame to show. Over no zone at all, DropCtl stays null and
// the frame covers the whole client area.
void TDockManager::PositionDockRect(TControl* Client, const TPoint& P, TRect& DockRect, TControl*& DropCtl,
                                    TAlign& DropAlign) const {
  const bool vertical = Orientation() == doVertical;
  DropCtl = nullptr;
  DropAlign = alNone;
  TRect r = FSite->ClientRect();
  FSite->AdjustClientRect(r);
  TRect local = r;
  for (const TZone& z : FZones) {
    if (!z.Control->Visible()) continue;
    TRect zr = ZoneRect(z.Control);
    // Only the direction of the stack is compared, as a zone fills the whole site in the other.
    const bool inside = vertical ? (P.Y >= zr.Top && P.Y < zr.Bottom) : (P.X >= zr.Left && P.X < zr.Right);
    if (!inside) continue;
    if (z.Control == Client) {
      local = zr;
      break;
    }
    DropCtl = z.Control;
    if (vertical) {
      // The half under the mouse decides: in a zone from 100 to 300, a mouse at 150 lies above the
      // middle at 200, so the client goes before this one and the frame spans 100 to 200.
      const Integer mid = (zr.Top + zr.Bottom) / 2;
      DropAlign = P.Y < mid ? alTop : alBottom;
      local = P.Y < mid ? Rect(zr.Left, zr.Top, zr.Right, mid) : Rect(zr.Left, mid, zr.Right, zr.Bottom);
    } else {
      const Integer mid = (zr.Left + zr.Right) / 2;
      DropAlign = P.X < mid ? alLeft : alRight;
      local = P.X < mid ? Rect(zr.Left, zr.Top, mid, zr.Bottom) : Rect(mid, zr.Top, zr.Right, zr.Bottom);
    }
    break;
  }
  // An empty (auto-sized to nothing) site shows where the client would go at its own size.
  if (vertical && local.Width() <= 0) {
    const Integer w = Client->Width();
    local = FSite->Align() == alRight ? Rect(local.Right - w, local.Top, local.Right, local.Bottom)
                                      : Rect(local.Left, local.Top, local.Left + w, local.Bottom);
  } else if (!vertical && local.Height() <= 0) {
    const Integer h = Client->Height();
    local = FSite->Align() == alBottom ? Rect(local.Left, local.Bottom - h, local.Right, local.Bottom)
                                       : Rect(local.Left, local.Top, local.Right, local.Top + h);
  }
  // Up to here everything is in the site's coordinates, while the drag works in screen
  // coordinates.
  TPoint o = FSite->ClientToScreen(Point(0, 0));
  DockRect = Rect(local.Left + o.X, local.Top + o.Y, local.Right + o.X, local.Bottom + o.Y);
}

TDockLayout TDockManager::Layout() const {
  TDockLayout l;
  l.Orientation = Orientation();
  for (const TZone& z : FZones) {
    const String name = z.Control->Name();
    // A client without a name, or with one already used, is left out: on loading it could not be
    // told apart.
    if (name.empty() || l.IndexOf(name) >= 0) continue;  // a layout refers to clients by name
    // The size is clamped because SaveToStream throws on one outside this range.
    l.Place(name, static_cast<Integer>(l.Zones.size()),
            std::clamp<Integer>(z.Size, 0, TDockLayout::MaxZoneSize), z.Control->Visible());
  }
  return l;
}

void TDockManager::SaveToStream(TStream* Stream) const { Layout().SaveToStream(Stream); }

bool TDockManager::LoadFromStream(TStream* Stream) {
  TDockLayout l;
  // The stream is read completely before any control is moved, so a damaged one leaves the site
  // unchanged.
  if (!l.LoadFromStream(Stream)) return false;
  ApplyLayout(l);
  return true;
}

// Docks the named controls that are not here yet, then puts the zones into the order of the
// layout. The orientation in L is not consulted: the sizes apply along whatever direction the site
// stacks in now.
void TDockManager::ApplyLayout(const TDockLayout& L) {
  std::vector<TZone> ordered;
  struct TApplied {
    TControl* Control;
    bool Visible;
  };
  std::vector<TApplied> applied;
  for (const TDockZoneInfo& info : L.Zones) {
    TControl* c = nullptr;
    FSite->ReloadDockedControl(info.Name, c);
    // Names that no longer lead to a control are passed over, so a layout can outlive some of its
    // clients. The site cannot be its own client, nor, by the next test, can a control that
    // contains it.
    if (!c || c == FSite) continue;
    if (auto* w = ObjectAs<TWinControl>(c))
      if (w->ContainsControl(FSite)) continue;
    if (c->HostDockSite() != FSite && !c->ManualDock(FSite)) continue;
    Integer i = IndexOf(c);
    // No zone also means a name whose control came up earlier in L, since its zone has already
    // moved to the new list.
    if (i < 0) continue;
    TZone z = FZones[static_cast<std::size_t>(i)];
    FZones.erase(FZones.begin() + i);
    // Set on the copy, out of reach of the layouts that docking the following controls sets off.
    z.Size = info.Size;
    ordered.push_back(z);
    applied.push_back({c, info.Visible});
  }
  // Clients the layout does not name keep their order after the named ones.
  ordered.insert(ordered.end(), FZones.begin(), FZones.end());
  FZones = ordered;
  // Visibility comes after the zones are back in place, because each change makes the site lay
  // itself out again and needs the full list.
  for (const TApplied& a : applied) a.Control->SetVisible(a.Visible);
  AdjustSiteSize(FSite);
  ResetBounds(true);
}

// Delta is positive when the first of the two clients grows. The second is the next visible one;
// hidden zones in between are passed over and keep their sizes.
void TDockManager::MoveSplitter(TControl* Control, Integer Delta) {
  Integer i = IndexOf(Control);
  if (i < 0 || Delta == 0) return;
  Integer j = i + 1;
  while (j < static_cast<Integer>(FZones.size()) && !FZones[static_cast<std::size_t>(j)].Control->Visible()) ++j;
  if (j >= static_cast<Integer>(FZones.size())) return;
  TZone& a = FZones[static_cast<std::size_t>(i)];
  TZone& b = FZones[static_cast<std::size_t>(j)];
  const bool vertical = Orientation() == doVertical;
  // Measured from the controls and not from the stored sizes, because Size of the last zone does
  // not follow what is shown.
  const Integer bNow = vertical ? b.Control->Height() : b.Control->Width();
  const Integer aNow = vertical ? a.Control->Height() : a.Control->Width();
  Integer d = std::clamp(Delta, MinZoneSize - aNow, bNow - MinZoneSize);
  if (d == 0) return;
  // What one gains the other loses, so the zones behind them stay put: 100 and 80 with d at 30
  // become 130 and 50.
  a.Size = aNow + d;
  b.Size = bNow - d;
  ResetBounds(true);
}

// --- grabbers and zone splitters --------------------------------------------------------------

FENWIC_IMPLEMENT_CLASS(TDockGrabber, TGraphicControl)

TDockGrabber::TDockGrabber(TComponent* AOwner, TControl* Client) : TGraphicControl(AOwner), FClient(Client) {
  FColor = clBtnFace;
  // The width is a placeholder until ResetBounds or the floating window lays the strip out.
  SetBounds(0, 0, 10, TDockManager::GrabberSize);
}

// As wide as the strip is normally high, at its right end. Painting and mouse handling both use
// it, so the cross is hit where it is drawn.
TRect TDockGrabber::CloseRect() const {
  return Rect(Width() - TDockManager::GrabberSize, 0, Width(), Height());
}

void TDockGrabber::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, Width(), Height()));
  c->Pen()->SetColor(clBtnShadow);
  c->MoveTo(0, Height() - 1);
  c->LineTo(Width(), Height() - 1);
  // The caption of the client, then the close cross.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName(u"Tahoma");
  c->Font()->SetHeight(-10);
  c->Font()->SetColor(clBtnText);
  TRect cr = CloseRect();
  c->TextRect(Rect(3, 0, cr.Left - 2, Height() - 1), 3, 0, FClient ? FClient->Caption() : String());
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(clBtnText);
  // A strip of 8 pixels or less gives an s of zero, which keeps the strokes from running
  // backwards.
  const Integer x = cr.Left + 4, y = 3, s = std::max(0, Height() - 8);
  c->MoveTo(x, y);
  c->LineTo(x + s, y + s);
  c->MoveTo(x + s - 1, y);
  c->LineTo(x - 1, y + s);
}

void TDockGrabber::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Nothing happens yet: MouseMove may turn the press into a drag, and MouseUp may take it for a
  // click on the cross.
  FDown = true;
  FDownPos = Point(X, Y);
}

void TDockGrabber::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDown || !FClient) return;
  TRect cr = CloseRect();
  // A press on the close cross does not start a drag, however far the mouse moves.
  if (InRect(cr, FDownPos)) return;
  // Three pixels in both directions still count as a click; four in either start the drag.
  if (std::abs(X - FDownPos.X) < 4 && std::abs(Y - FDownPos.Y) < 4) return;
  // From here the drag's event filter takes the mouse events, the release included, so MouseUp
  // will not come to clear the flag.
  FDown = false;
  // The drag starts where the button went down.
  BeginDockDrag(FClient, ClientToScreen(FDownPos));
  // Shows the drop frame for the present mouse position without waiting for the next move.
  DockDragMove(ClientToScreen(Point(X, Y)));
}

void TDockGrabber::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const bool wasDown = FDown;
  FDown = false;
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!wasDown || Button != mbLeft || !FClient) return;
  TRect cr = CloseRect();
  // Press and release must both lie on the cross, so the user can still change their mind by
  // moving off it.
  if (!InRect(cr, FDownPos) || !InRect(cr, Point(X, Y))) return;
  // The cross closes the client: a form through its close sequence.
  if (auto* f = ObjectAs<TCustomForm>(FClient)) f->Close();
  else FClient->Hide();
}

FENWIC_IMPLEMENT_CLASS(TDockZoneSplitter, TGraphicControl)

TDockZoneSplitter::TDockZoneSplitter(TComponent* AOwner, TDockManager* Manager, TControl* Before)
    : TGraphicControl(AOwner), FManager(Manager), FBefore(Before) {
  FColor = clBtnFace;
  SetBounds(0, 0, TDockManager::SplitterSize, TDockManager::SplitterSize);
}

void TDockZoneSplitter::Paint() {
  Canvas()->Brush()->SetColor(clBtnFace);
  Canvas()->FillRect(Rect(0, 0, Width(), Height()));
}

void TDockZoneSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FDown = true;
  // Kept in the site's coordinates, because the splitter moves under the mouse and its own
  // coordinates move with it.
  FDownAt = FManager->Orientation() == doVertical ? Top() + Y : Left() + X;
}

void TDockZoneSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDown) return;
  const bool vertical = FManager->Orientation() == doVertical;
  const Integer at = vertical ? Top() + Y : Left() + X;
  const Integer before = vertical ? Top() : Left();
  // The reference point follows the splitter and not the mouse. Pressed at 102 with Top 100, a
  // mouse at 112 asks for 10; if the neighbour yields just 6, Top becomes 106 and the reference
  // 108, so the missing 4 are asked for again on the next move.
  FManager->MoveSplitter(FBefore, at - FDownAt);
  // What the splitter really moved (the neighbours keep a minimum size).
  FDownAt += (vertical ? Top() : Left()) - before;
}

void TDockZoneSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDown = false;
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// --- floating tool windows --------------------------------------------------------------------


TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
  // Sets the fields directly, so no manager is created here: the form fits itself to its client in
  // ControlBoundsChanged and WMSize instead of stacking zones.
  FDockSite = true;
  FUseDockManager = false;
  SetFormStyle(fsStayOnTop);
  SetBorderStyle(bsSizeToolWin);
}

TCustomDockForm::~TCustomDockForm() {
  // The clients belong to others: they leave instead of being freed with the window.
  FDestroying = true;
  // The strip is the window's own and is freed first; the loop below then meets other children,
  // each of which leaves the list as its parent is cleared.
  delete FGrabber;
  FGrabber = nullptr;
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

void TCustomDockForm::DoClose(TCloseAction& Action) {
  TCustomForm::DoClose(Action);
  // A close handler can still veto the closing with caNone; any other action is turned into
  // hiding.
  if (Action == caNone) return;
  // Closing the window hides what floats in it; the window goes with its clients.
  Action = caHide;
  // Walks through a copy, since hiding a client may run handlers that undock it and change the
  // list.
  for (TControl* c : std::vector<TControl*>(FDockClients)) c->SetVisible(false);
}

Integer TCustomDockForm::CaptionHeight() const { return FOwnCaption ? TDockManager::GrabberSize : 0; }

void TCustomDockForm::ControlListChanged(TControl* Child, bool Inserted) {
  TCustomForm::ControlListChanged(Child, Inserted);
  // The window's own strip comes and goes through this method too and must not be treated as a
  // client.
  if (FDestroying || Child == FGrabber) return;
  if (!Inserted && FDockClients.empty()) {
    // The last client left: the window is not needed any more (nor its strip, which names
    // the client).
    if (FGrabber) {
      TDockGrabber* g = FGrabber;
      FGrabber = nullptr;
      delete g;
    }
    Hide();
    // Release and not delete, because this runs inside a notification about one of the window's
    // own children.
    Release();
  } else if (Inserted && Child->HostDockSite() == this) {
    // The window fits its client, which is not aligned in it.
    if (Child->Align() != alNone) Child->SetAlign(alNone);
    if (FOwnCaption && !FGrabber) {
      FGrabber = new TDockGrabber(nullptr, Child);
      FGrabber->SetParent(this);
    }
    // Run when the client arrives, so the window fits it from the start.
    ControlBoundsChanged(Child);
  }
}

void TCustomDockForm::ControlVisibleChanged(TControl* Child) {
  TCustomForm::ControlVisibleChanged(Child);
  if (Child->HostDockSite() != this || FDestroying) return;
  // The window follows its clients: it appears with the first one shown and is hidden when none is
  // visible any more.
  if (Child->Visible()) {
    if (!Visible()) Show();
  } else if (VisibleDockClientCount() == 0 && Visible()) {
    Hide();
  }
}

void TCustomDockForm::ControlBoundsChanged(TControl* Child) {
  TCustomForm::ControlBoundsChanged(Child);
  // FFitting separates the two directions: here the window follows the client, in WMSize the
  // client follows the window. Without it each change would set off the other.
  if (FFitting || Child->HostDockSite() != this) return;
  // The window's client area follows its client.
  FFitting = true;
  try {
    const Integer top = CaptionHeight();
    if (Child->Left() != 0 || Child->Top() != top) Child->SetBounds(0, top, Child->Width(), Child->Height());
    // The window keeps at least one pixel each way even if the client has shrunk to nothing.
    SetClientWidth(std::max(1, Child->Width()));
    SetClientHeight(std::max(1, Child->Height() + top));
    if (FGrabber) FGrabber->SetBounds(0, 0, Child->Width(), top);
  } catch (...) {
    FFitting = false;
    throw;
  }
  FFitting = false;
}

void TCustomDockForm::WMSize() {
  TCustomForm::WMSize();
  if (FFitting || FDockClients.empty()) return;
  // The user resized the window: the client fills it.
  FFitting = true;
  try {
    const Integer top = CaptionHeight();
    // The first client gets the whole area below the strip; a window lower than the strip gives it
    // a height of zero.
    FDockClients.front()->SetBounds(0, top, ClientWidth(), std::max(0, ClientHeight() - top));
    if (FGrabber) FGrabber->SetBounds(0, 0, ClientWidth(), top);
  } catch (...) {
    FFitting = false;
    throw;
  }
  FFitting = false;
}


TToolDockForm::TToolDockForm(TComponent* AOwner) : TCustomDockForm(AOwner) {
  FOwnCaption = true;
  SetBorderIcons({biSystemMenu});
  // Replaces the border set by the base constructor: the strip with the client's caption serves as
  // title bar.
  SetBorderStyle(bsNone);
}

// --- control bars -----------------------------------------------------------------------------


TControlBar::TControlBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  FDockSite = true;
  SetBounds(0, 0, 100, 50);
}

void TControlBar::SetAutoSize(bool V) {
  if (FAutoSize == V) return;
  FAutoSize = V;
  ArrangeBands();
}

void TControlBar::SetRowSize(Integer V) {
  // Keeps the row size above zero, as ArrangeBands divides by it.
  V = std::clamp<Integer>(V, 1, 1000);
  if (FRowSize == V) return;
  FRowSize = V;
  ArrangeBands();
}

Integer TControlBar::RowCount() const { return static_cast<Integer>(FRowTops.size()); }

// Takes the last row that starts at or above the control, relying on FRowTops being in ascending
// order. Gives -1 for hidden controls and for those of another parent.
Integer TControlBar::RowOf(TControl* Control) const {
  if (!Control || Control->Parent() != this || !Control->Visible()) return -1;
  Integer row = -1;
  for (std::size_t i = 0; i < FRowTops.size(); ++i)
    if (Control->Top() >= FRowTops[i]) row = static_cast<Integer>(i);
  return row;
}

// Places all visible bands: groups them into rows, sorts each row from left to right, and sets
// each band as near to its wanted place as its neighbours permit. Afterwards the wanted places
// have fresh row numbers but their old X, so a band that was pushed aside returns once there is
// room.
void TControlBar::ArrangeBands() {
  if (FArranging || FDestroying) return;
  // While set, ControlBoundsChanged ignores the moves made here; otherwise each pushed position
  // would be recorded as the wanted one.
  FArranging = true;
  try {
    // Rows from the controls' tops (RowSize apart), each row's bands in the order of their
    // lefts, pushed right so that they never overlap.
    // The wanted places (what the program or the user set last), not where an earlier
    // arrangement pushed the bands, decide.
    auto wanted = [&](TControl* c) {
      // X of a wanted place is the left edge of the band, which lies GrabberSize to the left of
      // the control.
      auto it = FWanted.find(c);
      return it != FWanted.end() ? it->second : Point(c->Left() - GrabberSize, c->Top());
    };
    std::map<Integer, std::vector<TControl*>> rows;
    // Rounds to the nearest row: with a row size of 26, Y 12 belongs to row 0, Y 13 to row 1 and Y
    // -14 to row -1. The map hands the rows out from top to bottom, and negative ones come first.
    for (TControl* c : FControls)
      if (c->Visible()) rows[FloorDiv(wanted(c).Y + FRowSize / 2, FRowSize)].push_back(c);
    FRowTops.clear();
    Integer top = 0;
    for (auto& [key, row] : rows) {
      // Bands wanted at the same X keep their order in the child list, so they do not swap at each
      // arrangement.
      std::stable_sort(row.begin(), row.end(),
                       [&](TControl* a, TControl* b) { return wanted(a).X < wanted(b).X; });
      Integer h = FRowSize;
      for (TControl* c : row) h = std::max(h, c->Height());
      Integer x = 0;
      for (TControl* c : row) {
        // Bands wanted at 0 and 30, the first with a control 50 wide: the second starts at 50 plus
        // GrabberSize.
        const Integer bandLeft = std::max(wanted(c).X, x);
        // A band lower than its row is centred in it.
        c->SetBounds(bandLeft + GrabberSize, top + (h - c->Height()) / 2, c->Width(), c->Height());
        x = bandLeft + GrabberSize + c->Width();
      }
      // Rows are numbered afresh (an emptied row closes up).
      for (TControl* c : row) FWanted[c] = Point(wanted(c).X, static_cast<Integer>(FRowTops.size()) * FRowSize);
      FRowTops.push_back(top);
      top += h;
    }
    // The height follows the rows unless the alignment dictates it. This still runs under
    // FArranging.
    if (FAutoSize && FAlign != alLeft && FAlign != alRight && FAlign != alClient && top != FHeight)
      SetBounds(FLeft, FTop, FWidth, top);
  } catch (...) {
    FArranging = false;
    throw;
  }
  FArranging = false;
  // The band frames and grabbers are painted by the bar itself, so they have to be redrawn where
  // the bands are now.
  Invalidate();
}

TControl* TControlBar::BandAtGrabber(Integer X, Integer Y) const {
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    if (X >= c->Left() - GrabberSize && X < c->Left() && Y >= c->Top() && Y < c->Top() + c->Height()) return c;
  }
  return nullptr;
}

void TControlBar::PlaceBand(TControl* Control, Integer X, Integer Y) {
  // The row under Y; above the first or below the last a new one.
  Integer rowTop;
  if (FRowTops.empty() || Y < 0) {
    // One row size above zero makes row -1, which sorts before the others; ArrangeBands then
    // numbers the rows from 0 again.
    rowTop = FRowTops.empty() ? 0 : -FRowSize;
  } else {
    Integer total = FHeight;
    Integer row = -1;
    for (std::size_t i = 0; i < FRowTops.size(); ++i)
      if (Y >= FRowTops[i]) row = static_cast<Integer>(i);
    // Below the bar, the number after the last row makes a new one at the bottom. Otherwise the
    // band joins the row that Y falls in.
    rowTop = Y >= total ? static_cast<Integer>(FRowTops.size()) * FRowSize : row * FRowSize;
  }
  // Rows are keyed by RowSize steps: the rows in use become exact steps first.
  for (TControl* c : FControls) {
    if (c == Control || !c->Visible()) continue;
    // The real tops depend on the row heights: with RowSize 26 and a first row of 40, the second
    // starts at 40 and would round to row 2, while a band dropped on it is given row 1. Exact
    // steps bring them together.
    Integer r = RowOf(c);
    if (r >= 0) FWanted[c] = Point(FWanted.count(c) ? FWanted[c].X : c->Left() - GrabberSize, r * FRowSize);
  }
  FWanted[Control] = Point(std::max(0, X), rowTop);
  ArrangeBands();
}

void TControlBar::Paint() {
  TCanvas* cv = Canvas();
  if (FDrawingStyle == TBandDrawingStyle::dsGradient) {
    FillVerticalGradient(cv, Rect(0, 0, Width(), Height()), FGradientStartColor, FGradientEndColor);
  } else {
    cv->Brush()->SetColor(FColor);
    cv->FillRect(Rect(0, 0, Width(), Height()));
  }
  for (std::size_t i = 0; i < FRowTops.size(); ++i) {
    const Integer rt = FRowTops[i];
    // The last row reaches down to the bottom of the bar, even if that is higher than its rows.
    const Integer rb = i + 1 < FRowTops.size() ? FRowTops[i + 1] : Height();
    for (TControl* c : FControls) {
      if (!c->Visible() || c->Top() < rt || c->Top() >= rb) continue;
      TRect band = Rect(c->Left() - GrabberSize, rt, c->Left() + c->Width() + 2, rb);
      cv->DrawEdge(band, BDR_RAISEDINNER, BF_RECT);
      // The grabber: two raised lines.
      for (Integer k = 0; k < 2; ++k) {
        // Two pairs of lines, a light one and a dark one beside it: at 3 and 4, then at 6 and 7
        // pixels from the edge of the band.
        const Integer x = band.Left + 3 + 3 * k;
        cv->Pen()->SetColor(clBtnHighlight);
        cv->MoveTo(x, rt + 3);
        cv->LineTo(x, rb - 3);
        cv->Pen()->SetColor(clBtnShadow);
        cv->MoveTo(x + 1, rt + 3);
        cv->LineTo(x + 1, rb - 3);
      }
    }
  }
}

void TControlBar::ControlBoundsChanged(TControl* Child) {
  TCustomControl::ControlBoundsChanged(Child);
  if (FArranging) return;
  // Someone else moved or resized the band: where it is now becomes its wanted place.
  FWanted[Child] = Point(Child->Left() - GrabberSize, Child->Top());
  ArrangeBands();
}

void TControlBar::ControlListChanged(TControl* Child, bool Inserted) {
  TCustomControl::ControlListChanged(Child, Inserted);
  // The band being dragged is leaving, perhaps because it is being freed, so the next mouse move
  // must not use it.
  if (!Inserted && Child == FDragBand) FDragBand = nullptr;
  if (Inserted) {
    // A band is placed by the bar, never aligned.
    if (Child->Align() != alNone) Child->SetAlign(alNone);
    // Recorded after the alignment is cleared, as that may still move the control.
    FWanted[Child] = Point(Child->Left() - GrabberSize, Child->Top());
  }
  else FWanted.erase(Child);
  if (!FDestroying) ArrangeBands();
}

void TControlBar::ControlVisibleChanged(TControl* Child) {
  TCustomControl::ControlVisibleChanged(Child);
  ArrangeBands();
}

void TControlBar::WMSize() {
  TCustomControl::WMSize();
  Invalidate();
}

// The inherited call lets OnDockOver decide on acceptance; the rectangle is then replaced by one
// that spans the row under the mouse.
void TControlBar::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomControl::DockOver(Source, X, Y, State, Accept);
  TControl* c = Source->Control();
  Integer rowTop = 0;
  for (Integer t : FRowTops)
    if (Y >= t) rowTop = t;
  // Below the bar the frame shows the new row that PlaceBand would open there.
  if (Y >= FHeight && !FRowTops.empty()) rowTop = FHeight;
  // The left edge of the band, computed as in DockDrop so that the frame matches the result.
  // GrabOffset is measured from the control and so does not include the grabber.
  const Integer left = std::max(0, X - Source->GrabOffset.X - GrabberSize);
  TPoint o = ClientToScreen(Point(0, 0));
  Source->DockRect = Bounds(o.X + left, o.Y + rowTop, c->Width() + GrabberSize, std::max(FRowSize, c->Height()));
}

void TControlBar::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
  TControl* c = Source ? Source->Control() : nullptr;
  if (!c) return;
  // No neighbour is passed on, since the bar places its bands by position and not by order.
  DockControlInto(this, c, nullptr, alNone);
  if (c->Parent() != this) return;
  // PlaceBand comes after docking: on arrival the band's wanted place was taken from coordinates
  // that belonged to its former parent.
  if (Source->FromMouse) PlaceBand(c, X - Source->GrabOffset.X - GrabberSize, Y);
  else ArrangeBands();
}

void TControlBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FDragBand = BandAtGrabber(X, Y);
  // Measured from the left edge of the band, grabber included, so the band does not jump when it
  // starts to move.
  if (FDragBand) FDragOffset = Point(X - (FDragBand->Left() - GrabberSize), Y - FDragBand->Top());
}

void TControlBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FDragBand) {
    SetCursor(BandAtGrabber(X, Y) ? crSizeAll : crDefault);
    return;
  }
  // Up to a row above or below the bar the band makes a new row; farther it leaves the bar.
  const bool outside = X < -DragOutDistance || Y < -FRowSize - DragOutDistance || X >= Width() + DragOutDistance ||
                       Y >= Height() + FRowSize + DragOutDistance;
  // A band with another DragKind cannot leave: it stays in the bar however far the mouse goes.
  if (outside && FDragBand->DragKind() == dkDock) {
    // Out of the bar: the band becomes a docking drag (it floats or docks elsewhere).
    TControl* band = FDragBand;
    // The docking drag takes over the mouse from here, so the bar must stop moving the band
    // itself.
    FDragBand = nullptr;
    TPoint grab = ClientToScreen(Point(band->Left() - GrabberSize + FDragOffset.X, band->Top() + FDragOffset.Y));
    BeginDockDrag(band, grab);
    // The offset counts from the control, so X is negative on the grabber. There may be no drag
    // left by now, as its start handlers can end it.
    if (TDragDockObject* d = CurrentDockDrag()) d->GrabOffset = Point(FDragOffset.X - GrabberSize, FDragOffset.Y);
    DockDragMove(ClientToScreen(Point(X, Y)));
    return;
  }
  const Integer left = X - FDragOffset.X;
  const Integer y = std::clamp<Integer>(Y, -FRowSize, Height() + FRowSize);
  const Integer oldRow = RowOf(FDragBand);
  // A new row only once the mouse is well above or below the bar's rows.
  Integer target = y;
  // Half a row of tolerance: with RowSize 26, a mouse at -12 keeps the band in the first row and
  // one at -13 opens a new row above. The next line does the same below the bar.
  if (y < 0 && y > -FRowSize / 2) target = 0;
  if (y >= Height() && y < Height() + FRowSize / 2) target = Height() - 1;
  // Returns early while neither the row nor the left edge would change, which spares the bar an
  // arrangement and a repaint on each mouse move.
  if (oldRow >= 0 && left + GrabberSize == FDragBand->Left() && target >= FRowTops[static_cast<std::size_t>(oldRow)] &&
      (static_cast<std::size_t>(oldRow) + 1 >= FRowTops.size() ? target < Height()
                                                               : target < FRowTops[static_cast<std::size_t>(oldRow) + 1]))
    return;  // the same place
  PlaceBand(FDragBand, left, target);
}

void TControlBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDragBand = nullptr;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- docking drags ----------------------------------------------------------------------------

namespace {

// The drop frame: a child overlay of a top-level window, masked to a 3-pixel outline and
// transparent for the mouse.
class TDropFrame : public QWidget {
 public:
  explicit TDropFrame(QWidget* Parent) : QWidget(Parent) {
    // Otherwise the frame, lying right under the mouse, would itself receive the mouse events.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(p);
  }
  void Place(const QRect& R) {
    setGeometry(R);
    QRegion outer(0, 0, R.width(), R.height());
    // Up to 6 pixels wide or high nothing is left inside, so the mask covers the full rectangle
    // and the frame appears solid.
    QRegion inner(3, 3, std::max(0, R.width() - 6), std::max(0, R.height() - 6));
    setMask(outer.subtracted(inner));
    // Controls of the same window may lie above the frame, so it goes to the top each time it
    // moves.
    raise();
    show();
  }
};

struct TDockDrag;
class TDockDragFilter : public QObject {
 public:
  bool eventFilter(QObject* Obj, QEvent* E) override;
};

// The state of the drag in progress; Obj is null when there is none. The frame fields are kept
// apart from Obj, so the frame can be removed after the object has been taken out.
struct TDockDrag {
  std::unique_ptr<TDragDockObject> Obj;
  // Handlers can free the control in the middle of a drag. Looking up the handle tells whether it
  // is still the same object without touching the pointer.
  THandle32 ControlHandle = 0;
  // The frame is a child of some window and is destroyed with it; a QPointer becomes null then.
  QPointer<TDropFrame> Frame;
  TRect FrameRect{};
  bool FrameShown = false;
  TDockDragFilter* Filter = nullptr;
};
TDockDrag GDrag;

bool ControlAlive() {
  return GDrag.Obj && TObject::FromHandle(GDrag.ControlHandle) == GDrag.Obj->Control();
}

void HideFrame() {
  if (GDrag.Frame) {
    GDrag.Frame->hide();
    GDrag.Frame->deleteLater();
  }
  // Cleared here because deleteLater works later: until then the QPointer would still lead to the
  // old frame.
  GDrag.Frame = nullptr;
  GDrag.FrameShown = false;
}

// The top-level window of our forms that contains a screen point (nullptr: none).
TCustomForm* FormAt(const TPoint& P, TControl* Except) {
  if (!Screen) return nullptr;
  TCustomForm* active = Screen->ActiveForm();
  auto hit = [&](TCustomForm* f) {
    if (!f || f->Parent() || !f->IsVisible() || f == Except) return false;
    // The floating window that holds the dragged control lies under the mouse and would hide the
    // sites below it, so it is passed over like the control itself.
    if (Except && Except->HostDockSite() == f && Except->Floating()) return false;
    TPoint o = f->ClientOrigin();
    // Just the client area counts, so a title bar does not lead to a site.
    return P.X >= o.X && P.Y >= o.Y && P.X < o.X + f->ClientWidth() && P.Y < o.Y + f->ClientHeight();
  };
  // The active form comes first, as it normally lies on top; the others are tried from the end of
  // the list.
  if (hit(active)) return active;
  for (Integer i = Screen->FormCount() - 1; i >= 0; --i)
    if (hit(Screen->Forms(i))) return Screen->Forms(i);
  return nullptr;
}

// Shows the frame as a child of the window it falls in: the target's, else the form at its top
// left corner, else the form that holds the dragged control. The rectangle is recorded even if no
// window is found.
void ShowFrame(const TRect& R, TWinControl* Target) {
  GDrag.FrameRect = R;
  GDrag.FrameShown = true;
  QWidget* win = nullptr;
  if (Target) {
    if (QWidget* w = WidgetOf(Target)) win = w->window();
  }
  if (!win) {
    TCustomForm* f = FormAt(Point(R.Left, R.Top), nullptr);
    if (!f && GDrag.Obj) f = GetParentForm(GDrag.Obj->Control());
    if (f)
      if (QWidget* w = WidgetOf(f)) win = w->window();
  }
  if (!win) return;
  // A frame belongs to one window, so moving on to another means making a new one.
  if (GDrag.Frame && GDrag.Frame->parentWidget() != win) {
    GDrag.Frame->hide();
    GDrag.Frame->deleteLater();
    GDrag.Frame = nullptr;
  }
  if (!GDrag.Frame) GDrag.Frame = new TDropFrame(win);
  QPoint tl = win->mapFromGlobal(QPoint(R.Left, R.Top));
  GDrag.Frame->Place(QRect(tl.x(), tl.y(), std::max(1, R.Width()), std::max(1, R.Height())));
}

bool TDockDragFilter::eventFilter(QObject*, QEvent* E) {
  // The filter may still receive events after the drag has ended, until it is deleted; these pass
  // through.
  if (!GDrag.Obj) return false;
  switch (E->type()) {
    case QEvent::MouseMove: {
      QPoint g = static_cast<QMouseEvent*>(E)->globalPosition().toPoint();
      SafeCall(Application, [&] { DockDragMove(Point(g.x(), g.y())); });
      return true;
    }
    case QEvent::MouseButtonRelease: {
      QPoint g = static_cast<QMouseEvent*>(E)->globalPosition().toPoint();
      SafeCall(Application, [&] {
        // One last move, so that target and frame belong to the point of release and not to the
        // last move received.
        DockDragMove(Point(g.x(), g.y()));
        EndDockDrag(true);
      });
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Further presses are swallowed, so the controls under the mouse do not react during the
      // drag.
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(E)->key() == Qt::Key_Escape) {
        SafeCall(Application, [&] { EndDockDrag(false); });
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Where the control floats when dropped at the mouse: its own size (a docked form's size
// before it was docked), grabbed where the drag started.
TRect FloatRect(TControl* C, const TDragDockObject& D) {
  // Other controls than forms float under a caption strip of their window's own.
  const Integer strip = ObjectAs<TCustomForm>(C) ? 0 : TDockManager::GrabberSize;
  // The window starts higher by the height of its strip, so the control itself stays under the
  // mouse: with the mouse at 300 and a grab offset of 10, the control's top is at 290 and the
  // window's is one strip above that. Very small controls still get a visible frame of 8 pixels.
  return Bounds(D.DragPos.X - D.GrabOffset.X, D.DragPos.Y - D.GrabOffset.Y - strip, std::max(C->Width(), 8),
                std::max(C->Height(), 8) + strip);
}

}  // namespace

FENWIC_IMPLEMENT_CLASS(TDragDockObject, TObject)

TWinControl* FindDockSiteAt(TControl* Control, const TPoint& P) {
  // Looks for the innermost eligible site: starts at the control under P and climbs to the form,
  // which may be a site too. At each level it also tries collapsed child sites.
  TCustomForm* form = FormAt(P, Control);
  if (!form) return nullptr;
  auto eligible = [&](TWinControl* w) {
    // Floating windows are no targets although they have the dock site flag set; a control cannot
    // be dropped into itself or into its own children.
    if (!w->DockSite() || w == Control || !w->Visible() || ObjectAs<TCustomDockForm>(w)) return false;
    if (auto* cw = ObjectAs<TWinControl>(Control))
      if (cw->ContainsControl(w)) return false;
    return true;
  };
  TPoint local = form->ScreenToClient(P);
  TControl* hit = form->ControlAtPos(local, false, true);
  TControl* c = hit ? hit : form;
  for (; c; c = c->Parent()) {
    auto* w = ObjectAs<TWinControl>(c);
    if (!w) continue;
    if (eligible(w)) return w;
    // A site auto-sized to nothing is found near its edge.
    TPoint q = w->ScreenToClient(P);
    for (Integer i = 0; i < w->ControlCount(); ++i) {
      auto* s = ObjectAs<TWinControl>(w->Controls(i));
      if (!s || !eligible(s) || (s->Width() > 0 && s->Height() > 0)) continue;
      TRect r = s->BoundsRect();
      constexpr Integer kNear = 8;
      // A site of no width at X 0 is found from -8 up to 8; one of no height is found likewise
      // above and below its top.
      if (s->Width() == 0) r = Rect(r.Left - kNear, r.Top, r.Left + kNear, r.Bottom);
      else r = Rect(r.Left, r.Top - kNear, r.Right, r.Top + kNear);
      if (InRect(r, q)) return s;
    }
  }
  return nullptr;
}

void BeginDockDrag(TControl* Control, const TPoint& ScreenPos) {
  if (!Control) return;
  // There is a single drag state, so an earlier drag is cancelled, with its end events, before it
  // is replaced.
  if (GDrag.Obj) EndDockDrag(false);
  EnsureQtApplication();
  GDrag.Obj = std::make_unique<TDragDockObject>(Control);
  GDrag.ControlHandle = Control->Handle();
  TPoint o = Control->ClientToScreen(Point(0, 0));
  // A top-level form is measured from its window's corner and not from its client area, because
  // FloatRect gives the position of the whole window.
  if (auto* f = ObjectAs<TCustomForm>(Control); f && !f->Parent()) o = Point(f->Left(), f->Top());
  GDrag.Obj->GrabOffset = Point(ScreenPos.X - o.X, ScreenPos.Y - o.Y);
  GDrag.Obj->DragPos = ScreenPos;
  GDrag.Obj->DockRect = FloatRect(Control, *GDrag.Obj);
  GDrag.Filter = new TDockDragFilter;
  // Installed on the application, so the drag follows the mouse over all its windows. It must be
  // in place before the start handlers run, since they may call EndDockDrag.
  qApp->installEventFilter(GDrag.Filter);
  TObject* dummy = nullptr;
  Control->DoStartDrag(dummy);
  // The start handlers may end the drag or free the control.
  if (ControlAlive()) Control->DoStartDock(GDrag.Obj.get());
}

void DockDragMove(const TPoint& P) {
  if (!GDrag.Obj) return;
  // The control was freed during the drag: this clears up without calling its events.
  if (!ControlAlive()) {
    EndDockDrag(false);
    return;
  }
  TDragDockObject& d = *GDrag.Obj;
  TControl* c = d.Control();
  d.DragPos = P;
  // The result of the previous move is wiped first, so a site the mouse has left does not remain
  // the target.
  d.DropOnControl = nullptr;
  d.DropAlign = alNone;
  d.DragTarget = nullptr;
  d.DockRect = FloatRect(c, d);
  if (TWinControl* site = FindDockSiteAt(c, P)) {
    TPoint cp = site->ScreenToClient(P);
    bool accept = true;
    site->DockOver(&d, cp.X, cp.Y, dsDragMove, accept);
    if (accept) {
      d.DragTarget = site;
    } else {
      // A site that declines may already have written its proposal into the object, so the
      // floating values are restored.
      d.DropOnControl = nullptr;
      d.DropAlign = alNone;
      d.DockRect = FloatRect(c, d);
    }
  }
  ShowFrame(d.DockRect, d.DragTarget);
}

void EndDockDrag(bool Drop) {
  if (!GDrag.Obj) return;
  // Taken out of the global state first, so a handler that calls EndDockDrag or DockDragMove finds
  // no drag, and one that starts a new drag does not disturb this one.
  std::unique_ptr<TDragDockObject> obj = std::move(GDrag.Obj);
  const bool alive = TObject::FromHandle(GDrag.ControlHandle) == obj->Control();
  if (GDrag.Filter) {
    qApp->removeEventFilter(GDrag.Filter);
    // This can be running inside the filter's own eventFilter, so it must not be deleted on the
    // spot.
    GDrag.Filter->deleteLater();
    GDrag.Filter = nullptr;
  }
  HideFrame();
  if (!alive) return;
  TControl* c = obj->Control();
  // OnEndDrag, then OnEndDock when the control is still there.
  auto finish = [&](TObject* Target, Integer X, Integer Y) {
    // OnEndDrag may free the control; the handle is taken beforehand so that this can be noticed
    // before the second event.
    const THandle32 h = c->Handle();
    c->DoEndDrag(Target, X, Y);
    if (TObject::FromHandle(h) == c) c->DoEndDock(Target, X, Y);
  };
  if (!Drop) {
    finish(nullptr, 0, 0);
    return;
  }
  // Tells TControlBar to place the band at the mouse position, which ManualDock does not ask for.
  obj->FromMouse = true;
  TWinControl* target = obj->DragTarget;
  if (target && TObject::FromHandle(target->Handle()) == target) {
    TWinControl* host = c->HostDockSite();
    // The old site can refuse here as well; the control then stays where it is and the end events
    // report no target.
    if (host != target && host && !ObjectAs<TCustomDockForm>(host) && !host->DoUnDock(target, c)) {
      finish(nullptr, 0, 0);
      return;
    }
    TPoint cp = target->ScreenToClient(obj->DragPos);
    target->DockDrop(obj.get(), cp.X, cp.Y);
    finish(target, cp.X, cp.Y);
    return;
  }
  // The frame is the window; a control other than a form keeps its own size in it.
  const TRect r = obj->DockRect;
  // The frame's height includes the strip for controls other than forms. ManualFloat adds the
  // strip itself, so passing r would make such a control higher with each drag.
  c->ManualFloat(ObjectAs<TCustomForm>(c) ? r : Bounds(r.Left, r.Top, c->Width(), c->Height()));
  finish(nullptr, 0, 0);
}

TDragDockObject* CurrentDockDrag() { return GDrag.Obj.get(); }

// The pointer may be null. The rectangle is the last one recorded and stays set after the drag, so
// the return value tells whether it is current.
bool DockDropFrameShown(TRect* ScreenRect) {
  if (ScreenRect) *ScreenRect = GDrag.FrameRect;
  return GDrag.Obj && GDrag.FrameShown;
}

// --- reflection -------------------------------------------------------------------------------

FENWIC_PUBLISHED(TControlBar, TCustomControl) {
  P.Prop(u"AutoSize", &TControlBar::AutoSize, &TControlBar::SetAutoSize).Default(false);
  // Agrees with the constructor, which makes each control bar a dock site.
  P.Prop(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(true);
  P.Prop(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  P.Prop(u"RowSize", &TControlBar::RowSize, &TControlBar::SetRowSize).Default(26);
  P.Prop(u"RowSnap", &TControlBar::RowSnap, &TControlBar::SetRowSnap).Default(true);
}

FENWIC_PUBLISHED(TCustomDockForm, TCustomForm) {}
FENWIC_PUBLISHED(TToolDockForm, TCustomDockForm) {}

namespace {
// The constructor of the global object below registers the classes during static initialisation,
// so they can be found by name without anyone calling a setup function.
struct TRegisterDockClasses {
  TRegisterDockClasses() {
    RegisterClasses({TControlBar::StaticClass(), TCustomDockForm::StaticClass(), TToolDockForm::StaticClass()});
  }
} GRegisterDockClasses;
}  // namespace
