// The HTML export's life cycle (construction, Start, the pages' objects, Finish), its names
// and folders, and the navigator and frameset pages.
#include "report/export/frxExportHTML.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "report/export/frxExportHTML_internal.h"
#include "report/export/frxrcExports.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_PUBLISHED(TfrxHTMLExport, TfrxCustomExportFilter) {
  using E = TfrxHTMLExport;
  P.Prop(u"OpenAfterExport", &E::OpenAfterExport, &E::SetOpenAfterExport).Default(false);
  P.Prop(u"FixedWidth", &E::FixedWidth, &E::SetFixedWidth).Default(false);
  P.Prop(u"ExportPictures", &E::ExportPictures, &E::SetExportPictures).Default(true);
  P.Prop(u"PicsInSameFolder", &E::PicsInSameFolder, &E::SetPicsInSameFolder).Default(false);
  P.Prop(u"ExportStyles", &E::ExportStyles, &E::SetExportStyles).Default(true);
  P.Prop(u"Navigator", &E::Navigator, &E::SetNavigator).Default(false);
  P.Prop(u"Multipage", &E::Multipage, &E::SetMultipage).Default(false);
  P.Prop(u"MozillaFrames", &E::MozillaFrames, &E::SetMozillaFrames).Default(false);
  P.Prop(u"AbsLinks", &E::AbsLinks, &E::SetAbsLinks).Default(false);
  P.Prop(u"Background", &E::Background, &E::SetBackground);
  P.Prop(u"Centered", &E::Centered, &E::SetCentered);
  P.Prop(u"EmptyLines", &E::EmptyLines, &E::SetEmptyLines);
  P.Prop(u"OverwritePrompt", &E::OverwritePrompt, &E::SetOverwritePrompt);
  // These three are registered without a setter: the property gives access to the list the
  // constructor made, whose lines can be changed.
  P.Prop(u"HTMLDocumentBegin", &E::HTMLDocumentBegin);
  P.Prop(u"HTMLDocumentBody", &E::HTMLDocumentBody);
  P.Prop(u"HTMLDocumentEnd", &E::HTMLDocumentEnd);
  P.Prop(u"URLTarget", &E::URLTarget, &E::SetURLTarget);
  P.Prop(u"Print", &E::Print, &E::SetPrint);
  P.Prop(u"PictureType", &E::PictureType, &E::SetPictureType);
}

using namespace frxhtml;

namespace frxhtml {

// The name helpers below split only at "/" and ":", so a path that may hold backslashes has to
// pass through here first. Without it NamePart of "D:\out\sales.html" would give
// "\out\sales.html".
String Slashes(const String& S) { return StringReplace(S, u"\\", u"/", rfReplaceAll); }

namespace {
// Index of the last "/" or ":", or npos for a bare name. The colon counts so that "C:sales.html"
// splits into "C:" and "sales.html".
size_t LastDelimiter(const String& S) {
  const size_t p = S.find_last_of(u"/:");
  return p;
}
}  // namespace

// Keeps the delimiter, so FolderPart(S) + NamePart(S) is S again and a caller can append a file
// name directly. A bare name gives an empty string.
String FolderPart(const String& S) {
  const size_t p = LastDelimiter(S);
  return p == String::npos ? String() : S.substr(0, p + 1);
}

String NamePart(const String& S) {
  const size_t p = LastDelimiter(S);
  return p == String::npos ? S : S.substr(p + 1);
}

// A dot counts as the start of an extension only when it comes after the last delimiter:
// "a.b/sales" with ".files" becomes "a.b/sales.files", not "a.files". Only the last extension
// goes, so "sales.v2.html" becomes "sales.v2.files". E brings its own dot, and an empty E just
// strips the extension.
String ChangeExt(const String& X, const String& E) {
  const size_t d = LastDelimiter(X);
  const size_t dot = X.find_last_of(u'.');
  if (dot != String::npos && (d == String::npos || dot > d)) return X.substr(0, dot) + E;
  return X + E;
}

// Copies the bitmap's rows into Out, packed without the padding at the end of the scan lines. The
// padding says nothing about the picture, and SavePicture hashes these bytes, so leaving it in
// could make equal pictures look different.
void PictureRows(TBitmap* Bmp, std::vector<Byte>& Out) {
  const Integer w = Bmp->Width(), h = Bmp->Height();
  // An empty bitmap must clear Out, because the buffer is reused and may still hold the rows of
  // the previous picture.
  if (w <= 0 || h <= 0) {
    Out.clear();
    return;
  }
  const size_t line = size_t(Bmp->BytesPerScanLine());
  size_t used = line;
  // Bytes of a row that carry pixels: 9 pixels take 2 bytes at 1 bit and 27 bytes at 24 bits. A
  // format not listed here keeps the whole scan line, padding included.
  switch (Bmp->PixelFormat()) {
    case pf1bit: used = (size_t(w) + 7) / 8; break;
    case pf8bit: used = size_t(w); break;
    case pf24bit: used = size_t(w) * 3; break;
    case pf32bit: used = size_t(w) * 4; break;
    default: break;
  }
  // The copy below must not read past the end of a scan line.
  used = std::min(used, line);
  Out.resize(used * size_t(h));
  for (Integer y = 0; y < h; ++y) std::memcpy(Out.data() + used * size_t(y), Bmp->ScanLine(y), used);
}

}  // namespace frxhtml

// ---------------------------------------------------------------------------------------
// Construction

TfrxHTMLExport::TfrxHTMLExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  SetFilterDesc(res->GetTextById(8210));
  SetDefaultExt(res->GetTextById(8211));
  FBackImage = std::make_unique<TBitmap>();
  SetFiles(new TStringList);
  FDocumentBegin = std::make_unique<TStringList>();
  FDocumentBody = std::make_unique<TStringList>();
  FDocumentEnd = std::make_unique<TStringList>();
  // The opening lines leave the head element open, so whatever is written after them still belongs
  // to the head until it is closed.
  FDocumentBegin->Add(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  FDocumentBegin->Add(u"<html><head>");
  FDocumentBegin->Add(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  FDocumentBegin->Add(String(u"<meta name=Generator content=\"DiraZezari 4.0 ") + frxProductWebAddress + u"\">");
  FDocumentEnd->Add(u"</body></html>");
}

TfrxHTMLExport::~TfrxHTMLExport() {
  FMatrix.reset();
  FProgress.reset();
  SetFiles(nullptr);
}

String TfrxHTMLExport::GetDescription() const { return GetResourceTable()->Get(u"HTMLexport"); }

// ---------------------------------------------------------------------------------------
// Names

String TfrxHTMLExport::ReportTitle() const {
  TfrxReport* report = Report();
  if (!report) return String();
  String title = report->ReportOptions()->FName;
  if (title.empty()) title = ChangeExt(NamePart(Slashes(report->FileName())), String());
  return title;
}

// Gives a prefix to put directly before a file name, not always a folder: for "D:/out/sales.html"
// it is "D:/out/sales.files/", or "D:/out/sales." with PicsInSameFolder, which makes names such as
// "sales.nav.html". In the first case the folder is created here when it does not exist yet, so
// calling this has an effect on the disk.
String TfrxHTMLExport::GetFilesFolder() {
  const String name = Slashes(FileName());
  const String base = NamePart(name);
  if (FPicsInSameFolder) return FolderPart(name) + ChangeExt(base, u".");
  const String folder = FolderPart(name) + ChangeExt(base, u".files");
  // Made through FFiles, so a failed run removes the folder again, while one that was there before
  // is not recorded and stays. The result can be dropped: a failure is kept in FFiles and the
  // later files of the run are skipped.
  if (!DirectoryExists(folder)) FFiles.MakeFolder(folder);
  return folder + u"/";
}

// The prefix for links inside a page, so it depends on where that page lies. Unlike GetFilesFolder
// it creates nothing.
String TfrxHTMLExport::GetLinkPrefix() const {
  const String name = Slashes(FileName());
  const String base = NamePart(name);
  if (FPicsInSameFolder) return ChangeExt(base, u".");
  // The pages of a multipage export lie in the files folder themselves, so a link needs no folder.
  // With "sales.files/" in front, the browser would look for "sales.files/sales.files/".
  if (FMultipage) return String();
  if (FAbsLinks) return FolderPart(name) + ChangeExt(base, u".files") + u"/";
  // With the navigator the page is main.html inside the files folder, so again no folder is
  // needed. This test comes after AbsLinks, which gives the full folder wherever the page lies.
  if (FNavigator) return String();
  return ChangeExt(base, u".files") + u"/";
}

// The frameset is written under FileName itself, beside the files folder, so its links need the
// folder name even where GetLinkPrefix gives none.
String TfrxHTMLExport::GetFrameFolder() const {
  const String base = NamePart(Slashes(FileName()));
  return FPicsInSameFolder ? ChangeExt(base, u".") : ChangeExt(base, u".files") + u"/";
}

// ---------------------------------------------------------------------------------------
// Errors and files

// A step that failed on its own (a picture that could not be drawn): reported, and the other
// files are written all the same; a file that could not be written fails the run (FFiles).
void TfrxHTMLExport::ReportError(const Exception& E) { frxReportExportProblem(this, E); }

// Runs one step so that its error does not stop the steps after it. Once a file of the run has
// failed the step is not run at all, since the output will be dropped anyway. ReportError follows
// the report's NewSilentMode and may raise the error again, so callers need cleanup that also
// holds when an exception passes through.
void TfrxHTMLExport::Guarded(const std::function<void()>& Step) {
  if (FFiles.Failed()) return;
  try {
    Step();
  } catch (const Exception& e) {
    ReportError(e);
  }
}

// The answer of Write is dropped on purpose: a failure to write stays in FFiles, where Guarded
// checks it and End reports it once.
void TfrxHTMLExport::WriteOutput(const String& Name, const std::function<void(TStream*)>& Write) {
  FFiles.Write(Name, Write);
}

// The text is written as UTF-8, whatever charset a template handler names in it.
void TfrxHTMLExport::WriteTemplateFile(const String& Name, const String& Text) {
  WriteOutput(Name, [&](TStream* S) {
    std::string out;
    AppendUtf8(out, Text);
    S->WriteBytes(out);
  });
}

// Writes one picture and returns the full name it was written under. The encoded bytes of recent
// bitmaps are kept, so a picture that repeats, such as a logo on many pages, is encoded once and
// then only written again under its new name.
String TfrxHTMLExport::SavePicture(TGraphic* Graphic, const String& Name) {
  String file = Name;
  const String folder = FolderPart(file);
  // A bare name, or one with the relative files folder in front, is completed with the output's
  // folder: "sales.files/a.png" becomes "D:/out/sales.files/a.png". Otherwise it would be relative
  // to the current directory of the process. A name with another folder is taken as it is.
  if (folder.empty() || folder == ChangeExt(NamePart(Slashes(FileName())), u".files/"))
    file = FolderPart(Slashes(FileName())) + file;
  // A picture that cannot be written is reported; the page still refers to it.
  Guarded([&] {
    auto* bmp = dynamic_cast<TBitmap*>(Graphic);
    if (bmp && !bmp->Empty()) {
      // FCandidate is a reused buffer that may hold data of the previous picture or have been
      // moved from, so its fields are set anew before the comparison. Besides the pixels it
      // records what else can change the encoded bytes: the size, pixel format, file type, palette
      // and transparency. A new setting that affects encoding belongs here too.
      TPictureMemo& now = FCandidate;
      now.Encoded.clear();
      now.Width = bmp->Width();
      now.Height = bmp->Height();
      now.Format = Integer(bmp->PixelFormat());
      now.Type = Integer(FPictureType);
      now.Mode = Integer(bmp->TransparentMode());
      now.Transparent = bmp->Transparent();
      now.TransparentColor = bmp->TransparentColor();
      now.Palette = bmp->Palette();
      PictureRows(bmp, now.Pixels);
      now.Hash = std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(now.Pixels.data()), now.Pixels.size()));
      auto& recent = FRecentPictures;
      auto found = std::find_if(recent.begin(), recent.end(), [&](const TPictureMemo& m) { return now.SameAs(m); });
      if (found != recent.end()) {
        // Moves the match to the front and keeps the order of the others: A, B, C with C found
        // becomes C, A, B. The least recently used picture is therefore at the back, where the
        // eviction below takes it.
        std::rotate(recent.begin(), found, found + 1);
      } else {
        TMemoryStream encoded;
        // Encoding comes before any change to the list, so an error here leaves the list and its
        // byte count as they were.
        SaveGraphicToStream(Graphic, &encoded, FPictureType);
        now.Encoded.assign(static_cast<const char*>(encoded.Memory()), size_t(encoded.Size()));
        // Drops pictures from the back until both the count and the byte limit hold. A picture
        // larger than the byte limit empties the list and is still inserted, because the write
        // below takes its bytes from the front.
        while (!recent.empty() &&
               (recent.size() >= RecentPictures || FRecentPictureBytes + now.Bytes() > RecentPictureBytes)) {
          FRecentPictureBytes -= recent.back().Bytes();
          recent.pop_back();
        }
        // Counted before the move, which empties the candidate; after it Bytes() would no longer
        // give the size of this picture.
        FRecentPictureBytes += now.Bytes();
        recent.insert(recent.begin(), std::move(now));
      }
      // In both branches the wanted picture is now at the front. The reference stays valid because
      // the list does not change until the write is done.
      const std::string& bytes = recent.front().Encoded;
      WriteOutput(file, [&](TStream* S) { S->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size())); });
    } else {
      // Other graphics, such as metafiles, and empty bitmaps have no rows to compare and are
      // encoded straight into the file.
      WriteOutput(file, [&](TStream* S) { SaveGraphicToStream(Graphic, S, FPictureType); });
    }
    // Only a written picture is listed; after a failure the run's files are removed.
    if (!FFiles.Failed()) Files()->Add(file);
  });
  return file;
}

// ---------------------------------------------------------------------------------------
// The life cycle

bool TfrxHTMLExport::Start() {
  // A slave export must give one page file with its pictures beside it under the same base name,
  // so the options that would add folders, frames or a viewer are overridden. The file name has to
  // be set before the check for an empty name below.
  if (SlaveExport()) {
    FOpenAfterExport = false;
    FExportPictures = true;
    FPicsInSameFolder = true;
    FNavigator = false;
    FMultipage = false;
    FBackground = false;
    SetFileName(frxSlaveExportFileName(Report(), GetResourceTable()->GetTextById(8211)));
  }
  Files()->Clear();
  // Without a name or a stream there is nowhere to write. Returning before the matrix exists
  // leaves the work to the null checks in the later methods.
  if (FileName().empty() && !Stream()) return false;
  // From here on FileName holds the joined path, and the folder and link names are derived from
  // it.
  if (!FileName().empty()) SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  FFiles.Begin();
  FCurrentPage = 0;
  FPicturesCount = 0;
  TfrxReport* report = Report();
  FMatrix = std::make_unique<TfrxIEMatrix>(UseFileCache(), report ? report->EngineOptions()->TempDir() : String());
  FMatrix->SetReport(report);
  // In a multipage export the matrix is prepared once for each page, so its own progress display
  // stays off.
  FMatrix->SetShowProgress(ShowProgress() && !FMultipage);
  FMatrix->SetInaccuracy(0.5);
  FMatrix->SetRotatedAsImage(true);
  FMatrix->SetFramesOptimization(true);
  FMatrix->SetBackground(FBackground);
  FMatrix->SetBackgroundImage(false);
  FMatrix->SetPrintable(ExportNotPrintable());
  FMatrix->SetRichText(true);
  FMatrix->SetPlainRich(true);
  FMatrix->SetEmptyLines(FEmptyLines);
  // A single stream cannot hold further files, so separate pages, pictures and frames are switched
  // off.
  if (Stream()) {
    FMultipage = false;
    FExportPictures = false;
    FNavigator = false;
  }
  return true;
}

void TfrxHTMLExport::StartPage(TfrxReportPage*, Integer) {
  // Counts the pages exported, from 1, and not the page's index in the report: when pages 5 to 7
  // are exported the files are 1.html to 3.html, and the navigator shows 3 pages.
  ++FCurrentPage;
  // The background belongs to one page. Without this reset a page lacking a background object
  // would take over the one before it.
  FBackImageExist = false;
  FBackImage->SetSize(0, 0);
}

void TfrxHTMLExport::ExportObject(TfrxComponent* Obj) {
  auto* view = ObjectAs<TfrxView>(Obj);
  if (!view || !FMatrix) return;
  if (!ExportNotPrintable() && !view->Printable()) return;
  // Texts and lines can be written as HTML and are taken in any case; other objects need a picture
  // file and are left out when pictures are off.
  if (ObjectAs<TfrxCustomMemoView>(view) || ObjectAs<TfrxLineView>(view) || FExportPictures) FMatrix->AddObject(view);
  if (view->Name() == u"_pagebackground" && FExportPictures && FBackground) {
    Guarded([&] {
      // The condition is written as a negation so that a size that is not a number is rejected as
      // well.
      const Extended w = view->Width(), h = view->Height();
      // A page larger than any bitmap can be is drawn without a background.
      if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767)) return;
      FBackImage->SetSize(Integer(Round(w)), Integer(Round(h)));
      // The offsets move the object's top left corner to the bitmap's origin, wherever it lies on
      // the page.
      view->Draw(FBackImage->Canvas(), 1, 1, -view->AbsLeft(), -view->AbsTop());
      // Set last, so that a drawing that failed halfway does not count as a background.
      FBackImageExist = true;
    });
  }
}

// In the single-file case the page is only added to the matrix, which goes on collecting until
// Finish writes everything. In the multipage case the matrix holds just this page, which is laid
// out, written and cleared here.
void TfrxHTMLExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  if (!FMatrix) return;
  if (!FMultipage) {
    FMatrix->AddPage(Page->Orientation(), Page->Width(), Page->Height(), Page->LeftMargin(), Page->TopMargin(),
                     Page->RightMargin(), Page->BottomMargin(), Page->MirrorMargins(), Index);
    return;
  }
  Guarded([&] {
    // Clears the matrix on the way out even when Prepare or the writing raises; otherwise this
    // page's objects would turn up again on the next page.
    struct TClear {
      TfrxIEMatrix* M;
      ~TClear() { M->Clear(); }
    } clear{FMatrix.get()};
    FMatrix->Prepare();
    const String name = GetFilesFolder() + IntToStr(FCurrentPage) + u".html";
    Files()->Add(name);
    WriteOutput(name, [&](TStream* S) { WriteHTMLPage(S); });
  });
}

void TfrxHTMLExport::ProgressStart(Integer MaxValue) {
  FProgress = std::make_unique<TfrxProgress>(nullptr);
  FProgress->Execute(MaxValue, GetResourceTable()->Get(u"ProgressWait"), true, true);
}

// Writes what is still outstanding, then lets FFiles give the files their names. The order
// matters: the page, the navigator and the frameset must be written before End, and the viewer may
// open only files that already have their final names.
void TfrxHTMLExport::Finish() {
  if (!FMatrix) return;
  // Releases the progress window and the matrix on the early returns too, and when a guarded step
  // raises its error again.
  struct TEnd {
    TfrxHTMLExport* E;
    ~TEnd() {
      E->FProgress.reset();
      E->FMatrix.reset();
    }
  } end{this};
  if (!FMultipage) {
    if (ShowProgress()) ProgressStart(FCurrentPage - 1);
    // Stays false when Prepare raised an error, so that a half-built grid is not written.
    bool prepared = false;
    Guarded([&] {
      FMatrix->Prepare();
      prepared = true;
    });
    // Cancelled while the grid was laid out: nothing is written or opened.
    if (ShowProgress() && FProgress && FProgress->Terminated()) {
      FFiles.End(this, false);
      return;
    }
    if (prepared) {
      Guarded([&] {
        struct TClear {
          TfrxIEMatrix* M;
          ~TClear() { M->Clear(); }
        } clear{FMatrix.get()};
        if (Stream()) {
          // The caller's stream is written directly, without the temporary file and the renaming
          // that named files get.
          WriteHTMLPage(Stream());
        } else if (FNavigator) {
          // With the navigator FileName is the frameset, so the pages go into main.html, the name
          // the navigator's script and the frameset refer to.
          const String name = GetFilesFolder() + u"main.html";
          Files()->Add(name);
          WriteOutput(name, [&](TStream* S) { WriteHTMLPage(S); });
        } else {
          WriteOutput(FileName(), [&](TStream* S) { WriteHTMLPage(S); });
          Files()->Add(FileName());
        }
      });
    }
    FProgress.reset();
  }
  if (FNavigator) {
    Guarded([&] { WriteNavigator(); });
    Guarded([&] { WriteFrameset(); });
  }
  FMatrix.reset();
  // All the files take their names, or none: a file that could not be written, or an error
  // that ended the pages, leaves nothing (and opens nothing).
  if (!FFiles.End(this, !frxExportRunAborted())) {
    // The files are gone, so the list must not name them any more.
    Files()->Clear();
    return;
  }
  if (FOpenAfterExport && !Stream()) {
    // A multipage export without the navigator writes nothing under FileName, so its first page is
    // opened instead, for example "D:/out/sales.files/1.html".
    const String target = FMultipage && !FNavigator ? GetFilesFolder() + u"1.html" : FileName();
    ShellExecute(nullptr, u"open", target, String(), String(), SW_SHOW);
  }
}

// ---------------------------------------------------------------------------------------
// The navigator and the frameset

namespace {

// Replaces each "%s" of Template by the next argument and "%%" by "%".
String FillTemplate(const String& Template, std::initializer_list<String> Args) {
  String out;
  out.reserve(Template.size() + 512);
  auto arg = Args.begin();
  for (size_t i = 0; i < Template.size(); ++i) {
    if (Template[i] == u'%' && i + 1 < Template.size()) {
      if (Template[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (Template[i + 1] == u's') {
        if (arg != Args.end()) out += *arg++;
        ++i;
        continue;
      }
    }
    out += Template[i];
  }
  return out;
}

// The page goes through FillTemplate, so a literal percent sign is doubled: "100%%" gives "100%".
// The "%s" places are filled by order alone, so adding or moving one means changing the argument
// list in WriteNavigator in the same way. The script relies on names the frameset defines:
// parent.frCurPage and parent.mainFrame.
const char16_t* const kNavTemplate[] = {
    u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    nullptr,  // the head with the generator element
    u"body { font-family: Tahoma; font-size: 8px; font-weight: bold; font-style: normal; text-align: center; vertical-align: middle; }",
    u"input {text-align: center}",
    u".nav { font : 9pt Tahoma; color : #283e66; font-weight : bold; text-decoration : none;}",
    u"--></style><script language=\"javascript\" type=\"text/javascript\"><!--",
    u"  var frPgCnt = %s; var frRepName = \"%s\"; var frMultipage = %s; var frPrefix=\"%s\";",
    u"  function DoPage(PgN) {",
    u"    if ((PgN > 0) && (PgN <= frPgCnt) && (PgN != parent.frCurPage)) {",
    u"      if (frMultipage > 0)  parent.mainFrame.location = frPrefix + PgN + \".html\";",
    u"      else parent.mainFrame.location = frPrefix + \"main.html#PageN\" + PgN;",
    u"      UpdateNav(PgN); } else document.PgForm.PgEdit.value = parent.frCurPage; }",
    u"  function UpdateNav(PgN) {",
    u"    parent.frCurPage = PgN; document.PgForm.PgEdit.value = PgN;",
    u"    if (PgN == 1) { document.PgForm.bFirst.disabled = 1; document.PgForm.bPrev.disabled = 1; }",
    u"    else { document.PgForm.bFirst.disabled = 0; document.PgForm.bPrev.disabled = 0; }",
    u"    if (PgN == frPgCnt) { document.PgForm.bNext.disabled = 1; document.PgForm.bLast.disabled = 1; }",
    u"    else { document.PgForm.bNext.disabled = 0; document.PgForm.bLast.disabled = 0; } }",
    u"  function RefreshRep() { %s }",
    u"  function PrintRep() { %s }",
    u"--></script></head>",
    u"<body bgcolor=\"#DDDDDD\" text=\"#000000\" leftmargin=\"0\" topmargin=\"4\" onload=\"UpdateNav(parent.frCurPage)\">",
    u"<form name=\"PgForm\" onsubmit=\"DoPage(document.forms[0].PgEdit.value); return false;\" action=\"\">",
    u"<table cellspacing=\"0\" align=\"left\" cellpadding=\"0\" border=\"0\" width=\"100%%\">",
    u"<tr valign=\"middle\">",
    u"<td width=\"60\" align=\"center\"><button name=\"bFirst\" class=\"nav\" type=\"button\" onclick=\"DoPage(1); return false;\">%s</button></td>",
    u"<td width=\"60\" align=\"center\"><button name=\"bPrev\" class=\"nav\" type=\"button\" onclick=\"DoPage(Math.max(parent.frCurPage - 1, 1)); return false;\">%s</button></td>",
    u"<td width=\"100\" align=\"center\"><input type=\"text\" class=\"nav\" name=\"PgEdit\" value=\"parent.frCurPage\" size=\"4\"></td>",
    u"<td width=\"60\" align=\"center\"><button name=\"bNext\" class=\"nav\" type=\"button\" onclick=\"DoPage(parent.frCurPage + 1); return false;\">%s</button></td>",
    u"<td width=\"60\" align=\"center\"><button name=\"bLast\" class=\"nav\" type=\"button\" onclick=\"DoPage(frPgCnt); return false;\">%s</button></td>",
    u"<td width=\"20\">&nbsp;</td>",
    u"%s<td align=\"right\">%s: <script language=\"javascript\" type=\"text/javascript\"> document.write(frPgCnt);</script></td>",
    u"<td width=\"10\">&nbsp;</td>",
    u"</tr></table></form></body></html>",
};


}  // namespace

void TfrxHTMLExport::WriteNavigator() {
  const String name = GetFilesFolder() + u"nav.html";
  Files()->Add(name);
  TfrxResources* res = GetResourceTable();
  TfrxReport* report = Report();
  String reportName = report ? report->FileName() : String();
  // Takes the first occurrence of ReportPath out of the name, so a report "D:/rep/sales.fr3" with
  // the path "D:/rep/" is passed on as "sales.fr3".
  if (!ReportPath.empty()) {
    const size_t p = reportName.find(ReportPath);
    if (p != String::npos) reportName.erase(p, ReportPath.size());
  }
  const String repName = frxHTMLEncodeURL(reportName);
  const String base = NamePart(Slashes(FileName()));
  // The handler supplies the whole page, and nothing of the built-in template is used. Without a
  // handler the file is written empty, so the frame still finds it.
  if (UseTemplates) {
    String text;
    if (OnGetNavTemplate) OnGetNavTemplate(repName, FMultipage, FPicsInSameFolder, ChangeExt(base, u"."), FCurrentPage, text);
    WriteTemplateFile(name, text);
    return;
  }
  String tpl;
  for (size_t i = 0; i < std::size(kNavTemplate); ++i) {
    if (i) tpl += u"\r\n";
    if (kNavTemplate[i]) {
      tpl += kNavTemplate[i];
    } else {
      tpl += u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
      tpl += String(u"<meta name=Generator content=\"DiraZezari 4.0 ") + frxProductWebAddress + u"\">";
      tpl += u"<title></title><style type=\"text/css\"><!--";
    }
  }
  // Texts placed inside the script's double-quoted strings.
  auto jsQuoted = [](const String& S) {
    String r;
    for (char16_t c : S) {
      if (c == u'"' || c == u'\\') r += u'\\';
      if (c == u'<') {
        r += u"\\x3C";
        continue;
      }
      r += c;
    }
    return r;
  };
  // The default is script code that puts the link together in the browser from frRepName and
  // frMultipage, so it goes in unquoted; only a link set by the user becomes a quoted string.
  const String refresh = RefreshLink.empty()
                             ? String(u"parent.location = \"result?report=\" + frRepName + \"&multipage=\" + frMultipage;")
                             : u"parent.location = \"" + jsQuoted(RefreshLink) + u"\";";
  const String print = PrintLink.empty() ? String(u"parent.mainFrame.focus(); parent.mainFrame.print();")
                                         : u"parent.location = \"" + jsQuoted(PrintLink) + u"\";";
  // Stays empty outside a server, where its "%s" then adds no cells. Otherwise it brings two
  // complete cells, placed before the one with the page total.
  String server;
  if (Server)
    server = u"<td width=\"60\" align=\"center\"><button name=\"bRefresh\" class=\"nav\" type=\"button\" "
             u"onclick=\"RefreshRep(); return false;\">" +
             frxHTMLEscapeText(res->Get(u"HTMLNavRefresh")) +
             u"</button></td>\r\n<td width=\"60\" align=\"center\"><button name=\"bPrint\" class=\"nav\" "
             u"type=\"button\" onclick=\"PrintRep(); return false;\">" +
             frxHTMLEscapeText(res->Get(u"HTMLNavPrint")) + u"</button></td>\r\n";
  // Twelve arguments for the twelve "%s" of the template, in order: page count, report name,
  // multipage flag, prefix, the two function bodies, four button captions, the server cells and
  // the caption of the total. The prefix is empty with a files folder, since the navigator lies in
  // that folder beside the pages, and "sales." with PicsInSameFolder.
  const String text =
      FillTemplate(tpl, {IntToStr(FCurrentPage), repName, FMultipage ? u"1" : u"0",
                         FPicsInSameFolder ? jsQuoted(ChangeExt(base, u".")) : String(),
                         refresh, print, frxHTMLEscapeText(res->Get(u"HTMLNavFirst")),
                         frxHTMLEscapeText(res->Get(u"HTMLNavPrev")), frxHTMLEscapeText(res->Get(u"HTMLNavNext")),
                         frxHTMLEscapeText(res->Get(u"HTMLNavLast")), server, frxHTMLEscapeText(res->Get(u"HTMLNavTotal"))});
  WriteTemplateFile(name, text + u"\r\n");
}

void TfrxHTMLExport::WriteFrameset() {
  const String name = FileName();
  Files()->Add(name);
  // Relative to the frameset, so the output can be moved as long as the file and its folder stay
  // together.
  const String frames = Slashes(GetFrameFolder());
  if (UseTemplates) {
    String text;
    if (OnGetMainTemplate) OnGetMainTemplate(ReportTitle(), frames, FMultipage, text);
    WriteTemplateFile(name, text);
    return;
  }
  WriteOutput(name, [&](TStream* S) {
    TLineWriter w(S);
    w.Line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" \"http://www.w3.org/TR/html4/frameset.dtd\">");
    w.Line("<html><head>");
    w.Buf += "<title>";
    AppendText(w.Buf, ReportTitle());
    w.Line("</title>");
    w.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    // The navigator's script reads and sets this variable as parent.frCurPage. It starts at 1 to
    // agree with the page first loaded into mainFrame below.
    w.Line("<script language=\"javascript\" type=\"text/javascript\"> var frCurPage = 1;</script></head>");
    w.Line("<frameset rows=\"32,*\" cols=\"*\">");
    w.Buf += "<frame name=\"topFrame\" src=\"";
    AppendPath(w.Buf, frames + u"nav.html");
    w.Line("\" noresize scrolling=\"no\">");
    // The frame name must stay as it is: the navigator changes pages and prints through
    // parent.mainFrame.
    w.Buf += "<frame name=\"mainFrame\" src=\"";
    // These names must match the ones FinishPage and Finish write: 1.html for the first of
    // separate pages, main.html for all pages in one file.
    AppendPath(w.Buf, frames + (FMultipage ? u"1.html" : u"main.html"));
    w.Line("\">");
    w.Line("</frameset>");
    w.Line("</html>");
    w.Flush();
  });
}
