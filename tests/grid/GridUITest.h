#pragma once
// What the grid tests that drive a shown data grid share: the grid on its form, keys and
// typing sent through the toolkit's events, and reading back rows and selection.
#include <vector>

#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

// A grid of class TGridClass, 500 by 300 at (Left, Top) on Form, with ColumnCount text columns
// "C0", "C1", ... 100 pixels wide, a header and grid lines.
template <class TGridClass = TDataGrid>
TGridClass* AddTestGrid(TForm* Form, Integer Left, Integer Top, int ColumnCount) {
  auto* grid = new TGridClass(Form);
  grid->SetParent(Form);
  grid->SetBounds(Left, Top, 500, 300);
  for (int i = 0; i < ColumnCount; ++i) grid->Columns()->template Add<TNxTextColumn>(u"C" + IntToStr(i))->SetWidth(100);
  grid->SetOptions({goHeader, goGrid});
  return grid;
}

// Key K pressed in C, and its events handled.
inline void SendKeyTo(TWinControl* C, Word K, TShiftState S = {}) {
  SimulateKey(C, K, S);
  ProcessPendingEvents();
}

// Text typed into C character by character, and its events handled.
inline void TypeInto(TWinControl* C, const String& Text) {
  for (Char ch : Text) SimulateChar(C, ch);
  ProcessPendingEvents();
}

// The texts of column Col, row by row.
inline std::vector<String> ColumnTexts(TDataGrid* G, Integer Col) {
  std::vector<String> v;
  for (Integer r = 0; r < G->RowCount(); ++r) v.push_back(G->Cells(Col, r));
  return v;
}

// The indexes of the selected rows.
inline std::vector<Integer> SelectedRowsOf(TDataGrid* G) {
  std::vector<Integer> v;
  for (Integer r = 0; r < G->RowCount(); ++r)
    if (G->Selected(r)) v.push_back(r);
  return v;
}
