#pragma once
// The grid's binding to the theme service and the colour-scheme table.
#include "platform/graphics/Graphics.h"
#include "platform/ui/Themes.h"

// Binds to the theme service on first use (no static initialiser); later calls do nothing.
void LoadThemeLibrary();
// The service is active and the application themed. Any exception inside becomes an
// exception "Error in Themes".
bool ThemesAvailable();
// Opens the theme data of ClassName for Window, draws Part in State into Rect (Rect also the
// clip) and always closes the data again.
void DrawThemedBackground(TWinControl* Window, TCanvas* Canvas, const TRect& Rect, int State, int Part,
                          const String& ClassName);
// Entry Element of colour scheme Scheme (0: the current scheme, which is 2). Both numbers
// are cut to their low 7 bits first; outside the table raises ERangeError.
TColor SchemeColor(Integer Element, Integer Scheme = 0);
constexpr Integer NxCurrentScheme = 2;
