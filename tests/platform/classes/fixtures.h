/*
 * Declares the objects that the component, collection and streaming tests build, write and read
 * back. A TTstShape owns its font, string list and item collection, and refers to a buddy it does
 * not own. Call counters and an optional log let a test see which methods ran. TTstRect and
 * TTstPanel extend the shape with changed properties and with streamed children.
 * RegisterTestClasses has to run before a reader can create the three component classes by name.
 */
#pragma once
// A small class hierarchy with published properties of every kind, shared by the tests.
#include <string>
#include <vector>

#include "platform/classes/Classes.h"

FENWIC_ENUM(TTstAlign, taNone, taLeft, taRight, taClient);
FENWIC_ENUM(TTstStyle, tsBold, tsItalic, tsUnderline);
FENWIC_SET(TTstStyles, TTstStyle);
FENWIC_TYPE_ALIAS(TTstColor, Integer)
FENWIC_STRING_TYPE(TTstScriptEvent)

// A persistent sub-object.
class TTstFont : public TPersistent {
  FENWIC_CLASS(TTstFont, TPersistent)
 public:
  String FName = u"Arial";
  Integer FSize = 10;
  TTstStyles FStyle;
  void Assign(const TObject* Source) override;
};

class TTstItem : public TCollectionItem {
  FENWIC_CLASS(TTstItem, TCollectionItem)
 public:
  explicit TTstItem(TCollection* Collection = nullptr);
  String FText;
  Integer FValue = 0;
  TCollection* SeenCollection = nullptr;  // the collection visible in the constructor
  void Assign(const TObject* Source) override;
};

class TTstShape : public TComponent {
  FENWIC_CLASS(TTstShape, TComponent)
 public:
  explicit TTstShape(TComponent* AOwner);
  ~TTstShape() override;

  Integer GetLeft() const { return FLeft; }
  void SetLeft(Integer v) {
    FLeft = v;
    ++SetLeftCalls;
  }
  String GetKind() const { return u"shape"; }
  // Copies the contents into the owned font and keeps the pointer, so the caller still owns v;
  // SetLines works the same way.
  void SetFont(TTstFont* v) { FFont->Assign(v); }
  void SetBuddy(TTstShape* v);
  void SetLines(TStrings* v) { FLines->Assign(v); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void DefineProperties(TFiler* Filer) override;

  Integer FLeft = 0;
  bool FVisible = true;
  TTstAlign FAlign = taNone;
  TTstStyles FStyles;
  double FRatio = 1;
  Integer FColor = 0;
  String FCaption;
  TTstFont* FFont;
  // Not owned. Notification resets it to null when the buddy is destroyed.
  TTstShape* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  Variant FData;
  Int64 FBig = 0;
  Char FHotKey = 0;
  String FOnBeforePrint;
  TStringList* FLines;
  TCollection* FItems;
  // Defined properties: a private integer and a binary blob.
  Integer FSecret = 0;
  std::string FBlob;

  int SetLeftCalls = 0;
  int LoadedCalls = 0;
  std::vector<std::string>* Log = nullptr;  // notifications, when set
};

class TTstRect : public TTstShape {
  FENWIC_CLASS(TTstRect, TTstShape)
 public:
  using TTstShape::TTstShape;
  // Shown shapes give false and hidden ones true, so just a hidden one is stored.
  bool IsVisibleStored() const { return !FVisible; }
  Integer FCorner = 3;
};

// A component with children for component streams.
class TTstPanel : public TTstShape {
  FENWIC_CLASS(TTstPanel, TTstShape)
 public:
  using TTstShape::TTstShape;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

void RegisterTestClasses();
