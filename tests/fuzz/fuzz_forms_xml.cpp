// The XML document model that reads forms.xml: raw bytes (any encoding declaration), every
// node visited with its name, attributes and text.
// fuzz-libs: platform_xml
#include "platform/xml/XMLDoc.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
void Walk(const TXMLNode& n, int depth) {
  if (!n || depth > 200) return;
  n.NodeName();
  n.GetAttribute(u"name");
  n.HasAttribute(u"caption");
  if (depth < 3) n.Text();
  for (TXMLNode c = n.FirstChild(); c; c = c.NextSibling()) Walk(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    TXMLDocument doc;
    doc.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    Walk(doc.DocumentElement(), 0);
  });
  return 0;
}
