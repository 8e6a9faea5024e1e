#pragma once
// The designer's component editors (double-click actions and context-menu items of report
// objects) and the registrations through which the palette, the design surface, the context
// menu and the inspector find the designer's objects and editors.
#include "report/designer/frxCustomEditors.h"

// Text object: the memo dialog; on OK the text is the dialog's and the data field is emptied.
class TfrxMemoEditor : public TfrxCustomMemoEditor {
  FENWIC_CLASS(TfrxMemoEditor, TfrxCustomMemoEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

// System text: the system memo dialog on the object's text.
class TfrxSysMemoEditor : public TfrxCustomMemoEditor {
  FENWIC_CLASS(TfrxSysMemoEditor, TfrxCustomMemoEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

// Lines: 0 "Diagonal" (plain lines only), 1 "Stretch" (to the maximal height), view items.
class TfrxLineEditor : public TfrxViewEditor {
  FENWIC_CLASS(TfrxLineEditor, TfrxViewEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Pictures: the picture dialog on a copy of the picture; on OK the picture goes back and into
// the designer window's picture cache. Items 0 "Auto Size", 1 "Stretch", 2 "Center",
// 3 "Keep Aspect Ratio", view items.
class TfrxPictureEditor : public TfrxViewEditor {
  FENWIC_CLASS(TfrxPictureEditor, TfrxViewEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Bands: with at most one object selected, 10 "Stretch", 11 "Allow Split", 12 "Keep Child
// Together" (not on vertical bands, nor on the kinds that cannot split or keep a child),
// 13 "Print Child If Invisible" and 14 "Start New Page" (not on page and column headers and
// footers, footers and group footers). Execute sets them on the first selected band.
class TfrxBandEditor : public TfrxContextMenuEditor {
  FENWIC_CLASS(TfrxBandEditor, TfrxContextMenuEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;

 protected:
  // The first selected object (the editor's component without a selection).
  TfrxComponent* Target() const;
  // Whether items beyond the band items are offered: at most one object selected.
  bool SingleSelection() const;
  // Whether Target exists and may be modified.
  bool TargetModifiable() const;
};

// Data bands: the data band dialog; band items, then 0 "Print If Detail Empty", 1 "Footer
// After Each Row" and, when not vertical, 2 "Keep Detail Together", 3 "Keep Footer Together",
// 4 "Keep Header Together".
class TfrxDataBandEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxDataBandEditor, TfrxBandEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Headers: band items and 0 "Reprint On New Page".
class TfrxHeaderEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxHeaderEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Page headers: band items and 0 "Print On First Page".
class TfrxPageHeaderEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxPageHeaderEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Page footers: only 0 "Print On First Page" and 1 "Print On Last Page".
class TfrxPageFooterEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxPageFooterEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Group headers: the group dialog; band items, then 0 "Keep Together", 1 "Reprint On New
// Page", 2 "Drill-Down", 3 "Reset Page Numbers" (checking it also starts a new page).
class TfrxGroupHeaderEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxGroupHeaderEditor, TfrxBandEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Column headers: only 10 "Stretch".
class TfrxColumnHeaderEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxColumnHeaderEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Column footers and overlays: no items.
class TfrxColumnFooterEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxColumnFooterEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override {}
  bool Execute(Integer Tag, bool Checked) override { return false; }
};

class TfrxOverlayEditor : public TfrxBandEditor {
  FENWIC_CLASS(TfrxOverlayEditor, TfrxBandEditor)
 public:
  void GetMenuItems() override {}
  bool Execute(Integer Tag, bool Checked) override { return false; }
};

// Report pages: the page options dialog, not for the page of a subreport.
class TfrxPageEditor : public TfrxContextMenuEditor {
  FENWIC_CLASS(TfrxPageEditor, TfrxContextMenuEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

// Subreports: the double click shows the subreport's page; 0 "Print On Parent".
class TfrxSubreportEditor : public TfrxContextMenuEditor {
  FENWIC_CLASS(TfrxSubreportEditor, TfrxContextMenuEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};

// Dialog controls: the double click opens the control's click handler in the code window,
// naming and adding "<Name>OnClick" when the control has none.
class TfrxDialogControlEditor : public TfrxContextMenuEditor {
  FENWIC_CLASS(TfrxDialogControlEditor, TfrxContextMenuEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

// Registers the designer's report objects and categories for the palette and its component
// editors (run once by the designer library's start-up, after the registries exist; nothing
// is removed at shut-down).
void frxRegisterDesignerEditors();
