// The report engine: what the first of two passes leaves out. That pass only counts pages
// (and numbers them), so a text object whose text cannot change any size, any page break or
// anything another object or expression reads need not be prepared at all (no data, no
// events, no state saved and restored): its band keeps its place either way. The objects are chosen once per run, conservatively; a band that is split
// fetches them after all, since its parts follow the texts.
#include <unordered_set>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngine.h"
#include "report/model/frxVariables.h"
#include "report/model/frxXML.h"
#include "report/model/frxXMLSerializer.h"

namespace {

bool IsIdentStart(Char C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_'; }
bool IsIdentChar(Char C) { return IsIdentStart(C) || (C >= u'0' && C <= u'9'); }

String Upper(String S) {
  for (Char& c : S)
    if (c >= u'a' && c <= u'z') c = Char(c - 32);
  return S;
}

// Adds the identifiers of an expression or script text to Names (upper case), leaving out
// what stands within quotation marks or apostrophes.
void AddIdentifiers(const String& Text, std::unordered_set<String>& Names) {
  const size_t n = Text.size();
  size_t i = 0;
  while (i < n) {
    const Char c = Text[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = Text.find(c, i + 1);
      i = end == String::npos ? n : end + 1;
    } else if (IsIdentStart(c)) {
      size_t j = i;
      while (j < n && IsIdentChar(Text[j])) ++j;
      Names.insert(Upper(Text.substr(i, j - i)));
      i = j;
    } else {
      ++i;
    }
  }
}

// The same for the expressions of a text object's text: what stands within its brackets.
void AddBracketIdentifiers(const String& Text, std::unordered_set<String>& Names) {
  Integer depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == u'[') {
      if (depth++ == 0) start = i + 1;
    } else if (Text[i] == u']' && depth > 0 && --depth == 0) {
      AddIdentifiers(Text.substr(start, i - start), Names);
    }
  if (depth > 0) AddIdentifiers(Text.substr(start), Names);
}

// The same for every attribute value of an object's attribute text (names left out); the
// text of a text object that evaluates [expressions] counts only within its brackets.
void AddAttributeIdentifiers(TfrxXMLSerializer& Xs, TPersistent* Obj, std::unordered_set<String>& Names) {
  const String attributes = Xs.ObjToXML(Obj);
  auto* memo = ObjectAs<TfrxCustomMemoView>(Obj);
  const bool bracketsOnly = memo && memo->AllowExpressions() && memo->ExpressionDelimiters() == u"[,]";
  size_t i = 0;
  for (;;) {
    const size_t open = attributes.find(u"=\"", i);
    if (open == String::npos) return;
    const size_t close = attributes.find(u'"', open + 2);
    if (close == String::npos) return;
    size_t nameStart = attributes.rfind(u' ', open);
    nameStart = nameStart == String::npos ? 0 : nameStart + 1;
    const String value = UnescapeXMLText(attributes.substr(open + 2, close - open - 2));
    if (bracketsOnly && attributes.compare(nameStart, open - nameStart, u"Text") == 0)
      AddBracketIdentifiers(value, Names);
    else
      AddIdentifiers(value, Names);
    i = close + 1;
  }
}

// Whether the script holds no code: nothing but comments, blanks and an empty main block.
bool ScriptIsEmpty(const String& Text) {
  String s;
  const size_t n = Text.size();
  for (size_t i = 0; i < n;) {
    const Char c = Text[i];
    const auto skipTo = [&](const char16_t* End, size_t From) {
      const size_t e = Text.find(End, From);
      i = e == String::npos ? n : e + std::char_traits<char16_t>::length(End);
    };
    if (c == u'/' && i + 1 < n && Text[i + 1] == u'/') {
      skipTo(u"\n", i + 2);
    } else if (c == u'/' && i + 1 < n && Text[i + 1] == u'*') {
      skipTo(u"*/", i + 2);
    } else if (c == u'(' && i + 1 < n && Text[i + 1] == u'*') {
      skipTo(u"*)", i + 2);
    } else if (c == u'{') {
      skipTo(u"}", i + 1);
    } else {
      if (c > u' ') s += c;
      ++i;
    }
  }
  s = Upper(s);
  return s.empty() || s == u"BEGINEND.";
}

// Whether an expression is a plain field reference: Dataset."field", optionally in <>.
bool IsFieldReference(String E) {
  E = Trim(E);
  if (E.size() >= 2 && E.front() == u'<' && E.back() == u'>') E = Trim(E.substr(1, E.size() - 2));
  size_t i = 0;
  if (i >= E.size() || !IsIdentStart(E[i])) return false;
  while (i < E.size() && IsIdentChar(E[i])) ++i;
  if (i >= E.size() || E[i] != u'.') return false;
  ++i;
  if (i >= E.size() || E[i] != u'"') return false;
  const size_t close = E.find(u'"', i + 1);
  return close != String::npos && close > i + 1 && close == E.size() - 1;
}

const char16_t* const kAggregateNames[] = {u"SUM", u"AVG", u"MIN", u"MAX", u"COUNT"};

// Whether an expression is an aggregate of a plain field reference: SUM, AVG, MIN or MAX of
// a field reference, or COUNT, with a band name and whole-number flags after it.
bool IsAggregateOfField(String E) {
  E = Trim(E);
  size_t i = 0;
  while (i < E.size() && IsIdentChar(E[i])) ++i;
  const String name = Upper(E.substr(0, i));
  bool known = false;
  for (const char16_t* a : kAggregateNames) known = known || name == a;
  if (!known || i >= E.size() || E[i] != u'(' || E.back() != u')') return false;
  // The arguments, split at commas outside quotation marks.
  std::vector<String> args;
  String arg;
  bool quoted = false;
  for (size_t k = i + 1; k + 1 < E.size(); ++k) {
    const Char c = E[k];
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted) {
      args.push_back(Trim(arg));
      arg.clear();
    } else {
      arg += c;
    }
  }
  args.push_back(Trim(arg));
  const bool count = name == u"COUNT";
  size_t k = 0;
  if (!count) {
    if (!IsFieldReference(args[0])) return false;
    k = 1;
  }
  // A band name, then flags.
  for (size_t j = k; j < args.size(); ++j) {
    const String& a = args[j];
    if (a.empty()) return false;
    const bool band = j == k && IsIdentStart(a[0]);
    for (Char c : a)
      if (band ? !IsIdentChar(c) : (c < u'0' || c > u'9')) return false;
  }
  return true;
}

// Whether every bracketed expression of a text is a plain field reference or an aggregate of
// one; Aggregate tells whether one is an aggregate.
bool OnlyFieldReferences(const String& Text, bool& Aggregate) {
  size_t i = 0;
  for (;;) {
    const size_t open = Text.find(u'[', i);
    if (open == String::npos) return Text.find(u']', i) == String::npos;
    if (Text.find(u']', i) < open) return false;
    const size_t close = Text.find(u']', open + 1);
    if (close == String::npos) return false;
    const String inner = Text.substr(open + 1, close - open - 1);
    if (inner.find(u'[') != String::npos) return false;
    if (!IsFieldReference(inner)) {
      if (!IsAggregateOfField(inner)) return false;
      Aggregate = true;
    }
    i = close + 1;
  }
}

// Whether a text object's data may be left out of the first pass, judged by the object alone
// and whether its band has vertical bands (HasVBands); Aggregate tells whether its text holds
// an aggregate.
template <class F>
bool MayLeaveOutData(TfrxComponent* C, F&& HasVBands, bool& Aggregate) {
  Aggregate = false;
  if (C->ClassType() != TfrxMemoView::StaticClass()) return false;
  auto* m = static_cast<TfrxMemoView*>(C);
  auto* band = ObjectAs<TfrxBand>(m->Parent());
  if (!band || band->Vertical() || HasVBands(band)) return false;
  if (m->StretchMode() != smDontStretch || m->AutoWidth() || m->FlowTo() || m->SuppressRepeated()) return false;
  if (!m->Highlight()->Condition().empty()) return false;
  // Its tag and link texts would be expanded by the same fetch.
  if (m->TagStr().find(u'[') != String::npos || m->URL().find(u'[') != String::npos) return false;
  if (!m->OnBeforePrint().empty() || !m->OnAfterPrint().empty() || !m->OnAfterData().empty()) return false;
  if (m->IsDataField() || !m->AllowExpressions()) return true;
  return m->ExpressionDelimiters() == u"[,]" && OnlyFieldReferences(m->Text(), Aggregate);
}

// Whether a band is never split in the first pass, whatever its objects hold: it may not be
// split, nothing in it grows, and it stands well within a page.
bool NeverSplit(TfrxBand* Band) {
  if (!Band || Band->AllowSplit() || Band->Stretched()) return false;
  TList* objs = Band->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* s = ObjectAs<TfrxStretcheable>(static_cast<TObject*>(objs->Items(i)));
    if (s && s->StretchMode() != smDontStretch) return false;
    if (static_cast<TfrxComponent*>(objs->Items(i))->Objects()->Count() > 0) return false;
  }
  auto* page = ObjectAs<TfrxReportPage>(Band->Page());
  if (!page) return false;
  const Extended printable = (page->PaperHeight() - page->TopMargin() - page->BottomMargin()) * 3.77953L;
  return Band->Height() * 2 <= printable;
}

}  // namespace

bool TfrxEngine::ScriptHasNoCode(TfrxReport* Report) { return ScriptIsEmpty(Report->ScriptText()->Text()); }

void TfrxEngine::FindFirstPassNoData() {
  FFirstPassNoData.clear();
  FFirstPassFetched.clear();
  // The host's print events and the script's code may read any object.
  if (FReport->OnBeforePrint || FReport->OnAfterPrint) return;
  if (!ScriptIsEmpty(FReport->ScriptText()->Text())) return;

  std::vector<TfrxComponent*> candidates;
  std::unordered_set<const TfrxComponent*> aggregates;
  std::unordered_set<String> referenced;
  // The identifiers of what is not an object (report, pages, variables), and of each object.
  std::unordered_set<String> others;
  std::vector<std::pair<TfrxComponent*, std::unordered_set<String>>> objects;
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(FReport);
  AddAttributeIdentifiers(xs, FReport, others);
  for (Integer i = 0; i < FReport->Variables()->Count(); ++i)
    AddIdentifiers(VarToStr(FReport->Variables()->Items(i)->Value()), others);
  for (Integer i = 0; i < FReport->PagesCount(); ++i) {
    TfrxPage* page = FReport->Pages(i);
    AddAttributeIdentifiers(xs, page, others);
    TList* all = page->AllObjects();
    for (Integer k = 0; k < all->Count(); ++k) {
      auto* c = static_cast<TfrxComponent*>(all->Items(k));
      objects.emplace_back(c, std::unordered_set<String>());
      AddAttributeIdentifiers(xs, c, objects.back().second);
      referenced.insert(objects.back().second.begin(), objects.back().second.end());
      bool aggregate = false;
      if (MayLeaveOutData(c, [this](const TfrxBand* B) { return RunOf(B).HasVBands; }, aggregate)) {
        candidates.push_back(c);
        if (aggregate) aggregates.insert(c);
      }
    }
  }
  referenced.insert(others.begin(), others.end());
  // An object named in any expression is read there.
  for (TfrxComponent* c : candidates)
    if (!referenced.count(Upper(c->Name()))) FFirstPassNoData.insert(c);

  // The first pass reads no aggregate when only texts it leaves out name aggregate functions,
  // no band of theirs is split (which would fetch them), and no host handler answers values.
  if (FReport->OnGetValue || FReport->OnNewGetValue || (frxFR2Events && frxFR2Events->OnGetValue)) return;
  auto namesAggregate = [](const std::unordered_set<String>& Names) {
    for (const char16_t* a : kAggregateNames)
      if (Names.count(a)) return true;
    return false;
  };
  if (namesAggregate(others)) return;
  for (const auto& [c, names] : objects) {
    if (!namesAggregate(names)) continue;
    if (!FFirstPassNoData.count(c) || !aggregates.count(c) || !NeverSplit(ObjectAs<TfrxBand>(c->Parent()))) return;
  }
  FFirstPassNoAggregates = true;
}

void TfrxEngine::FetchFirstPassData(TfrxBand* Band) {
  if (FFirstPassNoData.empty()) return;
  TList* objs = Band->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(objs->Items(i));
    if (!LeftOutOfFirstPass(c)) continue;
    FFirstPassFetched.insert(c);
    auto* rc = static_cast<TfrxReportComponent*>(c);
    FReport->SetCurObject(c->Name());
    rc->BeforePrint();
    if (Band->Visible() && c->Visible()) rc->GetData();
  }
}
