// Text objects, bands and subreports, report pages, dialog pages and dot-matrix objects.
// Text measurements use the synthetic font service: at 12 points a character is 8 report
// units wide and a line of text 16 units high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxXMLSerializer.h"
#include "tests/TestText.h"
#include "tests/report/model/BitmapPixels.h"
#include "tests/report/EventRecordingReport.h"

namespace {

using modeltest::PixelAt;

// A report whose expressions and script events are answered by the test.
class TTestReport : public TEventRecordingReport {
 public:
  // Left unset, it makes Calc return an empty Variant, so a test whose memos have no expressions
  // needs no handler.
  std::function<Variant(const String&)> OnCalc;
  // Holds the expressions in the order they were asked for; an empty list proves that nothing was
  // evaluated.
  std::vector<String> Calls;
  Variant Calc(const String& Expr, TObject*) override {
    Calls.push_back(Expr);
    return OnCalc ? OnCalc(Expr) : Variant();
  }
};

// A dataset with one value per field name.
class TFixedDataSet : public TfrxDataSet {
 public:
  TFixedDataSet() : TfrxDataSet(nullptr) {}
  // Val and Display are set separately, so a test can tell whether a memo used the raw value or
  // the display text.
  Variant Val;
  String Display;
  // The field name is ignored, so any DataField reads the same value.
  Variant GetValue(const String&) override { return Val; }
  String GetDisplayText(const String&) override { return Display; }
};

// A text object of 12-point text on a band of a page of its own report.
struct MemoFixture {
  // Declared first so that the synthetic font service is in place before the report's objects are
  // created and remains until they have been destroyed.
  TSyntheticFontScope fonts;
  TTestReport report;
  TfrxReportPage* page = new TfrxReportPage(&report);
  TfrxMasterData* band = new TfrxMasterData(page);
  TfrxMemoView* Make(Extended l = 0, Extended t = 0, Extended w = 200, Extended h = 100) {
    auto* m = new TfrxMemoView(band);
    m->SetBounds(l, t, w, h);
    // The widths and heights expected by the tests rest on this size: "abcd" is 4 x 8 = 32 units
    // wide.
    m->Font()->SetSize(12);
    return m;
  }
};

// Gives the lines without their line breaks, whereas Text() ends even a single line with one.
std::vector<String> LinesOf(TStrings* s) {
  std::vector<String> r;
  for (Integer i = 0; i < s->Count(); ++i) r.push_back(s->Strings(i));
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Text objects

TEST(MemoView, DefaultsDescriptionsAndRotation) {
  MemoFixture f;
  TfrxMemoView* m = f.Make();
  EXPECT_EQ(m->ExpressionDelimiters(), u"[,]");
  // The gaps count on both sides of the text, so these defaults give the insets 2 x 2 = 4 and 2 x
  // 1 = 2 that later tests start from.
  EXPECT_EQ(m->GapX(), 2);
  EXPECT_EQ(m->GapY(), 1);
  EXPECT_EQ(m->LineSpacing(), 2);
  EXPECT_TRUE(m->WordWrap());
  EXPECT_TRUE(m->Clipped());
  EXPECT_TRUE(m->AllowExpressions());
  EXPECT_FALSE(m->frComponentStyle().Contains(csDefaultDiff));
  EXPECT_EQ(m->GetDescription(), u"Text object");
  TfrxSysMemoView sys(nullptr);
  EXPECT_EQ(sys.GetDescription(), u"System text");
  struct {
    Integer in, out;
  } rot[] = {{450, 90}, {-30, -30}, {360, 0}, {10000, 280}, {-10000, -280}};
  // The angle is the remainder of a division by 360 and keeps its sign: 10000 - 27 x 360 = 280,
  // and -30 stays -30.
  for (auto& c : rot) {
    m->SetRotation(c.in);
    EXPECT_EQ(m->Rotation(), c.out) << c.in;
  }
  // Published sets differ between the ordinary and the system text object.
  EXPECT_NE(GetPropInfo(m, u"Wysiwyg"), nullptr);
  // Value can be read in code but is not published, so it has no property information.
  EXPECT_EQ(GetPropInfo(m, u"Value"), nullptr);
  EXPECT_EQ(GetPropInfo(&sys, u"Wysiwyg"), nullptr);
  EXPECT_NE(GetPropInfo(&sys, u"SuppressRepeated"), nullptr);
  EXPECT_NE(GetPropInfo(&sys, u"FirstParaBreak"), nullptr);
  // Non-finite spacings from a damaged template are refused like the geometry.
  EXPECT_THROW(m->SetGapX(NAN), EInvalidOp);
}

TEST(MemoView, LengthSettersRefuseNonFiniteValuesAndKeepTheOldOne) {
  TfrxMemoView memo(nullptr);
  TfrxReportPage page(nullptr);
  TfrxMasterData band(nullptr);
  struct Case {
    const char* name;
    // The lambdas hold references to the three objects above, which therefore have to be declared
    // before the table.
    std::function<void(Extended)> set;
    std::function<Extended()> get;
  } cases[] = {
      {"GapX", [&](Extended v) { memo.SetGapX(v); }, [&] { return memo.GapX(); }},
      {"GapY", [&](Extended v) { memo.SetGapY(v); }, [&] { return memo.GapY(); }},
      {"CharSpacing", [&](Extended v) { memo.SetCharSpacing(v); }, [&] { return memo.CharSpacing(); }},
      {"LineSpacing", [&](Extended v) { memo.SetLineSpacing(v); }, [&] { return memo.LineSpacing(); }},
      {"ParagraphGap", [&](Extended v) { memo.SetParagraphGap(v); }, [&] { return memo.ParagraphGap(); }},
      {"Frame.Width", [&](Extended v) { memo.Frame()->SetWidth(v); }, [&] { return memo.Frame()->Width(); }},
      {"Frame.ShadowWidth", [&](Extended v) { memo.Frame()->SetShadowWidth(v); },
       [&] { return memo.Frame()->ShadowWidth(); }},
      {"Frame.LeftLine.Width", [&](Extended v) { memo.Frame()->LeftLine()->SetWidth(v); },
       [&] { return memo.Frame()->LeftLine()->Width(); }},
      {"LeftMargin", [&](Extended v) { page.SetLeftMargin(v); }, [&] { return page.LeftMargin(); }},
      {"RightMargin", [&](Extended v) { page.SetRightMargin(v); }, [&] { return page.RightMargin(); }},
      {"TopMargin", [&](Extended v) { page.SetTopMargin(v); }, [&] { return page.TopMargin(); }},
      {"BottomMargin", [&](Extended v) { page.SetBottomMargin(v); }, [&] { return page.BottomMargin(); }},
      {"Page.ColumnWidth", [&](Extended v) { page.SetColumnWidth(v); }, [&] { return page.ColumnWidth(); }},
      {"PaperWidth", [&](Extended v) { page.SetPaperWidth(v); }, [&] { return page.PaperWidth(); }},
      {"PaperHeight", [&](Extended v) { page.SetPaperHeight(v); }, [&] { return page.PaperHeight(); }},
      {"Band.ColumnGap", [&](Extended v) { band.SetColumnGap(v); }, [&] { return band.ColumnGap(); }},
      {"Band.ColumnWidth", [&](Extended v) { band.SetColumnWidth(v); }, [&] { return band.ColumnWidth(); }},
  };
  // NaN needs a check of its own because it compares false with any limit, so a plain range test
  // would let it through.
  const Extended bad[] = {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
                          -std::numeric_limits<Extended>::infinity()};
  for (auto& c : cases) {
    // 7.5 has an exact binary form, so the later comparison can be exact.
    c.set(7.5L);
    for (Extended b : bad) {
      EXPECT_THROW(c.set(b), EInvalidOp) << c.name;
      // Reading the value back after each refusal shows that the check runs before the field is
      // written.
      EXPECT_EQ(c.get(), 7.5L) << c.name;
    }
  }
}

TEST(MemoView, InsetsAndHeightOfAnEmptyText) {
  MemoFixture f;
  struct Case {
    TfrxFrameTypes typ;
    Extended width;
    bool shadow;
    Extended insetX, insetY;
  } cases[] = {
      {{}, 1, false, 4, 2},
      {{ftLeft, ftRight, ftTop, ftBottom}, 3, false, 4 + 1 + 1.5, 2 + 1 + 1.5},
      {{ftLeft}, 3, false, 5, 2},
      {{ftBottom}, 2, true, 4 + 4, 2 + 1 + 4},
  };
  for (auto& c : cases) {
    TfrxMemoView* m = f.Make();
    m->Frame()->SetTyp(c.typ);
    m->Frame()->SetWidth(c.width);
    m->Frame()->SetDropShadow(c.shadow);
    EXPECT_DOUBLE_EQ(double(m->TextInsetX()), double(c.insetX));
    EXPECT_DOUBLE_EQ(double(m->TextInsetY()), double(c.insetY));
    // An empty text is as high as its insets, rounded. For 4.5 nearbyint gives 4, since ties go to
    // the even number in the default rounding mode.
    EXPECT_EQ(m->CalcHeight(), std::nearbyint(double(c.insetY)));
  }
  // One line of 12-point text: 16 units and the insets; one more line adds a line.
  TfrxMemoView* m = f.Make();
  m->SetText(u"abc");
  const Extended one = m->CalcHeight();
  m->SetText(u"abc\r\ndef");
  EXPECT_GT(m->CalcHeight(), one);
  // The width follows the longest line and not the sum of the lines: 3 characters of 8 units plus
  // the two gaps.
  EXPECT_EQ(m->CalcWidth(), 3 * 8 + 4);
}

TEST(MemoView, AutoWidthKeepsTheRightEdgeOrTheCentre) {
  MemoFixture f;
  auto bmp = CreateWhiteBitmap(600, 200);
  struct Case {
    TfrxHAlign align;
    // The new width is 4 x 8 + 4 = 36. Right alignment keeps the edge at 300, so the left becomes
    // 264; centring keeps the middle at 200, so it becomes 182.
    Extended left;
  } cases[] = {{haLeft, 100}, {haRight, 100 + 200 - 36}, {haCenter, 100 + (200 - 36) / 2.0L}};
  for (auto& c : cases) {
    TfrxMemoView* m = f.Make(100, 0, 200, 20);
    m->SetAutoWidth(true);
    m->SetHAlign(c.align);
    m->SetText(u"abcd");  // 32 units and 4 of gaps
    // The size is checked after drawing, since Draw is the step here that applies AutoWidth.
    m->Draw(bmp->Canvas(), 1, 1, 0, 0);
    EXPECT_DOUBLE_EQ(double(m->Width()), 36) << c.align;
    EXPECT_DOUBLE_EQ(double(m->Left()), double(c.left)) << c.align;
  }
}

TEST(MemoView, SplittingKeepsEveryLineAndMarksCutParagraphs) {
  MemoFixture f;
  // Nothing fits: the result is the height and the whole text stays.
  TfrxMemoView* m = f.Make(0, 0, 200, 5);
  m->SetText(u"one\r\ntwo");
  const String whole = m->Text();
  // InitPart has to come before the first DrawPart, because it loads the text into PartMemo, from
  // which the parts are then taken.
  m->InitPart();
  EXPECT_EQ(m->DrawPart(), 5);
  EXPECT_EQ(m->PartMemo(), whole);

  // A long text with empty and wrapped lines, cut part by part, gives back every line in
  // order, and a cut inside a paragraph is marked for the next part.
  TfrxMemoView* l = f.Make(0, 0, 100, 70);
  // Width 100 less the gaps leaves 96 units or 12 characters, so "word word" fills a row and the
  // long paragraphs wrap. A height of 70 holds just a few rows, which makes some cuts fall inside
  // a paragraph.
  String text;
  for (int i = 0; i < 300; ++i) {
    if (i % 7 == 3) text += u"\r\n";
    else if (i % 11 == 5) text += u"word word word word word word " + IntToStr(i) + u"\r\n";
    else text += u"L" + IntToStr(i) + u"\r\n";
  }
  l->SetText(text);
  // Takes a copy of the lines now, because DrawPart replaces the lines of the memo being split.
  TfrxMemoView reference(nullptr);
  reference.Memo()->Assign(l->Memo());
  l->InitPart();
  std::vector<String> printed;
  bool sawParaBreak = false;
  Integer parts = 0;
  // The limit on the parts ends the loop even if a part should take nothing from PartMemo.
  while (!l->PartMemo().empty() && parts < 1000) {
    const Extended unused = l->DrawPart();
    // DrawPart returns the unused height. A result of 70 would mean that nothing was printed, so
    // staying below it shows progress in each part.
    EXPECT_GT(unused, 0);
    EXPECT_LT(unused, 70);
    if (l->LastParaBreak()) sawParaBreak = true;
    // After DrawPart, Memo holds the lines just printed and PartMemo what is left for the next
    // part.
    for (const String& s : LinesOf(l->Memo())) printed.push_back(s);
    ++parts;
  }
  EXPECT_GT(parts, 10);
  EXPECT_TRUE(sawParaBreak);
  // Joined back (wrapped pieces of a paragraph joined with the blank at the cut), the text
  // is the original one, empty lines included.
  String joined;
  for (const String& s : printed) joined += s;
  String expected;
  for (const String& s : LinesOf(reference.Memo())) expected += s.empty() ? String(u" ") : s;
  // Wrapping may drop or keep the blank at a cut, so blanks are removed from both sides. What is
  // compared is the sequence of the other characters.
  auto strip = [](String s) {
    String r;
    for (Char c : s)
      if (c != u' ') r += c;
    return r;
  };
  EXPECT_EQ(U8(strip(joined)), U8(strip(expected)));
}

TEST(MemoView, DiffShiftsTheParagraphFlags) {
  MemoFixture f;
  TfrxMemoView* m = f.Make(0, 0, 60, 20);
  TfrxMemoView* tmpl = f.Make(0, 0, 60, 20);
  // Width 60 leaves 56 units, exactly the 7 characters of "aaa bbb", and height 20 holds one row.
  // The first part therefore ends inside the paragraph.
  m->SetText(u"aaa bbb ccc ddd eee fff");
  m->InitPart();
  m->DrawPart();
  ASSERT_TRUE(m->LastParaBreak());
  // Diff changes the memo: it writes LastParaBreak and then turns it into FirstParaBreak for the
  // part that follows. It must therefore be called once for each printed part, in order.
  const String first = m->Diff(tmpl);
  EXPECT_NE(first.find(u" LastParaBreak=\"1\""), String::npos);
  EXPECT_EQ(first.find(u"FirstParaBreak"), String::npos);
  EXPECT_NE(first.find(u" u=\"aaa bbb"), String::npos) << U8(first);
  const String second = m->Diff(tmpl);
  EXPECT_NE(second.find(u" FirstParaBreak=\"1\""), String::npos);
  EXPECT_EQ(second.find(u"LastParaBreak"), String::npos);
  // The text attribute: empty for no lines, the whole text without its last line break.
  m->Memo()->Clear();
  EXPECT_NE(m->Diff(tmpl).find(u" u=\"\""), String::npos);
  // The markup character and the line break are written as numeric references, 60 for "<" and 13
  // and 10 for the break, so the text stays inside one attribute.
  m->SetText(u"a<b\r\nc");
  EXPECT_NE(m->Diff(tmpl).find(u" u=\"a&#60;b&#13;&#10;c\""), String::npos) << U8(m->Diff(tmpl));
}

TEST(MemoView, ExpressionsFormatsAndDelimiters) {
  MemoFixture f;
  f.report.OnCalc = [](const String& e) -> Variant {
    if (e == u"x") return Variant(Integer(1));
    if (e == u"y") return Variant(3.14159);
    if (e == u"zero") return Variant(Integer(0));
    if (e == u"nothing") return Variant::Null();
    if (e == u"g(1 #x)") return Variant(u"call");
    if (e == u"f(1)") return Variant(u"plain");
    // Raising for an unknown text makes a wrongly cut expression fail its case, and supplies the
    // failing expression needed at the end.
    throw Exception(u"bad expression " + e);
  };
  TfrxMemoView* m = f.Make();
  // In "[y #n%2,2f]" the part before " #" is the expression and the rest is the format. The comma
  // in the format becomes the decimal separator, so 3.14159 prints as 3,14.
  struct Case {
    const char16_t* delims;
    const char16_t* text;
    const char16_t* result;
  } cases[] = {
      {u"[,]", u"x=[x] y=[y #n%2,2f]", u"x=1 y=3,14\r\n"},
      {u"[,]", u"[nothing]", u"\r\n"},
      {u"[,]", u"[g(1 #x)]", u"call\r\n"},        // ")" after " #": the whole text is the expression
      {u"[,]", u"[f(1) #x]", u"plain\r\n"},      // an unknown kind letter formats as text
      {u"<%,%>", u"[x] <%x%>", u"[x] 1\r\n"},
      {u",", u"[x]", u"[x]\r\n"},                 // empty delimiters disable the scanning
      {u"", u"[x]", u"[x]\r\n"},
      {u"[,]", u"[TOTALPAGES#] of [copyname#]", u"[TotalPages#] of [CopyName#]\r\n"},
      {u"[,]", u"no brackets", u"no brackets\r\n"},
  };
  for (auto& c : cases) {
    m->SetExpressionDelimiters(c.delims);
    m->SetText(c.text);
    f.report.Calls.clear();
    m->GetData();
    EXPECT_EQ(U8(m->Text()), U8(c.result)) << U8(c.text);
  }
  m->SetExpressionDelimiters(u"[,]");
  // A hidden zero becomes an empty string in place, and the text around the brackets stays.
  m->SetHideZeros(true);
  m->SetText(u"<[zero]>");
  m->GetData();
  EXPECT_EQ(m->Text(), u"<>\r\n");
  // A failing expression leaves the text partly expanded.
  m->SetText(u"[x] [bad] [x]");
  // Expressions are replaced from left to right in the memo itself, so a caller that catches the
  // error must not expect the original text.
  EXPECT_THROW(m->GetData(), Exception);
  EXPECT_EQ(m->Text(), u"1 [bad] [x]\r\n");
}

TEST(MemoView, DrawTimeMacrosAndComponentText) {
  MemoFixture f;
  TfrxMemoView* m = f.Make();
  // This hook is global to the program. It knows just CopyName2 and returns false for other names.
  frxGlobalVariableValue = [](const String& name, Variant& v) {
    if (name != u"CopyName2") return false;
    v = Variant(u"Copy two");
    return true;
  };
  m->SetText(u"Page of [totalpages#], [COPYNAME#]; [TotalPages#]");
  m->FTotalPages = 12;
  // The copy number is appended to the macro's name, so copy 2 looks up CopyName2.
  m->FCopyNo = 2;
  m->ExtractMacros();
  EXPECT_EQ(m->Text(), u"Page of 12, Copy two; 12\r\n");
  m->SetText(u"[COPYNAME#]");
  m->FCopyNo = 3;  // no such variable
  m->ExtractMacros();
  // A macro whose variable does not exist is replaced by nothing and does not stay in the text.
  EXPECT_EQ(m->Text(), u"\r\n");
  // The hook is cleared so that tests running later in the same program do not get its answers.
  frxGlobalVariableValue = nullptr;
  m->SetText(u"[TOTALPAGES] and [TotalPages]");
  // Here the name must be in capitals, so [TotalPages] stays. The memo's own text is not changed,
  // as the next call still finds [TOTALPAGES].
  EXPECT_EQ(m->GetComponentText(), u"12 and [TotalPages]\r\n");
  m->SetAllowExpressions(false);
  EXPECT_EQ(m->GetComponentText(), u"[TOTALPAGES] and [TotalPages]\r\n");
}

TEST(MemoView, FieldsHideZerosAndSuppressRepeated) {
  MemoFixture f;
  TFixedDataSet ds;
  ds.SetUserName(u"Customers");
  TfrxMemoView* m = f.Make();
  m->SetDataSet(&ds);
  m->SetDataField(u"Amount");
  m->SetHideZeros(true);
  ds.Val = Variant(Integer(0));
  ds.Display = u"0";
  m->GetData();
  EXPECT_EQ(m->Text(), u"");
  // Hiding depends on the type of the value: the number 0 is hidden, the text "0" is printed.
  ds.Val = Variant(u"0");
  m->GetData();
  EXPECT_EQ(m->Text(), u"0\r\n");
  // A display format other than text formats the value.
  ds.Val = Variant(2.5);
  m->DisplayFormat()->SetKind(fkNumeric);
  m->DisplayFormat()->SetFormatStr(u"%2.2f");
  m->GetData();
  // Display still holds "0", so 2.50 can only come from formatting Val.
  EXPECT_EQ(m->Text(), u"2.50\r\n");
  EXPECT_EQ(m->Value().AsDouble(), 2.5);

  TfrxMemoView* s = f.Make();
  s->SetSuppressRepeated(true);
  // A value is compared with the last one seen and not with the blank that was printed, so the
  // second A is blank and the B after it prints.
  std::vector<std::pair<const char16_t*, const char16_t*>> seq = {
      {u"A", u"A\r\n"}, {u"A", u""}, {u"B", u"B\r\n"}, {u"B", u""}};
  for (auto& [in, out] : seq) {
    // The text is set anew each time because GetData overwrites it with the result.
    s->SetText(in);
    s->GetData();
    EXPECT_EQ(U8(s->Text()), U8(out)) << U8(in);
  }
  // Forgets the last value, so the B below prints although the value before it was also B.
  s->ResetSuppress();
  s->SetText(u"B");
  s->GetData();
  EXPECT_EQ(s->Text(), u"B\r\n");
}

TEST(MemoView, DesignTimeBindingTextAndPrintCycle) {
  MemoFixture f;
  TFixedDataSet ds;
  ds.SetUserName(u"Customers");
  TfrxMemoView* m = f.Make();
  m->SetDataSet(&ds);
  m->SetDataField(u"Name");
  m->SetIsDesigning(true);
  auto bmp = CreateWhiteBitmap(300, 120);
  m->Draw(bmp->Canvas(), 1, 1, 0, 0);
  // In design mode drawing a bound memo shows its binding as an expression and reads nothing from
  // the dataset.
  EXPECT_EQ(m->Text(), u"[Customers.\"Name\"]\r\n");

  TfrxMemoView* t = f.Make();
  t->SetText(u"[x]");
  f.report.OnCalc = [](const String&) { return Variant(u"value"); };
  // BeforePrint saves the template text, GetData overwrites it and AfterPrint puts it back.
  // Without the first call the expression would be lost after one record.
  t->BeforePrint();
  t->GetData();
  EXPECT_EQ(t->Text(), u"value\r\n");
  t->AfterPrint();
  EXPECT_EQ(t->Text(), u"[x]\r\n");
}

TEST(MemoView, HighlightFlowToAndNotifications) {
  MemoFixture f;
  f.report.OnCalc = [](const String& e) { return Variant(e == u"hot"); };
  TfrxMemoView* m = f.Make(10, 10, 100, 40);
  m->SetText(u"text");
  m->Highlight()->SetCondition(u"hot");
  // The highlight and the memo get different colours, so the pixel read below tells which of them
  // was used for the fill.
  m->Highlight()->SetColor(clYellow);
  m->SetColor(clWhite);
  // GetData evaluates the condition and sets Active, so it has to run before Draw for the
  // highlight to show.
  m->GetData();
  EXPECT_TRUE(m->Highlight()->Active());
  auto bmp = CreateWhiteBitmap(200, 100);
  m->Draw(bmp->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(PixelAt(bmp.get(), 100, 40), clYellow);
  EXPECT_EQ(m->Color(), clWhite);  // restored after drawing
  TfrxMemoView tmpl(nullptr);
  EXPECT_NE(m->Diff(&tmpl).find(u" Highlight.Active=\"1\""), String::npos);
  m->Highlight()->SetCondition(u"cold");
  m->GetData();
  EXPECT_FALSE(m->Highlight()->Active());

  // The text that does not fit flows into the next object.
  TfrxMemoView* a = f.Make(0, 0, 200, 40);
  TfrxMemoView* b = f.Make(0, 50, 200, 100);
  // Of the 40 units the insets take 2, which leaves room for two lines of 16 units but not for
  // three. L3 and L4 therefore move on.
  a->SetText(u"L1\r\nL2\r\nL3\r\nL4");
  a->SetFlowTo(a);
  EXPECT_EQ(a->FlowTo(), nullptr);  // never itself
  a->SetFlowTo(b);
  a->GetData();
  EXPECT_EQ(LinesOf(a->Memo()), (std::vector<String>{u"L1", u"L2"}));
  EXPECT_EQ(LinesOf(b->Memo()), (std::vector<String>{u"L3", u"L4"}));
  // The text passed on is already expanded, so expressions are switched off in the target to keep
  // it from being evaluated twice.
  EXPECT_FALSE(b->AllowExpressions());
  // Freeing the target must clear the reference in the other memo, or its next GetData would write
  // to a freed object.
  delete b;
  EXPECT_EQ(a->FlowTo(), nullptr);
}

// A prepared page rebuilds an object from its source object's text followed by the printed
// object's differences: the highlight state they carry comes back, and only an active one is
// written with the object's properties.
TEST(MemoView, APreparedObjectReadBackKeepsItsHighlight) {
  MemoFixture f;
  f.report.OnCalc = [](const String& e) { return Variant(e == u"hot"); };
  TfrxMemoView* source = f.Make(10, 10, 100, 40);
  source->Highlight()->SetCondition(u"hot");
  source->Highlight()->SetColor(clYellow);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&f.report);
  const String base = xs.WriteComponentStr(source);
  EXPECT_EQ(base.find(u"Highlight.Active"), String::npos);
  for (const char16_t* condition : {u"hot", u"cold"}) {
    TfrxMemoView* printed = f.Make(10, 10, 100, 40);
    printed->Highlight()->Assign(source->Highlight());
    // For "cold" the copied highlight keeps its colour but its condition is false, so the memo
    // read back must be inactive and unfilled.
    printed->Highlight()->SetCondition(condition);
    printed->GetData();
    // The differences follow the source's text, so that they apply on top of the values read from
    // it.
    TfrxComponent* back = xs.ReadComponentStr(f.page, base + u" " + printed->Diff(source));
    auto* memo = ObjectAs<TfrxMemoView>(back);
    ASSERT_NE(memo, nullptr);
    const bool hot = String(condition) == u"hot";
    EXPECT_EQ(memo->Highlight()->Active(), hot) << U8(condition);
    auto bmp = CreateWhiteBitmap(200, 100);
    memo->Draw(bmp->Canvas(), 1, 1, 0, 0);
    // The point lies in the middle of the object, which spans 10 to 110 by 10 to 50. The memo has
    // no text, so no glyph can cover the fill.
    EXPECT_EQ(PixelAt(bmp.get(), 60, 30) == clYellow, hot) << U8(condition);
    // The property is written as "True" here, while Diff writes the same state as "1".
    EXPECT_EQ(xs.WriteComponentStr(memo).find(u"Highlight.Active=\"True\"") != String::npos, hot);
  }
}

TEST(MemoView, LongTextsGiveAResult) {
  MemoFixture f;
  TfrxMemoView* m = f.Make(0, 0, 400, 20);
  // The text has no blank to wrap at, so it must be broken inside the word: 396 usable units hold
  // 49 characters a row.
  m->SetText(String(200000, u'x'));
  EXPECT_GT(m->CalcHeight(), 100);
  m->SetText(String(100000, u'['));
  m->GetData();  // unclosed brackets: nothing to evaluate
  EXPECT_TRUE(f.report.Calls.empty());
}

TEST(MemoView, DamagedGapsAndRotationsDrawAndMeasure) {
  MemoFixture f;
  struct Case {
    // These values are finite, so the setters accept them and measuring and drawing have to cope.
    // 1e300 is a hard case, as its square no longer fits a double.
    Extended gapX, gapY, lineSpacing, charSpacing;
    Integer rotation;
  } cases[] = {
      {-50, -50, -20, -5, 0}, {1e300L, 1e300L, 0, 0, 0}, {2, 1, 1e12L, 1e6L, 0},
      {2, 1, 2, 0, 10000},    {2, 1, 2, 0, -10000},      {-1e9L, 1, -1e9L, 0, 45},
  };
  auto bmp = CreateWhiteBitmap(300, 200);
  for (auto& c : cases) {
    TfrxMemoView* m = f.Make(10, 10, 200, 100);
    m->SetText(u"some words of text\r\nand a second line");
    m->SetGapX(c.gapX);
    m->SetGapY(c.gapY);
    m->SetLineSpacing(c.lineSpacing);
    m->SetCharSpacing(c.charSpacing);
    m->SetRotation(c.rotation);
    m->SetUnderlines(true);
    m->Frame()->SetTyp({ftLeft, ftBottom});
    const Extended h = m->CalcHeight();
    EXPECT_TRUE(std::isfinite(double(h)));
    EXPECT_TRUE(std::isfinite(double(m->CalcWidth())));
    m->Draw(bmp->Canvas(), 1, 1, 0, 0);
    m->InitPart();
    // Extreme gaps can leave no room for a line, so PartMemo may never become empty; the count
    // ends the loop.
    for (int i = 0; i < 50 && !m->PartMemo().empty(); ++i) m->DrawPart();
  }
}

// ---------------------------------------------------------------------------------------
// Bands and subreports

TEST(Bands, ChildLoopsAreRefused) {
  TTestReport report;
  auto* page = new TfrxReportPage(&report);
  auto* a = new TfrxChild(page);
  auto* b = new TfrxChild(page);
  auto* c = new TfrxChild(page);
  a->SetChild(b);
  b->SetChild(c);
  // The exception is caught by hand because its message is compared as well, which EXPECT_THROW
  // cannot do.
  try {
    // The chain is a, b, c, so giving c the child a would close it, and code that follows Child
    // would never reach an end.
    c->SetChild(a);
    FAIL() << "a loop was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"clCirRefNotAllow");
  }
  EXPECT_EQ(c->Child(), nullptr);
  EXPECT_THROW(a->SetChild(a), Exception);
  // A refused assignment leaves the former child in place.
  EXPECT_EQ(a->Child(), b);
  auto* d = new TfrxChild(page);
  c->SetChild(d);
  EXPECT_EQ(c->Child(), d);
  delete d;
  EXPECT_EQ(c->Child(), nullptr);
}

TEST(Bands, NamesNumbersAndDescriptions) {
  TTestReport report;
  auto* page = new TfrxReportPage(&report);
  struct Case {
    TfrxBand* band;
    const char16_t* name;
    // The number 0 stands for three kinds here, the report title, the null band and the plain data
    // band, so it does not identify a band by itself.
    Integer number;
  } cases[] = {
      {new TfrxReportTitle(page), u"ReportTitle", 0},   {new TfrxReportSummary(page), u"ReportSummary", 1},
      {new TfrxPageHeader(page), u"PageHeader", 2},     {new TfrxPageFooter(page), u"PageFooter", 3},
      {new TfrxHeader(page), u"Header", 4},             {new TfrxFooter(page), u"Footer", 5},
      {new TfrxMasterData(page), u"MasterData", 6},     {new TfrxDetailData(page), u"DetailData", 7},
      {new TfrxSubdetailData(page), u"SubdetailData", 8}, {new TfrxDataBand4(page), u"Data4", 9},
      {new TfrxDataBand5(page), u"Data5", 10},          {new TfrxDataBand6(page), u"Data6", 11},
      {new TfrxGroupHeader(page), u"GroupHeader", 12},  {new TfrxGroupFooter(page), u"GroupFooter", 13},
      {new TfrxChild(page), u"Child", 14},              {new TfrxColumnHeader(page), u"ColumnHeader", 15},
      {new TfrxColumnFooter(page), u"ColumnFooter", 16}, {new TfrxOverlay(page), u"Overlay", 17},
      {new TfrxNullBand(page), u"Null", 0},             {new TfrxDataBand(page), u"Data", 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(U8(c.band->BandName()), U8(c.name));
    EXPECT_EQ(c.band->BandNumber(), c.number) << U8(c.name);
  }
  EXPECT_EQ(cases[0].band->GetDescription(), u"Band object");
  // The indexes used from here on follow the table's order: 2 is the page header, 3 the page
  // footer, 6 the master data, 7 the detail data, 12 the group header and 16 the column footer.
  EXPECT_EQ(cases[6].band->GetDescription(), u"Data band");
  // What each kind publishes.
  EXPECT_EQ(GetPropInfo(cases[3].band, u"AllowSplit"), nullptr);
  EXPECT_NE(GetPropInfo(cases[3].band, u"PrintOnLastPage"), nullptr);
  EXPECT_NE(GetPropInfo(cases[7].band, u"RowCount"), nullptr);
  EXPECT_NE(GetPropInfo(cases[12].band, u"DrillName"), nullptr);
  EXPECT_EQ(GetPropInfo(cases[16].band, u"Child"), nullptr);
  EXPECT_NE(GetPropInfo(cases[16].band, u"OnAfterCalcHeight"), nullptr);
  auto* ph = static_cast<TfrxPageHeader*>(cases[2].band);
  EXPECT_TRUE(ph->PrintOnFirstPage());
}

TEST(Bands, ColumnsRowsAndDatasets) {
  TTestReport report;
  auto* page = new TfrxReportPage(&report);
  auto* d = new TfrxMasterData(page);
  d->SetColumns(2);
  // There are just two columns, so column 3 wraps round to 1.
  d->SetCurColumn(3);
  EXPECT_EQ(d->CurColumn(), 1);
  EXPECT_EQ(d->Left(), 0);
  d->SetColumnWidth(200);
  d->SetColumnGap(10);
  d->SetCurColumn(2);
  // The left edge is (2 - 1) x (200 + 10) = 210, column width and gap together.
  EXPECT_EQ(d->Left(), 210);

  // A row count gives the band a virtual dataset that ends after that many records, so a band
  // without data can still repeat.
  d->SetRowCount(3);
  TfrxUserDataSet* v = d->VirtualDataSet();
  EXPECT_EQ(v->RangeEnd(), reCount);
  EXPECT_EQ(v->RecordCount(), 3);
  Integer n = 0;
  // The limit on n ends the loop even if Eof should never become true.
  for (v->First(); !v->Eof() && n < 10; v->Next()) ++n;
  EXPECT_EQ(n, 3);

  auto* ds = new TFixedDataSet();
  ds->SetUserName(u"Orders");
  d->SetDataSet(ds);
  EXPECT_EQ(d->DataSetName(), u"Orders");
  // The dataset was created without an owner, so the test frees it, and the band must then drop
  // its pointer.
  delete ds;
  EXPECT_EQ(d->DataSet(), nullptr);

  auto* g = new TfrxGroupHeader(page);
  TfrxGroupHeader tmpl(nullptr);
  g->SetDrillName(u"a<b");
  // The name is left out as long as DrillDown is off, even though it differs from the template.
  EXPECT_EQ(g->Diff(&tmpl).find(u"DrillName"), String::npos);
  g->SetDrillDown(true);
  EXPECT_NE(g->Diff(&tmpl).find(u" DrillName=\"a<b\""), String::npos);
}

TEST(Bands, DotMatrixPageSnapsBands) {
  TTestReport report;
  auto* page = new TfrxDMPPage(&report);
  auto* b = new TfrxMasterData(page);
  // Rows are 17 units high and columns 9.6 wide, and values go to the nearest one: 40 / 17 = 2.35
  // gives 34, 30 / 17 = 1.76 also gives 34, and 20 / 9.6 = 2.08 gives 19.2.
  b->SetTop(40);
  b->SetHeight(30);
  b->SetLeft(20);
  EXPECT_EQ(b->Top(), 34);
  EXPECT_EQ(b->Height(), 34);
  EXPECT_NEAR(double(b->Left()), 19.2, 1e-9);
  // The snapping depends on the page: the same band class on an ordinary page keeps 40.
  auto* plain = new TfrxMasterData(new TfrxReportPage(&report));
  plain->SetTop(40);
  EXPECT_EQ(plain->Top(), 40);
}

TEST(Bands, SubreportsAndTheirPages) {
  TSyntheticFontScope fonts;
  TTestReport report;
  auto* page = new TfrxReportPage(&report);
  auto* band = new TfrxMasterData(page);
  auto* sub = new TfrxSubreport(band);
  sub->SetName(u"Sub1");
  EXPECT_FALSE(sub->frComponentStyle().Contains(csPreviewVisible));
  EXPECT_EQ(sub->Frame()->Typ(), (TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}));
  EXPECT_EQ(sub->Font()->Name(), u"Tahoma");
  EXPECT_EQ(sub->Font()->Size(), 8);
  EXPECT_EQ(sub->Color(), TColor(0xC0C0C0));
  EXPECT_EQ(sub->GetDescription(), u"Subreport object");
  auto* inner = new TfrxReportPage(&report);
  // Setting the page links both ways: the page learns its subreport, and IsSubReport follows from
  // that.
  sub->SetPage(inner);
  EXPECT_EQ(inner->SubReport(), sub);
  EXPECT_TRUE(inner->IsSubReport());
  sub->SetBounds(10, 20, 100, 30);
  TMetafile mf;
  {
    // The recording reaches the metafile when its canvas is destroyed, so the inner block has to
    // end before the text runs are read.
    TMetafileCanvas c(&mf);
    sub->Draw(&c, 1, 1, 0, 0);
  }
  ASSERT_FALSE(mf.TextRuns().empty());
  EXPECT_EQ(mf.TextRuns()[0].Text, u"Sub1");
  // The name is drawn 2 units inside the object's corner at 10, 20.
  EXPECT_EQ(mf.TextRuns()[0].Origin.X, 12);
  EXPECT_EQ(mf.TextRuns()[0].Origin.Y, 22);
  delete inner;
  EXPECT_EQ(sub->Page(), nullptr);
  auto* other = new TfrxReportPage(&report);
  sub->SetPage(other);
  // The link is cleared from this side too: once the subreport is freed, its page counts as an
  // ordinary page again.
  delete sub;
  EXPECT_EQ(other->SubReport(), nullptr);
  EXPECT_FALSE(other->IsSubReport());
}

namespace {

// A component of the report outside its tree that logs every removal it is told of.
class TRemovalLog : public TComponent {
 public:
  explicit TRemovalLog(TComponent* AOwner) : TComponent(AOwner) {}
  // Just the addresses are kept. The objects are being destroyed when they are logged, so the
  // pointers may be compared but not followed.
  std::vector<TComponent*> Removed;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) Removed.push_back(AComponent);
  }
};

// Objects referring to objects created before them, which a Clear or the report's
// destruction frees first: a dataset on the data page, a band's child band, the text a
// memo flows into, and the page of a subreport that another subreport has taken over.
struct TBackReferences {
  // Holds addresses without owning them; after a Clear they are good for comparison only.
  std::vector<TComponent*> All;
  explicit TBackReferences(TfrxReport* R) {
    auto* data = new TfrxDataPage(R);
    auto* ds = new TfrxUserDataSet(data);
    ds->SetUserName(u"DS");
    auto* subPage = new TfrxReportPage(R);
    auto* page = new TfrxReportPage(R);
    auto* child = new TfrxChild(page);
    auto* band = new TfrxMasterData(page);
    band->SetDataSet(ds);
    band->SetChild(child);
    // Created before the memo that flows into it, so it is freed while that memo still refers to
    // it.
    auto* into = new TfrxMemoView(band);
    auto* from = new TfrxMemoView(band);
    from->SetFlowTo(into);
    auto* first = new TfrxSubreport(band);
    first->SetPage(subPage);
    auto* second = new TfrxSubreport(band);
    second->SetPage(subPage);  // the first one still points at the page
    page->SetDataSet(ds);
    All = {data, ds, subPage, page, child, band, into, from, first, second};
  }
};

}  // namespace

TEST(Bands, ObjectsFreedTogetherLeaveNoStaleReferences) {
  // Freeing the whole report (sanitizers report any use of a freed object).
  {
    TTestReport report;
    // This object frees nothing itself; what is tested is the report's destructor at the end of
    // the block.
    TBackReferences objects(&report);
  }
  // Clearing it: a component of the report outside the tree hears of every removal.
  TTestReport report;
  // The report owns the log, which is not one of its report objects. It therefore survives Clear
  // and is freed with the report.
  auto* log = new TRemovalLog(&report);
  TBackReferences objects(&report);
  report.Clear();
  EXPECT_EQ(report.Objects()->Count(), 0);
  std::vector<TComponent*> removed = log->Removed, all = objects.All;
  // The order of removal is not part of the check, so both lists are sorted. Their equality also
  // proves that no object was reported twice.
  std::sort(removed.begin(), removed.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(removed, all);
  // The one component left is the log.
  EXPECT_EQ(report.ComponentCount(), 1);
}

TEST(Bands, ClearingKeepsInheritedObjectsAndDropsTheirReferencesToTheOthers) {
  TTestReport report;
  auto* data = new TfrxDataPage(&report);
  auto* ds = new TfrxUserDataSet(data);
  ds->SetUserName(u"DS");
  auto* page = new TfrxReportPage(&report);
  // The ancestor mark is what Clear goes by. It is set on the page, keptBand and keptMemo, and the
  // other objects are free to go.
  page->SetAncestor(true);
  auto* keptBand = new TfrxMasterData(page);
  keptBand->SetAncestor(true);
  auto* keptMemo = new TfrxMemoView(keptBand);
  keptMemo->SetAncestor(true);
  auto* goneBand = new TfrxMasterData(page);
  auto* goneMemo = new TfrxMemoView(goneBand);
  keptBand->SetDataSet(ds);
  goneBand->SetDataSet(ds);
  keptMemo->SetFlowTo(goneMemo);
  auto* child = new TfrxChild(page);
  keptBand->SetChild(child);
  // A page cleared on its own: the objects of other pages that stay hear of it as well.
  auto* other = new TfrxReportPage(&report);
  auto* otherBand = new TfrxMasterData(other);
  auto* otherMemo = new TfrxMemoView(otherBand);
  otherMemo->SetFlowTo(goneMemo);
  page->Clear();
  EXPECT_EQ(otherMemo->FlowTo(), nullptr);
  ASSERT_EQ(page->Objects()->Count(), 1);
  EXPECT_EQ(page->Objects()->Items(0), keptBand);
  EXPECT_EQ(keptBand->Child(), nullptr);
  EXPECT_EQ(keptMemo->FlowTo(), nullptr);
  // The dataset lives on the data page, which this Clear did not touch, so the link to it must
  // stay.
  EXPECT_EQ(keptBand->DataSet(), ds);
  otherMemo->SetFlowTo(keptMemo);
  // The whole report: the inherited objects stay and lose their dataset.
  report.Clear();
  ASSERT_EQ(report.Objects()->Count(), 1);
  EXPECT_EQ(report.Objects()->Items(0), page);
  EXPECT_EQ(keptBand->DataSet(), nullptr);
  // The pointer is gone but the name stays, so the band still records which dataset it was bound
  // to.
  EXPECT_EQ(keptBand->DataSetName(), u"DS");
  ASSERT_EQ(keptBand->Objects()->Count(), 1);
  EXPECT_EQ(keptBand->Objects()->Items(0), keptMemo);
}

// ---------------------------------------------------------------------------------------
// Report pages

TEST(Pages, NewPageIsA4PortraitWithoutMargins) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  EXPECT_EQ(p->PaperSize(), 9);
  EXPECT_EQ(p->PaperWidth(), 210);
  EXPECT_EQ(p->PaperHeight(), 297);
  // A millimetre is 3.77953 units, and the result is rounded: 210 gives 793.7 and so 794, 297
  // gives 1122.5 and so 1123.
  EXPECT_EQ(p->Width(), 794);
  EXPECT_EQ(p->Height(), 1123);
  EXPECT_EQ(p->LeftMargin(), 0);
  EXPECT_EQ(p->Orientation(), poPortrait);
  EXPECT_EQ(p->BaseName(), u"Page");
  EXPECT_EQ(p->GetDescription(), u"Report page");
  EXPECT_EQ(p->Color(), clNone);
  EXPECT_FALSE(p->BackPictureView()->KeepAspectRatio());
  EXPECT_EQ(p->Bin(), 7);
  EXPECT_EQ(p->PageCount(), 1);
  // Defaults come from the current printer, through the hooks the printer list fills.
  auto& h = frxPrinterHooks();
  // The hooks are shared by the whole program, so they are saved here and put back right after
  // SetDefaults.
  TfrxPrinterHooks saved = h;
  h.DefPaper = [] { return 1; };
  h.DefPaperWidth = [] { return Extended(279.4); };
  h.DefPaperHeight = [] { return Extended(215.9); };
  // The width hook already gives the long side for this orientation, and SetDefaults must not turn
  // it again.
  h.DefOrientation = [] { return poLandscape; };
  p->SetDefaults();
  h = saved;
  EXPECT_EQ(p->LeftMargin(), 10);
  EXPECT_EQ(p->BottomMargin(), 10);
  EXPECT_EQ(p->PaperSize(), 1);
  EXPECT_EQ(p->Orientation(), poLandscape);
  EXPECT_EQ(p->Width(), 1056);  // Round(279.4 x 3.77953)
}

TEST(Pages, OrientationTurnsPaperAndMargins) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  // Four different margins show where each one goes: in landscape the top becomes the left, the
  // right the top, the bottom the right and the left the bottom. Portrait turns them back.
  p->SetLeftMargin(10);
  p->SetTopMargin(20);
  p->SetRightMargin(30);
  p->SetBottomMargin(40);
  p->SetOrientation(poLandscape);
  EXPECT_EQ(p->PaperWidth(), 297);
  EXPECT_EQ(p->PaperHeight(), 210);
  EXPECT_EQ(p->Width(), 1123);
  EXPECT_EQ((std::vector<Extended>{p->LeftMargin(), p->TopMargin(), p->RightMargin(), p->BottomMargin()}),
            (std::vector<Extended>{20, 30, 40, 10}));
  // Turning the paper swaps its sides but keeps the standard size, unlike writing a width
  // directly, which changes the size to 256.
  EXPECT_EQ(p->PaperSize(), 9);
  p->SetOrientation(poPortrait);
  EXPECT_EQ((std::vector<Extended>{p->LeftMargin(), p->TopMargin(), p->RightMargin(), p->BottomMargin()}),
            (std::vector<Extended>{10, 20, 30, 40}));
  EXPECT_EQ(p->PaperWidth(), 210);
  // A landscape page of a standard paper takes the table size turned.
  p->SetOrientation(poLandscape);
  p->SetPaperSize(11);  // A5
  EXPECT_EQ(p->PaperWidth(), 210);
  EXPECT_EQ(p->PaperHeight(), 148);
}

TEST(Pages, PaperWritesColumnsAndPageCount) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  p->SetPaperWidth(100.123456789L);
  // The width is rounded when stored, so 100.123456789 and 100.12345679 give the same value.
  EXPECT_EQ(p->PaperWidth(), RoundTo8Digits(100.12345679L));
  EXPECT_EQ(p->PaperSize(), 256);
  p->SetPaperSize(9);
  p->SetPaperSize(48);  // not in the table: size unchanged
  EXPECT_EQ(p->PaperSize(), 48);
  EXPECT_EQ(p->PaperWidth(), 210);
  // Sets size, width and height in one call with the same rounding, so 100.000000001 becomes 100.
  // The height is 50 x 3.77953 = 188.98, rounded to 189.
  p->SetSizeAndDimensions(256, 100.000000001L, 50);
  EXPECT_EQ(p->PaperWidth(), 100);
  EXPECT_EQ(p->Height(), 189);
  p->SetPaperSize(9);

  p->SetLeftMargin(10);
  p->SetRightMargin(10);
  p->SetColumns(3);
  // The columns share the width between the margins: (210 - 10 - 10) / 3 = 63.33, so they start at
  // 0, 63.33 and 126.67.
  EXPECT_NEAR(double(p->ColumnWidth()), 63.3333333, 1e-6);
  ASSERT_EQ(p->ColumnPositions()->Count(), 3);
  EXPECT_EQ(p->ColumnPositions()->Strings(0), u"0");
  EXPECT_NEAR(StrToFloat(p->ColumnPositions()->Strings(2)), 126.666666, 1e-5);
  // The count has to be refused before anything is changed, as the old columns and their positions
  // are still there afterwards.
  EXPECT_THROW(p->SetColumns(2000000), Exception);
  EXPECT_EQ(p->Columns(), 3);
  EXPECT_EQ(p->ColumnPositions()->Count(), 3);

  p->SetPageCount(0);
  EXPECT_EQ(p->PageCount(), 1);
  p->SetPageCount(3);
  // A negative count is ignored and not raised to 1, so the 3 stays.
  p->SetPageCount(-5);
  EXPECT_EQ(p->PageCount(), 3);
  p->HGuides()->Add(u"10");
  p->VGuides()->Add(u"20");
  p->ClearGuides();
  EXPECT_EQ(p->HGuides()->Count() + p->VGuides()->Count(), 0);
}

TEST(Pages, ALoadedLandscapePageComesBackAsSaved) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  // The properties of a saved landscape A4 page with margins, in declaration order.
  p->SetIsLoading(true);
  p->SetLeftMargin(20);
  // While loading, the setter must just store the value. Otherwise it would turn the margins and
  // move the left margin read before it to the bottom.
  p->SetOrientation(poLandscape);
  p->SetTopMargin(30);
  p->SetPaperHeight(210);
  p->SetPaperSize(9);
  // Outside loading a written width would change the paper size to 256; here the 9 read before it
  // has to survive.
  p->SetPaperWidth(297);
  p->SetIsLoading(false);
  // Loaded comes after the loading flag is cleared, and the sizes in units are checked once it has
  // run.
  p->Loaded();
  EXPECT_EQ(p->Orientation(), poLandscape);
  EXPECT_EQ(p->LeftMargin(), 20);
  EXPECT_EQ(p->TopMargin(), 30);
  EXPECT_EQ(p->PaperSize(), 9);
  EXPECT_EQ(p->PaperWidth(), 297);
  EXPECT_EQ(p->PaperHeight(), 210);
  EXPECT_EQ(p->Width(), 1123);
  EXPECT_EQ(p->Height(), 794);
  // The same on a dot-matrix page, whose paper is on whole cells.
  auto* d = new TfrxDMPPage(&report);
  d->SetIsLoading(true);
  d->SetOrientation(poLandscape);
  d->SetPaperSize(9);
  const Extended w = d->PaperWidth();
  // The width has already been fitted to whole cells, so writing it back must change neither it
  // nor the paper size.
  d->SetPaperWidth(w);
  d->SetIsLoading(false);
  d->Loaded();
  EXPECT_EQ(d->PaperSize(), 9);
  EXPECT_GT(d->PaperWidth(), d->PaperHeight());
}

TEST(Pages, AlignChildrenSizesBandsToTheColumns) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  p->SetLeftMargin(10);
  p->SetRightMargin(10);
  p->SetTopMargin(10);
  p->SetBottomMargin(10);
  p->SetColumns(2);
  auto* title = new TfrxReportTitle(p);
  auto* data = new TfrxMasterData(p);
  auto* vert = new TfrxMasterData(p);
  vert->SetVertical(true);
  // A vertical band runs down the page, so its height is what remains below its top: 277 mm or
  // 1046.9 units, less 100.
  vert->SetTop(100);
  data->SetLeft(5);
  auto* memo = new TfrxMemoView(data);
  memo->SetAlign(baClient);
  p->AlignChildren();
  const Extended printableW = 190 * 3.77953L, printableH = 277 * 3.77953L;
  // The title spans the whole printable width of 190 mm, while the data band gets one of two
  // columns, 95 mm.
  EXPECT_NEAR(double(title->Width()), double(printableW), 1e-6);
  EXPECT_NEAR(double(data->Width()), double(95 * 3.77953L), 1e-6);
  EXPECT_NEAR(double(vert->Height()), double(printableH - 100), 1e-6);
  EXPECT_NEAR(double(memo->Width()), double(data->Width()), 1e-6);  // the band aligned its children
  EXPECT_EQ(p->Width(), 794);  // back to the whole paper
  // The search accepts descendants of the class asked for, and returns data, which was created
  // before the vertical band.
  EXPECT_EQ(p->FindBand(TfrxDataBand::StaticClass()), data);
  EXPECT_EQ(p->FindBand(TfrxOverlay::StaticClass()), nullptr);
}

TEST(Pages, BackPictureFillsThePrintableArea) {
  TTestReport report;
  auto* p = new TfrxReportPage(&report);
  p->SetLeftMargin(10);
  p->SetTopMargin(10);
  p->SetColor(clAqua);
  auto bmp = CreateWhiteBitmap(400, 600);
  p->Draw(bmp->Canvas(), 0.5L, 0.5L, 0, 0);
  EXPECT_EQ(PixelAt(bmp.get(), 10, 10), clWhite);  // margin (19 pixels at half scale)
  EXPECT_EQ(PixelAt(bmp.get(), 30, 30), clAqua);
  // Hiding the back picture hides the page's colour as well, so the same point stays white.
  p->SetBackPictureVisible(false);
  auto bmp2 = CreateWhiteBitmap(400, 600);
  p->Draw(bmp2->Canvas(), 0.5L, 0.5L, 0, 0);
  EXPECT_EQ(PixelAt(bmp2.get(), 30, 30), clWhite);
}

// ---------------------------------------------------------------------------------------
// Dialog pages

TEST(DialogPage, WithoutWindowKeepsTheBoundsOfOne) {
  // Without the report engine a dialog page has no window; its sizes are those the window
  // would have: a new window's client area of 115 x 59 inside a frame of 16 x 39.
  TTestReport report;
  auto* d = new TfrxDialogPage(&report);
  EXPECT_EQ(d->DialogForm(), nullptr);
  EXPECT_EQ(d->Font()->Name(), u"Tahoma");
  EXPECT_EQ(double(d->Width()), 131);
  EXPECT_EQ(double(d->Height()), 98);
  EXPECT_EQ(double(d->ClientWidth()), 115);
  d->SetBounds(30.4L, 40, 300, 200);
  // The client area is the outer size less the frame: 300 - 16 = 284 and 200 - 39 = 161. Setting a
  // client width works the other way, 250 + 16 = 266.
  EXPECT_EQ(double(d->ClientWidth()), 284);
  EXPECT_EQ(double(d->ClientHeight()), 161);
  d->SetClientWidth(250);
  EXPECT_EQ(double(d->Width()), 266);
  // While loading, a stored client size decides the size.
  d->SetIsLoading(true);
  d->SetClientHeight(100);
  // The outer height comes second but must not win: it would give a client height of 500 - 39 =
  // 461.
  d->SetHeight(500);
  d->SetIsLoading(false);
  EXPECT_EQ(double(d->ClientHeight()), 100);
  d->SetModalResult(mrOk);
  EXPECT_EQ(d->ModalResult(), mrOk);
  // Initialize is allowed without a window; ShowModal cannot do without one and raises.
  d->Initialize();
  try {
    d->ShowModal();
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), String(frxNoEngineText));
  }
  EXPECT_EQ(d->GetDescription(), u"Dialog form");
}

// ---------------------------------------------------------------------------------------
// Dot-matrix objects

TEST(DotMatrix, GridSnapping) {
  TTestReport report;
  auto* page = new TfrxDMPPage(&report);
  auto* band = new TfrxMasterData(page);
  auto* m = new TfrxDMPMemoView(band);
  struct Case {
    TfrxAlign align;
    // Cells are 9.6 wide. 28 / 9.6 = 2.92 normally rounds to 3 cells, 28.8, but a right-aligned
    // object is cut down to 2, 19.2.
    Extended in, left;
  } lefts[] = {{baNone, 20, 19.2L}, {baRight, 20, 19.2L}, {baNone, 28, 28.8L}, {baRight, 28, 19.2L}};
  for (auto& c : lefts) {
    // The alignment goes first because SetLeft picks its rounding by it.
    m->SetAlign(c.align);
    m->SetLeft(c.in);
    EXPECT_NEAR(double(m->Left()), double(c.left), 1e-9) << c.in << " " << c.align;
  }
  m->SetAlign(baNone);
  m->SetTop(40);
  m->SetHeight(30);
  m->SetWidth(50);
  EXPECT_EQ(m->Top(), 34);
  EXPECT_EQ(m->Height(), 34);
  EXPECT_NEAR(double(m->Width()), 48, 1e-9);
  // This call bypasses the grid, for callers that have already worked out the exact place.
  m->SetBoundsDirect(1, 2, 3, 4);
  EXPECT_EQ(m->Left(), 1);
  EXPECT_EQ(m->Height(), 4);

  auto* l = new TfrxDMPLineView(band);
  // Lines run through the middle of a cell: 40 falls in row 2, so 2 x 17 + 8.5 = 42.5, and 20 in
  // column 2, so 2 x 9.6 + 4.8 = 24. A negative position mirrors this.
  l->SetTop(40);
  l->SetLeft(20);
  EXPECT_NEAR(double(l->Top()), 42.5, 1e-9);
  EXPECT_NEAR(double(l->Left()), 24, 1e-9);
  l->SetLeft(-20);
  EXPECT_NEAR(double(l->Left()), -24, 1e-9);
  l->SetAlign(baRight);
  l->SetLeft(28);
  EXPECT_NEAR(double(l->Left()), 24, 1e-9);
  l->SetAlign(baWidth);
  // With this alignment the width is cut down to whole cells, so 28 gives 2 x 9.6 = 19.2 and not
  // 28.8.
  l->SetWidth(28);
  EXPECT_NEAR(double(l->Width()), 19.2, 1e-9);

  auto* c = new TfrxDMPCommand(band);
  // The position goes to the nearest cell, 14 / 9.6 = 1.46 to 1 and 9 / 17 = 0.53 to 1, but the
  // width stays as given.
  c->SetLeft(14);
  c->SetTop(9);
  c->SetWidth(13);
  EXPECT_NEAR(double(c->Left()), 9.6, 1e-9);
  EXPECT_EQ(c->Top(), 17);
  EXPECT_EQ(c->Width(), 13);
  EXPECT_TRUE(c->frComponentStyle().Contains(csDefaultDiff));
}

TEST(DotMatrix, CommandsAsCharacters) {
  struct Case {
    // After "#" a code is decimal; without it the text is read as pairs of hexadecimal digits, so
    // "1B40" gives 27 and 64. A last digit without a partner is dropped, as in "1b4".
    const char16_t* cmd;
    String chars;
    bool error;
  } cases[] = {
      {u"#27#64", String{Char(27), Char(64)}, false},
      {u"1B40", String{Char(27), Char(64)}, false},
      {u"1b4", String{Char(27)}, false},
      {u"", String(), false},
      {u"#", String(), true},
      {u"#abc", String(), true},
      {u"#27##64", String(), true},
      {u"ZZ", String(), true},
  };
  for (auto& c : cases) {
    TfrxDMPCommand cmd(nullptr);
    cmd.SetCommand(c.cmd);
    if (c.error) {
      // SetCommand takes any text, and a bad one is not noticed until it is converted here.
      EXPECT_THROW(cmd.ToChr(), EConvertError) << U8(c.cmd);
    } else {
      EXPECT_EQ(cmd.ToChr(), c.chars) << U8(c.cmd);
    }
  }
  TfrxDMPCommand a(nullptr), b(nullptr);
  a.SetCommand(u"#27\"");
  EXPECT_NE(a.Diff(&b).find(u" Command=\"#27&#34;\""), String::npos) << U8(a.Diff(&b));
  EXPECT_EQ(a.GetDescription(), u"Dot-matrix Command object");
}

TEST(DotMatrix, TextOnTheGrid) {
  TSyntheticFontScope fonts;
  TTestReport report;
  auto* page = new TfrxDMPPage(&report);
  auto* band = new TfrxMasterData(page);
  auto* m = new TfrxDMPMemoView(band);
  EXPECT_EQ(m->Font()->Name(), u"Courier New");
  EXPECT_EQ(m->Font()->Size(), 12);
  EXPECT_EQ(m->GapX(), 0);
  EXPECT_EQ(m->LineSpacing(), 1);
  // The object is 96 / 9.6 = 10 columns wide and 34 / 17 = 2 rows high, so the text is cut to ten
  // characters a line and the third line is lost.
  m->SetBounds(0, 0, 96, 34);
  m->SetText(u"abcdefghijklmnopqrst\r\nABCDEFGHIJKLMNOPQRST\r\n01234567890123456789");
  EXPECT_EQ(m->GetoutBoundText(), u"abcdefghij\r\nABCDEFGHIJ\r\n");
  EXPECT_EQ(std::fmod(double(m->CalcHeight()), 17.0), 0);
  // 9.6 has no exact binary form, so a multiple may come out slightly low. remainder then gives
  // nearly 0, where fmod would give nearly 9.6.
  EXPECT_NEAR(std::remainder(double(m->CalcWidth()), 9.6), 0, 1e-9);
  // The frame lies in the cells around the text.
  m->Frame()->SetTyp({ftLeft});
  auto bmp = CreateWhiteBitmap(200, 100);
  m->SetBoundsDirect(19.2L, 17, 96, 34);
  m->Draw(bmp->Canvas(), 1, 1, 0, 0);
  // The frame lies half a cell outside the object: 19.2 - 4.8 = 14.4 gives 14, 17 - 8.5 = 8.5
  // gives 8 and 17 + 34 + 8.5 = 59.5 gives 60, as ties go to the even number.
  EXPECT_EQ(m->FX, 14);
  EXPECT_EQ(m->FY, 8);
  EXPECT_EQ(m->FY1, 60);
  // Styles from the page for every object that takes its parent's font.
  auto* own = new TfrxDMPMemoView(band);
  // Setting a style of its own ends ParentFont, so the page's bold below does not reach this memo.
  own->SetFontStyle({fsxItalic});
  auto* line = new TfrxDMPLineView(band);
  page->SetFontStyle({fsxBold});
  EXPECT_TRUE(m->Font()->Style().Contains(fsBold));
  EXPECT_EQ(m->FontStyle(), (TfrxDMPFontStyles{fsxBold}));
  EXPECT_EQ(line->FontStyle(), (TfrxDMPFontStyles{fsxBold}));
  EXPECT_FALSE(own->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(own->Font()->Style().Contains(fsItalic));
  EXPECT_FALSE(own->ParentFont());
  TfrxDMPMemoView tmpl(nullptr);
  own->SetFontStyle({fsxBold, fsx15cpi});
  // The styles are written as a bit set, one bit for each of the two: 256 + 1.
  EXPECT_NE(own->Diff(&tmpl).find(u" FontStyle=\"257\""), String::npos);
  EXPECT_EQ(own->GetDescription(), u"Dot-matrix Text object");
  EXPECT_EQ(line->GetDescription(), u"Dot-matrix Line object");
}

TEST(DotMatrix, PageDefaultsOnWholeCellsAndRegistration) {
  TTestReport report;
  auto* p = new TfrxDMPPage(&report);
  p->SetDefaults();
  // Each margin is one cell in millimetres: 9.6 / 3.77953 = 2.54 and 17 / 3.77953 = 4.50.
  EXPECT_NEAR(double(p->LeftMargin()), 2.54, 0.01);
  EXPECT_NEAR(double(p->TopMargin()), 4.50, 0.01);
  const double cells = double(p->PaperWidth() * 3.77953L / 9.6L);
  EXPECT_NEAR(cells, std::round(cells), 1e-6);
  const double lines = double(p->PaperHeight() * 3.77953L / 17);
  EXPECT_NEAR(lines, std::round(lines), 1e-6);
  p->SetPaperWidth(100);
  // 100 mm is 39.4 columns, which is brought to 39 and stored as 99.06 mm.
  EXPECT_NEAR(double(p->PaperWidth()), 39 * 9.6 / 3.77953, 1e-6);
  EXPECT_EQ(p->Font()->Name(), u"Courier New");

  struct Want {
    TClass cls;
    Integer image;
  } wants[] = {{TfrxDMPMemoView::StaticClass(), 2}, {TfrxDMPLineView::StaticClass(), 5},
               {TfrxDMPCommand::StaticClass(), 21}};
  TfrxObjectCollection* reg = GetObjectRegistry();
  for (auto& w : wants) {
    // Without this flag a class missing from the registry would pass unnoticed, since the checks
    // in the loop would never run.
    bool found = false;
    for (Integer i = 0; i < reg->Count(); ++i)
      if (reg->Items(i)->ClassRef == w.cls) {
        found = true;
        EXPECT_EQ(reg->Items(i)->ButtonImageIndex, w.image);
        EXPECT_EQ(reg->Items(i)->Category, (TfrxObjectCategories{ctDMP}));
      }
    EXPECT_TRUE(found) << U8(w.cls->Name);
  }
  EXPECT_NE(GetClass(u"TfrxDMPPage"), nullptr);
  for (const char16_t* n : {u"TfrxMemoView", u"TfrxReportPage", u"TfrxMasterData", u"TfrxNullBand", u"TfrxSubreport"})
    EXPECT_NE(GetClass(n), nullptr) << U8(n);
}

// ---------------------------------------------------------------------------------------
// A page built in code, drawn as the preview would draw it (docs/report-page.png)

namespace {

// Draws a page's back picture, then every object of every band, with the bands' edges
// marked as a designer shows them.
void DrawPageWithBands(TfrxReportPage* page, TCanvas* c, Extended ox, Extended oy) {
  page->Draw(c, 1, 1, ox, oy);
  // Bands are placed relative to the printable area, so the margins in millimetres are converted
  // and added to the page's origin.
  const Extended mx = ox + page->LeftMargin() * 3.77953L, my = oy + page->TopMargin() * 3.77953L;
  // Taken from the paper and not from the bands, which the caller creates with a width of 0.
  const Extended w = (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * 3.77953L;
  for (Integer i = 0; i < page->Objects()->Count(); ++i) {
    auto* band = ObjectAs<TfrxBand>(static_cast<TObject*>(page->Objects()->Items(i)));
    if (!band) continue;
    // Pen, font and brush are set again for each band, because the objects drawn for the band
    // before use the same canvas.
    c->Pen()->SetColor(clGray);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetWidth(1);
    const Integer y1 = frxRound(my + band->Top() + band->Height());
    c->MoveTo(frxRound(mx), y1);
    c->LineTo(frxRound(mx + w), y1);
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetSize(7);
    c->Font()->SetColor(clGray);
    c->Font()->SetStyle({});
    c->Brush()->SetStyle(bsClear);
    c->TextOut(frxRound(mx + w) + 4, frxRound(my + band->Top()), band->BandName());
    for (Integer j = 0; j < band->Objects()->Count(); ++j)
      if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(band->Objects()->Items(j)))) v->Draw(c, 1, 1, mx, my);
  }
}

}  // namespace

TEST(Pages, ScreenshotOfABuiltPage) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  // The picture is meant for looking at, so the test runs only when a folder for it is named.
  if (!dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  TTestReport report;
  report.OnCalc = [](const String& e) -> Variant {
    if (e == u"Amount > 1000") return Variant(true);
    if (e == u"Amount") return Variant(1250.5);
    // An expression without a prepared answer prints as its own text, so nothing raises while the
    // page is built.
    return Variant(e);
  };
  // A report page: A5 landscape with 10 mm margins and a pale background.
  auto* page = new TfrxReportPage(&report);
  // The orientation is set first, so that the paper chosen next comes out turned, 210 x 148.
  page->SetOrientation(poLandscape);
  page->SetPaperSize(11);
  page->SetLeftMargin(10);
  page->SetRightMargin(10);
  page->SetTopMargin(10);
  page->SetBottomMargin(10);
  page->SetColor(TColor(0xF4FCFF));
  auto memo = [&](TfrxBand* b, Extended l, Extended t, Extended w, Extended h, const String& text) {
    auto* m = new TfrxMemoView(b);
    m->SetBounds(l, t, w, h);
    m->SetText(text);
    return m;
  };
  auto* title = new TfrxReportTitle(page);
  title->SetBounds(0, 0, 0, 50);
  // 718 units is the printable width, 190 mm x 3.77953.
  auto* t = memo(title, 0, 6, 718, 36, u"Quarterly sales");
  t->Font()->SetSize(18);
  t->Font()->SetStyle({fsBold});
  t->SetHAlign(haCenter);
  t->Frame()->SetTyp({ftBottom});
  t->Frame()->SetWidth(2);
  auto* header = new TfrxPageHeader(page);
  header->SetBounds(0, 60, 0, 26);
  const char16_t* caps[] = {u"Customer", u"Region", u"Amount"};
  for (int i = 0; i < 3; ++i) {
    // The columns start at 120, 290 and 460, the same places as the cells below, and leave the
    // left side to the rotated text.
    auto* h = memo(header, 120 + i * 170, 0, 170, 26, caps[i]);
    h->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    h->SetColor(TColor(0xE0C8A0));
    h->Font()->SetStyle({fsBold});
    h->SetVAlign(vaCenter);
  }
  auto* data = new TfrxMasterData(page);
  data->SetBounds(0, 96, 0, 150);
  auto* rot = memo(data, 0, 0, 40, 150, u"Rotated text");
  rot->SetRotation(90);
  rot->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  rot->Frame()->SetStyle(fsDash);
  rot->SetHAlign(haCenter);
  rot->SetVAlign(vaCenter);
  // The first amount is an expression with a format and prints 1250.50. The tags in the last row
  // need AllowHTMLTags, which is set below.
  const char16_t* rows[3][3] = {{u"Acme Ltd", u"North", u"[Amount #n%2.2f]"},
                                {u"Borders & Co", u"West", u"980.00"},
                                {u"<b>Cornwall</b> <i>Trading</i>", u"South", u"410.25"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      auto* m = memo(data, 120 + c * 170, r * 26, 170, 26, rows[r][c]);
      m->Frame()->SetTyp({ftLeft, ftRight, ftBottom});
      m->SetVAlign(vaCenter);
      m->SetAllowHTMLTags(true);
      if (c == 2) {
        m->SetHAlign(haRight);
        if (r == 0) {
          m->Highlight()->SetCondition(u"Amount > 1000");
          m->Highlight()->SetColor(TColor(0x80FFFF));
          m->Highlight()->Font()->SetStyle({fsBold});
          m->Highlight()->Font()->SetColor(clRed);
        }
      }
      // No engine runs here, so the test itself has the expression and the highlight condition
      // evaluated before drawing.
      m->GetData();
    }
  auto* notes = memo(data, 120, 88, 340, 56,
                     u"Underlined notes wrap at the width of the object and keep their lines ruled.");
  notes->SetUnderlines(true);
  notes->Frame()->SetColor(clSilver);
  auto* sub = new TfrxSubreport(data);
  sub->SetName(u"Subreport1");
  sub->SetBounds(480, 88, 200, 56);
  sub->Frame()->SetDropShadow(true);
  auto* footer = new TfrxPageFooter(page);
  footer->SetBounds(0, 480, 0, 24);
  auto* pg = memo(footer, 518, 0, 200, 24, u"Page 1 of [TOTALPAGES#]");
  pg->SetHAlign(haRight);
  // The total is also set by hand, for the macro in the text above.
  pg->FTotalPages = 3;

  // A dot-matrix page beside it.
  auto* dmp = new TfrxDMPPage(&report);
  dmp->SetPaperWidth(90);
  dmp->SetPaperHeight(148);
  dmp->SetColor(clWhite);
  auto* dband = new TfrxMasterData(dmp);
  dband->SetBounds(0, 17, 0, 170);
  auto* dm = new TfrxDMPMemoView(dband);
  // One column and one row in from the band's corner, 25 columns wide and 3 rows high, so the
  // three lines fit exactly.
  dm->SetBounds(9.6L, 17, 240, 51);
  dm->SetText(u"DOT-MATRIX TEXT\r\nON CHARACTER CELLS\r\nCOURIER NEW 12");
  dm->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  auto* db = new TfrxDMPMemoView(dband);
  db->SetFontStyle({fsxBold, fsxUnderline});
  db->SetBounds(9.6L, 85, 240, 17);
  db->SetText(u"BOLD UNDERLINED");
  auto* dl = new TfrxDMPLineView(dband);
  dl->SetBounds(0, 119, 260, 0);

  // Room for the page, 794 wide, and 360 for the dot-matrix page of about 340, with gaps of 20
  // around and between them.
  const Integer w = 794 + 360 + 60, h = 560 + 40;
  auto bmp = CreateWhiteBitmap(w, h);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(TColor(0x808080));
  c->FillRect(Rect(0, 0, w, h));
  c->Brush()->SetColor(clWhite);
  // The sheet is painted white first, because the page fills just its printable area and the grey
  // would show in the margins.
  c->FillRect(Rect(20, 20, 20 + 794, 20 + 559));
  DrawPageWithBands(page, c, 20, 20);
  const Integer dx = 20 + 794 + 20, dw = frxRound(90 * 3.77953L), dh = frxRound(148 * 3.77953L);
  c->Brush()->SetColor(clWhite);
  // The brush was left clear by the labels of the first page, and a clear brush would not fill the
  // second sheet.
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(Rect(dx, 20, dx + dw, 20 + dh));
  DrawPageWithBands(dmp, c, dx, 20);
  const String file = Utf8ToString(dir) + u"/report-page.png";
  TPngImage png;
  png.Assign(bmp.get());
  png.SaveToFile(file);
  // Only the writing of the file is checked; how the page looks is left to whoever opens the
  // picture.
  EXPECT_TRUE(FileExists(file));
}
