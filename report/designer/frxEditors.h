#pragma once
// The designer's property editors: the object inspector's text, value list, drawing and dialog
// for the report's own kinds of property (coordinates and paper sizes in the designer's units,
// datasets and fields, script event handlers, memo text, frames, pictures, bitmaps, string
// lists, display formats, printers, paper names and style names, brush and frame styles), and
// their registrations with the property editor registry. The Boolean editor belongs to the
// report model (the inspector toggles it by class); its check box drawing is done there.
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxClass.h"

class TfrxDesignerForm;

// Values kept in pixels at 96 per inch, shown and typed in the designer's units: centimetres,
// inches, pixels or characters of FRatio pixels. A whole shown value is written as a plain
// number ("10"), any other with two decimals in the locale's convention ("2.54"). Typed text
// takes "." and "," as the decimal separator and ignores blanks; a text that is no number, or
// a number beyond the range of a double, raises the conversion error and nothing changes.
class TfrxLocSizeXProperty : public TfrxFloatProperty {
  FENWIC_CLASS(TfrxLocSizeXProperty, TfrxFloatProperty)
 public:
  TfrxLocSizeXProperty() = default;
  String GetValue() override;
  void SetValue(const String& Value) override;
  Extended Ratio() const { return FRatio; }

 protected:
  Extended FRatio = fr1CharX;
};

class TfrxLocSizeYProperty : public TfrxLocSizeXProperty {
  FENWIC_CLASS(TfrxLocSizeYProperty, TfrxLocSizeXProperty)
 public:
  TfrxLocSizeYProperty() { FRatio = fr1CharY; }
};

// Values kept in millimetres (paper sizes and margins), shown and typed in the designer's units.
class TfrxPaperXProperty : public TfrxFloatProperty {
  FENWIC_CLASS(TfrxPaperXProperty, TfrxFloatProperty)
 public:
  TfrxPaperXProperty() = default;
  String GetValue() override;
  void SetValue(const String& Value) override;
  Extended Ratio() const { return FRatio; }

 protected:
  Extended FRatio = fr1CharX;
};

class TfrxPaperYProperty : public TfrxPaperXProperty {
  FENWIC_CLASS(TfrxPaperYProperty, TfrxPaperXProperty)
 public:
  TfrxPaperYProperty() { FRatio = fr1CharY; }
};

// A dataset reference: shown by the report's alias, chosen among the report's datasets (a
// dataset is not offered to itself). An empty text stores none, an unknown name raises
// "prInvProp". A memo that then has a dataset and a data field gets the field expression as
// its text ([Customers."Name"]).
class TfrxDataSetProperty : public TfrxPropertyEditor {
  FENWIC_CLASS(TfrxDataSetProperty, TfrxPropertyEditor)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

// A view's data field, chosen among the fields of the first view's dataset; the memo text is
// rewritten as for the dataset.
class TfrxDataFieldProperty : public TfrxPropertyEditor {
  FENWIC_CLASS(TfrxDataFieldProperty, TfrxPropertyEditor)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

// A script event: the name of a handler procedure. The value list holds the script's
// procedures that fit the event type. Edit shows the named handler in the code window, or
// names one after the object and the event (Memo1OnBeforePrint), adds it to the script when
// missing and shows it; with no place for it the property is emptied and "dsCantFindProc"
// raised. Nothing happens while the designer may not edit the script.
class TfrxEventProperty : public TfrxStringProperty {
  FENWIC_CLASS(TfrxEventProperty, TfrxStringProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  void GetValues() override;
  bool Edit() override;
};

// The memo text through the memo dialog on the first object.
class TfrxMemoProperty : public TfrxClassProperty {
  FENWIC_CLASS(TfrxMemoProperty, TfrxClassProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  bool Edit() override;
};

// A frame through the frame dialog on a copy of the first object's frame; on OK the frame goes
// to every edited object that may be modified.
class TfrxFrameProperty : public TfrxClassProperty {
  FENWIC_CLASS(TfrxFrameProperty, TfrxClassProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  bool Edit() override;
};

// A picture: "(Picture)" or "(Not assigned)"; the picture dialog on a copy, assigned back on OK.
class TfrxPictureProperty : public TfrxClassProperty {
  FENWIC_CLASS(TfrxPictureProperty, TfrxClassProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  bool Edit() override;
};

// A bitmap: always "(Picture)"; the picture dialog on a copy, its picture converted to a bitmap
// and assigned back on OK.
class TfrxBitmapProperty : public TfrxClassProperty {
  FENWIC_CLASS(TfrxBitmapProperty, TfrxClassProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  bool Edit() override;
};

// A string list through the strings dialog on a copy of the first object's lines.
class TfrxStringsProperty : public TfrxClassProperty {
  FENWIC_CLASS(TfrxStringsProperty, TfrxClassProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  bool Edit() override;
};

// A memo's display format through the display-format dialog; on OK the format goes to every
// selected memo that may be modified.
class TfrxDisplayFormatProperty : public TfrxStringProperty {
  FENWIC_CLASS(TfrxDisplayFormatProperty, TfrxStringProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  bool Edit() override;
};

// The printer of the print options: "Default" then the installed printers.
class TfrxPrinterProperty : public TfrxStringProperty {
  FENWIC_CLASS(TfrxPrinterProperty, TfrxStringProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

// A paper number shown and chosen by the current printer's paper names; a number the printer
// lacks shows the custom paper's name.
class TfrxPaperProperty : public TfrxIntegerProperty {
  FENWIC_CLASS(TfrxPaperProperty, TfrxIntegerProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

// A memo's style among the report's style names.
class TfrxStyleProperty : public TfrxStringProperty {
  FENWIC_CLASS(TfrxStyleProperty, TfrxStringProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

// Brush styles with a sample square filled with the style in black.
class TfrxBrushProperty : public TfrxEnumProperty {
  FENWIC_CLASS(TfrxBrushProperty, TfrxEnumProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  void OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& ARect) override;
};

// Frame styles with a sample line in a white box.
class TfrxFrameStyleProperty : public TfrxEnumProperty {
  FENWIC_CLASS(TfrxFrameStyleProperty, TfrxEnumProperty)
 public:
  TfrxPropertyAttributes GetAttributes() override;
  Integer GetExtraLBSize() override;
  void OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& ARect) override;
  // The sample line of a frame style, 32 pixels from X at Y, drawn in black two pixels thick
  // (the double style as two thin lines at Y - 2 and Y); the pen is solid afterwards.
  static void DrawSample(TCanvas* Canvas, Integer X, Integer Y, Integer Style);
};

// The property editor entries of the designer and the properties the inspector hides, appended
// to the property editor registry in their fixed order (after the report model's own entries).
// A registry that already holds them is left as it is; nothing removes them again.
void frxRegisterPropertyEditorEntries();
