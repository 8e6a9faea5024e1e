// The code mode of designer-views: the script editor on a script file.
//
//   designer-views code FILE [--syntax NAME] [--goto LINE] [--classes LINE]... [--marks]
//                  [--shot PNG] [--save OUT]
//     --classes prints the class codes of that line (1-based) as digits, "0" for a character
//     without class, one line per option, and opens no window. Otherwise a 900 x 600 window at
//     (0, 0) holds the editor, focused, with the caret at column 1 of --goto's line; it prints
//     "origin=X,Y cell=W,H" (the editor's client origin on the screen and its cell size). The
//     lines the language's compiler finds code on are flagged executable. Ctrl+Space lists
//     the script's own identifiers that begin like the text before the caret. Ctrl+Q closes
//     the window, writing --save (the lines with CR LF, UTF-8) and, with --marks, the lines
//     "breakpoint=LINE" and "bookmark=N:LINE" (lines from 1) to stdout. --shot saves a picture
//     of the window instead of waiting.
// Exit codes: 0 done; 2 the file or the output cannot be read or written; 3 bad arguments.
#include "tests/tools/designer-views/code.h"
#include "tests/tools/designer-views/window.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxSynMemo.h"
#include "script/fs_iinterpreter.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

namespace {

int ToLine(const std::string& s) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < 1 || v > 100000000) Usage("a line number is needed, not " + s);
  return static_cast<int>(v);
}

}  // namespace

int DesignerViewsCode(int argc, char** argv) {
  if (argc < 3 || argv[2][0] == '-') Usage("a script file is needed");
  const std::string file = argv[2];
  std::string syntax, shot, save;
  int gotoLine = 0;
  bool marks = false;
  std::vector<int> classes;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--syntax") syntax = value();
    else if (arg == "--goto") gotoLine = ToLine(value());
    else if (arg == "--classes") classes.push_back(ToLine(value()));
    else if (arg == "--marks") marks = true;
    else if (arg == "--shot") shot = value();
    else if (arg == "--save") save = value();
    else Usage("unknown argument " + arg);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "designer-views: cannot read %s\n", file.c_str());
    return 2;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  const String text = Utf8ToString(bytes.str());

  if (!classes.empty()) {
    TfrxSynMemoModel m;
    if (!syntax.empty()) m.SetSyntax(Utf8ToString(syntax));
    m.Lines()->SetText(text);
    for (int line : classes) {
      m.UpdateSyntax(line);
      std::string out;
      if (line <= m.LineCount()) {
        const Integer n = static_cast<Integer>(m.Line(line).size());
        for (Integer x = 1; x <= n; ++x) out += static_cast<char>('0' + m.CharAttr(x, line).Class);
      }
      std::printf("%s\n", out.c_str());
    }
    return 0;
  }

  Application->Initialize();
  TForm form(nullptr);
  form.SetCaption(u"designer-views code");
  form.SetBounds(0, 0, 900, 600);
  auto* memo = new TfrxSyntaxMemo(&form);
  memo->SetParent(&form);
  memo->SetAlign(alClient);
  if (!syntax.empty()) memo->SetSyntax(Utf8ToString(syntax));
  memo->Lines()->SetText(text);
  // Executable lines as the debugger flags them: where the compiler found code.
  if (!syntax.empty()) {
    TfsScript script(nullptr);
    script.SetSyntaxType(Utf8ToString(syntax));
    script.AddRTTI();
    script.Lines()->SetText(text);
    try {
      if (script.Compile())
        for (Integer i = 1; i <= memo->Model()->LineCount(); ++i)
          if (script.IsExecutableLine(i)) memo->SetRunLine(i, true);
    } catch (const Exception&) {
      // A script that does not compile shows no executable lines.
    }
  }
  memo->SetOnCodeCompletion([memo](const String& Prefix, TStrings* List) {
    // The identifier being typed: the prefix after its last full stop or blank.
    String word = Prefix;
    const size_t cut = word.find_last_of(u". ");
    if (cut != String::npos) word = word.substr(cut + 1);
    std::set<String> seen;
    for (Integer y = 1; y <= memo->Model()->LineCount(); ++y) {
      const String line = memo->Model()->Line(y);
      size_t i = 0;
      while (i < line.size()) {
        if (!frxIsWordChar(line[i]) || (line[i] >= u'0' && line[i] <= u'9')) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < line.size() && frxIsWordChar(line[j])) ++j;
        const String id = line.substr(i, j - i);
        const bool call = j < line.size() && line[j] == u'(';
        if (id.size() > word.size() && SameText(id.substr(0, word.size()), word) &&
            seen.insert(UpperCase(id)).second)
          List->AddObject(call ? id + u"()" : id, reinterpret_cast<TObject*>(intptr_t(call ? 2 : 0)));
        i = j;
      }
    }
  });
  if (gotoLine > 0) memo->SetPos(1, gotoLine);
  form.Show();
  memo->SetFocus();
  ProcessPendingEvents();
  const TPoint origin = memo->ClientOrigin();
  std::printf("origin=%d,%d cell=%d,%d\n", int(origin.X), int(origin.Y), int(memo->CharWidth()),
              int(memo->CharHeight()));
  std::fflush(stdout);

  int rc = 0;
  if (!shot.empty()) {
    try {
      SaveControlScreenshot(&form, Utf8ToString(shot));
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      rc = 2;
    }
  } else {
    form.SetKeyPreview(true);
    WaitForCtrlQ(&form);
  }
  if (!save.empty()) {
    std::ofstream out(save, std::ios::binary);
    out << U8(memo->Model()->PlainText());
    if (!out) {
      std::fprintf(stderr, "designer-views: cannot write %s\n", save.c_str());
      rc = 2;
    }
  }
  if (marks) {
    TStringList* bp = memo->BreakPoints();
    for (Integer i = 0; i < bp->Count(); ++i)
      std::printf("breakpoint=%d\n", int(reinterpret_cast<intptr_t>(bp->Objects(i))));
    for (Integer n = 0; n < 10; ++n)
      if (memo->Model()->Bookmark(n) >= 0) std::printf("bookmark=%d:%d\n", int(n), int(memo->Model()->Bookmark(n) + 1));
  }
  std::fflush(stdout);
  return rc;
}
