#pragma once
// Pieces the HTML export's files share: UTF-8 output with escaping, the "/" path rules, and
// the pixels by which a written picture is recognised.
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace frxhtml {

// Appends S as UTF-8 (an unpaired surrogate as U+FFFD, so the output stays valid UTF-8).
void AppendUtf8(std::string& Out, StringView S);
// Appends S as HTML text (see frxHTMLEscapeText).
void AppendText(std::string& Out, StringView S);
// Appends S as an attribute value (see frxHTMLEscapeAttr).
void AppendAttr(std::string& Out, StringView S);
// Appends the percent-encoded path (see frxHTMLEncodePath).
void AppendPath(std::string& Out, StringView S);
// "#RRGGBB" of a colour resolved to RGB.
void AppendColor(std::string& Out, Integer Color);

// The pixels of Bmp row after row, each row cut to the bytes its Width covers: the padding at
// the end of a scan line holds whatever the memory held, so two drawings of the same picture
// would otherwise differ there. Formats of unknown layout keep their whole scan lines.
void PictureRows(TBitmap* Bmp, std::vector<Byte>& Out);

// Every "\" turned into "/".
String Slashes(const String& S);
// The text up to and including the last "/" or ":" (empty when there is none).
String FolderPart(const String& S);
// The text after the last "/" or ":".
String NamePart(const String& S);
// X with the extension (from the last "." after the last "/" or ":") replaced by E, or E
// appended when there is none.
String ChangeExt(const String& X, const String& E);

// Buffered line output into a stream: lines end CR LF; the buffer goes out in pieces of about
// a megabyte and at Flush.
class TLineWriter {
 public:
  explicit TLineWriter(TStream* Stream) : FStream(Stream) { Buf.reserve(1 << 20); }
  ~TLineWriter() = default;
  std::string Buf;
  void EndLine() {
    Buf += "\r\n";
    if (Buf.size() >= (1u << 20)) Flush();
  }
  void Line(std::string_view S) {
    Buf += S;
    EndLine();
  }
  void LineU(StringView S) {
    AppendUtf8(Buf, S);
    EndLine();
  }
  void Flush() {
    if (!Buf.empty()) FStream->WriteBuffer(Buf.data(), Int64(Buf.size()));
    Buf.clear();
  }

 private:
  TStream* FStream;
};

}  // namespace frxhtml
