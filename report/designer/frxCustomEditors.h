#pragma once
// The context-menu editor shared by text objects: display format, clearing, the text options
// and stretching of every selected text object, then the view items.
#include "report/designer/frxDsgnIntf_editors.h"

// Items: 1 "Display Format...", 2 "Clear Contents", 3 "Auto Width", 4 "Word Wrap",
// 5 "Suppress Repeated Values", 6 "Hide Zeros", 7 "Allow Expressions", 8 "Allow HTML Tags"
// (not on dot-matrix text), 40 "Stretch", 41 "Stretch to Max Height", then the view items
// 50-53. Execute runs the view items first, then applies the item to every selected text
// object that may be modified; the display format is chosen once, in the display-format
// dialog on a copy of the clicked object's format.
class TfrxCustomMemoEditor : public TfrxViewEditor {
  FENWIC_CLASS(TfrxCustomMemoEditor, TfrxViewEditor)
 public:
  void GetMenuItems() override;
  bool Execute(Integer Tag, bool Checked) override;
};
