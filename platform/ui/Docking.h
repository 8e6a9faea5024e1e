#pragma once
// Docking: tool bars in control bars, floating tool windows, dock sites with a dock manager,
// and the placement data they save.
//
// Usage (the designer's tool windows and tool bars):
//   site->SetDockSite(true);                 // a TPanel (or TfrxDockSite): UseDockManager is on
//   site->SetAutoSize(true);                 // 0 wide while empty, as wide as its client after
//   toolWindow->SetDragKind(dkDock);         // a TForm or any control
//   toolWindow->ManualDock(site);            // docked (the site's DockDrop decides); stacked
//   toolWindow->ManualFloat(Bounds(x, y, w, h));   // a window of its own again
//   toolWindow->Floating(), ->HostDockSite(), site->DockClientCount(), site->DockClients(i)
//   bar = new TControlBar(form); bar->SetParent(form); bar->SetAlign(alTop); bar->SetAutoSize(true);
//   toolBar->SetDragKind(dkDock); toolBar->SetParent(bar); toolBar->SetBounds(l, t, w, h);
//     // rows of RowSize pixels (t picks the row), dragged by their grabbers along and
//     // between rows; dragged out of the bar they float (ManualFloat) or dock elsewhere
//   toolBar->ManualFloat(r)  // into a TToolDockForm (the control's HostDockSite) whose client
//                            // area is r; closing that window hides the tool bar
//   site->DockManager()->SaveToStream(s) / LoadFromStream(s)   // TDockLayout, "FWDK"
// A dock site's virtuals DockOver, DockDrop and DoUnDock (TWinControl) may be overridden to
// refuse clients; ReloadDockedControl finds the controls a loaded layout names.
// Dragging: BeginDrag on a dkDock control, a control bar's grabber or a docked client's
// grabber starts a docking drag; the drop frame is an overlay on the top-level window under
// the mouse; a drop over a site that accepts docks the control, elsewhere it floats.
//
// TDockLayout is the arrangement a dock site's manager keeps of its clients: the order in
// which they are stacked, the size of each along the stacking direction and whether each is
// shown. It is written to a stream in a versioned binary format of our own and read back by
// LoadFromStream, which checks every field before it changes anything: a damaged, truncated
// or foreign stream leaves the layout as it was and reports false.
#include <map>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

FENWIC_EXCEPTION(EDockLayoutError, Exception);
FENWIC_ENUM_INFO(TDragKind, dkDrag, dkDock);

enum TDockOrientation : Byte { doNoOrient = 0, doHorizontal = 1, doVertical = 2 };

struct TDockZoneInfo {
  String Name;          // the docked control's component name
  Integer Size = 0;     // extent along the stacking direction, pixels
  bool Visible = true;
  bool operator==(const TDockZoneInfo&) const = default;
};

class TDockLayout {
 public:
  // Stream format: "FWDK", version (2 bytes), orientation (1 byte), zone count (2 bytes),
  // then per zone the name's UTF-8 length (2 bytes) and bytes, the size (4 bytes) and a flag
  // byte (bit 0: visible). Integers are little-endian.
  static constexpr Word StreamVersion = 1;
  static constexpr Integer MaxZones = 1024;
  static constexpr Integer MaxNameBytes = 255;
  static constexpr Integer MaxZoneSize = 100000;

  TDockOrientation Orientation = doVertical;
  std::vector<TDockZoneInfo> Zones;

  void Clear() { Zones.clear(); Orientation = doVertical; }
  Integer IndexOf(const String& Name) const;
  // Adds or moves Name to Index (clamped), with the given size.
  void Place(const String& Name, Integer Index, Integer Size, bool Visible = true);
  bool Remove(const String& Name);

  // Raises EDockLayoutError for a layout that cannot be written (an empty or overlong name,
  // a size outside 0..MaxZoneSize, too many zones): what is written always reads back.
  void SaveToStream(TStream* Stream) const;
  // Reads a layout from the stream's position; on any fault the layout is unchanged, the
  // stream's position is unspecified and the answer is false.
  bool LoadFromStream(TStream* Stream);

  bool operator==(const TDockLayout&) const = default;
};

// The application-wide lookup by component name (case-insensitive): the screen's forms
// first, then the components the application owns. nullptr when none has the name.
TComponent* FindGlobalComponent(const String& Name);

// Where a window saved at Left, Top with the given size goes now: the size is kept (a
// non-positive one becomes the default, one larger than the work area is cut to it) and the
// window is moved so that it lies wholly inside WorkArea. Saved values may be anything a
// settings file holds, out-of-range values included.
TRect FitIntoWorkArea(Integer Left, Integer Top, Integer Width, Integer Height,
                      const TRect& WorkArea, Integer DefaultWidth, Integer DefaultHeight);

// --- docking drags --------------------------------------------------------------------------

// What a docking drag (or ManualDock) carries to the dock site.
class TDragDockObject : public TObject {
  FENWIC_CLASS(TDragDockObject, TObject)
 public:
  explicit TDragDockObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  // Where the control would go, in screen coordinates (a site's DockOver may change it).
  TRect DockRect;
  // Set by a mouse drop (X, Y then say where); ManualDock leaves it false.
  bool FromMouse = false;
  // Beside which docked client and on which side of it (alNone: at the end).
  TControl* DropOnControl = nullptr;
  TAlign DropAlign = alNone;
  // The site under the mouse that accepted, nullptr for a float.
  TWinControl* DragTarget = nullptr;
  // The mouse position (screen) and where the control was grabbed (control coordinates).
  TPoint DragPos;
  TPoint GrabOffset;

 private:
  TControl* FControl;
};

// Starts a docking drag of Control with the mouse at ScreenPos; the application's mouse moves
// and the release then drive it (Esc cancels). Tests and grabbers may call the steps directly.
void BeginDockDrag(TControl* Control, const TPoint& ScreenPos);
void DockDragMove(const TPoint& ScreenPos);
// Drop: docks into the accepting site under the mouse or floats at the drop frame.
void EndDockDrag(bool Drop);
// The running docking drag (nullptr when none).
TDragDockObject* CurrentDockDrag();
// Whether the drop frame overlay shows, and where (screen coordinates).
bool DockDropFrameShown(TRect* ScreenRect = nullptr);
// The dock site that would take Control at a screen point (nullptr: none); the site is
// visible, not Control nor inside it, and its DockOver is not asked here.
TWinControl* FindDockSiteAt(TControl* Control, const TPoint& ScreenPos);

// --- the dock manager -----------------------------------------------------------------------

class TDockGrabber;
class TDockZoneSplitter;

// Stacks a dock site's clients: top to bottom in a site aligned left, right, client or none,
// side by side in one aligned top or bottom. Each client has a grabber strip (its caption,
// dragging it out docks or floats the client, its cross closes it) and a splitter to the
// next one; the clients fill the site. The arrangement is a TDockLayout.
class TDockManager {
 public:
  static constexpr Integer GrabberSize = 14;
  static constexpr Integer SplitterSize = 4;
  static constexpr Integer MinZoneSize = 16;

  explicit TDockManager(TWinControl* Site);
  ~TDockManager();
  TWinControl* DockSite() const { return FSite; }
  TDockOrientation Orientation() const;

  // A client joins: before or after DropCtl by InsertAt (alTop/alLeft before, others after),
  // at the end without DropCtl.
  void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl);
  void RemoveControl(TControl* Control);
  // Lays the clients out again (Force: also when nothing changed).
  void ResetBounds(bool Force);
  // The program resized a client: its size in the stack follows, and with auto-size the site
  // takes its cross size.
  void ControlBoundsChanged(TControl* Control);
  // Where a client dropped at the site point P would go: DockRect (screen), the client it
  // lands beside and the side.
  void PositionDockRect(TControl* Client, const TPoint& P, TRect& DockRect, TControl*& DropCtl,
                        TAlign& DropAlign) const;
  // The clients in stacking order, and the zone (site client coordinates, grabber included)
  // of one of them (empty when hidden or not here).
  std::vector<TControl*> Clients() const;
  TRect ZoneRect(TControl* Control) const;
  TDockGrabber* GrabberOf(TControl* Control) const;

  TDockLayout Layout() const;
  void SaveToStream(TStream* Stream) const;
  // Reads a layout (TDockLayout's checks); false and nothing changed on a bad stream.
  // Applied: named controls (ReloadDockedControl) are docked here when they are not, put in
  // the saved order with their sizes and shown or hidden; names that resolve to nothing are
  // skipped.
  bool LoadFromStream(TStream* Stream);
  void ApplyLayout(const TDockLayout& Layout);
  // Moves the splitter after Control by Delta pixels (a user's drag).
  void MoveSplitter(TControl* Control, Integer Delta);
  // The client's own size across the stack (what an auto-size site takes when it shows its
  // first client).
  Integer CrossSizeOf(TControl* Control) const;
  // Whether the site showed a client when auto-size last looked (kept by the site).
  bool HadVisibleClients = false;

 private:
  struct TZone {
    TControl* Control;
    Integer Size;
    Integer Cross;
    TDockGrabber* Grabber;
    TDockZoneSplitter* Splitter;
  };
  Integer IndexOf(TControl* Control) const;
  Integer AvailableLength() const;
  TWinControl* FSite;
  std::vector<TZone> FZones;
  bool FLaying = false;
  friend class TDockGrabber;
  friend class TDockZoneSplitter;
};

// The strip above a docked client: its caption, a close cross at the right; dragging it
// starts a docking drag of the client.
class TDockGrabber : public TGraphicControl {
  FENWIC_CLASS(TDockGrabber, TGraphicControl)
 public:
  TDockGrabber(TComponent* AOwner, TControl* Client);
  TControl* Client() const { return FClient; }
  void Paint() override;
  TRect CloseRect() const;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TControl* FClient;
  bool FDown = false;
  TPoint FDownPos;
};

// The splitter between two stacked clients.
class TDockZoneSplitter : public TGraphicControl {
  FENWIC_CLASS(TDockZoneSplitter, TGraphicControl)
 public:
  TDockZoneSplitter(TComponent* AOwner, TDockManager* Manager, TControl* Before);
  TControl* Before() const { return FBefore; }
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TDockManager* FManager;
  TControl* FBefore;
  bool FDown = false;
  Integer FDownAt = 0;
  friend class TDockManager;
};

// --- floating tool windows ------------------------------------------------------------------

// A window that holds floating controls: closing it hides them, hiding or showing its
// client hides or shows it, and it frees itself once no client is left.
class TCustomDockForm : public TCustomForm {
  FENWIC_CLASS(TCustomDockForm, TCustomForm)
 public:
  explicit TCustomDockForm(TComponent* AOwner);
  ~TCustomDockForm() override;
  void DoClose(TCloseAction& Action) override;
  void ControlListChanged(TControl* Child, bool Inserted) override;
  void ControlVisibleChanged(TControl* Child) override;
  void ControlBoundsChanged(TControl* Child) override;
  void WMSize() override;
  // The caption strip the window draws itself (nullptr: the window manager's caption).
  TDockGrabber* Grabber() const { return FGrabber; }

 protected:
  // Whether the window draws its own caption strip (a grabber) above its client.
  bool FOwnCaption = false;

 private:
  Integer CaptionHeight() const;
  bool FFitting = false;
  TDockGrabber* FGrabber = nullptr;
};

// The floating window of a tool bar or another control that is not a form: a window without a
// frame of the window manager's, with its own caption strip (the client's caption and a close
// cross) above the client. Dragging the strip drags the client: dropped over a site that takes
// it, it docks there, elsewhere the window moves. Its position is the window's, its size the
// client's plus the strip.
class TToolDockForm : public TCustomDockForm {
  FENWIC_CLASS(TToolDockForm, TCustomDockForm)
 public:
  explicit TToolDockForm(TComponent* AOwner);
};

// --- control bars ---------------------------------------------------------------------------

// Holds tool bars (bands) in rows of RowSize pixels. Each band has a grabber GrabberSize
// pixels wide left of its control; a band's row comes from its control's Top, its place in
// the row from its Left (bands never overlap: a band is pushed right of the one before).
// Dragging a grabber moves the band along its row or into another (above the first or below
// the last makes a new row); dragged out of the bar a dkDock control floats or docks
// elsewhere. With AutoSize the bar is as high as its rows (0 with no visible band).
class TControlBar : public TCustomControl {
  FENWIC_CLASS(TControlBar, TCustomControl)
 public:
  static constexpr Integer GrabberSize = 11;
  // How far outside the bar a grabber drag turns into a docking drag.
  static constexpr Integer DragOutDistance = 12;

  explicit TControlBar(TComponent* AOwner);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  Integer RowSize() const { return FRowSize; }
  void SetRowSize(Integer V);
  bool RowSnap() const { return FRowSnap; }
  void SetRowSnap(bool V) { FRowSnap = V; }
  // The number of rows in use and the row of a band's control (-1: not a band).
  Integer RowCount() const;
  Integer RowOf(TControl* Control) const;
  // Lays the bands out from their controls' positions.
  void ArrangeBands();
  // The background: Color, or with dsGradient the gradient from GradientStartColor (top) to
  // GradientEndColor (bottom); the bands' edges and grabbers are drawn over it.
  TBandDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TBandDrawingStyle V) { FDrawingStyle = V; Invalidate(); }
  TColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(TColor V) { FGradientStartColor = V; Invalidate(); }
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(TColor V) { FGradientEndColor = V; Invalidate(); }

  void Paint() override;
  void ControlBoundsChanged(TControl* Child) override;
  void ControlListChanged(TControl* Child, bool Inserted) override;
  void ControlVisibleChanged(TControl* Child) override;
  void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DockDrop(TDragDockObject* Source, Integer X, Integer Y) override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WMSize() override;

 private:
  // The band whose grabber is at (X, Y), or nullptr.
  TControl* BandAtGrabber(Integer X, Integer Y) const;
  // Places Control's band at bar point (X, Y) (the band's left edge and a point in its row).
  void PlaceBand(TControl* Control, Integer X, Integer Y);
  bool FAutoSize = false;
  Integer FRowSize = 26;
  bool FRowSnap = true;
  bool FArranging = false;
  TBandDrawingStyle FDrawingStyle = TBandDrawingStyle::dsNormal;
  TColor FGradientStartColor = clWindow, FGradientEndColor = clBtnFace;
  std::vector<Integer> FRowTops;  // of the rows in use, after ArrangeBands
  TControl* FDragBand = nullptr;
  TPoint FDragOffset;
  // Per band the left edge and top it was given last (by the program or a drag).
  std::map<TControl*, TPoint> FWanted;
};
