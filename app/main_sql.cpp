// The SQL action and the substitution of a form's values into an author's SQL text.
//
// A placeholder "{name}" takes the value of the working form's component of that name. Typed
// texts are the user's, put into the author's statement, so each value is escaped for the place
// where its placeholder stands: inside '...' single quotes are doubled, inside "..." double
// quotes, inside `...` back quotes and inside [...] closing brackets; standing bare, a typed
// number goes in as its parsed value and any other text as a single-quoted literal. Values the
// program makes (ids, check states, dates) go in as they are. Placeholders inside comments are
// left alone: a line break in a value would end a "--" comment and turn the rest into SQL.
#include <cmath>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A plain decimal number: an optional sign, digits with an optional point, an optional
// exponent. Hexadecimal forms, "nan" and "inf" are not.
bool IsPlainNumber(const String& s, bool& Integral) {
  size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++digits;
  Integral = true;
  if (i < s.size() && s[i] == u'.') {
    Integral = false;
    ++i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    Integral = false;
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t exp = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

// A typed text standing bare in the statement: its parsed number, or a literal.
String BareTypedValue(const String& Text) {
  bool integral = false;
  if (IsPlainNumber(Text, integral)) {
    if (integral) {
      Int64 n = 0;
      if (TryStrToInt64(Text, n)) return IntToStr(n);
    }
    Extended v = 0;
    if (TryStrToFloat(Text, v, DbFormatSettings()) && std::isfinite(static_cast<double>(v)))
      return FloatToStr(v, DbFormatSettings());
  }
  return SqlTextLiteral(Text);
}

String Doubled(const String& Text, const char16_t* Quote) {
  return StringReplace(Text, Quote, String(Quote) + Quote, rfReplaceAll);
}

// A typed text escaped for where its placeholder stands.
String TypedValue(const String& Text, TSqlQuote Where) {
  switch (Where) {
    case TSqlQuote::Single: return Doubled(Text, u"'");
    case TSqlQuote::Double: return Doubled(Text, u"\"");
    case TSqlQuote::Back: return Doubled(Text, u"`");
    case TSqlQuote::Bracket: return Doubled(Text, u"]");
    case TSqlQuote::None: break;
  }
  return BareTypedValue(Text);
}

// The value of a component for its placeholder; false for classes that have none.
bool PlaceholderValue(TComponent* C, TPlaceholderMode Mode, TSqlQuote Where, String& Out) {
  const TdbControlBinding* binding = BindingOf(C);
  return binding && binding->PlaceholderValue(C, Mode, Where, Out);
}

// The first component of the form with this name, ignoring case.
TComponent* PlaceholderComponent(TComponent* Form, const String& Name) {
  if (Name.empty()) return nullptr;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (SameText(Form->Components(i)->Name(), Name)) return Form->Components(i);
  return nullptr;
}

}  // namespace

String Binding::PlaceholderText(const String& Text, TPlaceholderMode Mode, TSqlQuote Where) {
  // The storing case rule with no exempt name; TextForStore also doubles double quotes, which
  // the escaping below does for the place the value goes to.
  const String text =
      Mode == TPlaceholderMode::Sql ? StringReplace(TextForStore(Text, String()), u"\"\"", u"\"", rfReplaceAll) : Text;
  return TypedValue(text, Where);
}

String SubstitutePlaceholders(const String& Text, TComponent* Form, TPlaceholderMode Mode) {
  if (!Form) return Text;
  return FillPlaceholders(Text, [&](const String& Name, TSqlQuote Where, String& Value) {
    TComponent* c = PlaceholderComponent(Form, Name);
    return c && PlaceholderValue(c, Mode, Where, Value);
  });
}

String ReplaceRecordId(const String& Text, Integer Id) {
  if (Id == -1) return Text;
  return StringReplace(Text, u"$id", IntToStr(Id), rfReplaceAll | rfIgnoreCase);
}

String ComposeActionSQL(const String& Text, TComponent* Form, Integer Id, TPlaceholderMode Mode) {
  if (Mode == TPlaceholderMode::Report) return SubstitutePlaceholders(ReplaceRecordId(Text, Id), Form, Mode);
  return ReplaceRecordId(SubstitutePlaceholders(Text, Form, Mode), Id);
}

void TfrmMainFenwic::RunSQLAction(TdbButton* Button) {
  TComponent* form = Button->Owner();
  const String q = ComposeActionSQL(Button->dbSQL, form, Button->dbGeneralTableId, TPlaceholderMode::Sql);
  // The author's one statement runs; a text that holds another after it runs none of them.
  RequireOneStatement(q, FormsXmlPlace(Button) + u": dbSQL");
  TComponent* target = Button->dbResultControl.empty() ? nullptr : form->FindComponent(Button->dbResultControl);
  if (auto* g = dynamic_cast<TdbStringGridEx*>(target)) {
    const String names = g->dbListFieldsNames, footers = g->dbListFooters, sql = g->dbSQL, table = g->dbGeneralTable;
    const bool filled = g->dbIfUsed;
    g->dbListFieldsNames = Button->dbListFieldsNames;
    g->dbListFooters.clear();
    g->dbSQL = q;
    g->dbGeneralTable = Button->dbGeneralTable;
    try {
      g->dbSQLExecute(true);
      g->SetFillErrorPlace(ActionErrorPlace(Button));
    } catch (...) {
      // A text that does not run leaves the grid as it was: its bindings and its rows.
      g->dbListFieldsNames = names;
      g->dbListFooters = footers;
      g->dbSQL = sql;
      g->dbGeneralTable = table;
      try {
        if (!filled) g->dbFillColumnsName();
        else if (g->dbSQL.empty()) g->dbExecute();
        else g->dbSQLExecute();
      } catch (...) {
        // The first failure is the one to report.
      }
      throw;
    }
  } else {
    SQLConnection->ExecuteDirect(q);
  }
}
