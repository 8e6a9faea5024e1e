// The preview window's Export menu as a user goes through it (the menu entry of a format, its
// settings dialog, the save dialog) onto a full disk and into a folder without write
// permission: one message names the file and the cause, the folder holds what it held before
// (an old file unchanged, no temporary file, no folder of pictures), and the window stays
// usable, so the next export, with room again, writes the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/WholeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxPreview.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxDsgnIntf.h"
#include "tests/WriteFaults.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// The files in Dir, by name.
std::vector<std::string> FolderNames(const std::filesystem::path& Dir) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

class PreviewExportFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = previewfix::NewQuietReport(Pages);
    BuildSampleReport(Report.get());
    // The filters a program registers by making them, each as it comes.
    Filters.push_back(std::make_unique<TfrxPDFExport>(nullptr));
    auto html = std::make_unique<TfrxHTMLExport>(nullptr);
    html->SetExportPictures(true);
    Filters.push_back(std::move(html));
    Filters.push_back(std::make_unique<TfrxRTFExport>(nullptr));
    Filters.push_back(std::make_unique<TfrxXLSExport>(nullptr));
    Filters.push_back(std::make_unique<TfrxODSExport>(nullptr));
    Filters.push_back(std::make_unique<TfrxODTExport>(nullptr));
    Filters.push_back(std::make_unique<TfrxJPEGExport>(nullptr));
    Filters.push_back(std::make_unique<TfrxTIFFExport>(nullptr));
    for (auto& f : Filters) f->SetShowProgress(false);
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
    // Nothing is handed to the desktop.
    FPrevShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
    // A settings dialog of an export is confirmed with its OK button as it comes up.
    Answer.SetInterval(5);
    Answer.SetOnTimer([](TObject*) {
      TCustomForm* f = Screen->ActiveForm();
      if (!f || !f->Visible() || f->ModalResult() != mrNone) return;
      for (Integer i = 0; i < f->ComponentCount(); ++i)
        if (auto* b = ObjectAs<TButton>(f->Components(i)))
          if (b->ModalResult() == mrOk && b->Visible()) {
            b->Click();
            return;
          }
    });
    Answer.SetEnabled(true);
  }
  void TearDown() override {
    Answer.SetEnabled(false);
    SetFileWriteFault(TFileWriteStage::Create, 0);
    SetShellOpenHandler(FPrevShell);
    Form.reset();
    Filters.clear();
    Report.reset();
  }
  // Chooses the Export menu entry of Filter and the file Path in the save dialog.
  void ExportByMenu(TfrxCustomExportFilter* Filter, const std::string& Path, TTestDialogResponder& Dialogs) {
    const Integer index = GetExportFilterRegistry()->IndexOf(Filter);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, Form->ExportPopup->Items()->Count());
    TMenuItem* item = Form->ExportPopup->Items()->Items(index);
    ASSERT_EQ(item->Tag(), index);
    Dialogs.AnswerFile(Utf8ToString(Path));
    item->Click();
    ProcessPendingEvents();
  }
  static std::vector<std::string> Messages(const TTestDialogResponder& Dialogs) {
    std::vector<std::string> m;
    for (const TDialogRequest& q : Dialogs.Shown())
      if (q.Kind == TDialogKind::Message) m.push_back(U8(q.Text));
    return m;
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::vector<std::unique_ptr<TfrxCustomExportFilter>> Filters;
  std::unique_ptr<TfrxPreviewForm> Form;
  TTimer Answer{nullptr};
  std::vector<std::string> Opened;
  TShellOpenHandler FPrevShell;
};

TEST_F(PreviewExportFailures, OneMessageNamesTheFileAndTheCauseAndNothingIsLeft) {
  for (const auto& filter : Filters) {
    const std::string ext = U8(filter->DefaultExt());
    for (const TWriteFault& fault : kWriteFaults) {
      SCOPED_TRACE(U8(filter->GetDescription()) + ", " + fault.What);
      TempDir dir;
      const std::string file = "report" + ext;
      const std::string path = dir.Str(file);
      std::ofstream(path) << "the old file";
      Opened.clear();
      TTestDialogResponder dialogs;
      SetFileWriteFault(fault.Stage, fault.Errno, Utf8ToString(dir.Path.string()));
      ExportByMenu(filter.get(), path, dialogs);
      SetFileWriteFault(TFileWriteStage::Create, 0);
      ASSERT_FALSE(dialogs.Shown().empty());
      EXPECT_EQ(dialogs.Shown()[0].Kind, TDialogKind::SaveFile);
      const std::vector<std::string> messages = Messages(dialogs);
      ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? std::string() : messages[0] + "\n" + messages.back());
      const std::string& m = messages[0];
      const std::string end = std::string("\": ") + fault.Cause + ".";
      EXPECT_NE(m.find("Cannot write \"" + dir.Path.string() + "/"), std::string::npos) << m;
      EXPECT_TRUE(m.size() > end.size() && m.compare(m.size() - end.size(), end.size(), end) == 0) << m;
      EXPECT_EQ(m.find("Stream write error"), std::string::npos) << m;
      EXPECT_EQ(ReadFile(path), "the old file");
      EXPECT_EQ(FolderNames(dir.Path), std::vector<std::string>{file});
      EXPECT_TRUE(Opened.empty());
      EXPECT_TRUE(Form->Enabled());
    }
  }
  // The window goes on: with room again the same entry writes the file and says nothing.
  TfrxCustomExportFilter* ods = Filters[4].get();
  TempDir dir;
  const std::string path = dir.Str("report.ods");
  std::ofstream(path) << "the old file";
  TTestDialogResponder dialogs;
  ExportByMenu(ods, path, dialogs);
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs)[0];
  EXPECT_EQ(ReadFile(path).substr(0, 2), "PK");
  EXPECT_EQ(FolderNames(dir.Path), std::vector<std::string>{"report.ods"});
}

}  // namespace
