#pragma once
// The wide string list that holds the lines of text objects and the texts of the string
// table, and conversions between 8-bit text in a font character set or code page and String.
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

class TFiler;
class TReader;
class TWriter;

// Font character sets named by the conversions below.
inline constexpr Integer frxANSI_CHARSET = 0;
inline constexpr Integer frxDEFAULT_CHARSET = 1;
inline constexpr Integer frxMAC_CHARSET = 77;
inline constexpr Integer frxOEM_CHARSET = 255;

class TfrxWideStrings : public TStrings {
  FENWIC_CLASS(TfrxWideStrings, TStrings)
 public:
  TfrxWideStrings() = default;
  ~TfrxWideStrings() override;

  void Clear() override;
  // Removes the entry; an index outside the list raises EStringListError.
  void Delete(Integer Index) override;
  // Inserts before Index; Index equal to the count appends; any other index raises
  // "Wide String Out of Bounds".
  void Insert(Integer Index, const String& S) override;
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;
  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void AddStrings(const TStrings* Strings) override;
  // The first position whose string equals S exactly, -1 when none.
  Integer IndexOf(const String& S) const override;
  void Assign(const TStrings* Source) override;
  // Copies this list into Dest (inside one update of the destination).
  void AssignTo(TStrings* Dest) const;
  // The string at Index itself, without a copy (Index within the list).
  const String& StringAt(Integer Index) const { return FList[static_cast<size_t>(Index)].Str; }
  // A number that changes whenever the list does.
  std::uint64_t Stamp() const { return FStamp; }
  // Exchanges the lines (with their objects) of the two lists; both count as changed.
  void SwapLines(TfrxWideStrings& Other) {
    FList.swap(Other.FList);
    ++FStamp;
    ++Other.FStamp;
  }
  // Whether the lines are as SetTextStr would split their joined text again: no line holds
  // a line break and none carries an object.
  bool LinesAsSplit() const;

  // Reads the text from the stream's position to its end: UTF-16LE after an FF FE mark or
  // when the bytes look like UTF-16LE without a mark (an even count holding a zero byte, as
  // SaveToStream writes), else UTF-8 when the bytes are valid UTF-8, else the system ANSI
  // code page.
  void LoadFromFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::Default) override;
  void LoadFromStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::Default) override;
  // The rest of the stream as UTF-16LE without a mark.
  void LoadFromWStream(TStream* Stream);
  // Writes Text as UTF-16LE without a byte-order mark.
  void SaveToFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::Default) const override;
  void SaveToStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::Default) const override;

  // The data the list streams itself in a component stream: "Strings" and "UTF8" are read,
  // "UTF8W" is read and written; none of them while the list is empty.
  void DefineProperties(TFiler* Filer);

 protected:
  String Get(Integer Index) const override;
  Integer GetCount() const override { return static_cast<Integer>(FList.size()); }
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  // All strings, each followed by CR LF.
  String GetTextStr() const override;
  // Lines end at CR, LF, U+2028 or the end; after a line one CR, one LF and one U+2028 are
  // skipped when present.
  void SetTextStr(const String& Value) override;

 private:
  void ReadData(TReader* Reader);
  void ReadDataUTF8(TReader* Reader);
  void ReadDataUTF8W(TReader* Reader);
  void WriteDataUTF8W(TWriter* Writer);
  struct Entry {
    String Str;
    TObject* Obj = nullptr;
  };
  std::vector<Entry> FList;
  std::uint64_t FStamp = 0;
};

// The code page of a font character set: DEFAULT_CHARSET (1) gives the system ANSI code page,
// MAC_CHARSET (77) the Macintosh selector 2, OEM_CHARSET (255) the OEM selector 1; an unknown
// set raises EOSError.
Word CodePageOfCharset(Integer Charset);
// 8-bit text to String in CodePage, or, when CodePage is 0, in the code page of Charset.
// Empty when the text cannot be converted.
String DecodeCharsetText(const AnsiString& Text, Integer Charset, Word CodePage);
// String to 8-bit text (characters the code page lacks become '?').
AnsiString EncodeCharsetText(const String& Text, Integer Charset, Word CodePage);
// 8-bit text from the OEM to the ANSI code page (the same length).
AnsiString ConvertOemToAnsi(const AnsiString& Text);
// A locale identifier for text in the character set (Far East, Greek, Turkish, Vietnamese,
// Hebrew, Arabic, Baltic, Russian, Thai, East European), else the user's locale.
Integer LocaleOfCharset(Integer Charset);
