// forms.xml into the form description model.
#include "app/dbLoadForm.h"

#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"

bool TFormElement::Has(StringView Attribute) const {
  for (const auto& a : Attributes)
    if (a.first == Attribute) return true;
  return false;
}

String TFormElement::Value(StringView Attribute) const {
  for (const auto& a : Attributes)
    if (a.first == Attribute) return a.second;
  return String();
}

namespace {

// The element and its child elements; text between elements is not part of the model. Depth
// counts the levels below the form element, so a file cannot exhaust the stack.
void ReadElement(const TXMLNode& Node, Integer Depth, TFormElement& Element) {
  Element.Name = Node.NodeName();
  Element.Attributes = Node.Attributes();
  for (TXMLNode c = Node.FirstChild(); c; c = c.NextSibling()) {
    if (c.NodeType() != ntElement) continue;
    if (Depth >= MaxFormNesting)
      throw Exception(u"forms.xml: the element \"" + c.NodeName() + u"\" in \"" + Element.Name +
                      u"\" is nested deeper than " + IntToStr(MaxFormNesting) + u" levels");
    Element.Children.emplace_back();
    ReadElement(c, Depth + 1, Element.Children.back());
  }
}

std::vector<TFormElement> ReadDocument(const TXMLDocument& Doc) {
  const TXMLNode root = Doc.DocumentElement();
  if (!root || root.NodeName() != u"main")
    throw Exception(u"forms.xml: the document element is not \"main\"");
  std::vector<TFormElement> forms;
  for (TXMLNode f = root.FirstChild(); f; f = f.NextSibling()) {
    if (f.NodeType() != ntElement) continue;
    forms.emplace_back();
    ReadElement(f, 0, forms.back());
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
