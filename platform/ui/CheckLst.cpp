// The check list box: the list widget's items are checkable.
#include "platform/ui/CheckLst.h"

#include <QListWidget>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls_p.h"

FENWIC_IMPLEMENT_CREATABLE(TCheckListBox, TCustomListBox)

namespace {
// Gives null when the control has no widget or one of another class, which is why Check and
// SyncChecks test the result before using it.
QListWidget* ListOf(const TControl* c) { return qobject_cast<QListWidget*>(WidgetOf(c)); }
Qt::CheckState Q(TCheckBoxState s) {
  return s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}
TCheckBoxState F(Qt::CheckState s) {
  return s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
}
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  QListWidget* lw = ListOf(this);
  THandle32 h = Handle();
  // The lambda keeps the handle, not the object's address. The handle is resolved again at each
  // signal, and a signal whose control can't be found any more is dropped.
  QObject::connect(lw, &QListWidget::itemChanged, lw, [h, lw](QListWidgetItem* it) {
    auto* c = ObjectAs<TCheckListBox>(TObject::FromHandle(h));
    if (c) SafeCall(c, [&] { c->UserToggled(lw->row(it)); });
  });
}

// The common guard of the indexed methods: it raises EListError for an index outside 0 to count -
// 1, so the code after it may use the item without a null test.
void TCheckListBox::Check(Integer Index) const {
  QListWidget* lw = ListOf(this);
  if (!lw || Index < 0 || Index >= lw->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

void TCheckListBox::SyncChecks() {
  QListWidget* lw = ListOf(this);
  if (!lw) return;
  // Setting flags and states makes the widget emit itemChanged; while FSyncing is set, UserToggled
  // takes none of these for a click. Items that are checkable already keep their state, so
  // repeated calls do no harm.
  FSyncing = true;
  for (int i = 0; i < lw->count(); ++i) {
    QListWidgetItem* it = lw->item(i);
    if (!(it->flags() & Qt::ItemIsUserCheckable)) {
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
  }
  FSyncing = false;
}

// Old and new entries are walked side by side and matched by text. Going from A, B, C to A, C, the
// entry C fails against B, matches the one after it, and so gets its own state back. Going from A,
// B to A, X, B, the new X matches neither and the old position waits for B.
void TCheckListBox::ItemsChanged() {
  // The widget is rebuilt from the items: states follow their entries across inserts and
  // deletes.
  QListWidget* lw = ListOf(this);
  std::vector<std::pair<QString, Qt::CheckState>> old;
  std::vector<bool> enabled;
  if (lw)
    for (int i = 0; i < lw->count(); ++i) {
      old.push_back({lw->item(i)->text(), lw->item(i)->flags() & Qt::ItemIsUserCheckable ? lw->item(i)->checkState() : Qt::Unchecked});
      enabled.push_back(lw->item(i)->flags() & Qt::ItemIsEnabled);
    }
  FSyncing = true;
  TCustomListBox::ItemsChanged();
  SyncChecks();
  // Set again because SyncChecks cleared the flag on its way out, and the restoring calls below
  // must not count as clicks either.
  FSyncing = true;
  if (lw) {
    std::size_t i = 0;
    for (int j = 0; j < lw->count(); ++j) {
      QString t = lw->item(j)->text();
      if (i < old.size() && old[i].first == t) {
        lw->item(j)->setCheckState(old[i].second);
        if (!enabled[i]) lw->item(j)->setFlags(lw->item(j)->flags() & ~Qt::ItemIsEnabled);
        ++i;
      } else if (i + 1 < old.size() && old[i + 1].first == t) {
        ++i;
        lw->item(j)->setCheckState(old[i].second);
        ++i;
      }
    }
  }
  FSyncing = false;
}

void TCheckListBox::UserToggled(Integer Index) {
  if (FSyncing || FUpdating || Index < 0) return;
  QListWidget* lw = ListOf(this);
  QListWidgetItem* it = lw->item(Index);
  // The state is corrected before ClickCheck, so a handler reading State sees cbChecked rather
  // than a grayed box it does not allow.
  if (!FAllowGrayed && it->checkState() == Qt::PartiallyChecked) {
    FSyncing = true;
    it->setCheckState(Qt::Checked);
    FSyncing = false;
  }
  ClickCheck();
}

void TCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

bool TCheckListBox::Checked(Integer Index) const { return State(Index) == cbChecked; }

void TCheckListBox::SetChecked(Integer Index, bool V) { SetState(Index, V ? cbChecked : cbUnchecked); }

TCheckBoxState TCheckListBox::State(Integer Index) const {
  Check(Index);
  const_cast<TCheckListBox*>(this)->SyncChecks();
  return F(ListOf(this)->item(Index)->checkState());
}

void TCheckListBox::SetState(Integer Index, TCheckBoxState V) {
  Check(Index);
  SyncChecks();
  // Marks the change as the program's, which keeps OnClickCheck for the user's clicks.
  FSyncing = true;
  ListOf(this)->item(Index)->setCheckState(Q(V));
  FSyncing = false;
}

bool TCheckListBox::ItemEnabled(Integer Index) const {
  Check(Index);
  return ListOf(this)->item(Index)->flags() & Qt::ItemIsEnabled;
}

void TCheckListBox::SetItemEnabled(Integer Index, bool V) {
  Check(Index);
  QListWidgetItem* it = ListOf(this)->item(Index);
  it->setFlags(V ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
}

void TCheckListBox::CheckAll(TCheckBoxState State, bool AllowGrayed, bool AllowDisabled) {
  for (Integer i = 0; i < Items()->Count(); ++i) {
    if (!AllowDisabled && !ItemEnabled(i)) continue;
    // The parameter State hides the method of that name, hence this->State. With AllowGrayed
    // false, grayed entries are skipped and stay grayed.
    if (!AllowGrayed && this->State(i) == cbGrayed) continue;
    SetState(i, State);
  }
}
