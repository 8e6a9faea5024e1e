#pragma once
// Report variables: named values that expressions and scripts read. A report owns one list,
// stored in its template; entries whose name begins with a blank mark categories. One more
// process-wide list, frxGlobalVariables, holds the variables every report's scripts share.
#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"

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
  TfrxVariable* Items(Integer Index) const { return static_cast<TfrxVariable*>(TCollection::Items(Index)); }
  // Position of the first entry whose name equals Name ignoring case; -1 when none. A
  // category entry matches only with its leading blank.
  Integer IndexOf(const String& Name) const;
  // The value of the named entry; Null when there is none.
  Variant GetVariable(const String& Index) const;
  // Sets the value of the named entry, or appends a new entry with that name and value.
  void SetVariable(const String& Index, const Variant& Value);
  Variant Variables(const String& Index) const { return GetVariable(Index); }
};

// The process-wide variables: made by the report model's start-up, freed at its shut-down
// (nil outside).
extern TfrxVariables* frxGlobalVariables;
