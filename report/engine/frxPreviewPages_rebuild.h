#pragma once
// Rebuilding the objects of prepared pages from their source objects without reading each
// source object's property line by name again for every page. A line is read once, attribute
// by attribute, into a prototype object; the value every plain property holds right after its
// attribute was applied is kept with the property's accessors. An object of a prepared page
// then takes those values through the accessors, in the line's order, and the attributes that
// are not plain values (texts of lines, streamed data, dotted names that do not lead to a
// sub-object) are applied as text by the serializer as before. The result equals reading the
// line with TfrxXMLSerializer::ReadComponentAttrs.
#include <memory>
#include <unordered_map>
#include <vector>

#include "report/model/frxClass.h"

class TfrxDictionary;
class TfrxXMLDocument;
class TfrxXMLSerializer;

class TfrxPreparedObjectTemplates {
 public:
  explicit TfrxPreparedObjectTemplates(TfrxDictionary* Dictionary);
  ~TfrxPreparedObjectTemplates();
  TfrxPreparedObjectTemplates(const TfrxPreparedObjectTemplates&) = delete;
  TfrxPreparedObjectTemplates& operator=(const TfrxPreparedObjectTemplates&) = delete;

  // The dictionary's source object of an element name (nil when none), remembered by the
  // exact name.
  TfrxComponent* Source(const String& Alias);
  // A new object of Src's class owned by Parent with Src's property line and then Diff
  // applied, as Xs.ReadComponentAttrs(Parent, class, line, Diff) makes it; nil when the line
  // cannot be kept as a template (then the caller reads it as text).
  TfrxComponent* Build(TfrxComponent* Src, TComponent* Parent, StringView Diff, TfrxXMLSerializer& Xs);
  // Page->Assign(Src) with Src's saved form kept, read as a document and its attributes as a
  // template, for the next page of the same source.
  void AssignPage(TfrxReportPage* Page, TfrxReportPage* Src);

  // One step of a template: a plain value set through a property's accessor on the object
  // reached through Path, or an attribute text the serializer applies.
  struct TStep {
    enum TKind { skOrd, skFloat, skStr, skText } Kind = skText;
    std::vector<PPropInfo> Path;
    PPropInfo Prop = nullptr;
    Int64 Ord = 0;
    Extended Float = 0;
    String Str;   // the string value of skStr
    String Text;  // the attribute's text, applied by the serializer for skText
  };
  struct TTemplate {
    bool Usable = false;
    std::vector<TStep> Steps;
  };

 private:
  const TTemplate& TemplateOf(TfrxComponent* Src);
  // Fills T from a property line's attributes for objects of class Cls (T stays unusable
  // when the line cannot be kept as a template).
  static void MakeTemplate(TClass Cls, StringView Attrs, TTemplate& T);
  // T's steps applied to C, which is loading.
  static void ApplySteps(const TTemplate& T, TfrxComponent* C, TfrxXMLSerializer& Xs);

  TfrxDictionary* FDictionary;
  std::unordered_map<String, TfrxComponent*> FSources;
  std::unordered_map<const TfrxComponent*, TTemplate> FTemplates;
  // A source page's saved form, read as a document, and its attributes as a template.
  struct TPageForm {
    std::unique_ptr<TfrxXMLDocument> Doc;
    TTemplate Template;
  };
  std::unordered_map<const TfrxReportPage*, TPageForm> FPages;
};
