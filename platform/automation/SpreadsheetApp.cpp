/*
 * Answers the automation calls of a spreadsheet program with objects that read and change one
 * TSpreadsheetBook in memory. The factory makes a session and an application object; from there
 * each object hands out further ones through Make, passing on the same shared session, which holds
 * the open book, the selection, the saved file name and the call log. A call enters through
 * GetProperty, SetProperty or Invoke, is logged when it comes from outside, and then runs a member
 * that works on the book. A workbook has to be added before the members that touch the book will
 * work. Pictures arrive by another way: SetSpreadsheetPicture fills a global slot, and
 * PasteSpecial on a range copies it into the book.
 */
#include "platform/automation/SpreadsheetApp.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShellAPI.h"

namespace {

using TSession = std::shared_ptr<TSpreadsheetSession>;

// ---------------------------------------------------------------------------------------------
// The picture slot and the observer
// ---------------------------------------------------------------------------------------------

struct TSlotPicture {
  // An empty string means that the slot holds no picture; PasteSpecial and HasSpreadsheetPicture
  // both test just this.
  std::string Png;
  Integer PixelWidth = 0, PixelHeight = 0;
  double NaturalWidth = 0, NaturalHeight = 0;  // points
};

// Guards gSlot and gObserver. It is held just long enough to copy, swap or test them, never while
// drawing a picture or calling the observer.
std::mutex gLock;
TSlotPicture gSlot;
TSpreadsheetObserver gObserver;

// Encodes through a memory stream and copies the bytes into the result, because the stream and its
// buffer end with this function. The length is given explicitly, since PNG data contains zero
// bytes.
std::string PngOf(TGraphic* G) {
  TPngImage png;
  png.Assign(G);
  TMemoryStream ms;
  png.SaveToStream(&ms);
  return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

// ---------------------------------------------------------------------------------------------
// Values in the call log
// ---------------------------------------------------------------------------------------------

String LogValue(const Variant& V) {
  // Empty and null are told apart here, so that the log shows which of the two the caller passed.
  if (V.IsEmpty()) return u"<empty>";
  if (V.IsNull()) return u"<null>";
  if (V.IsArray()) {
    String s = u"<array";
    // Each dimension is written with its bounds, not its values: an array of 3 rows and 2 columns
    // based at 1 gives "<array 1..3,1..2>".
    for (Integer d = 1; d <= V.ArrayDimCount(); ++d)
      s += (d == 1 ? u" " : u",") + IntToStr(V.ArrayLowBound(d)) + u".." + IntToStr(V.ArrayHighBound(d));
    return s + u">";
  }
  // An object is logged by its type name. The pointer is tested first, since a dispatch value may
  // hold no object.
  if (V.BaseType() == varDispatch) return V.AsDispatch() ? u"<" + V.AsDispatch()->TypeName() + u">" : u"<nothing>";
  // An optional argument that the caller left out arrives as an error value.
  if (V.BaseType() == varError) return u"<missing>";
  if (V.IsBoolean()) return V.AsBoolean() ? u"True" : u"False";
  if (V.IsString()) return u"\"" + V.AsString() + u"\"";
  if (V.IsNumeric() || V.BaseType() == varCurrency) return FloatToStr(V.AsDouble());
  return V.AsString();
}

// No arguments give no parentheses at all, so a plain read is logged as "get Range.Value" and one
// with arguments as "get Range.Cells(2, 3)".
String LogArgs(const TVariantArgs& Args) {
  if (Args.empty()) return String();
  String s = u"(";
  for (size_t i = 0; i < Args.size(); ++i) s += (i ? u", " : u"") + LogValue(Args[i]);
  return s + u")";
}

// ---------------------------------------------------------------------------------------------
// The base of the stand-in's objects: the call log and the book's checks
// ---------------------------------------------------------------------------------------------

class TSsObject : public TAutomationObject {
 public:
  TSsObject(String TypeName, TSession Session) : TAutomationObject(std::move(TypeName)), S(std::move(Session)) {}

  // The call is logged before TDepth raises the depth. The other way round, Log would see a depth
  // above 0 and drop every line. Calls that the member makes on other objects then run at depth 1
  // or more and stay out of the log.
  Variant GetProperty(const String& Name, const TVariantArgs& Args) override {
    Log(u"get", Name, Args, nullptr);
    TDepth d(*S);
    return TAutomationObject::GetProperty(Name, Args);
  }
  void SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) override {
    Log(u"put", Name, Args, &Value);
    TDepth d(*S);
    TAutomationObject::SetProperty(Name, Args, Value);
  }
  Variant Invoke(const String& Name, const TVariantArgs& Args) override {
    Log(u"call", Name, Args, nullptr);
    TDepth d(*S);
    return TAutomationObject::Invoke(Name, Args);
  }

 protected:
  // Members reach the book through here at each use instead of keeping a reference. An object that
  // outlives Workbook.Close or Quit therefore throws, and one that outlives Workbooks.Add works on
  // the new book.
  TSpreadsheetBook& Book() const {
    if (!S->Book) throw ESpreadsheetError(u"No workbook is open");
    return *S->Book;
  }
  // Makes an object of the same session. This code keeps no pointer to it besides the returned
  // Variant, so the caller has to hold that Variant for as long as it uses the object.
  template <class T, class... A>
  Variant Make(A&&... Args) {
    return (new T(S, std::forward<A>(Args)...))->AsVariant();
  }
  // Shared by all objects of one application, so the session lives on while a caller still holds a
  // range or a style, even after the application object is gone.
  TSession S;

  // Counts nested calls. The destructor lowers the count when a member throws too; without that,
  // one failed call would silence the log for the rest of the session.
  struct TDepth {
    TSpreadsheetSession& S;
    explicit TDepth(TSpreadsheetSession& AS) : S(AS) { ++S.CallDepth; }
    ~TDepth() { --S.CallDepth; }
  };
  // Writes one line per outside call, such as "call Workbooks.Add" or "put Range.Value := 5".
  // Value is null for reads and method calls, which leaves out the ":=" part.
  void Log(const char16_t* Kind, const String& Name, const TVariantArgs& Args, const Variant* Value) {
    if (!S->LogCalls || S->CallDepth > 0) return;
    String line = String(Kind) + u" " + TypeName() + u"." + Name + LogArgs(Args);
    if (Value) line += u" := " + LogValue(*Value);
    S->Log.push_back(std::move(line));
  }
};

Integer ToInt(const Variant& V) { return V.AsInteger(); }

// Refuses NaN and the infinities. The range checks in the setters have the form d < low || d >
// high, and NaN would pass such a test, as both comparisons are false for it.
double ToDouble(const Variant& V) {
  const double d = V.AsDouble();
  if (!std::isfinite(d)) throw ESpreadsheetError(u"Invalid number");
  return d;
}

// A colour as the spreadsheet takes it: outside 0 .. 0xFFFFFF no fill (-1).
Integer ToColor(const Variant& V) {
  // The range is tested on the double before the conversion, so a number too large for Integer is
  // caught while it can still be compared. 16777216, one above 0xFFFFFF, gives -1; a fraction
  // within the range is cut off.
  const double d = V.AsDouble();
  if (!std::isfinite(d) || d < 0 || d > 0xFFFFFF) return -1;
  return Integer(d);
}

// In the order first column, first row, last column, last row. IsWholeSheet compares against
// exactly these four values.
const TSheetArea kWholeSheet{1, 1, ssMaxColumns, ssMaxRows};

// ---------------------------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------------------------

class TSsStyleFont : public TSsObject {
 public:
  TSsStyleFont(TSession ASession, Integer Index) : TSsObject(u"Font", std::move(ASession)), FIndex(Index) {
    // The property lambdas take a copy of this one, which holds just the object's pointer. They
    // are stored in the object and run long after the constructor has returned, so they must not
    // refer to its locals.
    auto style = [this]() -> TSheetStyle& { return Book().Style(FIndex); };
    DefineProperty(u"Bold", [=](const TVariantArgs&) { return Variant(style().Bold); },
                   [=](const TVariantArgs&, const Variant& v) { style().Bold = v.AsBoolean(); });
    DefineProperty(u"Italic", [=](const TVariantArgs&) { return Variant(style().Italic); },
                   [=](const TVariantArgs&, const Variant& v) { style().Italic = v.AsBoolean(); });
    DefineProperty(u"Underline", [=](const TVariantArgs&) { return Variant(style().Underline); },
                   [=](const TVariantArgs&, const Variant& v) {
                     // True or xlUnderlineStyleSingle (2) underline; False or None (-4142) do not.
                     style().Underline = v.IsBoolean() ? v.AsBoolean() : (ToInt(v) != -4142 && ToInt(v) != 0);
                   });
    DefineProperty(u"Name", [=](const TVariantArgs&) { return Variant(style().FontName); },
                   [=](const TVariantArgs&, const Variant& v) { style().FontName = v.AsString().substr(0, 255); });
    // The font size is kept as a double, so a size such as 10.5 survives; values outside 1 to 409
    // throw and leave the style as it was.
    DefineProperty(u"Size", [=](const TVariantArgs&) { return Variant(style().FontSize); },
                   [=](const TVariantArgs&, const Variant& v) {
                     const double d = ToDouble(v);
                     if (d < 1 || d > 409) throw ESpreadsheetError(u"Invalid font size " + FloatToStr(d));
                     style().FontSize = d;
                   });
    // Text has no counterpart to "no fill", so the -1 that ToColor gives for a value out of range
    // is raised to 0, which is black.
    DefineProperty(u"Color", [=](const TVariantArgs&) { return Variant(style().FontColor); },
                   [=](const TVariantArgs&, const Variant& v) { style().FontColor = std::max(0, ToColor(v)); });
  }

 private:
  Integer FIndex;
};

class TSsStyleInterior : public TSsObject {
 public:
  TSsStyleInterior(TSession ASession, Integer Index) : TSsObject(u"Interior", std::move(ASession)), FIndex(Index) {
    // A colour out of range is stored as -1 and so removes the fill. Reading returns the stored
    // value, hence -1 for a style without one.
    DefineProperty(u"Color", [this](const TVariantArgs&) { return Variant(Book().Style(FIndex).Fill); },
                   [this](const TVariantArgs&, const Variant& v) { Book().Style(FIndex).Fill = ToColor(v); });
  }

 private:
  Integer FIndex;
};

class TSsStyle : public TSsObject {
 public:
  TSsStyle(TSession ASession, Integer Index) : TSsObject(u"Style", std::move(ASession)), FIndex(Index) {
    auto style = [this]() -> TSheetStyle& { return Book().Style(FIndex); };
    DefineProperty(u"Name", [=](const TVariantArgs&) { return Variant(style().Name); });
    // Font and Interior are new small objects on each read. They carry the same style index, so a
    // change made through any of them reaches the same style in the book.
    DefineProperty(u"Font", [this](const TVariantArgs&) { return Make<TSsStyleFont>(FIndex); });
    DefineProperty(u"Interior", [this](const TVariantArgs&) { return Make<TSsStyleInterior>(FIndex); });
    DefineProperty(u"Orientation", [=](const TVariantArgs&) { return Variant(style().Orientation); },
                   [=](const TVariantArgs&, const Variant& v) {
                     const Integer o = ToInt(v);
                     // The check comes before the assignment, so an angle such as 120 throws and
                     // the old orientation stays.
                     if (o < -90 || o > 90) throw ESpreadsheetError(u"Invalid orientation " + IntToStr(o));
                     style().Orientation = o;
                   });
    DefineProperty(u"VerticalAlignment", [=](const TVariantArgs&) { return Variant(style().VAlign); },
                   [=](const TVariantArgs&, const Variant& v) { style().VAlign = ToInt(v); });
    DefineProperty(u"HorizontalAlignment", [=](const TVariantArgs&) { return Variant(style().HAlign); },
                   [=](const TVariantArgs&, const Variant& v) { style().HAlign = ToInt(v); });
  }

 private:
  Integer FIndex;
};

class TSsStyles : public TSsObject {
 public:
  explicit TSsStyles(TSession ASession) : TSsObject(u"Styles", std::move(ASession)) {
    DefineMethod(u"Add", [this](const TVariantArgs& a) {
      const String name = a[0].AsString();
      if (Trim(name).empty() || name.size() > 255) throw ESpreadsheetError(u"Invalid style name");
      // The name is what Item and the Style property of a range look a style up by, so a second
      // style of the same name is refused.
      if (Book().FindStyle(name) >= 0) throw ESpreadsheetError(u"The style " + name + u" exists already");
      return Make<TSsStyle>(Book().AddStyle(name));
    }, 1, 2);
    DefineProperty(u"Item", [this](const TVariantArgs& a) {
      // A text is looked up by name, anything else is a number counted from 1. Both end as an
      // index from 0, so one check serves both: the number 1 becomes 0, while the number 0 becomes
      // -1 and is refused like a name that was not found.
      const Integer i = a[0].IsString() ? Book().FindStyle(a[0].AsString()) : ToInt(a[0]) - 1;
      if (i < 0 || size_t(i) >= Book().Styles().size())
        throw EOleSysError(OleErrorMessage(DISP_E_BADINDEX, u"Item"), DISP_E_BADINDEX);
      return Make<TSsStyle>(i);
    }, nullptr, 1, 1);
    DefineProperty(u"Count", [this](const TVariantArgs&) { return Variant(Integer(Book().Styles().size())); });
    SetDefaultMember(u"Item");
  }
};

// ---------------------------------------------------------------------------------------------
// Ranges
// ---------------------------------------------------------------------------------------------

using TAreas = std::vector<TSheetArea>;

// True just for one area equal to the full sheet. Wrapping uses it to keep a single flag in the
// book instead of marking each cell.
bool IsWholeSheet(const TAreas& A) { return A.size() == 1 && A[0] == kWholeSheet; }

class TSsRange;

// Turns border bits of cells on or off for a set of areas. A cell keeps no more than whether each
// of its four sides has a line, so style, weight and colour of the line are not held here.
class TSsBorder : public TSsObject {
 public:
  // Edge 0: every border of every cell; otherwise one of xlEdgeLeft .. xlEdgeRight.
  TSsBorder(TSession ASession, TAreas Areas, Integer Edge) : TSsObject(u"Border", std::move(ASession)), FAreas(std::move(Areas)), FEdge(Edge) {
    // A line style counts as on or off: xlLineStyleNone and 0, which False converts to, remove the
    // line, and any other value draws it.
    auto put = [this](const TVariantArgs&, const Variant& v) { Apply(ToInt(v) != xlLineStyleNone && ToInt(v) != 0); };
    DefineProperty(u"LineStyle", [this](const TVariantArgs&) { return Variant(xlContinuous); }, put);
    // Weight and Color accept a value without storing it, so callers that set them carry on;
    // reading gives the fixed values 2 and 0.
    DefineProperty(u"Weight", [](const TVariantArgs&) { return Variant(2); }, [](const TVariantArgs&, const Variant&) {});
    DefineProperty(u"Color", [](const TVariantArgs&) { return Variant(0); }, [](const TVariantArgs&, const Variant&) {});
  }

 private:
  void Apply(bool On) {
    TSpreadsheetBook& b = Book();
    // Changes the given bits and leaves the others. With left and top set, switching left off
    // leaves top in place.
    auto set = [On](TSheetCell& c, uint8_t bits) { c.Borders = On ? uint8_t(c.Borders | bits) : uint8_t(c.Borders & ~bits); };
    if (FEdge == 0) {
      b.ForEachCell(FAreas, [&](TSheetCell& c) { set(c, sbLeft | sbTop | sbRight | sbBottom); });
      return;
    }
    for (const TSheetArea& a : FAreas) {
      // The area is narrowed to the one column or row that touches the wanted edge. For columns 2
      // to 4 and rows 3 to 7, xlEdgeRight moves Col1 to 4, so the right bit is set in column 4 of
      // rows 3 to 7 and nowhere else.
      TSheetArea edge = a;
      uint8_t bit = 0;
      switch (FEdge) {
        case xlEdgeLeft: edge.Col2 = a.Col1; bit = sbLeft; break;
        case xlEdgeRight: edge.Col1 = a.Col2; bit = sbRight; break;
        case xlEdgeTop: edge.Row2 = a.Row1; bit = sbTop; break;
        case xlEdgeBottom: edge.Row1 = a.Row2; bit = sbBottom; break;
        default: return;  // inside and diagonal lines are not kept
      }
      b.ForEachCell({edge}, [&](TSheetCell& c) { set(c, bit); });
    }
  }
  TAreas FAreas;
  Integer FEdge;
};

// Hands out the border of one edge through Item, or sets the four sides of each cell at once
// through LineStyle.
class TSsBorders : public TSsObject {
 public:
  TSsBorders(TSession ASession, TAreas Areas) : TSsObject(u"Borders", std::move(ASession)), FAreas(std::move(Areas)) {
    DefineProperty(u"Item", [this](const TVariantArgs& a) {
      const Integer e = ToInt(a[0]);
      // Numbers from 5 to 12 give a border object. The four outer edges lie within them; the
      // remaining ones are accepted here and change no cell in TSsBorder::Apply.
      if (e < 5 || e > 12) throw EOleSysError(OleErrorMessage(DISP_E_BADINDEX, u"Item"), DISP_E_BADINDEX);
      return Make<TSsBorder>(FAreas, e);
    }, nullptr, 1, 1);
    // Setting it passes the value to a temporary border of edge 0, so the on or off rule stays in
    // one place. The inner call runs at a raised depth and is not logged.
    DefineProperty(u"LineStyle", [](const TVariantArgs&) { return Variant(xlContinuous); },
                   [this](const TVariantArgs&, const Variant& v) { VarDispPut(Make<TSsBorder>(FAreas, 0), u"LineStyle", {}, v); });
    SetDefaultMember(u"Item");
  }

 private:
  TAreas FAreas;
};

class TSsRangeInterior : public TSsObject {
 public:
  TSsRangeInterior(TSession ASession, TAreas Areas) : TSsObject(u"Interior", std::move(ASession)), FAreas(std::move(Areas)) {
    DefineProperty(u"Color", [this](const TVariantArgs&) {
      // Reads the first cell of the first area. FindCell returns null for a cell that was never
      // made, and that cell reads as white, like one without a fill.
      const TSheetCell* c = Book().FindCell(FAreas[0].Col1, FAreas[0].Row1);
      return Variant(c && c->Fill >= 0 ? c->Fill : 0xFFFFFF);
    }, [this](const TVariantArgs&, const Variant& v) {
      // Converted once, ahead of the loop. A colour out of range becomes -1, which clears the fill
      // of the cells.
      const Integer color = ToColor(v);
      Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.Fill = color; });
    });
  }

 private:
  TAreas FAreas;
};

// Ranges are made for almost every call, so their members live in one table of the class
// instead of a table per object.
class TSsRange : public TSsObject {
 public:
  // Areas must hold at least one entry, because many members read FAreas[0] without a test.
  TSsRange(TSession ASession, TAreas Areas) : TSsObject(u"Range", std::move(ASession)), FAreas(std::move(Areas)) {}

  // Logs and counts the depth as TSsObject does, but does not call the base method: the members of
  // a range are in the table of Find and were never defined in the object.
  Variant GetProperty(const String& Name, const TVariantArgs& Args) override {
    Log(u"get", Name, Args, nullptr);
    TDepth d(*S);
    return Read(Name, Args);
  }
  void SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) override {
    Log(u"put", Name, Args, &Value);
    TDepth d(*S);
    Write(Name, Args, Value);
  }
  // Shares Read with GetProperty, since an automation caller may fetch a property with a call or
  // run a method with a get. Just the word in the log differs.
  Variant Invoke(const String& Name, const TVariantArgs& Args) override {
    Log(u"call", Name, Args, nullptr);
    TDepth d(*S);
    return Read(Name, Args);
  }

  const TAreas& Areas() const { return FAreas; }

 private:
  using TGet = Variant (TSsRange::*)(const TVariantArgs&);
  using TPut = void (TSsRange::*)(const TVariantArgs&, const Variant&);
  // One row of the member table. A null Put makes a property read-only, Method forbids assignment,
  // and MinArgs and MaxArgs are both inclusive.
  struct TMember {
    const char16_t* Name;
    TGet Get;
    TPut Put;
    bool Method;
    Integer MinArgs, MaxArgs;
  };

  // Automation names ignore case, so names are compared in capitals. Only the letters a to z are
  // changed, by subtracting 32: "a" is 97 and "A" is 65.
  static String Upper(const String& Name) {
    String u = Name;
    for (Char& c : u)
      if (c >= u'a' && c <= u'z') c = Char(c - 32);
    return u;
  }

  // Looks a member up by name and returns null when there is none. The table and its index are
  // static and built on the first call, so the pointers returned stay valid to the end of the
  // program.
  static const TMember* Find(const String& Name) {
    static const TMember kMembers[] = {
        {u"Value", &TSsRange::GetValue, &TSsRange::PutValue, false, 0, 0},
        {u"Style", &TSsRange::GetStyle, &TSsRange::PutStyle, false, 0, 0},
        {u"NumberFormat", &TSsRange::GetNumberFormat, &TSsRange::PutNumberFormat, false, 0, 0},
        {u"MergeCells", &TSsRange::GetMergeCells, &TSsRange::PutMergeCells, false, 0, 0},
        {u"RowHeight", &TSsRange::GetRowHeight, &TSsRange::PutRowHeight, false, 0, 0},
        {u"ColumnWidth", &TSsRange::GetColumnWidth, &TSsRange::PutColumnWidth, false, 0, 0},
        {u"Rows", &TSsRange::GetRows, nullptr, false, 0, 1},
        {u"Columns", &TSsRange::GetColumns, nullptr, false, 0, 1},
        {u"Cells", &TSsRange::GetCells, nullptr, false, 0, 2},
        {u"Item", &TSsRange::GetItem, nullptr, false, 1, 2},
        {u"Borders", &TSsRange::GetBorders, nullptr, false, 0, 1},
        {u"Interior", &TSsRange::GetInterior, nullptr, false, 0, 0},
        {u"WrapText", &TSsRange::GetWrapText, &TSsRange::PutWrapText, false, 0, 0},
        {u"ShrinkToFit", &TSsRange::GetShrinkToFit, &TSsRange::PutShrinkToFit, false, 0, 0},
        {u"ReadingOrder", &TSsRange::GetReadingOrder, &TSsRange::PutReadingOrder, false, 0, 0},
        {u"PageBreak", &TSsRange::GetPageBreak, &TSsRange::PutPageBreak, false, 0, 0},
        {u"Select", &TSsRange::Select, nullptr, true, 0, 0},
        {u"PasteSpecial", &TSsRange::PasteSpecial, nullptr, true, 0, 4},
        {u"Address", &TSsRange::GetAddress, nullptr, false, 0, 0},
        {u"Count", &TSsRange::GetCount, nullptr, false, 0, 0},
        {u"Row", &TSsRange::GetRow, nullptr, false, 0, 0},
        {u"Column", &TSsRange::GetColumn, nullptr, false, 0, 0},
    };
    // Keyed by the name in capitals, with pointers into kMembers. It has to follow that table,
    // which must exist when the index is filled.
    static const std::unordered_map<String, const TMember*> kIndex = [] {
      std::unordered_map<String, const TMember*> m;
      for (const TMember& x : kMembers) m.emplace(Upper(x.Name), &x);
      return m;
    }();
    // An empty name means the default member, which is Item for a range; Read and Write pass such
    // a name on when they forward arguments.
    auto it = kIndex.find(Upper(Name.empty() ? String(u"Item") : Name));
    return it == kIndex.end() ? nullptr : it->second;
  }

  // Declared as not returning, like BadCount, so that functions such as Read may end with it and
  // need no return value after it.
  [[noreturn]] static void NotFound(const String& Name) {
    throw EOleSysError(OleErrorMessage(DISP_E_MEMBERNOTFOUND, Name), DISP_E_MEMBERNOTFOUND);
  }
  [[noreturn]] static void BadCount(const String& Name) {
    throw EOleSysError(OleErrorMessage(DISP_E_BADPARAMCOUNT, Name), DISP_E_BADPARAMCOUNT);
  }
  // An error inside a member becomes the automation error that names the range.
  template <class F>
  auto Guard(const String& Name, F&& f) -> decltype(f()) {
    // Automation errors pass through unchanged; wrapping them again would bury the original code
    // and text when calls are nested. Other exceptions are turned into EOleException with the
    // member and type name, keeping their message.
    try {
      return f();
    } catch (const EOleError&) {
      throw;
    } catch (const Exception& e) {
      throw EOleException(OleErrorMessage(DISP_E_EXCEPTION, Name, TypeName(), e.Message()), DISP_E_EXCEPTION,
                          TypeName(), e.Message());
    } catch (const std::exception& e) {
      const String text = Utf8ToString(e.what());
      throw EOleException(OleErrorMessage(DISP_E_EXCEPTION, Name, TypeName(), text), DISP_E_EXCEPTION, TypeName(),
                          text);
    }
  }

  Variant Read(const String& Name, const TVariantArgs& Args) {
    const TMember* m = Find(Name);
    if (!m || !m->Get) NotFound(Name);
    const Integer n = Integer(Args.size());
    // The count is checked before the getter runs, so getters may use the arguments up to MinArgs
    // without testing for them.
    const bool fits = n >= m->MinArgs && n <= m->MaxArgs;
    if (fits) return Guard(Name, [&] { return (this->*m->Get)(Args); });
    // Covers a property without arguments that is followed by some. When its value is an object,
    // they go to that object's default member. Address(1) gets a text instead, so it ends in the
    // error about the number of arguments.
    if (!m->Method && m->MaxArgs == 0) {
      // Arguments for the value the property returns: its default member takes them.
      Variant value = Guard(Name, [&] { return (this->*m->Get)(TVariantArgs()); });
      if (value.BaseType() == varDispatch && value.AsDispatch()) return value.AsDispatch()->GetProperty(String(), Args);
    }
    BadCount(Name);
  }

  // Tries the member's own setter first, then the default member of the object the property
  // returns, and after that decides which error fits.
  void Write(const String& Name, const TVariantArgs& Args, const Variant& Value) {
    const TMember* m = Find(Name);
    if (!m || m->Method) NotFound(Name);
    const Integer n = Integer(Args.size());
    if (m->Put && n >= m->MinArgs && n <= m->MaxArgs) {
      Guard(Name, [&] { (this->*m->Put)(Args, Value); });
      return;
    }
    if (n > 0 && m->MaxArgs == 0 && m->Get) {
      Variant target = Guard(Name, [&] { return (this->*m->Get)(TVariantArgs()); });
      if (target.BaseType() == varDispatch && target.AsDispatch()) {
        target.AsDispatch()->SetProperty(String(), Args, Value);
        return;
      }
    }
    // A read-only member such as Count is reported as not found. A writable one that gets here was
    // given the wrong number of arguments, as Value with one argument is.
    if (!m->Put) NotFound(Name);
    BadCount(Name);
  }

  // Null when the first cell of the first area was never made. Reading a property through it makes
  // no cell; each getter supplies its own default instead.
  const TSheetCell* First() { return Book().FindCell(FAreas[0].Col1, FAreas[0].Row1); }

  // --- the members
  Variant GetValue(const TVariantArgs&) {
    // Reads the first area alone. A single cell gives its bare value and a larger area an array of
    // two dimensions.
    TSpreadsheetBook& b = Book();
    const TSheetArea& a = FAreas[0];
    if (a.CellCount() == 1) return b.GetValue(a.Col1, a.Row1);
    // Stands ahead of the creation of the array, so that an area refused here has not yet cost the
    // memory for its values.
    b.CheckCellCount({a});
    const Integer rows = a.Row2 - a.Row1 + 1, cols = a.Col2 - a.Col1 + 1;
    // The array is based at 1 and indexed by row, then column. B2:C4 has 3 rows and 2 columns, so
    // the bounds are 1..3 and 1..2, and cell B3 lands at {2, 1}.
    Variant arr = VarArrayCreate({1, rows, 1, cols}, varVariant);
    for (Integer r = 0; r < rows; ++r)
      for (Integer c = 0; c < cols; ++c) arr.PutElement({r + 1, c + 1}, b.GetValue(a.Col1 + c, a.Row1 + r));
    return arr;
  }

  void PutValue(const TVariantArgs&, const Variant& V) {
    TSpreadsheetBook& b = Book();
    // A single value goes to the cells of all areas, while an array is accepted for one area only.
    if (!V.IsArray()) {
      b.ForEachCell(FAreas, [&](TSheetCell& c) { b.SetValue(c, V); });
      return;
    }
    if (FAreas.size() != 1) throw ESpreadsheetError(u"An array of values needs a range of one area");
    const TSheetArea& a = FAreas[0];
    const Integer dims = V.ArrayDimCount();
    if (dims < 1 || dims > 2) throw ESpreadsheetError(u"An array of values has one or two dimensions");
    // A one-dimensional array is one row. An array larger than the range fills what fits;
    // a smaller one does not match the range.
    const Integer lr = dims == 2 ? V.ArrayLowBound(1) : 0, hr = dims == 2 ? V.ArrayHighBound(1) : 0;
    // The columns are the last dimension, which is why dims itself is the index. A one-dimensional
    // array 0..2 gives rows = 1 and cols = 3: it fits A1:C1, but A1:A3 needs 3 rows and is
    // refused.
    const Integer lc = V.ArrayLowBound(dims), hc = V.ArrayHighBound(dims);
    // Counted in 64 bits, because the difference of two Integer bounds can exceed the range of
    // Integer.
    const Int64 rows = Int64(hr) - lr + 1, cols = Int64(hc) - lc + 1;
    if (rows < a.Row2 - a.Row1 + 1 || cols < a.Col2 - a.Col1 + 1)
      throw ESpreadsheetError(u"The array of " + IntToStr(rows) + u" x " + IntToStr(cols) +
                              u" values does not match the range " + SheetAreaName(a));
    // The array holds at least as many values as the range has cells, so the work is bounded
    // by what the caller made already; empty values make no cells.
    for (Integer r = a.Row1; r <= a.Row2; ++r)
      for (Integer c = a.Col1; c <= a.Col2; ++c) {
        // Moves from sheet positions to array indexes, whatever the lower bounds are. With an
        // array based at 0 and a range starting at B2, cell C4 takes element {2, 1}.
        const Integer i = lr + (r - a.Row1), j = lc + (c - a.Col1);
        const Variant e = dims == 2 ? V.GetElement({i, j}) : V.GetElement({j});
        // An empty element is still written when the cell exists, so that it replaces the old
        // value; it is skipped just where Cell would have to make a new cell.
        if (e.IsEmpty() && !b.FindCell(c, r)) continue;
        b.SetValue(b.Cell(c, r), e);
      }
  }

  // A missing cell or a negative style index falls back to style 0, so the book's style list must
  // not be empty.
  Variant GetStyle(const TVariantArgs&) {
    const TSheetCell* c = First();
    return Variant(Book().Styles()[size_t(c && c->Style >= 0 ? c->Style : 0)].Name);
  }
  void PutStyle(const TVariantArgs&, const Variant& v) {
    // Accepts a style object or a name. The object is reduced to its name, and the lookup is done
    // before any cell is touched, so an unknown style leaves the range unchanged.
    const String name = v.BaseType() == varDispatch ? VarDispGet(v, u"Name").AsString() : v.AsString();
    const Integer i = Book().FindStyle(name);
    if (i < 0) throw ESpreadsheetError(u"No style is named " + name);
    Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.Style = i; });
  }

  // A negative format index, like a missing cell, reads as General.
  Variant GetNumberFormat(const TVariantArgs&) {
    const TSheetCell* c = First();
    return Variant(c && c->Format >= 0 ? Book().Formats()[size_t(c->Format)] : String(u"General"));
  }
  void PutNumberFormat(const TVariantArgs&, const Variant& v) {
    const String f = v.AsString();
    if (f.size() > 255) throw ESpreadsheetError(u"The number format is too long");
    // An empty text and General in any case are stored as -1 and take no entry in the format list.
    // The index is fetched once and then shared by the cells of the range.
    const Integer i = f.empty() || SameText(f, u"General") ? -1 : Book().FormatIndex(f);
    Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.Format = i; });
  }

  // True as soon as one merged area overlaps the first area, even if other cells of the range are
  // not merged.
  Variant GetMergeCells(const TVariantArgs&) {
    for (const TSheetArea& m : Book().Merges())
      if (m.Intersects(FAreas[0])) return Variant(true);
    return Variant(false);
  }
  void PutMergeCells(const TVariantArgs&, const Variant& v) {
    const bool on = v.AsBoolean();
    // Each area is merged or split by itself; areas of one range are not joined with each other.
    for (const TSheetArea& a : FAreas) on ? Book().Merge(a) : Book().Unmerge(a);
  }

  Variant GetRowHeight(const TVariantArgs&) { return Variant(Book().RowHeight(FAreas[0].Row1)); }
  void PutRowHeight(const TVariantArgs&, const Variant& v) {
    const double h = ToDouble(v);
    // Heights belong to whole rows, so the columns of the range play no part. The value was
    // checked above, before the first row is changed.
    for (const TSheetArea& a : FAreas)
      for (Integer r = a.Row1; r <= a.Row2; ++r) Book().SetRowHeight(r, h);
  }

  Variant GetColumnWidth(const TVariantArgs&) { return Variant(Book().ColumnWidth(FAreas[0].Col1)); }
  void PutColumnWidth(const TVariantArgs&, const Variant& v) {
    const double w = ToDouble(v);
    for (const TSheetArea& a : FAreas)
      for (Integer c = a.Col1; c <= a.Col2; ++c) Book().SetColumnWidth(c, w);
  }

  // The rows (or columns) of the range, or its n-th one.
  Variant Part(const TVariantArgs& A, bool Rows) {
    // Without an argument the range keeps all its areas. With one, the count starts at 1 in the
    // first area: for rows 3 to 7, Rows(2) is row 4 and Rows(6) is refused, while the columns stay
    // as they are.
    if (A.empty()) return Make<TSsRange>(FAreas);
    const Integer n = ToInt(A[0]);
    TSheetArea a = FAreas[0];
    const Integer count = Rows ? a.Row2 - a.Row1 + 1 : a.Col2 - a.Col1 + 1;
    if (n < 1 || n > count)
      throw EOleSysError(OleErrorMessage(DISP_E_BADINDEX, Rows ? u"Rows" : u"Columns"), DISP_E_BADINDEX);
    if (Rows) a.Row1 = a.Row2 = a.Row1 + n - 1;
    else a.Col1 = a.Col2 = a.Col1 + n - 1;
    return Make<TSsRange>(TAreas{a});
  }
  Variant GetRows(const TVariantArgs& A) { return Part(A, true); }
  Variant GetColumns(const TVariantArgs& A) { return Part(A, false); }

  // The last check before a cell becomes a range, so that a range made here lies on the sheet.
  static TSheetArea CheckedCell(Integer Col, Integer Row) {
    if (Col < 1 || Col > ssMaxColumns || Row < 1 || Row > ssMaxRows)
      throw ESpreadsheetError(u"Invalid cell: row " + IntToStr(Row) + u", column " + IntToStr(Col));
    return TSheetArea{Col, Row, Col, Row};
  }
  Variant GetCells(const TVariantArgs& a) {
    if (a.empty()) return Make<TSsRange>(FAreas);
    if (a.size() < 2) throw ESpreadsheetError(u"Cells takes a row and a column");
    // Counts from the top left cell of the range: from B2, Cells(1, 1) is B2 itself and Cells(3,
    // 2) is row 4, column 3. The result may lie outside the range as long as it is on the sheet.
    // The sums use 64 bits and are checked before they are narrowed to Integer.
    const Int64 r = Int64(FAreas[0].Row1) + ToInt(a[0]) - 1, c = Int64(FAreas[0].Col1) + ToInt(a[1]) - 1;
    if (r < 1 || r > ssMaxRows || c < 1 || c > ssMaxColumns)
      throw ESpreadsheetError(u"Invalid cell: row " + IntToStr(r) + u", column " + IntToStr(c));
    return Make<TSsRange>(TAreas{CheckedCell(Integer(c), Integer(r))});
  }
  Variant GetItem(const TVariantArgs& a) {
    const Int64 r = Int64(FAreas[0].Row1) + ToInt(a[0]) - 1;
    // A missing second argument keeps the first column, so on a range starting at B2, Item(3) is
    // B4.
    const Int64 c = Int64(FAreas[0].Col1) + (a.size() > 1 ? ToInt(a[1]) - 1 : 0);
    if (r < 1 || r > ssMaxRows || c < 1 || c > ssMaxColumns)
      throw ESpreadsheetError(u"Invalid cell: row " + IntToStr(r) + u", column " + IntToStr(c));
    return Make<TSsRange>(TAreas{CheckedCell(Integer(c), Integer(r))});
  }

  // Borders(n) is passed on to Item of the new object, which checks the edge number.
  Variant GetBorders(const TVariantArgs& a) {
    Variant b = Make<TSsBorders>(FAreas);
    return a.empty() ? b : VarDispGet(b, u"Item", a);
  }
  Variant GetInterior(const TVariantArgs&) { return Make<TSsRangeInterior>(FAreas); }

  // Reads one yes or no field of the first cell, chosen by a member pointer; a cell that was never
  // made gives false. For wrapping on the whole sheet it reads WrapAll, which matches where
  // PutWrapText stores that case.
  Variant Flag(bool TSheetCell::*Member) {
    if (IsWholeSheet(FAreas) && Member == &TSheetCell::Wrap) return Variant(Book().WrapAll);
    const TSheetCell* c = First();
    return Variant(c ? c->*Member : false);
  }
  Variant GetWrapText(const TVariantArgs&) { return Flag(&TSheetCell::Wrap); }
  void PutWrapText(const TVariantArgs&, const Variant& v) {
    const bool on = v.AsBoolean();
    // The whole sheet is recorded as one flag, which avoids going through all its possible cells.
    // The fields of single cells are left as they were.
    if (IsWholeSheet(FAreas)) {
      Book().WrapAll = on;
      return;
    }
    Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.Wrap = on; });
  }
  Variant GetShrinkToFit(const TVariantArgs&) { return Flag(&TSheetCell::Shrink); }
  void PutShrinkToFit(const TVariantArgs&, const Variant& v) {
    const bool on = v.AsBoolean();
    Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.Shrink = on; });
  }

  Variant GetReadingOrder(const TVariantArgs&) {
    const TSheetCell* c = First();
    return Variant(c && c->RightToLeft ? xlRTL : xlContext);
  }
  void PutReadingOrder(const TVariantArgs&, const Variant& v) {
    const Integer order = ToInt(v);
    // The book keeps just whether a cell runs from right to left. xlLTR is therefore accepted and
    // stored like xlContext, and reads back as xlContext.
    if (order != xlContext && order != xlLTR && order != xlRTL)
      throw ESpreadsheetError(u"Invalid reading order " + IntToStr(order));
    Book().ForEachCell(FAreas, [&](TSheetCell& c) { c.RightToLeft = order == xlRTL; });
  }

  // Breaks are kept by row number, and the first row of the first area decides.
  Variant GetPageBreak(const TVariantArgs&) {
    return Variant(Book().PageBreaks().count(FAreas[0].Row1) ? xlPageBreakManual : xlPageBreakNone);
  }
  void PutPageBreak(const TVariantArgs&, const Variant& v) {
    const Integer kind = ToInt(v);
    // -4105 is accepted too and has the effect of xlPageBreakNone: a break on that row is taken
    // away.
    if (kind != xlPageBreakManual && kind != xlPageBreakNone && kind != -4105)
      throw ESpreadsheetError(u"Invalid page break " + IntToStr(kind));
    // One break per area, at its first row; the further rows of the area are not touched.
    for (const TSheetArea& a : FAreas) Book().SetPageBreak(a.Row1, kind == xlPageBreakManual);
  }

  Variant Select(const TVariantArgs&) {
    // Copied into the session, so Application.Selection can make a new range from it after this
    // object is gone.
    S->Selection = FAreas;
    return Variant(true);
  }

  Variant PasteSpecial(const TVariantArgs&) {
    TSlotPicture pic;
    {
      // The picture is copied under the lock and the book is changed after it is released. The
      // slot keeps its picture, so the same one can be pasted several times.
      std::lock_guard<std::mutex> g(gLock);
      pic = gSlot;
    }
    if (pic.Png.empty()) throw ESpreadsheetError(u"There is no picture to paste");
    TSpreadsheetBook& b = Book();
    TSheetPicture p;
    p.Png = std::move(pic.Png);
    p.PixelWidth = pic.PixelWidth;
    p.PixelHeight = pic.PixelHeight;
    // The picture's corner is put at the corner of the first cell. Its size comes from the natural
    // size in the slot, not from the range, so it may reach across many cells.
    p.Left = b.ColumnLeft(FAreas[0].Col1);
    p.Top = b.RowTop(FAreas[0].Row1);
    p.Width = pic.NaturalWidth;
    p.Height = pic.NaturalHeight;
    b.Pictures().push_back(std::move(p));
    return Variant(true);
  }

  Variant GetAddress(const TVariantArgs&) {
    String s;
    for (const TSheetArea& a : FAreas) s += (s.empty() ? u"" : u",") + SheetAreaName(a);
    return Variant(s);
  }
  Variant GetCount(const TVariantArgs&) {
    // Summed in 64 bits, since the cells of a whole sheet can outnumber an Integer. Where areas
    // overlap, the shared cells count once for each area.
    Int64 n = 0;
    for (const TSheetArea& a : FAreas) n += a.CellCount();
    return Variant(n);
  }
  Variant GetRow(const TVariantArgs&) { return Variant(FAreas[0].Row1); }
  Variant GetColumn(const TVariantArgs&) { return Variant(FAreas[0].Col1); }

  TAreas FAreas;
};

// An address argument: an address text or a range object.
TAreas AreasOf(const Variant& V) {
  // The cast gives null for an object that is not one of these ranges and for an empty reference,
  // so both end in the same error.
  if (V.BaseType() == varDispatch) {
    auto* r = dynamic_cast<TSsRange*>(V.AsDispatch());
    if (!r) throw ESpreadsheetError(u"A range was expected");
    return r->Areas();
  }
  if (!V.IsString()) throw ESpreadsheetError(u"A range address was expected");
  // The separator between several areas is that of the format settings in force, not a fixed
  // comma.
  return ParseSheetAddress(V.AsString(), FormatSettings.ListSeparator);
}

// Range(address) or Range(cell, cell): the second form spans both.
TAreas RangeAreas(const TVariantArgs& A) {
  TAreas first = AreasOf(A[0]);
  // A second argument that is absent, empty or marked as missing gives the first address
  // unchanged, with all its areas.
  if (A.size() < 2 || A[1].IsEmpty() || A[1].BaseType() == varError) return first;
  const TAreas second = AreasOf(A[1]);
  // Takes the smallest rectangle around the first areas of both arguments, in whichever order the
  // corners come: B5 and D2 give B2:D5.
  TSheetArea a = first[0];
  const TSheetArea& b = second[0];
  a.Col1 = std::min(a.Col1, b.Col1);
  a.Row1 = std::min(a.Row1, b.Row1);
  a.Col2 = std::max(a.Col2, b.Col2);
  a.Row2 = std::max(a.Row2, b.Row2);
  return {a};
}

// ---------------------------------------------------------------------------------------------
// Worksheet, workbook, application
// ---------------------------------------------------------------------------------------------

class TSsPageSetup : public TSsObject {
 public:
  explicit TSsPageSetup(TSession ASession) : TSsObject(u"PageSetup", std::move(ASession)) {
    // Defines one margin property for a field of the book. The inner lambdas copy the field
    // pointer, since they run after this helper is gone.
    auto margin = [this](const char16_t* Name, double TSpreadsheetBook::*Field) {
      DefineProperty(Name, [this, Field](const TVariantArgs&) { return Variant(Book().*Field); },
                     [this, Field](const TVariantArgs&, const Variant& v) {
                       const double d = ToDouble(v);
                       // The largest margin is 49 * 72 = 3528. A value out of range throws before
                       // the book is changed.
                       if (d < 0 || d > 49 * 72) throw ESpreadsheetError(u"Invalid margin " + FloatToStr(d));
                       Book().*Field = d;
                     });
    };
    margin(u"LeftMargin", &TSpreadsheetBook::LeftMargin);
    margin(u"RightMargin", &TSpreadsheetBook::RightMargin);
    margin(u"TopMargin", &TSpreadsheetBook::TopMargin);
    margin(u"BottomMargin", &TSpreadsheetBook::BottomMargin);
    DefineProperty(u"Orientation", [this](const TVariantArgs&) { return Variant(Book().Orientation); },
                   [this](const TVariantArgs&, const Variant& v) {
                     const Integer o = ToInt(v);
                     if (o != xlPortrait && o != xlLandscape) throw ESpreadsheetError(u"Invalid orientation " + IntToStr(o));
                     Book().Orientation = o;
                   });
    // Zoom: a percentage, or False for printing fitted to FitToPagesWide x FitToPagesTall
    // pages (False there: as many pages as it takes).
    DefineProperty(u"Zoom", [this](const TVariantArgs&) { return Book().Zoom ? Variant(100) : Variant(false); },
                   [this](const TVariantArgs&, const Variant& v) {
                     // Booleans are handled first; as a number, False would be 0 and fail the
                     // percentage check below.
                     if (v.BaseType() == varBoolean) {
                       Book().Zoom = v.AsBoolean();
                       return;
                     }
                     const Integer z = ToInt(v);
                     if (z < 10 || z > 400) throw ESpreadsheetError(u"Invalid zoom " + IntToStr(z));
                     // Just the choice between a percentage and fitted printing is kept. Setting
                     // 85 passes the check, stores true and reads back as 100.
                     Book().Zoom = true;
                   });
    // Defines a page count in which 0 stands for False. The getter turns 0 back into False, so the
    // caller reads what it wrote.
    auto fit = [this](const char16_t* Name, Integer TSpreadsheetBook::*Field) {
      DefineProperty(Name, [this, Field](const TVariantArgs&) {
        return Book().*Field == 0 ? Variant(false) : Variant(Book().*Field);
      }, [this, Field](const TVariantArgs&, const Variant& v) {
        // False becomes 0 and True becomes 1; any other value is taken as the number of pages.
        const Integer n = v.BaseType() == varBoolean ? (v.AsBoolean() ? 1 : 0) : ToInt(v);
        if (n < 0 || n > 32767) throw ESpreadsheetError(u"Invalid page count " + IntToStr(n));
        Book().*Field = n;
      });
    };
    fit(u"FitToPagesWide", &TSpreadsheetBook::FitToPagesWide);
    fit(u"FitToPagesTall", &TSpreadsheetBook::FitToPagesTall);
    // The paper numbers of the program's own list: 1 Letter .. 41, 9 being A4.
    DefineProperty(u"PaperSize", [this](const TVariantArgs&) { return Variant(Book().PaperSize); },
                   [this](const TVariantArgs&, const Variant& v) {
                     const Integer n = ToInt(v);
                     if (n < 1 || n > 41) throw ESpreadsheetError(u"Invalid paper size " + IntToStr(n));
                     Book().PaperSize = n;
                   });
  }
};

// Refers to a picture by its position in the book's list and looks it up on each access, so the
// object stays usable when pasting makes the list grow and move.
class TSsPicture : public TSsObject {
 public:
  TSsPicture(TSession ASession, Integer Index) : TSsObject(u"Picture", std::move(ASession)), FIndex(Index) {
    auto field = [this](const char16_t* Name, double TSheetPicture::*F, bool Size) {
      DefineProperty(Name, [this, F](const TVariantArgs&) { return Variant(Pic().*F); },
                     [this, F, Size](const TVariantArgs&, const Variant& v) {
                       const double d = ToDouble(v);
                       // Size picks the upper limit: 169093 for a width or height, 1e9 for a
                       // position. Negative values are refused for both.
                       if (d < 0 || d > (Size ? 169093.0 : 1e9)) throw ESpreadsheetError(u"Invalid picture position or size");
                       Pic().*F = d;
                     });
    };
    field(u"Left", &TSheetPicture::Left, false);
    field(u"Top", &TSheetPicture::Top, false);
    field(u"Width", &TSheetPicture::Width, true);
    field(u"Height", &TSheetPicture::Height, true);
  }

 private:
  // The list is that of the book now open, which may be shorter than when this object was made,
  // hence the check. Use the reference at once; adding a picture can invalidate it.
  TSheetPicture& Pic() {
    auto& list = Book().Pictures();
    if (size_t(FIndex) >= list.size()) throw ESpreadsheetError(u"The picture was removed");
    return list[size_t(FIndex)];
  }
  Integer FIndex;
};

class TSsPictures : public TSsObject {
 public:
  explicit TSsPictures(TSession ASession) : TSsObject(u"Pictures", std::move(ASession)) {
    DefineProperty(u"Item", [this](const TVariantArgs& a) { return Item(a[0]); }, nullptr, 1, 1);
    DefineProperty(u"Count", [this](const TVariantArgs&) { return Variant(Integer(Book().Pictures().size())); });
    SetDefaultMember(u"Item");
  }
  // Public because Worksheet.Pictures(n) calls it directly. Numbers start at 1, so picture n is
  // stored as index n - 1.
  Variant Item(const Variant& N) {
    const Integer n = ToInt(N);
    if (n < 1 || size_t(n) > Book().Pictures().size())
      throw EOleSysError(OleErrorMessage(DISP_E_BADINDEX, u"Pictures"), DISP_E_BADINDEX);
    return Make<TSsPicture>(n - 1);
  }
};

// Worksheet.Hyperlinks: Add(Anchor, Address [, SubAddress, ScreenTip, TextToDisplay]) makes
// the anchor's first cell a link to Address, showing TextToDisplay when given, else the cell's
// text.
class TSsHyperlinks : public TSsObject {
 public:
  explicit TSsHyperlinks(TSession ASession) : TSsObject(u"Hyperlinks", std::move(ASession)) {
    DefineMethod(u"Add", [this](const TVariantArgs& a) { return Add(a); }, 2, 5);
    // Counted afresh from the cells, as links are kept in them and not in a list. Two calls of Add
    // on the same cell therefore count as one link.
    DefineProperty(u"Count", [this](const TVariantArgs&) {
      Integer n = 0;
      for (const auto& [key, cell] : Book().Cells()) n += cell.Link.empty() ? 0 : 1;
      return Variant(n);
    });
  }

 private:
  Variant Add(const TVariantArgs& A) {
    const TAreas areas = AreasOf(A[0]);
    // An address that is empty or marked as missing becomes an empty text, so the next check
    // refuses each of these forms.
    const String address = A[1].IsEmpty() || A[1].BaseType() == varError ? String() : A[1].AsString();
    if (address.empty()) throw ESpreadsheetError(u"A link needs an address");
    if (Integer(address.size()) > ssMaxLinkLength)
      throw ESpreadsheetError(u"The link address is longer than " + IntToStr(ssMaxLinkLength) + u" characters");
    TSpreadsheetBook& b = Book();
    // Cell makes the cell if there is none, so it comes after the checks; a refused link leaves no
    // new cell behind.
    TSheetCell& c = b.Cell(areas[0].Col1, areas[0].Row1);
    c.Link = address;
    // The fifth argument is the text to show. The leading apostrophe is the spreadsheet's mark for
    // plain text, meant to keep entries such as "=A1" or "007" from being taken as a formula or a
    // number.
    if (A.size() >= 5 && A[4].IsString()) b.SetValue(c, Variant(u"'" + A[4].AsString()));
    return Variant(true);
  }
};

// The single sheet of the book. Its properties that return objects call Book() first, so that
// without a workbook the error comes at once and not at the first use of the object.
class TSsWorksheet : public TSsObject {
 public:
  explicit TSsWorksheet(TSession ASession) : TSsObject(u"Worksheet", std::move(ASession)) {
    DefineProperty(u"Name", [](const TVariantArgs&) { return Variant(u"Sheet1"); });
    DefineProperty(u"Range", [this](const TVariantArgs& a) { Book(); return Make<TSsRange>(RangeAreas(a)); }, nullptr, 1, 2);
    DefineProperty(u"Cells", [this](const TVariantArgs& a) {
      Book();
      if (a.empty()) return Make<TSsRange>(TAreas{kWholeSheet});
      // Goes through a range that starts at row 1 and column 1, where relative and sheet positions
      // agree: Cells(4, 3) is row 4, column 3.
      return VarDispGet(Make<TSsRange>(TAreas{kWholeSheet}), u"Cells", a);
    }, nullptr, 0, 2);
    DefineProperty(u"Rows", [this](const TVariantArgs& a) {
      Book();
      Variant all = Make<TSsRange>(TAreas{kWholeSheet});
      return a.empty() ? all : VarDispGet(all, u"Rows", a);
    }, nullptr, 0, 1);
    DefineProperty(u"Columns", [this](const TVariantArgs& a) {
      Book();
      Variant all = Make<TSsRange>(TAreas{kWholeSheet});
      return a.empty() ? all : VarDispGet(all, u"Columns", a);
    }, nullptr, 0, 1);
    DefineProperty(u"PageSetup", [this](const TVariantArgs&) { Book(); return Make<TSsPageSetup>(); });
    DefineProperty(u"Pictures", [this](const TVariantArgs& a) {
      Book();
      // The Variant is made before Item is called and holds the collection while Item runs; the
      // bare pointer alone would not keep it.
      auto* p = new TSsPictures(S);
      Variant v = p->AsVariant();
      return a.empty() ? v : p->Item(a[0]);
    }, nullptr, 0, 1);
    DefineProperty(u"Hyperlinks", [this](const TVariantArgs&) { Book(); return Make<TSsHyperlinks>(); });
    // With one sheet in the book there is nothing to switch, so activating and selecting it
    // succeed without effect.
    DefineMethod(u"Activate", [](const TVariantArgs&) { return Variant(); });
    DefineMethod(u"Select", [](const TVariantArgs&) { return Variant(); }, 0, 1);
  }
};

class TSsSheets : public TSsObject {
 public:
  explicit TSsSheets(TSession ASession) : TSsObject(u"Sheets", std::move(ASession)) {
    DefineProperty(u"Item", [this](const TVariantArgs& a) { return Item(a[0]); }, nullptr, 1, 1);
    DefineProperty(u"Count", [](const TVariantArgs&) { return Variant(1); });
    SetDefaultMember(u"Item");
  }
  Variant Item(const Variant& I) {
    Book();
    // A text must be the sheet's name in any case, and anything else must convert to 1. An unknown
    // name gives the same index error as a wrong number.
    if (I.IsString() ? !SameText(I.AsString(), u"Sheet1") : ToInt(I) != 1)
      throw EOleSysError(OleErrorMessage(DISP_E_BADINDEX, u"Item"), DISP_E_BADINDEX);
    return Make<TSsWorksheet>();
  }
};

void OpenFile(TSpreadsheetSession& S, const String& File) {
  // Noted before the file is opened, so the session shows the attempt even if opening it throws.
  S.OpenedFiles.push_back(File);
  OpenDocument(File);
}

class TSsWorkbook : public TSsObject {
 public:
  explicit TSsWorkbook(TSession ASession) : TSsObject(u"Workbook", std::move(ASession)) {
    // Serves both Worksheets and Sheets. As in Worksheet.Pictures, the Variant keeps the
    // collection alive during the call of Item.
    auto sheets = [this](const TVariantArgs& a) {
      auto* s = new TSsSheets(S);
      Variant v = s->AsVariant();
      return a.empty() ? v : s->Item(a[0]);
    };
    DefineProperty(u"Worksheets", sheets, nullptr, 0, 1);
    DefineProperty(u"Sheets", sheets, nullptr, 0, 1);
    DefineProperty(u"ActiveSheet", [this](const TVariantArgs&) { Book(); return Make<TSsWorksheet>(); });
    DefineProperty(u"Styles", [this](const TVariantArgs&) { Book(); return Make<TSsStyles>(); });
    DefineMethod(u"SaveAs", [this](const TVariantArgs& a) {
      const String file = a[0].AsString();
      if (Trim(file).empty()) throw ESpreadsheetError(u"No file name");
      // The save comes first. If it throws, SavedFile stays as it was, and a workbook not saved
      // before still counts as unsaved when the application object ends.
      Book().SaveToFile(file);
      S->SavedFile = file;
      // A visible program shows the saved file at once. A hidden one leaves that to the Visible
      // property, which opens the file when it is switched on.
      if (S->Visible) OpenFile(*S, file);
      return Variant();
    }, 1, 12);
    DefineMethod(u"Close", [this](const TVariantArgs&) {
      // Drops the book without saving it. SavedFile stays, so Saved still tells whether the closed
      // workbook had been written.
      S->Book.reset();
      return Variant(true);
    }, 0, 3);
    DefineProperty(u"Saved", [this](const TVariantArgs&) { return Variant(!S->SavedFile.empty()); });
  }
};

class TSsWorkbooks : public TSsObject {
 public:
  explicit TSsWorkbooks(TSession ASession) : TSsObject(u"Workbooks", std::move(ASession)) {
    DefineMethod(u"Add", [this](const TVariantArgs&) {
      // Quit is final for a session: a new workbook needs a new application object.
      if (S->Quitted) throw ESpreadsheetError(u"The application has quit");
      // The session holds one workbook, so a new one replaces the last, saved or not. The file
      // name is cleared with it; otherwise the new book would count as saved and would not be
      // handed to the user at the end.
      S->Book = std::make_shared<TSpreadsheetBook>();
      S->SavedFile.clear();
      // One default area rather than none, because a range made from the selection needs at least
      // one.
      S->Selection = {TSheetArea{}};
      return Make<TSsWorkbook>();
    }, 0, 1);
    DefineProperty(u"Count", [this](const TVariantArgs&) { return Variant(S->Book ? 1 : 0); });
  }
};

class TSsWindow : public TSsObject {
 public:
  explicit TSsWindow(TSession ASession) : TSsObject(u"Window", std::move(ASession)) {
    DefineProperty(u"DisplayGridlines", [this](const TVariantArgs&) { return Variant(Book().DisplayGridlines); },
                   [this](const TVariantArgs&, const Variant& v) { Book().DisplayGridlines = v.AsBoolean(); });
  }
};

class TSsApplication : public TSsObject {
 public:
  explicit TSsApplication(TSession ASession) : TSsObject(u"Application", std::move(ASession)) {
    DefineProperty(u"Application", [this](const TVariantArgs&) { return AsVariant(); });
    // The lambdas use S.get() because shared_ptr has no ->* operator for member pointers.
    auto flag = [this](const char16_t* Name, bool TSpreadsheetSession::*F) {
      DefineProperty(Name, [this, F](const TVariantArgs&) { return Variant(S.get()->*F); },
                     [this, F](const TVariantArgs&, const Variant& v) { S.get()->*F = v.AsBoolean(); });
    };
    flag(u"ScreenUpdating", &TSpreadsheetSession::ScreenUpdating);
    flag(u"DisplayAlerts", &TSpreadsheetSession::DisplayAlerts);
    DefineProperty(u"Visible", [this](const TVariantArgs&) { return Variant(S->Visible); },
                   [this](const TVariantArgs&, const Variant& v) {
                     // The file is opened on the change from hidden to visible, and just when a
                     // saved workbook is still open. Setting Visible to True twice does not open
                     // it twice.
                     const bool was = S->Visible;
                     S->Visible = v.AsBoolean();
                     if (S->Visible && !was && !S->SavedFile.empty() && S->Book) OpenFile(*S, S->SavedFile);
                   });
    DefineProperty(u"Workbooks", [this](const TVariantArgs&) { return Make<TSsWorkbooks>(); });
    DefineProperty(u"ActiveWorkbook", [this](const TVariantArgs&) { Book(); return Make<TSsWorkbook>(); });
    DefineProperty(u"ActiveSheet", [this](const TVariantArgs&) { Book(); return Make<TSsWorksheet>(); });
    DefineProperty(u"ActiveWindow", [this](const TVariantArgs&) { Book(); return Make<TSsWindow>(); });
    DefineProperty(u"Range", [this](const TVariantArgs& a) { Book(); return Make<TSsRange>(RangeAreas(a)); }, nullptr, 1, 2);
    DefineProperty(u"Cells", [this](const TVariantArgs& a) {
      Book();
      return VarDispGet(Make<TSsWorksheet>(), u"Cells", a);
    }, nullptr, 0, 2);
    DefineProperty(u"Selection", [this](const TVariantArgs&) { Book(); return Make<TSsRange>(S->Selection); });
    DefineMethod(u"Quit", [this](const TVariantArgs&) {
      // Marks the session as ended and drops the book, so Workbooks.Add fails from now on and the
      // destructor leaves nothing open for the user.
      S->Quitted = true;
      S->Book.reset();
      return Variant();
    });
  }

  // A caller that made the workbook visible and let go of the program without saving it
  // leaves it to the user: the workbook is written to a new temporary file and opened with the
  // desktop's application, as the program would stay open showing it.
  ~TSsApplication() override {
    // Nothing is handed over when the program is hidden, has no workbook, has saved it already or
    // has quit.
    if (!S->Visible || !S->Book || !S->SavedFile.empty() || S->Quitted) return;
    String file;
    try {
      file = GetTempFileName(String(), u"book", u".xlsx");
      S->Book->SaveToFile(file);
      // Set once the save has succeeded and before the file is opened, so the session knows the
      // file even if opening it fails.
      S->SavedFile = file;
      OpenFile(*S, file);
    } catch (const Exception& e) {
      // Nothing is left to raise to: the program says so itself, as it would when it could not
      // keep the workbook, and the session keeps the failure for whoever looks. The new empty
      // file that was to take the workbook goes again.
      if (!file.empty() && FileSizeByName(file) == 0) DeleteFile(file);
      S->ShowError = e.Message();
      MessageDlg(e.Message(), mtError, {mbOK});
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

void RegisterSpreadsheetStandIn() { RegisterAutomationServer(SpreadsheetProgID, SpreadsheetStandInFactory()); }

// Each application object gets a session of its own, so books, logs and flags of two callers do
// not mix.
TAutomationFactory SpreadsheetStandInFactory() {
  return []() -> IDispatchObject* {
    auto session = std::make_shared<TSpreadsheetSession>();
    TSpreadsheetObserver observer;
    {
      // The observer is copied under the lock and called after it is released. It can then call
      // SetSpreadsheetObserver itself, which would lock the same mutex again.
      std::lock_guard<std::mutex> g(gLock);
      observer = gObserver;
    }
    // Called before the application object exists, so the observer can switch on LogCalls in time
    // for the first call. By keeping the shared pointer it can read the session after the
    // application is gone.
    if (observer) observer(session);
    return new TSsApplication(session);
  };
}

// Returns the observer that was set before, so that a caller can put it back later. An empty one
// switches observing off.
TSpreadsheetObserver SetSpreadsheetObserver(TSpreadsheetObserver Observer) {
  std::lock_guard<std::mutex> g(gLock);
  std::swap(gObserver, Observer);
  return Observer;
}

// Replaces the slot's content. A null or empty picture, or one without width or height, leaves p
// empty and so clears the slot.
void SetSpreadsheetPicture(const TGraphic* Picture) {
  TSlotPicture p;
  if (Picture && !Picture->Empty() && Picture->Width() > 0 && Picture->Height() > 0) {
    const Integer w = Picture->Width(), h = Picture->Height();
    if (auto* mf = dynamic_cast<const TMetafile*>(Picture)) {
      // Drawn at twice its size so the picture stays sharp when the sheet is zoomed.
      const Integer w2 = std::min<Integer>(w * 2, 8192), h2 = std::min<Integer>(h * 2, 8192);
      // A metafile of 300 x 200 gives a bitmap of 600 x 400; neither side goes beyond 8192 pixels,
      // which bounds the memory at 24 bits a pixel.
      TBitmap bmp(w2, h2, pf24bit);
      // A metafile paints just its own shapes, so the bitmap is filled with white first to give
      // the rest a defined colour.
      bmp.Canvas()->Brush()->SetColor(clWhite);
      bmp.Canvas()->FillRect(Rect(0, 0, w2, h2));
      const_cast<TMetafile*>(mf)->Draw(bmp.Canvas(), Rect(0, 0, w2, h2));
      p.Png = PngOf(&bmp);
      p.PixelWidth = w2;
      p.PixelHeight = h2;
    } else {
      p.Png = PngOf(const_cast<TGraphic*>(Picture));
      p.PixelWidth = w;
      p.PixelHeight = h;
    }
    // From pixels to points at 96 pixels to the inch: 72 / 96 = 0.75, so 400 pixels become 300
    // points. It uses the picture's own size and not the doubled bitmap, so the sharper image does
    // not appear larger on the sheet.
    p.NaturalWidth = w * 0.75;
    p.NaturalHeight = h * 0.75;
  }
  // Taken after the drawing and encoding are done, so other threads wait for no more than a move.
  std::lock_guard<std::mutex> g(gLock);
  gSlot = std::move(p);
}

// Makes the same test as PasteSpecial, but another thread may change the slot between the two
// calls, so PasteSpecial tests again for itself.
bool HasSpreadsheetPicture() {
  std::lock_guard<std::mutex> g(gLock);
  return !gSlot.Png.empty();
}
