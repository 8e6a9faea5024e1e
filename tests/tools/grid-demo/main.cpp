// grid-demo: a form with one data grid of five typed columns (text, integer, float, date,
// Boolean) filled with generated rows. Without --screenshot, --dump, --timings or a --save-...
// option it stays open to be tried; with any of them it prints and exits (message boxes
// answered with their default button and printed to standard error). The --load-... options
// read the grid's own files after the fill, the --save-... options write them after the
// actions and before --dump. An empty edit follows the grid in tab order; the grid has the
// focus at start and the keys of --actions go to whichever of the two has it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "grid/NxGrid.h"
#include "grid/NxSharedCommon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"
#include "platform/ui/UITest.h"

namespace {

std::string U8(const String& s) { return StringToUtf8(s); }

// Ends the process with exit code 2. std::exit does not unwind main's locals, so nothing is
// cleaned up on this path, and callers such as KeyCode need no return value after it.
[[noreturn]] void Fail(const std::string& msg) {
  std::fprintf(stderr, "grid-demo: %s\n", msg.c_str());
  std::exit(2);
}

// Empty parts are kept: "a,,b" gives three parts and an empty string gives one empty part. The
// result therefore has at least one element, and callers read element 0 without a check.
std::vector<String> Split(const String& s, Char sep) {
  std::vector<String> out;
  String cur;
  for (Char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

template <class E>
TSet<E> ParseSet(const String& list) {
  // Split returns one empty name for an empty list, so the early return is what makes an empty
  // list mean the empty set instead of a name lookup.
  TSet<E> set;
  if (list.empty()) return set;
  for (const String& name : Split(list, u',')) {
    Integer v = GetEnumValue(TypeInfo<E>(), Trim(name));
    if (v < 0) Fail("unknown name " + U8(name));
    set.Include(static_cast<E>(v));
  }
  return set;
}

// The generator the grid benchmarks use (same seed, same distributions).
void Fill(TDataGrid* g, Integer rows, unsigned seed) {
  // The generator's sequence is fixed by the seed, but the distributions are left to the standard
  // library, so another library may give other values for the same seed.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> len(4, 14), ch(0, 25), num(-1000000, 1000000);
  std::uniform_real_distribution<double> fl(-1e6, 1e6), day(30000, 50000);
  TCells* cells = g->CellStore();
  // Stays open until EndUpdate below; a return added in between would leave the update unfinished.
  g->BeginUpdate();
  cells->ReserveRows(rows);
  g->AddRow(rows);
  for (Integer r = 0; r < rows; ++r) {
    String text(static_cast<std::size_t>(len(rng)), u'a');
    // One draw per letter follows the draw of the length. Adding or dropping a draw anywhere in
    // this loop changes the values after it for a given seed.
    for (auto& c : text) c = static_cast<Char>(u'a' + ch(rng));
    Integer i = num(rng);
    double f = fl(rng);
    // A whole day from 30000 to 49999 plus a time in whole seconds: 43200 / 86400.0 is 0.5, noon.
    // The cell gets just the date, through DateToStr.
    double d = static_cast<int>(day(rng)) + (rng() % 86400) / 86400.0;
    bool b = rng() & 1;
    // Texts, as the application fills its grids; the columns sort by their types.
    cells->SetCellAsString(0, r, text);
    cells->SetCellAsString(1, r, IntToStr(i));
    // Two decimals, written with the separator in FormatSettings, so --decimal has to be applied
    // before the fill, as main does.
    cells->SetCellAsString(2, r, FloatToStrF(f, ffFixed, 15, 2));
    cells->SetCellAsString(3, r, DateToStr(d));
    cells->SetCellAsString(4, r, b ? u"True" : u"False");
  }
  g->EndUpdate();
}

// Batch mode: every message box is answered with its default button and printed.
class TPrintingDialogs : public TDialogService {
 public:
  // Other kinds of request get the default response unchanged. The text goes to standard error,
  // which keeps standard output to the lines of --dump and --timings.
  TDialogResponse Execute(const TDialogRequest& R) override {
    TDialogResponse a;
    if (R.Kind == TDialogKind::Message) {
      std::fprintf(stderr, "box: %s: %s\n", U8(R.Title).c_str(), U8(R.Text).c_str());
      a.Result = ModalResultOfButton(R.DefaultButton);
    }
    return a;
  }
};

// The key names of --actions: letters and digits stand for themselves.
Word KeyCode(const String& Name) {
  struct {
    const char16_t* Name;
    Word Key;
  } static const keys[] = {
      {u"Up", VK_UP},         {u"Down", VK_DOWN},     {u"Left", VK_LEFT},     {u"Right", VK_RIGHT},
      {u"PageUp", VK_PRIOR},  {u"PageDown", VK_NEXT}, {u"Home", VK_HOME},     {u"End", VK_END},
      {u"Enter", VK_RETURN},  {u"Return", VK_RETURN}, {u"Escape", VK_ESCAPE}, {u"Esc", VK_ESCAPE},
      {u"Tab", VK_TAB},       {u"Space", VK_SPACE},   {u"Delete", VK_DELETE}, {u"Insert", VK_INSERT},
      {u"Backspace", VK_BACK}, {u"Apps", VK_APPS},
  };
  for (const auto& k : keys)
    if (SameText(Name, k.Name)) return k.Key;
  if (Name.size() == 1) {
    // The virtual key codes of letters and digits equal their upper-case ASCII characters, so "a"
    // becomes 0x41 and needs no table entry.
    Char c = UpCase(Name[0]);
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return static_cast<Word>(c);
  }
  if (Name.size() >= 2 && (Name[0] == u'F' || Name[0] == u'f')) {
    // Text that is not a number becomes 0, which is outside 1 to 12, so "Fx" ends in the Fail
    // below just as "F13" does.
    Integer n = StrToIntDef(Name.substr(1), 0);
    if (n >= 1 && n <= 12) return static_cast<Word>(VK_F1 + n - 1);
  }
  Fail("unknown key " + U8(Name));
}

// Returns exactly Count numbers, so callers index the result unchecked. Further parts are ignored,
// which lets click read two numbers from "10,20,ctrl".
std::vector<Integer> Numbers(const String& List, std::size_t Count, const String& Action) {
  auto parts = Split(List, u',');
  if (parts.size() < Count) Fail("action " + U8(Action) + " wants " + std::to_string(Count) + " numbers");
  std::vector<Integer> v;
  for (std::size_t k = 0; k < Count; ++k) {
    Integer n = 0;
    if (!TryStrToInt(Trim(parts[k]), n)) Fail("action " + U8(Action) + ": not a number: " + U8(parts[k]));
    v.push_back(n);
  }
  return v;
}

// The grid, or the edit after it when that has the focus.
TWinControl* FocusedControl(TDataGrid* Grid) {
  TCustomForm* form = GetParentForm(Grid);
  TWinControl* active = form ? form->ActiveControl() : nullptr;
  // The form's active control counts only while it really has the focus; otherwise, or without a
  // parent form, the input goes to the grid.
  return active && active->Focused() ? active : Grid;
}

// Runs one action of --actions through the simulated input, in the grid's client coordinates.
void RunAction(TDataGrid* Grid, const String& Action, bool& Pressed) {
  // The first colon splits, so "char:a:b" types "a:b". The name is trimmed but the argument is
  // not: in "char: x" the space is typed too.
  auto colon = Action.find(u':');
  if (colon == String::npos) Fail("action wants NAME:ARGS: " + U8(Action));
  String name = Trim(Action.substr(0, colon)), arg = Action.substr(colon + 1);
  // Pressed belongs to main and lives across actions, so a move between press and release reports
  // the left button as held.
  TShiftState held = Pressed ? TShiftState{ssLeft} : TShiftState{};
  if (name == u"key") {
    TShiftState shift;
    Integer times = 1;
    // The repeat is cut off before the modifiers are read: "Shift+Down*3" leaves "Shift+Down" and
    // 3. A count of 0 is accepted and sends nothing, though the key name is still checked.
    auto star = arg.rfind(u'*');
    if (star != String::npos) {
      if (!TryStrToInt(arg.substr(star + 1), times) || times < 0) Fail("bad repeat in " + U8(Action));
      arg = arg.substr(0, star);
    }
    // Strips one prefix per round until none fits, so modifiers may come in any order:
    // "Ctrl+Shift+End" sets both and leaves "End" for KeyCode.
    for (;;) {
      if (StartsText(u"Ctrl+", arg)) shift.Include(ssCtrl), arg = arg.substr(5);
      else if (StartsText(u"Shift+", arg)) shift.Include(ssShift), arg = arg.substr(6);
      else if (StartsText(u"Alt+", arg)) shift.Include(ssAlt), arg = arg.substr(4);
      else break;
    }
    Word key = KeyCode(arg);
    for (Integer k = 0; k < times; ++k) {
      // Keys go to the control with the focus (Tab may have moved it to the edit).
      SimulateKey(FocusedControl(Grid), key, shift);
      // Events are handled after each key, so the next repeat looks up the focus after this key
      // has taken effect.
      ProcessPendingEvents();
    }
  } else if (name == u"char") {
    for (Char c : arg) SimulateChar(FocusedControl(Grid), c);
  } else if (name == u"click") {
    auto parts = Split(arg, u',');
    // Numbers splits the argument again and reads the first two parts; the optional modifier is
    // taken from parts[2].
    auto xy = Numbers(arg, 2, Action);
    TShiftState shift;
    if (parts.size() > 2) {
      String m = Trim(parts[2]);
      if (m == u"ctrl") shift.Include(ssCtrl);
      else if (m == u"shift") shift.Include(ssShift);
      else Fail("click takes ctrl or shift: " + U8(Action));
    }
    SimulateClick(Grid, xy[0], xy[1], mbLeft, shift);
  } else if (name == u"dblclick") {
    auto xy = Numbers(arg, 2, Action);
    SimulateDblClick(Grid, xy[0], xy[1]);
  } else if (name == u"press") {
    auto xy = Numbers(arg, 2, Action);
    SimulateMouseDown(Grid, mbLeft, {}, xy[0], xy[1]);
    // Set until a release action clears it; drag leaves it alone because it presses and releases
    // within one action.
    Pressed = true;
  } else if (name == u"move") {
    auto xy = Numbers(arg, 2, Action);
    SimulateMouseMove(Grid, held, xy[0], xy[1]);
  } else if (name == u"release") {
    auto xy = Numbers(arg, 2, Action);
    SimulateMouseUp(Grid, mbLeft, {}, xy[0], xy[1]);
    Pressed = false;
  } else if (name == u"header") {
    Integer c = 0;
    // The column must be known to exist before Item is asked for it. The click goes to the middle
    // of its header: edges 140 and 280 give x = 210.
    if (!TryStrToInt(Trim(arg), c) || !Grid->Columns()->Exists(c)) Fail("no such column: " + U8(Action));
    TRect r = Grid->Columns()->Item(c)->GetMemberRect(ckHeader);
    SimulateClick(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  } else if (name == u"drag") {
    auto p = Numbers(arg, 4, Action);
    SimulateMouseDown(Grid, mbLeft, {}, p[0], p[1]);
    ProcessPendingEvents();
    // A few steps on the way, as a hand moves.
    for (Integer k = 1; k <= 4; ++k) {
      // Multiplying before dividing keeps short distances: from 0 to 3 the steps are 0, 1, 2, 3,
      // while 3 / 4 first would give 0 each time. Step 4 lands exactly on the end point, where the
      // button is then released.
      SimulateMouseMove(Grid, {ssLeft}, p[0] + (p[2] - p[0]) * k / 4, p[1] + (p[3] - p[1]) * k / 4);
      ProcessPendingEvents();
    }
    SimulateMouseUp(Grid, mbLeft, {}, p[2], p[3]);
  } else if (name == u"pan") {
    // A finger from (x1,y1) to (x2,y2) through the touch input.
    auto p = Numbers(arg, 4, Action);
    SimulatePan(Grid, p[0], p[1], p[2], p[3]);
  } else if (name == u"wheel") {
    Integer delta = 0;
    if (!TryStrToInt(Trim(arg), delta)) Fail("wheel wants a number: " + U8(Action));
    // The pointer is placed at the middle of the client area. The delta is passed on as given, so
    // its sign and size are up to the command line.
    SimulateWheel(Grid, delta, Grid->ClientWidth() / 2, Grid->ClientHeight() / 2);
  } else if (name == u"vbar") {
    String a = Trim(arg);
    if (a == u"lineup") SimulateScrollBar(Grid, SB_VERT, sbaLineUp);
    else if (a == u"linedown") SimulateScrollBar(Grid, SB_VERT, sbaLineDown);
    else if (a == u"pageup") SimulateScrollBar(Grid, SB_VERT, sbaPageUp);
    else if (a == u"pagedown") SimulateScrollBar(Grid, SB_VERT, sbaPageDown);
    else if (StartsText(u"thumb=", a)) {
      Integer pos = 0;
      // "thumb=" has six characters, so "thumb=40" leaves "40".
      if (!TryStrToInt(a.substr(6), pos)) Fail("thumb wants a position: " + U8(Action));
      SimulateScrollBar(Grid, SB_VERT, sbaThumb, pos);
    } else {
      Fail("unknown vbar action: " + U8(Action));
    }
  } else if (name == u"wait") {
    Integer ms = 0;
    if (!TryStrToInt(Trim(arg), ms) || ms < 0) Fail("wait wants milliseconds: " + U8(Action));
    // Events are handled for the whole time instead of sleeping, so whatever falls due meanwhile,
    // such as a timer, can still run.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) ProcessPendingEvents();
  } else {
    Fail("unknown action " + U8(name));
  }
  // Lets the effects of this action settle before the next action, the saves or the dump look at
  // the grid.
  ProcessPendingEvents();
}

// Milliseconds since a. The steady clock does not jump when the system time is changed.
double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// A separator given on the command line: one character, or "tab".
Char SeparatorArg(const String& s, const char* option) {
  if (s == u"tab") return u'\t';
  if (s.size() != 1) Fail(std::string(option) + " wants one character or tab");
  return s[0];
}

// The grid's own files, to try and check them from outside: loads and saves by option.
struct TFileOptions {
  // An empty file name means that step was not asked for; the fields below it start with the
  // defaults of their options.
  String SaveIni, LoadIni, ID, SaveStream, LoadStream, SaveText, LoadText, SaveHtml, SaveXml;
  String Separator = u";", MultiLineSeparator = u"|", Encoding = u"ansi", Html, XmlEncoding = u"utf-8";
  Integer StartRow = 0;
  // Loads are left out on purpose of the test: main uses it to choose batch mode, so a save makes
  // the tool exit while a load alone leaves the window open.
  bool Saves() const {
    return !SaveIni.empty() || !SaveStream.empty() || !SaveText.empty() || !SaveHtml.empty() || !SaveXml.empty();
  }
};

// Runs one load or save; a file error ends the tool with its message.
template <class F>
void FileStep(const char* what, F step) {
  // The step runs at once, inside this call, so the callers' lambdas may capture their locals by
  // reference.
  try {
    step();
  } catch (const Exception& e) {
    Fail(std::string(what) + ": " + U8(e.Message()));
  }
}

void LoadFiles(TDataGrid* grid, const TFileOptions& o) {
  // Both separators are checked even when no text file is asked for, so a bad --sep ends the tool
  // before anything is loaded.
  const Char sep = SeparatorArg(o.Separator, "--sep"), ml = SeparatorArg(o.MultiLineSeparator, "--mlsep");
  // The order is fixed as ini, stream, text, whatever the order on the command line; a later load
  // works on the grid as the earlier one left it.
  if (!o.LoadIni.empty()) FileStep("--load-ini", [&] { grid->LoadFromIni(o.LoadIni, o.ID); });
  if (!o.LoadStream.empty())
    FileStep("--load-stream", [&] {
      // Others may read the file during the load but not write to it. The stream closes when the
      // lambda ends.
      TFileStream f(o.LoadStream, fmOpenRead | fmShareDenyWrite);
      grid->LoadFromStream(&f);
    });
  if (!o.LoadText.empty()) FileStep("--load-text", [&] { grid->LoadFromTextFile(o.LoadText, sep, ml, o.StartRow); });
}

void SaveFiles(TDataGrid* grid, const TFileOptions& o) {
  const Char sep = SeparatorArg(o.Separator, "--sep"), ml = SeparatorArg(o.MultiLineSeparator, "--mlsep");
  if (!o.SaveIni.empty()) FileStep("--save-ini", [&] { grid->SaveToIni(o.SaveIni, o.ID); });
  if (!o.SaveStream.empty())
    FileStep("--save-stream", [&] {
      // fmCreate makes a new file or empties one that is already there.
      TFileStream f(o.SaveStream, fmCreate);
      grid->SaveToStream(&f, sep);
    });
  if (!o.SaveText.empty()) {
    // The encoding name is checked before the save starts, so a wrong name ends the tool without
    // this file being written.
    TEncodingKind kind = ekAnsi;
    if (o.Encoding == u"unicode") kind = ekUnicode;
    else if (o.Encoding == u"bigendian") kind = ekUnicodeBigEndian;
    else if (o.Encoding != u"ansi") Fail("--encoding wants ansi, unicode or bigendian");
    FileStep("--save-text", [&] { grid->SaveToTextFile(o.SaveText, sep, ml, kind); });
  }
  if (!o.SaveHtml.empty()) {
    TNxHtmlSaveSettings settings = ParseSet<TNxHtmlSaveSetting>(o.Html);
    FileStep("--save-html", [&] { grid->SaveToHtml(o.SaveHtml, settings); });
  }
  if (!o.SaveXml.empty()) {
    const std::pair<const char16_t*, TUniEncoding> names[] = {
        {u"unspecified", enUnspecified}, {u"iso-8859-1", enISO_8859_1}, {u"utf-16", enUTF_16}, {u"utf-8", enUTF_8}};
    // Points into the local table above, which is still alive when FileStep runs the lambda. It
    // stays null for an unknown name.
    const TUniEncoding* found = nullptr;
    for (const auto& n : names)
      if (o.XmlEncoding == n.first) found = &n.second;
    if (!found) Fail("--xml-encoding wants unspecified, iso-8859-1, utf-16 or utf-8");
    FileStep("--save-xml", [&] { grid->SaveToXMLFile(o.SaveXml, *found); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Moves the caller's index on to the value, so the loop's own ++i reaches the next option:
  // "--rows 50" at index 0 reads index 1 and goes on at 2. The next argument is taken as the value
  // even if it starts with "--".
  auto need = [&](std::size_t& i) -> String {
    if (i + 1 >= args.size()) Fail("missing value after " + args[i]);
    return Utf8ToString(args[++i]);
  };
  // A select of -2 means the option was not given; main passes on -1 and above, so "--select -1"
  // does reach SetSelectedRow.
  Integer rows = 1000, fixed = 0, width = 800, height = 600, select = -2;
  unsigned seed = 12345;
  String style = u"auto", view = u"report", caption, captions, screenshot, footer, sort, decimal, actions;
  bool themes = false, dump = false, timings = false, editable = false, glyph = false;
  Integer searchColumn = -1;
  // These tell an option given with an empty value from one not given: --options "" sets the empty
  // set, while leaving it out keeps the defaults.
  bool haveOptions = false, haveAppearance = false, haveLines = false;
  String options, appearance, lines;
  std::vector<String> sets;
  TFileOptions files;
  // An option given twice keeps its last value, except --set, which collects its values and
  // applies them in order.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--rows") rows = StrToInt(need(i));
    else if (a == "--seed") seed = static_cast<unsigned>(StrToInt(need(i)));
    else if (a == "--style") style = need(i);
    else if (a == "--themes") themes = need(i) == u"on";
    else if (a == "--view") view = need(i);
    else if (a == "--options") options = need(i), haveOptions = true;
    else if (a == "--appearance") appearance = need(i), haveAppearance = true;
    else if (a == "--lines") lines = need(i), haveLines = true;
    else if (a == "--fixed") fixed = StrToInt(need(i));
    else if (a == "--captions") captions = need(i);
    else if (a == "--caption") caption = need(i);
    else if (a == "--set") sets.push_back(need(i));
    else if (a == "--decimal") decimal = need(i);
    else if (a == "--footer") footer = need(i);
    else if (a == "--select") select = StrToInt(need(i));
    else if (a == "--sort") sort = need(i);
    else if (a == "--editable") editable = true;
    else if (a == "--glyph") glyph = true;
    else if (a == "--size") {
      auto wh = Split(need(i), u'x');
      if (wh.size() != 2) Fail("--size wants WxH");
      width = StrToInt(wh[0]);
      height = StrToInt(wh[1]);
    } else if (a == "--screenshot") screenshot = need(i);
    else if (a == "--dump") dump = true;
    else if (a == "--timings") timings = true;
    else if (a == "--actions") actions = need(i);
    else if (a == "--search-column") searchColumn = StrToInt(need(i));
    else if (a == "--save-ini") files.SaveIni = need(i);
    else if (a == "--load-ini") files.LoadIni = need(i);
    else if (a == "--id") files.ID = need(i);
    else if (a == "--save-stream") files.SaveStream = need(i);
    else if (a == "--load-stream") files.LoadStream = need(i);
    else if (a == "--save-text") files.SaveText = need(i);
    else if (a == "--load-text") files.LoadText = need(i);
    else if (a == "--sep") files.Separator = need(i);
    else if (a == "--mlsep") files.MultiLineSeparator = need(i);
    else if (a == "--encoding") files.Encoding = need(i);
    else if (a == "--start-row") files.StartRow = StrToInt(need(i));
    else if (a == "--save-html") files.SaveHtml = need(i);
    else if (a == "--html") files.Html = need(i);
    else if (a == "--save-xml") files.SaveXml = need(i);
    else if (a == "--xml-encoding") files.XmlEncoding = need(i);
    else Fail("unknown option " + a);
  }
  if (rows < 0) Fail("--rows must be 0 or more");
  // Loads and actions alone do not count, so with only those the window stays open for the user.
  bool batch = dump || timings || !screenshot.empty() || files.Saves();
  Application->Initialize();
  // Static because the dialog service is handed its address and must not be left with one that has
  // gone. It is installed before the loads and actions, where a message box would otherwise wait
  // for an answer.
  static TPrintingDialogs printing;
  if (batch) SetDialogService(&printing);
  if (themes) SetThemeServiceKind(tskToolkit);
  if (!decimal.empty()) FormatSettings.DecimalSeparator = decimal[0];

  // Form owns the grid and the edit created below, so deleting it at the end frees all three.
  auto* form = new TForm(nullptr);
  form->SetCaption(u"grid-demo");
  form->SetClientWidth(width);
  // Below the grid, an empty edit that comes after it in tab order, so that leaving the grid
  // by the keyboard can be seen.
  form->SetClientHeight(height + 28);
  auto* grid = new TDataGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, width, height);
  grid->SetTabStop(true);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  // The edit takes 3 + 22 of the 28 extra pixels, leaving 3 below it. A width of 800 gives the
  // full 200; a width of 150 gives 142, 4 pixels in from each side.
  edit->SetBounds(4, height + 3, std::min<Integer>(width - 8, 200), 22);
  edit->SetTabStop(true);
  // The result grid's look by default.
  grid->SetOptions(haveOptions ? ParseSet<TGridOption>(options)
                               : TGridOptions{goDisableColumnMoving, goGrid, goHeader, goSelectFullRow});
  grid->SetAppearanceOptions(haveAppearance ? ParseSet<TAppearanceOption>(appearance)
                                            : TAppearanceOptions{aoAlphaBlendedSelection});
  if (haveLines) {
    Integer v = GetEnumValue(TypeInfo<TGridLinesStyle>(), lines);
    if (v < 0) Fail("unknown grid lines style");
    grid->SetGridLinesStyle(static_cast<TGridLinesStyle>(v));
  } else {
    grid->SetGridLinesStyle(lsActiveRows);
  }
  grid->SetHighlightedTextColor(clWindowText);
  // Paired by position with styleNames; a new style needs an entry at the same place in both and a
  // higher loop limit.
  const THeaderStyle styles[] = {hsAuto, hsFlatBorders, hsOffice2007, hsOffice2010, hsOldStyle, hsOutlook, hsVista};
  const char* styleNames[] = {"auto", "flat", "office2007", "office2010", "old", "outlook", "vista"};
  bool styleFound = false;
  for (int k = 0; k < 7; ++k)
    if (U8(style) == styleNames[k]) grid->SetHeaderStyle(styles[k]), styleFound = true;
  if (!styleFound) Fail("unknown style");
  if (view == u"slides") grid->SetGridStyle(gsSlides);
  else if (view != u"report") Fail("unknown view");
  std::vector<String> names = {u"Text", u"Integer", u"Float", u"Date", u"Boolean"};
  if (!captions.empty()) {
    auto given = Split(captions, u'|');
    // Missing captions keep their defaults and extra ones are dropped: "A|B" gives A, B, Float,
    // Date, Boolean.
    for (std::size_t k = 0; k < names.size() && k < given.size(); ++k) names[k] = given[k];
  }
  // In the order in which Fill writes its columns; change both together.
  const TSortType sorts[] = {stAlphabetic, stNumeric, stNumeric, stDate, stBoolean};
  for (int c = 0; c < 5; ++c) {
    auto* col = grid->Columns()->Add<TNxTextColumn>(names[static_cast<std::size_t>(c)]);
    col->SetSortType(sorts[c]);
    if (c == 1 || c == 2) col->SetAlignment(taRightJustify);
    col->SetWidth(140);
    col->SetSlideCaption(names[static_cast<std::size_t>(c)]);
    col->SetSlideCaptionLocation(clLeft);
    // Two fields to a row in the slides view: column 3 gets left 70 + 260 = 330 and top 6 + 22 =
    // 28, column 4 gets left 70 and top 50.
    col->SlideBounds()->SetLeft(70 + (c % 2) * 260);
    col->SlideBounds()->SetTop(6 + (c / 2) * 22);
    col->SlideBounds()->SetWidth(180);
    if (editable) col->SetOptions(col->Options() + TColumnOptions{coEditing});
  }
  if (glyph) {
    // A 16 x 16 blue disc whose edge fades out through its alpha channel, on the first header.
    TBitmap disc;
    disc.SetPixelFormat(pf32bit);
    disc.SetSize(16, 16);
    for (Integer y = 0; y < 16; ++y) {
      Byte* p = disc.ScanLine(y);
      for (Integer x = 0; x < 16; ++x, p += 4) {
        // 7.5 is the middle of the pixel indexes 0 to 15, so the disc is centred in the bitmap.
        double d = std::hypot(x - 7.5, y - 7.5);
        // Opaque up to 6.5 pixels from the centre and clear from 7.5 on; a distance of 7 gives
        // 0.5, stored as 128.
        double a = std::clamp(7.5 - d, 0.0, 1.0);
        // The bytes lie in the order blue, green, red, alpha. Green grows downwards and stays
        // within a byte: 96 + 8 * 15 = 216.
        p[0] = 0xD0;
        p[1] = static_cast<Byte>(0x60 + 8 * y);
        p[2] = 0x20;
        p[3] = static_cast<Byte>(std::lround(a * 255));
      }
    }
    TColumnHeader* h = grid->Columns()->Item(0)->Header();
    h->SetGlyph(&disc);
    h->SetDisplayMode(dmTextAndImage);
  }
  if (searchColumn >= 0) {
    if (!grid->Columns()->Exists(searchColumn)) Fail("no such column for --search-column");
    TNxCustomColumn* col = grid->Columns()->Item(searchColumn);
    col->SetOptions(col->Options() + TColumnOptions{coSearchColumn});
  }
  grid->SetFixedCols(fixed);
  grid->SetCaption(caption);

  // Times the fill alone; the --set cells and the file loads come after the reading.
  auto t0 = std::chrono::steady_clock::now();
  Fill(grid, rows, seed);
  double fillMs = Ms(t0);
  for (const String& s : sets) {
    // The first "=" splits, so the text may hold more of them: "1,0=a=b" puts "a=b" in column 1,
    // row 0, over the generated text.
    auto eq = s.find(u'=');
    if (eq == String::npos) Fail("--set wants COL,ROW=TEXT");
    auto cr = Split(s.substr(0, eq), u',');
    if (cr.size() != 2) Fail("--set wants COL,ROW=TEXT");
    grid->SetCells(StrToInt(cr[0]), StrToInt(cr[1]), s.substr(eq + 1));
  }
  // Comes before the footer, selection and sort, so those work on the loaded content.
  LoadFiles(grid, files);
  if (!footer.empty()) {
    auto kc = Split(footer, u':');
    Integer kind = GetEnumValue(TypeInfo<TFormulaKind>(), kc[0]);
    if (kind < 0) Fail("unknown footer kind");
    std::vector<Integer> cols;
    // "KIND:0,2" sets the footer of columns 0 and 2; without a list all five generated columns get
    // it.
    if (kc.size() > 1) {
      for (const String& c : Split(kc[1], u',')) cols.push_back(StrToInt(c));
    } else {
      for (Integer c = 0; c < 5; ++c) cols.push_back(c);
    }
    for (Integer c : cols) {
      if (!grid->Columns()->Exists(c)) Fail("no such column");
      grid->Columns()->Item(c)->Footer()->SetFormulaKind(static_cast<TFormulaKind>(kind));
    }
    // Added to the options already set, so an --options list need not name goFooter. The
    // calculation follows once all the kinds are in place.
    grid->SetOptions(grid->Options() + TGridOptions{goFooter});
    grid->CalculateFooter();
  }
  if (select >= -1) grid->SetSelectedRow(select);
  if (!sort.empty()) {
    auto sk = Split(sort, u':');
    Integer c = StrToInt(sk[0]);
    if (!grid->Columns()->Exists(c)) Fail("no such column");
    TNxCustomColumn* col = grid->Columns()->Item(c);
    // The direction is set before the column is marked as sorted, so it is already known at that
    // point. Anything other than "desc" means ascending.
    col->SetSortKind(sk.size() > 1 && sk[1] == u"desc" ? skDescending : skAscending);
    col->SetSorted(true);
  }
  // This time covers showing the form, its first events and one full repaint of the grid, but not
  // the sort above.
  auto t1 = std::chrono::steady_clock::now();
  form->Show();
  ProcessPendingEvents();
  grid->Repaint();
  ProcessPendingEvents();
  double paintMs = Ms(t1);
  grid->SetFocus();
  ProcessPendingEvents();

  // The actions, after the first paint, with the focus on the grid.
  double actionsMs = 0;
  if (!actions.empty()) {
    grid->SetFocus();
    ProcessPendingEvents();
    auto t2 = std::chrono::steady_clock::now();
    bool pressed = false;
    // Actions are split at every semicolon, so a char action cannot type one. Empty actions, as
    // after a trailing semicolon, are skipped.
    for (const String& action : Split(actions, u';'))
      if (!Trim(action).empty()) RunAction(grid, Trim(action), pressed);
    // Includes the time spent in wait actions.
    actionsMs = Ms(t2);
  }

  SaveFiles(grid, files);
  // The picture is of the grid only; the edit below it is not in it.
  if (!screenshot.empty()) SaveControlScreenshot(grid, screenshot);
  if (dump) {
    std::printf("RowCount=%d\nFirstRow=%d\nSelectedRow=%d\nSelectedColumn=%d\nSelectedCount=%d\n", grid->RowCount(),
                grid->FirstRow(), grid->SelectedRow(), grid->SelectedColumn(), grid->SelectedCount());
    // Prints -1 when no column is sorted. SortKind then still reads "asc", so the two lines have
    // to be read together.
    std::printf("SortedColumn=%d\n", grid->SortedColumn() ? grid->SortedColumn()->Index() : -1);
    std::printf("SortKind=%s\n", grid->SortedColumn() && grid->SortedColumn()->SortKind() == skDescending ? "desc" : "asc");
    std::printf("Editing=%d\nInputSelected=%d\n", grid->Editing() ? 1 : 0, grid->InputSelected() ? 1 : 0);
    std::printf("Focus=%s\n", edit->Focused() ? "edit" : grid->Focused() ? "grid" : "none");
    String widths, order, visible;
    for (Integer c = 0; c < grid->Columns()->Count(); ++c) {
      if (c) widths += u",", order += u",", visible += u",";
      widths += IntToStr(grid->Columns()->Item(c)->Width());
      // Asked by position, while width and visibility go by index: with column 0 moved to third
      // place this list reads 1,2,0,3,4.
      order += IntToStr(grid->Columns()->PositionItem(c)->Index());
      visible += grid->Columns()->Item(c)->Visible() ? u"1" : u"0";
    }
    std::printf("ColumnWidths=%s\nColumnOrder=%s\nColumnVisible=%s\n", U8(widths).c_str(), U8(order).c_str(),
                U8(visible).c_str());
    for (Integer c = 0; c < grid->Columns()->Count(); ++c)
      std::printf("Footer%d=%s\n", c, U8(grid->Columns()->Item(c)->Footer()->Caption()).c_str());
    // Prints five rows from the first one in view. Past the last row the text is empty and the
    // height 0, so the number of lines stays the same.
    for (Integer k = 0; k < 5; ++k) {
      Integer r = grid->FirstRow() + k;
      String line;
      if (r < grid->RowCount())
        for (Integer c = 0; c < grid->Columns()->Count(); ++c) line += (c ? u"|" : u"") + grid->GetDrawText(c, r);
      std::printf("Row%d=%s\n", k, U8(line).c_str());
      std::printf("Height%d=%d\n", k, r < grid->RowCount() ? grid->RowHeight(r) : 0);
    }
  }
  if (timings) {
    std::size_t bytes = grid->CellStore()->MemoryUsage();
    // Divides by the generated cells, five per row: 1,000,000 bytes over 1000 rows is 200. With no
    // rows it gives 0 instead of dividing by zero.
    double perCell = rows > 0 ? double(bytes) / (double(rows) * 5) : 0;
    std::printf("fill_ms=%.1f\nfirst_paint_ms=%.1f\nactions_ms=%.1f\nbytes_per_cell=%.1f\n", fillMs, paintMs,
                actionsMs, perCell);
  }
  // Leaves before the message loop, so a batch run does not wait for the window to be closed.
  if (batch) {
    delete form;
    return 0;
  }
  // The run loop lasts while there is a main form; closing it ends the program.
  Application->SetMainForm(form);
  Application->Run();
  // The application must not keep a pointer to the form that is deleted next.
  Application->SetMainForm(nullptr);
  delete form;
  return 0;
}
