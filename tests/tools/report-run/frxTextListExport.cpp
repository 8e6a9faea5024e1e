// The text listing export filter (see the header).
#include "tests/tools/report-run/frxTextListExport.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

// Builds the listing in memory while the export engine calls in: Start resets FOutput and writes
// the page count, StartPage and ExportObject append lines, and Finish copies the whole buffer to
// the stream or file. The two static helpers format the coordinates and text of each object line.
FENWIC_IMPLEMENT_CLASS(TfrxTextListExport, TfrxCustomExportFilter)

TfrxTextListExport::TfrxTextListExport() : TfrxCustomExportFilter(NoRegister{}) {}

std::string TfrxTextListExport::FormatUnits(Extended X) {
  double v = std::isfinite(static_cast<double>(X)) ? std::round(static_cast<double>(X) * 100) / 100 : 0;
  // Takes effect for -0.004, say: it rounds to -0.0, which equals 0 and is replaced by plain zero.
  if (v == 0) v = 0;  // no "-0.00"
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

std::string TfrxTextListExport::EscapeText(const String& Text) {
  String s;
  s.reserve(Text.size());
  // The lines of a text object end with a line break each; the last one ends the text.
  size_t end = Text.size();
  // Only one break is dropped, so "x\r\n\r\n" still yields one escaped break after x.
  if (end >= 2 && Text[end - 2] == u'\r' && Text[end - 1] == u'\n')
    end -= 2;
  else if (end >= 1 && (Text[end - 1] == u'\r' || Text[end - 1] == u'\n'))
    end -= 1;
  for (size_t i = 0; i < end; ++i) {
    const char16_t c = Text[i];
    if (c == u'\\') {
      // Doubling keeps a literal backslash followed by "n" distinct from an escaped break.
      s += u"\\\\";
    } else if (c == u'\r' || c == u'\n') {
      s += u"\\n";
      if (c == u'\r' && i + 1 < end && Text[i + 1] == u'\n') ++i;
    } else {
      // Tabs pass through unchanged; TEXT is the last field, so split a line at its first two tabs
      // only.
      s.push_back(c);
    }
  }
  return StringToUtf8(s);
}

bool TfrxTextListExport::Start() {
  // A filter used again must not append to its previous listing.
  FOutput.clear();
  const Integer pages = FReport && FReport->PreviewPages() ? FReport->PreviewPages()->Count() : 0;
  FOutput += "#pages " + std::to_string(pages) + "\n";
  return true;
}

void TfrxTextListExport::StartPage(TfrxReportPage*, Integer Index) {
  FOutput += "#page " + std::to_string(Index + 1) + "\n";
}

void TfrxTextListExport::ExportObject(TfrxComponent* Obj) {
  auto* m = ObjectAs<TfrxCustomMemoView>(Obj);
  if (!m) return;
  FOutput += FormatUnits(m->AbsLeft());
  FOutput += '\t';
  FOutput += FormatUnits(m->AbsTop());
  FOutput += '\t';
  FOutput += EscapeText(m->Text());
  FOutput += '\n';
}

void TfrxTextListExport::Finish() {
  if (FStream) {
    FStream->WriteBytes(FOutput);
  } else if (!FName.empty()) {
    TFileStream f(FName, fmCreate);
    f.WriteBytes(FOutput);
  }
}
