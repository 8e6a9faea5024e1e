/*
 * Creates automation objects by name and runs their members by name. The registry maps a
 * normalised ProgID to a factory under one mutex, and CreateOleObject wraps what the factory
 * returns in a Variant. A server object fills FMembers through DefineProperty and DefineMethod;
 * reads, calls and assignments then look the name up, check the argument count and run the stored
 * function inside Guard. When a property takes no index arguments, those given go to the default
 * member of its value, and Renamed puts the caller's member name back into errors.
 */
#include "platform/automation/ComObj.h"

#include <map>
#include <mutex>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Error texts
// ---------------------------------------------------------------------------------------------

String OleErrorText(Integer ErrorCode) {
  switch (ErrorCode) {
    case DISP_E_UNKNOWNINTERFACE: return u"Unknown interface";
    case DISP_E_MEMBERNOTFOUND: return u"Member not found";
    case DISP_E_PARAMNOTFOUND: return u"Parameter not found";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch";
    case DISP_E_UNKNOWNNAME: return u"Unknown name";
    case DISP_E_EXCEPTION: return u"Exception occurred";
    case DISP_E_BADINDEX: return u"Invalid index";
    case DISP_E_BADPARAMCOUNT: return u"Invalid number of parameters";
    case CO_E_CLASSSTRING: return u"Invalid class string";
    default: return u"Unspecified error";
  }
}

namespace {
String Hex8(Integer code) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  const uint32_t v = static_cast<uint32_t>(code);
  String s(8, u'0');
  // Fills from the right, lowest four bits first: for 0x80020003, i = 0 puts 3 in the last place
  // and i = 7 puts 8 in the first.
  for (int i = 0; i < 8; ++i) s[7 - i] = digits[(v >> (4 * i)) & 0xF];
  return s;
}
}  // namespace

String OleErrorMessage(Integer ErrorCode, const String& Member, const String& Source, const String& Description,
                       const String& HelpFile) {
  String msg = u"OLE error " + Hex8(ErrorCode) + u": " + Member + u": " + OleErrorText(ErrorCode);
  if (!Source.empty()) msg += u"\r\nSource        ::  " + Source;
  if (!Description.empty()) msg += u"\r\nDescription ::  " + Description;
  if (!HelpFile.empty()) msg += u"\r\nHelp File     ::  " + HelpFile;
  return msg;
}

// ---------------------------------------------------------------------------------------------
// The server registry
// ---------------------------------------------------------------------------------------------

namespace {
struct TRegistry {
  std::mutex Lock;
  std::map<String, TAutomationFactory> Servers;  // keyed by the upper-cased ProgID
};
// Each registry access goes through this, so " excel.application" and "Excel.Application" are one
// entry.
String Key(const String& progID) { return AnsiUpperCase(Trim(progID)); }
TRegistry& Registry() {
  // Never destroyed: objects may be created during teardown. The servers of this library
  // (the stand-in spreadsheet program) are there from the first use.
  static TRegistry* r = [] {
    // Filling needs no lock, as other threads wait until the static is initialised. The factory
    // call below must not re-enter Registry(), since recursion into a static's initialiser is
    // undefined.
    auto* reg = new TRegistry;
    reg->Servers[Key(SpreadsheetProgID)] = SpreadsheetStandInFactory();
    return reg;
  }();
  return *r;
}
}  // namespace

void RegisterAutomationServer(const String& ProgID, TAutomationFactory Factory) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Servers[Key(ProgID)] = std::move(Factory);
}

void UnregisterAutomationServer(const String& ProgID) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Servers.erase(Key(ProgID));
}

bool IsProgIDRegistered(const String& ProgID) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  return r.Servers.count(Key(ProgID)) != 0;
}

Variant CreateOleObject(const String& ClassName) {
  // The factory is copied under the lock but called after its release, so it may use the registry
  // itself; std::mutex is not recursive.
  TAutomationFactory factory;
  {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.Servers.find(Key(ClassName));
    if (it != r.Servers.end()) factory = it->second;
  }
  if (!factory) throw EOleSysError(OleErrorText(CO_E_CLASSSTRING), CO_E_CLASSSTRING);
  IDispatchObject* obj = factory();
  if (!obj) throw EOleSysError(OleErrorText(E_FAIL), E_FAIL);
  return Variant(obj);
}

// ---------------------------------------------------------------------------------------------
// TAutomationObject
// ---------------------------------------------------------------------------------------------

TAutomationObject::TAutomationObject(String ATypeName) : FTypeName(std::move(ATypeName)) {}

void TAutomationObject::DefineProperty(const String& Name, TGetter Getter, TSetter Setter, Integer MinArgs,
                                       Integer MaxArgs) {
  TMember m;
  m.Name = Name;
  m.Getter = std::move(Getter);
  m.Setter = std::move(Setter);
  m.MinArgs = MinArgs;
  // A MaxArgs below MinArgs is raised to it, so giving MinArgs = 1 alone means exactly one
  // argument.
  m.MaxArgs = std::max(MinArgs, MaxArgs);
  FMembers.push_back(std::move(m));
}

void TAutomationObject::DefineMethod(const String& Name, TMethod Method, Integer MinArgs, Integer MaxArgs) {
  TMember m;
  m.Name = Name;
  m.Method = std::move(Method);
  m.MinArgs = MinArgs;
  m.MaxArgs = std::max(MinArgs, MaxArgs);
  FMembers.push_back(std::move(m));
}

const TAutomationObject::TMember* TAutomationObject::Find(const String& Name) const {
  // An empty name stands for the default member; with none set the lookup fails. Of two members
  // with equal names the one defined first wins.
  const String& name = Name.empty() ? FDefaultMember : Name;
  if (name.empty()) return nullptr;
  for (const TMember& m : FMembers)
    if (SameText(m.Name, name)) return &m;
  return nullptr;
}

const TAutomationObject::TMember& TAutomationObject::Resolve(const String& Name) const {
  // The result points into FMembers, so defining another member while it is in use could leave it
  // dangling.
  const TMember* m = Find(Name);
  if (!m) throw EOleSysError(OleErrorMessage(DISP_E_MEMBERNOTFOUND, Name), DISP_E_MEMBERNOTFOUND);
  return *m;
}

// Runs a member's code; an error raised inside it that is not an automation error already
// becomes one that names this server and carries the error's own text.
template <class F>
auto TAutomationObject::Guard(const String& Name, F&& f) -> decltype(f()) {
  // Automation errors must be caught first, as EOleError is itself an Exception and would be
  // wrapped a second time.
  try {
    return f();
  } catch (const EOleError&) {
    throw;
  } catch (const Exception& e) {
    throw EOleException(OleErrorMessage(DISP_E_EXCEPTION, Name, FTypeName, e.Message()), DISP_E_EXCEPTION,
                        FTypeName, e.Message());
  } catch (const std::exception& e) {
    const String text = Utf8ToString(e.what());
    throw EOleException(OleErrorMessage(DISP_E_EXCEPTION, Name, FTypeName, text), DISP_E_EXCEPTION, FTypeName,
                        text);
  }
}

namespace {
// Runs a call of a value's default member on behalf of the member the caller named; its
// errors name that member.
template <class F>
auto Renamed(const String& name, F&& f) -> decltype(f()) {
  // The forwarded call uses an empty name, so its own message would name no member. EOleException
  // comes first because it derives from EOleSysError; the other order would drop source and
  // description.
  try {
    return f();
  } catch (const EOleException& e) {
    throw EOleException(OleErrorMessage(e.ErrorCode(), name, e.Source(), e.Description(), e.HelpFile()),
                        e.ErrorCode(), e.Source(), e.Description(), e.HelpFile());
  } catch (const EOleSysError& e) {
    throw EOleSysError(OleErrorMessage(e.ErrorCode(), name), e.ErrorCode());
  }
}

[[noreturn]] void BadParamCount(const String& name) {
  throw EOleSysError(OleErrorMessage(DISP_E_BADPARAMCOUNT, name), DISP_E_BADPARAMCOUNT);
}
bool Fits(Integer count, Integer minArgs, Integer maxArgs) { return count >= minArgs && count <= maxArgs; }
}  // namespace

Variant TAutomationObject::Read(const String& Name, const TVariantArgs& Args) {
  const TMember& m = Resolve(Name);
  const Integer n = static_cast<Integer>(Args.size());
  if (m.Method) {
    if (!Fits(n, m.MinArgs, m.MaxArgs)) BadParamCount(Name);
    return Guard(Name, [&] { return m.Method(Args); });
  }
  if (!m.Getter) throw EOleSysError(OleErrorMessage(DISP_E_MEMBERNOTFOUND, Name), DISP_E_MEMBERNOTFOUND);
  if (Fits(n, m.MinArgs, m.MaxArgs)) return Guard(Name, [&] { return m.Getter(Args); });
  // The count did not fit. For Sheets(1), where Sheets takes no index, the getter runs without
  // arguments and the object it returns is read with 1.
  if (m.MaxArgs == 0) {
    // Arguments for the value the property returns: its default member takes them.
    Variant value = Guard(Name, [&] { return m.Getter(TVariantArgs()); });
    // The local value holds the returned object through the nested read. A value that is no object
    // ends in the parameter count error, after the getter has run.
    if (value.BaseType() == varDispatch && value.AsDispatch())
      return Renamed(Name, [&] { return value.AsDispatch()->GetProperty(String(), Args); });
  }
  BadParamCount(Name);
}

Variant TAutomationObject::GetProperty(const String& Name, const TVariantArgs& Args) {
  // Keep this object alive while its member runs, even if the member drops the last
  // other reference to it.
  Variant self = KeepAlive();
  return Read(Name, Args);
}

Variant TAutomationObject::Invoke(const String& Name, const TVariantArgs& Args) {
  Variant self = KeepAlive();
  return Read(Name, Args);
}

void TAutomationObject::SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) {
  // m below refers into this object's own table, so the object must outlive the whole call.
  Variant self = KeepAlive();
  const TMember& m = Resolve(Name);
  const Integer n = static_cast<Integer>(Args.size());
  if (m.Method) throw EOleSysError(OleErrorMessage(DISP_E_MEMBERNOTFOUND, Name), DISP_E_MEMBERNOTFOUND);
  if (m.Setter && Fits(n, m.MinArgs, m.MaxArgs)) {
    Guard(Name, [&] { m.Setter(Args, Value); });
    return;
  }
  // An index given to a property that takes none is passed on: the property is read, then the
  // assignment goes to the default member of the object returned. This holds even when the
  // property has a setter.
  if (n > 0 && m.MaxArgs == 0 && m.Getter) {
    Variant target = Guard(Name, [&] { return m.Getter(TVariantArgs()); });
    if (target.BaseType() == varDispatch && target.AsDispatch()) {
      Renamed(Name, [&] { target.AsDispatch()->SetProperty(String(), Args, Value); });
      return;
    }
  }
  // A missing setter is reported before a wrong count, so a read-only property that could not
  // forward gives "Member not found".
  if (!m.Setter) throw EOleSysError(OleErrorMessage(DISP_E_MEMBERNOTFOUND, Name), DISP_E_MEMBERNOTFOUND);
  BadParamCount(Name);
}
