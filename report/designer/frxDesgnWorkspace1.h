#pragma once
// The design surface the designer window creates: the workspace with the designer's tools
// (select, hand, zoom, text, format painter), the page guides dragged out of the rulers, the
// alignment lines shown while objects move, the field drop-down on text objects of data bands,
// drops from the rulers and the data tree, the column lines of multi-column pages and the move
// that follows a paste.
#include <memory>

#include "platform/classes/Classes.h"
#include "report/designer/frxDesgnWorkspace.h"

class TfrxDesignerForm;
class TfrxPopupForm;
class TfrxMemoView;
class TListBox;

// The tool of the design surface.
enum TfrxDesignTool { dtSelect, dtHand, dtZoom, dtText, dtFormat };

// One alignment line: its two end points in page units.
class TfrxGuideItem : public TCollectionItem {
  FENWIC_CLASS(TfrxGuideItem, TCollectionItem)
 public:
  explicit TfrxGuideItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The alignment lines of one movement step. A step may give tens of thousands of lines and
// every step clears them: Clear keeps the items for the next step's lines, and Count and
// GetGuides answer for the lines in use only.
class TfrxVirtualGuides : public TCollection {
  FENWIC_CLASS(TfrxVirtualGuides, TCollection)
 public:
  TfrxVirtualGuides() : TCollection(TfrxGuideItem::StaticClass()) {}
  void Add(Extended Left, Extended Top, Extended Right, Extended Bottom);
  TfrxGuideItem* GetGuides(Integer Index) const;
  Integer Count() const { return FUsed; }
  void Clear() { FUsed = 0; }

 private:
  Integer FUsed = 0;
};

class TDesignerWorkspace : public TfrxDesignerWorkspace {
  FENWIC_CLASS(TDesignerWorkspace, TfrxDesignerWorkspace)
 public:
  // AOwner is the designer window (another owner leaves the designer's services unused).
  explicit TDesignerWorkspace(TComponent* AOwner);
  ~TDesignerWorkspace() override;

  // The owner given to the constructor, and the same as the designer window (nil when the
  // owner is no designer window).
  TComponent* Designer() const { return Owner(); }
  TfrxDesignerForm* DesignerForm() const { return FDesigner; }
  TfrxDesignTool Tool() const { return FTool; }
  void SetTool(TfrxDesignTool Value) { FTool = Value; }
  bool ShowGuides() const { return FShowGuides; }
  void SetShowGuides(bool Value);

  // Starts a move of the selection without a pressed button: the following mouse moves drag
  // it until the next release.
  void SimulateMove();
  bool SimulatingMove() const { return FSimulateMove; }
  // Places the objects just pasted (the selection, their group's top left at 0, 0) at once and
  // reports the change. On a report page they go into a band, never beside the bands: the one
  // under the mouse pointer, at the pointer; with the pointer off the surface or over no band,
  // SelectionBand (the band of what was selected before the paste; the page's first data band,
  // else its first band, when that is nil) at its top left. The band grows to hold them. Objects
  // pasted with a band of their own stay in it; on a page without bands (or a dialog page) the
  // objects stay on the page, at the pointer when it is on the surface.
  void PlacePasted(TfrxBand* SelectionBand);

  // --- overridden operations
  void AdjustMovement(Extended& DX, Extended& DY, bool& Skip) override;
  void DrawObjects() override;
  void DeleteObjects() override;
  void SetInsertion(TfrxComponentClass AClass, Extended AWidth, Extended AHeight, Word AFlag) override;

  // --- handlers
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- state (for the designer's views and tests)
  // The text object showing the field drop-down button, or nil.
  TfrxMemoView* DropDownMemo() const { return FMemo; }
  bool PopupFormVisible() const { return FPopupFormVisible; }
  TfrxPopupForm* PopupForm() const { return FPopupForm; }
  TListBox* FieldList() const { return FListBox; }
  // The index of the page guide under the mouse or being dragged.
  Integer GuideIndex() const { return FGuide; }
  TfrxVirtualGuides* VirtualGuides() const { return FVirtualGuides.get(); }
  TList* VirtualGuideObjects() const { return FVirtualGuideObjects.get(); }
  // The ruler line shown while a ruler is dragged over the surface (client pixels; empty
  // when none shows).
  const TRect& DragLine() const { return FDragLine; }

 protected:
  // Guide snapping and alignment lines of one movement step (DX, DY in page units).
  void SnapToHGuides(Extended Y, Extended& DY);
  void SnapToVGuides(Extended X, Extended& DX);
  void AddHAlignLines(TfrxComponent* C, Extended X, Extended Y, Extended DY);
  void AddVAlignLines(TfrxComponent* C, Extended X, Extended Y, Extended DX);
  // The field drop-down of FMemo.
  void OpenFieldDropDown();
  void FieldListClick(TObject* Sender);
  void FieldListDrawItem(Integer Index, const TRect& R);
  void SetDropDownMemo(TfrxMemoView* M);
  // The releases of the zoom, text and format tools.
  void ZoomRelease(TMouseButton Button);
  void TextRelease();
  void FormatRelease(Integer X, Integer Y);
  void DropFromDataTree(Integer X, Integer Y);
  void DropFromRuler(TObject* Source, Integer X, Integer Y);
  bool IsDataTreeSource(TObject* Source) const;
  void CopyObjectsToGuideObjects();
  void CancelDrag();
  // The tool the mouse handlers follow: the move that SimulateMove started is the select
  // tool's whatever tool is chosen.
  TfrxDesignTool ActiveTool() const { return FSimulateMove ? dtSelect : FTool; }

  TfrxDesignerForm* FDesigner = nullptr;
  Integer FGuide = 0;
  TListBox* FListBox = nullptr;
  TfrxMemoView* FMemo = nullptr;
  TfrxPopupForm* FPopupForm = nullptr;
  bool FPopupFormVisible = false;
  bool FShowGuides = false;
  bool FSimulateMove = false;
  TfrxDesignTool FTool = dtSelect;
  std::unique_ptr<TfrxVirtualGuides> FVirtualGuides;
  std::unique_ptr<TList> FVirtualGuideObjects;
  // The client point of the last mouse event of the hand tool.
  Integer FHandX = 0, FHandY = 0;
  TRect FDragLine{};
};
