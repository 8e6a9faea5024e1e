#pragma once
// The graphics module: colour constants (the platform's colour names), font styles, pen and
// brush enumerations, and fonts, pens, brushes, canvases, graphics, pictures, bitmaps and
// metafiles with the members scripts draw with. Published properties (a font's Name, Size,
// Color and Style, a canvas's Pen and Brush ...) come from the reflection registry.
//
// TGraphic.Create runs the virtual constructor of the class the script named (a bitmap, a
// metafile); the abstract TGraphic itself raises "Cannot create an instance of the class
// TGraphic". TPicture has no constructor here: TPicture.Create reaches TObject.Create, which
// builds an empty picture. Graphic and metafile arguments are checked through the handle table.
#include "script/fs_iinterpreter.h"

namespace fs_igraphicsrtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
  void SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

}  // namespace fs_igraphicsrtti
