// The designer's dialogs, its report wizard and the gallery from the keyboard alone: opened as a
// user opens them from the designer window, each is walked with Tab on every page (every
// control that takes input is reached, no button works only with the mouse, Enter has a default
// button) and Esc closes it without a change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxAbout.h"
#include "report/designer/frxConnEditor.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditDataBand.h"
#include "report/designer/frxEditExpr.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditOptions.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditReport.h"
#include "report/designer/frxEditReportData.h"
#include "report/designer/frxEditStyle.h"
#include "report/designer/frxEditStrings.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/designer/frxEditVar.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxStdWizard.h"
#include "report/engine/frxSearchDialog.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "tests/KeyboardReach.h"
#include "tests/report/designer/DesignerWindowSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/TestText.h"

namespace {

using keyboardreach::Join;

// A report with a dataset, a page with a group header, a data band holding a text object, a
// picture and a system text.
class DesignerDialogsFromTheKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FDataSet = std::make_unique<TfrxUserDataSet>(nullptr);
    FDataSet->SetUserName(u"People");
    FDataSet->Fields()->Add(u"Name");
    FDataSet->Fields()->Add(u"City");
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    FReport->DataSets()->Add(FDataSet.get());
    Memo = AddDataPageAndBandedPage1(FReport.get());
    TfrxComponent* page = Memo->Page();
    auto* group = new TfrxGroupHeader(page);
    group->SetName(u"Group1");
    group->SetBounds(0, 40, 0, 30);
    auto* picture = new TfrxPictureView(Memo->Parent());
    picture->SetName(u"Picture1");
    picture->SetBounds(200, 0, 40, 30);
    auto* sys = new TfrxSysMemoView(Memo->Parent());
    sys->SetName(u"Sys1");
    sys->SetBounds(300, 0, 80, 20);
    D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get(), false), FReport.get());
    ProcessPendingEvents();
  }
  void TearDown() override {
    CloseDesignerWindow(D);
    FReport.reset();
    FDataSet.reset();
  }

  void Select(const char16_t* Name) {
    D->SelectedObjects()->Clear();
    D->SelectedObjects()->Add(FReport->FindObject(Name));
    D->OnSelectionChanged(D);
    ProcessPendingEvents();
  }
  // The inspector on the row Name, as the keyboard puts it there.
  void InspectorRow(const char16_t* Name) {
    ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
    TfrxObjectInspector* insp = D->Inspector();
    for (Integer i = 0; i < insp->GetCount(); ++i)
      if (insp->GetName(i) == Name) insp->SetItemIndex(i);
    ASSERT_EQ(insp->GetName(insp->ItemIndex()), String(Name));
  }

  // How Enter closes a dialog with OK: its default button, or Ctrl+Enter where Enter belongs
  // to the text being typed or OK is a tool button.
  enum class TOk { DefaultButton, CtrlEnter };

  // Opens the dialog of class T with Open, walks it and closes it with Esc (and, for a
  // Ctrl+Enter dialog, opens it again and closes it with Ctrl+Enter); answers what the walk
  // found ("" when the dialog is fine from the keyboard). EscResult is the result Esc gives.
  template <class T>
  std::string Check(const std::function<void()>& Open, TOk Ok = TOk::DefaultButton,
                    TModalResult EscResult = mrCancel) {
    std::string found = "the dialog did not open";
    auto script = dialogtest::WhenOpen<T>({[&](T& F) {
      const keyboardreach::TReach r = keyboardreach::Walk(&F);
      if (std::getenv("KEYREACH_TRACE")) {
        std::string order;
        for (TWinControl* w : r.Order) order += keyboardreach::Describe(w) + " | ";
        std::fprintf(stderr, "walk of %s: %s\n", U8(String(F.ClassName())).c_str(), order.c_str());
      }
      found.clear();
      if (!r.Unreached.empty()) found += "not reached by Tab: " + Join(r.Unreached) + "; ";
      if (!r.MouseOnly.empty()) found += "mouse only: " + Join(r.MouseOnly) + "; ";
      if (Ok == TOk::DefaultButton && !r.HasDefaultButton) found += "no default button; ";
      // Esc closes it, wherever the focus is.
      Close(F, VK_ESCAPE, {});
      if (F.ModalResult() == mrNone) {
        found += "Esc does not close it; ";
        F.SetModalResult(mrCancel);
      } else if (F.ModalResult() != EscResult) {
        found += "Esc closes it with another result; ";
      }
    }});
    Open();
    ProcessPendingEvents();
    if (Ok == TOk::CtrlEnter) {
      bool opened = false;
      auto again = dialogtest::WhenOpen<T>({[&](T& F) {
        opened = true;
        // Where the dialog puts the keyboard when it opens (the text of a text dialog).
        ProcessPendingEvents();
        SimulateKey(FindControlWithFocus() ? FindControlWithFocus() : &F, VK_RETURN, {ssCtrl});
        if (F.ModalResult() != mrOk) {
          found += "Ctrl+Enter does not close it with OK; ";
          F.SetModalResult(mrCancel);
        }
      }});
      Open();
      ProcessPendingEvents();
      if (!opened) found += "it did not open again; ";
    }
    return found;
  }
  // Key pressed in the dialog's first control.
  static void Close(TForm& F, Word Key, TShiftState Shift) {
    if (TWinControl* first = F.FindNextControl(nullptr, true, true, false)) first->SetFocus();
    ProcessPendingEvents();
    SimulateKey(FindControlWithFocus() ? FindControlWithFocus() : &F, Key, Shift);
  }

  std::unique_ptr<TfrxUserDataSet> FDataSet;
  std::unique_ptr<TfrxReport> FReport;
  TfrxMemoView* Memo = nullptr;
  TfrxDesignerForm* D = nullptr;
};

TEST_F(DesignerDialogsFromTheKeyboard, TheReportAndDesignerDialogs) {
  EXPECT_EQ(Check<TfrxPageEditorForm>([&] { D->PageSettingsCmd->Execute(); }), "") << "page options";
  EXPECT_EQ(Check<TfrxReportDataForm>([&] { D->ReportDataCmdExecute(D); }), "") << "report datasets";
  EXPECT_EQ(Check<TfrxVarEditorForm>([&] { D->VariablesCmdExecute(D); }, TOk::CtrlEnter), "") << "variables";
  EXPECT_EQ(Check<TfrxStyleEditorForm>([&] { D->ReportStylesCmdExecute(D); }, TOk::CtrlEnter), "") << "styles";
  EXPECT_EQ(Check<TfrxReportEditorForm>([&] { D->ReportOptionsCmdExecute(D); }), "") << "report settings";
  EXPECT_EQ(Check<TfrxOptionsEditor>([&] { D->OptionsCmdExecute(D); }), "") << "designer options";
  EXPECT_EQ(Check<TfrxAboutForm>([&] { D->AboutCmdExecute(D); }), "") << "about";
  // The connections list saves on Esc as on its Close button.
  EXPECT_EQ(Check<TfrxConnEditorForm>([&] { D->ConnectionsMIClick(D); }, TOk::DefaultButton, mrOk), "")
      << "connections";
  EXPECT_EQ(Check<TfrxNewItemForm>([&] { D->NewItemCmdExecute(D); }), "") << "gallery";
  EXPECT_EQ(Check<TfrxSearchDialog>([&] { D->FindCmd->Execute(); }), "") << "find";
  EXPECT_EQ(Check<TfrxExprEditorForm>([&] { D->InsertExpression(u""); }, TOk::CtrlEnter), "")
      << "expression editor";
  EXPECT_EQ(Check<TfrxStringsEditorForm>(
                [&] {
                  TfrxStringsEditorForm f(D);
                  f.ShowModal();
                },
                TOk::CtrlEnter),
            "")
      << "lines";
  EXPECT_EQ(Check<TfrxConnectionItemEdit>([&] {
              TfrxConnectionItemEdit f(D);
              f.ShowModal();
            }),
            "")
      << "connection";
}

TEST_F(DesignerDialogsFromTheKeyboard, TheObjectDialogs) {
  Select(u"OldMemo");
  EXPECT_EQ(Check<TfrxMemoEditorForm>([&] { D->EditCmdExecute(D); }, TOk::CtrlEnter), "") << "memo";
  Select(u"Band1");
  EXPECT_EQ(Check<TfrxDataBandEditorForm>([&] { D->EditCmdExecute(D); }), "") << "data band";
  Select(u"Group1");
  EXPECT_EQ(Check<TfrxGroupEditorForm>([&] { D->EditCmdExecute(D); }), "") << "group";
  Select(u"Picture1");
  EXPECT_EQ(Check<TfrxPictureEditorForm>([&] { D->EditCmdExecute(D); }, TOk::CtrlEnter), "") << "picture";
  Select(u"Sys1");
  EXPECT_EQ(Check<TfrxSysMemoEditorForm>([&] { D->EditCmdExecute(D); }), "") << "system text";
  // Property dialogs, opened with Enter on their row of the inspector.
  Select(u"OldMemo");
  InspectorRow(u"Frame");
  EXPECT_EQ(Check<TfrxFrameEditorForm>([&] { SimulateKey(D->Inspector()->Edit1, VK_RETURN); }), "") << "frame";
  InspectorRow(u"DisplayFormat");
  EXPECT_EQ(Check<TfrxFormatEditorForm>([&] { SimulateKey(D->Inspector()->Edit1, VK_RETURN); }), "")
      << "display format";
  // The highlight of the selected text objects (the Text tool bar's button).
  EXPECT_EQ(Check<TfrxHighlightEditorForm>([&] { D->HighlightBClick(D); }), "") << "highlight";
}

TEST_F(DesignerDialogsFromTheKeyboard, TheReportWizard) {
  TfrxStdWizard wizard(D);
  EXPECT_EQ(Check<TfrxStdWizardForm>([&] { wizard.Execute(); }), "") << "wizard";
}

}  // namespace
