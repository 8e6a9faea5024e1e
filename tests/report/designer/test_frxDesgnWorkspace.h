#pragma once
// The design surface's tests share this fixture: a small report page on a shown form with the
// surface, its paper panel and a stand-in designer holding the page's objects.
#include <gtest/gtest.h>

#include <memory>

#include "DesignerTestSupport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnWorkspace.h"

// The surface with its mouse state reachable from tests.
class TTestWorkspace : public TfrxDesignerWorkspace {
 public:
  using TfrxDesignerWorkspace::TfrxDesignerWorkspace;
  using TfrxDesignerWorkspace::BandEdgeAt;
  void SetMouseDownState(bool V) { FMouseDown = V; }
  void SetSelectionRectState(const TfrxRect& R) { FSelectionRect = R; }
  void SetInsertionState(const TfrxInsertion& I) { FInsertion = I; }
  void SetModifyFlag() { FModifyFlag = true; }
};

class WorkspaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 900, 700);
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Page->SetPaperWidth(100);
    Page->SetPaperHeight(80);
    Page->SetLeftMargin(0);
    Page->SetRightMargin(0);
    Page->SetTopMargin(0);
    Page->SetBottomMargin(0);
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    W = new TTestWorkspace(Form.get());
    W->SetParent(Form.get());
    W->SetOrigin(Point(10, 10));
    W->SetPage(Page);
    W->SetObjects(Designer->Objects());
    W->SetSelectedObjects(Designer->SelectedObjects());
    Designer->Select({Page});
  }

  void TearDown() override {
    Form.reset();
    DeleteReleasedWidgets();
  }

  // The page's size and margins handed to the surface, as the designer window does.
  void ApplyPage() {
    Designer->Refill();
    W->SetPageDimensions(frxRound(Page->PaperWidth() * fr01cm), frxRound(Page->PaperHeight() * fr01cm),
                         Rect(frxRound(Page->LeftMargin() * fr01cm), frxRound(Page->TopMargin() * fr01cm),
                              frxRound(Page->RightMargin() * fr01cm), frxRound(Page->BottomMargin() * fr01cm)));
  }

  // Paints the whole client area into Bmp.
  void PaintAll(TBitmap& Bmp) {
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(W->Width(), W->Height());
    W->PaintOn(Bmp.Canvas(), Rect(0, 0, W->Width(), W->Height()));
  }

  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TTestDesigner> Designer;
  TTestWorkspace* W = nullptr;  // owned by the form
};

inline TColor PixelAt(TBitmap& Bmp, Integer X, Integer Y) {
  return TColor(ColorToRGB(Bmp.Canvas()->Pixel(X, Y)) & 0xFFFFFF);
}
