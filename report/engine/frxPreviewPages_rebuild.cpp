// Templates of source objects for rebuilding prepared pages (see frxPreviewPages_rebuild.h).
#include "report/engine/frxPreviewPages_rebuild.h"

#include "report/engine/frxPreviewPages.h"
#include "report/model/frxXML.h"
#include "report/model/frxXMLSerializer.h"

namespace {
// One attribute of a property line: its name and its whole text (name through the closing
// quotation mark).
struct TAttr {
  StringView Name, Text;
};

// The attributes of a line split as the serializer splits them; false when the line has an
// attribute the serializer reads in a special way (no value, no closing quotation mark, an
// empty name), which is then left to the serializer.
bool SplitAttrs(StringView S, std::vector<TAttr>& Out) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && S[i] == u' ') ++i;
    if (i == n) break;
    const size_t eq = S.find(u'=', i);
    if (eq == StringView::npos) return false;
    size_t nameEnd = eq;
    while (nameEnd > i && S[nameEnd - 1] == u' ') --nameEnd;
    if (nameEnd == i) return false;
    const size_t q1 = S.find(u'"', eq + 1);
    if (q1 == StringView::npos) return false;
    const size_t q2 = S.find(u'"', q1 + 1);
    if (q2 == StringView::npos) return false;
    Out.push_back({S.substr(i, nameEnd - i), S.substr(i, q2 + 1 - i)});
    i = q2 + 1;
  }
  return true;
}

// The object a dotted attribute name leads to from Obj and the rest of the name, walked as
// the serializer walks it: a part that is no sub-object (or is a component) ends the walk.
TObject* WalkPath(TObject* Obj, StringView& Name, std::vector<PPropInfo>& Path) {
  for (;;) {
    const size_t dot = Name.find(u'.');
    if (dot == StringView::npos) return Obj;
    PPropInfo p = GetPropInfo(Obj, Name.substr(0, dot));
    if (!p || p->Kind() != tkClass) return Obj;
    TObject* sub = GetObjectProp(Obj, p);
    if (!sub || sub->InheritsFrom(TComponent::StaticClass())) return Obj;
    Path.push_back(p);
    Obj = sub;
    Name.remove_prefix(dot + 1);
  }
}

using TStep = TfrxPreparedObjectTemplates::TStep;

// The step of one attribute already applied to Proto: the value its property now holds, or
// the attribute's text when it is not a plain value.
TStep StepOf(TfrxComponent* Proto, const TAttr& A) {
  TStep step;
  step.Text = String(A.Text);
  StringView name = A.Name;
  TObject* cur = WalkPath(Proto, name, step.Path);
  if (name.find(u'.') != StringView::npos || name.size() == 1 || name == u"Text" || name == u"PropData" ||
      name == u"Name")
    return step;
  PPropInfo prop = GetPropInfo(cur, name);
  if (!prop || !prop->IsWritable()) return step;
  switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkSet:
    case tkInt64:
    case tkEnumeration:
      if (!prop->GetOrd || !prop->SetOrd) return step;
      step.Kind = TStep::skOrd;
      step.Ord = GetOrdProp(cur, prop);
      break;
    case tkFloat:
      if (!prop->GetFloat || !prop->SetFloat) return step;
      step.Kind = TStep::skFloat;
      step.Float = GetFloatProp(cur, prop);
      break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      if (!prop->GetStr || !prop->SetStr) return step;
      step.Kind = TStep::skStr;
      step.Str = GetStrProp(cur, prop);
      break;
    default:
      return step;
  }
  step.Prop = prop;
  return step;
}
}  // namespace

TfrxPreparedObjectTemplates::TfrxPreparedObjectTemplates(TfrxDictionary* Dictionary) : FDictionary(Dictionary) {}

TfrxPreparedObjectTemplates::~TfrxPreparedObjectTemplates() = default;

TfrxComponent* TfrxPreparedObjectTemplates::Source(const String& Alias) {
  auto it = FSources.find(Alias);
  if (it != FSources.end()) return it->second;
  auto* src = FDictionary ? ObjectAs<TfrxComponent>(FDictionary->GetObject(Alias)) : nullptr;
  FSources.emplace(Alias, src);
  return src;
}

const TfrxPreparedObjectTemplates::TTemplate& TfrxPreparedObjectTemplates::TemplateOf(TfrxComponent* Src) {
  auto [it, added] = FTemplates.try_emplace(Src);
  TTemplate& t = it->second;
  if (!added) return t;
  const String& line = Src->StoredBaseName();
  const size_t blank = line.find(u' ');
  const StringView attrs = blank == String::npos ? StringView() : StringView(line).substr(blank + 1);
  MakeTemplate(Src->ClassType(), attrs, t);
  return t;
}

void TfrxPreparedObjectTemplates::MakeTemplate(TClass Cls, StringView Attrs, TTemplate& T) {
  std::vector<TAttr> list;
  if (!SplitAttrs(Attrs, list)) return;
  // The prototype takes the attributes one at a time, as ReadComponentAttrs applies them;
  // any error leaves the line to the serializer, which reports it where it did before.
  TfrxXMLSerializer xs(nullptr);
  std::unique_ptr<TfrxComponent> proto;
  try {
    proto.reset(static_cast<TfrxComponent*>(Cls->Create(nullptr)));
    xs.SetOwner(proto.get());
    proto->SetIsLoading(true);
    T.Steps.reserve(list.size());
    for (const TAttr& a : list) {
      xs.XMLToObj(a.Text, proto.get());
      if (xs.Errors()->Count() > 0) {
        T.Steps.clear();
        return;
      }
      T.Steps.push_back(StepOf(proto.get(), a));
    }
    proto->SetIsLoading(false);
  } catch (const Exception&) {
    T.Steps.clear();
    return;
  }
  T.Usable = true;
}

void TfrxPreparedObjectTemplates::ApplySteps(const TTemplate& T, TfrxComponent* C, TfrxXMLSerializer& Xs) {
  for (const TStep& s : T.Steps) {
    TObject* cur = C;
    bool reached = s.Kind != TStep::skText;
    for (size_t k = 0; reached && k < s.Path.size(); ++k) {
      cur = GetObjectProp(cur, s.Path[k]);
      reached = cur && !cur->InheritsFrom(TComponent::StaticClass());
    }
    if (!reached) {
      Xs.XMLToObj(s.Text, C);
      continue;
    }
    // A value the setter refuses is reported by the serializer and skipped: the same here.
    try {
      switch (s.Kind) {
        case TStep::skOrd: SetOrdProp(cur, s.Prop, s.Ord); break;
        case TStep::skFloat: SetFloatProp(cur, s.Prop, s.Float); break;
        case TStep::skStr: SetStrProp(cur, s.Prop, s.Str); break;
        default: break;
      }
    } catch (const Exception&) {
    }
  }
}

TfrxComponent* TfrxPreparedObjectTemplates::Build(TfrxComponent* Src, TComponent* Parent, StringView Diff,
                                                  TfrxXMLSerializer& Xs) {
  const TTemplate& t = TemplateOf(Src);
  if (!t.Usable) return nullptr;
  auto* c = static_cast<TfrxComponent*>(Src->ClassType()->Create(Parent));
  c->SetIsLoading(true);
  auto finish = [&] {
    c->SetIsLoading(false);
    c->Loaded();
  };
  try {
    ApplySteps(t, c, Xs);
    if (!Diff.empty()) Xs.XMLToObj(Diff, c);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return c;
}

void TfrxPreparedObjectTemplates::AssignPage(TfrxReportPage* Page, TfrxReportPage* Src) {
  // A page of a report reads its form with the report's serializer and reports its errors
  // there: that is Assign's own work.
  if (Page->Report() || Page->ClassType() != Src->ClassType()) {
    Page->Assign(Src);
    return;
  }
  TPageForm& form = FPages[Src];
  if (!form.Doc) {
    TMemoryStream s;
    Src->SaveToStream(&s, false, true, false);
    s.SetPosition(0);
    form.Doc = std::make_unique<TfrxXMLDocument>();
    form.Doc->LoadFromStream(&s, false);
    // The page's own attributes as a template when the form is that one element of the
    // page's class.
    TfrxXMLItem* root = form.Doc->Root();
    if (root && root->Count() == 0 && root->Name() == String(Src->ClassName()))
      MakeTemplate(Src->ClassType(), root->Text(), form.Template);
  }
  // What Page->LoadFromStream does with the saved form, without reading the text again.
  Page->Clear();
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(Page);
  xs.OldFormat = form.Doc->OldVersion();
  if (!form.Template.Usable) {
    xs.ReadRootComponent(Page, form.Doc->Root());
    return;
  }
  Page->SetIsLoading(true);
  try {
    ApplySteps(form.Template, Page, xs);
    xs.FixupReferences();
  } catch (...) {
    Page->SetIsLoading(false);
    throw;
  }
  Page->SetIsLoading(false);
  Page->Loaded();
}
