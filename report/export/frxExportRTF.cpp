#include "report/export/frxExportRTF.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxGML.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxGraphicUtils.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_PUBLISHED(TfrxRTFExport, TfrxCustomExportFilter) {
  using E = TfrxRTFExport;
  P.Prop(u"PictureType", &E::PictureType, &E::SetPictureType);
  P.Prop(u"ExportPageBreaks", &E::ExportPageBreaks, &E::SetExportPageBreaks).Default(true);
  P.Prop(u"ExportPictures", &E::ExportPictures, &E::SetExportPictures).Default(true);
  P.Prop(u"OpenAfterExport", &E::OpenAfterExport, &E::SetOpenAfterExport).Default(false);
  P.Prop(u"Wysiwyg", &E::Wysiwyg, &E::SetWysiwyg);
  P.Prop(u"Creator", &E::Creator, &E::SetCreator);
  P.Prop(u"SuppressPageHeadersFooters", &E::SuppressPageHeadersFooters, &E::SetSuppressPageHeadersFooters);
  P.Prop(u"HeaderFooterMode", &E::HeaderFooterMode, &E::SetHeaderFooterMode);
  P.Prop(u"AutoSize", &E::AutoSize, &E::SetAutoSize);
  P.Prop(u"OverwritePrompt", &E::OverwritePrompt, &E::SetOverwritePrompt);
}
FENWIC_PUBLISHED(TfrxRTFExportDialog, TForm) {}

namespace {

// Twips per pixel of horizontal positions and of the page size; twips per millimetre.
constexpr Extended kXFactor = 15.05L, kPageFactor = 15.02L, kMMFactor = 56.48L;
// The space between the cells of a row, on each side of a cell (twips), and the row's cell
// padding, the same on both sides: readers that apply a padding of their own when none is
// given narrow every cell by it and wrap texts the report shows on one line.
constexpr Integer kCellGap = 15;
constexpr const char16_t* kRowGapAndPadding = u"\\trgaph15\\trpaddl15\\trpaddr15\\trpaddfl3\\trpaddfr3";

String I2S(Int64 V) { return IntToStr(V); }

void WriteBytes(TStream* S, const AnsiString& B) {
  if (!B.empty()) S->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

String MemoText(TfrxIEMObject* Obj) { return Obj->Memo()->Text(); }

// "\", "{" and "}" escaped and the rest through UnicodeToRTF: a text that cannot break the
// group it stands in.
String SafeMessage(const String& Message) { return TfrxRTFExport::TextToRTF(Message); }

// The failure of a rich text without "\pard" (its text shows as "\pard" in the document).
FENWIC_EXCEPTION(ERTFNoPard, Exception);

const char kRtfHex[] = "0123456789ABCDEF";

// Bytes as hexadecimal text, 64 bytes to a line, each line ended by CR LF.
void WriteHexLines(TStream* Out, const unsigned char* Data, size_t Size) {
  AnsiString line;
  line.reserve(130);
  for (size_t i = 0; i < Size; i += 64) {
    line.clear();
    const size_t n = std::min<size_t>(64, Size - i);
    for (size_t k = 0; k < n; ++k) {
      line.push_back(kRtfHex[Data[i + k] >> 4]);
      line.push_back(kRtfHex[Data[i + k] & 15]);
    }
    line += "\r\n";
    WriteBytes(Out, line);
  }
}

AnsiString L16(unsigned V) {
  AnsiString s;
  for (int i = 0; i < 2; ++i, V >>= 8) {
    s.push_back(kRtfHex[(V >> 4) & 15]);
    s.push_back(kRtfHex[V & 15]);
  }
  return s;
}
AnsiString L32(uint32_t V) { return L16(V & 0xFFFF) + L16(V >> 16); }

const TfrxIEMStyle& BlankStyle() {
  static const TfrxIEMStyle* s = new TfrxIEMStyle();
  return *s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The conversions

String TfrxRTFExport::EscapeRTFText(const String& S) {
  String out;
  out.reserve(S.size() + 8);
  const size_t n = S.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = S[i];
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'{': out += u"\\{"; break;
      case u'}': out += u"\\}"; break;
      case u'\r':
        if (i + 1 < n && S[i + 1] == u'\n' && i + 2 < n) out += u"\\line\r";
        else out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

String TfrxRTFExport::UnicodeToRTF(const String& S) {
  String out;
  out.reserve(S.size());
  for (Char c : S) {
    if (c < 128) {
      out.push_back(c);
      continue;
    }
    // RTF reads the number as a signed 16-bit value.
    const Integer v = c > 32767 ? Integer(c) - 65536 : Integer(c);
    out += u"\\u" + I2S(v) + u"\\'3f";
  }
  return out;
}

String TfrxRTFExport::StripTrailingLineBreak(const String& S) {
  if (S.size() >= 2 && S[S.size() - 2] == u'\r' && S.back() == u'\n') return S.substr(0, S.size() - 2);
  return S;
}

String TfrxRTFExport::FontStyleToRTF(TFontStyles Style) {
  String s;
  if (Style.Contains(fsItalic)) s += u"\\i";
  if (Style.Contains(fsBold)) s += u"\\b";
  if (Style.Contains(fsUnderline)) s += u"\\ul";
  return s;
}

String TfrxRTFExport::HAlignToRTF(TfrxHAlign A) {
  switch (A) {
    case haRight: return u"\\qr";
    case haCenter: return u"\\qc";
    case haBlock: return u"\\qj";
    default: return u"\\ql";
  }
}

String TfrxRTFExport::VAlignToRTF(TfrxVAlign A) {
  switch (A) {
    case vaBottom: return u"\\clvertalb";
    case vaCenter: return u"\\clvertalc";
    default: return u"\\clvertalt";
  }
}

String TfrxRTFExport::ColorToRTF(TColor C) {
  const TColorRef rgb = ColorToRGB(C);
  return u"\\red" + I2S(rgb & 0xFF) + u"\\green" + I2S((rgb >> 8) & 0xFF) + u"\\blue" + I2S((rgb >> 16) & 0xFF) + u";";
}

String TfrxRTFExport::FontNameToRTF(const String& Name) {
  String out;
  for (Char c : Name) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c < 128 || CanEncode(StringView(&c, 1))) {
      out.push_back(c);
    } else {
      const Integer v = c > 32767 ? Integer(c) - 65536 : Integer(c);
      out += u"\\u" + I2S(v) + u"\\'3f";
    }
  }
  return out;
}

void TfrxRTFExport::WriteRTFLine(TStream* Stream, const String& Line) {
  if (Line.empty()) return;
  WriteBytes(Stream, StringToAnsi(Line) + "\r\n");
}

// ---------------------------------------------------------------------------------------
// The tables

void TfrxRTFExport::ResetTables() {
  FFontTable = std::make_unique<TStringList>();
  FCharsetTable = std::make_unique<TStringList>();
  FColorTable = std::make_unique<TStringList>();
  FFontIndex.clear();
  FColorIndex.clear();
}

Integer TfrxRTFExport::ColorIndex(const String& Entry) {
  if (!FColorTable) ResetTables();
  auto it = FColorIndex.find(Entry);
  if (it == FColorIndex.end()) it = FColorIndex.emplace(Entry, FColorTable->Add(Entry)).first;
  return it->second + 1;
}

Integer TfrxRTFExport::FontIndex(const String& Name, Integer Charset) {
  if (!FFontTable) ResetTables();
  // The list's look-up ignores case: "arial" is the font of "Arial".
  const String key = AnsiUpperCase(Name);
  auto it = FFontIndex.find(key);
  if (it == FFontIndex.end()) {
    it = FFontIndex.emplace(key, FFontTable->Add(Name)).first;
    FCharsetTable->Add(I2S(Charset));
  }
  return it->second;
}

String TfrxRTFExport::FrameToRTF(const TfrxIEMStyle* Style) {
  if (!Style) Style = &BlankStyle();
  const String b = u"\\brdrs\\brdrw" + I2S(frxRound(Extended(Style->FrameWidth) * 20));
  const String c = u"\\brdrcf" + I2S(ColorIndex(ColorToRTF(Style->FrameColor)));
  String d;
  if (Style->FrameStyle == fsDouble) d = u"\\brdrdb";
  else if (Style->FrameStyle != fsSolid) d = u"\\brdrdashsm";
  String out;
  const struct {
    TfrxFrameType Side;
    const char16_t* Word;
  } sides[] = {{ftTop, u"\\clbrdrt"}, {ftLeft, u"\\clbrdrl"}, {ftBottom, u"\\clbrdrb"}, {ftRight, u"\\clbrdrr"}};
  for (const auto& s : sides)
    if (Style->FrameTyp.Contains(s.Side)) out += s.Word + b + c + d;
  return out;
}

AnsiString TfrxRTFExport::ConvertRichText(const AnsiString& Text) {
  if (Text.empty()) return AnsiString();
  try {
    TGmlRtf doc(Text);
    TGmlRtfNode* pard = doc.Root()->Find("pard");
    if (!pard) throw ERTFNoPard(u"RTF text in a memo does not contain \\pard tags");
    auto* parent = static_cast<TGmlRtfNode*>(pard->Parent());
    const Integer first = pard->SelfSubIndex();
    // Every "\pard" removed, one pass over each parent's list.
    {
      const std::vector<TGmlRtfNode*> pards = doc.Root()->FindAll("pard");
      const std::unordered_set<TGmlNode*> gone(pards.begin(), pards.end());
      std::unordered_set<TGmlNode*> parents;
      for (TGmlRtfNode* n : pards)
        if (n->Parent()) parents.insert(n->Parent());
      for (TGmlNode* p : parents) {
        auto& list = p->SubNodes();
        list.erase(std::remove_if(list.begin(), list.end(), [&](TGmlNode* n) { return gone.count(n) > 0; }), list.end());
      }
      for (TGmlRtfNode* n : pards) {
        n->DestroyTree();
        delete n;
      }
    }
    // The group of what followed the first "\pard" in its group; the nodes stay the tree's.
    TGmlRtfGroup group(&doc);
    const TGmlNodeList& rest = parent->SubNodes();
    if (first < Integer(rest.size())) group.SubNodes().assign(rest.begin() + first, rest.end());

    // Each word is renumbered by the first table entry (in table order) with its number; the
    // entries are visited, and numbered in this document's tables, while words remain.
    auto renumber = [](const std::vector<TGmlRtfNode*>& Words, Integer Entries,
                       const std::function<Integer(Integer)>& OldNumber, const std::function<Integer(Integer)>& NewNumber) {
      if (Words.empty() || Entries <= 0) return;
      std::unordered_map<Integer, size_t> uses;
      for (TGmlRtfNode* w : Words) ++uses[static_cast<TGmlRtfControl*>(w)->Value()];
      std::unordered_map<Integer, Integer> to;
      size_t remaining = Words.size();
      for (Integer k = 0; k < Entries && remaining > 0; ++k) {
        const Integer from = OldNumber(k);
        const Integer number = NewNumber(k);
        auto u = uses.find(from);
        if (u == uses.end() || to.count(from)) continue;
        to[from] = number;
        remaining -= u->second;
      }
      for (TGmlRtfNode* w : Words) {
        auto* c = static_cast<TGmlRtfControl*>(w);
        auto t = to.find(c->Value());
        if (t != to.end()) c->SetValue(t->second);
      }
    };
    renumber(
        group.FindAll("f"), doc.FontsCount(), [&](Integer k) { return doc.Font(k)->Index(); },
        [&](Integer k) {
          try {
            return FontIndex(AnsiToString(doc.Font(k)->Name()), doc.Font(k)->Charset());
          } catch (const Exception&) {
            return Integer(0);
          }
        });
    renumber(
        group.FindAll("cf"), doc.ColorsCount(), [](Integer k) { return k + 1; },
        [&](Integer k) {
          try {
            return ColorIndex(AnsiToString(doc.Color(k)->Serialize()) + u";");
          } catch (const Exception&) {
            return Integer(1);
          }
        });
    AnsiString out;
    group.SerializeTo(out);
    group.SubNodes().clear();
    return out;
  } catch (const Exception& e) {
    return "{" + StringToAnsi(SafeMessage(e.Message())) + "}";
  }
}

// ---------------------------------------------------------------------------------------
// The filter

TfrxRTFExport::TfrxRTFExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {
  frxrcExportsStartup();
  SetShowDialog(true);
  SetFilterDesc(GetResourceTable()->GetTextById(8504));
  SetDefaultExt(GetResourceTable()->GetTextById(8505));
}

TfrxRTFExport::~TfrxRTFExport() = default;

String TfrxRTFExport::GetDescription() const { return GetResourceTable()->Get(u"RTFexport"); }

TModalResult TfrxRTFExport::ShowModal() {
  if (Stream()) return mrOk;
  return frxShowExportDialog<TfrxRTFExportDialog>(this);
}

bool TfrxRTFExport::Start() {
  if (SlaveExport()) SetFileName(frxSlaveExportFileName(Report(), GetResourceTable()->GetTextById(8505)));
  if (FileName().empty() && !Stream()) return false;
  if (!FileName().empty()) SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  String tempDir;
  if (Report() && Report()->EngineOptions()) tempDir = Report()->EngineOptions()->TempDir();
  FMatrix = std::make_unique<TfrxIEMatrix>(UseFileCache(), tempDir);
  FMatrix->SetReport(Report());
  FMatrix->SetShowProgress(ShowProgress());
  FMatrix->SetInaccuracy(FWysiwyg ? 0.5L : 10.0L);
  FMatrix->SetRotatedAsImage(true);
  FMatrix->SetRichText(true);
  FMatrix->SetPlainRich(false);
  FMatrix->SetAreaFill(true);
  FMatrix->SetCropAreaFill(true);
  FMatrix->SetDeleteHTMLTags(false);
  FMatrix->SetBackgroundImage(false);
  FMatrix->SetBackground(false);
  FMatrix->SetPrintable(ExportNotPrintable());
  FMatrix->SetEMFPictures(FPictureType != gpBMP);
  ResetTables();
  return true;
}

void TfrxRTFExport::StartPage(TfrxReportPage*, Integer) {}

void TfrxRTFExport::ExportObject(TfrxComponent* Obj) {
  if (!FMatrix || !Obj) return;
  if (auto* h = ObjectAs<TfrxPageHeader>(Obj)) {
    FMatrix->SetPageHeader(h);
    return;
  }
  if (auto* f = ObjectAs<TfrxPageFooter>(Obj)) {
    FMatrix->SetPageFooter(f);
    return;
  }
  auto* v = ObjectAs<TfrxView>(Obj);
  if (!v) return;
  if (!v->Printable() && !ExportNotPrintable()) return;
  if (ObjectAs<TfrxCustomMemoView>(v) || FExportPictures) FMatrix->AddObject(v);
}

void TfrxRTFExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  if (!FMatrix || !Page) return;
  FMatrix->AddPage(Page->Orientation(), Page->Width(), Page->Height(), Page->LeftMargin(), Page->TopMargin(),
                   Page->RightMargin(), Page->BottomMargin(), Page->MirrorMargins(), Index);
}

void TfrxRTFExport::Finish() {
  if (!FMatrix) return;
  // An error that ended the pages leaves no file (the export driver reports it).
  if (frxExportRunAborted()) {
    FMatrix->Clear();
    FMatrix.reset();
    return;
  }
  std::unique_ptr<TfrxProgress> progress;
  struct TRelease {
    TfrxRTFExport* E;
    ~TRelease() {
      E->FProgress = nullptr;
      if (E->FMatrix) E->FMatrix->Clear();
      E->FMatrix.reset();
      E->FFontTable.reset();
      E->FCharsetTable.reset();
      E->FColorTable.reset();
    }
  } release{this};
  try {
    FMatrix->Prepare();
    if (ShowProgress()) {
      progress = std::make_unique<TfrxProgress>(nullptr);
      FProgress = progress.get();
    }
    frxWriteExportOutput(Stream(), FileName(), [this](TStream* S) { WriteRTFDocument(S); });
    if (FOpenAfterExport && !Stream() && !FileName().empty()) ShellExecute(nullptr, u"open", FileName(), u"", u"", 5);
  } catch (const Exception& e) {
    FProgress = nullptr;
    progress.reset();
    frxHandleExportError(this, e);
  }
}

// ---------------------------------------------------------------------------------------
// The document

void TfrxRTFExport::PrepareTables() {
  for (Integer i = 0; i < FMatrix->GetObjectsCount(); ++i) {
    TfrxIEMObject* obj = FMatrix->GetObjectById(i);
    if (!obj) continue;
    obj->SetCounter(-1);
    const TfrxIEMStyle* style = obj->Style() ? obj->Style() : &BlankStyle();
    ColorIndex(ColorToRTF(style->Color));
    ColorIndex(ColorToRTF(style->FrameColor));
    if (obj->IsRichText()) {
      const AnsiString rtf = ConvertRichText(StringToAnsi(StripTrailingLineBreak(MemoText(obj))));
      obj->Memo()->SetText(AnsiToString(rtf));
    } else if (obj->IsText()) {
      ColorIndex(ColorToRTF(style->Font->Color()));
      FontIndex(style->Font->Name(), style->Charset);
      // The colours of tagged text go into the colour table, which is written before the
      // cells that use them.
      if (obj->HTMLTags()) TaggedText(obj);
    }
  }
}

void TfrxRTFExport::WritePageSetup(TStream* Stream, Integer Page) {
  WriteRTFLine(Stream, u"\\pgwsxn" + I2S(frxRound(FMatrix->GetPageWidth(Page) * kPageFactor)) + u"\\pghsxn" +
                           I2S(frxRound(FMatrix->GetPageHeight(Page) * kPageFactor)) + u"\\marglsxn" +
                           I2S(frxRound(FMatrix->GetPageLMargin(Page) * kMMFactor)) + u"\\margrsxn" +
                           I2S(frxRound(FMatrix->GetPageRMargin(Page) * kMMFactor)) + u"\\margtsxn" +
                           I2S(frxRound(FMatrix->GetPageTMargin(Page) * kMMFactor)) + u"\\margbsxn" +
                           I2S(frxRound(FMatrix->GetPageBMargin(Page) * kMMFactor)));
  if (FMatrix->GetPageOrientation(Page) == poLandscape) WriteRTFLine(Stream, u"\\lndscpsxn");
}

bool TfrxRTFExport::RowHasContent(Integer Y) const {
  TfrxIEMObject* fill = FMatrix->AreaFill() ? FMatrix->GetObjectById(0) : nullptr;
  for (Integer x = 0; x <= FMatrix->Width() - 2; ++x) {
    TfrxIEMObject* o = FMatrix->GetObject(x, Y);
    if (o && o != fill && (!fill || o->Parent() != fill)) return true;
  }
  return false;
}

namespace {

// The one-point paragraph that begins each section of a document with page breaks.
const String kSectionStart = u"\\pard\\plain\\fs2\\sl-20\\slmult0\\par";

}  // namespace

void TfrxRTFExport::WriteRTFDocument(TStream* Output) {
  // The document is collected in memory and handed to the output a megabyte at a time.
  TMemoryStream collected;
  TMemoryStream* Stream = &collected;
  auto flush = [&](Int64 AtLeast) {
    if (collected.Size() < AtLeast || collected.Size() == 0) return;
    Output->WriteBuffer(collected.Memory(), collected.Size());
    collected.Clear();
  };
  PrepareTables();
  FCellRights.clear();
  WriteRTFLine(Stream, u"{\\rtf1\\ansi");

  auto table = [&](String Text, Integer Count, const std::function<String(Integer)>& Entry) {
    for (Integer i = 0; i < Count; ++i) {
      const String e = Entry(i);
      if (Text.size() + e.size() > 254) {
        WriteRTFLine(Stream, Text);
        Text = e;
      } else {
        Text += e;
      }
    }
    WriteRTFLine(Stream, Text + u"}");
  };
  table(u"{\\fonttbl", FFontTable->Count(), [&](Integer i) {
    return u"{\\f" + I2S(i) + u"\\fcharset" + FCharsetTable->Strings(i) + u" " + FontNameToRTF(FFontTable->Strings(i)) +
           u"}";
  });
  table(u"{\\colortbl;", FColorTable->Count(), [&](Integer i) { return FColorTable->Strings(i); });

  const TDateTime t = CreationTime();
  const String title = Report() && Report()->ReportOptions() ? Report()->ReportOptions()->FName : String();
  WriteRTFLine(Stream, u"{\\info{\\title " + TextToRTF(title) + u"}{\\author " + TextToRTF(FCreator) +
                           u"}{\\creatim\\yr" + FormatDateTime(u"yyyy", t) + u"\\mo" + FormatDateTime(u"mm", t) +
                           u"\\dy" + FormatDateTime(u"dd", t) + u"\\hr" + FormatDateTime(u"hh", t) + u"\\min" +
                           FormatDateTime(u"nn", t) + u"}}");
  if (FProgress)
    FProgress->Execute(std::max<Integer>(FMatrix->Height() - 1, 0), GetResourceTable()->Get(u"ProgressWait"), true,
                       true);

  const Integer pages = FMatrix->GetPagesCount();
  Integer r = 0;
  WritePageSetup(Stream, 0);
  FRowFactor = 15;
  std::vector<int> passes;
  if (FHeaderFooterMode == hfPrint) passes = {3, 2, 1};
  else passes = {1};
  bool cancelled = false;
  TMemoryStream buffer;
  for (int pass : passes) {
    if (pass == 3) WriteRTFLine(Stream, u"{\\header ");
    if (pass == 2) WriteRTFLine(Stream, u"{\\footer ");
    if (pages == 1) FRowFactor = 14.5L;
    // The first section begins as every later one does, with the one-point paragraph below.
    // A reader that meets a first section beginning with a table and ending in a section break
    // after a full page carries the break's empty paragraph onto a page of its own, a blank
    // page after the first.
    if (pass == 1 && FExportPageBreaks && pages > 1) WriteRTFLine(Stream, kSectionStart);
    for (Integer j = 0; j <= FMatrix->Height() - 2 && !cancelled; ++j) {
      if (FProgress) {
        FProgress->Tick();
        if (FProgress->Terminated()) {
          cancelled = true;
          break;
        }
      }
      if (pass == 1 && FExportPageBreaks && r < pages && FMatrix->GetCellYPos(j) >= FMatrix->GetPageBreak(r)) {
        // "\sectd": the new section starts from the defaults, so a landscape page does not
        // make the pages after it landscape too.
        WriteRTFLine(Stream, u"\\pard\\sect\\sectd");
        ++r;
        if (r < pages) WritePageSetup(Stream, r);
        // A paragraph of the new section before its first table row: readers attach a section
        // break that is directly followed by a table to that table's last paragraph, where it
        // breaks no page; and the break's own empty paragraph, of the text's full height, ends
        // here, one point high, instead of pushing the page's last row onto the next page.
        WriteRTFLine(Stream, kSectionStart);
        if (r == pages - 1) FRowFactor = 14.5L;
        // The row at the break is normally the gap of the next page's top margin; a row that
        // holds an object is written in the new section.
        if (!RowHasContent(j)) continue;
      }
      const Integer h = frxRound((FMatrix->GetCellYPos(j + 1) - FMatrix->GetCellYPos(j)) * FRowFactor);
      String rd = (FAutoSize ? u"\\trrh" : u"\\trrh-") + I2S(h) + kRowGapAndPadding;
      // The right edge of the row's last cell so far (twips from the origin).
      Integer rowX = 0;
      buffer.Clear();
      FLastCellRTL = false;
      const Extended origin =
          frxRound(FMatrix->GetCellXPos(0)) + frxRound(FMatrix->GetPageLMargin(r) * kMMFactor / kXFactor);
      // From column 0: it is empty when the page has a left margin, and holds the objects at
      // the page's left edge when it has none.
      for (Integer c = 0; c <= FMatrix->Width() - 2; ++c) {
        const Integer id = FMatrix->GetCell(c, j);
        if (id == -1) continue;
        TfrxIEMObject* obj = FMatrix->GetObjectById(id);
        if (!obj) continue;
        if (pass == 3 && !obj->Header()) continue;
        if (pass == 2 && !obj->Footer()) continue;
        if (pass == 1 && (obj->Header() || obj->Footer()) && FHeaderFooterMode != hfText) continue;
        Integer ox, oy, dx, dy;
        FMatrix->GetObjectPos(id, ox, oy, dx, dy);
        if (obj->Counter() == -1) {
          WriteFirstCell(obj, dy, origin, h, rowX, rd, &buffer);
          obj->SetCounter(j + 1);
        } else if (dy > 1 && obj->Counter() != j + 1) {
          // The later rows of a merged cell end where its first row ended.
          const auto first = FCellRights.find(obj);
          rowX = std::max({CellRight(obj, origin), rowX, first == FCellRights.end() ? 0 : first->second});
          rd += u"\\clvmrg" + FrameToRTF(obj->Style()) + u"\\cltxlrtb\\cellx" + I2S(rowX);
          WriteBytes(&buffer, "{\\fs" + std::to_string(std::min(h / 15, 20)) + "\\cell}");
          obj->SetCounter(j + 1);
        }
      }
      if (buffer.Size() > 0) {
        WriteRTFLine(Stream, u"\\trowd" + rd + u"\\pard\\intbl");
        Stream->WriteBuffer(buffer.Memory(), buffer.Size());
        WriteRTFLine(Stream, u"\\pard\\intbl{\\trowd" + rd + u"\\row}");
        flush(Int64(1) << 20);
      }
    }
    if (pass == 3 || pass == 2) WriteRTFLine(Stream, u"}");
  }
  WriteRTFLine(Stream, u"}");
  flush(1);
  FCellRights.clear();
}

String TfrxRTFExport::TaggedText(TfrxIEMObject* Obj) {
  const TfrxIEMStyle* style = Obj->Style() ? Obj->Style() : &BlankStyle();
  TfrxHTMLTagsList tags;
  tags.SetDefaults(style->Font->Color(), style->Font->Size(), style->Font->Style());
  tags.SetAllowTags(true);
  const String e = EscapeRTFText(StripTrailingLineBreak(MemoText(Obj)));
  String copy = e;
  tags.ExpandHTMLTags(copy);
  String out;
  int bold = 0, italic = 0, underline = 0;
  TColor color = style->Color;
  for (Integer l = 0; l < tags.Count(); ++l) {
    TfrxHTMLTags* line = tags[l];
    for (Integer i = 0; i < line->Count(); ++i) {
      const TfrxHTMLTag* t = line->GetItems(i);
      auto toggle = [&](int& Counter, TFontStyle S, const char16_t* On, const char16_t* Off) {
        if (t->Style.Contains(S) && Counter == 0) {
          Counter = 1;
          out += On;
        } else if (Counter > 0 && !t->Style.Contains(S)) {
          Counter = 0;
          out += Off;
        }
      };
      toggle(bold, fsBold, u"\\b ", u"\\b0 ");
      toggle(italic, fsItalic, u"\\i ", u"\\i0 ");
      toggle(underline, fsUnderline, u"\\ul ", u"\\ul0 ");
      if (t->Color != color) {
        color = t->Color;
        out += u"\\cf" + I2S(ColorIndex(ColorToRTF(color))) + u" ";
      }
      if (t->Position >= 1 && size_t(t->Position) <= e.size()) out += UnicodeToRTF(e.substr(size_t(t->Position - 1), 1));
    }
  }
  out += u"\\plain";
  return out;
}

Integer TfrxRTFExport::CellRight(TfrxIEMObject* Obj, Extended Origin) const {
  return frxRound((FMatrix->GetObjectBounds(Obj).Right - Origin) * kXFactor);
}

Integer TfrxRTFExport::TextCellWidth(TfrxIEMObject* Obj, Integer Room) const {
  if (!Obj->IsText() || Obj->IsRichText() || !Obj->Style()) return 0;
  const TfrxIEMStyle* style = Obj->Style();
  const TfrxRect b = FMatrix->GetObjectBounds(Obj);
  // A line the report wraps or cuts needs no more than the object's own text width. Besides
  // the text: the paragraph's indent, the padding on both sides and a pixel for the readers'
  // own rounding of the glyphs' advances.
  const Extended most = b.Right - b.Left - 2 * style->GapX;
  const Integer besides = frxRound(style->GapX / 2 * kXFactor) + 3 * kCellGap;
  if (most <= 0 || frxRound(most * 15) + besides <= Room) return 0;
  TfrxDrawText* dt = frxSharedDrawText();
  dt->Lock();
  struct TUnlock {
    TfrxDrawText* D;
    ~TUnlock() { D->Unlock(); }
  } unlock{dt};
  dt->SetFont(style->Font.get());
  dt->SetOptions(false, Obj->HTMLTags(), Obj->RTL(), false, false, true, 0);
  dt->SetGaps(style->ParagraphGap, style->CharSpacing, style->LineSpacing);
  const TRect big = Rect(0, 0, 10000, 10000);
  dt->SetDimensions(1, 1, 1, big, big);
  dt->SetText(Obj->Memo());
  const Extended text = std::min(dt->CalcWidth(), most);
  return text > 0 ? frxRound(text * 15) + besides : 0;
}

void TfrxRTFExport::WriteFirstCell(TfrxIEMObject* Obj, Integer DY, Extended Origin, Integer RowHeight, Integer& RowX,
                                   String& RD, TMemoryStream* Buffer) {
  const TfrxIEMStyle* style = Obj->Style() ? Obj->Style() : &BlankStyle();
  const TfrxRect b = FMatrix->GetObjectBounds(Obj);
  if (DY > 1) RD += u"\\clvmgf";
  // White and clNone have no fill.
  if (style->Color % 0x1000000 != 0xFFFFFF) RD += u"\\clcbpat" + I2S(ColorIndex(ColorToRTF(style->Color)));
  // The cell ends at the object's right edge, or further right when its text would not fit.
  const Integer right = CellRight(Obj, Origin);
  RowX = std::max(right, RowX + TextCellWidth(Obj, right - RowX));
  FCellRights[Obj] = RowX;
  RD += VAlignToRTF(style->VAlign) + FrameToRTF(style) + u"\\cltxlrtb\\cellx" + I2S(RowX);

  if (Obj->IsText()) {
    TFont* font = style->Font.get();
    const String ft = u"\\f" + I2S(FontIndex(font->Name(), style->Charset)) + u"\\fs" + I2S(Int64(font->Size()) * 2) +
                      FontStyleToRTF(font->Style()) + u"\\cf" + I2S(ColorIndex(ColorToRTF(font->Color())));
    String text;
    if (Obj->IsRichText()) text = StripTrailingLineBreak(MemoText(Obj));
    else if (Obj->HTMLTags()) text = TaggedText(Obj);
    else text = TextToRTF(StripTrailingLineBreak(MemoText(Obj)));
    // A link to an address outside the report ("#" and "@" lead to places of the report
    // itself) is a hyperlink field showing the text.
    const String& url = Obj->URL();
    if (!Obj->IsRichText() && !url.empty() && url[0] != u'#' && url[0] != u'@' && !Trim(text).empty())
      text = u"{\\field{\\*\\fldinst HYPERLINK \"" + TextToRTF(StringReplace(url, u"\"", u"%22", rfReplaceAll)) +
             u"\"}{\\fldrslt " + text + u"}}";
    // A right-to-left text is a right-to-left paragraph of right-to-left runs.
    const bool rtl = Obj->RTL() && !Obj->IsRichText();
    String pt;
    if (!Obj->IsRichText() && !Trim(text).empty()) {
      const Integer s = frxRound(style->CharSpacing * 15);
      const Extended before = style->GapY + style->LineSpacing - 1;
      pt = u"\\sb" + I2S(before > 0 ? frxRound(before * FRowFactor) : 0) + u"\\li" +
           I2S(frxRound(style->GapX / 2 * kXFactor)) + u"\\fi" + I2S(frxRound(style->ParagraphGap * kXFactor)) +
           u"\\expnd" + I2S(s / 5) + u"\\expndtw" + I2S(s) + u"\\sl-" +
           I2S(frxRound((Extended(font->Size()) * 96 / 72 + style->LineSpacing) * FRowFactor * 0.98L)) + u"\\slmult0";
      if (style->WordBreak) pt += u"\\hyphauto1\\hyphcaps1";
    }
    // Paragraph properties carry on to the next cell of the row: the one after a right-to-left
    // cell is set back to left to right.
    const String direction = rtl ? String(u"\\rtlpar") : FLastCellRTL ? String(u"\\ltrpar") : String();
    FLastCellRTL = rtl;
    AnsiString cell = StringToAnsi(direction + HAlignToRTF(style->HAlign) + u"{" +
                                   (rtl ? u"\\rtlch" : u"") + ft + pt + u" " + text + u"\\cell}");
    for (size_t p; (p = cell.find("\\par\r\n\\cell")) != AnsiString::npos;) cell.replace(p, 11, "\\cell");
    WriteBytes(Buffer, cell);
    return;
  }
  if (!FExportPictures) return;
  if (FPictureType == gpBMP) {
    if (Obj->Image() && !Obj->Image()->Empty()) WriteBitmapCell(Buffer, Obj->Image(), b.Right - b.Left, b.Bottom - b.Top);
  } else {
    TMetafile* mf = Obj->Metafile();
    if (mf && mf->Width() != 0 && mf->Height() != 0) WritePicture(Buffer, mf, b.Right - b.Left, b.Bottom - b.Top);
  }
  (void)RowHeight;
}

void TfrxRTFExport::WritePicture(TMemoryStream* Buffer, TGraphic* Graphic, Extended Width, Extended Height) {
  TMemoryStream picture;
  const char* blip = "pngblip";
  TfrxPictureType type = gpPNG;
  if (FPictureType == gpEMF) {
    type = gpEMF;
    blip = "emfblip";
  } else if (FPictureType == gpJPG) {
    type = gpJPG;
    blip = "jpegblip";
  }
  SaveGraphicToStream(Graphic, &picture, type);
  WriteBytes(Buffer, "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\picw" + std::to_string(frxRound(Width * 25.3L)) + "\\pich" +
                         std::to_string(frxRound(Height * 25.3L)) +
                         "\\picscalex98\\picscaley98\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\" + blip + "\r\n");
  const std::string bytes = picture.Bytes();
  WriteHexLines(Buffer, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  WriteBytes(Buffer, "}\\cell}\r\n");
}

void TfrxRTFExport::WriteBitmapCell(TMemoryStream* Buffer, TBitmap* Bitmap, Extended Width, Extended Height) {
  WriteBytes(Buffer, "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw" +
                         std::to_string(frxRound(Extended(frxRound(Width)) * 25.3L)) + "\\pich" +
                         std::to_string(frxRound(Extended(frxRound(Height)) * 25.3L)) + "\\picbmp\\picbpp4\r\n");
  TMemoryStream bmp;
  Bitmap->SaveToStream(&bmp);
  const std::string bytes = bmp.Bytes();
  if (bytes.size() < 14) throw EInvalidGraphic(u"The picture cannot be written as a bitmap");
  const uint32_t fileSize = uint32_t(Byte(bytes[2])) | uint32_t(Byte(bytes[3])) << 8 | uint32_t(Byte(bytes[4])) << 16 |
                            uint32_t(Byte(bytes[5])) << 24;
  const uint32_t s = fileSize / 2 + 7;
  const unsigned w = unsigned(Bitmap->Width()) & 0xFFFF, h = unsigned(Bitmap->Height()) & 0xFFFF;
  WriteBytes(Buffer, "010009000003" + L32(s + 36) + "0000" + L32(s) + "0000050000000b0200000000050000000c02" + L16(h) +
                         L16(w) + "05000000090200000000050000000102ffffff000400000007010300" + L32(s) +
                         "430f2000cc000000" + L16(h) + L16(w) + "00000000" + L16(h) + L16(w) + "00000000\r\n");
  WriteHexLines(Buffer, reinterpret_cast<const unsigned char*>(bytes.data()) + 14, bytes.size() - 14);
  WriteBytes(Buffer, "030000000000}\\cell}\r\n");
}

// ---------------------------------------------------------------------------------------
// The dialog

TfrxRTFExportDialog::TfrxRTFExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 277, 282, res->GetTextById(8500));
  Range.Create(this, 4, 4, 269);
  GroupQuality = new TGroupBox(this);
  GroupQuality->SetParent(this);
  GroupQuality->SetBounds(4, 136, 269, 92);
  GroupQuality->SetCaption(res->GetTextById(8));
  auto check = [&](TWinControl* Parent, Integer X, Integer Y, Integer W, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(Parent);
    cb->SetBounds(X, Y, W, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  PicturesCB = check(GroupQuality, 12, 20, 120, 8501);
  WCB = check(GroupQuality, 140, 20, 120, 8502);
  PageBreaksCB = check(GroupQuality, 12, 40, 120, 6);
  ContinuousCB = check(GroupQuality, 140, 40, 120, 8950);
  HeadFootL = new TLabel(this);
  HeadFootL->SetParent(GroupQuality);
  HeadFootL->SetBounds(12, 68, 120, 13);
  HeadFootL->SetCaption(res->GetTextById(8951));
  PColontitulCB = new TComboBox(this);
  PColontitulCB->SetParent(GroupQuality);
  PColontitulCB->SetBounds(140, 64, 117, 21);
  // The edit part is read-only: one of the three items only.
  PColontitulCB->SetStyle(csDropDownList);
  for (Integer id : {8952, 8953, 8954}) PColontitulCB->Items()->Add(res->GetTextById(id));
  // "Open after export" on a row of its own above the buttons: beside them its caption would
  // run under OK.
  OpenCB = check(this, 16, 232, 245, 8503);
  frxAddOkCancelButtons(this, 115, 253, OkB, CancelB);
  OkB->SetCaption(res->GetTextById(1));
  CancelB->SetCaption(res->GetTextById(2));
  SaveDialog1 = new TSaveDialog(this);
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

void TfrxRTFExportDialog::SetFilter(TfrxRTFExport* Filter) {
  FFilter = Filter;
  OpenCB->SetVisible(!Filter->SlaveExport());
  if (Filter->SlaveExport()) Filter->SetOpenAfterExport(false);
  frxPrepareExportSaveDialog(SaveDialog1, Filter);
  ContinuousCB->SetChecked(Filter->SuppressPageHeadersFooters());
  PicturesCB->SetChecked(Filter->ExportPictures());
  PageBreaksCB->SetChecked(Filter->ExportPageBreaks());
  WCB->SetChecked(Filter->Wysiwyg());
  OpenCB->SetChecked(Filter->OpenAfterExport());
  Range.Load(Filter);
  const TfrxHeaderFooterMode mode = Filter->HeaderFooterMode();
  PColontitulCB->SetItemIndex(mode == hfText ? 0 : mode == hfPrint ? 1 : 2);
}

void TfrxRTFExportDialog::Store() {
  if (!FFilter) return;
  const Integer item = PColontitulCB->ItemIndex();
  FFilter->SetHeaderFooterMode(item == 0 ? hfText : item == 1 ? hfPrint : hfNone);
  Range.Store(FFilter);
  // The header and footer passes rely on the driver giving the page header of the first page
  // and the footer of the last one only.
  FFilter->SetSuppressPageHeadersFooters(ContinuousCB->Checked() || FFilter->HeaderFooterMode() == hfPrint);
  FFilter->SetExportPictures(PicturesCB->Checked());
  FFilter->SetExportPageBreaks(PageBreaksCB->Checked());
  FFilter->SetWysiwyg(WCB->Checked());
  FFilter->SetOpenAfterExport(OpenCB->Checked() && !FFilter->SlaveExport());
}
