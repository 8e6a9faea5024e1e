#pragma once
// The clipboard: text, pictures and formats registered by name (raw bytes).
#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"

using TClipboardFormat = Word;
constexpr TClipboardFormat CF_TEXT = 1;
constexpr TClipboardFormat CF_BITMAP = 2;
constexpr TClipboardFormat CF_UNICODETEXT = 13;
constexpr TClipboardFormat CF_PICTURE = 0xFFF0;

// A format of our own, by name (the same name gives the same id in every process run).
TClipboardFormat RegisterClipboardFormat(const String& Name);

class TClipboard : public TPersistent {
  FENWIC_CLASS(TClipboard, TPersistent)
 public:
  TClipboard() = default;
  String AsText() const;
  void SetAsText(const String& V);
  bool HasFormat(TClipboardFormat Format) const;
  void Clear();
  // Raw bytes of a registered format.
  TBytes GetAsBytes(TClipboardFormat Format) const;
  void SetAsBytes(TClipboardFormat Format, const TBytes& Data);
  // Pictures: Assign(picture or graphic) puts it on the clipboard as a bitmap;
  // AssignTo(picture/bitmap) reads it.
  void Assign(const TObject* Source) override;
  // Reads the clipboard's picture into a picture or bitmap; false when it holds none.
  bool GetPicture(TPersistent* Dest) const;
  // Open/Close group several writes into one clipboard content.
  void Open();
  void Close();

 private:
  Integer FOpenCount = 0;
  void* FPending = nullptr;
};

// The process's clipboard object.
TClipboard* Clipboard();
