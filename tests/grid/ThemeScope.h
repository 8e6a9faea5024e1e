#pragma once
// The theme service kind set for a scope, the one before put back at its end.
#include "platform/ui/Themes.h"

struct ThemeScope {
  TThemeServiceKind Saved = GetThemeServiceKind();
  explicit ThemeScope(TThemeServiceKind k) { SetThemeServiceKind(k); }
  ~ThemeScope() { SetThemeServiceKind(Saved); }
};
