// The tab set over the toolkit's tab bar.
#include "platform/ui/Tabs.h"

#include <QTabBar>

#include "platform/ui/Controls_p.h"
#include "platform/ui/UIStrings_p.h"

// Registers TTabSet under TWinControl as a class that can be created by name. The constructor
// builds the bar, then the string list, and only then connects the two, so neither can report a
// change before both exist.
FENWIC_IMPLEMENT_CREATABLE(TTabSet, TWinControl)

TTabSet::TTabSet(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* tb = new QTabBar;
  TControlAccess::Attach(this, tb, false);
  ApplyLook();
  auto* tabs = new TControlStrings;
  tabs->OnChanged = [this] { TabsChanged(); };
  FTabs.reset(tabs);
  // The slot below holds the handle instead of this, so a change that arrives after the tab set is
  // freed finds no object and is dropped.
  THandle32 h = Handle();
  QObject::connect(tb, &QTabBar::currentChanged, tb, [h](int index) {
    auto* t = ObjectAs<TTabSet>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] { t->SetTabIndex(index); });
  });
  SetBounds(0, 0, 185, 21);
  // Tab reaches the tab set, and the arrows then choose a tab.
  SetTabStop(true);
}

// FTabs is destroyed after this body. Clearing the callback first keeps a last change of the list
// from calling into a half-destroyed tab set.
TTabSet::~TTabSet() { static_cast<TControlStrings*>(FTabs.get())->OnChanged = nullptr; }

void TTabSet::TabsChanged() {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return;
  FUpdating = true;
  RefillTabBar(tb, static_cast<TControlStrings*>(FTabs.get()));
  // Keeps the index inside the refilled bar: index 4 with 3 tabs left becomes 2, and with no tabs
  // it becomes -1. OnChange does not run for this.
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
  // After a click the bar has already moved. If OnChange refused, this moves it back, with
  // FUpdating set so that the signal is not taken as a new choice.
  if (tb && tb->currentIndex() != FTabIndex) {
    FUpdating = true;
    tb->setCurrentIndex(FTabIndex);
    FUpdating = false;
  }
}

void TTabSet::SelectNext(bool Direction) {
  Integer n = FTabs->Count();
  if (n == 0) return;
  // A C++ remainder keeps the sign, hence the added n: with 3 tabs, going back from 0 gives -1 % 3
  // = -1, plus 3 is 2, the last tab.
  SetTabIndex(((FTabIndex + (Direction ? 1 : -1)) % n + n) % n);
}

void TTabSet::ApplyLook() {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return;
  tb->setShape(FTabPosition == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
  tb->setDocumentMode(FStyle == tsSoftTabs);
  tb->setDrawBase(FStyle != tsSoftTabs);
  tb->setUsesScrollButtons(!FShrinkToFit);
  tb->setElideMode(FShrinkToFit ? Qt::ElideRight : Qt::ElideNone);
  tb->setExpanding(false);
  tb->update();
}

void TTabSet::SetTabPosition(TTabPosition V) {
  if (V == tpLeft || V == tpRight) V = tpTop;
  FTabPosition = V;
  ApplyLook();
}

void TTabSet::SetStyle(TTabSetTabStyle V) {
  FStyle = V;
  ApplyLook();
}

void TTabSet::SetShrinkToFit(bool V) {
  FShrinkToFit = V;
  ApplyLook();
}

TRect TTabSet::ItemRect(Integer Index) const {
  QTabBar* tb = TabBarOf(this);
  if (!tb || Index < 0 || Index >= tb->count()) return TRect{0, 0, 0, 0};
  tb->resize(Width(), Height());
  QRect r = tb->tabRect(Index);
  // QRect::right() is one less than left plus width, so the exclusive edge is computed here: left
  // 10 and width 60 give 70.
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Integer TTabSet::ItemAtPos(const TPoint& Pos) const {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return -1;
  tb->resize(Width(), Height());
  return tb->tabAt(QPoint(Pos.X, Pos.Y));
}
