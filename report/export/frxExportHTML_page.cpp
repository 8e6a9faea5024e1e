// The content page of the HTML export: the document head with its style sheet, one table per
// exported page with a width row and a row per matrix row, the cells with links, converted
// texts and pictures; and the text helpers it uses.
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportHTML_internal.h"
#include "report/model/frxGraphicUtils.h"
#include "report/engine/frxProgress.h"

namespace frxhtml {

void AppendUtf8(std::string& Out, StringView S) {
  // ASCII is copied as it stands; the rest goes through the platform's conversion.
  size_t n = 0;
  while (n < S.size() && S[n] < 0x80) ++n;
  if (n) {
    const size_t at = Out.size();
    Out.resize(at + n);
    char* d = Out.data() + at;
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>(S[i]);
  }
  if (n < S.size()) Out += StringToUtf8(S.substr(n));
}

void AppendText(std::string& Out, StringView S) {
  size_t from = 0;
  auto flush = [&](size_t to) {
    if (to > from) AppendUtf8(Out, S.substr(from, to - from));
  };
  for (size_t i = 0; i < S.size(); ++i) {
    const char* rep = nullptr;
    switch (S[i]) {
      case u'\r': rep = ""; break;
      case u'\n':
        if (i > 0 && S[i - 1] == u'\r') rep = "<br>";
        break;
      case u'"': rep = "&quot;"; break;
      case u'&': rep = "&amp;"; break;
      case u'<': rep = "&lt;"; break;
      case u'>': rep = "&gt;"; break;
      default: break;
    }
    if (!rep) continue;
    flush(i);
    Out += rep;
    from = i + 1;
  }
  flush(S.size());
}

void AppendAttr(std::string& Out, StringView S) {
  size_t from = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    const char* rep = nullptr;
    switch (S[i]) {
      case u'"': rep = "&quot;"; break;
      case u'&': rep = "&amp;"; break;
      case u'<': rep = "&lt;"; break;
      case u'>': rep = "&gt;"; break;
      default: continue;
    }
    AppendUtf8(Out, S.substr(from, i - from));
    Out += rep;
    from = i + 1;
  }
  AppendUtf8(Out, S.substr(from));
}

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
bool PathSafe(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
         b == '_' || b == '~' || b == '/' || b == '!' || b == '$' || b == '(' || b == ')' || b == '*' ||
         b == '+' || b == ',' || b == ';' || b == '=' || b == '@';
}
}  // namespace

void AppendPath(std::string& Out, StringView S) {
  // The fragment of a page link ("#PageN3") is ours and kept as it is.
  size_t hash = S.find(u"#PageN");
  std::string bytes;
  AppendUtf8(bytes, S.substr(0, hash == StringView::npos ? S.size() : hash));
  for (unsigned char b : bytes) {
    if (PathSafe(b)) {
      Out += char(b);
    } else {
      Out += '%';
      Out += kHex[b >> 4];
      Out += kHex[b & 15];
    }
  }
  if (hash != StringView::npos) AppendAttr(Out, S.substr(hash));
}

void AppendColor(std::string& Out, Integer Color) {
  const TColorRef c = ColorToRGB(Color);
  const Byte v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
  Out += '#';
  for (Byte b : v) {
    Out += kHex[b >> 4];
    Out += kHex[b & 15];
  }
}

}  // namespace frxhtml

using namespace frxhtml;

// ---------------------------------------------------------------------------------------
// Text helpers

String frxHTMLEscapeText(const String& S) {
  std::string out;
  AppendText(out, S);
  return Utf8ToString(out);
}

String frxHTMLEscapeAttr(const String& S) {
  std::string out;
  AppendAttr(out, S);
  return Utf8ToString(out);
}

String frxHTMLEncodeURL(const String& S) {
  std::string bytes, out;
  AppendUtf8(bytes, S);
  for (unsigned char b : bytes) {
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      out += char(b);
    } else {
      out += '%';
      out += "0123456789ABCDEF"[b >> 4];
      out += "0123456789ABCDEF"[b & 15];
    }
  }
  return Utf8ToString(out);
}

String frxHTMLEncodePath(const String& Path) {
  std::string out;
  AppendPath(out, Path);
  return Utf8ToString(out);
}

namespace {

void AppendCSSString(std::string& Out, StringView S) {
  Out += '"';
  std::string raw;
  AppendUtf8(raw, S);
  for (char ch : raw) {
    switch (ch) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\A "; break;
      case '\r': Out += "\\D "; break;
      case '<': Out += "\\3C "; break;
      case '>': Out += "\\3E "; break;
      default: Out += ch;
    }
  }
  Out += '"';
}

// Converts the tagged text into Out: runs of characters of equal style and colour, each
// escaped and wrapped in b, i, u, s and a coloured span.
void AppendConvertedTags(std::string& Out, const String& Text) {
  // Only "<" starts a tag: without one every character keeps the default style and colour,
  // so the text is one plain run.
  if (Text.find(u'<') == String::npos) {
    AppendText(Out, Text);
    return;
  }
  TfrxHTMLTagsList tags;
  tags.SetAllowTags(true);
  tags.SetDefaults(0, 10, TFontStyles());
  String plain = Text;
  tags.ExpandHTMLTags(plain);
  // One tag per remaining character, over every line of the list, in order.
  std::vector<const TfrxHTMLTag*> perChar;
  perChar.reserve(plain.size());
  for (Integer l = 0; l < tags.Count(); ++l) {
    TfrxHTMLTags* line = tags.GetItems(l);
    for (Integer k = 0; k < line->Count(); ++k) perChar.push_back(line->GetItems(k));
  }
  if (perChar.size() != plain.size()) throw EConvertError(u"The text's tags do not match its characters");
  size_t start = 0;
  std::string run;
  while (start < plain.size()) {
    const TfrxHTMLTag* t = perChar[start];
    size_t end = start + 1;
    while (end < plain.size() && perChar[end]->Style == t->Style && perChar[end]->Color == t->Color) ++end;
    run.clear();
    AppendText(run, StringView(plain).substr(start, end - start));
    if (t->Style.Contains(fsBold)) run = "<b>" + run + "</b>";
    if (t->Style.Contains(fsItalic)) run = "<i>" + run + "</i>";
    if (t->Style.Contains(fsUnderline)) run = "<u>" + run + "</u>";
    if (t->Style.Contains(fsStrikeOut)) run = "<s>" + run + "</s>";
    if (t->Color != 0) {
      const TColorRef c = ColorToRGB(t->Color);
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
      run = std::string("<span style=\"color:#") + hex + "\">" + run + "</span>";
    }
    Out += run;
    start = end;
  }
}

// Characters with codes up to 32 removed at both ends.
std::string_view TrimBytes(std::string_view S) {
  size_t a = 0, b = S.size();
  while (a < b && static_cast<unsigned char>(S[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(S[b - 1]) <= 32) --b;
  return S.substr(a, b - a);
}

bool TextBlank(StringView S) {
  for (char16_t c : S)
    if (c > 32) return false;
  return true;
}

std::string Num(Int64 V) { return std::to_string(V); }

void AppendNum(std::string& Out, Int64 V) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, V);
  Out.append(digits, r.ptr);
}

// Round to the nearest integer, halves to the even one (as Round), with the parity read from
// the integer instead of a floating-point remainder: it runs for every row of the table.
Int64 RoundI(Extended V) {
  if (!std::isfinite(static_cast<double>(V))) return 0;
  if (V > 1e15L) V = 1e15L;
  if (V < -1e15L) V = -1e15L;
  const Extended f = std::floor(V);
  const Extended d = V - f;
  Int64 r = static_cast<Int64>(f);
  if (d > 0.5L || (d == 0.5L && (r & 1) != 0)) ++r;
  return r;
}

}  // namespace

String frxCSSString(const String& S) {
  std::string out;
  AppendCSSString(out, S);
  return Utf8ToString(out);
}

String frxHTMLConvertTags(const String& Text) {
  std::string out;
  AppendConvertedTags(out, Text);
  return Utf8ToString(out);
}

// ---------------------------------------------------------------------------------------
// The content page

void TfrxHTMLExport::WriteHTMLPage(TStream* Stream) {
  TLineWriter w(Stream);
  std::string& b = w.Buf;
  TfrxIEMatrix* m = FMatrix.get();
  const String picExt = GetPictureExtension(FPictureType);
  const String linkPrefix = GetLinkPrefix();
  // The files folder, made once per content page at its first picture.
  String filesFolder;
  bool haveFilesFolder = false;
  auto picturesFolder = [&]() -> const String& {
    if (!haveFilesFolder) {
      filesFolder = GetFilesFolder();
      haveFilesFolder = true;
    }
    return filesFolder;
  };
  const bool progress = ShowProgress() && !FMultipage && FProgress != nullptr;
  auto terminated = [&] { return progress && FProgress->Terminated(); };

  // 1-5: the head.
  for (Integer i = 0; i < FDocumentBegin->Count(); ++i) w.LineU(FDocumentBegin->Strings(i));
  w.EndLine();
  if (FPrint) w.Line("<script language=\"javascript\" type=\"text/javascript\"> parent.focus(); parent.print();</script>");
  b += "<title>";
  AppendText(b, ReportTitle());
  w.Line("</title>");
  if (FExportStyles) {
    w.Line("<style type=\"text/css\"><!-- ");
    w.Line(".page_break {page-break-before: always;}");
    for (Integer i = 0; i < m->StylesCount(); ++i) {
      TfrxIEMStyle* s = m->GetStyleById(i);
      w.Line(".s" + Num(i) + " {");
      if (s->Font) {
        TFont* f = s->Font.get();
        b += " font-family: ";
        AppendCSSString(b, f->Name());
        b += ";\r\n font-size: " + Num(RoundI(Extended(f->Size()) * 96 / 72)) + "px;\r\n color: ";
        AppendColor(b, f->Color());
        b += ";";
        const TFontStyles st = f->Style();
        if (st.Contains(fsBold)) b += " font-weight: bold;";
        b += st.Contains(fsItalic) ? " font-style: italic;" : " font-style: normal;";
        // Both lines at once are written as one value list, which is what CSS reads.
        if (st.Contains(fsUnderline))
          b += st.Contains(fsStrikeOut) ? " text-decoration: underline line-through;" : " text-decoration: underline;";
        else if (st.Contains(fsStrikeOut))
          b += " text-decoration: line-through;";
        w.EndLine();
      }
      if (s->Color == clNone) {
        w.Line(" background-color: transparent;");
      } else {
        b += " background-color: ";
        AppendColor(b, s->Color);
        w.Line(";");
      }
      if (s->ParagraphGap > 0) {
        b += "  text-indent: ";
        AppendUtf8(b, NumberToText(s->ParagraphGap));
        w.Line("px;");
      }
      if (!s->FrameTyp.Empty()) {
        const std::string wd = Num(RoundI(s->FrameWidth));
        b += " border-color:";
        AppendColor(b, s->FrameColor);
        w.Line("; border-style: solid;");
        const std::pair<TfrxFrameType, const char*> sides[] = {
            {ftLeft, " border-left-width: "}, {ftRight, " border-right-width: "},
            {ftTop, " border-top-width: "}, {ftBottom, " border-bottom-width: "}};
        for (auto& [side, text] : sides) w.Line(std::string(text) + (s->FrameTyp.Contains(side) ? wd : "0px") + ";");
      }
      const char* h = s->HAlign == haRight ? "Right" : s->HAlign == haCenter ? "Center" : s->HAlign == haBlock ? "Justify" : "Left";
      const char* v = s->VAlign == vaBottom ? "Bottom" : s->VAlign == vaCenter ? "Middle" : "Top";
      w.Line(std::string(" text-align: ") + h + "; vertical-align: " + v + ";");
      w.Line("}");
    }
    w.Line("--></style>");
  }
  w.Line("</head>");
  w.Line("<body");
  if (FBackImageExist && FExportPictures) {
    const String name = picturesFolder() + u"backgrnd." + picExt;
    SavePicture(FBackImage.get(), name);
    b += " background=\"";
    AppendPath(b, Slashes(linkPrefix + u"backgrnd." + picExt));
    w.Line("\"");
  }
  w.Line(" bgcolor=\"#FFFFFF\" text=\"#000000\">");
  for (Integer i = 0; i < FDocumentBody->Count(); ++i) w.LineU(FDocumentBody->Strings(i));
  w.EndLine();
  w.Line("<a name=\"PageN1\"></a>");

  // 11-12: the table start and the width row.
  std::string tableOpen = "<table";
  if (FFixedWidth) tableOpen += " width=\"" + Num(RoundI(m->MaxWidth() - m->Left())) + "\"";
  if (FCentered) tableOpen += " align=\"center\"";
  tableOpen += " border=\"0\" cellspacing=\"0\" cellpadding=\"0\"";
  std::string headerRow = "<tr style=\"height: 1px\">";
  if (m->Width() < 2) {
    headerRow += "<td/>";
  } else {
    for (Integer c = 0; c + 1 < m->Width(); ++c)
      headerRow += "<td width=\"" + Num(RoundI(m->GetXPosById(c + 1) - m->GetXPosById(c))) + "\"/>";
  }
  headerRow += "</tr>";
  w.Line(tableOpen + ">");
  w.Line(headerRow);

  // 13: the rows.
  Integer j = 0;
  std::string conv;  // a cell's converted text, its room kept from cell to cell
  // The text of the cell being written, and the lines it is read from (kept across cells for
  // their capacity).
  String text;
  std::vector<StringView> lines;
  for (Integer r = 0; r + 1 < m->Height(); ++r) {
    if (terminated()) break;
    bool lastOfPage = false;
    const Extended y0 = m->GetYPosById(r), y1 = m->GetYPosById(r + 1);
    if (j < m->PagesCount() && RoundI(y1) >= RoundI(m->GetPageBreak(j))) {
      ++j;
      if (progress) FProgress->Tick();
      lastOfPage = true;
    }
    Int64 h = RoundI((y1 - y0) / 1.03L);
    if (h == 0) h = 1;
    b += "<tr style=\"height:";
    AppendNum(b, h);
    w.Line("px\">");
    for (Integer c = 0; c + 1 < m->Width(); ++c) {
      if (terminated()) break;
      const Integer idx = m->GetCell(c, r);
      if (idx == -1) {
        b += "<td/>";
        continue;
      }
      TfrxIEMObject* obj = m->GetObjectById(idx);
      if (!obj || obj->Counter() != 0) continue;
      obj->SetCounter(1);
      Integer x = 0, y = 0, dx = 0, dy = 0;
      m->GetObjectPos(idx, x, y, dx, dy);
      b += "<td";
      if (dx > 1) {
        b += " colspan=\"";
        AppendNum(b, dx);
        b += '"';
      }
      if (dy > 1) {
        b += " rowspan=\"";
        AppendNum(b, dy);
        b += '"';
      }
      if (FExportStyles) {
        b += " class=\"s";
        AppendNum(b, obj->StyleIndex());
        b += '"';
      }
      // The lines, each ended by CR LF, read in place unless the object's list was made.
      text.clear();
      if (obj->PeekMemoLines(lines)) {
        for (const StringView& l : lines) {
          text += l;
          text += u"\r\n";
        }
      } else if (obj->HasMemoLines()) {
        text = obj->Memo()->Text();
      }
      if (TextBlank(text)) b += " style=\"font-size:1px\"";
      // A right-to-left text is a right-to-left cell, so that a browser orders a line mixing
      // right-to-left and left-to-right words as the report does.
      if (obj->RTL() && obj->IsText()) b += " dir=\"rtl\"";
      b += ">";
      // The link.
      bool link = false;
      if (!obj->URL().empty()) {
        String url = obj->URL();
        b += "<a href=\"";
        if (url[0] == u'@') {
          if (FMultipage) {
            AppendPath(b, Slashes(linkPrefix + Trim(StringView(url).substr(1)) + u".html"));
          } else {
            url = u"#PageN" + url.substr(1);
            AppendAttr(b, url);
          }
          obj->SetURL(url);
        } else {
          AppendAttr(b, url);
        }
        b += "\"";
        if (!FURLTarget.empty()) {
          bool plain = true;
          for (char16_t ch : FURLTarget)
            if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_' ||
                  ch == u'-'))
              plain = false;
          b += " target=";
          if (plain) {
            AppendUtf8(b, FURLTarget);
          } else {
            b += '"';
            AppendAttr(b, FURLTarget);
            b += '"';
          }
        }
        b += ">";
        link = true;
      }
      // The content.
      if (obj->IsText()) {
        if (text.size() >= 2 && text[text.size() - 2] == u'\r' && text.back() == u'\n') text.resize(text.size() - 2);
        conv.clear();
        if (obj->HTMLTags()) {
          try {
            AppendConvertedTags(conv, text);
          } catch (const Exception&) {
            // A text whose tags cannot be read is written as it stands.
            conv.clear();
            AppendText(conv, text);
          }
        } else {
          // An object that does not allow tags shows its text as it is, markup included.
          AppendText(conv, text);
        }
        std::string_view t = TrimBytes(conv);
        if (t.empty())
          b += "&nbsp;";
        else
          b += t;
      } else if (TBitmap* img = obj->Image()) {
        const String number = IntToStr(FPicturesCount);
        SavePicture(img, picturesFolder() + u"img" + number + u"." + picExt);
        b += "<img src=\"";
        AppendPath(b, Slashes(linkPrefix + u"img" + number + u"." + picExt));
        b += "\" width=\"" + Num(img->Width()) + "\" height=\"" + Num(img->Height()) + "\" alt=\"\">";
        ++FPicturesCount;
      }
      if (link) b += "</a>";
      b += "</td>";
    }
    w.EndLine();
    w.Line("</tr>");
    if (lastOfPage) {
      w.Line("</table>");
      if (r < m->Height() - 2) {
        w.Line("<a name=\"PageN" + Num(j + 1) + "\"></a>");
        w.Line(tableOpen + " class=\"page_break\">");
        w.Line(headerRow);
      }
    }
  }
  // 14-15: the end.
  if (FMultipage || m->Height() < 2) w.Line("</table>");
  for (Integer i = 0; i < FDocumentEnd->Count(); ++i) w.LineU(FDocumentEnd->Strings(i));
  w.Flush();
}
