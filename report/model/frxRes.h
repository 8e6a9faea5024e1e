#pragma once
// The process-wide string table of the report library: texts by key (and by number), filled
// from the built-in English tables and overlaid by language files (".frc"); the toolbar
// image lists; the list of language files; help topics.
#include <memory>
#include <unordered_map>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "report/model/frxUnicodeUtils.h"

class TfrxResources : public TObject {
  FENWIC_CLASS(TfrxResources, TObject)
 public:
  TfrxResources();
  ~TfrxResources() override;

  // The text of a key (case ignored); a missing key yields the key. A leading "!" is dropped.
  String Get(const String& StrName) const;
  // The text whose key is the decimal form of Id.
  String GetTextById(Integer Id) const;
  // Adds a key or replaces the text of an existing key.
  void Add(const String& Ref, const String& Str);
  void AddW(const String& Ref, const String& Str);
  // Adds every line "key=text" of a multi-line text (both parts non-empty).
  void AddStrings(const String& Str);
  // Loads a string table given as UTF-8 XML text.
  void AddXML(const AnsiString& Str);
  // Loads a string table file; a missing file is ignored.
  void LoadFromFile(const String& FileName);
  // Loads a string table: root "Resources" with a numeric "CodePage", entries "StrRes" with
  // "Name" and "Text" (the text escaped twice). Another root adds nothing. A missing or
  // non-numeric CodePage raises EConvertError.
  void LoadFromStream(TStream* Stream);
  void Clear();
  // Copies the 17 script compiler messages into the script engine.
  void UpdateFSResources();
  // Opens the help file at the topic of the sender's class.
  void Help(TObject* Sender);
  // The help path Help opens for a sender: the executable's folder, HelpFile and, for a known
  // class, "::/" and its topic page.
  String HelpPath(TObject* Sender) const;

  // Image lists, filled on first use from the embedded image strips when there are any.
  TImageList* MainButtonImages();
  TImageList* DisabledButtonImages();
  TImageList* PreviewButtonImages();
  TImageList* ObjectImages();
  TImageList* WizardImages();
  // Cut a strip into the lists (emptied first when ClearList).
  void SetButtonImages(TBitmap* Images, bool ClearList = false);
  void SetPreviewButtonImages(TBitmap* Images, bool ClearList = false);
  void SetObjectImages(TBitmap* Images, bool ClearList = false);
  void SetWizardImages(TBitmap* Images, bool ClearList = false);

  // Names of the language files in the executable's folder ("GERMAN.FRC" -> "German").
  TStrings* Languages() const { return FLanguages.get(); }
  String HelpFile = u"ZOZavu.chm";

  // Builds the language list from the ".frc" files of a folder (done at creation for the
  // executable's folder).
  void BuildLanguages(const String& Folder);

 private:
  void FillFromResource(TImageList* List, const char* Resource, void (TfrxResources::*Setter)(TBitmap*, bool));
  std::unordered_map<String, Integer> FNames;  // upper-cased key -> index in FTexts
  std::unique_ptr<TfrxWideStrings> FTexts;
  std::unique_ptr<TStringList> FLanguages;
  std::unique_ptr<TImageList> FMainButtonImages, FDisabledButtonImages, FPreviewButtonImages, FObjectImages,
      FWizardImages;
};

// The process-wide table, created on first use with the built-in English table.
TfrxResources* GetResourceTable();

// The bytes of a resource compiled into the library (file name without extension under
// resources/report); empty when there is none.
std::string_view FindReportResource(const char* Name);

// Loads the PNG picture compiled into the library under Name into Into; leaves Into alone
// when there is no such resource.
void frxLoadResourcePicture(const char* Name, TBitmap* Into);
