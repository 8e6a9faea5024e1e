// The tab set over the toolkit's tab bar.
#include "platform/ui/Tabs.h"

#include <QTabBar>

#include "platform/ui/Controls_p.h"
#include "platform/ui/UIStrings_p.h"

FENWIC_IMPLEMENT_CREATABLE(TTabSet, TWinControl)

TTabSet::TTabSet(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* tb = new QTabBar;
  tb->setShape(QTabBar::RoundedSouth);
  TControlAccess::Attach(this, tb, false);
  auto* tabs = new TControlStrings;
  tabs->OnChanged = [this] { TabsChanged(); };
  FTabs.reset(tabs);
  THandle32 h = Handle();
  QObject::connect(tb, &QTabBar::currentChanged, tb, [h](int index) {
    auto* t = ObjectAs<TTabSet>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] { t->SetTabIndex(index); });
  });
  SetBounds(0, 0, 185, 21);
}

TTabSet::~TTabSet() { static_cast<TControlStrings*>(FTabs.get())->OnChanged = nullptr; }

void TTabSet::TabsChanged() {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return;
  FUpdating = true;
  RefillTabBar(tb, static_cast<TControlStrings*>(FTabs.get()));
  if (FTabIndex >= tb->count()) FTabIndex = tb->count() - 1;
  tb->setCurrentIndex(FTabIndex);
  FUpdating = false;
}

void TTabSet::SetTabIndex(Integer V) {
  if (V < -1 || V >= FTabs->Count()) V = -1;
  QTabBar* tb = TabBarOf(this);
  if (V != FTabIndex) {
    bool allow = true;
    if (OnChange) OnChange(this, V, allow);
    if (allow) {
      FTabIndex = V;
      Click();
    }
  }
  if (tb && tb->currentIndex() != FTabIndex) {
    FUpdating = true;
    tb->setCurrentIndex(FTabIndex);
    FUpdating = false;
  }
}

void TTabSet::SelectNext(bool Direction) {
  Integer n = FTabs->Count();
  if (n == 0) return;
  SetTabIndex(((FTabIndex + (Direction ? 1 : -1)) % n + n) % n);
}
