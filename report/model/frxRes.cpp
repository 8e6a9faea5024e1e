/*
 * Turns the data compiled into the library into a table of texts looked up by key, plus toolbar
 * image lists and help paths. The first call of GetResourceTable creates the shared table and
 * sends the built-in XML through AddXML and LoadFromStream into AddW; language files loaded later
 * take the same path and replace texts with equal keys. A load ends by copying the script compiler
 * messages out of the table. Image lists stay empty until their getter is called, which unpacks an
 * embedded strip and cuts it up through the matching setter.
 */
#include "report/model/frxRes.h"

#include <cstring>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Language.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"
#include "report/model/frxChm.h"
#include "report/model/frxGZip.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXML.h"
#include "script/fs_iconst.h"

FENWIC_IMPLEMENT_CLASS(TfrxResources, TObject)

// Generated from resources/report (cmake/EmbedResources.cmake).
struct TfrxEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
extern const TfrxEmbeddedResource frxEmbeddedResources[];
extern const std::size_t frxEmbeddedResourceCount;

// Searches linearly with an exact, case-sensitive comparison. The view points straight at the
// compiled-in bytes, so nothing is copied or freed; a resource of size zero looks the same to
// callers as a missing one.
std::string_view FindReportResource(const char* Name) {
  for (std::size_t i = 0; i < frxEmbeddedResourceCount; ++i)
    if (std::strcmp(frxEmbeddedResources[i].Name, Name) == 0)
      return std::string_view(reinterpret_cast<const char*>(frxEmbeddedResources[i].Data), frxEmbeddedResources[i].Size);
  return std::string_view();
}

void frxLoadResourcePicture(const char* Name, TBitmap* Into) {
  std::string_view data = FindReportResource(Name);
  if (data.empty()) return;
  TMemoryStream ms;
  ms.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  // Writing leaves the position at the end of the data, so the stream is rewound before the
  // decoder reads it.
  ms.SetPosition(0);
  TPngImage png;
  png.LoadFromStream(&ms);
  Into->Assign(png.Bitmap());
}

namespace {

struct HelpTopic {
  const char16_t* ClassName;
  const char16_t* Topic;
};
const HelpTopic kHelpTopics[] = {
    {u"TfrxDesignerForm", u"Designer.htm"},
    {u"TfrxOptionsEditor", u"Designer_options.htm"},
    {u"TfrxReportEditorForm", u"Report_options.htm"},
    {u"TfrxPageEditorForm", u"Page_options.htm"},
    {u"TfrxCrossEditorForm", u"Cross_tab_reports.htm"},
    {u"TfrxChartEditorForm", u"Diagrams.htm"},
    {u"TfrxSyntaxMemo", u"Script.htm"},
    {u"TfrxDialogPage", u"Dialogue_forms.htm"},
    {u"TfrxDialogComponent", u"Data_access_components.htm"},
    {u"TfrxVarEditorForm", u"Variables.htm"},
    {u"TfrxHighlightEditorForm", u"Conditional_highlighting.htm"},
    {u"TfrxSysMemoEditorForm", u"Inserting_aggregate_function.htm"},
    {u"TfrxFormatEditorForm", u"Values_formatting.htm"},
    {u"TfrxGroupEditorForm", u"Report_with_groups.htm"},
    {u"TfrxPictureEditorForm", u"Picture_object.htm"},
    {u"TfrxMemoEditorForm", u"Text_object.htm"},
    {u"TfrxSQLEditorForm", u"TfrxADOQuery.htm"},
};

// Both storing and looking up go through this one function; a key put into FNames any other way
// could not be found by Get.
String KeyOf(const String& s) { return AnsiUpperCase(s); }

}  // namespace

TfrxResources::TfrxResources()
    : FTexts(std::make_unique<TfrxWideStrings>()),
      FLanguages(std::make_unique<TStringList>()),
      FMainButtonImages(std::make_unique<TImageList>(16, 16)),
      FDisabledButtonImages(std::make_unique<TImageList>(16, 16)),
      FPreviewButtonImages(std::make_unique<TImageList>(16, 16)),
      FObjectImages(std::make_unique<TImageList>(16, 16)),
      FWizardImages(std::make_unique<TImageList>(32, 32)) {
  BuildLanguages(QueryExeFolder());
}

TfrxResources::~TfrxResources() = default;

// The list is emptied before the folder is checked, so an empty or missing folder leaves no
// languages rather than the previous ones.
void TfrxResources::BuildLanguages(const String& Folder) {
  FLanguages->Clear();
  if (Folder.empty() || !DirectoryExists(Folder)) return;
  for (const String& name : ListFiles(Folder, u"*.frc")) {
    String s = AnsiLowerCase(name);
    size_t ext = s.find(u".frc");
    if (ext != String::npos) s.erase(ext, 4);
    if (!s.empty()) s[0] = AnsiUpperChar(s[0]);
    FLanguages->Add(s);
  }
  FLanguages->Sort();
}

// The "!" is dropped after the fallback, so a missing key "!abc" yields "abc". Only one mark goes:
// "!!x" becomes "!x". The stored text keeps its mark.
String TfrxResources::Get(const String& StrName) const {
  auto it = FNames.find(KeyOf(StrName));
  String result = it == FNames.end() ? StrName : FTexts->Strings(it->second);
  if (!result.empty() && result[0] == u'!') result.erase(0, 1);
  return result;
}

String TfrxResources::GetTextById(Integer Id) const { return Get(IntToStr(Id)); }

void TfrxResources::Add(const String& Ref, const String& Str) { AddW(Ref, Str); }

void TfrxResources::AddW(const String& Ref, const String& Str) {
  String key = KeyOf(Ref);
  auto it = FNames.find(key);
  if (it != FNames.end()) {
    // Replacing in place keeps the index, so the other entries of FNames stay valid.
    FTexts->SetStrings(it->second, Str);
    return;
  }
  Integer index = FTexts->Add(Str);
  FNames.emplace(std::move(key), index);
}

// A line is cut at its first "=", so "a=b=c" stores "b=c" under "a". Lines without "=" are
// skipped. Unlike LoadFromStream, this does not refresh the script compiler messages; a caller
// that changes one of them has to call UpdateFSResources.
void TfrxResources::AddStrings(const String& Str) {
  TfrxWideStrings lines;
  lines.SetText(Str);
  for (Integer i = 0; i < lines.Count(); ++i) {
    const String line = lines.Strings(i);
    size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    String key = line.substr(0, eq), text = line.substr(eq + 1);
    if (!key.empty() && !text.empty()) AddW(key, text);
  }
}

void TfrxResources::AddXML(const AnsiString& Str) {
  TMemoryStream ms;
  if (!Str.empty()) ms.WriteBuffer(Str.data(), static_cast<Int64>(Str.size()));
  ms.SetPosition(0);
  LoadFromStream(&ms);
}

void TfrxResources::LoadFromFile(const String& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TfrxResources::LoadFromStream(TStream* Stream) {
  TfrxXMLDocument doc;
  doc.LoadFromStream(Stream);
  TfrxXMLItem* root = doc.Root();
  if (root->Name() == u"Resources") {
    // Raises before any entry is read, so the table is still untouched.
    StrToInt(root->GetProp(u"CodePage"));  // must be present and numeric; not used otherwise
    // Take every entry first, so that a damaged entry leaves the table as it was.
    std::vector<std::pair<String, String>> entries;
    entries.reserve(static_cast<size_t>(root->Count()));
    for (Integer i = 0; i < root->Count(); ++i) {
      TfrxXMLItem* item = root->Items(i);
      if (item->Name() != u"StrRes") continue;
      // An entry without a key would give its text to the empty key.
      String name = item->GetProp(u"Name");
      if (name.empty()) continue;
      String text = UnescapeXMLText(item->GetProp(u"Text"));
      // In an old-version document the characters stand for UTF-8 bytes: they are narrowed back to
      // bytes and then decoded. This comes after unescaping, so characters produced by escapes are
      // decoded too.
      if (doc.OldVersion()) text = Utf8ToString(StringToAnsi(text));
      entries.emplace_back(std::move(name), std::move(text));
    }
    // Entries go in by document order, so the last of several equal names wins.
    for (auto& e : entries) AddW(e.first, e.second);
  }
  UpdateFSResources();
}

// Both containers are emptied together because FNames holds indexes into FTexts. The script engine
// keeps the messages it was given until the next UpdateFSResources.
void TfrxResources::Clear() {
  FNames.clear();
  FTexts->Clear();
}

// A message missing from the table reaches the script engine as its own key, since Get falls back
// to that.
void TfrxResources::UpdateFSResources() {
  SLangNotFound = Get(u"SLangNotFound");
  SInvalidLanguage = Get(u"SInvalidLanguage");
  SIdRedeclared = Get(u"SIdRedeclared");
  SUnknownType = Get(u"SUnknownType");
  SIncompatibleTypes = Get(u"SIncompatibleTypes");
  SIdUndeclared = Get(u"SIdUndeclared");
  SClassRequired = Get(u"SClassRequired");
  SIndexRequired = Get(u"SIndexRequired");
  SStringError = Get(u"SStringError");
  SClassError = Get(u"SClassError");
  SArrayRequired = Get(u"SArrayRequired");
  SVarRequired = Get(u"SVarRequired");
  SNotEnoughParams = Get(u"SNotEnoughParams");
  STooManyParams = Get(u"STooManyParams");
  SLeftCantAssigned = Get(u"SLeftCantAssigned");
  SForError = Get(u"SForError");
  SEventError = Get(u"SEventError");
}

// Compares the sender's own class name, so a descendant of a listed class gets no topic unless it
// has its own row. The loop does not stop at a match: a class listed twice would get two suffixes.
// A TfrxDesignerForm adds "::/Designer.htm"; a null or unlisted sender gives the help file alone.
String TfrxResources::HelpPath(TObject* Sender) const {
  String suffix;
  if (Sender) {
    const String cls = Sender->ClassName();
    for (const HelpTopic& t : kHelpTopics)
      if (AnsiSameText(cls, t.ClassName)) suffix += u"::/" + String(t.Topic);
  }
  return QueryExeFolder() + HelpFile + suffix;
}

void TfrxResources::Help(TObject* Sender) {
  DisplayHelpTopic(nullptr, HelpPath(Sender));
}

// A list that already holds images is left alone, so images set by a caller beforehand win over
// the embedded strip. When the resource is missing the list stays empty and the next call looks
// again. The strip is a gzip-packed bitmap.
void TfrxResources::FillFromResource(TImageList* List, const char* Resource,
                                     void (TfrxResources::*Setter)(TBitmap*, bool)) {
  if (List->Count() > 0) return;
  std::string_view data = FindReportResource(Resource);
  if (data.empty()) return;
  TMemoryStream packed, ms;
  packed.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  packed.SetPosition(0);
  UnpackGzipStream(&packed, &ms);
  ms.SetPosition(0);
  TBitmap bmp;
  bmp.LoadFromStream(&ms);
  (this->*Setter)(&bmp, false);
}

TImageList* TfrxResources::MainButtonImages() {
  FillFromResource(FMainButtonImages.get(), "DesgnButtons", &TfrxResources::SetButtonImages);
  return FMainButtonImages.get();
}

TImageList* TfrxResources::DisabledButtonImages() {
  // The disabled copies come from the same strip as the buttons.
  MainButtonImages();
  return FDisabledButtonImages.get();
}

TImageList* TfrxResources::PreviewButtonImages() {
  FillFromResource(FPreviewButtonImages.get(), "PreviewButtons", &TfrxResources::SetPreviewButtonImages);
  return FPreviewButtonImages.get();
}

TImageList* TfrxResources::ObjectImages() {
  FillFromResource(FObjectImages.get(), "ObjectButtons", &TfrxResources::SetObjectImages);
  return FObjectImages.get();
}

TImageList* TfrxResources::WizardImages() {
  FillFromResource(FWizardImages.get(), "WizardButtons", &TfrxResources::SetWizardImages);
  return FWizardImages.get();
}

// One strip fills both lists. Without ClearList the new images are added to those already there,
// which is why FillFromResource can pass false: it only runs on an empty main list.
void TfrxResources::SetButtonImages(TBitmap* Images, bool ClearList) {
  if (ClearList) {
    FMainButtonImages->Clear();
    FDisabledButtonImages->Clear();
  }
  SplitStripToImageList(Images, 16, 16, FDisabledButtonImages.get(), FMainButtonImages.get());
}

void TfrxResources::SetPreviewButtonImages(TBitmap* Images, bool ClearList) {
  if (ClearList) FPreviewButtonImages->Clear();
  // The null argument stands where SetButtonImages passes its disabled list; these strips produce
  // no disabled copies.
  SplitStripToImageList(Images, 16, 16, nullptr, FPreviewButtonImages.get());
}

void TfrxResources::SetObjectImages(TBitmap* Images, bool ClearList) {
  if (ClearList) FObjectImages->Clear();
  SplitStripToImageList(Images, 16, 16, nullptr, FObjectImages.get());
}

void TfrxResources::SetWizardImages(TBitmap* Images, bool ClearList) {
  if (ClearList) FWizardImages->Clear();
  SplitStripToImageList(Images, 32, 32, nullptr, FWizardImages.get());
}

TfrxResources* GetResourceTable() {
  // Initialisation of a local static runs once even with several threads, and is tried again on
  // the next call if loading throws. Code run while the table loads must not call
  // GetResourceTable, as that would re-enter the unfinished initialisation.
  static std::unique_ptr<TfrxResources> table = [] {
    auto t = std::make_unique<TfrxResources>();
    std::string_view builtIn = FindReportResource("frxrcClass");
    t->AddXML(AnsiString(builtIn));
    return t;
  }();
  return table.get();
}

bool frxRightToLeftUI() {
  // Only the primary language, the low ten bits, is compared, so regional variants count alike:
  // 0x0401 and 0x0C01 both give 0x01, Arabic.
  switch (PRIMARYLANGID(GetUserDefaultLangID())) {
    case 0x01: case 0x0D: case 0x29: case 0x20: return true;
    default: return false;
  }
}
