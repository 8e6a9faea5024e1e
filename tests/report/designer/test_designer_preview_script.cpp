// A preview run from the designer window whose report script changes the report while it
// builds (an object's font, a band's size, the report's variables, and in an object's event
// its text and place): once the
// preview window closes, the designer holds the report as designed, with its undo list and
// variables unchanged and nothing marked as modified.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"
#include "tests/report/designer/DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

// What the report looks like: the values a script run changes.
struct TLook {
  std::string Text;
  double Left = 0;
  Integer FontSize = 0;
  double BandHeight = 0;
  std::string Answer;
  Integer Variables = 0;
  Integer Objects = 0;
  bool operator==(const TLook&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TLook& L) {
  return os << "{text \"" << L.Text << "\", left " << L.Left << ", font " << L.FontSize << ", band "
            << L.BandHeight << ", Answer " << L.Answer << ", " << L.Variables << " variables, " << L.Objects
            << " objects}";
}

class DesignerPreviewScript : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    TfrxMemoView* memo = AddDataPageAndBandedPage1(Report.get());
    ObjectAs<TfrxMasterData>(memo->Parent())->SetRowCount(3);
    memo->Font()->SetSize(10);
    memo->SetOnBeforePrint(u"OldMemoOnBeforePrint");
    auto* v = Report->Variables()->Add();
    v->SetName(u"Answer");
    v->SetValue(42);
  }
  void TearDown() override {
    if (D) {
      D->SetModified(false);
      D->Close();
      Application->ProcessMessages();
    }
    Report.reset();
  }

  TLook Look() {
    TLook l;
    if (auto* m = ObjectAs<TfrxMemoView>(Report->FindObject(u"OldMemo"))) {
      l.Text = U8(TrimRight(m->Text()));
      l.Left = static_cast<double>(m->Left());
      l.FontSize = m->Font()->Size();
    }
    if (auto* b = ObjectAs<TfrxBand>(Report->FindObject(u"Band1"))) l.BandHeight = static_cast<double>(b->Height());
    const Integer i = Report->Variables()->IndexOf(u"Answer");
    if (i >= 0) l.Answer = U8(VarToStr(Report->Variables()->Items(i)->Value()));
    l.Variables = Report->Variables()->Count();
    l.Objects = Report->AllObjects()->Count();
    return l;
  }

  // Runs the preview command; Built runs once the modal preview has built the report (the
  // report's end-of-document event has come), then the preview closes. A preview that is not
  // built within 60 seconds fails the test.
  void Preview(const std::function<void()>& Built) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false, ended = false;
    Report->OnEndDoc = [&](TObject*) { ended = true; };
    std::function<void()> poll = [&] {
      TfrxCustomPreviewForm* f = Report->PreviewForm();
      if (f && f->Visible() && ended && !Report->Engine()->Running()) {
        Built();
        done = true;
        f->Close();
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the preview was not built";
        if (f) f->Close();
        return;
      }
      Application->QueueCall(poll);
    };
    Application->QueueCall(poll);
    D->PreviewCmd->Execute();
    Report->OnEndDoc = nullptr;
    EXPECT_TRUE(done);
  }

  // A message box the run would show is answered, not waited for.
  TTestDialogResponder Dialogs;
  std::unique_ptr<TfrxReport> Report;
  TfrxDesignerForm* D = nullptr;
};

TEST_F(DesignerPreviewScript, WhatTheScriptChangesWhileBuildingIsUndoneWhenThePreviewCloses) {
  struct TCase {
    const char* Name;
    const char16_t* Language;
    const char16_t* Script;
  };
  const TCase cases[] = {
      {"PascalScript, main block and an event", u"PascalScript",
       u"procedure OldMemoOnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  OldMemo.Text := 'built';\r\n"
       u"  OldMemo.Left := 300;\r\nend;\r\n\r\nbegin\r\n  Set('Answer', 7);\r\n  Set('Extra', 1);\r\n"
       u"  OldMemo.Font.Size := 20;\r\n  Band1.Height := 80;\r\nend."},
      {"JScript, main block and an event", u"JScript",
       u"function OldMemoOnBeforePrint(Sender) {\r\n  OldMemo.Text = \"built\";\r\n  OldMemo.Left = 300;\r\n}\r\n\r\n"
       u"Set(\"Answer\", 7);\r\nSet(\"Extra\", 1);\r\nOldMemo.Font.Size = 20;\r\nBand1.Height = 80;\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Report->SetScriptLanguage(c.Language);
    Report->ScriptText()->SetText(c.Script);
    D = new TfrxDesignerForm(nullptr, Report.get());
    Report->SetDesigner(D);
    D->SetBounds(0, 0, 1000, 700);
    D->Show();
    ProcessPendingEvents();
    const TLook designed = Look();
    const Integer undo = D->UndoBuffer()->UndoCount();
    const Integer errors = Report->Errors()->Count();
    TLook built;
    bool eventRan = false;
    Preview([&] {
      built = Look();
      // What the event changed shows on the prepared page (the engine puts an object back
      // after printing it).
      TfrxCustomPreviewPages* pages = Report->PreviewPages();
      if (TfrxReportPage* first = pages->Count() > 0 ? pages->GetPage(0) : nullptr) {
        TList* all = first->AllObjects();
        for (Integer i = 0; i < all->Count(); ++i)
          if (auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(all->Items(i))))
            if (TrimRight(m->Text()) == u"built") eventRan = true;
      }
    });
    // The script did change the report while it built (else this test would prove nothing).
    EXPECT_TRUE(eventRan);
    EXPECT_EQ(built.FontSize, 20);
    EXPECT_EQ(built.BandHeight, 80);
    EXPECT_EQ(built.Answer, "7");
    // Afterwards the report is as designed.
    EXPECT_EQ(Look(), designed);
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
    EXPECT_EQ(Report->Errors()->Count(), errors);
    EXPECT_FALSE(D->Modified());
    ASSERT_NE(D->Page(), nullptr);
    EXPECT_EQ(U8(D->Page()->Name()), "Page1");
    // A second preview starts from the designed report again and ends there.
    Preview([&] { built = Look(); });
    EXPECT_EQ(built.BandHeight, 80);
    EXPECT_EQ(Look(), designed);
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
    D->SetModified(false);
    D->Close();
    Application->ProcessMessages();
    D = nullptr;
  }
}

}  // namespace
