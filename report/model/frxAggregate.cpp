/*
 * Finds the aggregate calls in the expressions of text objects and keeps an accumulated result for
 * each. AddItems picks the bands of a page, a TScanner walks the expressions of their text
 * objects, and Register stores an item with its source band and the band that shows it. During the
 * run AddValue feeds the items of a source band, while GetValue and Reset find items by the
 * showing band. Items have to be registered before the first record, because AddValue visits only
 * those already listed. A result lives in the plain total, a vertical column's entry or a keep
 * block's temporary pair.
 */
#include "report/model/frxAggregate.h"

#include <algorithm>
#include <unordered_set>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

namespace {

// Nesting of parentheses, field references and variable values the scan follows; deeper
// text is passed over so that hostile templates end the scan instead of the stack.
constexpr Integer kMaxScanDepth = 256;
// Vertical-column arrays start with entries 0..1000.
constexpr Integer kInitialColumns = 1001;

bool IsControl(Char c) { return c < u' '; }

// Characters that Walk steps over between tokens. Digits belong to them, so a word cannot begin
// with a digit.
bool InSkipSet(Char c) {
  if (IsControl(c) || c == u' ') return true;
  if (c >= u'0' && c <= u'9') return true;
  switch (c) {
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'*': case u'+': case u',':
    case u'-': case u'.': case u'/': case u'=': case u'[': case u']': case u'^': case u'|':
      return true;
    default:
      return false;
  }
}

// The skip set without the digits but with the opening parenthesis. A name like Band1 is therefore
// read whole, and a function name stops at the parenthesis of its call.
bool InEndSet(Char c) {
  if (IsControl(c) || c == u' ') return true;
  switch (c) {
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'(': case u'*': case u'+':
    case u',': case u'-': case u'.': case u'/': case u'=': case u'[': case u']': case u'^':
    case u'|':
      return true;
    default:
      return false;
  }
}

bool IsAggregateName(const String& Upper) {
  return Upper == u"SUM" || Upper == u"MIN" || Upper == u"MAX" || Upper == u"AVG" || Upper == u"COUNT";
}

// Call it only with a name that passed IsAggregateName, because any other name falls through to
// agCount.
TfrxAggregateFunction FunctionByName(const String& Upper) {
  if (Upper == u"SUM") return agSum;
  if (Upper == u"MIN") return agMin;
  if (Upper == u"MAX") return agMax;
  if (Upper == u"AVG") return agAvg;
  return agCount;
}

}  // namespace

// --- items ----------------------------------------------------------------------------------

void TfrxAggregateItem::Accumulate(Integer& Count, Variant& Acc, const Variant& Value) const {
  // Only AVG leaves Null values out of the count. For 10, Null, 20 it ends with count 2 and sum
  // 30, hence 15, whereas the other functions count 3.
  if (!(FAggregateFunction == agAvg && Value.IsNull())) ++Count;
  // The first value that is not Null becomes the accumulator as it is, so MIN and MAX need no
  // artificial starting value.
  if (Acc.IsNull()) {
    Acc = Value;
  } else if (!Value.IsNull()) {
    switch (FAggregateFunction) {
      case agSum:
      case agAvg:
        Acc = Acc + Value;
        break;
      case agMin:
        if (Value < Acc) Acc = Value;
        break;
      case agMax:
        if (Value > Acc) Acc = Value;
        break;
      case agCount:
        break;
    }
  }
}

void TfrxAggregateItem::Calc() {
  // An item with no band of its own is not subject to this visibility test.
  if (FBand && !FBand->Visible() && !FCountInvisibleBands) return;
  Variant Value = Variant::Null();
  if (FReport) {
    // The expression is evaluated with the text object that holds the call as the report's current
    // object.
    FReport->SetCurObject(FMemoName);
    // COUNT has no expression to evaluate. Its value stays Null, and Accumulate then only raises
    // the count.
    if (FAggregateFunction != agCount) Value = FReport->Calc(FExpression);
  }
  if (Value.IsBoolean() && Value.AsBoolean()) Value = Variant(Integer(1));

  // Columns are numbered from 1 here; column 0 means that no vertical column is in use, and the
  // value goes to the plain or temporary total.
  if (FVColumn >= 1) {
    if (FItemsArray.empty()) {
      FItemsArray.assign(kInitialColumns, Variant::Null());
      FItemsCountArray.assign(kInitialColumns, 0);
    }
    // Both arrays grow together so that one index fits either. Column 1200, for example, extends
    // them from 1001 to 1201 entries.
    if (FVColumn >= static_cast<Integer>(FItemsArray.size())) {
      FItemsArray.resize(static_cast<size_t>(FVColumn) + 1, Variant::Null());
      FItemsCountArray.resize(static_cast<size_t>(FVColumn) + 1, 0);
    }
    Accumulate(FItemsCountArray[static_cast<size_t>(FVColumn)], FItemsArray[static_cast<size_t>(FVColumn)], Value);
  } else if (FKeeping) {
    Accumulate(FTempItemsCount, FTempItemsValue, Value);
  } else {
    // Saves the total as it was before this record. This is a single step of undo, so DeleteValue
    // can go back one record and no further.
    FLastCount = FItemsCount;
    FLastValue = FItemsValue;
    Accumulate(FItemsCount, FItemsValue, Value);
  }
}

void TfrxAggregateItem::DeleteValue() {
  FItemsCount = FLastCount;
  FItemsValue = FLastValue;
}

// The temporary pair is left alone, so records gathered in an open keep block survive a reset and
// still reach the total through EndKeep.
void TfrxAggregateItem::Reset() {
  if (FDontReset && FItemsCount != 0) return;
  FItemsCount = 0;
  FItemsValue = Variant::Null();
  FItemsArray.clear();
  FItemsCountArray.clear();
}

void TfrxAggregateItem::StartKeep() {
  // A repeated StartKeep inside an open block stops here, which keeps it from wiping the values
  // already gathered.
  if (!FIsPageFooter || FKeeping) return;
  FKeeping = true;
  FTempItemsCount = 0;
  FTempItemsValue = Variant::Null();
}

void TfrxAggregateItem::EndKeep() {
  if (!FIsPageFooter || !FKeeping) return;
  FKeeping = false;
  // AVG keeps a sum and a count rather than an average, so two parts can be merged exactly: 30
  // over 3 records and 20 over 2 give 50 over 5, which Value shows as 10.
  FItemsCount += FTempItemsCount;
  if (FItemsValue.IsNull()) {
    FItemsValue = FTempItemsValue;
  } else if (!FTempItemsValue.IsNull()) {
    switch (FAggregateFunction) {
      case agSum:
      case agAvg:
        FItemsValue = FItemsValue + FTempItemsValue;
        break;
      case agMin:
        if (FTempItemsValue < FItemsValue) FItemsValue = FTempItemsValue;
        break;
      case agMax:
        if (FTempItemsValue > FItemsValue) FItemsValue = FTempItemsValue;
        break;
      case agCount:
        break;
    }
  }
}

Variant TfrxAggregateItem::Value() const {
  Variant Acc = FItemsValue;
  Integer Count = FItemsCount;
  // Once a vertical column has been used, the result comes from the column arrays alone and the
  // plain total is ignored. A column beyond their end yields Null and count 0, as if it had no
  // records.
  if (!FItemsArray.empty()) {
    if (FVColumn >= 0 && FVColumn < static_cast<Integer>(FItemsArray.size())) {
      Acc = FItemsArray[static_cast<size_t>(FVColumn)];
      Count = FItemsCountArray[static_cast<size_t>(FVColumn)];
    } else {
      Acc = Variant::Null();
      Count = 0;
    }
  }
  Variant Result;
  switch (FAggregateFunction) {
    case agAvg:
      // Testing the count as well as the accumulator keeps the division from ever running with
      // zero.
      Result = (Acc.IsNull() || Count == 0) ? Variant::Null() : Acc / Variant(Count);
      break;
    case agCount:
      Result = Variant(Count);
      break;
    default:
      Result = Acc;
      break;
  }
  if (Result.IsNull() || Result.IsEmpty()) Result = Variant(Integer(0));
  return Result;
}

// --- scanning -------------------------------------------------------------------------------

// Walks the expressions of one text object and registers the aggregate calls it finds.
class TfrxAggregateList::TScanner {
 public:
  TScanner(TfrxAggregateList* AList, TfrxCustomMemoView* AMemo, TfrxDataBand* ADefault)
      : FList(AList), FMemo(AMemo), FDefault(ADefault), FReport(AList->FReport) {}

  void ScanMemo() {
    // The delimiters come as one string split at its first comma, so "[,]" gives "[" and "]".
    // Without a comma nothing is scanned.
    const String& Delims = FMemo->ExpressionDelimiters();
    const size_t comma = Delims.find(u',');
    if (comma == String::npos) return;
    const String Open = Delims.substr(0, comma);
    const String Close = Delims.substr(comma + 1);
    // An empty delimiter would match everywhere and never move the scan on.
    if (Open.empty() || Close.empty()) return;
    const String Text = FMemo->Text();
    size_t from = 0;
    while (from < Text.size()) {
      const size_t p = Text.find(Open, from);
      if (p == String::npos) break;
      String Expr;
      Integer End = 0;
      // FindBracketedExpression works with positions counted from 1, while find counts from 0.
      Integer Start = static_cast<Integer>(p) + 1;
      FindBracketedExpression(Text, Open, Close, Expr, End, Start);
      if (!Expr.empty()) ScanExpression(Expr, 0);
      // A position counted from 1 is also the index, counted from 0, of the character after it, so
      // End needs no adjustment. The second operand guarantees progress past the opening delimiter
      // even when End stays 0.
      from = std::max(static_cast<size_t>(std::max(End, 0)), p + Open.size());
    }
  }

 private:
  // A whole expression: a variable has its value scanned, a field reference holds nothing,
  // anything else is walked token by token.
  void ScanExpression(const String& Expr, Integer Depth) {
    if (Depth > kMaxScanDepth) return;
    // Variables are tried before fields, so a variable hides a field reference written the same
    // way.
    if (ScanVariable(Expr, Depth)) return;
    if (FReport) {
      TfrxDataSet* Ds = nullptr;
      String Field;
      FReport->GetDatasetAndField(Expr, Ds, Field);
      if (Ds) return;
    }
    Walk(Expr, Depth);
  }

  // When Name is a report variable, scans its value and answers true. A variable already
  // being expanded is not entered again (a value naming its own variable).
  bool ScanVariable(const String& Name, Integer Depth) {
    if (!FReport || !FReport->Variables() || Name.empty()) return false;
    const Integer Index = FReport->Variables()->IndexOf(Name);
    if (Index < 0) return false;
    const String Key = UpperCase(Name);
    // Answering true here makes ScanExpression stop instead of walking the name as ordinary text.
    if (FExpanding.count(Key)) return true;
    FExpanding.insert(Key);
    const Variant& V = FReport->Variables()->Items(Index)->Value();
    const String Value = V.IsNull() || V.IsEmpty() ? String() : VarToStr(V);
    if (!Value.empty()) ScanExpression(Value, Depth + 1);
    // The name is blocked only while its own value is being scanned. A variable used twice side by
    // side is scanned both times and registers its calls twice.
    FExpanding.erase(Key);
    return true;
  }

  // Positions i and j count from 1, hence the i - 1 in each access to Text. Each branch moves i
  // forward or leaves the loop, which is what ends the walk.
  void Walk(const String& Text, Integer Depth) {
    const Integer Len = static_cast<Integer>(Text.size());
    Integer i = 1;
    while (i <= Len) {
      const Char c = Text[static_cast<size_t>(i - 1)];
      if (InSkipSet(c)) {
        ++i;
      } else if (c == u'\'' || c == u'"') {
        // Quoted text is jumped over, so a name like SUM inside a literal registers nothing. For
        // 'ab' at i = 1 the closing quote has index 3, and i becomes 5, just after it. An unclosed
        // quote ends the walk.
        const size_t q = Text.find(c, static_cast<size_t>(i));
        if (q == String::npos) return;
        i = static_cast<Integer>(q) + 2;
      } else if (c == u'(' || c == u'<') {
        String Sub;
        Integer End = i;
        Integer Start = i;
        FindBracketedExpression(Text, c == u'(' ? u"(" : u"<", c == u'(' ? u")" : u">", Sub, End, Start);
        if (!Sub.empty()) ScanExpression(Sub, Depth + 1);
        // End starts equal to i, so if no closing bracket moves it, the walk still advances by one
        // character.
        i = std::max(End, i) + 1;
      } else {
        Integer j = i;
        while (j <= Len && !InEndSet(Text[static_cast<size_t>(j - 1)])) ++j;
        const String Word = Text.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j - i));
        const String Upper = UpperCase(Word);
        if (IsAggregateName(Upper)) {
          // The parenthesis must follow the name directly. With a space between them, as in "SUM
          // (x)", no call is registered.
          if (j <= Len && Text[static_cast<size_t>(j - 1)] == u'(') {
            i = ReadCall(Text, i, j, Upper);
            continue;
          }
        } else {
          ScanVariable(Word, Depth + 1);
        }
        i = j;
      }
    }
  }

  // Reads the arguments of the call whose name runs from WordStart and whose "(" is at
  // Paren, registers it and answers the position after its closing parenthesis.
  Integer ReadCall(const String& Text, Integer WordStart, Integer Paren, const String& Upper) {
    const Integer Len = static_cast<Integer>(Text.size());
    String Args[3];
    String Cur;
    Integer ArgIndex = 0;
    Integer Level = 1;
    bool Single = false, Double = false;
    Integer k = Paren + 1;
    for (; k <= Len; ++k) {
      const Char ch = Text[static_cast<size_t>(k - 1)];
      if (ch == u'\'' && !Double) {
        Single = !Single;
      } else if (ch == u'"' && !Single) {
        Double = !Double;
      } else if (!Single && !Double) {
        // Only commas at level 1 outside quotes separate arguments. In SUM(Max(a,b),Band1) the
        // first comma is at level 2, so the arguments are "Max(a,b)" and "Band1".
        if (ch == u'(') {
          ++Level;
        } else if (ch == u')') {
          if (--Level == 0) break;
        } else if (ch == u',' && Level == 1) {
          // Past the third argument, an argument followed by a comma takes the second's place.
          Args[ArgIndex < 3 ? ArgIndex : 1] = Cur;
          ++ArgIndex;
          Cur.clear();
          continue;
        }
      }
      Cur += ch;
    }
    // A call whose parenthesis never closes is no call; the rest of the text is passed over.
    if (k > Len) return Len + 1;
    if (ArgIndex < 3) Args[ArgIndex] = Cur;
    // The call text runs from the first letter of the name to the closing parenthesis, both
    // included.
    Register(Upper, Args, Text.substr(static_cast<size_t>(WordStart - 1), static_cast<size_t>(k - WordStart + 1)));
    return k + 1;
  }

  void Register(const String& Upper, const String (&Args)[3], const String& CallText) {
    auto Item = std::make_unique<TfrxAggregateItem>(FReport);
    TfrxAggregateItem* It = Item.get();
    FList->FList.push_back(std::move(Item));
    It->FAggregateFunction = FunctionByName(Upper);
    String BandName, Flags;
    // COUNT takes a band and flags, the others an expression, a band and flags. A COUNT item's
    // FExpression therefore stays empty, and GetValue matches it only with an empty expression.
    if (It->FAggregateFunction == agCount) {
      BandName = Trim(Args[0]);
      Flags = Trim(Args[1]);
    } else {
      It->FExpression = Trim(Args[0]);
      BandName = Trim(Args[1]);
      Flags = Trim(Args[2]);
    }
    TfrxDataBand* Band = nullptr;
    if (!BandName.empty() && FReport) {
      TfrxComponent* Found = FReport->FindObject(BandName);
      if (Found && Found->Is<TfrxDataBand>()) Band = static_cast<TfrxDataBand*>(Found);
    }
    // The default also applies when the name is unknown or belongs to a component that is not a
    // data band.
    It->FBand = Band ? Band : FDefault;
    const Integer FlagBits = Flags.empty() ? 0 : StrToInt(Flags);
    // The flags are bits that can be combined: 1 counts invisible bands, 2 makes a running total,
    // 3 does both.
    It->FCountInvisibleBands = (FlagBits & 1) != 0;
    It->FDontReset = (FlagBits & 2) != 0;

    TfrxComponent* Parent = FMemo->Parent();
    TfrxBand* ParentBand = Parent && Parent->Is<TfrxBand>() ? static_cast<TfrxBand*>(Parent) : nullptr;
    // A text object on a vertical band may originate from a footer or summary. The item then
    // belongs to that original band, which is the one Reset and GetValue have to be given.
    if (ParentBand && ParentBand->Vertical()) {
      TfrxComponent* Orig = FMemo->OriginalBand();
      if (Orig && (Orig->Is<TfrxReportSummary>() || Orig->Is<TfrxPageFooter>() || Orig->Is<TfrxFooter>() ||
                   Orig->Is<TfrxGroupFooter>()))
        ParentBand = static_cast<TfrxBand*>(Orig);
    }
    It->FParentBand = ParentBand;
    It->FIsPageFooter = ParentBand && ParentBand->Is<TfrxPageFooter>();
    It->FOriginalName = Trim(CallText);
    It->FMemoName = FMemo->Name();
    It->Reset();
  }

  TfrxAggregateList* FList;
  TfrxCustomMemoView* FMemo;
  TfrxDataBand* FDefault;
  TfrxReport* FReport;
  std::unordered_set<String> FExpanding;
};

// --- the list -------------------------------------------------------------------------------

void TfrxAggregateList::Clear() { FList.clear(); }

// The list keeps ownership, so the pointer is valid only until Clear or the list's destruction.
TfrxAggregateItem* TfrxAggregateList::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FList[static_cast<size_t>(Index)].get();
}

void TfrxAggregateList::AddItemsOfMemo(TfrxCustomMemoView* Memo, TfrxDataBand* DefaultBand) {
  if (!Memo || !Memo->AllowExpressions()) return;
  TScanner(this, Memo, DefaultBand).ScanMemo();
}

void TfrxAggregateList::AddItems(TfrxReportPage* Page) {
  if (!Page) return;
  // A band and its chain of child bands.
  auto ScanBand = [&](TfrxBand* Band, TfrxDataBand* Default) {
    // Remembering the bands already seen ends the loop if the child links form a circle.
    std::unordered_set<TfrxBand*> Chain;
    for (TfrxBand* b = Band; b && Chain.insert(b).second; b = b->Child()) {
      TList* Objs = b->Objects();
      for (Integer i = 0; Objs && i < Objs->Count(); ++i) {
        auto* Obj = static_cast<TObject*>(Objs->Items(i));
        if (Obj && Obj->Is<TfrxCustomMemoView>()) AddItemsOfMemo(static_cast<TfrxCustomMemoView*>(Obj), Default);
      }
    }
  };
  std::unordered_set<TfrxBand*> Visited;
  auto ScanDataBand = [&](auto& Self, TfrxBand* B) -> void {
    // Each data band is scanned once, even if it is reachable by several paths; a second scan
    // would register its calls again.
    if (!B || !B->Is<TfrxDataBand>() || !Visited.insert(B).second) return;
    auto* D = static_cast<TfrxDataBand*>(B);
    ScanBand(D->FFooter, D);
    // The footers of all nested group levels use D as default, since its records are the ones the
    // groups contain.
    if (D->FGroup && D->FGroup->FSubBands) {
      TList* Groups = D->FGroup->FSubBands.get();
      for (Integer i = 0; i < Groups->Count(); ++i) {
        auto* G = static_cast<TfrxBand*>(Groups->Items(i));
        if (G) ScanBand(G->FFooter, D);
      }
    }
    if (D->Vertical()) ScanBand(D, D);
    if (D->FSubBands)
      for (Integer i = 0; i < D->FSubBands->Count(); ++i) Self(Self, static_cast<TfrxBand*>(D->FSubBands->Items(i)));
  };
  for (TList* Top : {Page->FSubBands.get(), Page->FVSubBands.get()})
    for (Integer i = 0; Top && i < Top->Count(); ++i) ScanDataBand(ScanDataBand, static_cast<TfrxBand*>(Top->Items(i)));

  if (Page->FSubBands && Page->FSubBands->Count() > 0) {
    auto* First = static_cast<TfrxBand*>(Page->FSubBands->Items(0));
    // If the page's first band is not a data band there is no default. A call that names no band
    // then gets a null FBand, and AddValue for an actual band passes it by.
    TfrxDataBand* Default = First && First->Is<TfrxDataBand>() ? static_cast<TfrxDataBand*>(First) : nullptr;
    ScanBand(Page->FindBand(TfrxPageFooter::StaticClass()), Default);
    ScanBand(Page->FindBand(TfrxColumnFooter::StaticClass()), Default);
    ScanBand(Page->FindBand(TfrxReportSummary::StaticClass()), Default);
  }
}

void TfrxAggregateList::AddValue(TfrxBand* Band, Integer VColumn) {
  if (FPaused) return;
  // Totals of the same field (a group's, the report's) read it once per record.
  struct TSharing {
    TfrxReport* Report;
    explicit TSharing(TfrxReport* R) : Report(R) {
      if (Report) Report->BeginSharedFieldValues();
    }
    // The destructor closes the sharing scope even when Calc throws.
    ~TSharing() {
      if (Report) Report->EndSharedFieldValues();
    }
  } sharing{FReport};
  for (auto& It : FList)
    if (static_cast<TfrxBand*>(It->FBand) == Band) {
      It->FVColumn = VColumn;
      It->Calc();
    }
}

void TfrxAggregateList::DeleteValue(TfrxBand* Band) {
  if (FPaused) return;
  for (auto& It : FList)
    if (static_cast<TfrxBand*>(It->FBand) == Band) It->DeleteValue();
}

void TfrxAggregateList::Reset(TfrxBand* ParentBand) {
  // Matches the band that shows the total, unlike AddValue and DeleteValue, which match the band
  // that supplies the records.
  for (auto& It : FList)
    if (It->FParentBand == ParentBand) It->Reset();
}

void TfrxAggregateList::StartKeep() {
  for (auto& It : FList) It->StartKeep();
}

void TfrxAggregateList::EndKeep() {
  for (auto& It : FList) It->EndKeep();
}

void TfrxAggregateList::ClearValues() {
  for (auto& It : FList) {
    // The running-total flag is lifted for the moment, because Reset would otherwise leave such an
    // item untouched.
    const bool Keep = It->FDontReset;
    It->FDontReset = false;
    It->Reset();
    It->FDontReset = Keep;
  }
}

Variant TfrxAggregateList::GetValue(TfrxBand* ParentBand, Integer VColumn, const String& Name,
                                    const String& Expression, TfrxBand* Band, Integer Flags) {
  TfrxAggregateFunction Fn = agCount;
  // Names are compared exactly, in upper case, and whatever is not one of these four is looked up
  // as COUNT.
  if (Name == u"SUM") Fn = agSum;
  else if (Name == u"AVG") Fn = agAvg;
  else if (Name == u"MIN") Fn = agMin;
  else if (Name == u"MAX") Fn = agMax;
  const String Expr = Trim(Expression);
  const bool Invisible = (Flags & 1) != 0;
  const bool DontReset = (Flags & 2) != 0;
  for (auto& It : FList) {
    // Both flags must equal those written in the call, so SUM(x) and its running-total form remain
    // separate items.
    if (It->FParentBand == ParentBand && It->FAggregateFunction == Fn && SameText(It->FExpression, Expr) &&
        (!Band || static_cast<TfrxBand*>(It->FBand) == Band) && It->FCountInvisibleBands == Invisible &&
        It->FDontReset == DontReset) {
      It->FVColumn = VColumn;
      return It->Value();
    }
  }
  return Variant::Null();
}

Variant TfrxAggregateList::GetValue(TfrxBand* ParentBand, const String& ComplexName, Integer VColumn) {
  const String Name = Trim(ComplexName);
  for (auto& It : FList) {
    if (It->FParentBand == ParentBand && SameText(It->FOriginalName, Name)) {
      // Value reads the column from the item, so it has to be set before the call.
      It->FVColumn = VColumn;
      return It->Value();
    }
  }
  return Variant::Null();
}
