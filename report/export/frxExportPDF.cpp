// The PDF export: the component, its options and the document writer (header, object
// numbers, pages, information, outline, annotations, catalog, cross-reference table and
// trailer).
#include "report/export/frxExportPDF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <exception>
#include <filesystem>

#include <zlib.h>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_PUBLISHED(TfrxPDFExport, TfrxCustomExportFilter) {
  using E = TfrxPDFExport;
  P.Prop(u"Compressed", &E::Compressed, &E::SetCompressed).Default(true);
  P.Prop(u"EmbeddedFonts", &E::EmbeddedFonts, &E::SetEmbeddedFonts).Default(false);
  P.Prop(u"EmbedFontsIfProtected", &E::EmbedFontsIfProtected, &E::SetEmbedFontsIfProtected).Default(true);
  P.Prop(u"OpenAfterExport", &E::OpenAfterExport, &E::SetOpenAfterExport).Default(false);
  P.Prop(u"PrintOptimized", &E::PrintOptimized, &E::SetPrintOptimized).Default(false);
  P.Prop(u"Outline", &E::Outline, &E::SetOutline).Default(false);
  P.Prop(u"Background", &E::Background, &E::SetBackground).Default(false);
  P.Prop(u"HTMLTags", &E::HTMLTags, &E::SetHTMLTags).Default(true);
  P.Prop(u"Quality", &E::Quality, &E::SetQuality).Default(95);
  P.Prop(u"Title", &E::Title, &E::SetTitle);
  P.Prop(u"Author", &E::Author, &E::SetAuthor);
  P.Prop(u"Subject", &E::Subject, &E::SetSubject);
  P.Prop(u"Keywords", &E::Keywords, &E::SetKeywords);
  P.Prop(u"Creator", &E::Creator, &E::SetCreator);
  P.Prop(u"Producer", &E::Producer, &E::SetProducer);
  P.Prop(u"HideToolbar", &E::HideToolbar, &E::SetHideToolbar).Default(false);
  P.Prop(u"HideMenubar", &E::HideMenubar, &E::SetHideMenubar).Default(false);
  P.Prop(u"HideWindowUI", &E::HideWindowUI, &E::SetHideWindowUI).Default(false);
  P.Prop(u"FitWindow", &E::FitWindow, &E::SetFitWindow).Default(false);
  P.Prop(u"CenterWindow", &E::CenterWindow, &E::SetCenterWindow).Default(false);
  P.Prop(u"PrintScaling", &E::PrintScaling, &E::SetPrintScaling).Default(false);
}

namespace {

// The largest offset a ten-digit cross-reference entry holds.
constexpr Int64 kMaxOffset = 9999999999LL;

std::string PDFNum(Int64 V) { return std::to_string(V); }

std::string Ten(Int64 V) {
  char b[16];
  std::snprintf(b, sizeof b, "%010lld", static_cast<long long>(V));
  return b;
}

std::string Ref(Integer N) { return PDFNum(N) + " 0 R"; }

// Encrypted or plain bytes of a literal string's content, escaped.
std::string Escaped(const AnsiString& Bytes) { return frxPDFEscapeString(Bytes); }

}  // namespace

void frxAppendPDFFloat(std::string& To, Extended V) {
  double d = static_cast<double>(V);
  if (!std::isfinite(d)) d = 0;
  // Hundredths rounded to the nearest, halves to even; beyond 1e15 the digits go through
  // printf.
  // Below 2^51 adding and taking away 1.5 x 2^52 rounds to a whole number as nearbyint does
  // in the default rounding mode, without a call into the maths library.
  const double x = d * 100;
  const double h = std::fabs(x) < 2251799813685248.0 ? (x + 6755399441055744.0) - 6755399441055744.0 : std::nearbyint(x);
  if (!(std::fabs(h) < 1e15)) {
    char b[400];
    std::snprintf(b, sizeof b, "%.2f", d);
    To += b;
    return;
  }
  long long n = static_cast<long long>(h);
  if (n == 0) {
    To.push_back('0');
    return;
  }
  // Two digits at a time from a table, written from the end of a small buffer and appended
  // with their length (numbers are most of a page's content).
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const bool neg = n < 0;
  unsigned long long u = neg ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
  char b[32];
  char* e = b + sizeof b;
  char* p = e;
  // The hundredths without their trailing zeros, and without the point when both are zero:
  // a page of coordinates on whole points is a fifth shorter.
  const unsigned hundredths = unsigned(u % 100);
  u /= 100;
  if (hundredths % 10 != 0) {
    p -= 3;
    p[0] = '.';
    p[1] = kPairs[2 * hundredths];
    p[2] = kPairs[2 * hundredths + 1];
  } else if (hundredths != 0) {
    p -= 2;
    p[0] = '.';
    p[1] = char('0' + hundredths / 10);
  }
  while (u >= 100) {
    const unsigned two = unsigned(u % 100);
    u /= 100;
    p -= 2;
    p[0] = kPairs[2 * two];
    p[1] = kPairs[2 * two + 1];
  }
  if (u >= 10) {
    p -= 2;
    p[0] = kPairs[2 * u];
    p[1] = kPairs[2 * u + 1];
  } else {
    *--p = char('0' + u);
  }
  if (neg) *--p = '-';
  To.append(p, size_t(e - p));
}

std::string frxPDFFloat(Extended V) {
  std::string r;
  frxAppendPDFFloat(r, V);
  return r;
}

String frxPDFCleanText(const String& S) {
  String r = S;
  for (size_t i = 0; i < r.size(); ++i) {
    const char16_t c = r[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < r.size() && r[i + 1] >= 0xDC00 && r[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      r[i] = 0xFFFD;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      r[i] = 0xFFFD;
    }
  }
  return r;
}

std::recursive_mutex& frxPDFExportLock() {
  static std::recursive_mutex m;
  return m;
}

TStringList* frxPDFSimulatedFaces() {
  static TStringList* list = [] {
    auto* l = new TStringList();
    l->Add(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
    l->Add(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    l->Add(u"\uFF2D\uFF33 \u660E\u671D");
    l->Add(u"\uFF2D\uFF33 \uFF30\u660E\u671D");
    l->Add(u"MS UI Gothic");
    return l;
  }();
  return list;
}

// ---------------------------------------------------------------------------------------
// The component

TfrxPDFExport::TfrxPDFExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  SetFilterDesc(res->GetTextById(8707));
  SetDefaultExt(res->GetTextById(8708));
  FAuthor = u"DiraZezari";
  FSubject = u"DiraZezari PDF export";
  FCreator = Application ? Application->Name() : String();
  SetProtectionFlags(TfrxPDFEncBits{ePrint, eModify, eCopy, eAnnot});
}

// A zlib stream at level 1 kept from page to page: a new one for every page would allocate
// and clear its window and tables each time.
struct TfrxPDFExport::TDeflater {
  z_stream Z{};
  bool Ready = false;
  TDeflater() {
    // Level 3: page contents are runs of similar operator lines, which level 1 leaves 7 %
    // (graphics) to 15 % (text) longer while saving only a few hundredths of a millisecond a
    // page.
    if (deflateInit2(&Z, 3, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZCompressionError(u"The page compressor could not be made");
    Ready = true;
  }
  ~TDeflater() {
    if (Ready) deflateEnd(&Z);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  // In as one zlib stream into Out (replacing its content).
  void Deflate(const std::string& In, std::string& Out) {
    if (deflateReset(&Z) != Z_OK) throw EZCompressionError(u"The page compressor could not be reset");
    Out.resize(size_t(deflateBound(&Z, uLong(In.size()))));
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
    Z.avail_in = uInt(In.size());
    Z.next_out = reinterpret_cast<Bytef*>(Out.data());
    Z.avail_out = uInt(Out.size());
    if (deflate(&Z, Z_FINISH) != Z_STREAM_END) throw EZCompressionError(u"A page could not be compressed");
    Out.resize(Out.size() - Z.avail_out);
  }
};

TfrxPDFExport::~TfrxPDFExport() { Abandon(); }

String TfrxPDFExport::GetDescription() const { return GetResourceTable()->Get(u"PDFexport"); }

void TfrxPDFExport::SetProtectionFlags(TfrxPDFEncBits V) {
  FProtectionFlags = V;
  FEncBits = frxPDFPermissionValue(V);
}

// ---------------------------------------------------------------------------------------
// Output

void TfrxPDFExport::Write(std::string_view S) {
  FBuf.append(S);
  if (FBuf.size() >= (1u << 16)) Flush();
}

void TfrxPDFExport::WriteLn(std::string_view S) {
  FBuf.append(S);
  FBuf.append("\r\n");
  if (FBuf.size() >= (1u << 16)) Flush();
}

void TfrxPDFExport::Flush() {
  if (FBuf.empty() || !pdf) return;
  pdf->WriteBuffer(FBuf.data(), Int64(FBuf.size()));
  FWritten += Int64(FBuf.size());
  FBuf.clear();
}

Integer TfrxPDFExport::NewObject() {
  const Int64 at = Position();
  if (at > kMaxOffset) throw EWriteError(u"The PDF file would exceed 9,999,999,999 bytes");
  FXRef.push_back(at);
  return Integer(FXRef.size());
}

Integer TfrxPDFExport::ReserveObject() {
  FXRef.push_back(0);
  return Integer(FXRef.size());
}

void TfrxPDFExport::BeginObject(Integer N) {
  const Int64 at = Position();
  if (at > kMaxOffset) throw EWriteError(u"The PDF file would exceed 9,999,999,999 bytes");
  FXRef[size_t(N - 1)] = at;
  WriteLn(PDFNum(N) + " 0 obj");
}

std::string TfrxPDFExport::TextString(const String& S, Integer ObjNo) const {
  const String t = frxPDFCleanText(S);
  if (!FProtection) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r = "<FEFF";
    r.reserve(6 + t.size() * 4);
    for (char16_t c : t) {
      r += kHex[(c >> 12) & 15];
      r += kHex[(c >> 8) & 15];
      r += kHex[(c >> 4) & 15];
      r += kHex[c & 15];
    }
    r += '>';
    return r;
  }
  AnsiString bytes = "\xFE\xFF";
  for (char16_t c : t) {
    bytes += char(c >> 8);
    bytes += char(c & 0xFF);
  }
  return LiteralString(bytes, ObjNo);
}

std::string TfrxPDFExport::LiteralString(const AnsiString& Bytes, Integer ObjNo) const {
  if (FProtection) return "(" + frxPDFEncryptString(FEncKey, ObjNo, Bytes) + ")";
  return "(" + Escaped(Bytes) + ")";
}

void TfrxPDFExport::WriteStreamObject(Integer N, const std::string& Dict, std::string& Data) {
  if (FProtection && !Data.empty())
    frxPDFEncryptBuffer(FEncKey, N, reinterpret_cast<Byte*>(Data.data()), Data.size());
  WriteLn(Dict);
  WriteLn("stream");
  Write(Data);
}

// ---------------------------------------------------------------------------------------
// Start, pages, Finish

bool TfrxPDFExport::ExportFailed() const {
  // The export driver calls Finish also while it handles an error of the pages; only a
  // user's cancel keeps the pages written so far.
  return FFailed || frxExportRunAborted();
}

void TfrxPDFExport::Abandon() {
  FBuf.clear();
  // The unfinished file goes with its stream; an old file of the name stays.
  FOwnStream.reset();
  pdf = nullptr;
  FStarted = false;
  FPageOpen = false;
}

bool TfrxPDFExport::Start() {
  Abandon();
  FFailed = false;
  if (SlaveExport()) SetFileName(frxSlaveExportFileName(Report(), DefaultExt()));
  if (FileName().empty() && !Stream()) return false;
  SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  FProtection = !FOwnerPassword.empty() || !FUserPassword.empty();

  // The lists.
  FXRef.clear();
  FPagesRef.clear();
  FPages.clear();
  FExportedIndex.clear();
  FFonts.clear();
  FPageFonts.clear();
  FAnnots.clear();
  FPageAnnots.clear();
  FXObjects.clear();
  FXObjectByHash.clear();
  FUsedXObjects.clear();
  FLastColor = clNone;
  FLastColorResult.clear();
  FEncoded.clear();
  FDrawn.clear();
  FPictureKey = std::string();
  FDrawnBytes = 0;
  FEncodedBytes = 0;
  FFileID = frxPDFMakeFileID();
  if (FProtection) {
    FEncBits = frxPDFPermissionValue(FProtectionFlags);
    TfrxPDFEncryptionState st = frxPDFPrepareEncryption(FOwnerPassword, FUserPassword, FEncBits, FFileID);
    FOPass = st.OPass;
    FUPass = st.UPass;
    FEncKey = st.EncKey;
    FEmbedded = FEmbedProt;
  }

  // The pages that will be exported: PageNumbers against the prepared document.
  FSelected.clear();
  FTotalPages = 0;
  FPreviewOutline = nullptr;
  if (TfrxReport* report = Report())
    if (TfrxCustomPreviewPages* pages = report->PreviewPages()) {
      FTotalPages = pages->Count();
      TStringList list;
      ExpandPageRanges(PageNumbers(), &list, FTotalPages);
      if (list.Count() > 0) {
        FSelected.assign(size_t(std::max<Integer>(FTotalPages, 0)), 0);
        for (Integer k = 0; k < list.Count(); ++k) {
          const Integer n = StrToIntDef(list.Strings(k), 0);
          if (n >= 1 && n <= FTotalPages) FSelected[size_t(n - 1)] = 1;
        }
      }
      if (FOutline) FPreviewOutline = pages->Outline();
    }

  // The output: the caller's stream, or a temporary file beside the final one.
  if (Stream()) {
    pdf = Stream();
  } else {
    FOwnStream = std::make_unique<TWholeFileStream>(FileName());
    pdf = FOwnStream.get();
  }
  // Offsets count from the start of the PDF, wherever the caller's stream stood.
  FWritten = 0;
  FBuf.clear();
  FStarted = true;
  try {
    WriteLn("%PDF-1.5");
    FPagesNumber = ReserveObject();
  } catch (...) {
    FFailed = true;
    throw;
  }
  return true;
}

Integer TfrxPDFExport::ExportedPosition(Integer Page) const {
  return Page >= 0 && size_t(Page) < FExportedIndex.size() ? FExportedIndex[size_t(Page)] : -1;
}

void TfrxPDFExport::StartPage(TfrxReportPage* Page, Integer Index) {
  if (!FStarted) return;
  FUsedXObjects.clear();
  // The page box is the paper's own size in points (A4: 595.28 x 841.89), not the size of
  // the page in whole report pixels; everything on the page is placed from its top edge.
  FWidth = Page->PaperWidth() * (72.0L / 25.4L);
  FHeight = Page->PaperHeight() * (72.0L / 25.4L);
  TfrxPDFPage p;
  p.Height = double(FHeight);
  // The page's objects carry its margins in their own positions (report pixels from the
  // paper's corner), so nothing is added to them: every word stands where printing puts it.
  p.MarginTop = 0;
  FPages.push_back(p);
  // One slot per prepared page up to this one: no block of its own for each page exported.
  if (Index >= 0) {
    if (size_t(Index) >= FExportedIndex.size()) FExportedIndex.resize(size_t(Index) + 1, -1);
    FExportedIndex[size_t(Index)] = Integer(FPages.size()) - 1;
  }
  FMarginLeft = 0;
  FMarginTop = 0;
  FContent.clear();
  FGState = TGState();
  FGStack.clear();
  FPageOpen = true;
  if (Page->Color() != clNone) WritePageBackground(Page);
}

void TfrxPDFExport::ExportObject(TfrxComponent* Obj) {
  if (!FStarted || !FPageOpen) return;
  auto* v = ObjectAs<TfrxView>(Obj);
  if (!v) return;
  if (!ExportNotPrintable() && !v->Printable()) return;
  try {
    ExportViewObject(v);
  } catch (...) {
    FFailed = true;
    throw;
  }
}

void TfrxPDFExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  if (!FStarted || !FPageOpen) return;
  FPageOpen = false;
  try {
    // The content stream.
    const Integer c = NewObject();
    WriteLn(PDFNum(c) + " 0 obj");
    std::string dict;
    if (FCompressed) {
      if (!FDeflater) FDeflater = std::make_unique<TDeflater>();
      FDeflater->Deflate(FContent, FDeflated);
      dict = "<< /Filter /FlateDecode /Length " + PDFNum(Int64(FDeflated.size())) + " /Length1 " +
             PDFNum(Int64(FContent.size())) + " >>";
      WriteStreamObject(c, dict, FDeflated);
    } else {
      dict = "<< /Length " + PDFNum(Int64(FContent.size())) + " >>";
      WriteStreamObject(c, dict, FContent);
    }
    // The buffers keep their room for the next page.
    FContent.clear();
    FDeflated.clear();
    if (FCompressed) WriteLn("");
    WriteLn("endstream");
    WriteLn("endobj");

    for (TfrxPDFFont* f : FPageFonts)
      if (f->Reference == 0) f->Reference = ReserveObject();

    // The page object.
    const Integer p = NewObject();
    FPagesRef.push_back(p);
    WriteLn(PDFNum(p) + " 0 obj");
    WriteLn("<<");
    WriteLn("/Type /Page");
    WriteLn("/Parent 1 0 R");
    WriteLn("/MediaBox [0 0 " + frxPDFFloat(FWidth) + " " + frxPDFFloat(FHeight) + " ]");
    if (!FPageAnnots.empty()) {
      WriteLn("/Annots [");
      Write(FPageAnnots);
      WriteLn("]");
      FPageAnnots.clear();
    }
    WriteLn("/Resources <<");
    std::string fonts = "/Font << ";
    for (TfrxPDFFont* f : FPageFonts) fonts += f->Name + " " + Ref(f->Reference) + " ";
    WriteLn(fonts + ">>");
    if (!FUsedXObjects.empty()) {
      std::string x = "/XObject << ";
      // Each picture once, in the order of first use: a name repeated in a dictionary is an
      // error to PDF readers.
      std::vector<Integer> listed;
      for (Integer i : FUsedXObjects) {
        if (std::find(listed.begin(), listed.end(), i) != listed.end()) continue;
        listed.push_back(i);
        x += "/Im" + PDFNum(i) + " " + Ref(FXObjects[size_t(i)].ObjId) + " ";
      }
      WriteLn(x + ">>");
    }
    WriteLn("/ProcSet [/PDF /Text /ImageC ]");
    WriteLn(">>");
    WriteLn("/Contents " + Ref(c));
    WriteLn(">>");
    WriteLn("endobj");
  } catch (...) {
    FFailed = true;
    throw;
  }
}

void TfrxPDFExport::WriteOutline() {
  if (!FOutline || !FPreviewOutline) return;
  TfrxCustomOutline* o = FPreviewOutline;
  auto root = std::make_unique<TfrxPDFOutlineNode>();
  // The outline's entries depth first; an entry whose page is not exported is left out with
  // all its sub-entries.
  std::function<void(TfrxPDFOutlineNode*, int)> walk = [&](TfrxPDFOutlineNode* parent, int depth) {
    if (depth > 256) return;
    const Integer n = o->Count();
    for (Integer i = 0; i < n; ++i) {
      String text;
      Integer page = 0, top = 0;
      o->GetItem(i, text, page, top);
      const Integer at = ExportedPosition(page);
      if (at < 0) continue;
      auto node = std::make_unique<TfrxPDFOutlineNode>();
      node->Title = text;
      node->Dest = at;
      node->Top = top;
      node->Parent = parent;
      TfrxPDFOutlineNode* raw = node.get();
      parent->Children.push_back(std::move(node));
      o->LevelDown(i);
      walk(raw, depth + 1);
      o->LevelUp();
    }
  };
  o->LevelRoot();
  walk(root.get(), 0);
  o->LevelRoot();
  if (root->Children.empty()) return;

  // Numbers: the root, then every node depth first.
  std::vector<TfrxPDFOutlineNode*> order;
  std::function<void(TfrxPDFOutlineNode*)> number = [&](TfrxPDFOutlineNode* n) {
    n->Number = ReserveObject();
    n->Count = Integer(n->Children.size());
    order.push_back(n);
    for (auto& c : n->Children) number(c.get());
  };
  number(root.get());
  FOutlineRoot = root->Number;

  BeginObject(root->Number);
  WriteLn("<<");
  WriteLn("/Type /Outlines");
  WriteLn("/Count " + PDFNum(root->Count));
  WriteLn("/First " + Ref(root->Children.front()->Number));
  WriteLn("/Last " + Ref(root->Children.back()->Number));
  WriteLn(">>");
  WriteLn("endobj");
  for (size_t k = 1; k < order.size(); ++k) {
    TfrxPDFOutlineNode* n = order[k];
    BeginObject(n->Number);
    WriteLn("<<");
    WriteLn("/Title " + TextString(n->Title, n->Number));
    WriteLn("/Parent " + Ref(n->Parent->Number));
    auto& sib = n->Parent->Children;
    size_t idx = 0;
    while (sib[idx].get() != n) ++idx;
    if (idx > 0) WriteLn("/Prev " + Ref(sib[idx - 1]->Number));
    if (idx + 1 < sib.size()) WriteLn("/Next " + Ref(sib[idx + 1]->Number));
    if (!n->Children.empty()) {
      WriteLn("/First " + Ref(n->Children.front()->Number));
      WriteLn("/Last " + Ref(n->Children.back()->Number));
      WriteLn("/Count " + PDFNum(n->Count));
    }
    const TfrxPDFPage& pg = FPages[size_t(n->Dest)];
    const Int64 y = Int64(frxRound(pg.Height - n->Top * 0.75));
    WriteLn("/Dest [" + Ref(FPagesRef[size_t(n->Dest)]) + " /XYZ 0 " + PDFNum(y) + " 0]");
    WriteLn(">>");
    WriteLn("endobj");
  }
}

void TfrxPDFExport::Finish() {
  if (!FStarted) return;
  if (ExportFailed()) {
    Abandon();
    return;
  }
  try {
    FPageOpen = false;
    // The fonts, now that every page has been shaped: each subset holds exactly the glyphs
    // the pages show.
    FPageFonts.clear();
    WriteFonts();

    // The page tree.
    BeginObject(FPagesNumber);
    WriteLn("<<");
    WriteLn("/Type /Pages");
    std::string kids = "/Kids [";
    for (Integer r : FPagesRef) kids += Ref(r) + " ";
    WriteLn(kids + "]");
    WriteLn("/Count " + PDFNum(Int64(FPagesRef.size())));
    WriteLn(">>");
    WriteLn("endobj");

    // The document information.
    const Integer info = NewObject();
    WriteLn(PDFNum(info) + " 0 obj");
    WriteLn("<<");
    WriteLn("/Title " + TextString(FTitle, info));
    WriteLn("/Author " + TextString(FAuthor, info));
    WriteLn("/Subject " + TextString(FSubject, info));
    WriteLn("/Keywords " + TextString(FKeywords, info));
    WriteLn("/Creator " + TextString(FCreator, info));
    WriteLn("/Producer " + TextString(FProducer, info));
    Word y, mo, d, h, mi, s, ms;
    const TDateTime now = Now();
    DecodeDate(now, y, mo, d);
    DecodeTime(now, h, mi, s, ms);
    char date[64];
    std::snprintf(date, sizeof date, "D:%04u%02u%02u%02u%02u%02u", unsigned(y), unsigned(mo), unsigned(d),
                  unsigned(h), unsigned(mi), unsigned(s));
    if (!FProtection) {
      WriteLn(std::string("/CreationDate (") + date + ")");
      WriteLn(std::string("/ModDate (") + date + ")");
    } else {
      WriteLn("/CreationDate " + TextString(Utf8ToString(date), info));
      WriteLn("/ModDate " + TextString(Utf8ToString(date), info));
    }
    WriteLn(">>");
    WriteLn("endobj");

    // The outline.
    FOutlineRoot = 0;
    WriteOutline();

    // The link annotations.
    for (auto& a : FAnnots) {
      BeginObject(a->Number);
      WriteLn("<<");
      WriteLn("/Type /Annot");
      WriteLn("/Subtype /Link");
      WriteLn("/Rect [" + a->Rect + "]");
      if (!a->Hyperlink.empty()) {
        WriteLn("/BS << /W 0 >>");
        WriteLn("/A <<");
        WriteLn("/URI " + LiteralString(a->Hyperlink, a->Number));
        WriteLn("/Type /Action");
        WriteLn("/S /URI");
        WriteLn(">>");
      } else {
        const Integer at = ExportedPosition(a->DestPage);
        if (at >= 0) {
          const TfrxPDFPage& pg = FPages[size_t(at)];
          const Int64 yy = Int64(frxRound(pg.Height - pg.MarginTop - a->DestTop * 0.75L));
          WriteLn("/Border [16 16 0]");
          WriteLn("/Dest [" + Ref(FPagesRef[size_t(at)]) + " /XYZ null " + PDFNum(yy) + " null]");
        } else {
          // The target page was not written: a link that goes nowhere.
          WriteLn("/Border [0 0 0]");
        }
      }
      WriteLn(">>");
      WriteLn("endobj");
    }

    // The catalog.
    const Integer root = NewObject();
    WriteLn(PDFNum(root) + " 0 obj");
    WriteLn("<<");
    WriteLn("/Type /Catalog");
    WriteLn("/Pages " + Ref(FPagesNumber));
    WriteLn(FOutline ? "/PageMode /UseOutlines" : "/PageMode /UseNone");
    if (FOutlineRoot) WriteLn("/Outlines " + Ref(FOutlineRoot));
    WriteLn("/ViewerPreferences <<");
    if (!FTitle.empty()) WriteLn("/DisplayDocTitle true");
    if (FHideToolbar) WriteLn("/HideToolbar true");
    if (FHideMenubar) WriteLn("/HideMenubar true");
    if (FHideWindowUI) WriteLn("/HideWindowUI true");
    if (FFitWindow) WriteLn("/FitWindow true");
    if (FCenterWindow) WriteLn("/CenterWindow true");
    if (!FPrintScaling) WriteLn("/PrintScaling /None");
    WriteLn(">>");
    WriteLn(">>");
    WriteLn("endobj");

    // The cross-reference table and the trailer.
    FStartXRef = Position();
    if (FStartXRef > kMaxOffset) throw EWriteError(u"The PDF file would exceed 9,999,999,999 bytes");
    WriteLn("xref");
    WriteLn("0 " + PDFNum(Int64(FXRef.size()) + 1));
    WriteLn("0000000000 65535 f");
    for (Int64 off : FXRef) WriteLn(Ten(off) + " 00000 n");
    WriteLn("trailer");
    WriteLn("<<");
    WriteLn("/Size " + PDFNum(Int64(FXRef.size()) + 1));
    WriteLn("/Root " + Ref(root));
    WriteLn("/Info " + Ref(info));
    WriteLn("/ID [<" + FFileID + "><" + FFileID + ">]");
    if (FProtection) {
      WriteLn("/Encrypt <<");
      WriteLn("/Filter /Standard");
      WriteLn("/V 2");
      WriteLn("/R 3");
      WriteLn("/Length 128");
      WriteLn("/P " + PDFNum(FEncBits));
      WriteLn("/O (" + Escaped(FOPass) + ")");
      WriteLn("/U (" + Escaped(FUPass) + ")");
      WriteLn(">>");
    }
    WriteLn(">>");
    WriteLn("startxref");
    WriteLn(PDFNum(FStartXRef));
    WriteLn("%%EOF");
    Flush();
  } catch (...) {
    Abandon();
    throw;
  }

  // The lists are emptied; a file of our own takes its final name.
  FXRef.clear();
  FPagesRef.clear();
  FPages.clear();
  FFonts.clear();
  FPageFonts.clear();
  FAnnots.clear();
  FXObjects.clear();
  FXObjectByHash.clear();
  FUsedXObjects.clear();
  FEncoded.clear();
  FDrawn.clear();
  FPictureKey = std::string();
  FDrawnBytes = 0;
  FEncodedBytes = 0;
  FStarted = false;
  if (FOwnStream) {
    try {
      FOwnStream->Commit();
    } catch (...) {
      Abandon();
      throw;
    }
    FOwnStream.reset();
    pdf = nullptr;
    if (FOpenAfterExport) ShellExecute(nullptr, u"open", FileName(), String(), String(), SW_SHOWNORMAL);
  }
  pdf = nullptr;
}
