// The result grid's fill. The statement's rows are read one at a time and made into the
// grid's texts (dates in the user's formats, Yes and No, the display case rule) as they come;
// no dataset holds them on the way.
//
// A statement that gives its rows at once is read in place, before dbExecute returns. A
// longer one is read on a thread of its own, with a connection of its own (a connection
// serves one thread at a time): the rows go to the window's thread in batches through the
// event loop's queued calls, and the window takes them a few milliseconds at a time, so that
// typing and scrolling never wait for the database. A sorted list's first screen is read
// first by the same statement with a LIMIT (SQLite then keeps only those rows while it
// sorts), then the whole list, sorted by the id after the list's own order so that both
// give the first rows in one order; the whole list's rows are written over the first
// screen's. A new fill interrupts the statement of the fill it replaces. The thread, its
// connection, the hand-over of the batches and the stop are a list reader's
// (platform/data/ListReader.h); what is read and how a row is shown are the fill's.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/uLang.h"
#include "grid/NxCells.h"
#include "platform/data/ListReader.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

using TClock = std::chrono::steady_clock;

// What SQLite may do on the window's thread before a fill moves beside it: calls of the
// progress handler, each after 1000 steps of its virtual machine (some thousands of rows, a
// few milliseconds).
constexpr Integer kStepsInPlace = 250;
// The rows of a sorted list's first screen at least.
constexpr Integer kFirstScreenRows = 50;
// A reading thread pauses while the window has this many of its rows still to take.
constexpr std::size_t kMaxWaitingRows = std::size_t(1) << 15;
// A batch goes to the window after this many rows, or after this long.
constexpr Integer kBatchRows = 8192;
constexpr double kBatchMs = 25;
// The window takes rows for this long at a time.
constexpr double kSliceMs = 8;
// A fill that ends with fewer rows lets the next one be tried in place again.
constexpr Integer kShortList = 2000;
// A list read in place that has more rows than a short one moves beside the window once it has
// kept the window this long: the step count above does not count the making of the rows' texts.
constexpr double kLongListMsInPlace = 20;
// Different stored dates whose display texts a fill remembers per column.
constexpr std::size_t kMaxRememberedDates = 16384;

double MsSince(TClock::time_point T) { return std::chrono::duration<double, std::milli>(TClock::now() - T).count(); }

bool IsRowNumberField(const String& Name) { return Name.compare(0, 10, u"\"$autoinc\"") == 0; }

// The running number of a table's records (tables.ini "*record_count").
bool IsCounterField(const String& Name) { return SameText(Name, u"record_count"); }

// Another program (or another statement of this one) held its lock longer than the statement
// waits.
bool IsBusy(const ESQLiteError& E) {
  const TSQLiteErrorKind kind = E.Kind();
  return kind == TSQLiteErrorKind::Busy || kind == TSQLiteErrorKind::Locked;
}

// How a field's value is shown.
enum TFieldUse : Byte { fuText, fuAsIs, fuReal, fuDate, fuTime, fuDateTime, fuBoolean };

}  // namespace

// What a fill reads and how it shows it: made on the window's thread, then only read.
struct TFillPlan {
  bool Search = true;  // dbExecute; false: dbSQLExecute
  bool Fresh = false;  // a new search: the record selected before is not selected again
  String Sql;
  // The statement sorted by the id after its own order (empty when it does not sort).
  String SortedSql;
  std::vector<String> Types;  // dbExecute: the schema type of each listed column
  // dbExecute: per listed column of a REAL field, its table and field (empty for other
  // columns).
  std::vector<std::pair<String, String>> MoneyFields;
  // Per listed column, whether it shows money, when that was known before the reading began
  // (MoneyKnown); otherwise the reading decides it first.
  bool MoneyKnown = false;
  std::vector<bool> Money;
  String Table;               // qualifies field names for the display case rule
  String CaptionList;         // empty: the field names
  std::vector<String> Exempt;
  String Yes, No, ShortDate, ShortTime;
  TFormatSettings Format;
  Integer FirstRows = kFirstScreenRows;
};

// The grid's columns of a fill and the cells of each row, once the statement's fields are
// known.
struct TFillLayout {
  struct TColumn {
    bool RowNumber = false;
    bool Counter = false;  // a table's running number (record_count)
    bool HasCaption = false;
    String Caption;
    TSortType Sort = stAlphabetic;
    bool Visible = true;
    bool Money = false;  // a REAL field whose values have at most two decimals
  };
  struct TCell {
    Integer Field;
    TFieldUse Use;
    bool Exempt;  // from the display case rule
    bool Money;   // shown with two decimals
  };
  std::vector<TColumn> Columns;
  std::vector<TCell> Cells;     // the cells of a row, in the order they are packed
  std::vector<Integer> Targets;  // per cell: its column
};

namespace {

// The fields among Fields of Table that hold a value with more than two decimals: one whose
// hundredfold lies off a whole number by more than the value's own rounding (0.1 + 0.2 is 0.3
// as written; a text counts as 0), tested without a function that writes the number out. One
// pass over the table at most, whatever the number of fields: the rows are walked in rowid
// order up to the first that has such a value in a field still open, and the walk goes on from
// that row with the fields it left open (a field with many decimals is decided at its first
// row, a money field only at the end).
std::vector<bool> FieldsWithMoreDecimals(TSQLConnection& Db, const String& Table, const std::vector<String>& Fields) {
  std::vector<bool> more(Fields.size(), false);
  std::vector<size_t> open;
  for (size_t k = 0; k < Fields.size(); ++k) open.push_back(k);
  Int64 after = 0;
  bool walked = false;
  while (!open.empty()) {
    String tests, any;
    for (size_t k : open) {
      const String c = u"[" + Table + u"].[" + Fields[k] + u"]";
      const String test = u"abs(" + c + u"*100-round(" + c + u"*100))>abs(" + c + u")*1e-7";
      tests += u"," + test;
      any += (any.empty() ? u"(" : u" OR (") + test + u")";
    }
    String sql = u"SELECT rowid" + tests + u" FROM [" + Table + u"] WHERE (" + any + u")";
    if (walked) sql += u" AND rowid>" + IntToStr(after);
    std::unique_ptr<TSQLCursor> c = Db.OpenCursor(sql + u" ORDER BY rowid LIMIT 1");
    if (!c->Next()) break;
    after = c->AsInt64(0);
    walked = true;
    std::vector<size_t> still;
    for (size_t j = 0; j < open.size(); ++j) {
      if (c->Kind(static_cast<Integer>(j + 1)) == fvkInteger && c->AsInt64(static_cast<Integer>(j + 1)) != 0)
        more[open[j]] = true;
      else
        still.push_back(open[j]);
    }
    open.swap(still);
  }
  return more;
}

// Whether two names are one name as SQLite reads them, as a key: ASCII letters in lower case
// (LowerCase changes no other letter, as SQLite folds only those).
String SqlNameKey(const String& Name) { return LowerCase(Name); }

// Which listed columns show money: REAL fields none of whose values in their table has more
// than two decimals. Decided from the fields' values, before the first row shows, so that
// every row of a list arriving in batches shows alike, and a field shows alike whatever the
// search lists; one walk per table of the listed fields.
std::vector<bool> MoneyColumns(TSQLConnection& Db, const TFillPlan& Plan) {
  const std::vector<std::pair<String, String>>& fields = Plan.MoneyFields;
  std::vector<bool> money(fields.size(), false);
  std::vector<bool> done(fields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (done[i] || fields[i].second.empty()) continue;
    const String table = SqlNameKey(fields[i].first);
    std::vector<size_t> columns;
    std::vector<String> names;
    for (size_t k = i; k < fields.size(); ++k)
      if (!done[k] && !fields[k].second.empty() && SqlNameKey(fields[k].first) == table) {
        columns.push_back(k);
        names.push_back(fields[k].second);
        done[k] = true;
      }
    const std::vector<bool> more = FieldsWithMoreDecimals(Db, fields[i].first, names);
    for (size_t j = 0; j < columns.size(); ++j) money[columns[j]] = !more[j];
  }
  return money;
}

// The state of a database that a money decision holds for, as one connection sees it: the
// data version (which changes when another connection, of this program or another, commits),
// the rows changed through the connection itself and the schema's version.
using TMoneyStamp = std::array<Int64, 3>;

// The money decisions remembered for a window's connection: per field (SqlNameKey of the
// table, a NUL, SqlNameKey of the field), whether it holds money while the database is in the
// state of Stamp. Used on the window's thread only.
struct TMoneyMemo {
  TMoneyStamp Stamp{};
  std::unordered_map<String, bool> Money;
};

std::unordered_map<THandle32, TMoneyMemo>& MoneyMemos() {
  static std::unordered_map<THandle32, TMoneyMemo> memos;
  return memos;
}

String MoneyKey(const std::pair<String, String>& Field) {
  return SqlNameKey(Field.first) + Char(0) + SqlNameKey(Field.second);
}

// The stamp of the connection's database now; false while a transaction of the connection is
// open (its changes are no other connection's to read yet, nor counted as changes made) or when
// the database cannot be read at once (another program writes): the fill then decides anew.
bool ReadMoneyStamp(TSQLConnection& Db, TMoneyStamp& Stamp) {
  if (Db.InTransaction()) return false;
  const Integer timeout = Db.BusyTimeout();
  Db.SetBusyTimeout(0);
  bool read = false;
  try {
    std::unique_ptr<TSQLCursor> c =
        Db.OpenCursor(u"SELECT total_changes(), (SELECT data_version FROM pragma_data_version),"
                      u" (SELECT schema_version FROM pragma_schema_version)");
    if (c->Next()) {
      Stamp = {c->AsInt64(1), c->AsInt64(0), c->AsInt64(2)};
      read = true;
    }
  } catch (const EDatabaseError&) {
    read = false;
  }
  Db.SetBusyTimeout(timeout);
  return read;
}

// The money decision of every listed REAL column, when the connection remembers each for the
// database in the state of Stamp.
bool RememberedMoney(THandle32 Db, const TMoneyStamp& Stamp, const TFillPlan& Plan, std::vector<bool>& Money) {
  auto memo = MoneyMemos().find(Db);
  if (memo == MoneyMemos().end() || memo->second.Stamp != Stamp) return false;
  Money.assign(Plan.MoneyFields.size(), false);
  for (size_t i = 0; i < Plan.MoneyFields.size(); ++i) {
    if (Plan.MoneyFields[i].second.empty()) continue;
    auto known = memo->second.Money.find(MoneyKey(Plan.MoneyFields[i]));
    if (known == memo->second.Money.end()) return false;
    Money[i] = known->second;
  }
  return true;
}

// Remembers the decisions Money (per listed column) for the database in the state of Stamp,
// in place of what was remembered for another state; memos of connections gone are dropped.
void RememberMoney(THandle32 Db, const TMoneyStamp& Stamp, const TFillPlan& Plan, const std::vector<bool>& Money) {
  auto& memos = MoneyMemos();
  for (auto it = memos.begin(); it != memos.end();)
    it = TObject::FromHandle(it->first) ? std::next(it) : memos.erase(it);
  TMoneyMemo& memo = memos[Db];
  if (memo.Stamp != Stamp) {
    memo.Stamp = Stamp;
    memo.Money.clear();
  }
  for (size_t i = 0; i < Plan.MoneyFields.size() && i < Money.size(); ++i)
    if (!Plan.MoneyFields[i].second.empty()) memo.Money[MoneyKey(Plan.MoneyFields[i])] = Money[i];
}

bool ListsMoneyFields(const TFillPlan& Plan) {
  return std::any_of(Plan.MoneyFields.begin(), Plan.MoneyFields.end(),
                     [](const std::pair<String, String>& F) { return !F.second.empty(); });
}

TFillLayout MakeLayout(const TFillPlan& Plan, const std::vector<String>& Names, const std::vector<bool>& Money = {}) {
  TFillLayout L;
  const Integer n = static_cast<Integer>(Names.size());
  std::vector<String> captions = Plan.CaptionList.empty() ? Names : SplitAtCommas(Plan.CaptionList);
  auto caption = [&](TFillLayout::TColumn& c, Integer i) {
    if (static_cast<size_t>(i) >= captions.size()) return;
    c.HasCaption = true;
    c.Caption = captions[static_cast<size_t>(i)];
  };
  auto exempt = [&](const String& Name) {
    const String q = LowerCase(Plan.Table + u"." + Name);
    return std::find(Plan.Exempt.begin(), Plan.Exempt.end(), q) != Plan.Exempt.end();
  };
  auto cell = [&](Integer Field, TFieldUse Use, Integer Column, bool Money = false) {
    L.Cells.push_back({Field, Use, Use == fuText && exempt(Names[static_cast<size_t>(Field)]), Money});
    L.Targets.push_back(Column);
  };
  if (Plan.Search) {
    // The listed columns, then the id (the last field) in a hidden column.
    const Integer shown = std::max<Integer>(0, n - 1);
    for (Integer i = 0; i < shown; ++i) {
      TFillLayout::TColumn c;
      c.RowNumber = IsRowNumberField(Names[static_cast<size_t>(i)]);
      c.Counter = IsCounterField(Names[static_cast<size_t>(i)]);
      caption(c, i);
      if (!c.RowNumber) {
        const String type = static_cast<size_t>(i) < Plan.Types.size() ? Plan.Types[static_cast<size_t>(i)] : String();
        TFieldUse use = fuText;
        if (type == u"INTEGER") use = fuAsIs, c.Sort = stNumeric;
        else if (type == u"REAL") use = fuReal, c.Sort = stNumeric;
        else if (type == u"DATE") use = fuDate, c.Sort = stDate;
        else if (type == u"TIME") use = fuTime, c.Sort = stDate;
        else if (type == u"DATETIME") use = fuDateTime, c.Sort = stDate;
        else if (type == u"BOOLEAN") use = fuBoolean;
        c.Money = use == fuReal && static_cast<size_t>(i) < Money.size() && Money[static_cast<size_t>(i)];
        cell(i, use, i, c.Money);
      }
      L.Columns.push_back(c);
    }
    TFillLayout::TColumn id;
    id.Visible = false;
    caption(id, shown);
    L.Columns.push_back(id);
    if (n > 0) cell(n - 1, fuAsIs, shown);
    return L;
  }
  // Every field, then the field named id (if any) in a hidden column; columns captioned
  // "delete_col" are left out (a query fetches a value without showing it).
  std::vector<Integer> column(static_cast<size_t>(n) + 1, -1);
  for (Integer i = 0; i <= n; ++i) {
    TFillLayout::TColumn c;
    caption(c, i);
    if (c.HasCaption && c.Caption == u"delete_col") continue;
    if (i < n) {
      c.RowNumber = IsRowNumberField(Names[static_cast<size_t>(i)]);
      c.Counter = IsCounterField(Names[static_cast<size_t>(i)]);
    } else {
      c.Visible = false;
    }
    column[static_cast<size_t>(i)] = static_cast<Integer>(L.Columns.size());
    L.Columns.push_back(c);
  }
  for (Integer i = 0; i < n; ++i)
    if (column[static_cast<size_t>(i)] >= 0 && !L.Columns[static_cast<size_t>(column[static_cast<size_t>(i)])].RowNumber)
      cell(i, fuText, column[static_cast<size_t>(i)]);
  for (Integer i = 0; i < n; ++i)
    if (SameText(Names[static_cast<size_t>(i)], u"id")) {
      if (column[static_cast<size_t>(n)] >= 0) cell(i, fuAsIs, column[static_cast<size_t>(n)]);
      break;
    }
  return L;
}

// The current row of a dataset read as a cursor's (a text that writes is run whole in place
// as it always was).
struct TDataSetRow {
  TDataSet* Q;
  TFieldValueKind Kind(Integer F) const { return Q->Fields(F)->ValueKind(); }
  Int64 AsInt64(Integer F) const { return Q->Fields(F)->AsInt64(); }
  double AsFloat(Integer F) const { return Q->Fields(F)->AsFloat(); }
  std::string_view Bytes(Integer F) const { return Q->Fields(F)->RawBytes(); }
  String AsString(Integer F) const { return Q->Fields(F)->AsString(); }
};

// Makes the texts of a row from the current row of a cursor (or dataset).
class TRowMaker {
 public:
  TRowMaker(const TFillPlan& Plan, const TFillLayout& Layout)
      : FPlan(Plan), FLayout(Layout), FDates(Layout.Cells.size()) {}

  template <class TSource>
  void Add(const TSource& C, TTextRows& Rows) {
    for (size_t k = 0; k < FLayout.Cells.size(); ++k) {
      const TFillLayout::TCell& cell = FLayout.Cells[k];
      const Integer f = cell.Field;
      const TFieldValueKind kind = C.Kind(f);
      switch (cell.Use) {
        case fuText:
        case fuAsIs:
          if (kind == fvkNull) {
            Rows.AddEmpty();
          } else if (kind == fvkInteger) {
            char buf[24];
            const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, C.AsInt64(f));
            Rows.AddUtf8(buf, static_cast<size_t>(r.ptr - buf));
          } else if (kind == fvkText && (cell.Use == fuAsIs || cell.Exempt || IsAscii(C.Bytes(f)))) {
            // ASCII holds no character the display case rule changes.
            const std::string_view b = C.Bytes(f);
            Rows.AddUtf8(b.data(), b.size());
          } else {
            const String s = C.AsString(f);
            Rows.Add(cell.Use == fuText && !cell.Exempt ? DisplayCase(s, FPlan.Format) : s);
          }
          break;
        case fuReal: {
          // A number in the user's format, which the footers and the user read back; money
          // with two decimals. A stored text is read with "," as the decimal point, as a
          // record form reads it, and shown as it is when it is no number.
          double v = 0;
          bool number = true;
          if (kind == fvkNull) {
            Rows.AddEmpty();
            break;
          } else if (kind == fvkInteger) {
            v = static_cast<double>(C.AsInt64(f));
          } else if (kind == fvkFloat) {
            v = C.AsFloat(f);
          } else {
            number = StoredRealValue(C.AsString(f), v);
          }
          Rows.Add(number ? TypedNumberText(v, FPlan.Format, cell.Money ? 2 : -1) : C.AsString(f));
          break;
        }
        case fuBoolean: {
          const String s = C.AsString(f);
          Rows.Add(s == u"1" ? FPlan.Yes : s == u"0" ? FPlan.No : String());
          break;
        }
        default: {
          const String& format =
              cell.Use == fuDate ? FPlan.ShortDate : cell.Use == fuTime ? FPlan.ShortTime : FDateTimeFormat;
          if (kind != fvkText) {
            Rows.Add(FormatDbDateTime(C.AsString(f), format, FPlan.Format));
            break;
          }
          // A list repeats its dates: each different one is formatted once.
          const std::string_view b = C.Bytes(f);
          auto& known = FDates[k];
          auto it = known.find(b);
          if (it == known.end()) {
            if (known.size() >= kMaxRememberedDates) known.clear();
            it = known.emplace(std::string(b), FormatDbDateTime(C.AsString(f), format, FPlan.Format)).first;
          }
          Rows.Add(it->second);
          break;
        }
      }
    }
  }

 private:
  static bool IsAscii(std::string_view B) {
    for (char c : B)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  const TFillPlan& FPlan;
  const TFillLayout& FLayout;
  const String FDateTimeFormat = u"c";
  std::vector<std::unordered_map<std::string, String, THash, std::equal_to<>>> FDates;
};

std::vector<String> FieldNames(const TSQLCursor& C) {
  std::vector<String> names;
  for (Integer i = 0; i < C.FieldCount(); ++i) names.push_back(C.FieldName(i));
  return names;
}

}  // namespace

// --- the fill shared by the window and the reading thread --------------------------------

struct TFillBatch {
  TTextRows Rows;
  bool FromStart = false;  // the whole list's rows from its first on, written over the first screen's
};

using TFillReader = TSQLListReader<TFillBatch>;

struct TGridFill {
  TFillPlan Plan;
  THandle32 Grid = 0;  // the grid, while the fill reads beside it

  // Window side.
  std::shared_ptr<const TFillLayout> Layout;
  bool Shown = false;  // the old list has made way for this one
  String ErrorPlace;
  // The state of the database the money decisions of the fill hold for, as the window's
  // connection saw it (Stamped: it was read).
  bool Stamped = false;
  TMoneyStamp Stamp{};
  THandle32 Connection = 0;

  // The layout the reading thread makes once the statement's fields are known, handed over
  // under LayoutLock before the first batch (or the end) that needs it: the window takes it
  // after it has taken that batch.
  std::mutex LayoutLock;
  std::shared_ptr<const TFillLayout> NewLayout;

  // The reading beside the window: its batches, the end or failure, the lock-wait state.
  TFillReader Reader;

  // Reads the list on the reading thread (Layout: the window's, when it was known before).
  static void Read(TGridFill& Self, std::shared_ptr<const TFillLayout> Layout, TSQLConnection& Db,
                   TFillReader::TSink& Sink);
};

void TGridFill::Read(TGridFill& Self, std::shared_ptr<const TFillLayout> Layout, TSQLConnection& Db,
                     TFillReader::TSink& Sink) {
  const TFillPlan& plan = Self.Plan;
  std::shared_ptr<const TFillLayout> layout = std::move(Layout);
  const std::vector<bool> money =
      layout || plan.MoneyKnown ? plan.Money : MoneyColumns(Db, plan);
  auto know = [&](const TSQLCursor& C) {
    if (layout) return;
    layout = std::make_shared<const TFillLayout>(MakeLayout(plan, FieldNames(C), money));
    std::lock_guard<std::mutex> lock(Self.LayoutLock);
    Self.NewLayout = layout;
  };
  // An empty batch goes only when it starts the whole list; the end of the list follows the
  // last batch, or the return.
  auto deliver = [&](TTextRows&& Rows, bool FromStart, bool Last) {
    const std::size_t n = static_cast<std::size_t>(Rows.RowCount());
    if (n > 0 || FromStart) Sink.Deliver(TFillBatch{std::move(Rows), FromStart}, n, Last);
  };
  Integer firstRows = 0;
  if (!plan.SortedSql.empty()) {
    std::unique_ptr<TSQLCursor> c = Db.OpenCursor(plan.SortedSql + u" LIMIT " + IntToStr(plan.FirstRows));
    know(*c);
    TRowMaker maker(plan, *layout);
    TTextRows rows(static_cast<Integer>(layout->Cells.size()));
    while (c->Next()) maker.Add(*c, rows);
    firstRows = rows.RowCount();
    const bool all = firstRows < plan.FirstRows;
    deliver(std::move(rows), false, all);
    if (all) return;
  }
  std::unique_ptr<TSQLCursor> c = Db.OpenCursor(plan.SortedSql.empty() ? plan.Sql : plan.SortedSql);
  know(*c);
  TRowMaker maker(plan, *layout);
  const Integer cells = static_cast<Integer>(layout->Cells.size());
  TTextRows rows(cells);
  bool fromStart = firstRows > 0;
  // Without a first screen of its own, the first batch is one screen, so that it shows soon.
  Integer batch = firstRows > 0 ? kBatchRows : plan.FirstRows;
  TClock::time_point since = TClock::now();
  while (c->Next()) {
    maker.Add(*c, rows);
    const Integer n = rows.RowCount();
    if (n >= batch || ((n & 255) == 0 && MsSince(since) > kBatchMs)) {
      // Waits while the window has many rows still to take.
      deliver(std::move(rows), fromStart, false);
      rows = TTextRows(cells);
      fromStart = false;
      batch = kBatchRows;
      since = TClock::now();
    }
  }
  deliver(std::move(rows), fromStart, true);
}

namespace {

// The window's connection while a fill reads in place: a progress count that stops a
// statement running past the budget, and no wait for another program's lock (the wait
// then happens beside the window).
class TInPlace {
 public:
  TInPlace(TSQLConnection* Db, Integer Budget, bool NoWait)
      : FDb(Db), FProgress(Db->OnProgress), FTimeout(Db->BusyTimeout()), FBudget(Budget), FNoWait(NoWait) {
    if (Budget >= 0) FDb->OnProgress = [this] { return ++FCalls > FBudget; };
    if (NoWait) FDb->SetBusyTimeout(0);
  }
  ~TInPlace() {
    FDb->OnProgress = FProgress;
    FDb->SetBusyTimeout(FTimeout);
  }
  // Whether the statement stopped because it ran past the budget or found the file locked.
  bool Outgrown(const ESQLiteError& E) const {
    if (E.Kind() == TSQLiteErrorKind::Interrupted) return FBudget >= 0 && FCalls > FBudget;
    return FNoWait && IsBusy(E);
  }

 private:
  TSQLConnection* FDb;
  std::function<bool()> FProgress;
  Integer FTimeout;
  Integer FBudget;
  bool FNoWait;
  Integer FCalls = 0;
};

// Keeps the grid's update count balanced when a cell raises.
struct TUpdateGuard {
  TDataGrid* Grid;
  explicit TUpdateGuard(TDataGrid* G) : Grid(G) { Grid->BeginUpdate(); }
  ~TUpdateGuard() { Grid->EndUpdate(); }
};

// Whether a connection's database is a file another connection can open.
bool CanReadAside(TSQLConnection* Db) {
  const String path = Trim(Db->Params()->Values(u"Database"));
  if (path.empty() || path == u":memory:" || path.compare(0, 5, u"file:") == 0) return false;
  return FileExists(path);
}

}  // namespace

// --- the window's side -------------------------------------------------------------------

std::shared_ptr<TGridFill> TdbStringGridEx::NewFill(bool Search, const String& Sql, std::vector<String> Types,
                                                    const String& Table, const String& CaptionList,
                                                    std::vector<std::pair<String, String>> MoneyFields) {
  auto f = std::make_shared<TGridFill>();
  TFillPlan& p = f->Plan;
  p.Search = Search;
  p.Sql = Sql;
  p.Types = std::move(Types);
  p.MoneyFields = std::move(MoneyFields);
  p.Table = Table;
  p.CaptionList = CaptionList;
  p.Exempt = ExemptNamesLowerCase();
  p.Yes = TLang.Yes;
  p.No = TLang.No;
  p.ShortDate = FormatSettings.ShortDateFormat;
  p.ShortTime = FormatSettings.ShortTimeFormat;
  p.Format = FormatSettings;
  return f;
}

void TdbStringGridEx::SetSortedStatement(TGridFill& Fill, const String& Sql) { Fill.Plan.SortedSql = Sql; }

void TdbStringGridEx::RunFill(std::shared_ptr<TGridFill> Fill, bool Searching) {
  CancelFill();
  if (!FConnection) throw EDatabaseError(u"The result grid " + Name() + u" has no database connection");
  TFillPlan& plan = Fill->Plan;
  plan.Fresh = Searching;
  plan.FirstRows = std::max<Integer>(kFirstScreenRows, ClientHeight() / std::max<Integer>(1, RowSize()) + 2);
  const bool aside = CanReadAside(FConnection);
  // Which listed fields show money, when the connection remembers it for the database as it is
  // now; else it is decided before the first row, and then remembered.
  if (ListsMoneyFields(plan) && ReadMoneyStamp(*FConnection, Fill->Stamp)) {
    Fill->Stamped = true;
    Fill->Connection = FConnection->Handle();
    plan.MoneyKnown = RememberedMoney(Fill->Connection, Fill->Stamp, plan, plan.Money);
  }
  if (aside && FFillsAside) return StartFillAside(std::move(Fill));

  // In place: the whole statement while it stays short. The statement the grid composes from
  // the folder's files is kept to its database; a free text (an SQL button's) is one statement.
  TTextRows rows;
  bool read = false;
  TStatementRuleScope rule(FConnection, plan.Search ? srFolderText : srOne);
  try {
    std::unique_ptr<TSQLCursor> cursor = FConnection->OpenCursor(plan.Sql);
    // A free text that writes runs whole in place, once.
    const bool once = cursor->MoreStatements() || !cursor->ReadOnly();
    TInPlace guard(FConnection, aside && !once ? kStepsInPlace : -1, aside && !once && Searching);
    bool moves = false;  // a long list that has kept the window too long goes beside it
    try {
      if (once) {
        cursor.reset();
        std::unique_ptr<TDataSet> q = FConnection->Query(plan.Sql);
        std::vector<String> names;
        for (Integer i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields(i)->FieldName());
        Fill->Layout = std::make_shared<const TFillLayout>(MakeLayout(plan, names));
        TRowMaker maker(plan, *Fill->Layout);
        rows = TTextRows(static_cast<Integer>(Fill->Layout->Cells.size()));
        for (q->First(); !q->Eof(); q->Next()) maker.Add(TDataSetRow{q.get()}, rows);
      } else {
        if (!plan.MoneyKnown) {
          plan.Money = MoneyColumns(*FConnection, plan);
          plan.MoneyKnown = true;
          if (Fill->Stamped) RememberMoney(Fill->Connection, Fill->Stamp, plan, plan.Money);
        }
        Fill->Layout = std::make_shared<const TFillLayout>(MakeLayout(plan, FieldNames(*cursor), plan.Money));
        TRowMaker maker(plan, *Fill->Layout);
        rows = TTextRows(static_cast<Integer>(Fill->Layout->Cells.size()));
        const TClock::time_point start = TClock::now();
        while (!moves && cursor->Next()) {
          maker.Add(*cursor, rows);
          const Integer n = rows.RowCount();
          moves = aside && n >= kShortList && (n & 255) == 0 && MsSince(start) > kLongListMsInPlace;
        }
        if (moves) cursor.reset();
      }
      read = !moves;
    } catch (const ESQLiteError& e) {
      cursor.reset();
      if (!aside || !guard.Outgrown(e)) throw;
    }
  } catch (ESQLiteError& e) {
    // A list that could not be read shows none of its old rows: a database locked past the
    // wait leaves the columns without rows (and says so), any other error leaves it empty.
    if (!IsBusy(e)) {
      dbClear();
      throw;
    }
    ShowNoRows();
    e.SetMessage(TLang.The_list_shows_no_rows_it_could_not_be_read + e.Message());
    throw;
  } catch (...) {
    dbClear();
    throw;
  }
  if (read) {
    FFill = Fill;
    ShowNewList(*Fill);
    Fill->Shown = true;
    {
      TUpdateGuard update(this);
      if (rows.RowCount() > 0) {
        AddRow(rows.RowCount());
        CellStore()->SetTextRows(0, rows, 0, rows.RowCount(), Fill->Layout->Targets);
      }
    }
    FFillRow = RowCount();
    EndFill(nullptr);
    return;
  }
  StartFillAside(std::move(Fill));
}

void TdbStringGridEx::StartFillAside(std::shared_ptr<TGridFill> Fill) {
  TListReaderConnection connection;
  connection.Params = FConnection->Params()->Text();
  connection.BusyTimeout = FConnection->BusyTimeout();
  connection.Rule = Fill->Plan.Search ? srFolderText : srOne;
  Fill->Grid = Handle();
  FFill = Fill;
  FFillsAside = true;
  // What the reading thread hands over, the window takes a few milliseconds at a time through
  // the event loop's queued calls; a call for a fill the grid no longer shows does nothing.
  std::weak_ptr<TGridFill> weak = Fill;
  const THandle32 grid = Fill->Grid;
  Fill->Reader.SetOnReady([weak, grid](bool FromWindow) {
    auto take = [weak, grid] {
      std::shared_ptr<TGridFill> fill = weak.lock();
      auto* g = dynamic_cast<TdbStringGridEx*>(TObject::FromHandle(grid));
      if (fill && g && g->FFill == fill) g->TakeFillRows(kSliceMs);
    };
    if (FromWindow) Application->QueueCall(take);
    else Application->QueueCallFromThread(take);
  });
  Fill->Reader.SetRoomRows(kMaxWaitingRows);
  std::shared_ptr<const TFillLayout> layout = Fill->Layout;
  Fill->Reader.Start(connection, [Fill, layout](TSQLConnection& Db, TFillReader::TSink& Sink) {
    TGridFill::Read(*Fill, layout, Db, Sink);
  });
}

void TdbStringGridEx::ShowNewList(const TGridFill& Fill) {
  const TFillLayout& Layout = *Fill.Layout;
  RememberView(Fill.Plan.Fresh);
  dbClear();
  FFillRow = 0;
  FFillSelected = false;
  FScanFrom = 0;
  FRememberedAt = -1;
  FCounterColumns.clear();
  FMoneyColumns.clear();
  for (const TFillLayout::TColumn& c : Layout.Columns) {
    FCounterColumns.push_back(c.RowNumber || c.Counter);
    FMoneyColumns.push_back(c.Money);
    TNxCustomColumn* column = c.RowNumber ? static_cast<TNxCustomColumn*>(Columns()->Add<TNxIncrementColumn>())
                                          : Columns()->Add<TNxTextColumn>();
    if (c.Sort != stAlphabetic) column->SetSortType(c.Sort);
    if (c.HasCaption) column->Header()->SetCaption(c.Caption);
    if (!c.Visible) column->SetVisible(false);
  }
  dbIfUsed = true;
  // The footers show from the first rows on, their values once the last row is in.
  if (Fill.Plan.Search) SetUpFooters();
  else {
    TGridOptions options = Options();
    options.Exclude(goFooter);
    SetOptions(options);
  }
  RestoreWidths();
}

void TdbStringGridEx::TakeFillRows(double Budget) {
  // A held list stays as it is shown; dbReleaseList asks for the rows again.
  if (FHolds > 0) return;
  const TClock::time_point start = TClock::now();
  const std::shared_ptr<TGridFill> f = FFill;
  while (f && FFill == f) {
    TFillBatch batch;
    bool waiting = false;
    const TListTake took = f->Reader.Take(batch, waiting);
    // The layout was handed over before the batch or the end just taken.
    bool newLayout = false;
    {
      std::lock_guard<std::mutex> lock(f->LayoutLock);
      if (f->NewLayout) f->Layout = std::move(f->NewLayout), newLayout = true;
    }
    // The money decided by the reading is remembered for the state the fill started from.
    if (newLayout && f->Stamped && !f->Plan.MoneyKnown) {
      std::vector<bool> money;
      for (const TFillLayout::TColumn& c : f->Layout->Columns) money.push_back(c.Money);
      RememberMoney(f->Connection, f->Stamp, f->Plan, money);
    }
    ShowFillWait(waiting);
    if (took == lrEnd) return EndFill(f->Reader.Failure());
    if (took == lrNone) return;
    if (!f->Shown) {
      ShowNewList(*f);
      f->Shown = true;
    }
    if (batch.FromStart) FFillRow = 0;
    const Integer n = batch.Rows.RowCount();
    if (n > 0) {
      TUpdateGuard update(this);
      // Rows the first screen showed are written over; the others are added.
      const Integer over = std::min(n, std::max<Integer>(0, RowCount() - FFillRow));
      const Integer selected = over > 0 ? dbItemID() : -1;
      if (over > 0) CellStore()->SetTextRows(FFillRow, batch.Rows, 0, over, f->Layout->Targets);
      if (n > over) {
        const Integer first = RowCount();
        AddRow(n - over);
        CellStore()->SetTextRows(first, batch.Rows, over, n - over, f->Layout->Targets);
      }
      FFillRow += n;
      // The rows written over may hold other records now (another user's change between the
      // first screen and the whole list): the selected record is looked for again.
      if (over > 0) SelectRecordAgain(selected);
    }
    RestoreSelection(false);
    if (Budget >= 0 && MsSince(start) > Budget) {
      f->Reader.Notify();
      return;
    }
  }
}

void TdbStringGridEx::EndFill(const Exception* Failure) {
  const std::shared_ptr<TGridFill> f = FFill;
  FFill.reset();
  ShowFillWait(false);
  // The reading thread has ended, or ends now: it is joined later.
  if (f) f->Reader.Stop();
  if (Failure) {
    FFillsAside = false;
    // A list that could not be read shows none of its old rows: a database locked past the
    // wait leaves the columns without rows (and says so), any other error leaves it empty.
    const auto* sqlite = dynamic_cast<const ESQLiteError*>(Failure);
    const bool busy = sqlite && IsBusy(*sqlite);
    if (busy) ShowNoRows();
    else dbClear();
    String text = Failure->Message();
    if (sqlite && FConnection && FConnection->OnErrorMessage)
      text = FConnection->OnErrorMessage(sqlite->ErrorCode(), text);
    if (busy) text = TLang.The_list_shows_no_rows_it_could_not_be_read + text;
    if (f) text = f->ErrorPlace + text;
    if (sqlite) throw ESQLiteError(text, sqlite->ErrorCode(), f ? f->Plan.Sql : String());
    throw EDatabaseError(text);
  }
  if (f && !f->Shown && f->Layout) {
    ShowNewList(*f);
    f->Shown = true;
  }
  // Rows the first screen showed that the whole list no longer has (another user deleted
  // them meanwhile); the selection stays with its record, or goes when the record went.
  if (RowCount() > FFillRow) {
    const Integer selected = dbItemID();
    {
      TUpdateGuard update(this);
      while (RowCount() > FFillRow) DeleteRow(RowCount() - 1);
    }
    SelectRecordAgain(selected);
  }
  FFillsAside = RowCount() >= kShortList;
  if (f && f->Plan.Search && Options().Contains(goFooter)) CalculateFooter();
  RestoreSelection(true);
  if (FPendingSortColumn >= 0 && FPendingSortColumn < Columns()->Count()) {
    const Integer column = FPendingSortColumn;
    FPendingSortColumn = -1;
    SortColumn(Columns()->Item(column), FPendingSortAscending);
  }
  FPendingSortColumn = -1;
}

void TdbStringGridEx::CancelFill() {
  const std::shared_ptr<TGridFill> f = FFill;
  if (!f) return;
  FFill.reset();
  f->Reader.Stop();
  ShowFillWait(false);
}

void TdbStringGridEx::ShowFillWait(bool Waiting) {
  if (Waiting == FFillWaitShown) return;
  FFillWaitShown = Waiting;
  if (FConnection && FConnection->OnBusyWait) FConnection->OnBusyWait(Waiting);
}

bool TdbStringGridEx::dbFilling() const { return FFill != nullptr; }

void TdbStringGridEx::dbHoldList() { ++FHolds; }

void TdbStringGridEx::dbReleaseList() {
  if (FHolds == 0 || --FHolds > 0) return;
  if (const std::shared_ptr<TGridFill> f = FFill; f && f->Grid) f->Reader.Notify();
}

void TdbStringGridEx::ShowNoRows() {
  // A list never filled shows its captions.
  if (Columns()->Count() == 0) return dbFillColumnsName();
  TUpdateGuard update(this);
  ClearRows();
  FFillRow = 0;
  for (Integer c = 0; c < Columns()->Count(); ++c) {
    TColumnFooter* footer = Columns()->Item(c)->Footer();
    footer->SetCaption(String());
    footer->SetTextBefore(String());
    footer->SetTextAfter(String());
    footer->SetFormulaValue(0);
  }
}

void TdbStringGridEx::SetFillErrorPlace(const String& Place) {
  if (FFill) FFill->ErrorPlace = Place;
}

void TdbStringGridEx::dbWaitFilled() {
  // A held list is the list shown: the rest of a fill waits for the hold to end.
  if (FHolds > 0) return;
  while (const std::shared_ptr<TGridFill> f = FFill) {
    f->Reader.WaitForBatch();
    TakeFillRows(-1);
  }
}

void TdbStringGridEx::SortColumn(TNxCustomColumn* AColumn, bool Asending) {
  if (FFill && AColumn) {
    FPendingSortColumn = AColumn->Index();
    FPendingSortAscending = Asending;
    return;
  }
  TDataGrid::SortColumn(AColumn, Asending);
}

void JoinGridFills() { JoinListReaders(); }
