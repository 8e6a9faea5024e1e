#pragma once
// A fixture for tests of the export driver and of the preview's object links: a report with
// a prepared document built by hand (no engine), a fake preview control that records what
// is asked of it, a report that records its status texts, and a dialog log.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxServiceWindows.h"

// A preview control that only records: "Lock", "Repaint", "HideMessage", "PageNo 4",
// "SetPosition 2 300", "Hint text", "ShowHint 1", "Invalidate", "RefreshReport".
class TFakePreview : public TfrxCustomPreview {
 public:
  TFakePreview() : TfrxCustomPreview(nullptr) {}
  std::vector<std::string> Log;
  void Init() override {}
  void Lock() override { Log.push_back("Lock"); }
  void Unlock() override { Log.push_back("Unlock"); }
  void RefreshReport() override { Log.push_back("RefreshReport"); }
  void InternalOnProgressStart(TfrxReport*, TfrxProgressType, Integer) override {}
  void InternalOnProgress(TfrxReport*, TfrxProgressType, Integer) override {}
  void InternalOnProgressStop(TfrxReport*, TfrxProgressType, Integer) override {}
  Integer PageNo() override { return 1; }
  void SetPageNo(Integer Value) override { Log.push_back("PageNo " + std::to_string(Value)); }
  void SetPosition(Integer PageN, Integer Top) override {
    Log.push_back("SetPosition " + std::to_string(PageN) + " " + std::to_string(Top));
  }
  void HideMessage() override { Log.push_back("HideMessage"); }
  void SetHint(const String& Value) override { Log.push_back("Hint " + StringToUtf8(Value)); }
  void SetShowHint(bool Value) override { Log.push_back(std::string("ShowHint ") + (Value ? "1" : "0")); }
  void Invalidate() override { Log.push_back("Invalidate"); }
  void Repaint() override { Log.push_back("Repaint"); }
};

// A report that records its status texts ("S:text" for the status bar, "H:text" for hints)
// instead of showing them.
class TStatusReport : public TfrxReport {
 public:
  TStatusReport() : TfrxReport(nullptr) {}
  std::vector<std::string> Status;
  void SetProgressMessage(const String& Value, bool Ishint) override {
    Status.push_back((Ishint ? "H:" : "S:") + StringToUtf8(Value));
  }
};

// Answers every dialog with its default button and keeps the texts.
class TDialogLog : public TDialogService {
 public:
  TDialogLog() { SetDialogService(this); }
  ~TDialogLog() override { SetDialogService(nullptr); }
  std::vector<std::string> Texts;
  TDialogResponse Execute(const TDialogRequest& Request) override {
    Texts.push_back(StringToUtf8(Request.Text));
    TDialogResponse r;
    r.Result = ModalResultOfButton(Request.DefaultButton);
    return r;
  }
};

class ExportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    FormatSettings.DecimalSeparator = u'.';
    Report = std::make_unique<TStatusReport>();
    // The progress events are raised without the progress window.
    Report->SetShowProgress(false);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    ASSERT_NE(Pages, nullptr);
    Report->Engine()->SetFinalPass(true);
  }
  void TearDown() override {
    if (Preview) Report->SetPreview(nullptr);
    Preview.reset();
  }

  TFakePreview* AttachPreview() {
    Preview = std::make_unique<TFakePreview>();
    Report->SetPreview(Preview.get());
    return Preview.get();
  }

  static TfrxMemoView* AddMemo(TfrxComponent* Band, const String& Name, Extended Left) {
    auto* m = new TfrxMemoView(Band);
    m->SetName(Name);
    m->SetBounds(Left, 0, 90, 18);
    return m;
  }

  // A document of PageCount pages built as the engine would: per page a page header at 0
  // ("PH p<n>"), a data band at 100 with two texts ("MD p<n> 1" at 0 and "MD p<n> 2" at 100)
  // and a page footer at 1000 ("PF p<n>"), n the 0-based page. AddToBand adds objects to
  // the data band and SetupPage sets the page up before anything is added.
  void Build(Integer PageCount, const std::function<void(TfrxMasterData*)>& AddToBand = nullptr,
             const std::function<void(TfrxReportPage*)>& SetupPage = nullptr) {
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    if (SetupPage) SetupPage(page);
    auto* header = new TfrxPageHeader(page);
    header->SetName(u"PageHeader1");
    header->SetBounds(0, 0, 700, 20);
    AddMemo(header, u"PageHeader1Memo1", 0);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"MasterData1");
    band->SetBounds(0, 100, 700, 20);
    AddMemo(band, u"MasterData1Memo1", 0);
    AddMemo(band, u"MasterData1Memo2", 100);
    if (AddToBand) AddToBand(band);
    auto* footer = new TfrxPageFooter(page);
    footer->SetName(u"PageFooter1");
    footer->SetBounds(0, 1000, 700, 20);
    AddMemo(footer, u"PageFooter1Memo1", 0);

    Pages->Initialize();
    Pages->AddSourcePage(page);
    Pages->BeginPass();
    for (Integer p = 0; p < PageCount; ++p) {
      const String n = IntToStr(p);
      Pages->AddPage(page);
      SetMemo(header, u"PageHeader1Memo1", u"PH p" + n);
      Pages->AddObject(header);
      SetMemo(band, u"MasterData1Memo1", u"MD p" + n + u" 1");
      SetMemo(band, u"MasterData1Memo2", u"MD p" + n + u" 2");
      Pages->AddObject(band);
      SetMemo(footer, u"PageFooter1Memo1", u"PF p" + n);
      Pages->AddObject(footer);
    }
    Pages->Finish();
  }

  static void SetMemo(TfrxComponent* Band, const String& Name, const String& Text) {
    static_cast<TfrxMemoView*>(Band->FindObject(Name))->SetText(Text);
  }

  std::unique_ptr<TStatusReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TFakePreview> Preview;
};
