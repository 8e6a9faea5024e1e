#pragma once
// Shared fixture of the engine tests: a report whose templates are built in code over small
// in-memory datasets, and a dump of the prepared pages as their bands (name, top, height)
// and the texts of their objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngine.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "tests/report/TableDataSet.h"

namespace enginetest {

using ::TTableDataSet;

class EngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    FormatSettings.DecimalSeparator = u'.';
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    Engine = ObjectAs<TfrxEngine>(Report->Engine());
    ASSERT_NE(Engine, nullptr);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->EngineOptions()->SetEnableThreadSafe(true);
    // Errors of PrepareReport go to Errors, not to a message box.
    Report->EngineOptions()->SetSilentMode(true);
  }
  void TearDown() override {
    Report.reset();
    DataSets.clear();
  }

  // A page of 100 x 100 mm without margins (about 378 units square).
  TfrxReportPage* NewPage(const String& Name = u"Page1", Extended HeightMM = 100) {
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(Name);
    page->SetPaperWidth(100);
    page->SetPaperHeight(HeightMM);
    page->SetLeftMargin(0);
    page->SetRightMargin(0);
    page->SetTopMargin(0);
    page->SetBottomMargin(0);
    return page;
  }
  template <class T>
  T* NewBand(TfrxComponent* Page, const String& Name, Extended Top, Extended Height) {
    auto* band = new T(Page);
    band->SetName(Name);
    band->SetBounds(0, Top, 300, Height);
    return band;
  }
  TfrxMemoView* NewMemo(TfrxComponent* Band, const String& Name, const String& Text, Extended Left = 0,
                        Extended Top = 0, Extended Width = 100, Extended Height = 0) {
    auto* m = new TfrxMemoView(Band);
    m->SetName(Name);
    m->SetBounds(Left, Top, Width, Height > 0 ? Height : Band->Height());
    m->SetText(Text);
    return m;
  }
  TfrxMemoView* NewField(TfrxComponent* Band, const String& Name, TfrxDataSet* DS, const String& Field,
                         Extended Left = 0, Extended Width = 100) {
    TfrxMemoView* m = NewMemo(Band, Name, String(), Left, 0, Width);
    m->SetDataSet(DS);
    m->SetDataField(Field);
    return m;
  }
  TTableDataSet* NewTable(const String& Name, std::vector<String> Columns, std::vector<std::vector<Variant>> Rows) {
    DataSets.push_back(std::make_unique<TTableDataSet>(Name, std::move(Columns), std::move(Rows)));
    Report->DataSets()->Add(DataSets.back().get());
    return DataSets.back().get();
  }
  // Rows ("A1", 1), ("A2", 2) ... of the columns NAME and N.
  TTableDataSet* NumberedTable(const String& Name, Integer Count, const String& Prefix = u"R") {
    std::vector<std::vector<Variant>> rows;
    for (Integer i = 1; i <= Count; ++i) rows.push_back({Variant(Prefix + IntToStr(i)), Variant(i)});
    return NewTable(Name, {u"NAME", u"N"}, std::move(rows));
  }

  // Runs the engine; on failure the report's errors are joined.
  bool Run() {
    Report->Errors()->Clear();
    Report->SetTerminated(false);
    Pages->Clear();
    return Engine->Run();
  }
  std::string Errors() const { return StringToUtf8(Report->Errors()->Text()); }

  // One line per band of prepared page Index: "Name top height: text|text".
  std::vector<std::string> Dump(Integer Index, bool WithGeometry = true) {
    std::vector<std::string> out;
    TfrxReportPage* page = Pages->GetPage(Index);
    TList* objs = page->Objects();
    for (Integer i = 0; i < objs->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(objs->Items(i));
      std::string line = StringToUtf8(c->Name());
      if (WithGeometry)
        line += " " + std::to_string(frxRound(c->Top())) + " " + std::to_string(frxRound(c->Height()));
      std::string texts;
      TList* all = c->AllObjects();
      for (Integer k = 0; k < all->Count(); ++k)
        if (auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(all->Items(k)))) {
          if (!texts.empty()) texts += "|";
          std::string t = StringToUtf8(m->Text());
          while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
          texts += t;
        }
      if (!texts.empty()) line += ": " + texts;
      out.push_back(line);
    }
    return out;
  }
  // Every page: "== page N" followed by its bands.
  std::vector<std::string> DumpAll(bool WithGeometry = true) {
    std::vector<std::string> out;
    for (Integer i = 0; i < Pages->Count(); ++i) {
      out.push_back("== page " + std::to_string(i + 1));
      for (auto& l : Dump(i, WithGeometry)) out.push_back(l);
    }
    return out;
  }
  // The band names of every page, pages separated by "/".
  std::string Names() {
    std::string out;
    for (Integer i = 0; i < Pages->Count(); ++i) {
      if (i) out += " / ";
      for (auto& l : Dump(i, false)) {
        if (out.size() && out.back() != ' ') out += " ";
        out += l.substr(0, l.find(':'));
      }
    }
    return out;
  }
  // The texts of every band, pages separated by "/".
  std::string Texts() {
    std::string out;
    for (Integer i = 0; i < Pages->Count(); ++i) {
      if (i) out += " /";
      for (auto& l : Dump(i, false)) {
        const size_t colon = l.find(": ");
        if (colon != std::string::npos) out += " " + l.substr(colon + 2);
      }
    }
    return out;
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxEngine* Engine = nullptr;
  TfrxPreviewPages* Pages = nullptr;
  std::vector<std::unique_ptr<TTableDataSet>> DataSets;
};

}  // namespace enginetest
