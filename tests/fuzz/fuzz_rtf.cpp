// RTF parse tree: the input is parsed as an RTF text; when it parses, its serialization must
// parse to the same tree (texts compared without CR and LF, which serialization drops; two
// forms it cannot keep are left out, see below), and the rich-text conversion of the RTF
// export must give an empty text or one closed group. Bad input ends in a clear error (range,
// colour table, a number beyond the integer range).
// fuzz-libs: report_export
#include <cstdlib>
#include <string>

#include "report/export/frxExportRTF.h"
#include "report/export/frxGML.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The tree as text, with what serialization cannot keep taken out: CR and LF of texts, texts
// left empty by that, and the symbol 0 (a "\" at the very end).
void Canonical(const TGmlNode* N, std::string& Out) {
  for (const TGmlNode* s : N->SubNodes()) {
    if (auto* c = dynamic_cast<const TGmlRtfControl*>(s)) {
      Out += "C" + c->Header() + (c->HasValue() ? "=" + std::to_string(c->Value()) : std::string()) + ";";
    } else if (auto* v = dynamic_cast<const TGmlRtfNumber*>(s)) {
      Out += "N" + std::to_string(v->FValue) + ";";
    } else if (auto* y = dynamic_cast<const TGmlRtfSymbol*>(s)) {
      if (y->Symbol) Out += std::string("S") + y->Symbol + ";";
    } else if (dynamic_cast<const TGmlRtfText*>(s)) {
      std::string t;
      for (char ch : s->Body())
        if (ch != '\r' && ch != '\n') t.push_back(ch);
      if (!t.empty()) Out += "T" + std::to_string(t.size()) + ":" + t + ";";
    } else {
      Out += "G(";
      const size_t open = Out.size();
      Canonical(s, Out);
      if (Out.size() == open) Out += "EMPTY";
      Out += ")";
    }
  }
}

bool IsHex(char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

// A group of CR and LF only is written as "{}", where the parser stops (its list is empty).
bool HasEmptyGroup(const std::string& Canonical) { return Canonical.find("G(EMPTY)") != std::string::npos; }

// A symbol "'" followed by a text whose first two characters, once CR and LF are gone, are
// hexadecimal digits: written out, the three make a character number. The one form the
// serialization cannot keep apart (a "\'" without its two digits is not valid RTF anyway).
bool HasAmbiguousQuote(const TGmlNode* N) {
  const auto& list = N->SubNodes();
  for (size_t i = 0; i < list.size(); ++i) {
    if (HasAmbiguousQuote(list[i])) return true;
    auto* y = dynamic_cast<const TGmlRtfSymbol*>(list[i]);
    if (!y || y->Symbol != '\'' || i + 1 >= list.size() || !dynamic_cast<const TGmlRtfText*>(list[i + 1])) continue;
    std::string t;
    for (char ch : list[i + 1]->Body())
      if (ch != '\r' && ch != '\n') t.push_back(ch);
    if (t.size() >= 2 && IsHex(t[0]) && IsHex(t[1])) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AnsiString text = fuzz::Bytes(data, size);
  bool emptyGroup = false;
  fuzz::Guard([&] {
    TGmlRtf doc(text);
    std::string a, b;
    Canonical(doc.Root(), a);
    emptyGroup = HasEmptyGroup(a);
    for (Integer i = 0; i < doc.FontsCount(); ++i) fuzz::Guard([&] {
        (void)doc.Font(i)->Index();
        (void)doc.Font(i)->Charset();
        (void)doc.Font(i)->Name();
      });
    for (Integer i = 0; i < doc.ColorsCount(); ++i) fuzz::Guard([&] { (void)doc.Color(i)->Serialize(); });
    const AnsiString once = doc.SerializeToString();
    if (emptyGroup || once.size() < 2 || HasAmbiguousQuote(doc.Root())) return;
    TGmlRtf again(once);
    Canonical(again.Root(), b);
    if (a != b) std::abort();
    // From the second writing on the text is stable.
    const AnsiString twice = again.SerializeToString();
    if (twice.size() >= 2 && TGmlRtf(twice).SerializeToString() != twice) std::abort();
  });
  TfrxRTFExport filter(nullptr);
  filter.ResetTables();
  const AnsiString cell = filter.ConvertRichText(text);
  // One closed group: the braces that are not escaped open at the first byte and close at the
  // last one only.
  if (!cell.empty()) {
    int depth = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
      if (cell[i] == '\\') {
        ++i;
        continue;
      }
      if (cell[i] == '{') {
        ++depth;
      } else if (cell[i] == '}') {
        if (--depth < 0 || (depth == 0 && i + 1 != cell.size())) std::abort();
      } else if (depth == 0) {
        std::abort();
      }
    }
    if (depth != 0) std::abort();
  }
  return 0;
}
