// The report's option groups and its template loading and saving.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxXMLSerializer.h"
#include "tests/TestText.h"

namespace {

// Each silent-mode property shows through the other: SilentMode true reads back as simSilent, and
// simReThrow reads back as not silent. Assign and Clear cover just part of the fields. Assign
// takes DoublePass from the source but leaves DestroyForms and UseGlobalDataSetList as they were,
// although the source has both set to false.
TEST(ReportOptions, CreateClearAndAssignDiffer) {
  TfrxEngineOptions e;
  EXPECT_TRUE(e.ConvertNulls());
  EXPECT_EQ(e.MaxMemSize(), 10);
  e.SetSilentMode(true);
  EXPECT_EQ(e.NewSilentMode(), simSilent);
  e.SetNewSilentMode(simReThrow);
  EXPECT_FALSE(e.SilentMode());
  TfrxEngineOptions other;
  other.SetDestroyForms(false);
  other.SetUseGlobalDataSetList(false);
  other.SetDoublePass(true);
  e.Assign(&other);
  EXPECT_TRUE(e.DestroyForms());
  EXPECT_TRUE(e.UseGlobalDataSetList());
  EXPECT_TRUE(e.DoublePass());
  e.SetMaxMemSize(3);
  e.Clear();
  EXPECT_FALSE(e.DoublePass());
  EXPECT_EQ(e.MaxMemSize(), 3);  // Clear leaves it

  // With Info set, Clear empties the name but keeps the author and the description.
  TfrxReportOptions r;
  r.FAuthor = u"A";
  r.Description()->SetText(u"d");
  r.FName = u"N";
  r.SetInfo(true);
  r.Clear();
  EXPECT_EQ(U8(r.FAuthor), "A");
  EXPECT_EQ(r.Description()->Count(), 1);
  EXPECT_EQ(U8(r.FName), "");
}

// Scrambling lowers each 16-bit character by 10 and keeps the length: 'a' is 97 and becomes 87,
// 'c' is 99 and becomes 89. Unscrambling reverses it. A character below 10 wraps round instead of
// going negative: 3 - 10 = -7, which is 0xFFF9 in 16 bits.
TEST(ReportOptions, PasswordScrambling) {
  const String s = ScramblePassword(u"abc");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], 87);
  EXPECT_EQ(s[2], 89);
  EXPECT_EQ(U8(UnscramblePassword(s)), "abc");
  String low;
  low.push_back(Char(3));
  EXPECT_EQ(ScramblePassword(low)[0], Char(0xFFF9));  // wraps
}

TEST(ReportLoadSave, SaveReloadKeepsPasswordOptionsAndTreeByteForByte) {
  TfrxReport report(nullptr);
  report.ReportOptions()->SetPassword(u"pw\u00e9");
  // The hidden password equals the report's password, and each report that loads these bytes is
  // given the same one before its load.
  report.ReportOptions()->SetHiddenPassword(u"pw\u00e9");
  report.ReportOptions()->FAuthor = u"Me";
  report.EngineOptions()->SetDoublePass(true);
  report.PrintOptions()->FCopies = 2;
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* memo = new TfrxMemoView(page);
  memo->SetName(u"Memo1");
  memo->SetText(u"Hello");
  TMemoryStream s1;
  report.SaveToStream(&s1);
  const std::string saved = s1.Bytes();
  // Saving leaves the password in memory readable, not scrambled.
  EXPECT_EQ(U8(report.ReportOptions()->Password()), "pw\xC3\xA9");
  EXPECT_NE(saved.find("ReportOptions.Author=\"Me\""), std::string::npos);
  EXPECT_NE(saved.find("EngineOptions.DoublePass=\"True\""), std::string::npos);
  EXPECT_EQ(saved.find("Preview="), std::string::npos);

  TfrxReport copy(nullptr);
  copy.ReportOptions()->SetHiddenPassword(u"pw\u00e9");
  s1.SetPosition(0);
  copy.LoadFromStream(&s1);
  EXPECT_EQ(copy.Errors()->Count(), 0);
  EXPECT_EQ(U8(copy.ReportOptions()->Password()), "pw\xC3\xA9");
  EXPECT_TRUE(copy.EngineOptions()->DoublePass());
  EXPECT_EQ(copy.PrintOptions()->FCopies, 2);
  // A data page comes first after any load.
  ASSERT_GE(copy.PagesCount(), 2);
  EXPECT_NE(ObjectAs<TfrxDataPage>(copy.Pages(0)), nullptr);
  TMemoryStream s2;
  copy.SaveToStream(&s2);
  TfrxReport third(nullptr);
  third.ReportOptions()->SetHiddenPassword(u"pw\u00e9");
  s2.SetPosition(0);
  third.LoadFromStream(&s2);
  TMemoryStream s3;
  third.SaveToStream(&s3);
  // The second and third saves are compared, not the first: the report built above was given no
  // data page, while a loaded one has it.
  EXPECT_EQ(s3.Bytes(), s2.Bytes());
}

TEST(ReportLoadSave, FilesDamagedInputAndReThrow) {
  const String dir = IncludeTrailingPathDelimiter(QueryTempFolder()) + u"fenwic_templates_test";
  ForceDirectories(dir);
  const String file = dir + u"/a.do3";
  // A file left by an earlier run would make the load below succeed, and that load has to fail.
  DeleteFile(file);
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  EXPECT_FALSE(report.LoadFromFile(file, false));
  EXPECT_EQ(U8(report.FileName()), "");
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  report.SaveToFile(file);
  TfrxReport back(nullptr);
  back.EngineOptions()->SetNewSilentMode(simSilent);
  EXPECT_TRUE(back.LoadFromFile(file, false));
  EXPECT_NE(back.FindObject(u"Page1"), nullptr);
  EXPECT_FALSE(FileExists(file + u".tmp"));

  const char* damaged[] = {"", "<TfrxReport/>"};
  // The same bytes are loaded twice, each time through a fresh stream and report: simSilent
  // collects the failure in Errors, simReThrow throws it. Writing leaves a stream at its end, so
  // it is rewound before the load.
  for (const char* d : damaged) {
    TMemoryStream m;
    m.WriteBuffer(d, static_cast<Int64>(std::string(d).size()));
    m.SetPosition(0);
    TfrxReport r(nullptr);
    r.EngineOptions()->SetNewSilentMode(simSilent);
    r.LoadFromStream(&m);
    EXPECT_GT(r.Errors()->Count(), 0) << "[" << d << "]";
    TMemoryStream m2;
    m2.WriteBuffer(d, static_cast<Int64>(std::string(d).size()));
    m2.SetPosition(0);
    TfrxReport t(nullptr);
    t.EngineOptions()->SetNewSilentMode(simReThrow);
    EXPECT_THROW(t.LoadFromStream(&m2), Exception) << d;
  }
}

}  // namespace
