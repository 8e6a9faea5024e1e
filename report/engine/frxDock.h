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

// A panel that takes docked tool windows and carries its own splitter.
class TfrxDockSite : public TPanel {
  FENWIC_CLASS(TfrxDockSite, TPanel)
 public:
  // Aligned left, caption one blank, auto-size on, no bevels, 10 x 10; the splitter is
  // created hidden.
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
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V) { FAutoSize = V; }
  // The arrangement of the docked clients, saved and restored with the site.
  TDockLayout* DockLayout() { return &FLayout; }

  // The control named AControlName: the first component of TopParentWin whose name contains
  // it, or (TopParentWin without components) the application-wide component of that name.
  // An empty name, or no such control, leaves AControl as it is.
  void ReloadDockedControl(const String& AControlName, TControl*& AControl);

 private:
  Integer FPanelSize = 0;
  Integer FSavedSize = 0;
  TDockSplitter* FSplitter = nullptr;
  TWinControl* FTopParentWin = nullptr;
  bool FAutoSize = true;
  bool FPlacingSplitter = false;
  TDockLayout FLayout;
};

// Placement of dock sites in a settings store: section "Dock4." + the site's name, keys
// "Data2005" (the layout as hexadecimal text), "Width", "Height" and "Size" (SavedSize).
void SaveDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site);
// Values that are not numbers keep the current size; sizes below 0 or beyond the screen are
// clamped; a missing or unusable "Size" gives 100. A "Data2005" that does not decode to a
// whole layout leaves the layout as it was.
void RestoreDockSiteState(TCustomIniFile* Ini, TfrxDockSite* Site);
