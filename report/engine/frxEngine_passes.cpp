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

// Whether every bracketed expression of a text is a plain field reference.
bool OnlyFieldReferences(const String& Text) {
  size_t i = 0;
  for (;;) {
    const size_t open = Text.find(u'[', i);
    if (open == String::npos) return Text.find(u']', i) == String::npos;
    if (Text.find(u']', i) < open) return false;
    const size_t close = Text.find(u']', open + 1);
    if (close == String::npos) return false;
    const String inner = Text.substr(open + 1, close - open - 1);
    if (inner.find(u'[') != String::npos || !IsFieldReference(inner)) return false;
    i = close + 1;
  }
}

// Whether a text object's data may be left out of the first pass, judged by the object alone.
bool MayLeaveOutData(TfrxComponent* C) {
  if (C->ClassType() != TfrxMemoView::StaticClass()) return false;
  auto* m = static_cast<TfrxMemoView*>(C);
  auto* band = ObjectAs<TfrxBand>(m->Parent());
  if (!band || band->Vertical() || band->FHasVBands) return false;
  if (m->StretchMode() != smDontStretch || m->AutoWidth() || m->FlowTo() || m->SuppressRepeated()) return false;
  if (!m->Highlight()->Condition().empty()) return false;
  // Its tag and link texts would be expanded by the same fetch.
  if (m->TagStr().find(u'[') != String::npos || m->URL().find(u'[') != String::npos) return false;
  if (!m->OnBeforePrint().empty() || !m->OnAfterPrint().empty() || !m->OnAfterData().empty()) return false;
  if (m->IsDataField() || !m->AllowExpressions()) return true;
  return m->ExpressionDelimiters() == u"[,]" && OnlyFieldReferences(m->Text());
}

}  // namespace

void TfrxEngine::FindFirstPassNoData() {
  FFirstPassNoData.clear();
  FFirstPassFetched.clear();
  // The host's print events and the script's code may read any object.
  if (FReport->OnBeforePrint || FReport->OnAfterPrint) return;
  if (!ScriptIsEmpty(FReport->ScriptText()->Text())) return;

  std::vector<TfrxComponent*> candidates;
  std::unordered_set<String> referenced;
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(FReport);
  AddAttributeIdentifiers(xs, FReport, referenced);
  for (Integer i = 0; i < FReport->Variables()->Count(); ++i)
    AddIdentifiers(VarToStr(FReport->Variables()->Items(i)->Value()), referenced);
  for (Integer i = 0; i < FReport->PagesCount(); ++i) {
    TfrxPage* page = FReport->Pages(i);
    AddAttributeIdentifiers(xs, page, referenced);
    TList* all = page->AllObjects();
    for (Integer k = 0; k < all->Count(); ++k) {
      auto* c = static_cast<TfrxComponent*>(all->Items(k));
      AddAttributeIdentifiers(xs, c, referenced);
      if (MayLeaveOutData(c)) candidates.push_back(c);
    }
  }
  // An object named in any expression is read there.
  for (TfrxComponent* c : candidates)
    if (!referenced.count(Upper(c->Name()))) FFirstPassNoData.insert(c);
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
