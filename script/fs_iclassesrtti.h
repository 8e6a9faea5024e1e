#pragma once
// The class-library module: objects, persistent objects, collections, lists, string lists,
// streams, components and the engine's XML tree, with their public members. One method
// handler, one getter and one setter answer every call, choosing the branch by the class that
// registered the member and then by the member's upper-case name.
//
// Object arguments that the host dereferences are converted through the handle table with a
// class check (ObjectArg below): a stale handle, an integer that is no object, an object of
// another class, or nil where an object is needed raise EInvalidCast naming the expected
// class. Arguments that are only stored (list items, the objects of a string list, an XML
// item's Data) stay plain integers: nil and any integer are legal there, and reading them back
// gives the same integer.
#include "script/fs_iinterpreter.h"

// Converts argument Index of a call to an object of class Cls. With Required, nil raises;
// otherwise nil gives nullptr.
TObject* fsObjectArg(TfsMethodHelper* Caller, Integer Index, TClass Cls, bool Required = true);
template <class T>
T* fsObjectArgAs(TfsMethodHelper* Caller, Integer Index, bool Required = true) {
  return static_cast<T*>(fsObjectArg(Caller, Index, T::StaticClass(), Required));
}
// The same for a value (a property write); Name names it in the message.
TObject* fsObjectValue(const Variant& Value, TClass Cls, const String& Name, bool Required = true);
// The instance a member was reached through; nil raises (a method or property of no object).
TObject* fsCheckInstance(TObject* Instance, TClass ClassType, const String& Name);
// The object made by a constructor call, as the handle the script receives.
Variant fsConstructed(TObject* Obj);
// A new object of the class a constructor call named (the registering class when none),
// built by that class's virtual constructor with Owner; the base TObject is made directly.
// A class that cannot be created by name raises EInvalidOperation.
TObject* fsCreateNamed(TfsMethodHelper* Caller, TComponent* Owner = nullptr);

namespace fs_iclassesrtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
  void SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

}  // namespace fs_iclassesrtti
