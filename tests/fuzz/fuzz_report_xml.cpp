// The report XML tree: a template or prepared report loaded whole and with partial loading
// (the marked elements read back on demand), then saved.
// fuzz-libs: report_model
#include "report/model/frxXML.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
void Walk(TfrxXMLDocument& doc, TfrxXMLItem* item, int depth) {
  if (!item || depth > 64) return;
  if (!item->Loaded()) doc.LoadItem(item);
  for (Integer i = 0; i < item->Count(); ++i) Walk(doc, item->Items(i), depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool partial : {false, true}) {
    fuzz::Guard([&] {
      auto* ms = new TMemoryStream;
      fuzz::Fill(*ms, data, size);
      TfrxXMLDocument doc;
      try {
        doc.LoadFromStream(ms, partial);
      } catch (...) {
        delete ms;  // a failed partial load leaves the stream with the caller
        throw;
      }
      if (!partial) delete ms;
      Walk(doc, doc.Root(), 0);
      TMemoryStream out;
      doc.SaveToStream(&out);
    });
  }
  return 0;
}
