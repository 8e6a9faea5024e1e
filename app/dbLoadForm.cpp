// forms.xml into the form description model.
#include "app/dbLoadForm.h"

#include <algorithm>
#include <unordered_map>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/xml/XMLDoc.h"

// Value returns an empty string both for a missing attribute and for one written as empty, so
// callers that must keep a default only when the attribute is absent ask here first.
bool TFormElement::Has(StringView Attribute) const {
  for (const auto& a : Attributes)
    if (a.first == Attribute) return true;
  return false;
}

String TFormElement::Value(StringView Attribute) const {
  // XML does not allow one attribute name twice on an element, so the first match is the only one
  // for a model read from a file. A model filled by hand could hold duplicates, and then the
  // earlier entry wins.
  for (const auto& a : Attributes)
    if (a.first == Attribute) return a.second;
  return String();
}

namespace {

// The element and its child elements; text between elements is not part of the model. Depth
// counts the levels below the form element, so a file cannot exhaust the stack.
void ReadElement(const TXMLDocument& Doc, const TXMLNode& Node, Integer Depth, TFormElement& Element) {
  // Fills Element in place, then calls itself for each child element. The result is a plain copy
  // of names, attributes and lines, so the model does not need Doc once the call has returned.
  Element.Name = Node.NodeName();
  Element.Attributes = Node.Attributes();
  Element.Line = Doc.LineOf(Node);
  Element.AttributeLines = Doc.AttributeLines(Node);
  for (TXMLNode c = Node.FirstChild(); c; c = c.NextSibling()) {
    if (c.NodeType() != ntElement) continue;
    // A form is read at Depth 0 and its direct children at 1. An element at level 64 is therefore
    // still accepted, and the first child element found inside it raises. The test stands before
    // the child is added or entered, so the recursion stops at that level.
    if (Depth >= MaxFormNesting)
      throw Exception(u"forms.xml: the element \"" + c.NodeName() + u"\" in \"" + Element.Name +
                      u"\" is nested deeper than " + IntToStr(MaxFormNesting) + u" levels");
    // The child is added empty and then filled through a reference to its final place, which
    // avoids copying whole subtrees. The reference stays good because the nested call appends only
    // to the child's own Children, never to this vector.
    Element.Children.emplace_back();
    ReadElement(Doc, c, Depth + 1, Element.Children.back());
  }
}

// Shared by both public readers, so a file and a block of bytes go through the same checks once
// the parser has loaded them.
std::vector<TFormElement> ReadDocument(const TXMLDocument& Doc) {
  const TXMLNode root = Doc.DocumentElement();
  // The null test has to come first, because NodeName is asked of the root only when there is one.
  // A "main" without child elements passes and gives an empty list.
  if (!root || root.NodeName() != u"main")
    throw Exception(u"forms.xml: the document element is not \"main\"");
  std::vector<TFormElement> forms;
  for (TXMLNode f = root.FirstChild(); f; f = f.NextSibling()) {
    if (f.NodeType() != ntElement) continue;
    forms.emplace_back();
    ReadElement(Doc, f, 0, forms.back());
  }
  return forms;
}

}  // namespace

std::vector<TFormElement> ReadFormsDescription(const String& FileName) {
  TXMLDocument doc;
  doc.LoadFromFile(FileName);
  return ReadDocument(doc);
}

std::vector<TFormElement> ParseFormsDescription(std::string_view Bytes, const String& Url) {
  TXMLDocument doc;
  doc.LoadFromBytes(Bytes, Url);
  return ReadDocument(doc);
}

// --- what the loader knows --------------------------------------------------------------------

namespace {
using K = TAttrKind;
}  // namespace

const std::vector<TAttrInfo>& FormAttributes() {
  // LoadForms reads these attributes by their literal names and does not walk this list. A new
  // form attribute therefore needs an entry here and a read there.
  static const std::vector<TAttrInfo> a{
      {u"Caption", K::Text}, {u"Color", K::Color}, {u"Sizeable", K::YesNo}, {u"Width", K::Integer}, {u"Height", K::Integer}};
  return a;
}

const std::vector<TAttrInfo>& FontAttributes() {
  // ApplyFont is the reader of these four. They count for a control kind only when its Font flag
  // is set, which FindControlAttribute and LoadControls both test.
  static const std::vector<TAttrInfo> a{
      {u"FontName", K::Text}, {u"FontSize", K::Integer}, {u"FontColor", K::Color}, {u"FontStyle", K::Integer}};
  return a;
}

const std::vector<TAttrInfo>& TabAttributes() {
  // LoadControls reads these for a kind whose Tab flag is set. They are kept apart from the kinds'
  // own lists so that the flag alone switches them on.
  static const std::vector<TAttrInfo> a{{u"TabStop", K::YesNo}, {u"TabOrder", K::Integer}};
  return a;
}

const std::vector<TControlKind>& ControlKinds() {
  // Every kind but the tab sheet reads "Name", its position and size and "dbAnchors" first.
  auto placed = [](std::vector<TAttrInfo> own) {
    std::vector<TAttrInfo> a{{u"Name", K::Text},    {u"Left", K::Integer},   {u"Top", K::Integer},
                             {u"Width", K::Integer}, {u"Height", K::Integer}, {u"dbAnchors", K::Anchors}};
    a.insert(a.end(), own.begin(), own.end());
    return a;
  };
  // Built on the first call and const afterwards, so the pointers that FindControlKind returns
  // stay valid. The two flags after an attribute list are Font and Tab in that order: TdbLabel has
  // true, false and so takes a font but no tab order. An entry with a binding is built through it,
  // while one without needs its own branch in LoadControls, or it builds nothing.
  static const std::vector<TControlKind> kinds{
      {u"TdbButton", u"TdbButton",
       placed({{u"Caption", K::Text},          {u"dbIconName", K::Words},     {u"dbActionType", K::Words},
               {u"dbReportOpenIn", K::Words},  {u"dbGeneralTable", K::Table}, {u"dbListControls", K::ControlList},
               {u"dbListFields", K::FieldList}, {u"dbListFieldsNames", K::Text}, {u"dbListFooters", K::Text},
               {u"dbResultControl", K::Control}, {u"dbFormName", K::Form},    {u"dbSQL", K::Sql},
               {u"dbSortField", K::Text},      {u"dbSortAsc", K::YesNo},      {u"dbConfirmDelete", K::YesNo},
               {u"dbReportFile", K::ReportFile}}),
       true, true},
      {u"TdbEdit", u"TdbEdit",
       placed({{u"ReadOnly", K::YesNo}, {u"dbDefaultValue", K::Text}, {u"dbEditMask", K::Text},
               {u"dbIncremSearch", K::Button}, {u"dbFilter", K::EditFilter}, {u"dbTable", K::Table},
               {u"dbField", K::Field}, {u"Color", K::Color}}),
       true, true, &EditBinding},
      {u"TdbEditCount", u"TdbEditCount",
       placed({{u"ReadOnly", K::YesNo}, {u"dbTable", K::Table}, {u"dbBeginValue", K::Integer}, {u"Color", K::Color}}),
       true, true, &EditCountBinding},
      {u"TdbMemo", u"TdbMemo",
       placed({{u"ReadOnly", K::YesNo}, {u"dbDefaultValue", K::Text}, {u"dbTable", K::Table}, {u"dbField", K::Field},
               {u"Color", K::Color}}),
       true, true, &MemoBinding},
      {u"TdbCheckBox", u"TdbCheckBox",
       placed({{u"Caption", K::Text}, {u"dbIncremSearch", K::Button}, {u"dbTable", K::Table}, {u"dbField", K::Field},
               {u"AllowGrayed", K::YesNo}, {u"dbDefaultState", K::Words}}),
       true, true, &CheckBoxBinding},
      {u"TdbDateTimePicker", u"TdbDateTimePicker",
       placed({{u"Kind", K::Words}, {u"Format", K::Text}, {u"dbFilter", K::PickerFilter}, {u"DateFormat", K::Words},
               {u"dbTable", K::Table}, {u"dbField", K::Field}, {u"dbCalendarControl", K::Control},
               {u"dbIncremSearch", K::Button}, {u"dbDefaultChecked", K::YesNo}}),
       true, true, &DateTimePickerBinding},
      {u"TdbMonthCalendar", u"TdbMonthCalendar",
       placed({{u"dbFilter", K::CalendarFilter}, {u"dbTable", K::Table}, {u"dbField", K::Field},
               {u"dbIncremSearch", K::Button}}),
       false, false, &MonthCalendarBinding},
      {u"TdbComboBox", u"TdbComboBox",
       placed({{u"dbForeignKey", K::ForeignKey}, {u"dbField", K::LookupField}, {u"dbDefaultID", K::Integer},
               {u"DropDownCount", K::Integer}, {u"dbParentCombo", K::Control}, {u"dbSort", K::YesNo},
               {u"dbIncremSearch", K::Button}}),
       true, true, &ComboBoxBinding},
      {u"TdbStringGrid", u"TdbStringGridEx",
       placed({{u"DefaultRowHeight", K::Integer}, {u"dbGeneralTable", K::Table}, {u"dbListFields", K::FieldList},
               {u"dbListFieldsNames", K::Text}, {u"dbListFooters", K::Text}, {u"dbFilter", K::Text},
               {u"dbAutoExecute", K::YesNo}, {u"dbSortField", K::Text}, {u"dbSortAsc", K::YesNo},
               {u"dbIncremSearch", K::Button}}),
       true, true, &StringGridBinding},
      // A label sizes itself: its "Width" is accepted and not read.
      {u"TdbLabel", u"TLabel", placed({{u"Caption", K::Text}}), true, false},
      {u"TdbPanel", u"TdbPanel", placed({{u"Color", K::Color}}), false, true},
      {u"TdbGroupBox", u"TGroupBox", placed({{u"Caption", K::Text}}), true, true},
      {u"TdbPageControl", u"TPageControl", placed({{u"Style", K::Words}}), true, true},
      {u"TdbTabSheet", u"TTabSheet", {{u"Name", K::Text}, {u"Caption", K::Text}, {u"PageIndex", K::Integer}}, false, false},
      {u"TdbImage", u"TdbImage",
       placed({{u"dbFileName", K::Text}, {u"Proportional", K::YesNo}, {u"Stretch", K::YesNo}, {u"Transparent", K::YesNo}}),
       false, false},
      {u"TdbImageDataBase", u"TdbImageDataBase",
       placed({{u"dbTable", K::Table}, {u"dbField", K::Field}, {u"Proportional", K::YesNo}, {u"Stretch", K::YesNo},
               {u"Transparent", K::YesNo}}),
       false, false, &ImageDataBaseBinding},
      // A file control keeps its own height: its "Height" is accepted and not read.
      {u"TdbFileToDatabase", u"TdbFileToDatabase",
       placed({{u"dbTable", K::Table}, {u"dbField", K::Field}, {u"Color", K::Color}, {u"dbType", K::Words}}), true,
       true, &FileToDatabaseBinding},
  };
  return kinds;
}

const TControlKind* FindControlKind(StringView Element) {
  // A linear search that compares text, with case significant. The nullptr for an unknown name is
  // what makes LoadControls pass over the element.
  for (const TControlKind& k : ControlKinds())
    if (Element == k.Element) return &k;
  return nullptr;
}

// Finds the binding from a live control instead of an element name, so it also works for a control
// whose form description is no longer at hand.
const TdbControlBinding* BindingOf(const TComponent* C) {
  // The bindings by the class they serve, from the table's entries.
  static const std::unordered_map<TClass, const TdbControlBinding*> bindings = [] {
    std::unordered_map<TClass, const TdbControlBinding*> map;
    // Kinds without a binding (label, panel, page control and the like) are left out, so BindingOf
    // gives nullptr for them. If two kinds served the same class, emplace would keep the one that
    // stands first in the table.
    for (const TControlKind& k : ControlKinds())
      if (k.Binding) map.emplace(k.Binding().ControlClass(), &k.Binding());
    return map;
  }();
  if (!C) return nullptr;
  // Walks from the control's own class up through its ancestors, so a class derived from a bound
  // control class is served by the nearest ancestor's binding without an entry of its own.
  for (TClass c = C->ClassType(); c; c = c->Parent)
    if (auto found = bindings.find(c); found != bindings.end()) return found->second;
  return nullptr;
}

// The kind's own attributes are searched first, then the font list and the tab list if the kind
// reads them. "FontName" is found for TdbLabel but not for TdbPanel, whose Font flag is false.
// AttrKind is written only on a match, so callers must test the result before using it.
bool FindControlAttribute(const TControlKind& Kind, StringView Attribute, TAttrKind& AttrKind) {
  auto in = [&](const std::vector<TAttrInfo>& list) {
    for (const TAttrInfo& a : list)
      if (Attribute == a.Name) {
        AttrKind = a.Kind;
        return true;
      }
    return false;
  };
  return in(Kind.Attributes) || (Kind.Font && in(FontAttributes())) || (Kind.Tab && in(TabAttributes()));
}

namespace {
const std::vector<std::pair<String, std::vector<String>>>& EnumTable() {
  // A word's position is the value of its enumerator: adbNone is 0 and adbSearch is 1. A word
  // inserted in the middle shifts all the words after it, so the enumeration must change in the
  // same way. "dbIconName" is not listed because EnumWords composes its words from
  // ButtonIconNames.
  static const std::vector<std::pair<String, std::vector<String>>> t{
      {u"dbActionType",
       {u"adbNone", u"adbSearch", u"adbNewRecord", u"adbSaveRecord", u"adbShowRecord", u"adbDelete", u"adbSQL",
        u"adbReport", u"adbShowForm", u"adbCloseForm", u"adbGridToExcel"}},
      {u"dbReportOpenIn",
       {u"rpoPreview", u"rpoPrint", u"rpoExcel", u"rpoWord", u"rpoPDF", u"rpoHTML", u"rpoODT", u"rpoODS", u"rpoJPEG",
        u"rpoTIFF"}},
      {u"dbDefaultState", {u"cbUnchecked", u"cbChecked", u"cbGrayed"}},
      {u"Kind", {u"dtkDate", u"dtkTime"}},
      {u"DateFormat", {u"dfShort", u"dfLong"}},
      {u"Style", {u"tsTabs", u"tsButtons", u"tsFlatButtons"}},
      {u"dbType", {u"tflStore", u"tflLinkFile", u"tflLinkFolder"}},
  };
  return t;
}
}  // namespace

const std::vector<String>& EnumWords(StringView Attribute) {
  // The function returns a reference, so the empty answer for an unknown attribute has to be a
  // lasting object too.
  static const std::vector<String> none;
  static const std::vector<String> icons = [] {
    // "none" takes position 0, which moves each icon name one up: the first entry of
    // ButtonIconNames is word 1 here.
    std::vector<String> w{u"none"};
    w.insert(w.end(), ButtonIconNames.begin(), ButtonIconNames.end());
    return w;
  }();
  if (Attribute == u"dbIconName") return icons;
  for (const auto& e : EnumTable())
    if (e.first == Attribute) return e.second;
  return none;
}

String EnumDefault(StringView Attribute) {
  // dbActionType needs its own case because its default is the second word of its list; the
  // general rule below would give adbNone.
  if (Attribute == u"dbActionType") return u"adbSearch";
  const std::vector<String>& words = EnumWords(Attribute);
  // front() on an empty vector is undefined, so an attribute that is no enumeration gives an empty
  // string instead.
  return words.empty() ? String() : words.front();
}

std::vector<String> EnumAttributes() {
  // "dbIconName" is added by hand because it has no row in EnumTable. A new row there appears here
  // by itself.
  std::vector<String> names{u"dbIconName"};
  for (const auto& e : EnumTable()) names.push_back(e.first);
  return names;
}

// The edit filter has the five comparisons plus "%s%". Any other attribute kind gets an empty
// list, with which FilterAttr can only answer "=".
const std::vector<String>& FilterWords(TAttrKind Kind) {
  static const std::vector<String> compare{u"=", u">", u">=", u"<", u"<="};
  static const std::vector<String> edit{u"=", u">", u">=", u"<", u"<=", u"%s%"};
  static const std::vector<String> none;
  if (Kind == TAttrKind::EditFilter) return edit;
  if (Kind == TAttrKind::PickerFilter || Kind == TAttrKind::CalendarFilter) return compare;
  return none;
}

// --- building ---------------------------------------------------------------------------------

Integer FormsXml::IntAttr(const TFormElement& E, StringView Name, Integer Default) {
  Integer v = 0;
  // The default covers a missing attribute as well as one that does not parse: with a default of
  // 8, both no attribute and "abc" give 8, while "0" gives 0.
  return E.Has(Name) && TryStrToInt(E.Value(Name), v) ? v : Default;
}

Integer FormsXml::PixelAttr(const TFormElement& E, StringView Name, Integer Default) {
  // Keeps positions and sizes within 16-bit signed coordinates: "40000" becomes 32767. Negative
  // values down to -32767 pass, so a control may stand left of or above its parent's origin.
  return std::clamp<Integer>(IntAttr(E, Name, Default), -32767, 32767);
}

// A missing attribute is false, and so are "true" and "1".
bool FormsXml::YesNo(const TFormElement& E, StringView Name) { return E.Value(Name) == u"True"; }

TColor FormsXml::ColorAttr(const TFormElement& E, StringView Name, TColor Default) {
  // Parsed in 64 bits so that both spellings of a system colour fit: "$FF000005" is 4278190085,
  // too large for a signed 32-bit integer, and its signed form is -16777211. The cast through
  // uint32 brings both to the same bits. Anything outside the two 32-bit ranges takes the default,
  // as does text that is no number.
  Int64 v = 0;
  if (!E.Has(Name) || !TryStrToInt64(E.Value(Name), v) || v < INT32_MIN || v > UINT32_MAX) return Default;
  return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

// Returns a word from FilterWords or "=", so no other text from the file gets through this
// function as an operator.
String FormsXml::FilterAttr(const TFormElement& E, TAttrKind Kind) {
  String f = E.Value(u"dbFilter");
  // The brackets must be replaced before the comparison below: "(=" becomes "<=" and is then
  // accepted. For a calendar they are left alone, so the same "(=" matches nothing there and ends
  // as "=".
  if (Kind != TAttrKind::CalendarFilter) {
    std::replace(f.begin(), f.end(), u'(', u'<');
    std::replace(f.begin(), f.end(), u')', u'>');
  }
  for (const String& ok : FilterWords(Kind))
    if (f == ok) return f;
  return u"=";
}

void FormsXml::ApplyBounds(TControl* C, const TFormElement& E, bool ReadWidth, bool ReadHeight) {
  // A dimension that is not to be read keeps the control's current size, so kinds that size
  // themselves pass false for it. Position and size go in with one call.
  C->SetBounds(PixelAttr(E, u"Left", 0), PixelAttr(E, u"Top", 0), ReadWidth ? PixelAttr(E, u"Width", 0) : C->Width(),
               ReadHeight ? PixelAttr(E, u"Height", 0) : C->Height());
  const String a = E.Value(u"dbAnchors");
  // Text of any other length, including a missing attribute, leaves the control's anchors as they
  // are. "0000" does have four characters and clears them all.
  if (a.size() == 4) {
    TAnchors anchors;
    const TAnchorKind kinds[] = {akLeft, akTop, akRight, akBottom};
    // The character position selects the edge: "2200" anchors left and top, "2020" left and right.
    // Characters other than "2" leave their edge free.
    for (int i = 0; i < 4; ++i)
      if (a[static_cast<size_t>(i)] == u'2') anchors.Include(kinds[i]);
    C->SetAnchors(anchors);
  }
}

namespace {

// Only the font name is kept when its attribute is missing. Size, colour and style are set each
// time, so a control without font attributes gets size 8, colour 0 and no style, whatever it had
// before.
void ApplyFont(TControl* C, const TFormElement& E) {
  using namespace FormsXml;
  const String name = E.Value(u"FontName");
  if (!name.empty()) C->Font()->SetName(name);
  C->Font()->SetSize(IntAttr(E, u"FontSize", 8));
  C->Font()->SetColor(ColorAttr(E, u"FontColor", 0));
  // A sum of flags: 5 is 1 + 4, bold and underlined. Bits above 8 are ignored.
  const Integer bits = IntAttr(E, u"FontStyle", 0);
  TFontStyles style;
  if (bits & 1) style.Include(fsBold);
  if (bits & 2) style.Include(fsItalic);
  if (bits & 4) style.Include(fsUnderline);
  if (bits & 8) style.Include(fsStrikeOut);
  C->Font()->SetStyle(style);
}

// The further forms LoadForms made, by handle (a form freed elsewhere is skipped).
std::vector<std::pair<TForm*, THandle32>>& LoadedForms() {
  static std::vector<std::pair<TForm*, THandle32>> forms;
  return forms;
}

// The sheets of a page control in the order of the PageIndex numbers kept in their Tag.
void OrderSheets(TPageControl* Pages) {
  // LoadControls calls this after each new sheet, so it also has to cope with a half-filled page
  // control. A number not yet below the page count is left for a later call. With sheets arriving
  // as 1 and then 0, the first call moves nothing and the second moves the new sheet to the front.
  const Integer count = Pages->PageCount();
  for (Integer i = 0; i < count; ++i)
    for (Integer k = 0; k < Pages->PageCount(); ++k)
      if (Pages->Pages(k)->Tag() == i) Pages->Pages(k)->SetPageIndex(i);
}

}  // namespace

Integer CompareTabOrder(TStringList* List, Integer Index1, Integer Index2) {
  // Reads the part before the first comma: "12,edName" gives 12 and ",edName" gives 999, so
  // controls without a number come after those with smaller numbers. The name plays no part, and
  // equal numbers compare as 0.
  auto number = [List](Integer i) {
    const String s = (*List)[i];
    Integer v = 0;
    return TryStrToInt(s.substr(0, s.find(u',')), v) ? v : 999;
  };
  const Integer a = number(Index1), b = number(Index2);
  return a < b ? -1 : a > b ? 1 : 0;
}

void LoadControls(TWinControl* Parent, const TFormElement& Element) {
  using namespace FormsXml;
  // Works in two passes. The first builds the child elements in document order, giving each its
  // font and descending into its children; the second applies the tab order once all siblings
  // exist.
  auto* parentForm = dynamic_cast<TCustomForm*>(Parent);
  // Controls inside containers are owned by the form, not by the container: a container's own
  // Owner is passed on at each level. This is why FindComponent on the owner sees names at every
  // nesting depth.
  TComponent* owner = parentForm ? static_cast<TComponent*>(Parent) : Parent->Owner();
  // One list for each call, so numbers are compared only between the children of one parent. A
  // nested container sorts its own.
  TStringList tabs;
  TfrmMainFenwic* main = frmMainFenwic;
  for (const TFormElement& e : Element.Children) {
    const String& kind = e.Name;
    TControl* control = nullptr;
    const TControlKind* info = FindControlKind(kind);
    const bool font = info && info->Font, tab = info && info->Tab;
    // Two controls of one name on a form end the build with a message naming both.
    const String controlName = e.Value(u"Name");
    // Only elements that will create a component are tested for a duplicate name. A sheet outside
    // a page control creates none and may repeat the name of an existing control, whose children
    // it then supplies.
    const bool builds = info && (kind != u"TdbTabSheet" || dynamic_cast<TPageControl*>(Parent));
    if (builds && !controlName.empty() && owner && owner->FindComponent(controlName))
      throw Exception(u"forms.xml: the form \"" + owner->Name() + u"\" has two controls named \"" + controlName + u"\"");
    if (kind == u"TdbTabSheet" && !dynamic_cast<TPageControl*>(Parent)) {
      // Outside a page control a sheet builds nothing; its children may still go into the
      // control of the same name (below).
    } else if (kind == u"TdbTabSheet") {
      auto* pages = static_cast<TPageControl*>(Parent);
      auto* sheet = new TTabSheet(pages->Owner());
      sheet->SetName(e.Value(u"Name"));
      sheet->SetPageControl(pages);
      sheet->SetCaption(e.Value(u"Caption"));
      // The Tag must be set and the sheet attached before OrderSheets runs, since it goes through
      // the attached pages and compares their tags.
      sheet->SetTag(IntAttr(e, u"PageIndex", 0));
      OrderSheets(pages);
      // Set again after each sheet, because a later sheet may have moved to the front. The page
      // control ends up showing the first page in the final order.
      if (pages->PageCount() > 0) pages->SetActivePageIndex(0);
      control = sheet;
    } else if (kind == u"TdbButton") {
      auto* b = NewControl<TdbButton>(owner, Parent, e);
      b->SetCaption(e.Value(u"Caption"));
      // Has is needed here: without the attribute the button keeps the icon name it was created
      // with, whereas an empty attribute is passed on as empty.
      b->SetdbIconName(e.Has(u"dbIconName") ? e.Value(u"dbIconName") : b->dbIconName());
      b->dbActionType = EnumAttr<TActionDbType>(e, u"dbActionType", adbSearch);
      b->dbReportOpenIn = EnumAttr<TReportOpenIn>(e, u"dbReportOpenIn", rpoPreview);
      b->dbGeneralTable = e.Value(u"dbGeneralTable");
      b->dbListControls = e.Value(u"dbListControls");
      b->dbListFields = e.Value(u"dbListFields");
      b->dbListFieldsNames = e.Value(u"dbListFieldsNames");
      b->dbListFooters = e.Value(u"dbListFooters");
      b->dbResultControl = e.Value(u"dbResultControl");
      b->dbFormName = e.Value(u"dbFormName");
      // The file holds the four characters backslash, r, backslash, n, because XML turns a raw
      // line break in an attribute value into a space. They become real line breaks here, so an
      // SQL line comment ends where its line does.
      b->dbSQL = StringReplace(e.Value(u"dbSQL"), u"\\r\\n", u"\r\n", rfReplaceAll);
      b->dbSortField = e.Value(u"dbSortField");
      b->dbSortAsc = YesNo(e, u"dbSortAsc");
      b->dbConfirmDelete = YesNo(e, u"dbConfirmDelete");
      b->dbReportFile = e.Value(u"dbReportFile");
      if (main) b->SetImages(main->ImageListButtonIcons);
      if (b->dbActionType == adbReport) b->dbGeneralTableId = -1;
      // Enter triggers a form's default button, and Esc triggers its cancel button set just below.
      if (b->dbActionType == adbSaveRecord) b->SetDefault(true);
      if (b->dbActionType == adbCloseForm) b->SetCancel(true);
      b->OnClick = ToMainForm<&TfrmMainFenwic::OnButtonClick>();
      control = b;
    } else if (info && info->Binding) {
      // A data control is created entirely by its binding. Font, tab stop and children are still
      // handled below, as for the other kinds.
      control = info->Binding().Build(owner, Parent, e);
    } else if (kind == u"TdbLabel") {
      auto* l = new TLabel(owner);
      l->SetName(e.Value(u"Name"));
      l->SetParent(Parent);
      ApplyBounds(l, e, false);
      l->SetCaption(e.Value(u"Caption"));
      l->SetParentFont(false);
      l->SetAutoSize(true);
      control = l;
    } else if (kind == u"TdbPanel") {
      auto* p = new TdbPanel(owner);
      p->SetName(e.Value(u"Name"));
      p->SetParent(Parent);
      p->SetTabStop(false);
      ApplyBounds(p, e);
      p->SetColor(ColorAttr(e, u"Color", clBtnFace));
      // As in the VCL, giving a panel a Name also fills its caption, so the caption is cleared
      // after SetName; otherwise the name would be painted on the panel.
      p->SetCaption(String());
      control = p;
    } else if (kind == u"TdbGroupBox") {
      auto* g = new TGroupBox(owner);
      g->SetName(e.Value(u"Name"));
      g->SetParent(Parent);
      g->SetTabStop(false);
      ApplyBounds(g, e);
      g->SetCaption(e.Value(u"Caption"));
      control = g;
    } else if (kind == u"TdbPageControl") {
      auto* p = NewControl<TPageControl>(owner, Parent, e);
      p->SetStyle(EnumAttr<TTabStyle>(e, u"Style", tsTabs));
      control = p;
    } else if (kind == u"TdbImage") {
      auto* i = NewControl<TdbImage>(owner, Parent, e);
      i->dbFileName = e.Value(u"dbFileName");
      i->SetProportional(YesNo(e, u"Proportional"));
      i->SetStretch(YesNo(e, u"Stretch"));
      i->SetTransparent(YesNo(e, u"Transparent"));
      control = i;
    } else {
      // This leaves the loop body before the child step, so everything nested in such an element
      // is dropped with it.
      continue;  // unknown elements build nothing
    }
    if (control && font) ApplyFont(control, e);
    if (control && tab) {
      // Without TabStop="True" the control is skipped by the Tab key. The stop is separate from
      // the order: an entry is added to the list either way.
      if (auto* w = dynamic_cast<TWinControl*>(control)) w->SetTabStop(YesNo(e, u"TabStop"));
      // The number goes first so that the text up to the first comma can be sorted; a component
      // name is an identifier and holds no comma. For example "3,edName".
      tabs.Add(e.Value(u"TabOrder") + u"," + control->Name());
    }
    // The element's children go into the direct child control of the same name (an element
    // without children has nothing to place, so the search is skipped).
    if (e.Children.empty()) continue;
    const String& name = controlName;
    // The container is looked up by name among Parent's direct children instead of taking the
    // control just built, so that a sheet outside a page control can fill a control made earlier.
    // An element without a name matches nothing, and its children are not built.
    for (Integer i = 0; i < Parent->ControlCount(); ++i) {
      auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
      if (w && !name.empty() && w->Name() == name) {
        LoadControls(w, e);
        break;
      }
    }
  }
  // The numbers are applied in ascending order because setting one control's tab order shifts its
  // siblings. In file order, a later assignment could move a control that was already placed.
  tabs.CustomSort([&tabs](TStringList* L, Integer a, Integer b) { return CompareTabOrder(L, a, b); });
  TComponent* form = parentForm ? static_cast<TComponent*>(Parent) : Parent->Owner();
  for (Integer i = 0; i < tabs.Count(); ++i) {
    const String entry = tabs[i];
    const size_t comma = entry.find(u',');
    // Found again by name through the owning form. An entry that leads to no windowed control is
    // skipped, since only those have a tab order.
    auto* w = dynamic_cast<TWinControl*>(form ? form->FindComponent(entry.substr(comma + 1)) : nullptr);
    if (!w) continue;
    Integer order = 0;
    // Must be the same fallback as in CompareTabOrder; otherwise an entry would be sorted by one
    // number and placed by another.
    if (!TryStrToInt(entry.substr(0, comma), order)) order = 999;
    w->SetTabOrder(order);
  }
}

void LoadForms(TfrmMainFenwic* MainForm, const std::vector<TFormElement>& Forms) {
  using namespace FormsXml;
  auto sizeable = [](TForm* F, const TFormElement& E) {
    if (YesNo(E, u"Sizeable")) {
      F->SetBorderStyle(bsSingle);
      F->SetBorderIcons({biSystemMenu, biMinimize});
    } else {
      F->SetBorderStyle(bsSizeable);
      F->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    }
  };
  for (size_t i = 0; i < Forms.size(); ++i) {
    const TFormElement& e = Forms[i];
    // The first element describes the main form, which already exists, so it is configured in
    // place. It is not put into LoadedForms, and FreeLoadedForms therefore does not touch it.
    if (i == 0) {
      sizeable(MainForm, e);
      // The client size is set before the controls are built. Anchors to the right and bottom
      // edges keep the distance to the parent's size at that time, so resizing afterwards would
      // move or stretch the controls.
      MainForm->SetClientWidth(PixelAttr(e, u"Width", 640));
      MainForm->SetClientHeight(PixelAttr(e, u"Height", 480));
      LoadControls(MainForm, e);
      MainForm->SetCaption(e.Value(u"Caption"));
      MainForm->SetName(e.Name);
      MainForm->SetColor(ColorAttr(e, u"Color", MainForm->Color()));
      continue;
    }
    auto* f = new TForm(Application);
    // Recorded before anything is built into the form. If LoadControls raises, for example on a
    // duplicate name, FreeLoadedForms still finds the half-built form.
    LoadedForms().emplace_back(f, f->Handle());
    f->SetName(e.Name);
    f->OnShow = ToMainForm<&TfrmMainFenwic::OnAllFormShow>();
    // The main form is looked up when the event fires, not when the handler is set, because this
    // form belongs to Application and can outlive it. Without a main form CanClose keeps the value
    // it came with.
    f->OnCloseQuery = [](TObject* Sender, bool& CanClose) {
      if (frmMainFenwic) frmMainFenwic->OnFormCloseQuery(Sender, CanClose);
    };
    f->OnActivate = [](TObject* Sender) {
      if (frmMainFenwic) frmMainFenwic->OnFormActivate(Sender);
    };
    f->SetPosition(poScreenCenter);
    f->SetColor(ColorAttr(e, u"Color", f->Color()));
    f->SetCaption(e.Value(u"Caption"));
    sizeable(f, e);
    // Set before LoadControls for the same reason as on the main form: the anchors measure from
    // this size.
    f->SetClientWidth(PixelAttr(e, u"Width", 640));
    f->SetClientHeight(PixelAttr(e, u"Height", 480));
    f->SetTabStop(false);
    LoadControls(f, e);
  }
}

void LoadForms(TfrmMainFenwic* MainForm, const String& Path) { LoadForms(MainForm, ReadFormsDescription(Path)); }

void FreeLoadedForms() {
  std::vector<std::pair<TForm*, THandle32>> forms;
  // The list is emptied before the first form is deleted. A second call, or one made while a form
  // is being destroyed, finds nothing and cannot delete a form twice.
  forms.swap(LoadedForms());
  // Goes from the newest form to the oldest. A form freed elsewhere leaves a dangling pointer
  // here, so the pointer is only compared with what its handle now resolves to, and is deleted
  // only if the two agree.
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (TObject::FromHandle(it->second) == it->first) delete it->first;
}
