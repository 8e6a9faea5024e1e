#pragma once
// The design surface: one page of a template shown at a zoom factor over a paper panel that
// marks the margins, with its grid, the objects and their design-time decorations (band
// captions, corner marks, event markers), the selection handles and the feedback of the mouse
// operations. It keeps the selection and stacks the bands of the page; the owner (the designer
// window) hands it the page, the object list and the selection list and hears of every change
// through the events.
//
// Coordinates: objects keep page units (pixels at 96 dpi, zoom 1); client pixels = page units
// x Scale. The surface covers the printable area only: its client origin is the top-left corner
// inside the margins.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "report/designer/frxUnicodeCtrls.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

class TfrxDesignerWorkspace;
class TfrxCustomMemoView;

using TfrxComponentClass = TClass;

// Coarse mode of the surface. Scoped: the page's duplex values own the unscoped dmNone.
enum class TfrxDesignMode { dmSelect, dmInsert, dmDrag };
// The mouse operation in progress.
enum class TfrxDesignMode1 {
  dmNone, dmMove, dmSize, dmSizeBand, dmScale, dmInplaceEdit, dmSelectionRect, dmInsertObject,
  dmInsertLine, dmMoveGuide, dmContainer
};
enum TfrxGridType { gt1pt, gt1cm, gt1in, gtDialog, gtChar, gtNone };
// Which handle of the single selected object is under the mouse.
enum TfrxCursorType { ct0, ct1, ct2, ct3, ct4, ct5, ct6, ct7, ct8, ct9, ct10 };
// Position and size for the status bar (Left, Top, Width, Height in the four fields).
using TfrxNotifyPositionEvent = std::function<void(const TfrxRect& ARect)>;

// A pending insertion (page units); ComponentClass nil: none. Flags is class-specific (lines:
// non-zero means diagonal).
struct TfrxInsertion {
  TfrxComponentClass ComponentClass = nullptr;
  Extended Left = 0, Top = 0, Width = 0, Height = 0, OriginalWidth = 0, OriginalHeight = 0;
  Word Flags = 0;
};

// The report units of the grids and lengths the surface uses.
constexpr Extended fr1cm = 37.7953L;
constexpr Extended fr01in = 9.6L;
constexpr Extended fr1in = 96;

// The cursor the line tool shows (the pencil).
constexpr TCursor crPencil = 11;

// The paper: a panel the page's size that marks the margins; it lies under the surface.
class TMarginsPanel : public TPanel {
  FENWIC_CLASS(TMarginsPanel, TPanel)
 public:
  explicit TMarginsPanel(TComponent* AOwner);
  void Paint() override;
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
  // Presses, releases and moves go on to the surface in its coordinates.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

  TfrxDesignerWorkspace* FWorkspace = nullptr;
};

// The in-place text editor: edits the text of a text object directly on the surface. Created
// hidden by the surface; opened by Edit, closed by EditDone (Escape discards the edit).
class TInplaceMemo : public TUnicodeMemo {
  FENWIC_CLASS(TInplaceMemo, TUnicodeMemo)
 public:
  explicit TInplaceMemo(TfrxDesignerWorkspace* AOwner);
  void Edit(TfrxCustomMemoView* c);
  void EditDone();
  void KeyPress(Char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  TfrxCustomMemoView* EditedObject() const { return FObject; }
  // Closes the editor without writing back (its object is going away).
  void Forget();
  TSize OriginalSize() const { return FOriginalSize; }

 private:
  // Grows the editor to its lines.
  void AutoGrow(TObject* Sender);

  TfrxDesignerWorkspace* FDesigner = nullptr;
  TfrxCustomMemoView* FObject = nullptr;
  TSize FOriginalSize{};
};

// The kinds of the objects of the surface's Objects (bits).
namespace frxObjectKind {
constexpr std::uint8_t Component = 1, ReportComponent = 2, Band = 4, View = 8, LineView = 16, DialogControl = 32,
                       OwnSetters = 64,  // a class whose geometry setters change the value given
                       Container = 128;  // an object that holds others (csContainer)
}  // namespace frxObjectKind

class TfrxDesignerWorkspace : public TPanel {
  FENWIC_CLASS(TfrxDesignerWorkspace, TPanel)
 public:
  explicit TfrxDesignerWorkspace(TComponent* AOwner);
  ~TfrxDesignerWorkspace() override;

  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  // The surface paints every pixel: no erasing.
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
  void WMMove() override;

  // Draws the part AClip (client coordinates) of the surface on ACanvas, as Paint does on the
  // control's own canvas: background, grid, the page, the objects and the feedback.
  void PaintOn(TCanvas* ACanvas, const TRect& AClip);

  // --- movement hook and operations (descendants and the mouse handling fill them)
  // Called at every movement step after grid snapping; may change the step or skip it.
  virtual void AdjustMovement(Extended& DX, Extended& DY, bool& Skip) {}
  // Draws the objects of Objects and the handles of the selection on FCanvas.
  virtual void DrawObjects();
  virtual void DeleteObjects();
  virtual void EditObject();
  // Arms the insertion of AClass (nil cancels it).
  virtual void SetInsertion(TfrxComponentClass AClass, Extended AWidth, Extended AHeight, Word AFlag);

  // --- mouse and keyboard
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void CMMouseLeave() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }
  // The press shows the pop-up menu itself.
  void WMContextMenu(TPoint ScreenPos) override {}

  // Whether C is under the page point (px, py): the press's hit test (tolerances of lines,
  // band caption strips, distance from a diagonal line) and the simpler hover test.
  bool IsHit(TfrxComponent* C, Extended px, Extended py) const;
  bool IsUnderMouse(TfrxComponent* C, Extended px, Extended py) const;
  // The object a press at the page point (px, py) finds: the last report object of Objects
  // that IsHit accepts (containers are not looked into); nullptr when none. Answered from an
  // index of the objects' absolute bounds, made again at the second search after a change of
  // the objects (the first one walks them).
  TfrxReportComponent* ObjectAtPoint(Extended px, Extended py);
  // The same search walking Objects from the last, without the index.
  TfrxReportComponent* SearchObjectAt(Extended px, Extended py);
  // The handle of C under the page point (line codes remapped); ct0 when none.
  TfrxCursorType HandleAt(TfrxComponent* C, Extended px, Extended py) const;
  static TCursor CursorOfHandle(TfrxCursorType CT);
  // Keyboard operations on the selection.
  void MoveSelection(bool Fine, Integer DX, Integer DY);
  void ResizeSelection(Integer DX, Integer DY);
  void SelectNeighbour(Integer DX, Integer DY);
  void MoveToNeighbour(Integer DX, Integer DY);
  void SelectNextObject();
  // Whether the in-place editor may open on C: a text object that allows editing.
  static bool CanEditInPlace(TfrxComponent* C);
  TfrxCursorType CursorType() const { return FCT; }
  TfrxBand* SizedBand() const { return FSizedBand; }
  TfrxCustomMemoView* InplaceObject() const { return FInplaceObject; }
  const TfrxRect& SelectionRect() const { return FSelectionRect; }

  // --- page geometry
  void SetPageDimensions(Integer AWidth, Integer AHeight, const TRect& AMargins);
  Extended Scale() const { return FScale; }
  void SetScale(Extended Value);
  TPoint Origin() const;
  void SetOrigin(const TPoint& Value);
  Integer PageWidth() const { return FPageWidth; }
  Integer PageHeight() const { return FPageHeight; }
  const TRect& Margins() const { return FMargins; }
  TPanel* MarginsPanel() const { return FMarginsPanel; }

  // --- look
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool Value);
  TfrxGridType GridType() const { return FGridType; }
  void SetGridType(TfrxGridType Value);
  bool ShowBandCaptions() const { return FShowBandCaptions; }
  void SetShowBandCaptions(bool Value);

  // --- updates
  void DisableUpdate();
  void EnableUpdate();
  bool UpdateDisabled() const { return FDisableUpdate; }
  // Invalidates and reports the selection's bounds.
  void UpdateView();
  void GroupObjects();
  void UngroupObjects();
  // Stacks the bands of the page and gives every object to the band that holds it.
  void AdjustBands(bool AttachObjects = true);
  // The top of an object drawn from page position Top: in the caption strip above a
  // horizontal band (which counts as part of the band) the band's top, so that the object
  // joins that band; anywhere else Top itself.
  Extended TopInBand(Extended Top) const;
  // Grows Band to the extent of its children.
  void FitBandToObjects(TfrxBand* Band);
  // Completes groups, fires OnSelectionChanged and repaints.
  void SelectionChanged();
  // Fires OnModify when a change is pending.
  void DoModify();
  void UpdateBandHeader();

  // --- queries
  // Selected objects; a selection of only the page or only the report counts as 0.
  Integer SelectionCount() const;
  TfrxRect GetSelectionBounds() const;
  TfrxComponent* GetRightBottomObject() const;

  // --- feedback drawn over the surface. The rubber band and the line cross invert what lies
  // under them: a second draw of the same feedback removes it.
  void DrawSelectionRect();
  void DrawInsertionRect();
  void DrawLineInsertion(bool WithLine);
  // Number of inverted feedback items now shown (for tests).
  Integer OverlayCount() const { return Integer(FOverlays.size()); }

  // --- plain properties
  Extended BandHeader() const { return FBandHeader; }
  void SetBandHeader(Extended V) { FBandHeader = V; }
  bool FreeBandsPlacement() const { return FFreeBandsPlacement; }
  void SetFreeBandsPlacement(bool V) { FFreeBandsPlacement = V; }
  Integer GapBetweenBands() const { return FGapBetweenBands; }
  void SetGapBetweenBands(Integer V) { FGapBetweenBands = V; }
  bool GridAlign() const { return FGridAlign; }
  void SetGridAlign(bool V) { FGridAlign = V; }
  bool GridLCD() const { return FGridLCD; }
  void SetGridLCD(bool V) { FGridLCD = V; }
  Extended GridX() const { return FGridX; }
  void SetGridX(Extended V) { FGridX = V; }
  Extended GridY() const { return FGridY; }
  void SetGridY(Extended V) { FGridY = V; }
  TList* Objects() const { return FObjects; }
  void SetObjects(TList* V) { FObjects = V; }
  Extended OffsetX() const { return FOffsetX; }
  void SetOffsetX(Extended V) { FOffsetX = V; }
  Extended OffsetY() const { return FOffsetY; }
  void SetOffsetY(Extended V) { FOffsetY = V; }
  TfrxPage* Page() const { return FPage; }
  void SetPage(TfrxPage* V) { FPage = V; }
  TList* SelectedObjects() const { return FSelectedObjects; }
  void SetSelectedObjects(TList* V) { FSelectedObjects = V; }
  bool ShowEdges() const { return FShowEdges; }
  void SetShowEdges(bool V) { FShowEdges = V; }
  const TfrxInsertion& Insertion() const { return FInsertion; }
  bool IsMouseDown() const { return FMouseDown; }
  TfrxDesignMode1 Mode() const { return FMode1; }
  TfrxDesignMode CoarseMode() const { return FMode; }
  TInplaceMemo* InplaceMemo() const { return FInplaceMemo; }

  // --- events
  TNotifyEvent OnModify;
  TNotifyEvent OnEdit;
  TNotifyEvent OnInsert;
  TfrxNotifyPositionEvent OnNotifyPosition;
  TNotifyEvent OnSelectionChanged;
  TNotifyEvent OnTopLeftChanged;

 protected:
  // Paints one object with its decorations (band outlines and captions, columns, corner
  // marks, event marker, ancestor mark).
  void DrawObject(TfrxReportComponent* C);
  // RightBottom: the selection's right-bottom object, whose corner handle is marked.
  void DrawSelectionHandles(TfrxComponent* S, TfrxComponent* RightBottom);
  void DrawBackground();
  // The rectangle (client pixels) an object's painting may touch; decorations included.
  TRect ObjectPaintBounds(TfrxComponent* C) const;
  // Shows or removes (when an equal one shows) an inverted feedback item.
  struct TOverlay {
    Integer Kind = 0;  // 0 rubber band, 1 line cross
    TRect R{};         // rubber band; for the cross: the start point (Left, Top), the end (Right, Bottom)
    bool WithLine = false;
    bool operator==(const TOverlay&) const = default;
  };
  void ToggleOverlay(const TOverlay& O);
  TRect OverlayBounds(const TOverlay& O) const;
  void PaintOverlay(const TOverlay& O);
  void PaintInsertionRect();
  // Gives the surface and the paper panel their bounds for the scale and the page.
  void ApplyScale();
  // One movement step of a drag: grid snapping (inverted by Alt), then AdjustMovement;
  // False when the step is skipped.
  bool TakeStep(TShiftState Shift, Extended& DX, Extended& DY);
  void NotifyPosition(const TfrxRect& R);
  // Removes the inverted feedback items of one kind (0 rubber band, 1 line cross).
  void RemoveOverlays(Integer Kind);
  // The selection as it stands (for comparing after an operation).
  std::vector<void*> SelectionCopy() const;
  bool SelectionEquals(const std::vector<void*>& Copy) const;
  void SelectOnly(TObject* O);
  // The index of the absolute bounds of Objects for the point queries of the mouse handling
  // (ObjectAtPoint, band edges, containers under the mouse), made again when the list, the
  // objects' geometry or the band caption height changed; and what a drag of the selection
  // keeps from one step to the next.
  struct THitIndex;
  struct TDragCache;
  struct TObjectKinds;
  THitIndex& HitIndex();
  // Tells the index that the surface moved Objs itself and nothing else changed since the
  // count of changes stood at Before; Batch names a set noted once for all steps of a drag
  // (0: note always).
  void NoteMoved(std::uint64_t Before, const std::vector<TfrxComponent*>& Objs, std::uint64_t Batch);
  TDragCache& DragCache();
  // GetSelectionBounds from what the drag keeps of the selection.
  TfrxRect DragSelectionBounds();
  // The first band of Objects whose bottom edge (a vertical band's right edge) lies within 2
  // page units of the point; the containers of Objects in list order.
  TfrxBand* BandEdgeAt(Extended px, Extended py);
  std::vector<TfrxComponent*> ContainersOfObjects();
  // The frxObjectKind bits of every entry of Objects, kept while the list holds the same
  // objects.
  const std::vector<std::uint8_t>& ObjectKinds();
  // Objects was just put in the order of Order, whose kinds are Kinds (the list held the same
  // objects in another order and ObjectKinds was valid for it): the kinds are kept.
  void ObjectsReordered(const std::vector<void*>& Order, const std::vector<std::uint8_t>& Kinds);
  // Whether handing the views between the bands (AdjustBands with AttachObjects) would leave
  // every object with the parent and the place among its siblings it has now; Tops then holds
  // the views whose Top the pass would set to another value, with that value.
  bool BandsKeepTheirObjects(std::vector<std::pair<TfrxComponent*, Extended>>& Tops);
  std::shared_ptr<THitIndex> FHitIndex;
  std::shared_ptr<TDragCache> FDragCache;
  std::shared_ptr<TObjectKinds> FObjectKinds;
  // The state in which AdjustBands (with AttachObjects) last found every band and object
  // where it would put them: while all it reads is unchanged, a pass has nothing to do.
  struct TArrangedBands;
  std::shared_ptr<TArrangedBands> FArrangedBands;

  Extended FBandHeader = fr01cm * 5;
  TCanvas* FCanvas = nullptr;
  TRect FClip{};  // the part being painted (client pixels)
  TColor FColor = clWhite;
  TfrxCursorType FCT = ct0;
  bool FDblClicked = false;
  bool FDisableUpdate = false;
  bool FFreeBandsPlacement = false;
  Integer FGapBetweenBands = 0;
  bool FGridAlign = true;
  bool FGridLCD = false;
  TfrxGridType FGridType = gt1cm;
  Extended FGridX = fr01cm, FGridY = fr01cm;
  TInplaceMemo* FInplaceMemo = nullptr;       // owned by the surface (component ownership)
  TfrxCustomMemoView* FInplaceObject = nullptr;
  TfrxInsertion FInsertion;
  Extended FLastMousePointX = 0, FLastMousePointY = 0;
  TRect FMargins{};
  TMarginsPanel* FMarginsPanel = nullptr;    // owned by the surface's owner
  TfrxDesignMode FMode = TfrxDesignMode::dmSelect;
  TfrxDesignMode1 FMode1 = TfrxDesignMode1::dmNone;
  bool FModifyFlag = false;
  bool FMouseDown = false;
  TList* FObjects = nullptr;  // the owner's
  Extended FOffsetX = 0, FOffsetY = 0;
  TfrxPage* FPage = nullptr;
  Integer FPageHeight = 0, FPageWidth = 0;
  Extended FScale = 1;
  TfrxRect FScaleRect, FScaleRect1;
  TList* FSelectedObjects = nullptr;  // the owner's
  std::unique_ptr<TList> FSavedAlign;
  TfrxRect FSelectionRect;
  bool FShowBandCaptions = false;
  bool FShowEdges = true;
  bool FShowGrid = true;
  TfrxBand* FSizedBand = nullptr;
  std::vector<TOverlay> FOverlays;

  friend class TMarginsPanel;
  friend class TInplaceMemo;
};

// Rounds to the nearest integer, halves to the even neighbour.
Extended frxRoundHalfEven(Extended V);
// V rounded to 8 decimals (halves to even).
Extended frxRoundTo8HalfEven(Extended V);
// Round(V) for client pixels (halves to even), kept within -1e9 .. 1e9.
Integer frxRoundPx(Extended V);
