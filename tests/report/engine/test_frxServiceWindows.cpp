// The window bases of the report's services: the designer base keeps the report's Modified
// and raises EAbstractError for what a designer implements, and a designer opened in a
// host's panel moves its controls there.
#include <gtest/gtest.h>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxServiceWindows.h"

namespace {

// A designer whose only control is one panel; it counts its start-ups.
class TPanelDesigner : public TfrxCustomDesigner {
 public:
  TPanelDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreview)
      : TfrxCustomDesigner(AOwner, AReport, APreview) {
    auto* panel = new TPanel(this);
    panel->SetParent(this);
  }
  Integer StartUps = 0;
  void WMStartUp() override { ++StartUps; }
};

TEST(ServiceWindows, DesignerBaseSetsTheReportModified) {
  TfrxReport report(nullptr);
  TfrxCustomDesigner designer(nullptr, &report);
  designer.SetModified(false);
  EXPECT_FALSE(report.Modified());
  designer.SetModified(true);
  EXPECT_TRUE(report.Modified());
  EXPECT_THROW(designer.UpdatePage(), EAbstractError);
}

TEST(ServiceWindows, DesignReportInPanelMovesTheDesignersControls) {
  const TfrxDesignerClass saved = frxDesignerClass;
  frxDesignerClass = [](TComponent* O, TfrxReport* R, bool P) -> IfrxDesigner* { return new TPanelDesigner(O, R, P); };
  TfrxReport report(nullptr);
  TForm host(nullptr);
  auto* panel = new TPanel(&host);
  panel->SetParent(&host);
  report.DesignReportInPanel(panel);
  auto* d = static_cast<TPanelDesigner*>(report.Designer());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ParentForm(), &host);
  EXPECT_EQ(d->ControlCount(), 0);
  EXPECT_EQ(panel->ControlCount(), 1);
  Application->ProcessMessages();
  EXPECT_EQ(d->StartUps, 1);
  delete d;
  report.SetDesigner(nullptr);
  frxDesignerClass = saved;
}

}  // namespace
