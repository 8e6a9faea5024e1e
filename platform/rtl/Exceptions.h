#pragma once
// The exception hierarchy. Every error the system raises is an Exception carrying its
// message text; ClassName() gives the class name that scripts and messages show.
#include <exception>
#include <memory>
#include <string>

#include "platform/rtl/Types.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message) : FMessage(std::move(message)) {}
  explicit Exception(std::string_view utf8Message) : FMessage(Utf8ToString(utf8Message)) {}
  explicit Exception(const char* utf8Message) : FMessage(Utf8ToString(utf8Message)) {}
  ~Exception() override = default;

  const String& Message() const { return FMessage; }
  void SetMessage(String message) {
    FMessage = std::move(message);
    FWhat.clear();
  }
  virtual String ClassName() const { return u"Exception"; }
  // Polymorphic copy and re-raise, for code that keeps an exception and raises it later.
  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
  [[noreturn]] virtual void Raise() const { throw *this; }
  const char* what() const noexcept override;

 private:
  String FMessage;
  mutable std::string FWhat;
};

// Declares an exception class Name derived from Base with Base's constructors.
#define FENWIC_EXCEPTION(Name, Base)                                                      \
  class Name : public Base {                                                             \
   public:                                                                               \
    using Base::Base;                                                                    \
    String ClassName() const override { return u"" #Name; }                              \
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<Name>(*this); } \
    [[noreturn]] void Raise() const override { throw *this; }                            \
  }

FENWIC_EXCEPTION(EAbort, Exception);
FENWIC_EXCEPTION(EConvertError, Exception);
FENWIC_EXCEPTION(EListError, Exception);
FENWIC_EXCEPTION(EStringListError, Exception);
FENWIC_EXCEPTION(EInvalidOperation, Exception);
FENWIC_EXCEPTION(EInvalidCast, Exception);
FENWIC_EXCEPTION(EInvalidPointer, Exception);
FENWIC_EXCEPTION(EOutOfMemory, Exception);
FENWIC_EXCEPTION(EClassNotFound, Exception);
FENWIC_EXCEPTION(EComponentError, Exception);
FENWIC_EXCEPTION(EPropertyError, Exception);
FENWIC_EXCEPTION(EVariantError, Exception);
FENWIC_EXCEPTION(EOSError, Exception);
FENWIC_EXCEPTION(EInOutError, Exception);
FENWIC_EXCEPTION(EStreamError, Exception);
FENWIC_EXCEPTION(EFilerError, EStreamError);
FENWIC_EXCEPTION(EReadError, EFilerError);
FENWIC_EXCEPTION(EWriteError, EFilerError);
FENWIC_EXCEPTION(EFOpenError, EStreamError);
FENWIC_EXCEPTION(EFCreateError, EStreamError);
FENWIC_EXCEPTION(EIniFileException, Exception);
FENWIC_EXCEPTION(ERegistryException, Exception);
FENWIC_EXCEPTION(EExternal, Exception);
FENWIC_EXCEPTION(EIntError, EExternal);
FENWIC_EXCEPTION(EDivByZero, EIntError);
FENWIC_EXCEPTION(ERangeError, EIntError);
FENWIC_EXCEPTION(EIntOverflow, EIntError);
FENWIC_EXCEPTION(EMathError, EExternal);
FENWIC_EXCEPTION(EInvalidOp, EMathError);
FENWIC_EXCEPTION(EZeroDivide, EMathError);
FENWIC_EXCEPTION(EOverflow, EMathError);
FENWIC_EXCEPTION(EUnderflow, EMathError);
FENWIC_EXCEPTION(EAccessViolation, EExternal);
FENWIC_EXCEPTION(EDatabaseError, Exception);
// A masked edit's text does not fill its edit mask.
FENWIC_EXCEPTION(EDBEditError, Exception);

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();
