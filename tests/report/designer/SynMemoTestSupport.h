#pragma once
// Helpers of the code editor's tests: a model with a window of 80 columns by 25 lines and
// its text as one line of "|"-joined lines.
#include <string>

#include "platform/ui/UITypes.h"
#include "report/designer/frxSynMemo.h"
#include "tests/TestText.h"

// The lines joined with "|".
inline std::string Show(const TfrxSynMemoModel& m) {
  std::string r;
  for (Integer i = 1; i <= m.LineCount(); ++i) {
    if (i > 1) r += '|';
    r += StringToUtf8(m.Line(i));
  }
  return r;
}

// Text with "|" for line breaks.
inline void Load(TfrxSynMemoModel& m, const std::string& Text) {
  String s = Utf8ToString(Text);
  for (Char& c : s)
    if (c == u'|') c = u'\n';
  m.Lines()->SetText(s);
}

inline void SetUpWindow(TfrxSynMemoModel& m, Integer Columns = 80, Integer Rows = 25) {
  m.SetCellSize(8, 16);
  m.Resize(m.GutterWidth() + Columns * 8, Rows * 16);
}

inline void Type(TfrxSynMemoModel& m, const std::string& Text) {
  for (Char c : Utf8ToString(Text)) m.KeyPress(c, false);
}

inline std::string PosText(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }
