/*
 * Gives objects a class identity that can be read at run time, copying by double dispatch, and a
 * link to an owner.
 */
#pragma once
// Stand-in for platform/classes/Classes.h while that header is not in the tree yet; the
// graphics header includes it only when Classes.h is missing.
#include <functional>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

using TNotifyEvent = std::function<void(TObject*)>;

class TPersistent : public TObject {
 public:
  static TClass StaticClass() {
    // Built once on first call, so every call returns the same address for the whole run.
    static const TClassInfo info{u"TPersistent", TObject::StaticClass(), nullptr};
    return &info;
  }
  TClass ClassType() const override { return StaticClass(); }
  virtual void Assign(TPersistent* source) {
    // The source does the copying, so a class supports a new target by overriding AssignTo;
    // without an override the call ends in EConvertError.
    if (source) source->AssignTo(this);
    else AssignTo(nullptr);
  }

 protected:
  virtual void AssignTo(TPersistent* dest) {
    throw EConvertError(u"Cannot assign a " + (dest ? ClassName() : String(u"nil")) + u" to a " +
                        (dest ? dest->ClassName() : String(u"nil")));
  }
};

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner) : FOwner(owner) {}
  static TClass StaticClass() {
    static const TClassInfo info{u"TComponent", TPersistent::StaticClass(), nullptr};
    return &info;
  }
  TClass ClassType() const override { return StaticClass(); }
  TComponent* Owner() const { return FOwner; }

 private:
  // Stored as given, null included; this class neither registers with the owner nor deletes it.
  TComponent* FOwner;
};
