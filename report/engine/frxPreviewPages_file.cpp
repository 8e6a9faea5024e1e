// The prepared document: saving and loading prepared report files (".fp3").
#include <unordered_map>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXMLSerializer.h"

namespace {
// The root's children a prepared report file may hold once each.
const char16_t* const kRootChildren[] = {u"previewpages", u"outline",    u"anchors",    u"logicalpagenumbers",
                                         u"report",       u"sourcepages", u"dictionary", u"picturecache"};

// Writes the spelling that ReadBool accepts, so a saved setting reads back unchanged.
String BoolText(bool V) { return V ? u"True" : u"False"; }

// Accepts "True" in any case or exactly "1"; other text, including an empty string, counts as
// false and raises no error.
bool ReadBool(const String& S) { return CompareText(S, u"True") == 0 || S == u"1"; }

// Only A to Z are folded, by adding 32 (65 becomes 97); accented letters stay as they are. The
// dictionary lookup below needs both the stored keys and the names it searches for to pass through
// here.
String LowerAscii(const String& S) {
  String r = S;
  for (Char& c : r)
    if (c >= u'A' && c <= u'Z') c = Char(c + 32);
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Saving

void TfrxPreviewPages::SaveToStream(TStream* Stream) {
  // Bounds still waiting must reach the XML tree before it is streamed, or the file would lack
  // them.
  WritePendingBounds();
  PagesItem();
  if (FReport) {
    TfrxXMLItem* report = RootChild(u"report");
    // Without clearing, each save would add another child, while LoadFromStream reads only the
    // first.
    report->Clear();
    TfrxXMLItem* x = report->Add(String(FReport->ClassName()));
    bool dotMatrix = false;
    // The property is looked up by name at run time, so a report class without it is saved as
    // False.
    if (PPropInfo p = GetPropInfo(FReport, u"DotMatrixReport")) dotMatrix = GetOrdProp(FReport, p) != 0;
    x->SetText(u"DotMatrixReport=\"" + BoolText(dotMatrix) + u"\" PreviewOptions.OutlineVisible=\"" +
               BoolText(FReport->PreviewOptions()->FOutlineVisible) + u"\" PreviewOptions.OutlineWidth=\"" +
               IntToStr(FReport->PreviewOptions()->FOutlineWidth) + u"\" ReportOptions.Name=\"" +
               frxEscapeAttrText(FReport->ReportOptions()->FName) + u"\"");
  }
  TfrxXMLItem* sp = RootChild(u"sourcepages");
  TfrxXMLItem* dict = RootChild(u"dictionary");
  TfrxXMLItem* pics = RootChild(u"picturecache");
  // The three are made for the file only: emptied again afterwards, also when writing fails.
  struct TEmpty {
    TfrxXMLItem *A, *B, *C;
    ~TEmpty() {
      A->Clear();
      B->Clear();
      C->Clear();
    }
  } empty{sp, dict, pics};
  sp->Clear();
  // The order matters: a page's position here is the n in a dictionary source such as Page0.Memo1.
  for (auto& page : FSourcePages) {
    TfrxXMLSerializer xs(nullptr);
    xs.SetOwner(page.get());
    xs.WriteRootComponent(page.get(), true, sp->Add());
  }
  dict->Clear();
  FDictionary->ForEach([&](const String& Alias, const String& Source) {
    // The alias becomes the element's name and the source its name attribute, which is the pairing
    // that loading expects.
    dict->Add(Alias)->SetText(u"name=\"" + frxEscapeAttrText(Source) + u"\"");
  });
  FPictureCache->SaveToXML(pics);
  // Streaming has to happen while the three children are still filled, because they are emptied as
  // soon as the function is left.
  FXMLDoc->SaveToStream(Stream);
}

void TfrxPreviewPages::SaveToFile(const String& FileName) {
  frxSaveThroughTempFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

// ---------------------------------------------------------------------------------------
// Loading

void TfrxPreviewPages::RebuildSourcePagesAndDictionary(bool OldFormat) {
  // Works in two passes, because dictionary entries refer to source pages by number and to their
  // objects by name: every page must be in FSourcePages before the first entry is resolved. An
  // entry that cannot be resolved throws, and LoadFromStream then clears the document.
  TfrxXMLItem* root = FXMLDoc->Root();
  // Source pages.
  const Integer si = root->Find(u"sourcepages");
  if (si >= 0) {
    TfrxXMLItem* sp = root->Items(si);
    for (Integer i = 0; i < sp->Count(); ++i) {
      TfrxXMLItem* x = sp->Items(i);
      std::unique_ptr<TfrxReportPage> page;
      // The class must be chosen before reading, since ReadRootComponent fills an existing object.
      // Any name other than TfrxDMPPage gives a plain report page.
      if (CompareText(x->Name(), u"TfrxDMPPage") == 0)
        page.reset(new TfrxDMPPage(nullptr));
      else
        page.reset(new TfrxReportPage(nullptr));
      TfrxXMLSerializer xs(nullptr);
      xs.SetOwner(page.get());
      xs.OldFormat = OldFormat;
      xs.ReadRootComponent(page.get(), x);
      TList* all = page->AllObjects();
      std::vector<TfrxComponent*> objs;
      for (Integer k = 0; k < all->Count(); ++k) objs.push_back(static_cast<TfrxComponent*>(all->Items(k)));
      // Each object keeps its own property line as text. RebuildObjects later applies that line
      // first and lays the prepared object's differences over it.
      for (TfrxComponent* c : objs) c->SetBaseName(xs.WriteComponentStr(c));
      FSourcePages.push_back(std::move(page));
    }
    // The pages now live in FSourcePages, from which SaveToStream writes these elements afresh.
    sp->Clear();
  }
  // Dictionary: the objects of each source page by name, ignoring case.
  const Integer di = root->Find(u"dictionary");
  if (di < 0) return;
  std::vector<std::unordered_map<String, TfrxComponent*>> byName(FSourcePages.size());
  for (size_t p = 0; p < FSourcePages.size(); ++p) {
    TList* all = FSourcePages[p]->AllObjects();
    for (Integer k = 0; k < all->Count(); ++k) {
      auto* c = static_cast<TfrxComponent*>(all->Items(k));
      // When two names on a page differ only in case, emplace keeps the first object and ignores
      // the later one.
      byName[p].emplace(LowerAscii(c->Name()), c);
    }
  }
  TfrxXMLItem* dict = root->Items(di);
  for (Integer i = 0; i < dict->Count(); ++i) {
    TfrxXMLItem* x = dict->Items(i);
    const String source = x->GetProp(u"name");
    const String shown = source.substr(0, 80);
    const size_t dot = source.find(u'.');
    // The dot may stand at position 5 at the earliest, which leaves at least one character for the
    // number: "Page0.Memo1" passes, "Page.Memo1" with its dot at 4 does not.
    if (source.size() < 6 || CompareText(source.substr(0, 4), u"Page") != 0 || dot == String::npos || dot < 5)
      throw TfrxInvalidXMLException(u"The prepared report's dictionary entry \"" + x->Name().substr(0, 40) +
                                    u"\" has no source name of the form Page<n>.<object>: \"" + shown + u"\"");
    // For "Page12.Memo1" the dot is at 6, so two characters from position 4 give 12. Text that is
    // no number gives -1 and is rejected with the numbers out of range.
    const Integer n = StrToIntDef(source.substr(4, dot - 4), -1);
    if (n < 0 || n >= SourcePageCount())
      throw TfrxInvalidXMLException(u"The prepared report's dictionary entry \"" + shown +
                                    u"\" names a source page the file does not hold");
    const String name = source.substr(dot + 1, 255);
    auto it = byName[static_cast<size_t>(n)].find(LowerAscii(name));
    if (it == byName[static_cast<size_t>(n)].end())
      throw TfrxInvalidXMLException(u"The prepared report's dictionary entry \"" + shown +
                                    u"\" names an object its source page does not hold");
    // The entry points at an object that belongs to a page in FSourcePages, so it must not be used
    // after that page is gone.
    FDictionary->Add(x->Name(), source, it->second);
  }
  dict->Clear();
}

void TfrxPreviewPages::LoadFromStream(TStream* Stream, bool AllowPartialLoading) {
  // Replaces the whole document. Any failure from here on clears it again and rethrows, so the
  // caller is not left with half-read content.
  Clear();
  FAllowPartialLoading = AllowPartialLoading;
  FTempStream = Stream;
  try {
    try {
      FXMLDoc->LoadFromStream(Stream, AllowPartialLoading);
    } catch (...) {
      // A partial load hands the stream over whatever happens.
      if (AllowPartialLoading) delete Stream;
      throw;
    }
    TfrxXMLItem* root = FXMLDoc->Root();
    if (CompareText(root->Name(), u"preparedreport") != 0)
      throw TfrxInvalidXMLException(u"Not a prepared report: the root element is \"" + root->Name().substr(0, 40) +
                                    u"\"");
    for (const char16_t* name : kRootChildren) {
      Integer n = 0;
      for (Integer i = 0; i < root->Count(); ++i)
        if (CompareText(root->Items(i)->Name(), name) == 0) ++n;
      if (n > 1)
        throw TfrxInvalidXMLException(u"The prepared report holds more than one \"" + String(name) + u"\" element");
    }
    FOldFormat = FXMLDoc->OldVersion();
    // The cached pointer belongs to the tree as it was before loading; resetting it makes
    // PagesItem look in the new one.
    FPagesItem = nullptr;
    // Pages built from source pages may leave memory again from the third on, as when they
    // were made; whole pages (edited or appended) stay.
    TfrxXMLItem* pages = PagesItem();
    for (Integer i = 2; i < pages->Count(); ++i) {
      TfrxXMLItem* item = pages->Items(i);
      const String& n = item->Name();
      if (CompareText(n, u"TfrxReportPage") != 0 && CompareText(n, u"TfrxDMPPage") != 0) item->SetUnloadable(true);
    }
    const Integer ri = root->Find(u"report");
    if (ri >= 0 && root->Items(ri)->Count() > 0 && FReport) {
      // Only the four report settings the file carries are taken over.
      TfrxXMLItem* x = root->Items(ri)->Items(0);
      if (x->PropExists(u"DotMatrixReport"))
        if (PPropInfo p = GetPropInfo(FReport, u"DotMatrixReport"))
          SetOrdProp(FReport, p, ReadBool(x->GetProp(u"DotMatrixReport")) ? 1 : 0);
      if (x->PropExists(u"PreviewOptions.OutlineVisible"))
        FReport->PreviewOptions()->FOutlineVisible = ReadBool(x->GetProp(u"PreviewOptions.OutlineVisible"));
      // A setting missing from the file leaves the report's own value in place, and so does a
      // width that is not a number.
      if (x->PropExists(u"PreviewOptions.OutlineWidth"))
        FReport->PreviewOptions()->FOutlineWidth =
            StrToIntDef(x->GetProp(u"PreviewOptions.OutlineWidth"), FReport->PreviewOptions()->FOutlineWidth);
      if (x->PropExists(u"ReportOptions.Name")) FReport->ReportOptions()->FName = x->GetProp(u"ReportOptions.Name");
    }
    RebuildSourcePagesAndDictionary(FOldFormat);
    const Integer pi = root->Find(u"picturecache");
    if (pi >= 0) {
      FPictureCache->LoadFromXML(root->Items(pi));
      // The cache has taken the pictures over, so their XML can go; saving writes it again from
      // the cache.
      root->Items(pi)->Clear();
    }
  } catch (...) {
    // The inner handler may already have deleted the stream, so the pointer is dropped before
    // Clear runs.
    FTempStream = nullptr;
    Clear();
    throw;
  }
  FTempStream = nullptr;
  FCurPage = -1;
}

bool TfrxPreviewPages::LoadFromFile(const String& FileName, bool ExceptionIfNotFound) {
  // A missing file returns false, unless ExceptionIfNotFound is set: then it is opened all the
  // same, so that the stream's constructor raises the error.
  const bool exists = FileExists(FileName);
  if (exists || ExceptionIfNotFound) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    // Loading must be complete here: the stream is a local object that ends with this block, and a
    // partial load would take ownership of it.
    LoadFromStream(&stream, false);
  }
  return exists;
}
