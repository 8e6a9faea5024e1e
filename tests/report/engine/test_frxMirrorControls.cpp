// The right-to-left layout the report library's windows share: each control the window owns
// moves to its mirror image within its own parent, left and right alignments swap, and every
// one reads right to left; controls of other owners keep their places.
#include <gtest/gtest.h>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxMirror.h"

namespace {

TEST(MirrorControlsTest, OwnedControlsTakeTheirMirroredPlacesWithinTheirParents) {
  Application->Initialize();
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 20, 75, 25);
  auto* side = new TPanel(&form);
  side->SetParent(&form);
  side->SetAlign(alLeft);
  side->SetWidth(60);
  auto* other = new TPanel(&form);
  other->SetParent(&form);
  other->SetAlign(alRight);
  other->SetWidth(40);
  auto* group = new TGroupBox(&form);
  group->SetParent(&form);
  group->SetBounds(100, 100, 120, 80);
  auto* inner = new TCheckBox(&form);
  inner->SetParent(group);
  inner->SetBounds(5, 30, 50, 17);
  auto* unparented = new TButton(&form);  // no parent: nowhere to mirror it
  unparented->SetBounds(7, 7, 20, 20);
  // A control of another owner (a composite control's inner part) is left to its owner.
  TButton foreign(nullptr);
  foreign.SetParent(&form);
  foreign.SetBounds(1, 2, 30, 20);

  const Integer groupClient = group->ClientWidth();
  frxMirrorControls(&form);

  EXPECT_EQ(button->Left(), 300 - 10 - 75);
  EXPECT_EQ(button->Top(), 20);
  EXPECT_EQ(button->Width(), 75);
  EXPECT_EQ(side->Align(), alRight);
  EXPECT_EQ(other->Align(), alLeft);
  EXPECT_EQ(group->Left(), 300 - 100 - 120);
  EXPECT_EQ(inner->Left(), groupClient - 5 - 50);
  EXPECT_EQ(inner->Top(), 30);
  EXPECT_EQ(unparented->Left(), 7);
  EXPECT_EQ(foreign.Left(), 1);
  for (TControl* c : {static_cast<TControl*>(button), static_cast<TControl*>(side), static_cast<TControl*>(inner)})
    EXPECT_EQ(c->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(foreign.BiDiMode(), bdLeftToRight);
  foreign.SetParent(nullptr);
}

}  // namespace
