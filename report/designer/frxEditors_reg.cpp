// The designer's property editor entries and the properties the object inspector hides.
#include "platform/graphics/Graphics.h"
#include "report/designer/frxEditors.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxUnicodeUtils.h"

namespace {

// The entry for TfrxLocSizeXProperty stands for the whole set: one hit anywhere in the registry
// counts as everything being registered, and an empty registry gives false. Keep at least one
// registration of that class in frxRegisterPropertyEditorEntries, or a second call would add every
// entry again.
bool AlreadyRegistered(TfrxPropertyEditorCollection* Reg) {
  for (Integer i = 0; i < Reg->Count(); ++i)
    if (Reg->GetPropertyEditorItem(i)->EditorClass == TfrxLocSizeXProperty::StaticClass()) return true;
  return false;
}

}  // namespace

// Can be called repeatedly: a later call returns before it adds an entry or hides a property. Each
// entry is keyed by the property's type, the class that has it and its name, followed by the
// editor class. An entry with nullptr and an empty name is keyed by type alone.
void frxRegisterPropertyEditorEntries() {
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  if (AlreadyRegistered(reg)) return;
  const PTypeInfo ext = TypeInfo<Extended>();
  const PTypeInfo integer = TypeInfo<Integer>();
  const PTypeInfo str = TypeInfo<String>();
  const TClass component = TfrxComponent::StaticClass();
  const TClass page = TfrxReportPage::StaticClass();
  // The first argument of Register is type information, the second a class, so a class used as a
  // property's type has to be converted first.
  auto cls = [](TClass C) { return ClassTypeInfo(C); };

  // The editor follows the axis: Left and Width take the X editor, Top and Height the Y editor. A
  // new length property needs the editor of the direction it measures.
  reg->Register(ext, component, u"Left", TfrxLocSizeXProperty::StaticClass());
  reg->Register(ext, component, u"Top", TfrxLocSizeYProperty::StaticClass());
  reg->Register(ext, component, u"Width", TfrxLocSizeXProperty::StaticClass());
  reg->Register(ext, component, u"Height", TfrxLocSizeYProperty::StaticClass());
  // Lengths of the paper have editors of their own, again split by axis: the left and right
  // margins go with the width, the top and bottom margins with the height.
  reg->Register(ext, page, u"PaperWidth", TfrxPaperXProperty::StaticClass());
  reg->Register(ext, page, u"PaperHeight", TfrxPaperYProperty::StaticClass());
  reg->Register(ext, page, u"LeftMargin", TfrxPaperXProperty::StaticClass());
  reg->Register(ext, page, u"RightMargin", TfrxPaperXProperty::StaticClass());
  reg->Register(ext, page, u"TopMargin", TfrxPaperYProperty::StaticClass());
  reg->Register(ext, page, u"BottomMargin", TfrxPaperYProperty::StaticClass());
  reg->Register(integer, page, u"PaperSize", TfrxPaperProperty::StaticClass());
  // Events are registered without type, class or name. The registry gives this entry's place
  // through EventEditorItem, which the inspector also records when it checks whether its rows are
  // still valid.
  reg->RegisterEventEditor(TfrxEventProperty::StaticClass());
  reg->Register(TypeInfo<bool>(), nullptr, String(), TfrxBooleanProperty::StaticClass());
  reg->Register(cls(TfrxFrame::StaticClass()), nullptr, String(), TfrxFrameProperty::StaticClass());
  reg->Register(cls(TPicture::StaticClass()), nullptr, String(), TfrxPictureProperty::StaticClass());
  reg->Register(cls(TBitmap::StaticClass()), nullptr, String(), TfrxBitmapProperty::StaticClass());
  reg->Register(cls(TfrxDataSet::StaticClass()), nullptr, String(), TfrxDataSetProperty::StaticClass());
  reg->Register(str, TfrxView::StaticClass(), u"DataField", TfrxDataFieldProperty::StaticClass());
  reg->Register(cls(TStrings::StaticClass()), nullptr, String(), TfrxStringsProperty::StaticClass());
  // Narrower than the TStrings entry above: it names both the class and the property, so it is
  // tied to Memo of TfrxCustomMemoView.
  reg->Register(cls(TfrxWideStrings::StaticClass()), TfrxCustomMemoView::StaticClass(), u"Memo",
                TfrxMemoProperty::StaticClass());
  reg->Register(TypeInfo<TBrushStyle>(), nullptr, String(), TfrxBrushProperty::StaticClass());
  reg->Register(TypeInfo<TfrxFrameStyle>(), nullptr, String(), TfrxFrameStyleProperty::StaticClass());
  reg->Register(str, TfrxMemoView::StaticClass(), u"DisplayFormat", TfrxDisplayFormatProperty::StaticClass());
  reg->Register(str, TfrxDMPMemoView::StaticClass(), u"DisplayFormat", TfrxDisplayFormatProperty::StaticClass());
  reg->Register(str, TfrxMemoView::StaticClass(), u"Style", TfrxStyleProperty::StaticClass());
  reg->Register(ext, TfrxDataBand::StaticClass(), u"ColumnWidth", TfrxLocSizeXProperty::StaticClass());
  reg->Register(ext, TfrxDataBand::StaticClass(), u"ColumnGap", TfrxLocSizeXProperty::StaticClass());
  reg->Register(str, TfrxPrintOptions::StaticClass(), u"Printer", TfrxPrinterProperty::StaticClass());
  reg->Register(integer, TfrxPrintOptions::StaticClass(), u"PrintOnSheet", TfrxPaperProperty::StaticClass());
  // These three name a property but no class, so the entry is not tied to one component type.
  reg->Register(ext, nullptr, u"NextCrossGap", TfrxLocSizeXProperty::StaticClass());
  reg->Register(ext, nullptr, u"AddWidth", TfrxLocSizeXProperty::StaticClass());
  reg->Register(ext, nullptr, u"AddHeight", TfrxLocSizeYProperty::StaticClass());

  // The names form one list separated by semicolons. Adjacent literals are joined without a
  // separator, so a piece that continues on the next line must end with a semicolon: without it,
  // DataSetName and DotMatrixReport would become the single name DataSetNameDotMatrixReport.
  HideInspectorProperties(TfrxReport::StaticClass(),
                          u"DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;DataSetName;"
                          u"DotMatrixReport;OldStyleProgress;ShowProgress;StoreInDFM;ParentReport");
  HideInspectorProperties(TfrxEngineOptions::StaticClass(),
                          u"NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache");
  HideInspectorProperties(TfrxPreviewOptions::StaticClass(),
                          u"AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode");
  HideInspectorProperties(TfrxReportOptions::StaticClass(), u"CreateDate;LastChange;Compressed;Password");
  HideInspectorProperties(TfrxReportPage::StaticClass(),
                          u"Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides");
  HideInspectorProperties(TfrxDMPPage::StaticClass(), u"BackPicture;Color;Font;Frame");
  HideInspectorProperties(TfrxReportComponent::StaticClass(), u"GroupIndex");
  HideInspectorProperties(TfrxView::StaticClass(), u"DataSetName");
  HideInspectorProperties(TfrxBand::StaticClass(), u"Vertical");
  HideInspectorProperties(TfrxDataBand::StaticClass(), u"DataSetName");
  HideInspectorProperties(TfrxGroupHeader::StaticClass(), u"DrillName");
  HideInspectorProperties(TFont::StaticClass(), u"Height;Pitch");
  HideInspectorProperties(TfrxHighlight::StaticClass(), u"Active");
  HideInspectorProperties(TfrxPictureView::StaticClass(), u"ImageIndex");
  HideInspectorProperties(TfrxSubreport::StaticClass(), u"Page");
  HideInspectorProperties(TfrxDataPage::StaticClass(), u"Left;Tag;Top;Visible");
  HideInspectorProperties(TfrxCustomMemoView::StaticClass(), u"FirstParaBreak;LastParaBreak");
}
