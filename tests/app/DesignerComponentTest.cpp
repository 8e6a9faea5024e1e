// The main form's designer settings component: created with the report components, current
// for every designer window, its folders set by both designer paths; the designer's texts are
// in the string table once the application has started.
#include <gtest/gtest.h>

#include "app/main.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxRes.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

class MainFormDesigner : public TStartUpTest {};

TEST_F(MainFormDesigner, BetweenTheDatasetAndTheAboutItemWithItsDefaults) {
  CreateFixedForms();
  TfrmMainFenwic* m = frmMainFenwic;
  ASSERT_NE(m->frxDesigner, nullptr);
  EXPECT_EQ(U8(m->frxDesigner->Name()), "frxDesigner");
  EXPECT_EQ(m->FindComponent(u"frxDesigner"), m->frxDesigner);
  const Integer at = m->frxDesigner->ComponentIndex();
  ASSERT_GT(at, 0);
  EXPECT_EQ(U8(m->Components(at - 1)->Name()), "frxDBDataset");
  EXPECT_EQ(U8(m->Components(at + 1)->Name()), "mniAbout");
  EXPECT_EQ(frxDesignerComp(), m->frxDesigner);
  EXPECT_EQ(U8(m->frxDesigner->TemplatesExt()), "do3");
  EXPECT_TRUE(m->frxDesigner->Restrictions().Empty());
  EXPECT_TRUE(frxDesignerCheckOp(drDontSaveReport));
  EXPECT_EQ(U8(GetResourceTable()->Get(u"2350")), "New Report");
}

TEST_F(MainFormDesigner, OpenReportDesignerSetsBothFolders) {
  CreateFixedForms();
  TfrmMainFenwic* m = frmMainFenwic;
  TfrxDesignerClass saved = frxDesignerClass;
  frxDesignerClass = nullptr;  // no window yet: the call returns after setting the folders
  m->OpenReportDesigner();
  frxDesignerClass = saved;
  const std::string folder = Dir.Path("Report");
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_EQ(U8(m->frxDesigner->OpenDir()), folder);
  EXPECT_EQ(U8(m->frxDesigner->SaveDir()), folder);
  EXPECT_EQ(m->frxReport->Designer(), nullptr);
}

}  // namespace
