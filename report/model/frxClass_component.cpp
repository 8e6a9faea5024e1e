// The component tree: creation, parent and children, geometry, fonts, names, differences,
// alignment of child views, datasets by name; the printing hooks of report components.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/classes/NameTable.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_attrs.h"
#include "report/model/frxClass_bulk.h"
#include "report/model/frxGeometryStamp.h"
#include "report/model/frxRes.h"
#include "report/model/frxXML.h"

FENWIC_IMPLEMENT_CLASS(TfrxComponent, TComponent)
FENWIC_PUBLISHED(TfrxReportComponent, TfrxComponent) {
  P.Prop(u"Description", &TfrxComponent::Description, &TfrxComponent::SetDescription);
}

namespace {

using frxattrs::AddAttr;
using frxattrs::BoolText;

// Set while DesignCreate constructs an object, so the constructor marks it designing first.
thread_local bool gDesignCreating = false;

// The framework owner of a new object: the owner's report for a report object.
TComponent* FrameworkOwner(TComponent* AOwner) {
  if (TfrxComponent* c = ObjectAs<TfrxComponent>(AOwner)) return c->Report();
  return AOwner;
}

bool AsciiSameText(const String& A, const String& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    Char a = A[i], b = B[i];
    if (a >= u'a' && a <= u'z') a = Char(a - 32);
    if (b >= u'a' && b <= u'z') b = Char(b - 32);
    if (a != b) return false;
  }
  return true;
}


}  // namespace

// ---------------------------------------------------------------------------------------
// The report's index of names

namespace {

// Stems of generated names ignoring ASCII case; looked up by views of longer names too.
struct TFoldedHash {
  using is_transparent = void;
  size_t operator()(StringView s) const noexcept { return FoldedNameHash(s); }
};
struct TFoldedEqual {
  using is_transparent = void;
  bool operator()(StringView a, StringView b) const noexcept { return FoldedNameEqual(a, b); }
};

const String& ObjectName(const TfrxComponent* c) { return c->Name(); }

}  // namespace

// The objects reachable from a report through Objects, by name (ignoring ASCII case), so
// that the duplicate check of a rename and CreateUniqueName need not walk the report.
// The list notifies every addition and removal and the name setter every rename, so the
// index follows the tree. While it is live, every object below the report is in it exactly
// once; a tree it cannot follow (an object reached twice, a report inside the tree) turns
// it off: it then holds nothing, and look-ups walk the tree (trying the index again first).
struct TfrxNameIndex {
  explicit TfrxNameIndex(TfrxComponent* ARoot) : Root(ARoot) {}
  ~TfrxNameIndex() { TurnOff(); }

  TfrxComponent* Root;
  bool Live = false;
  TNameTable<TfrxComponent, &ObjectName> Names;
  // For a BaseName: every BaseName + n with 1 <= n < the value is known to be taken.
  std::unordered_map<String, Integer, TFoldedHash, TFoldedEqual> NextFree;
  // The NextFree entry of the stem last asked for by NextFreeOf (an entry keeps its place
  // until NextFree is emptied, which drops this too), and how often NextFree was emptied.
  String LastStem;
  Integer* LastNext = nullptr;
  unsigned Emptied = 0;
  TfrxComponent* First = nullptr;  // the objects held, linked through FIndexPrev/Next
  // The objects still to visit in AddTree and RemoveTree, kept to spare an allocation per
  // call (neither calls the other nor itself).
  std::vector<TfrxComponent*> Pending;

  static TfrxNameIndex* Of(TfrxComponent* c) {
    if (c->FNameIndex) return c->FNameIndex.get();
    return c->FIndexRoot ? c->FIndexRoot->FNameIndex.get() : nullptr;
  }

  bool Has(StringView Name) const { return Names.Has(Name); }
  bool HasOther(StringView Name, const TfrxComponent* Self) const { return Names.HasOther(Name, Self); }

  // Fills the index from the tree; false (and off) when the tree cannot be indexed.
  bool Build() {
    if (Live) return true;
    Live = true;
    for (Integer i = 0; i < Root->FObjects.Count() && Live; ++i)
      AddTree(static_cast<TfrxComponent*>(Root->FObjects->Items(i)));
    return Live;
  }

  void TurnOff() {
    while (First) Unlink(First);
    Names.Clear();
    ForgetNextFree();
    Live = false;
  }

  // The NextFree entry of Stem, made (at 1) when there is none; a designer names objects of
  // one class in a row, so the entry of the last stem is kept at hand.
  Integer& NextFreeOf(const String& Stem) {
    if (LastNext && Stem == LastStem) return *LastNext;
    LastNext = &NextFree.try_emplace(Stem, 1).first->second;
    LastStem = Stem;
    return *LastNext;
  }

  void ForgetNextFree() {
    NextFree.clear();
    LastNext = nullptr;
    ++Emptied;
  }

  // C and its descendants joined the tree.
  void AddTree(TfrxComponent* C) {
    std::vector<TfrxComponent*>& stack = Pending;
    stack.assign(1, C);
    while (!stack.empty() && Live) {
      TfrxComponent* d = stack.back();
      stack.pop_back();
      if (d->FIndexRoot || d->FNameIndex || d->FIsReport) {
        // Reached twice (here or from another report), or a report inside the tree.
        if (d->FIndexRoot && d->FIndexRoot != Root) d->FIndexRoot->FNameIndex->TurnOff();
        TurnOff();
        return;
      }
      Link(d);
      Names.Add(d, d->Name());
      for (Integer i = d->FObjects.Count() - 1; i >= 0; --i)
        stack.push_back(static_cast<TfrxComponent*>(d->FObjects->Items(i)));
    }
  }

  // C and its descendants left the tree.
  void RemoveTree(TfrxComponent* C) {
    // A report being destroyed lets go of all its objects: the names are forgotten at once
    // (the index is off from here) and the objects are only unlinked.
    const bool all = Root->ComponentState().Contains(csDestroying);
    if (all && Live) {
      Names.Clear();
      ForgetNextFree();
      Live = false;
    }
    std::vector<TfrxComponent*>& stack = Pending;
    stack.assign(1, C);
    while (!stack.empty()) {
      TfrxComponent* d = stack.back();
      stack.pop_back();
      if (d->FIndexRoot != Root) continue;
      if (all)
        Unlink(d);
      else
        Drop(d);
      for (Integer i = 0; i < d->FObjects.Count(); ++i)
        stack.push_back(static_cast<TfrxComponent*>(d->FObjects->Items(i)));
    }
  }

  // One object leaves the index.
  void Drop(TfrxComponent* d) {
    DropName(d, d->Name());
    Unlink(d);
  }

  // A rename: out under the old name before, in under the new one after.
  void Renaming(TfrxComponent* d) { DropName(d, d->Name()); }
  void Renamed(TfrxComponent* d) { Names.Add(d, d->Name()); }

 private:
  void Link(TfrxComponent* d) {
    d->FIndexRoot = Root;
    d->FIndexPrev = nullptr;
    d->FIndexNext = First;
    if (First) First->FIndexPrev = d;
    First = d;
  }
  void Unlink(TfrxComponent* d) {
    if (d->FIndexPrev) d->FIndexPrev->FIndexNext = d->FIndexNext;
    else First = d->FIndexNext;
    if (d->FIndexNext) d->FIndexNext->FIndexPrev = d->FIndexPrev;
    d->FIndexRoot = d->FIndexPrev = d->FIndexNext = nullptr;
  }

  void DropName(TfrxComponent* d, const String& Name) {
    if (Name.empty()) return;
    Names.Drop(d, Name);
    NameFreed(Name);
  }

  // A name BaseName + n is free again: generated names may take n again.
  void NameFreed(const String& Name) {
    if (NextFree.empty()) return;
    size_t digits = Name.size();
    while (digits > 0 && Name[digits - 1] >= u'0' && Name[digits - 1] <= u'9') --digits;
    for (size_t cut = digits; cut < Name.size(); ++cut) {
      if (Name[cut] == u'0' || Name.size() - cut > 9) continue;
      auto it = NextFree.find(StringView(Name).substr(0, cut));
      if (it == NextFree.end()) continue;
      Integer v = 0;
      for (size_t i = cut; i < Name.size(); ++i) v = v * 10 + (Name[i] - u'0');
      if (v < it->second) it->second = v;
    }
  }
};

// The children list of a report object: counts every change in the tree stamp and tells the
// report's name index of it.
class TfrxChildList : public TList {
 public:
  explicit TfrxChildList(TfrxComponent* AOwner) : FOwner(AOwner) {}

 protected:
  void Notify(void* Ptr, TListNotification Action) override {
    frxTreeChanged();
    TfrxNameIndex* ix = TfrxNameIndex::Of(FOwner);
    if (!ix || !ix->Live) return;
    auto* c = static_cast<TfrxComponent*>(Ptr);
    if (Action == lnAdded)
      ix->AddTree(c);
    else
      ix->RemoveTree(c);
  }

 private:
  TfrxComponent* FOwner;
};

TList* TfrxChildren::Make() const {
  FList = std::make_unique<TfrxChildList>(FOwner);
  return FList.get();
}

[[noreturn]] void frxAbstractError(const TObject* Obj, const char* Operation) {
  throw EAbstractError(u"Abstract error: " + (Obj ? Obj->ClassName() : String(u"nil")) + u"." +
                       Utf8ToString(Operation));
}

Extended RoundTo8Digits(Extended X) {
  if (!std::isfinite(static_cast<double>(X))) return X;
  return std::round(X * 1e8L) / 1e8L;
}


Integer PackShiftState(TShiftState Shift) { return static_cast<Integer>(Shift.Bits() & 0xFF); }

Extended frxCheckFinite(Extended X) {
  if (!std::isfinite(static_cast<double>(X))) RaiseInvalidOp();
  return X;
}

Integer frxRound(Extended X) {
  if (!std::isfinite(static_cast<double>(X))) return 0;
  if (X > 2147483647.0L) return 2147483647;
  if (X < -2147483648.0L) return -2147483647 - 1;
  // Round's halves to even without its range checks and floating-point remainder (views
  // round several coordinates each time they are drawn): the conversion in the current
  // rounding mode lands within 1 of X, and in this range the difference is exact, so the
  // correction gives halves to even in any mode.
  Int64 r = std::llrint(X);
  const Extended d = X - static_cast<Extended>(r);
  if (d > 0.5L || (d == 0.5L && (r & 1) != 0)) ++r;
  else if (d < -0.5L || (d == -0.5L && (r & 1) != 0)) --r;
  return static_cast<Integer>(r);
}

// ---------------------------------------------------------------------------------------
// TfrxComponent

TfrxComponent::TfrxComponent(TComponent* AOwner) : TComponent(FrameworkOwner(AOwner)) {
  FIsDesigning = gDesignCreating;
  FComponentStyle = {csPreviewVisible};
  FVisible = true;
  FParentFont = true;
  if (TfrxComponent* p = ObjectAs<TfrxComponent>(AOwner)) SetParent(p);
}

TfrxComponent::~TfrxComponent() {
  frxObjectFreed();
  SetParent(nullptr);
  // Still held by a report's index only when a list other than its parent's held it.
  if (FIndexRoot) FIndexRoot->FNameIndex->RemoveTree(this);
  if (TList* children = FObjects.IfMade()) {
    Clear();
    // Inherited children survive Clear; they stay with their owner but lose this parent.
    for (Integer i = 0; i < children->Count(); ++i) static_cast<TfrxComponent*>(children->Items(i))->FParent = nullptr;
    children->Clear();
  }
  FNameIndex.reset();
  if (TFont* f = FFont.IfMade()) f->OnChange = nullptr;
}

TFont* TfrxComponentFont::Make() const {
  FFont = std::make_unique<TFont>();
  FFont->SetPixelsPerInch(96);
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
  FFont->SetColor(clBlack);
  FFont->SetCharset(DEFAULT_CHARSET);
  TfrxComponent* owner = FOwner;
  FFont->OnChange = [owner](TObject* Sender) { owner->FontChanged(Sender); };
  return FFont.get();
}

TfrxComponent* TfrxComponent::DesignCreate(TClass Cls, TComponent* AOwner, Word Flags) {
  if (!Cls || !Cls->InheritsFrom(TfrxComponent::StaticClass()))
    throw EInvalidOperation(u"DesignCreate needs a report object class");
  gDesignCreating = true;
  TObject* obj = nullptr;
  try {
    obj = Cls->Create(AOwner);
  } catch (...) {
    gDesignCreating = false;
    throw;
  }
  gDesignCreating = false;
  auto* c = static_cast<TfrxComponent*>(obj);
  c->DesignCreated(Flags);
  return c;
}

String TfrxComponent::GetDescription() const { return ClassName(); }

namespace {
// BaseName without a copy.
const String& StemOf(const TfrxComponent* C) {
  if (const String& stored = C->StoredBaseName(); !stored.empty()) return stored;
  // The class name without its first "Tfrx" and then without its first "View" ("Control"
  // for dialog controls); made once per class (the designer names every new object so).
  thread_local std::unordered_map<TClass, String> bases;
  auto [it, added] = bases.try_emplace(C->ClassType());
  if (added) {
    String n = C->ClassName();
    auto cut = [&n](StringView part) {
      size_t at = n.find(part);
      if (at != String::npos) n.erase(at, part.size());
    };
    cut(u"Tfrx");
    cut(C->Is<TfrxDialogControl>() ? StringView(u"Control") : StringView(u"View"));
    it->second = std::move(n);
  }
  return it->second;
}
}  // namespace

String TfrxComponent::BaseName() const { return StemOf(this); }

bool TfrxComponent::IsAncestor() const { return FAncestor || ComponentState().Contains(csAncestor); }
bool TfrxComponent::IsLoading() const { return FIsLoading || ComponentState().Contains(csLoading); }

namespace {

void MarkFreed(const TfrxComponent* C, std::vector<const TComponent*>& Going);

// What Clear of C frees: the children that are not inherited, and what the inherited ones'
// Clear frees.
void MarkCleared(const TfrxComponent* C, std::vector<const TComponent*>& Going) {
  const TList* l = C->ChildrenIfAny();
  if (!l) return;
  for (Integer i = 0; i < l->Count(); ++i) {
    auto* c = static_cast<const TfrxComponent*>(l->Items(i));
    if (c->ComponentState().Contains(csAncestor))
      MarkCleared(c, Going);
    else
      MarkFreed(c, Going);
  }
}

// C and what its destructor's Clear frees.
void MarkFreed(const TfrxComponent* C, std::vector<const TComponent*>& Going) {
  Going.push_back(C);
  MarkCleared(C, Going);
}

void SortUnique(std::vector<const TComponent*>& V) {
  std::sort(V.begin(), V.end());
  V.erase(std::unique(V.begin(), V.end()), V.end());
}

}  // namespace

bool TfrxReport::FreesInBulk(const TComponent* C) const { return FBulkFree && FBulkFree->IsGoing(C); }

bool frxDropInBulk(const TComponent* Self, const TComponent* Ref) {
  const TComponent* owner = Self->Owner();
  if (!owner) return false;
  if (owner->ComponentState().Contains(csDestroying)) return true;
  const TfrxReport* r = ObjectAs<TfrxReport>(const_cast<TComponent*>(owner));
  return r && r->FreesInBulk(Ref);
}

void TfrxComponent::Clear() {
  if (FObjects.Count() == 0) return;
  // The report that owns the objects frees them together. A Clear inside one (a freed
  // object clearing its children) joins it: what it frees was marked with the rest, and an
  // object freed unmarked is taken out of the staying ones when its removal is announced.
  TfrxReport* report = ObjectAs<TfrxReport>(this);
  if (!report) report = ObjectAs<TfrxReport>(Owner());
  std::optional<TfrxReport::TBulkFree> bulk;
  struct TEnd {
    TfrxReport* R = nullptr;
    ~TEnd() {
      if (R) R->FBulkFree = nullptr;
    }
  } end;
  // (A report being destroyed tells nobody of the removals and needs no list.)
  if (report && report->ComponentState().Contains(csDestroying)) {
  } else if (report && !report->FBulkFree) {
    bulk.emplace();
    MarkCleared(this, bulk->Going);
    SortUnique(bulk->Going);
    for (Integer k = 0; k < report->ComponentCount(); ++k)
      if (TComponent* c = report->Components(k); !bulk->IsGoing(c)) bulk->Staying.push_back(c);
    report->FBulkFree = &*bulk;
    end.R = report;
  }
  // The children go in their order. Each one leaves the list on its way out, which costs
  // nothing when it is the list's last item and moves every item after it otherwise: so the
  // list is turned round first (the next child to go is its last item), and the inherited
  // children, which stay, are turned back at the end.
  TList* list = FObjects.get();
  auto turnRound = [list] {
    for (Integer a = 0, b = list->Count() - 1; a < b; ++a, --b) list->Exchange(a, b);
  };
  turnRound();
  Integer i = list->Count() - 1;
  while (i >= 0) {
    // A child's destructor may have taken other children with it.
    i = std::min(i, list->Count() - 1);
    if (i < 0) break;
    auto* c = static_cast<TfrxComponent*>(list->Items(i));
    if (c->ComponentState().Contains(csAncestor)) {
      c->Clear();
    } else {
      delete c;  // leaves the list through its destructor
      if (i < list->Count() && list->Items(i) == c) list->Delete(i);
    }
    --i;
  }
  turnRound();
}

void TfrxComponent::SetParent(TfrxComponent* AParent) {
  for (TfrxComponent* p = AParent; p; p = p->FParent)
    if (p == this)
      throw EInvalidOperation(u"A report object cannot be the parent of itself or of its ancestor (" + Name() +
                              u")");
  if (AParent != FParent) {
    if (FParent) {
      // The child leaving is most often the last one (just made, or its parent clearing).
      TList* siblings = FParent->FObjects.get();
      const Integer last = siblings->Count() - 1;
      if (last >= 0 && siblings->Items(last) == this) siblings->Delete(last);
      else siblings->Remove(this);
    }
    if (AParent) AParent->FObjects->Add(this);
    frxGeometryChanged();
  }
  FParent = AParent;
  if (FParent) SetParentFont(FParentFont);
}

void TfrxComponent::SetParentComponent(TComponent* Value) {
  if (TfrxComponent* p = ObjectAs<TfrxComponent>(Value)) SetParent(p);
}

void TfrxComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (Integer i = 0; i < FObjects.Count(); ++i) Proc(static_cast<TComponent*>(FObjects->Items(i)));
}

void TfrxComponent::CollectAll(TList* List) const {
  for (Integer i = 0; i < FObjects.Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(FObjects->Items(i));
    List->Add(c);
    c->CollectAll(List);
  }
}

TList* TfrxComponent::AllObjects() const {
  // Made on first use: most objects are never asked for it.
  if (!FAllObjects) FAllObjects = std::make_unique<TList>();
  FAllObjects->Clear();
  CollectAll(FAllObjects.get());
  return FAllObjects.get();
}

namespace {
// The pre-order walk of FindObject without building the flat list.
TfrxComponent* FindIn(const TList* Objects, const String& AName) {
  for (Integer i = 0; i < Objects->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(Objects->Items(i));
    if (AsciiSameText(c->Name(), AName)) return c;
    if (const TList* l = c->ChildrenIfAny())
      if (TfrxComponent* r = FindIn(l, AName)) return r;
  }
  return nullptr;
}
}  // namespace

TfrxComponent* TfrxComponent::FindObject(const String& AName) const {
  const TList* l = ChildrenIfAny();
  return l ? FindIn(l, AName) : nullptr;
}

TfrxPage* TfrxComponent::Page() const {
  for (const TfrxComponent* c = this; c; c = c->FParent)
    if (c->Is<TfrxPage>()) return const_cast<TfrxPage*>(static_cast<const TfrxPage*>(c));
  return nullptr;
}

TfrxReport* TfrxComponent::Report() const {
  for (const TfrxComponent* c = this; c; c = c->FParent)
    if (c->FIsReport) return const_cast<TfrxReport*>(static_cast<const TfrxReport*>(c));
  return nullptr;
}

// --- geometry

namespace {
// Setting a value equal to the present one (zero of the same sign) changes nothing.
bool SameGeometry(Extended Old, Extended New) { return Old == New && std::signbit(Old) == std::signbit(New); }
}  // namespace

void TfrxComponent::SetLeft(Extended Value) {
  frxCheckFinite(Value);
  if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
  if (!SameGeometry(FLeft, Value)) frxGeometryChanged();
  FLeft = Value;
}

void TfrxComponent::SetTop(Extended Value) {
  frxCheckFinite(Value);
  if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
  if (!SameGeometry(FTop, Value)) frxGeometryChanged();
  FTop = Value;
}

void TfrxComponent::SetWidth(Extended Value) {
  frxCheckFinite(Value);
  if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
  if (!SameGeometry(FWidth, Value)) frxGeometryChanged();
  FWidth = Value;
}

void TfrxComponent::SetHeight(Extended Value) {
  frxCheckFinite(Value);
  if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
  if (!SameGeometry(FHeight, Value)) frxGeometryChanged();
  FHeight = Value;
}

void TfrxComponent::SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight) {
  SetLeft(ALeft);
  SetTop(ATop);
  SetWidth(AWidth);
  SetHeight(AHeight);
}

Extended TfrxComponent::AbsLeft() const {
  Extended r = FLeft;
  for (const TfrxComponent* p = FParent; p && !p->Is<TfrxDialogPage>(); p = p->FParent) r += p->FLeft;
  return r;
}

Extended TfrxComponent::AbsTop() const {
  Extended r = FTop;
  for (const TfrxComponent* p = FParent; p && !p->Is<TfrxDialogPage>(); p = p->FParent) r += p->FTop;
  return r;
}

void TfrxComponent::SetVisible(bool Value) {
  if (FVisible != Value) frxGeometryChanged();
  FVisible = Value;
}

// --- fonts

void TfrxComponent::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FParentFont = false;
}

void TfrxComponent::SetParentFont(bool Value) {
  // Two fonts not yet made are both the default: copying one into a childless object would
  // change nothing, so neither is made for it.
  if (Value && FParent && (FFont.IfMade() || FParent->FFont.IfMade() || FObjects.Count() > 0))
    SetFont(FParent->Font());
  FParentFont = Value;
}

void TfrxComponent::FontChanged(TObject* Sender) {
  FParentFont = false;
  for (Integer i = 0; i < FObjects.Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(FObjects->Items(i));
    if (c->ParentFont()) c->SetParentFont(true);
  }
}

// --- names

TfrxNameIndex* TfrxComponent::UsableNameIndex() {
  if (!FNameIndex) FNameIndex = std::make_unique<TfrxNameIndex>(this);
  return FNameIndex->Build() ? FNameIndex.get() : nullptr;
}

void TfrxComponent::ChangeName(const String& NewName) {
  TfrxNameIndex* ix = FIndexRoot ? FIndexRoot->FNameIndex.get() : nullptr;
  if (ix) ix->Renaming(this);
  frxTreeChanged();
  TComponent::ChangeName(NewName);
  if (ix) ix->Renamed(this);
}

void TfrxComponent::SetName(const String& NewName) {
  if (AsciiSameText(NewName, Name())) return;
  TfrxReport* r = Report();
  if (!NewName.empty() && r) {
    bool taken;
    if (AsciiSameText(r->Name(), NewName))
      taken = r != this;
    else if (TfrxNameIndex* ix = r->UsableNameIndex())
      taken = ix->HasOther(NewName, this);
    else {
      TfrxComponent* found = r->FindObject(NewName);
      taken = found && found != this;
    }
    if (taken) throw EDuplicateName(GetResourceTable()->Get(u"prDupl"));
    if (IsAncestor()) {
      String text = GetResourceTable()->Get(u"clCantRen");
      if (Pos(u"%", text) > 0) text = Format(text, {Name()});
      throw Exception(text);
    }
  }
  TComponent::SetName(NewName);
}

void TfrxComponent::CreateUniqueName() {
  const String& base = StemOf(this);
  if (TfrxReport* r = Report())
    if (TfrxNameIndex* ix = r->UsableNameIndex()) {
      // The first free number, from the one known to be free at most.
      Integer* next = &ix->NextFreeOf(base);
      Integer k = *next;
      String name = base + IntToStr(k);
      while (ix->Has(name)) {
        name.resize(base.size());
        name += IntToStr(++k);
      }
      *next = k;
      const unsigned emptied = ix->Emptied;
      SetName(name);
      // The name is now taken too (unless the rename was refused or changed the index, or
      // the number was given back meanwhile).
      if (ix->Live && ix->Emptied == emptied && *next == k && FIndexRoot == r && AsciiSameText(Name(), name))
        *next = k + 1;
      return;
    }
  const TfrxComponent* scope = Report();
  if (!scope) scope = FParent ? FParent : this;
  // Marks the numbers n for which a name BaseName + n (n in its plain decimal form) exists.
  std::vector<bool> used;
  std::vector<const TList*> stack;
  if (const TList* l = scope->ChildrenIfAny()) stack.push_back(l);
  Integer total = 0;
  std::vector<const TfrxComponent*> all;
  while (!stack.empty()) {
    const TList* l = stack.back();
    stack.pop_back();
    for (Integer i = 0; i < l->Count(); ++i) {
      auto* c = static_cast<const TfrxComponent*>(l->Items(i));
      all.push_back(c);
      if (const TList* cl = c->ChildrenIfAny()) stack.push_back(cl);
    }
  }
  total = static_cast<Integer>(all.size());
  used.assign(static_cast<size_t>(total) + 2, false);
  for (const TfrxComponent* c : all) {
    const String& n = c->Name();
    if (n.size() <= base.size() || n.size() - base.size() > 10) continue;
    if (!AsciiSameText(n.substr(0, base.size()), base)) continue;
    if (n[base.size()] == u'0') continue;  // "Memo01" is not the name "Memo1"
    Int64 v = 0;
    bool digits = true;
    for (size_t i = base.size(); i < n.size(); ++i) {
      if (n[i] < u'0' || n[i] > u'9') {
        digits = false;
        break;
      }
      v = v * 10 + (n[i] - u'0');
    }
    if (digits && v >= 1 && v < static_cast<Int64>(used.size())) used[static_cast<size_t>(v)] = true;
  }
  Integer k = 1;
  while (k < static_cast<Integer>(used.size()) && used[static_cast<size_t>(k)]) ++k;
  SetName(base + IntToStr(k));
}

const String* TfrxComponent::SharedAliasName() const {
  if (!FRareTexts) return nullptr;
  TfrxRareTexts& t = *FRareTexts;
  const String& alias = t.AliasName;
  if (!t.AliasShared || !SameStr(*t.AliasShared, alias)) t.AliasShared = TfrxXMLName::SharedCopy(alias);
  return t.AliasShared;
}

// --- differences

namespace {
// The room of the last difference text given back, taken by the next one: the objects of a
// prepared page are compared with their templates one after the other.
thread_local String tDiffRoom;
}  // namespace

void TfrxComponent::KeepDiffRoom(String&& Text) {
  if (Text.capacity() <= 4096) tDiffRoom = std::move(Text);
}

String TfrxComponent::Diff(TfrxComponent* AComponent) {
  String s = std::move(tDiffRoom);
  s.clear();
  // Room for the usual differences of a prepared object (a position and a text), so that
  // the text is not moved again and again as it grows.
  s.reserve(96);
  AddBoundsDiff(s, FLeft, FTop, FWidth, FHeight, DiffsTopAlways(), DiffsNoWidth(), AComponent);
  AddStateDiff(s, AComponent);
  return s;
}

bool TfrxComponent::DiffsTopAlways() const { return Is<TfrxBand>(); }

bool TfrxComponent::DiffsNoWidth() const {
  const auto* memo = ObjectAs<TfrxCustomMemoView>(const_cast<TfrxComponent*>(this));
  return memo && memo->AutoWidth();
}

void TfrxComponent::AddBoundsDiff(String& S, Extended L, Extended T, Extended W, Extended H, bool Band,
                                  bool AutoWidth, const TfrxComponent* AComponent) {
  if (FloatsDiffer(L, AComponent->FLeft)) AddAttr(S, u"l", FloatToStr(L));
  if (Band || FloatsDiffer(T, AComponent->FTop)) AddAttr(S, u"t", FloatToStr(T));
  if (!AutoWidth && FloatsDiffer(W, AComponent->FWidth)) AddAttr(S, u"w", FloatToStr(W));
  if (FloatsDiffer(H, AComponent->FHeight)) AddAttr(S, u"h", FloatToStr(H));
}

void TfrxComponent::AddStateDiff(String& S, const TfrxComponent* AComponent) const {
  if (FVisible != AComponent->FVisible) AddAttr(S, u"Visible", BoolText(FVisible));
  if (!FParentFont) {
    TFont* a = FFont.get();
    TFont* b = AComponent->FFont.get();
    if (a->Name() != b->Name()) AddAttr(S, u"Font.Name", EscapeXMLText(a->Name()));
    if (a->Size() != b->Size()) AddAttr(S, u"Font.Size", IntToStr(a->Size()));
    if (a->Color() != b->Color()) AddAttr(S, u"Font.Color", IntToStr(a->Color()));
    if (a->Style().Bits() != b->Style().Bits()) AddAttr(S, u"Font.Style", IntToStr(Int64(a->Style().Bits())));
    if (a->Charset() != b->Charset()) AddAttr(S, u"Font.Charset", IntToStr(a->Charset()));
  }
  if (FParentFont != AComponent->FParentFont) AddAttr(S, u"ParentFont", BoolText(FParentFont));
  if (Tag() != AComponent->Tag()) AddAttr(S, u"Tag", IntToStr(Tag()));
}

// --- alignment

void TfrxComponent::AlignChildren() {
  // Most objects have no aligned child: then nothing below moves.
  bool aligned = false;
  for (Integer i = 0; i < FObjects.Count() && !aligned; ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FObjects->Items(i)));
    aligned = v && v->Align() != baNone;
  }
  if (!aligned) return;
  struct Entry {
    String Key;
    TfrxView* View;
  };
  std::vector<Entry> sorted;
  std::vector<TfrxView*> inOrder;
  for (Integer i = 0; i < FObjects.Count(); ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FObjects->Items(i)));
    if (!v) continue;
    inOrder.push_back(v);
    String key = v->Left() >= 0 ? u"1" + Format(u"%9.2f", {v->Left()})
                                : u"0" + Format(u"%9.2f", {-v->Left()});
    sorted.push_back({key, v});
  }
  // The string list's text comparison (ignoring case), equal keys keep their order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return CompareText(a.Key, b.Key) < 0; });
  auto overlapsY = [](TfrxView* a, TfrxView* b) {
    return !(a->AbsTop() >= b->AbsTop() + b->Height() - 0.0001L || b->AbsTop() >= a->AbsTop() + a->Height() - 0.0001L);
  };
  const Integer n = static_cast<Integer>(sorted.size());
  // Left pass.
  for (Integer i = 0; i < n; ++i) {
    TfrxView* v = sorted[i].View;
    if (v->Align() != baLeft && v->Align() != baWidth) continue;
    TfrxView* found = nullptr;
    for (Integer j = i - 1; j >= 0; --j) {
      TfrxView* c = sorted[j].View;
      if (!overlapsY(v, c)) continue;
      if (v->Align() == baWidth && !(c->Left() <= v->Left())) continue;
      found = c;
      break;
    }
    v->SetLeft(found ? found->Left() + found->Width() : 0);
  }
  // Right pass.
  for (Integer i = n - 1; i >= 0; --i) {
    TfrxView* v = sorted[i].View;
    if (v->Align() != baRight && v->Align() != baWidth) continue;
    TfrxView* found = nullptr;
    for (Integer j = i + 1; j < n; ++j) {
      TfrxView* c = sorted[j].View;
      if (!overlapsY(v, c)) continue;
      if (v->Align() == baWidth && v->Left() + v->Width() > c->Left() + c->Width()) continue;
      found = c;
      break;
    }
    Extended edge = found ? found->Left() : FWidth;
    if (v->Align() == baRight)
      v->SetLeft(edge - v->Width());
    else
      v->SetWidth(edge - v->Left());
  }
  for (TfrxView* v : inOrder) {
    switch (v->Align()) {
      case baCenter:
        v->SetLeft((FWidth - v->Width()) / 2);
        break;
      case baBottom:
        v->SetTop(FHeight - v->Height());
        break;
      case baClient:
        v->SetLeft(0);
        v->SetTop(0);
        v->SetWidth(FWidth);
        v->SetHeight(FHeight);
        break;
      default:
        break;
    }
  }
}

// --- datasets by name

TfrxDataSet* TfrxComponent::FindDataSet(TfrxDataSet* DataSet, const String& DSName) {
  TfrxReport* r = Is<TfrxReport>() ? static_cast<TfrxReport*>(this) : Report();
  if (!r || r->EngineOptions()->UseGlobalDataSetList()) return FindGlobalDataSet(DataSet, DSName, r);
  TfrxDataSetItem* item = r->DataSets()->Find(DSName);
  return item ? item->DataSet() : nullptr;
}

// ---------------------------------------------------------------------------------------
// TfrxReportComponent

TfrxReportComponent::TfrxReportComponent(TComponent* AOwner) : TfrxComponent(AOwner) {}

TfrxReportComponent::~TfrxReportComponent() = default;

void TfrxReportComponent::Draw(TCanvas*, Extended, Extended, Extended, Extended) { frxAbstractError(this, "Draw"); }

void TfrxReportComponent::BeforePrint() {
  FOriginalRect.Left = FLeft;
  FOriginalRect.Top = FTop;
  FOriginalRect.Right = FWidth;
  FOriginalRect.Bottom = FHeight;
}

void TfrxReportComponent::AfterPrint() {
  SetBounds(FOriginalRect.Left, FOriginalRect.Top, FOriginalRect.Right, FOriginalRect.Bottom);
}

TfrxRect TfrxReportComponent::GetRealBounds() {
  Extended l = AbsLeft(), t = AbsTop();
  return MakeFloatRect(l, t, l + FWidth, t + FHeight);
}
