#pragma once
// Docking parts of the report library. TfrxTBPanel: a panel that holds a non-button control
// (a zoom box, a page box) inside a tool bar.
#include "platform/ui/Docking.h"
#include "platform/ui/ExtCtrls.h"

class TfrxTBPanel : public TPanel {
  FENWIC_CLASS(TfrxTBPanel, TPanel)
 public:
  // Aligned left, 8 x 8, no bevels, opaque, not painting its parent's background.
  explicit TfrxTBPanel(TComponent* AOwner);
  // After the re-parenting, inside a panel whose own parent is aligned left or right (a
  // vertical bar) the panel aligns top, otherwise left.
  void SetParent(TWinControl* AParent) override;
};

class TCustomIniFile;
class TfrxDockSite;

// The splitter of a dock site: drags the site's size, and its grip (the middle 40 pixels)
// collapses the site to nothing and expands it back to its saved size.
class TDockSplitter : public TGraphicControl {
  FENWIC_CLASS(TDockSplitter, TGraphicControl)
 public:
  explicit TDockSplitter(TComponent* AOwner);
  TfrxDockSite* DockSite() const { return FDockSite; }
  // Whether (X, Y) lies on the grip: within 20 pixels of the centre along the splitter.
  bool OnGrip(Integer X, Integer Y) const;
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void ToggleCollapsed();
  TfrxDockSite* FDockSite;
  bool FDown = false;
};

// A panel that takes docked tool windows and carries its own splitter. It accepts only tool
// windows of its TopParentWin (their owner has that window's name), gives a dropped window
// the size it had while dragged, and shows its splitter while it holds a window.
class TfrxDockSite : public TPanel {
  FENWIC_CLASS(TfrxDockSite, TPanel)
 public:
  // Aligned left, caption one blank, auto-size on, no bevels, 10 x 10; the splitter is
  // created hidden. A dock site at design time; at run time when DockSite is set.
  explicit TfrxDockSite(TComponent* AOwner);
  // The splitter goes to the same parent.
  void SetParent(TWinControl* AParent) override;
  // Places the splitter 6 pixels beyond the site's edge by the site's alignment when the
  // splitter does not yet have that alignment, then gives it the alignment.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  TDockSplitter* Splitter() const { return FSplitter; }
  Integer SavedSize() const { return FSavedSize; }
  void SetSavedSize(Integer V) { FSavedSize = V; }
  Integer PanelSize() const { return FPanelSize; }
  TWinControl* TopParentWin() const { return FTopParentWin; }
  void SetTopParentWin(TWinControl* V) { FTopParentWin = V; }

  // A foreign tool window (owner not named as TopParentWin) is refused: the drag is not
  // accepted and a drop or ManualDock leaves it where it is. DockOver records the dragged
  // window's width (site aligned left or right) or height as PanelSize; DockDrop docks, gives
  // the window PanelSize when the site is narrower (lower), and shows the splitter.
  void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DockDrop(TDragDockObject* Source, Integer X, Integer Y) override;
  // Refuses a target owned by another owner than the site's; the splitter hides when the
  // leaving window was the only one.
  bool DoUnDock(TWinControl* NewTarget, TControl* Client) override;

  // The control named AControlName: the first component of TopParentWin whose name contains
  // it, or (TopParentWin without components) the application-wide component of that name.
  // An empty name, or no such control, leaves AControl as it is.
  void ReloadDockedControl(const String& AControlName, TControl*& AControl) override;

 private:
  Integer FPanelSize = 0;
  Integer FSavedSize = 0;
  TDockSplitter* FSplitter = nullptr;
  TWinControl* FTopParentWin = nullptr;
  bool FPlacingSplitter = false;
  bool IsForeign(TControl* Control) const;
};

// Placement of dock sites in a settings store: section "Dock4." + the site's name, keys
// "Data2005" (the dock manager's layout as hexadecimal text, empty without a manager),
// "Width", "Height" and "Size" (SavedSize).
void SaveDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site);
// Values that are not numbers keep the current size; sizes below 0 or beyond the screen are
// clamped; a missing or unusable "Size" gives 100. A "Data2005" that does not decode to a
// whole layout leaves the layout as it was.
void RestoreDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site);

// Placement of tool bars: section "ToolBar4." + the tool bar's name, keys "Float", "Visible",
// "Left" and "Top" (of the floating window while it floats), "Width", "Height" and, in a
// control bar, "Dock4" (the bar's name).
void SaveToolbarState(TCustomIniFile* Ini, TWinControl* ToolBar);
// Hides the tool bar, floats it in the saved rectangle (moved into the work area) or docks it
// into the control bar of its owner that "Dock4" names (a name of nothing or of another
// class docks nothing) and gives it the saved bounds, then applies "Visible" (default true).
void RestoreToolbarState(TCustomIniFile* Ini, TWinControl* ToolBar);
// Placement of forms: section "Form4." + the form's class name, keys "Left", "Top", "Width",
// "Height", "Maximized", "Visible" and "Dock4" (the host dock site's name, empty when not
// docked).
void SaveFormState(TCustomIniFile* Ini, TCustomForm* Form);
// Nothing for an MDI child. Maximizes the form or gives it the saved bounds (a window of its
// own is moved into the work area), docks it into the window control "Dock4" names as a
// component path from the form's owner (a stale path or another class docks nothing), and
// applies "Visible" unless the form is a designer.
void RestoreFormState(TCustomIniFile* Ini, TCustomForm* Form);
