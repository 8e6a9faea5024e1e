#pragma once
// Late-bound automation.
//
// Automation servers live in this process: a server registers a factory under its ProgID
// ("Excel.Application"), CreateOleObject makes a new object through it and returns it in a
// Variant (varDispatch); callers then reach its members by name through the Variant's
// late-bound calls (VarDispGet, VarDispPut, VarDispInvoke).
//
// TAutomationObject is the base of server objects: it keeps a table of named members
// (properties with optional index arguments, methods), matches names ignoring case as
// automation does, and reports failures with the automation error codes:
//   "OLE error 80020003: Foo: Member not found"
// (the code as eight hexadecimal digits, the member name, the code's text and, for an error
// raised inside a member, "\r\nSource        ::  " with the server's name and
// "\r\nDescription ::  " with the error's message).
#include <functional>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// Automation error codes (HRESULT values).
inline constexpr Integer DISP_E_UNKNOWNINTERFACE = static_cast<Integer>(0x80020001u);
inline constexpr Integer DISP_E_MEMBERNOTFOUND = static_cast<Integer>(0x80020003u);
inline constexpr Integer DISP_E_PARAMNOTFOUND = static_cast<Integer>(0x80020004u);
inline constexpr Integer DISP_E_TYPEMISMATCH = static_cast<Integer>(0x80020005u);
inline constexpr Integer DISP_E_UNKNOWNNAME = static_cast<Integer>(0x80020006u);
inline constexpr Integer DISP_E_EXCEPTION = static_cast<Integer>(0x80020009u);
inline constexpr Integer DISP_E_BADINDEX = static_cast<Integer>(0x8002000Bu);
inline constexpr Integer DISP_E_BADPARAMCOUNT = static_cast<Integer>(0x8002000Eu);
inline constexpr Integer CO_E_CLASSSTRING = static_cast<Integer>(0x800401F3u);
inline constexpr Integer E_FAIL = static_cast<Integer>(0x80004005u);

FENWIC_EXCEPTION(EOleError, Exception);

// An automation failure with its error code.
class EOleSysError : public EOleError {
 public:
  EOleSysError(String message, Integer errorCode) : EOleError(std::move(message)), FErrorCode(errorCode) {}
  String ClassName() const override { return u"EOleSysError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EOleSysError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  Integer ErrorCode() const { return FErrorCode; }

 private:
  Integer FErrorCode;
};

// An error raised inside a server's member (DISP_E_EXCEPTION), with the server's name and
// the error's own text.
class EOleException : public EOleSysError {
 public:
  EOleException(String message, Integer errorCode, String source, String description, String helpFile = String())
      : EOleSysError(std::move(message), errorCode),
        FSource(std::move(source)),
        FDescription(std::move(description)),
        FHelpFile(std::move(helpFile)) {}
  String ClassName() const override { return u"EOleException"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EOleException>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  const String& Source() const { return FSource; }
  const String& Description() const { return FDescription; }
  const String& HelpFile() const { return FHelpFile; }

 private:
  String FSource;
  String FDescription;
  String FHelpFile;
};

// The text of an automation error code ("Member not found"); "Unspecified error" for codes
// without a text of their own.
String OleErrorText(Integer ErrorCode);
// "OLE error XXXXXXXX: Member: text" followed by the non-empty exception information lines.
String OleErrorMessage(Integer ErrorCode, const String& Member, const String& Source = String(),
                       const String& Description = String(), const String& HelpFile = String());

// --- the server registry ---

// Makes a new object of a server; the returned object is not referenced yet (the Variant
// that CreateOleObject returns takes the first reference).
using TAutomationFactory = std::function<IDispatchObject*()>;

// Registers (or replaces) the server of a ProgID; ProgIDs are compared ignoring case.
void RegisterAutomationServer(const String& ProgID, TAutomationFactory Factory);
void UnregisterAutomationServer(const String& ProgID);
// True when a server is registered under the ProgID.
bool IsProgIDRegistered(const String& ProgID);
// A new object of the server registered under ClassName; an unknown name raises
// EOleSysError "Invalid class string".
Variant CreateOleObject(const String& ClassName);

// --- the base of server objects ---

class TAutomationObject : public IDispatchObject {
 public:
  using TGetter = std::function<Variant(const TVariantArgs& Args)>;
  using TSetter = std::function<void(const TVariantArgs& Args, const Variant& Value)>;
  using TMethod = std::function<Variant(const TVariantArgs& Args)>;

  // TypeName names the object in messages and as the Source of errors raised by members.
  explicit TAutomationObject(String ATypeName);
  ~TAutomationObject() override = default;

  // A property read, or a method call (as automation callers that do not know the member's
  // kind ask). Index arguments beyond those a property takes go to the default member of
  // the value it returns, so Sheets(1) reads Sheets and then its default member with 1.
  Variant GetProperty(const String& Name, const TVariantArgs& Args) override;
  void SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) override;
  Variant Invoke(const String& Name, const TVariantArgs& Args) override;
  String TypeName() const override { return FTypeName; }

  // A new reference to this object in a Variant.
  Variant AsVariant() { return Variant(static_cast<IDispatchObject*>(this)); }

 protected:
  // A property with MinArgs .. MaxArgs index arguments; without Getter it is write-only,
  // without Setter read-only.
  void DefineProperty(const String& Name, TGetter Getter, TSetter Setter = nullptr, Integer MinArgs = 0,
                      Integer MaxArgs = 0);
  // A method taking MinArgs .. MaxArgs arguments; its result may be Empty.
  void DefineMethod(const String& Name, TMethod Method, Integer MinArgs = 0, Integer MaxArgs = 0);
  // The member used when the object itself is called with arguments (its value member).
  void SetDefaultMember(const String& Name) { FDefaultMember = Name; }

 private:
  struct TMember {
    String Name;
    TGetter Getter;
    TSetter Setter;
    TMethod Method;
    Integer MinArgs = 0;
    Integer MaxArgs = 0;
  };
  // A reference that keeps the object alive during a call (none while nothing refers to it).
  Variant KeepAlive() { return RefCount() > 0 ? AsVariant() : Variant(); }
  const TMember* Find(const String& Name) const;
  const TMember& Resolve(const String& Name) const;
  Variant Read(const String& Name, const TVariantArgs& Args);
  template <class F>
  auto Guard(const String& Name, F&& f) -> decltype(f());

  String FTypeName;
  String FDefaultMember;
  std::vector<TMember> FMembers;
};
