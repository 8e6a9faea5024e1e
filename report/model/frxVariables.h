#pragma once
// Report variables: named values that expressions and scripts read. A report owns one list,
// stored in its template; entries whose name begins with a blank mark categories. One more
// process-wide list, frxGlobalVariables, holds the variables every report's scripts share.
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/Streams.h"

class TfrxXMLItem;

class TfrxVariable : public TCollectionItem {
  FENWIC_CLASS(TfrxVariable, TCollectionItem)
 public:
  // A new variable's value is Null.
  explicit TfrxVariable(TCollection* Collection = nullptr);
  // Copies name and value from another variable; other sources are ignored.
  void Assign(const TObject* Source) override;
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value) { FValue = Value; }

 private:
  String FName;
  Variant FValue;
};

class TfrxVariables : public TCollection {
  FENWIC_CLASS(TfrxVariables, TCollection)
 public:
  TfrxVariables();
  TfrxVariable* Add();
  TfrxVariable* Insert(Integer Index);
  TfrxVariable* GetItems(Integer Index) const { return Items(Index); }
  TfrxVariable* Items(Integer Index) const { return static_cast<TfrxVariable*>(TCollection::Items(Index)); }
  // Position of the first entry whose name equals Name ignoring case; -1 when none. A
  // category entry matches only with its leading blank.
  Integer IndexOf(const String& Name) const;
  // The value of the named entry; Null when there is none.
  Variant GetVariable(const String& Index) const;
  // Sets the value of the named entry, or appends a new entry with that name and value.
  void SetVariable(const String& Index, const Variant& Value);
  Variant Variables(const String& Index) const { return GetVariable(Index); }
  // Whether an entry opens a category (its name begins with a blank).
  static bool IsCategory(const TfrxVariable* Item);
  // Appends the names of the category entries, without the leading blank and at most 255
  // characters long; List is cleared first when ClearList.
  void GetCategoriesList(TStrings* List, bool ClearList = true) const;
  // Clears List, then lists the entries of the category (an empty name: those before the
  // first category) up to the next category entry or an entry with an empty name.
  void GetVariablesList(const String& Category, TStrings* List) const;
  // Replaces the value of the variable AName wherever it stands, or inserts it as the last
  // entry of the category; nothing when the category does not exist.
  void AddVariable(const String& ACategory, const String& AName, const Variant& AValue);
  // Deletes the category entry and the entries that follow it up to the next category.
  void DeleteCategory(const String& Name);
  // Deletes the entry IndexOf finds; nothing when none.
  void DeleteVariable(const String& Name);

  // Variable files (".fd3"): root "variables", one "item" per entry. Malformed XML raises
  // the XML reader's error; another root loads an empty list; a bad attribute adds a line
  // to Errors and reading goes on with the next item.
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream);
  void LoadFromXMLItem(TfrxXMLItem* Item, bool OldXMLFormat);
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;
  void SaveToXMLItem(TfrxXMLItem* Item) const;
  // Error lines of the last load.
  TStringList* Errors() const { return FErrors.get(); }

 private:
  std::unique_ptr<TStringList> FErrors = std::make_unique<TStringList>();
};

// A keyed list of values for scripts: keys are Variants compared as text ignoring case.
class TfrxArray : public TCollection {
  FENWIC_CLASS(TfrxArray, TCollection)
 public:
  TfrxArray();
  TfrxVariable* Items(Integer Index) const { return static_cast<TfrxVariable*>(TCollection::Items(Index)); }
  TfrxVariable* GetItems(Integer Index) const { return Items(Index); }
  // Position of the entry whose name equals the key's text ignoring case; -1 when none.
  Integer IndexOf(const Variant& Name) const;
  // The value for a key; Null when none.
  Variant GetVariable(const Variant& Index) const;
  // Replaces the value, or appends an entry named by the key's text.
  void SetVariable(const Variant& Index, const Variant& Value);
  Variant Variables(const Variant& Index) const { return GetVariable(Index); }
};

// The process-wide variables: made by the report model's start-up, freed at its shut-down
// (nil outside).
extern TfrxVariables* frxGlobalVariables;
