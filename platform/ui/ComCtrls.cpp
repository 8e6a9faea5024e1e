// The common controls over the toolkit's widgets.
#include "platform/ui/ComCtrls.h"

#include <QApplication>
#include <QLineEdit>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QScrollBar>
#include <QStylePainter>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIStrings_p.h"

namespace {
// Day 0 of a TDateTime. Value 1 is therefore 31 December 1899 and value 2 is 1 January 1900.
const QDate kDayZero(1899, 12, 30);
}  // namespace

// Rounds down rather than towards zero, so -0.25 belongs to day -1, 29 December 1899. NaN and
// infinities give day 0, and the clamp runs from the first day of year 1 to the last day of year
// 9999, which keeps the cast to an integer in range.
QDate DateOfDays(TDateTime V) {
  if (!std::isfinite(V)) return kDayZero;
  return kDayZero.addDays(static_cast<qint64>(std::clamp(std::floor(static_cast<double>(V)), -693593.0, 2958465.0)));
}

TDateTime DaysOfDate(QDate D) { return static_cast<TDateTime>(kDayZero.daysTo(D)); }

QDateTime ToQDateTime(TDateTime v) {
  if (!std::isfinite(v)) return QDateTime(kDayZero, QTime(0, 0));
  // The fraction is measured from the floor and so is never negative: 1.75 is 18:00 on day 1, and
  // -0.25 is 18:00 on day -1.
  const double frac = v - std::floor(v);
  qint64 ms = static_cast<qint64>(std::llround(frac * 86400000.0));
  // A fraction just below 1 can round up to a full day of 86400000 ms, which is no valid QTime. It
  // becomes the last millisecond of the same day instead.
  if (ms >= 86400000) ms = 86399999;
  return QDateTime(DateOfDays(v), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// The reverse of ToQDateTime: whole days plus the share of the day gone by. 18:00 is 64800000 ms,
// which adds 0.75, on days before day 0 as well.
TDateTime FromQDateTime(const QDateTime& dt) {
  return DaysOfDate(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

namespace {

// A format of the date routines as the toolkit's display format ("dd.mm.yyyy" -> "dd.MM.yyyy",
// "h:nn AMPM" -> "h:mm AP").
QString QtFormat(const String& f, bool time) {
  // Goes through the format letter by letter, remembering whether an hour came before, because m
  // can mean month or minute. In "dd/mm/yyyy hh:mm" the first mm follows d and becomes MM, while
  // the second follows h and stays mm.
  QString r;
  bool afterHour = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    Char c = f[i];
    // Tested before the single letters, otherwise the m of the marker would be taken for a month
    // or a minute. The index moves by one less than the marker's length, as the loop adds the last
    // step.
    if (f.compare(i, 4, u"AMPM") == 0 || f.compare(i, 4, u"ampm") == 0) {
      r += "AP";
      i += 3;
      continue;
    }
    if (f.compare(i, 5, u"am/pm") == 0 || f.compare(i, 5, u"AM/PM") == 0) {
      r += "AP";
      i += 4;
      continue;
    }
    if (c == u'n' || c == u'N') { r += 'm'; continue; }
    if (c == u'h' || c == u'H') { afterHour = true; r += 'h'; continue; }
    if (c == u'm' || c == u'M') {
      // In a time format a small m is a minute even before an hour has been seen; a capital M
      // needs the hour in front of it.
      r += (afterHour || (time && c == u'm')) ? 'm' : 'M';
      continue;
    }
    // Year, day and millisecond letters end the stretch in which m means minutes. Seconds leave it
    // as it was.
    if (c == u'y' || c == u'd' || c == u's' || c == u'z') afterHour = c == u's' ? afterHour : false;
    if (c == u'"' || c == u'\'') {
      // Quoted text is copied as a literal whichever quote opened it, since the toolkit's formats
      // know single quotes only. Without a closing quote the literal runs to the end of the
      // format.
      auto end = f.find(c, i + 1);
      if (end == String::npos) end = f.size();
      r += "'" + ToQ(f.substr(i + 1, end - i - 1)) + "'";
      i = end;
      continue;
    }
    r += QChar(c);
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPageControl, TTabSheet
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TPageControl, TWinControl)
FENWIC_IMPLEMENT_CREATABLE(TTabSheet, TWinControl)

namespace {
// Null when the control has no widget or one that is no tab widget; most callers test for it, as
// pages can come and go while the control is being taken down.
QTabWidget* TabsOf(const TControl* c) { return qobject_cast<QTabWidget*>(WidgetOf(c)); }
}  // namespace

struct TPageAccess {
  static void CurrentChanged(TPageControl* p, int qtIndex) {
    // Set while this code itself adds, removes or switches tabs. Without the test such changes
    // would run OnChanging, OnHide and OnShow as if the user had clicked.
    if (p->FChanging) return;
    TTabSheet* newPage = nullptr;
    // The index from the signal counts the tabs on show, while FPages also holds pages with a
    // hidden tab, so the page is found by its widget and not by the number.
    QTabWidget* tw = TabsOf(p);
    if (qtIndex >= 0)
      for (TTabSheet* s : p->FPages)
        if (WidgetOf(s) == tw->widget(qtIndex)) newPage = s;
    TTabSheet* old = p->FLastIndex >= 0 && p->FLastIndex < p->PageCount() ? p->FPages[p->FLastIndex] : nullptr;
    if (old == newPage) return;
    // The tab widget has switched by the time this signal arrives. A refusal therefore has to
    // switch back, under FChanging so that the way back does not ask again.
    if (!p->CanChange()) {
      p->FChanging = true;
      if (old) tw->setCurrentWidget(WidgetOf(old));
      p->FChanging = false;
      return;
    }
    if (old && old->OnHide) old->OnHide(old);
    // Stored after the old page's OnHide and before the new page's OnShow, so a handler that
    // changes the page from OnShow starts from the new page as the one being left.
    p->FLastIndex = p->ActivePageIndex();
    if (newPage && newPage->OnShow) newPage->OnShow(newPage);
    p->Change();
  }
};

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* tw = new QTabWidget;
  tw->setDocumentMode(false);
  TControlAccess::Attach(this, tw, false);
  // The signal handler works from the handle, not from this: it is resolved at each signal, and a
  // page control that can't be found any more is passed over.
  THandle32 h = Handle();
  QObject::connect(tw, &QTabWidget::currentChanged, tw, [h](int index) {
    if (auto* p = ObjectAs<TPageControl>(TObject::FromHandle(h))) SafeCall(p, [&] { TPageAccess::CurrentChanged(p, index); });
  });
  FTabStop = true;
  FControlStyle.Include(csAcceptsControls);
  // The keyboard is on the tab bar inside: its keys go the way of the control's own (Tab to
  // the next control of the form's order, not of the toolkit's).
  if (TWidgetBridge* b = TControlAccess::Bridge(this)) b->InstallOn(tw->tabBar());
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  // The loop below runs until the list is empty instead of stepping through it, because freeing a
  // page runs ~TTabSheet, which takes the page out of FPages through RemovePage.
  FDestroying = true;
  while (!FPages.empty()) FPages.back()->Free();
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount()) ListIndexError(Index);
  return FPages[static_cast<std::size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  // A page that is already in the list is left where it is; a second entry would survive the
  // single erase in RemovePage.
  if (std::find(FPages.begin(), FPages.end(), Page) != FPages.end()) return;
  FPages.push_back(Page);
  Page->FPageControl = this;
  if (!Page->Parent() || Page->Parent() != this) {
    // The page is a child control of the page control; its widget is a page of the tabs.
    Page->FParent = this;
    // Entered in both lists by hand, since SetParent of a tab sheet leads back to SetPageControl,
    // and from there to this method. ~TTabSheet and SetPageControl remove the same two entries
    // again.
    FControls.push_back(Page);
    FTabList.push_back(Page);
  }
  // The first tab added becomes the current one and the widget signals it; the flag keeps that
  // from reaching OnChanging and OnChange.
  FChanging = true;
  if (Page->FTabVisible) TabsOf(this)->addTab(WidgetOf(Page), ToQ(Page->Caption()));
  FChanging = false;
  // With the first visible page in place, the widget has chosen a current page. Recording it gives
  // the first change by the user a page to leave.
  if (FLastIndex < 0) FLastIndex = ActivePageIndex();
  UpdateTab(Page);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  // Asked before the erase, because ActivePage searches FPages and would not find the page any
  // more once it is gone from there.
  TTabSheet* active = ActivePage();
  FPages.erase(it);
  Page->FPageControl = nullptr;
  QTabWidget* tw = TabsOf(this);
  FChanging = true;
  if (tw) {
    int i = tw->indexOf(WidgetOf(Page));
    // Takes the tab away without deleting the page's widget, which still belongs to the sheet.
    // This lets a sheet move to another page control with its contents.
    if (i >= 0) tw->removeTab(i);
  }
  FChanging = false;
  // Worked out anew, as the erase shifts later pages: with A, B, C and C active, removing A turns
  // the index from 2 into 1. If no page was active, -1 is kept.
  FLastIndex = active == Page ? ActivePageIndex() : (active ? ActivePageIndex() : -1);
}

void TPageControl::UpdateTab(TTabSheet* Page) {
  QTabWidget* tw = TabsOf(this);
  if (!tw) return;
  QWidget* w = WidgetOf(Page);
  int i = tw->indexOf(w);
  // Inserting or removing a tab can change the current one, so the whole update runs with the
  // signal handler silenced.
  FChanging = true;
  if (Page->FTabVisible && i < 0) {
    // Visible tabs keep the page order.
    int pos = 0;
    // Counts the pages before this one that have a tab. With A shown, B hidden and C now to be
    // shown, C goes to tab position 1 although its page index is 2.
    for (TTabSheet* s : FPages) {
      if (s == Page) break;
      if (tw->indexOf(WidgetOf(s)) >= 0) ++pos;
    }
    tw->insertTab(pos, w, ToQ(Page->Caption()));
    i = pos;
  } else if (!Page->FTabVisible && i >= 0) {
    tw->removeTab(i);
    i = -1;
  }
  // Text, picture and enabled state are written on each call, so a change to any one of them needs
  // no path of its own. A page without a tab skips this and gets them when its tab comes back.
  if (i >= 0) {
    tw->setTabText(i, ToQ(Page->Caption()));
    tw->setTabIcon(i, ImageListIcon(FImages, Page->FImageIndex));
    tw->setTabEnabled(i, Page->Enabled());
  }
  FChanging = false;
}

TTabSheet* TPageControl::ActivePage() const {
  QTabWidget* tw = TabsOf(this);
  if (!tw) return nullptr;
  // The current widget is compared with the pages' widgets because tab numbers and page numbers
  // differ as soon as one tab is hidden.
  QWidget* cur = tw->currentWidget();
  for (TTabSheet* s : FPages)
    if (WidgetOf(s) == cur) return s;
  return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* V) {
  if (V && V->FPageControl != this) return;
  QTabWidget* tw = TabsOf(this);
  if (!tw || !V) return;
  // A page whose tab is hidden has no place in the widget, so asking for it changes nothing.
  if (tw->indexOf(WidgetOf(V)) < 0) return;
  TTabSheet* old = ActivePage();
  FChanging = true;
  tw->setCurrentWidget(WidgetOf(V));
  FChanging = false;
  // The program's change does not ask OnChanging nor call OnChange, as on the platform.
  if (old != V) {
    if (old && old->OnHide) old->OnHide(old);
    if (V->OnShow) V->OnShow(V);
  }
  // Keeps the remembered page in step with a change that the signal handler was told to ignore;
  // the next click by the user is compared with this index.
  FLastIndex = ActivePageIndex();
}

Integer TPageControl::ActivePageIndex() const {
  TTabSheet* p = ActivePage();
  if (!p) return -1;
  return static_cast<Integer>(std::find(FPages.begin(), FPages.end(), p) - FPages.begin());
}

void TPageControl::SetActivePageIndex(Integer V) {
  if (V >= 0 && V < PageCount()) SetActivePage(FPages[static_cast<std::size_t>(V)]);
}

// Counts visible tabs only, so it can be smaller than ActivePageIndex: with the first of three
// pages hidden, the second page has tab index 0 and page index 1.
Integer TPageControl::TabIndex() const {
  QTabWidget* tw = TabsOf(this);
  return tw ? tw->currentIndex() : -1;
}

void TPageControl::SetStyle(TTabStyle V) {
  FStyle = V;
  if (QTabWidget* tw = TabsOf(this)) tw->setDocumentMode(V != tsTabs);
}

void TPageControl::SetTabPosition(TTabPosition V) {
  FTabPosition = V;
  if (QTabWidget* tw = TabsOf(this))
    tw->setTabPosition(V == tpBottom ? QTabWidget::South : V == tpLeft ? QTabWidget::West
                       : V == tpRight ? QTabWidget::East : QTabWidget::North);
}

void TPageControl::SetImages(TImageList* V) {
  FImages = V;
  for (TTabSheet* s : FPages) UpdateTab(s);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
  if (FPages.empty()) return nullptr;
  Integer n = PageCount();
  Integer start = -1;
  for (Integer i = 0; i < n; ++i)
    if (FPages[i] == CurPage) start = i;
  // An unknown or null page starts one step before the first result: forward from n - 1 leads to
  // page 0, backward from 0 leads to page n - 1.
  if (start < 0) start = GoForward ? n - 1 : 0;
  Integer i = start;
  // At most n steps, the last of which comes back to the starting page. A lone visible page is
  // therefore returned as its own successor, and null means that no page qualifies.
  for (Integer k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    if (!CheckTabVisible || FPages[i]->FTabVisible) return FPages[i];
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* p = FindNextPage(ActivePage(), GoForward, CheckTabVisible);
  // Unlike SetActivePage, this move asks OnChanging and reports OnChange. The comparison comes
  // first, so OnChanging isn't asked when there is nowhere else to go.
  if (p && p != ActivePage() && CanChange()) {
    SetActivePage(p);
    Change();
  }
}

TRect TPageControl::ClientRect() const {
  QTabWidget* tw = TabsOf(this);
  if (!tw) return TWinControl::ClientRect();
  // Derived from the control's own size, not from the widget of a page. With the default 289 by
  // 193 and a tab bar 25 high, the client area is 281 by 160; the max keeps tiny sizes from going
  // negative.
  int barH = tw->tabBar()->sizeHint().height();
  return Rect(0, 0, std::max(0, FWidth - 8), std::max(0, FHeight - barH - 8));
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* w = new QWidget;
  TControlAccess::Attach(this, w, false);
  // The tab widget places and sizes its pages itself; the flag tells the bridge that the geometry
  // is not the sheet's to set.
  FBridge->GeometryManaged = true;
  FControlStyle.Include(csAcceptsControls);
  FColor = clBtnFace;
  FParentColor = true;
}

TTabSheet::~TTabSheet() {
  // Child controls go while the sheet is still a page of its control and its widget exists. The
  // loop relies on each child leaving FControls as it is freed.
  FDestroying = true;
  while (!FControls.empty()) FControls.back()->Free();
  if (FPageControl) {
    TPageControl* pc = FPageControl;
    pc->RemovePage(this);
    // Undoes the entries made by InsertPage. FParent is cleared with them, so the base class
    // destructor finds no parent to leave.
    auto& v = pc->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    auto& t = pc->FTabList;
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    FParent = nullptr;
  }
}

void TTabSheet::SetPageControl(TPageControl* V) {
  if (FPageControl == V) return;
  // The old page control is left completely, its page list, control list and tab order included,
  // before the new one takes the sheet. With null for V the sheet ends up without a parent.
  if (FPageControl) {
    TPageControl* old = FPageControl;
    old->RemovePage(this);
    auto& v = old->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    auto& t = old->FTabList;
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    FParent = nullptr;
  }
  if (V) V->InsertPage(this);
}

void TTabSheet::SetParent(TWinControl* AParent) {
  // A page control as parent means becoming one of its pages. For any other parent the sheet first
  // leaves its page control, so it can't be a page here and a child there at once.
  if (auto* pc = ObjectAs<TPageControl>(AParent)) {
    SetPageControl(pc);
    return;
  }
  SetPageControl(nullptr);
  TWinControl::SetParent(AParent);
}

Integer TTabSheet::PageIndex() const {
  // Counts all pages, those with hidden tabs too; TabIndex is the place among the visible tabs.
  // Both give -1 for a sheet that belongs to no page control.
  if (!FPageControl) return -1;
  for (Integer i = 0; i < FPageControl->PageCount(); ++i)
    if (FPageControl->Pages(i) == this) return i;
  return -1;
}

void TTabSheet::SetPageIndex(Integer V) {
  if (!FPageControl) return;
  auto& pages = FPageControl->FPages;
  // Erased before the clamp, so the limit is the number of the other pages: with three pages, a
  // value of 5 becomes 2 and the sheet goes last.
  pages.erase(std::find(pages.begin(), pages.end(), this));
  V = std::clamp(V, 0, static_cast<Integer>(pages.size()));
  pages.insert(pages.begin() + V, this);
  QTabWidget* tw = TabsOf(FPageControl);
  int i = tw->indexOf(WidgetOf(this));
  // The tab is taken out and UpdateTab puts it back at the place that matches the new page order.
  // A hidden page has no tab to move; its place is worked out when it is shown.
  if (i >= 0) {
    FPageControl->FChanging = true;
    tw->removeTab(i);
    FPageControl->FChanging = false;
    FPageControl->UpdateTab(this);
  }
}

void TTabSheet::SetTabVisible(bool V) {
  FTabVisible = V;
  if (FPageControl) FPageControl->UpdateTab(this);
}

void TTabSheet::SetImageIndex(Integer V) {
  FImageIndex = V;
  if (FPageControl) FPageControl->UpdateTab(this);
}

Integer TTabSheet::TabIndex() const {
  if (!FPageControl) return -1;
  QTabWidget* tw = TabsOf(FPageControl);
  return tw ? tw->indexOf(WidgetOf(this)) : -1;
}

// The text argument is not needed: UpdateTab reads the sheet's Caption itself and writes it to the
// tab, if there is one.
void TTabSheet::SetTextInWidget(const String&) {
  if (FPageControl) FPageControl->UpdateTab(this);
}

// ---------------------------------------------------------------------------------------------
// TTabControl
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TTabControl, TWinControl)

QTabBar* TabBarOf(const TControl* Control) { return qobject_cast<QTabBar*>(WidgetOf(Control)); }

// Each removal or addition can move the bar's current tab and signal it, so the caller sets its
// updating flag first and chooses the current tab again afterwards, as TabsChanged does.
void RefillTabBar(QTabBar* Bar, const TControlStrings* Tabs) {
  while (Bar->count() > 0) Bar->removeTab(0);
  for (const String& s : Tabs->Raw()) Bar->addTab(ToQ(s));
}

TTabControl::TTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* tb = new QTabBar;
  TControlAccess::Attach(this, tb, false);
  auto* tabs = new TControlStrings;
  // The string list calls back into this object when its strings change. The destructor unhooks it
  // again, because the list is a member and lives on after the destructor's body.
  tabs->OnChanged = [this] { TabsChanged(); };
  FTabs.reset(tabs);
  THandle32 h = Handle();
  QObject::connect(tb, &QTabBar::currentChanged, tb, [h](int index) {
    auto* t = ObjectAs<TTabControl>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] {
      bool allow = true;
      if (t->OnChanging) t->OnChanging(t, allow);
      if (!allow) {
        // The bar has switched before the handler could object, so it is set back to the last
        // accepted tab. FUpdating stops that step from asking again.
        t->FUpdating = true;
        TabBarOf(t)->setCurrentIndex(t->FLastIndex);
        t->FUpdating = false;
        return;
      }
      // Stored before OnChange, so this is the tab to return to if the handler moves on and that
      // next change is refused.
      t->FLastIndex = index;
      if (t->OnChange) t->OnChange(t);
    });
  });
  FTabStop = true;
  SetBounds(0, 0, 289, 25);
}

// Without this, a change of the strings during their destruction would call TabsChanged on an
// object already being taken apart.
TTabControl::~TTabControl() { static_cast<TControlStrings*>(FTabs.get())->OnChanged = nullptr; }

void TTabControl::TabsChanged() {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return;
  FUpdating = true;
  int cur = tb->currentIndex();
  RefillTabBar(tb, static_cast<TControlStrings*>(FTabs.get()));
  // The place is kept where possible: with tab 4 current and three tabs left, tab 2 becomes
  // current. An empty list gives -1.
  tb->setCurrentIndex(cur < tb->count() ? cur : tb->count() - 1);
  FLastIndex = tb->currentIndex();
  FUpdating = false;
}

Integer TTabControl::TabIndex() const {
  QTabBar* tb = TabBarOf(this);
  return tb ? tb->currentIndex() : -1;
}

void TTabControl::SetTabIndex(Integer V) {
  QTabBar* tb = TabBarOf(this);
  if (!tb) return;
  FUpdating = true;
  tb->setCurrentIndex(V);
  // Read back from the bar instead of taking V, because the bar ignores an index it does not have.
  FLastIndex = tb->currentIndex();
  FUpdating = false;
}

// ---------------------------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TTreeNode, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TTreeNodes, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TCustomTreeView, TWinControl)
FENWIC_IMPLEMENT_CREATABLE(TTreeView, TCustomTreeView)

namespace {
// The tree widget of a tree view: draws the connecting lines and the expand buttons as the
// view's ShowLines and ShowButtons ask, and the selection over the whole row (RowSelect) or
// behind the label only; HideSelection hides it while the tree has no focus.
class TTreeViewWidget : public QTreeWidget {
 public:
  // Copies of the view's options, written by ApplyViewOptions; painting reads them here without
  // going back to the control.
  bool ShowLines = true, ShowButtons = true, RowSelect = false, HideSelection = true;

  // Whether the selection shows now.
  bool SelectionShown() const { return !HideSelection || hasFocus() || isAncestorOf(QApplication::focusWidget()); }
  // Focus in a child, such as the editor of a label, counts as the tree's own, so the selection
  // keeps its active colours during an edit.
  QPalette::ColorGroup SelectionGroup() const {
    return hasFocus() || isAncestorOf(QApplication::focusWidget()) ? QPalette::Active : QPalette::Inactive;
  }

 protected:
  void drawBranches(QPainter* P, const QRect& R, const QModelIndex& Index) const override {
    QTreeWidgetItem* item = itemFromIndex(Index);
    if (!item) return;
    bool selected = selectionModel()->isSelected(Index) && SelectionShown();
    QPalette::ColorGroup cg = SelectionGroup();
    // The toolkit may have painted the selection here already: the options decide.
    P->fillRect(R, RowSelect && selected ? palette().brush(cg, QPalette::Highlight) : palette().brush(QPalette::Base));
    QColor ink = RowSelect && selected ? palette().color(cg, QPalette::HighlightedText) : palette().color(QPalette::Mid);
    int ind = indentation();
    // The columns of the branch area, right to left: the item's own, then its ancestors'.
    int col = R.right() + 1 - ind;
    // Example: with R from x 0 to 39 and an indentation of 20, col is 20. The item's own line and
    // button are centred at x 30, its parent's line at x 10.
    int midY = R.top() + R.height() / 2;
    // A node marked as having children gets a button before any child exists, so that OnExpanding
    // can add them at the first click.
    bool hasButton = ShowButtons && (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    auto hasNextSibling = [this](QTreeWidgetItem* it) {
      QTreeWidgetItem* parent = it->parent();
      int count = parent ? parent->childCount() : topLevelItemCount();
      int index = parent ? parent->indexOfChild(it) : indexOfTopLevelItem(it);
      return index + 1 < count;
    };
    auto hasPrevious = [this](QTreeWidgetItem* it) {
      return it->parent() != nullptr || indexOfTopLevelItem(it) > 0;
    };
    P->save();
    if (ShowLines && col >= R.left()) {
      QPen pen(ink, 1, Qt::DotLine);
      P->setPen(pen);
      int x = col + ind / 2;
      P->drawLine(x, midY, col + ind - 2, midY);
      // The vertical line comes in two halves: the upper one where a parent or an earlier root is
      // above, the lower one where a sibling follows. The last child thus gets a corner, and the
      // ones before it a continuous line.
      if (hasPrevious(item)) P->drawLine(x, R.top(), x, midY);
      if (hasNextSibling(item)) P->drawLine(x, midY, x, R.bottom());
      // Each ancestor with a later sibling passes its line through this row, one indentation
      // further left per level. The walk ends at the root or at the left edge of the area.
      int c = col - ind;
      for (QTreeWidgetItem* a = item->parent(); a && c >= R.left(); a = a->parent(), c -= ind)
        if (hasNextSibling(a)) P->drawLine(c + ind / 2, R.top(), c + ind / 2, R.bottom());
    }
    if (hasButton && col >= R.left()) {
      // A box with a minus (expanded) or a plus (collapsed).
      int x = col + ind / 2, half = 4;
      QRect box(x - half, midY - half, 2 * half, 2 * half);
      P->setPen(QPen(ink, 1, Qt::SolidLine));
      P->setBrush(RowSelect && selected ? palette().brush(cg, QPalette::Highlight) : palette().brush(QPalette::Base));
      P->drawRect(box);
      P->setPen(RowSelect && selected ? ink : palette().color(QPalette::Text));
      P->drawLine(x - 2, midY, x + 2, midY);
      if (!item->isExpanded()) P->drawLine(x, midY - 2, x, midY + 2);
    }
    P->restore();
  }
};

// Paints the selection of a tree view's items as the view's options ask.
class TTreeItemDelegate : public QStyledItemDelegate {
 public:
  explicit TTreeItemDelegate(TTreeViewWidget* Tree) : QStyledItemDelegate(Tree), FTree(Tree) {}
  void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyleOptionViewItem opt(Option);
    // The options handed in lack the item's text, icon and palette. They are filled in first, so
    // that the font and colour chosen by ApplyItemFont are not overwritten afterwards.
    initStyleOption(&opt, Index);
    ApplyItemFont(opt, Index);
    // The focus frame shows only while the tree has the focus.
    if (!FTree->hasFocus()) opt.state &= ~QStyle::State_HasFocus;
    bool selected = opt.state & QStyle::State_Selected;
    // Three ways to draw: unselected rows and whole-row selections go to the style as they are, a
    // hidden selection is drawn as a plain item, and otherwise only the label gets the highlight.
    if (!selected || (FTree->RowSelect && FTree->SelectionShown())) {
      if (selected) opt.palette.setCurrentColorGroup(FTree->SelectionGroup());
      QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
      style->drawControl(QStyle::CE_ItemViewItem, &opt, P, opt.widget);
      return;
    }
    // Not shown (no focus with HideSelection) or only behind the label.
    QStyleOptionViewItem plain(opt);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (!FTree->SelectionShown()) {
      style->drawControl(QStyle::CE_ItemViewItem, &plain, P, opt.widget);
      return;
    }
    // The style draws background and icon but no label; the text follows by hand on the highlight.
    // opt keeps its text, which the rectangle and the width below are measured from.
    plain.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, P, opt.widget);
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    // The highlight ends with the text: a label 50 pixels wide with a margin of 3 gets 56 pixels,
    // or less if the row has no more room.
    text.setWidth(std::min(text.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin));
    QPalette::ColorGroup cg = FTree->SelectionGroup();
    P->fillRect(text, opt.palette.brush(cg, QPalette::Highlight));
    P->setPen(opt.palette.color(cg, QPalette::HighlightedText));
    P->setFont(opt.font);
    P->drawText(text.adjusted(margin, 0, -margin, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), opt.text);
  }

 private:
  TTreeViewWidget* FTree;
  // The font the tree's custom-draw event chooses for the node.
  void ApplyItemFont(QStyleOptionViewItem& Opt, const QModelIndex& Index) const;
};

QTreeWidget* TreeOf(const TControl* c) { return qobject_cast<QTreeWidget*>(WidgetOf(c)); }
TTreeViewWidget* TreeWidgetOf(const TControl* c) { return dynamic_cast<TTreeViewWidget*>(WidgetOf(c)); }
// Null once Clear has detached the nodes from their items, so code that may run while nodes are
// being deleted must test it.
QTreeWidgetItem* ItemOf(const TTreeNode* n) { return static_cast<QTreeWidgetItem*>(n->Widget()); }

// The toolkit item of a tree node: it knows its node directly (a lookup per paint and per
// selection change, and no stored value per item to build). Its label is the node's text and
// its picture the one its level was given, asked for when the view needs them (only the rows
// that show are drawn), until a text or picture of its own is set on the item.
class TNodeItem : public QTreeWidgetItem {
 public:
  // A type number of its own lets NodeOfTreeItem turn away other items by comparing a number,
  // before the slower cast.
  static constexpr int kType = QTreeWidgetItem::UserType + 7;
  explicit TNodeItem(TTreeNode* ANode) : QTreeWidgetItem(kType), Node(ANode) {}
  QVariant data(int Column, int Role) const override;
  TTreeNode* Node;
  QIcon Picture;
};

// An item being destroyed (the view reports it as the previous current item while it goes) is
// no node item any more.
TTreeNode* NodeOfTreeItem(const QTreeWidgetItem* it) {
  if (!it || it->type() != TNodeItem::kType) return nullptr;
  // The type number is stored in the item and stays the same during destruction, but the cast
  // fails once the TNodeItem part is gone. That keeps Node from being read out of a half-destroyed
  // item.
  const auto* item = dynamic_cast<const TNodeItem*>(it);
  return item ? item->Node : nullptr;
}

void TTreeItemDelegate::ApplyItemFont(QStyleOptionViewItem& Opt, const QModelIndex& Index) const {
  TTreeNode* node = NodeOfTreeItem(FTree->itemFromIndex(Index));
  if (!node) return;
  TCustomTreeView* tv = node->TreeView();
  if (!tv || !tv->OnCustomDrawItem) return;
  TFont font;
  SafeCall(tv, [&] { tv->GetItemFont(node, &font); });
  QFont q = QFontFromTFont(&font);
  Opt.font = q;
  Opt.fontMetrics = QFontMetrics(q);
  // The text colour is replaced only when the handler chose another than the view's own. Otherwise
  // the palette keeps its colours, including those for a disabled view.
  if (font.Color() != tv->Font()->Color()) {
    TColorRef rgb = ColorToRGB(font.Color());
    Opt.palette.setColor(QPalette::Text, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  }
}
}  // namespace

struct TTreeAccess {
  static void SetItem(TTreeNode* n, QTreeWidgetItem* it) { n->FItem = it; }
  static const String& TextOf(const TTreeNode* n) { return n->FText; }
};

namespace {
QVariant TNodeItem::data(int Column, int Role) const {
  // A value stored on the item wins. Without one, the text comes from the node and the icon from
  // Picture, so a fresh node shows its label although nothing was stored. A null Node, set while
  // the node is being deleted, ends the lookup.
  QVariant own = QTreeWidgetItem::data(Column, Role);
  if (own.isValid() || Column != 0 || !Node) return own;
  if (Role == Qt::DisplayRole || Role == Qt::EditRole) return ToQ(TTreeAccess::TextOf(Node));
  if (Role == Qt::DecorationRole && !Picture.isNull()) return Picture;
  return own;
}
}  // namespace

namespace {
// Between BeginUpdate and EndUpdate a tree view draws each image of its list into an icon once
// (a fill adds thousands of nodes with a handful of images); the icons go at EndUpdate, so a
// list changed between fills is drawn again.
std::unordered_map<const TCustomTreeView*, std::unordered_map<Integer, QIcon>> GTreeIcons;

// The picture of image Index of the tree's list (none outside it or without a list); Cached
// while the tree's nodes are in an update.
QIcon TreeIcon(const TCustomTreeView* Tree, Integer Index, bool Cached) {
  // Indexes outside the list give an empty icon rather than an error, so -1 can serve as no image.
  TImageList* images = Tree->Images();
  if (!images || Index < 0 || Index >= images->Count()) return QIcon();
  if (!Cached) return ImageListIcon(images, Index);
  // Creates the tree's own table at its first image in an update. EndUpdate and the view's
  // destructor drop the table. With 1000 nodes sharing image 2, the image is drawn into an icon
  // once and found 999 times.
  auto& icons = GTreeIcons[Tree];
  auto found = icons.find(Index);
  if (found == icons.end()) found = icons.emplace(Index, ImageListIcon(images, Index)).first;
  return found->second;
}
}  // namespace

TTreeNode::TTreeNode(TTreeNodes* Owner, TTreeNode* Parent) : FOwner(Owner), FParent(Parent) {}

TTreeNode::~TTreeNode() {
  // The children go first, taken out of the list as a whole (each taking itself out of it
  // would cost a search and a shift per child).
  std::vector<TTreeNode*> children;
  // After the swap a child's own destructor finds an empty sibling list, so its removal from that
  // list costs nothing and can't disturb the loop below.
  children.swap(FChildren);
  for (TTreeNode* c : children) delete c;
  TCustomTreeView* tv = TreeView();
  // The handler is called with the node still in its list and holding its text and data, but with
  // its children already gone. A view being destroyed sends no event.
  if (tv && tv->OnDeletion && !tv->IsDestroying()) tv->OnDeletion(tv, this);
  auto& sib = FOwner->Siblings(FParent);
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  if (QTreeWidgetItem* it = ItemOf(this)) {
    // The link is cut first: the widget may still ask the item for its text while it is being
    // removed, and data then no longer turns to a node that is going away.
    static_cast<TNodeItem*>(it)->Node = nullptr;
    delete it;
  }
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner->Owner(); }

void TTreeNode::SetText(const String& V) {
  // Stored before the widget is told. The itemChanged signal that follows finds the item's text
  // equal to FText and returns, so a text set by the program doesn't run OnEdited.
  FText = V;
  if (QTreeWidgetItem* it = ItemOf(this)) it->setText(0, ToQ(V));
}

void TTreeNode::SetImageIndex(Integer V) {
  FImageIndex = V;
  TreeView()->ItemImagesChanged(this);
}

void TTreeNode::SetSelectedIndex(Integer V) {
  FSelectedIndex = V;
  TreeView()->ItemImagesChanged(this);
}

bool TTreeNode::HasChildren() const { return FHasChildren || !FChildren.empty(); }

void TTreeNode::SetHasChildren(bool V) {
  // Lets a node show its expand button before it has children. HasChildren answers true for the
  // flag or for real children, so clearing the flag doesn't hide children that exist.
  FHasChildren = V;
  if (QTreeWidgetItem* it = ItemOf(this))
    it->setChildIndicatorPolicy(V ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TTreeNode::Expanded() const {
  FOwner->AttachPending();
  QTreeWidgetItem* it = ItemOf(this);
  return it && it->isExpanded();
}

void TTreeNode::SetExpanded(bool V) {
  // The widget keeps the expanded state only for items that are in it. Roots added during an
  // update may still be outside and are put in first.
  FOwner->AttachPending();
  if (QTreeWidgetItem* it = ItemOf(this)) it->setExpanded(V);
}

void TTreeNode::Expand(bool Recurse) {
  // The node itself opens before its children, so children added by an OnExpanding handler are
  // included. The loop runs over a copy of the list, which such handlers may lengthen meanwhile.
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode* c : std::vector<TTreeNode*>(FChildren)) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  // Works from the leaves up: the children close while their parent is still open, and the node
  // itself closes last.
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Collapse(true);
  SetExpanded(false);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool V) {
  // Clearing works only on the node that is selected; for any other one the call changes nothing,
  // so it can't take away someone else's selection.
  if (V) TreeView()->SetSelected(this);
  else if (Selected()) TreeView()->SetSelected(nullptr);
}

TTreeNode* TTreeNode::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FChildren[static_cast<std::size_t>(Index)];
}

Integer TTreeNode::Level() const {
  Integer l = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++l;
  return l;
}

Integer TTreeNode::Index() const {
  // Searched anew at each call, as nodes don't store their place. Code that walks siblings by
  // index pays for a search at every step.
  const auto& sib = FOwner->Siblings(FParent);
  return static_cast<Integer>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Integer TTreeNode::AbsoluteIndex() const {
  // The place in the order of GetNext, parents before their children. In a tree with A holding B
  // and C, followed by D, the indexes are 0, 1, 2 and 3.
  Integer i = 0;
  for (TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++i)
    if (n == this) return i;
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& sib = FOwner->Siblings(FParent);
  Integer i = Index();
  return i + 1 < static_cast<Integer>(sib.size()) ? sib[i + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& sib = FOwner->Siblings(FParent);
  Integer i = Index();
  return i > 0 ? sib[i - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  // Goes to the first child, or else to the next sibling of the nearest ancestor that has one.
  // With A holding B and C, followed by D, the way is A, B, C, then up to A and on to D, and null
  // after D.
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

bool TTreeNode::IsVisible() const {
  // Asks whether all ancestors are expanded. The node may still be scrolled out of the window, and
  // a root is visible in this sense at once.
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->Expanded()) return false;
  return true;
}

void TTreeNode::MakeVisible() {
  FOwner->AttachPending();
  // Every ancestor has to be open before the scroll, because an item inside a closed branch has no
  // place to scroll to.
  for (TTreeNode* p = FParent; p; p = p->FParent) p->SetExpanded(true);
  if (QTreeWidget* tw = TreeOf(TreeView())) tw->scrollToItem(ItemOf(this));
}

void TTreeNode::Delete() { delete this; }

void TTreeNode::DeleteChildren() {
  // Loops over a copy, since each deleted child erases itself from FChildren.
  for (TTreeNode* c : std::vector<TTreeNode*>(FChildren)) delete c;
}

bool TTreeNode::EditText() {
  TCustomTreeView* tv = TreeView();
  if (tv->ReadOnly()) return false;
  bool allow = true;
  // The handler is asked here, before the editor opens. True means that the editor was requested;
  // the new text arrives later through the itemChanged signal.
  if (tv->OnEditing) tv->OnEditing(tv, this, allow);
  if (!allow) return false;
  QTreeWidget* tw = TreeOf(tv);
  if (!tw) return false;
  FOwner->AttachPending();
  tw->editItem(ItemOf(this), 0);
  return true;
}

TRect TTreeNode::DisplayRect(bool) const {
  FOwner->AttachPending();
  QTreeWidget* tw = TreeOf(TreeView());
  if (!tw || !ItemOf(this)) return {};
  QRect r = tw->visualItemRect(ItemOf(this));
  // The widget measures items from its viewport, inside the frame. The corner is mapped so that
  // the result counts from the control's own corner, the same origin that GetNodeAt takes.
  QPoint tl = tw->viewport()->mapTo(tw, r.topLeft());
  return Bounds(tl.x(), tl.y(), r.width(), r.height());
}

TTreeNodes::TTreeNodes(TCustomTreeView* Owner) : FOwner(Owner) {}

TTreeNodes::~TTreeNodes() { Clear(); }

TTreeNode* TTreeNodes::MakeNode(TTreeNode* Parent, String S, void* Ptr) {
  auto* n = new TTreeNode(this, Parent);
  n->FData = Ptr;
  // The item is created without a text of its own: TNodeItem::data reads the node's, which saves a
  // stored value per node. SetItem links the other direction, so node and item each know their
  // partner.
  auto* it = new TNodeItem(n);
  it->setFlags(it->flags() | Qt::ItemIsEditable);
  n->FText = std::move(S);
  TTreeAccess::SetItem(n, it);
  return n;
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, Integer Index, const String& S, void* Ptr) {
  TTreeNode* n = MakeNode(Parent, S, Ptr);
  QTreeWidgetItem* it = ItemOf(n);
  auto& sib = Siblings(Parent);
  // Out-of-range positions are pulled in: a negative one means first, one past the end means last.
  // The same number is then used for the node list and the widget, which must hold the siblings in
  // the same order.
  Index = std::clamp(Index, 0, static_cast<Integer>(sib.size()));
  sib.insert(sib.begin() + Index, n);
  QTreeWidget* tw = TreeOf(FOwner);
  FOwner->FUpdating = true;
  // A child goes straight into its parent's item, even when that branch is not in the widget yet.
  // Only roots wait during an update; they bring their subtrees along when AttachPending inserts
  // them.
  if (Parent) ItemOf(Parent)->insertChild(Index, it);
  else if (tw && FUpdateCount > 0) FPending = true;  // the widget takes it in AttachPending
  else if (tw) tw->insertTopLevelItem(Index, it);
  FOwner->FUpdating = false;
  // A new node has no image yet (its indexes are -1): nothing to draw until one is set.
  if (FOwner->FSortType == stText || FOwner->FSortType == stBoth) FOwner->AlphaSort();
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  // The sibling only names the level: the new node goes to the end of that level, not next to the
  // sibling. Null means the roots.
  TTreeNode* parent = Sibling ? Sibling->Parent() : nullptr;
  return InternalAdd(parent, static_cast<Integer>(Siblings(parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  return InternalAdd(Sibling ? Sibling->Parent() : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  return InternalAdd(Parent, static_cast<Integer>(Siblings(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) { return InternalAdd(Parent, 0, S, nullptr); }

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) { return InsertObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  // Without a sibling to stand before, the node goes to the end of the roots.
  if (!Sibling) return AddObject(nullptr, S, Ptr);
  return InternalAdd(Sibling->Parent(), Sibling->Index(), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildrenObject(TTreeNode* Parent, std::vector<String> Texts, void* Ptr, Integer Image) {
  if (Texts.empty()) return nullptr;
  auto& sib = Siblings(Parent);
  // The place of the first new node. The list is extended in one step after it, and the pointer
  // returned at the end is read from this place.
  const std::size_t first = sib.size();
  sib.reserve(first + Texts.size());
  // New nodes are not selected: the picture is the image's for all of them.
  const QIcon icon = TreeIcon(FOwner, Image, FUpdateCount > 0);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(Texts.size()));
  for (String& text : Texts) {
    TTreeNode* n = MakeNode(Parent, std::move(text), Ptr);
    // All three indexes are written directly. SetImageIndex would fetch the icon again for each
    // node, while here one icon serves them all.
    n->FImageIndex = n->FSelectedIndex = n->FStateIndex = Image;
    auto* it = static_cast<TNodeItem*>(ItemOf(n));
    it->Picture = icon;
    sib.push_back(n);
    items.append(it);
  }
  QTreeWidget* tw = TreeOf(FOwner);
  // The earlier value is put back afterwards instead of false, so a call made inside another
  // update doesn't end that one's silence.
  const bool was = FOwner->FUpdating;
  FOwner->FUpdating = true;
  if (Parent) ItemOf(Parent)->insertChildren(ItemOf(Parent)->childCount(), items);
  else if (tw && FUpdateCount > 0) FPending = true;  // the widget takes them in AttachPending
  else if (tw) tw->insertTopLevelItems(tw->topLevelItemCount(), items);
  FOwner->FUpdating = was;
  // Read before the sort, which may move the node away from this place in the list.
  TTreeNode* firstNode = sib[first];
  if (FOwner->FSortType == stText || FOwner->FSortType == stBoth) FOwner->AlphaSort();
  return firstNode;
}

void TTreeNodes::Delete(TTreeNode* Node) { delete Node; }

void TTreeNodes::Clear() {
  QTreeWidget* tw = TreeOf(FOwner);
  if (tw && !FRoots.empty()) {
    // The widget's items go in one step (removing them one by one costs the model a pass over
    // its indexes per item); the selection is dropped first, through the change events. Roots
    // still off the widget go with their subtrees.
    if (tw->currentItem()) tw->setCurrentItem(nullptr);
    std::vector<QTreeWidgetItem*> offWidget;
    // Visits every node with a stack, roots and children pushed in reverse so they come off in
    // order. Each node lets go of its item, otherwise its destructor would delete an item that the
    // widget has already deleted.
    std::vector<TTreeNode*> stack(FRoots.rbegin(), FRoots.rend());
    while (!stack.empty()) {
      TTreeNode* n = stack.back();
      stack.pop_back();
      QTreeWidgetItem* it = ItemOf(n);
      // Roots that never reached the widget are not covered by tw->clear() and are deleted
      // separately. Their children need no entry, as an item deletes its own children.
      if (it && !n->FParent && !it->treeWidget()) offWidget.push_back(it);
      TTreeAccess::SetItem(n, nullptr);
      stack.insert(stack.end(), n->FChildren.rbegin(), n->FChildren.rend());
    }
    FPending = false;
    const bool was = FOwner->FUpdating;
    FOwner->FUpdating = true;
    tw->clear();
    FOwner->FUpdating = was;
    for (QTreeWidgetItem* it : offWidget) delete it;
  }
  // The nodes go last, after their items. The list is emptied first, so each root's search for
  // itself among its siblings ends at once.
  std::vector<TTreeNode*> roots;
  roots.swap(FRoots);
  for (TTreeNode* n : roots) delete n;
}

void TTreeNodes::AttachPending() {
  if (!FPending) return;
  // Cleared at the start, so a call made again from inside the insertion finds nothing left to do.
  FPending = false;
  QTreeWidget* tw = TreeOf(FOwner);
  if (!tw) return;
  const bool was = FOwner->FUpdating;
  FOwner->FUpdating = true;
  // Each run of roots off the widget goes in as one insertion; the roots before a run are in
  // the widget already, so a root's place there is its place in the list.
  for (std::size_t i = 0; i < FRoots.size();) {
    QTreeWidgetItem* it = ItemOf(FRoots[i]);
    if (!it || it->treeWidget()) {
      ++i;
      continue;
    }
    // Example: with A, B and E in the widget and C, D waiting between them, the run starts at 2.
    // Inserting both at position 2 moves E to 4, which is its place in FRoots.
    const std::size_t first = i;
    QList<QTreeWidgetItem*> run;
    for (; i < FRoots.size() && ItemOf(FRoots[i]) && !ItemOf(FRoots[i])->treeWidget(); ++i)
      run.append(ItemOf(FRoots[i]));
    tw->insertTopLevelItems(static_cast<int>(first), run);
  }
  FOwner->FUpdating = was;
}

Integer TTreeNodes::Count() const {
  // Counts by walking the whole tree, as no total is kept. Item(Index) walks as well, so a loop
  // over all indexes takes time growing with the square of the number of nodes.
  Integer c = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++c;
  return c;
}

TTreeNode* TTreeNodes::Item(Integer Index) const {
  Integer i = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == Index) return n;
  ListIndexError(Index);
}

void TTreeNodes::BeginUpdate() {
  // Updates nest: the first BeginUpdate stops the widget's painting, later ones only raise the
  // count. While it is above zero, new roots stay outside the widget.
  if (FUpdateCount++ == 0)
    if (QTreeWidget* tw = TreeOf(FOwner)) tw->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored. At the last one the waiting roots go in before
  // painting is allowed again, so the filled tree is drawn once.
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    AttachPending();
    GTreeIcons.erase(FOwner);
    if (QTreeWidget* tw = TreeOf(FOwner)) tw->setUpdatesEnabled(true);
  }
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* tw = new TTreeViewWidget;
  tw->setItemDelegate(new TTreeItemDelegate(tw));
  tw->setHeaderHidden(true);
  tw->setColumnCount(1);
  tw->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  TControlAccess::Attach(this, tw, false);
  // Mouse events of a scrolling view arrive at its viewport, not at the outer widget, so the
  // bridge has to listen there too.
  FBridge->InstallOn(tw->viewport());
  FItems = std::make_unique<TTreeNodes>(this);
  THandle32 h = Handle();
  QObject::connect(tw, &QTreeWidget::currentItemChanged, tw, [h](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
    auto* t = ObjectAs<TCustomTreeView>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] {
      TTreeNode* n = t->NodeOfItem(cur);
      bool allow = true;
      if (t->OnChanging) {
        // The selection moves only when the handler allows it: until then Selected is the
        // node being left (a handler stores what belongs to it).
        struct TLeaving {
          TCustomTreeView* Tree;
          TLeaving(TCustomTreeView* T, QTreeWidgetItem* Prev) : Tree(T) {
            // While the handler runs, Selected answers with this item instead of the widget's
            // current one. The destructor resets both fields even if the handler throws.
            Tree->FLeaving = Prev;
            Tree->FInChanging = true;
          }
          ~TLeaving() {
            Tree->FInChanging = false;
            Tree->FLeaving = nullptr;
          }
        } leaving(t, prev);
        t->OnChanging(t, n, allow);
      }
      if (!allow) {
        // The widget has already moved its current item, so a refusal moves it back. FUpdating
        // keeps that step from running the events a second time.
        t->FUpdating = true;
        TreeOf(t)->setCurrentItem(prev);
        t->FUpdating = false;
        return;
      }
      // A node can have one picture for selected and one for not, so both the node gained and the
      // node left are looked at again.
      if (n) t->ItemImagesChanged(n);
      if (TTreeNode* p = t->NodeOfItem(prev)) t->ItemImagesChanged(p);
      if (t->OnChange) t->OnChange(t, n);
    });
  });
  // Expanding and collapsing ask first (OnExpanding, OnCollapsing) and are undone when refused.
  auto expansionChanged = [h](QTreeWidgetItem* it, bool expanded) {
    auto* t = ObjectAs<TCustomTreeView>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] {
      TTreeNode* n = t->NodeOfItem(it);
      if (!n) return;
      bool allow = true;
      // The widget reports an expansion after it has happened, so the question comes late and a
      // refusal is carried out by reversing the state with the events silenced.
      const TTVExpandingEvent& asking = expanded ? t->OnExpanding : t->OnCollapsing;
      if (asking) asking(t, n, allow);
      if (!allow) {
        t->FUpdating = true;
        it->setExpanded(!expanded);
        t->FUpdating = false;
        return;
      }
      const TTVExpandedEvent& done = expanded ? t->OnExpanded : t->OnCollapsed;
      if (done) done(t, n);
    });
  };
  QObject::connect(tw, &QTreeWidget::itemExpanded, tw,
                   [expansionChanged](QTreeWidgetItem* it) { expansionChanged(it, true); });
  QObject::connect(tw, &QTreeWidget::itemCollapsed, tw,
                   [expansionChanged](QTreeWidgetItem* it) { expansionChanged(it, false); });
  QObject::connect(tw, &QTreeWidget::itemChanged, tw, [h](QTreeWidgetItem* it, int) {
    auto* t = ObjectAs<TCustomTreeView>(TObject::FromHandle(h));
    if (!t || t->FUpdating) return;
    SafeCall(t, [&] {
      TTreeNode* n = t->NodeOfItem(it);
      if (!n) return;
      String s = FromQ(it->text(0));
      // The signal also comes for changes of other item data. A text equal to the node's means
      // that nobody edited the label.
      if (s == n->FText) return;
      if (t->OnEdited) t->OnEdited(t, n, s);
      n->FText = s;
      // OnEdited may have changed s, so the final text goes back to the item. The flag is needed
      // because writing it raises this same signal again.
      t->FUpdating = true;
      it->setText(0, ToQ(s));
      t->FUpdating = false;
    });
  });
  FColor = clWindow;
  FTabStop = true;
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
  FDestroying = true;
  // The nodes are deleted here, while the widget and the control's other members still exist,
  // because their destructors use both.
  FItems.reset();
  // The table is keyed by the view's address, which a later view could receive; a leftover entry
  // would give that one the wrong icons.
  GTreeIcons.erase(this);
}

TTreeNode* TCustomTreeView::NodeOfItem(void* Item) const { return NodeOfTreeItem(static_cast<QTreeWidgetItem*>(Item)); }

void TCustomTreeView::ItemImagesChanged(TTreeNode* Node) {
  QTreeWidgetItem* it = ItemOf(Node);
  if (!it || !FImages) return;
  // The selection is asked only when it would change the picture (a fill gives most nodes the
  // same image and selected image).
  Integer idx = Node->FImageIndex;
  // Example: with image 2 and selected image 3, the node shows 3 while selected and 2 otherwise. A
  // selected index of -1 leaves the normal image in both cases.
  if (Node->FSelectedIndex >= 0 && Node->FSelectedIndex != idx && Node->Selected()) idx = Node->FSelectedIndex;
  bool was = FUpdating;
  FUpdating = true;
  const QIcon icon = TreeIcon(this, idx, FItems && FItems->FUpdateCount > 0);
  // The same icon again (a node given its image, selected image and state image in turn)
  // leaves the item alone: each change costs the model a notification.
  const QIcon old = it->icon(0);
  // The cache key tells whether two icons are the same one. Within an update the icons come from
  // the table, so equal images give equal keys and the item is not touched again.
  if (old.isNull() != icon.isNull() || (!icon.isNull() && old.cacheKey() != icon.cacheKey())) it->setIcon(0, icon);
  FUpdating = was;
}

TTreeNode* TCustomTreeView::Selected() const {
  // During OnChanging the widget's current item is already the new one, so the node being left is
  // taken from FLeaving.
  if (FInChanging) return NodeOfItem(FLeaving);
  QTreeWidget* tw = TreeOf(this);
  return tw ? NodeOfItem(tw->currentItem()) : nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* V) {
  QTreeWidget* tw = TreeOf(this);
  if (!tw) return;
  FItems->AttachPending();
  // A null V becomes a null item, which clears the current node. Waiting roots were attached just
  // before, as the widget can't select an item it does not hold.
  QTreeWidgetItem* item = V ? ItemOf(V) : nullptr;
  // The current node shown as the only selected one stays: selecting it again would change
  // nothing (and run no events).
  if (item && tw->currentItem() == item) {
    // A tree that selects one whole row at a time has no other row selected beside it.
    if (tw->selectionMode() == QAbstractItemView::SingleSelection &&
        tw->selectionBehavior() == QAbstractItemView::SelectRows) {
      if (item->isSelected()) return;
    } else {
      const QModelIndex cur = tw->currentIndex();
      const QItemSelection row(cur.siblingAtColumn(0), cur.siblingAtColumn(std::max(tw->columnCount() - 1, 0)));
      // With other selection modes the current row may have company, so the whole selection is
      // compared with the single row before the call is skipped.
      if (tw->selectionModel()->selection() == row) return;
    }
  }
  // The program's selection runs OnChanging and OnChange as the user's does.
  tw->setCurrentItem(item);
}

void TCustomTreeView::SetImages(TImageList* V) {
  FImages = V;
  // Changing the list gives each node a new picture. The tree is walked with a stack of its own
  // rather than by recursion, so a deep tree needs no deep calls.
  std::vector<TTreeNode*> stack(FItems->FRoots.rbegin(), FItems->FRoots.rend());
  while (!stack.empty()) {
    TTreeNode* n = stack.back();
    stack.pop_back();
    ItemImagesChanged(n);
    stack.insert(stack.end(), n->FChildren.rbegin(), n->FChildren.rend());
  }
}

void TCustomTreeView::SetReadOnly(bool V) {
  FReadOnly = V;
  if (QTreeWidget* tw = TreeOf(this))
    tw->setEditTriggers(V ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void TCustomTreeView::ApplyViewOptions() {
  TTreeViewWidget* tw = TreeWidgetOf(this);
  if (!tw) return;
  tw->ShowLines = FShowLines;
  tw->ShowButtons = FShowButtons;
  tw->RowSelect = FRowSelect;
  tw->HideSelection = FHideSelection;
  // The options only matter when painting, so copying them and repainting the viewport is enough;
  // the items themselves stay as they are.
  tw->viewport()->update();
}

void TCustomTreeView::SetHideSelection(bool V) {
  FHideSelection = V;
  ApplyViewOptions();
}

void TCustomTreeView::SetShowLines(bool V) {
  FShowLines = V;
  ApplyViewOptions();
}

void TCustomTreeView::SetShowButtons(bool V) {
  FShowButtons = V;
  ApplyViewOptions();
}

void TCustomTreeView::SetRowSelect(bool V) {
  FRowSelect = V;
  ApplyViewOptions();
}

void TCustomTreeView::SetShowRoot(bool V) {
  FShowRoot = V;
  if (QTreeWidget* tw = TreeOf(this)) tw->setRootIsDecorated(V);
}

void TCustomTreeView::SetSortType(TTreeSortType V) {
  FSortType = V;
  if (V == stText || V == stBoth) AlphaSort();
}

void TCustomTreeView::AlphaSort() {
  // The widget's order and the node lists are sorted one after the other. Both are needed, because
  // InternalAdd uses a position from the node list as the position in the widget.
  if (QTreeWidget* tw = TreeOf(this)) {
    FItems->AttachPending();
    FUpdating = true;
    tw->sortItems(0, Qt::AscendingOrder);
    FUpdating = false;
  }
  // Keep the node lists in the widget's order.
  std::function<void(std::vector<TTreeNode*>&)> sortList = [&](std::vector<TTreeNode*>& v) {
    // Stable, so nodes whose texts compare equal keep the order they had. The function then calls
    // itself for the children of each node, which sorts every level.
    std::stable_sort(v.begin(), v.end(), [](TTreeNode* a, TTreeNode* b) { return CompareText(a->FText, b->FText) < 0; });
    for (TTreeNode* n : v) sortList(n->FChildren);
  };
  sortList(FItems->FRoots);
}

bool TCustomTreeView::IsEditing() const {
  QTreeWidget* tw = TreeOf(this);
  QWidget* f = QApplication::focusWidget();
  // An open label editor is a line edit somewhere inside the tree. It counts only while it has the
  // focus, as the tree is asked about the focused widget.
  return tw && f && tw->isAncestorOf(f) && qobject_cast<QLineEdit*>(f);
}

TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) const {
  QTreeWidget* tw = TreeOf(this);
  if (!tw) return nullptr;
  FItems->AttachPending();
  // X and Y count from the control's corner, while the widget looks items up from its viewport, so
  // the point is mapped first. A place without an item gives null.
  return NodeOfItem(tw->itemAt(tw->viewport()->mapFrom(tw, QPoint(X, Y))));
}

TTreeNode* TCustomTreeView::TopItem() const {
  QTreeWidget* tw = TreeOf(this);
  if (!tw) return nullptr;
  FItems->AttachPending();
  // The probe point lies two pixels inside the viewport and already counts from its corner, so
  // unlike in GetNodeAt nothing has to be mapped.
  return NodeOfItem(tw->itemAt(2, 2));
}

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
  QTreeWidget* tw = TreeOf(this);
  if (!tw || !Node) return;
  FItems->AttachPending();
  QTreeWidgetItem* item = ItemOf(Node);
  // A node shown at the top already, the view not scrolled sideways, stays: its parents are
  // expanded and scrolling to it would move nothing.
  const QRect r = item ? tw->visualItemRect(item) : QRect();
  // An item inside a closed branch has an empty rectangle, so the test of the height sends it on
  // to the loop that opens its parents.
  if (r.height() > 0 && r.top() == 0 && tw->horizontalScrollBar()->value() == 0) return;
  for (TTreeNode* p = Node->Parent(); p; p = p->Parent()) p->SetExpanded(true);
  tw->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

Integer TCustomTreeView::Indent() const {
  QTreeWidget* tw = TreeOf(this);
  return tw ? tw->indentation() : 0;
}

void TCustomTreeView::SetIndent(Integer V) {
  if (QTreeWidget* tw = TreeOf(this)) tw->setIndentation(std::max(0, V));
}

void TCustomTreeView::GetItemFont(TTreeNode* Node, TFont* Font) {
  // The handler starts from the view's own font and changes what it wants. The font belongs to the
  // caller, so what one node's handler does can't carry over to the next.
  Font->Assign(this->Font());
  if (!OnCustomDrawItem || !Node) return;
  bool defaultDraw = true;
  OnCustomDrawItem(this, Node, Font, defaultDraw);
}

void TCustomTreeView::FullExpand() {
  // With nobody to ask or tell, the widget expands everything in one step, without its
  // expansion signal per node.
  if (!OnExpanding && !OnExpanded)
    if (QTreeWidget* tw = TreeOf(this)) {
      FItems->AttachPending();
      // Holds back the widget's signals for the one big step; they are let through again when this
      // object goes out of scope at the return.
      const QSignalBlocker quiet(tw);
      tw->expandAll();
      return;
    }
  // With handlers present each node is expanded by itself, so each can be asked and told. The copy
  // of the roots allows a handler to add more.
  for (TTreeNode* n : std::vector<TTreeNode*>(FItems->FRoots)) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n : FItems->FRoots) n->Collapse(true);
}

// ---------------------------------------------------------------------------------------------
// List view: one item model shown by a tree view (report) or a list view (icons, list)
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TListColumn, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TListColumns, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TListItem, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TListItems, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TCustomListView, TWinControl)
FENWIC_IMPLEMENT_CREATABLE(TListView, TCustomListView)

namespace {
struct TListViewWidgets {
  QStackedWidget* Stack;
  QTreeWidget* Report;
  QListWidget* Icons;
};
// The page numbers depend on the order in which the constructor adds the widgets: 0 is the report,
// 1 the icon view. All three pointers are null together when there is no stack, so callers test
// just one of them.
TListViewWidgets LV(const TControl* c) {
  auto* s = qobject_cast<QStackedWidget*>(WidgetOf(c));
  if (!s) return {nullptr, nullptr, nullptr};
  return {s, qobject_cast<QTreeWidget*>(s->widget(0)), qobject_cast<QListWidget*>(s->widget(1))};
}
}  // namespace

void TListColumn::SetCaption(const String& V) {
  FCaption = V;
  FOwner->Changed();
}
void TListColumn::SetWidth(Integer V) {
  FWidth = V;
  FOwner->Changed();
}
void TListColumn::SetAlignment(TAlignment V) {
  FAlignment = V;
  FOwner->Changed();
}
Integer TListColumn::Index() const {
  auto& v = FOwner->FColumns;
  return static_cast<Integer>(std::find(v.begin(), v.end(), this) - v.begin());
}

TListColumns::~TListColumns() {
  for (TListColumn* c : FColumns) delete c;
}
TListColumn* TListColumns::Add() {
  auto* c = new TListColumn(this);
  FColumns.push_back(c);
  Changed();
  return c;
}
TListColumn* TListColumns::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FColumns[static_cast<std::size_t>(Index)];
}
void TListColumns::Delete(Integer Index) {
  // Items raises the error for a bad index, so the erase below runs with a valid one. The column
  // is out of the list before Changed rebuilds the view from it.
  TListColumn* c = Items(Index);
  FColumns.erase(FColumns.begin() + Index);
  delete c;
  Changed();
}
void TListColumns::Clear() {
  for (TListColumn* c : FColumns) delete c;
  FColumns.clear();
  Changed();
}
void TListColumns::Changed() {
  // Each change to a column rebuilds all columns and, through RebuildColumns, all rows. Setting
  // caption, width and alignment one by one therefore costs three rebuilds.
  if (FOwner) FOwner->RebuildColumns();
}

TListItem::TListItem(TListItems* Owner) : FOwner(Owner) {
  auto* sub = new TControlStrings;
  // A change to the sub-items redraws the item's row. The destructor unhooks the callback, since
  // the string list is destroyed after the destructor's body has run.
  sub->OnChanged = [this] { Update(); };
  FSubItems.reset(sub);
}

TListItem::~TListItem() { static_cast<TControlStrings*>(FSubItems.get())->OnChanged = nullptr; }

void TListItem::SetCaption(const String& V) {
  FCaption = V;
  Update();
}
void TListItem::SetImageIndex(Integer V) {
  FImageIndex = V;
  Update();
}
void TListItem::SetChecked(bool V) {
  FChecked = V;
  Update();
}
Integer TListItem::Index() const { return FOwner->IndexOf(this); }
void TListItem::Delete() { FOwner->Delete(Index()); }
void TListItem::Update() {
  // Refreshes one row in place. An item not yet in the list, or added during an update and without
  // a row so far, is passed over by UpdateRow and gets its texts at the next rebuild.
  if (FOwner && FOwner->FOwner) FOwner->FOwner->UpdateRow(this);
}
bool TListItem::Selected() const {
  // The report rows hold the selection in all view styles; the icon view copies its own selection
  // into them. That is why the report is asked even while it is hidden.
  auto w = LV(FOwner->FOwner);
  Integer i = Index();
  if (!w.Report || i < 0) return false;
  if (auto* it = w.Report->topLevelItem(i)) return it->isSelected();
  return false;
}
void TListItem::SetSelected(bool V) {
  TCustomListView* lv = FOwner->FOwner;
  auto w = LV(lv);
  Integer i = Index();
  if (!w.Report || i < 0) return;
  // With single selection, making the row current also selects it and releases the one before.
  // With multiple selection only this row's mark changes.
  if (V && !lv->MultiSelect()) {
    w.Report->setCurrentItem(w.Report->topLevelItem(i));
  } else {
    w.Report->topLevelItem(i)->setSelected(V);
  }
}
void TListItem::MakeVisible(bool) {
  auto w = LV(FOwner->FOwner);
  Integer i = Index();
  // Both views scroll, the hidden one too, so the item is also in sight after a change of the view
  // style.
  if (w.Report && i >= 0) w.Report->scrollToItem(w.Report->topLevelItem(i));
  if (w.Icons && i >= 0 && i < w.Icons->count()) w.Icons->scrollToItem(w.Icons->item(i));
}

TListItems::~TListItems() {
  for (TListItem* it : FItems) delete it;
}
TListItem* TListItems::Add() { return AddItem(nullptr, -1); }
TListItem* TListItems::Insert(Integer Index) { return AddItem(nullptr, Index); }
TListItem* TListItems::AddItem(TListItem* Item, Integer Index) {
  if (!Item) Item = new TListItem(this);
  // -1, as Add passes it, and any other position outside the list mean the end.
  if (Index < 0 || Index > Count()) Index = Count();
  FItems.insert(FItems.begin() + Index, Item);
  // Between BeginUpdate and EndUpdate the rows are left as they are, and the last EndUpdate
  // rebuilds them once. Until then items and rows can differ in number, which the code reading
  // rows has to allow for.
  if (FUpdateCount == 0 && FOwner) FOwner->RebuildRows();
  return Item;
}
void TListItems::Delete(Integer Index) {
  TListItem* it = Item(Index);
  FItems.erase(FItems.begin() + Index);
  // Forgotten before the delete: SelectionChanged and RebuildRows use this pointer later and would
  // otherwise meet a deleted item.
  if (FOwner && FOwner->FLastSelected == it) FOwner->FLastSelected = nullptr;
  delete it;
  if (FUpdateCount == 0 && FOwner) FOwner->RebuildRows();
}
void TListItems::Clear() {
  for (TListItem* it : FItems) delete it;
  FItems.clear();
  if (FOwner) FOwner->FLastSelected = nullptr;
  if (FUpdateCount == 0 && FOwner) FOwner->RebuildRows();
}
TListItem* TListItems::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}
Integer TListItems::IndexOf(const TListItem* Item) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<Integer>(i);
  return -1;
}
void TListItems::BeginUpdate() { ++FUpdateCount; }
void TListItems::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner) FOwner->RebuildRows();
}

namespace {
// Edits an item's caption in place (the first column only); the list view decides whether
// editing may start and what the new caption is.
class TListCaptionDelegate : public QStyledItemDelegate {
 public:
  TListCaptionDelegate(THandle32 View, QObject* Parent) : QStyledItemDelegate(Parent), FView(View) {}
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(FView));
    if (!lv || Index.column() != 0 || Index.row() >= lv->Items()->Count()) return nullptr;
    // Starts as false, so an editor opens only after CanEdit has been reached and has agreed.
    bool allow = false;
    SafeCall(lv, [&] { allow = lv->CanEdit(lv->Items()->Item(Index.row())); });
    return allow ? QStyledItemDelegate::createEditor(Parent, Option, Index) : nullptr;
  }
  // In the report view the selection covers the whole row (RowSelect) or the caption column
  // only, disappears while the view has no focus (HideSelection), and GridLines draws the
  // cell borders.
  void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(FView));
    // One delegate class serves both views, and its parent tells them apart: under the icon view
    // this cast gives null and the standard painting is used.
    auto* report = qobject_cast<QTreeWidget*>(parent());
    if (!lv || !report) {
      QStyledItemDelegate::paint(P, Option, Index);
      return;
    }
    QStyleOptionViewItem opt(Option);
    QWidget* stack = report->parentWidget();
    // The focus may be on the stack, on the report or on an editor inside it. Each of these counts
    // as the view having it, so the selection doesn't vanish during an edit.
    bool focused = (stack && stack->hasFocus()) || report->hasFocus() || report->isAncestorOf(QApplication::focusWidget());
    bool shown = focused || !lv->HideSelection();
    if (!shown || (!lv->RowSelect() && Index.column() > 0)) opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (!focused) opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(P, opt, Index);
    if (lv->GridLines()) {
      P->save();
      P->setPen(opt.palette.color(QPalette::Mid));
      // Each cell draws its bottom and right edges only. The neighbours supply the other two, so
      // no line is drawn twice.
      const QRect& r = Option.rect;
      P->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
      P->drawLine(r.right(), r.top(), r.right(), r.bottom());
      P->restore();
    }
  }
  void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const override {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(FView));
    auto* edit = qobject_cast<QLineEdit*>(Editor);
    if (!lv || !edit || Index.row() >= lv->Items()->Count()) return;
    String text = FromQ(edit->text());
    TListItem* item = lv->Items()->Item(Index.row());
    // The text isn't written into the model here. CaptionEdited lets OnEdited change it and then
    // sets the item's caption, which updates the row in both views.
    SafeCall(lv, [&] { lv->CaptionEdited(item, text); });
  }

 private:
  THandle32 FView;
};
}  // namespace

struct TListViewAccess {
  static void SelectionChanged(TCustomListView* lv) {
    if (lv->FUpdating) return;
    TListItem* cur = lv->Selected();
    // Several signals can report the same selection, the mirrored icon view among them; comparing
    // with the last known item lets only real changes through.
    if (cur == lv->FLastSelected) return;
    TListItem* old = lv->FLastSelected;
    // Stored before the handlers run, so a handler that selects something else is measured against
    // the new state. The item left is reported first, then the one gained, then OnChange.
    lv->FLastSelected = cur;
    if (old && lv->OnSelectItem) lv->OnSelectItem(lv, old, false);
    if (cur && lv->OnSelectItem) lv->OnSelectItem(lv, cur, true);
    if (lv->OnChange && cur) lv->OnChange(lv, cur, ctState);
  }
};

TCustomListView::TCustomListView(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* stack = new QStackedWidget;
  auto* report = new QTreeWidget;
  report->setRootIsDecorated(false);
  report->setSelectionMode(QAbstractItemView::SingleSelection);
  report->setUniformRowHeights(true);
  auto* icons = new QListWidget;
  icons->setViewMode(QListView::IconMode);
  icons->setResizeMode(QListView::Adjust);
  // The order fixes the page numbers that LV, SetViewStyle and EditCaption rely on: report first,
  // icons second.
  stack->addWidget(report);
  stack->addWidget(icons);
  // The focus goes to the view shown, which takes the keys (the arrows choose an item).
  stack->setFocusProxy(report);
  TControlAccess::Attach(this, stack, false);
  FBridge->InstallOn(report);
  FBridge->InstallOn(report->viewport());
  FBridge->InstallOn(icons);
  FBridge->InstallOn(icons->viewport());
  FItems = std::make_unique<TListItems>(this);
  FColumns = std::make_unique<TListColumns>(this);
  THandle32 h = Handle();
  auto changed = [h] {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(h));
    if (lv) SafeCall(lv, [&] { TListViewAccess::SelectionChanged(lv); });
  };
  QObject::connect(report, &QTreeWidget::itemSelectionChanged, report, changed);
  QObject::connect(icons, &QListWidget::itemSelectionChanged, icons, [h, icons, report] {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(h));
    if (!lv || lv->FUpdating) return;
    // The icon view's selection is mirrored into the report rows, which hold the state.
    report->blockSignals(true);
    // The mirrored selection is built in several steps with the report's signals blocked, so
    // handlers see one change at the end and not each row on its own.
    report->clearSelection();
    for (QListWidgetItem* it : icons->selectedItems()) {
      int row = icons->row(it);
      if (auto* r = report->topLevelItem(row)) r->setSelected(true);
    }
    // NoUpdate moves the report's current row without touching the selection just copied.
    if (icons->currentItem()) report->setCurrentItem(report->topLevelItem(icons->row(icons->currentItem())), 0, QItemSelectionModel::NoUpdate);
    report->blockSignals(false);
    SafeCall(lv, [&] { TListViewAccess::SelectionChanged(lv); });
  });
  report->setItemDelegate(new TListCaptionDelegate(h, report));
  icons->setItemDelegate(new TListCaptionDelegate(h, icons));
  QObject::connect(report->header(), &QHeaderView::sectionClicked, report, [h](int section) {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(h));
    if (lv && lv->OnColumnClick && section < lv->Columns()->Count())
      SafeCall(lv, [&] { lv->OnColumnClick(lv, lv->Columns()->Items(section)); });
  });
  QObject::connect(report, &QTreeWidget::itemChanged, report, [h](QTreeWidgetItem* it, int) {
    auto* lv = ObjectAs<TCustomListView>(TObject::FromHandle(h));
    if (!lv || lv->FUpdating || !lv->Checkboxes()) return;
    auto w = LV(lv);
    int row = w.Report->indexOfTopLevelItem(it);
    // The flag is set directly. SetChecked would write the whole row back into the widget the user
    // has just clicked.
    if (row >= 0 && row < lv->Items()->Count()) lv->Items()->Item(row)->FChecked = it->checkState(0) == Qt::Checked;
  });
  FColor = clWindow;
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetReadOnly(false);
  SetViewStyle(vsIcon);
}

bool TCustomListView::CanEdit(TListItem* Item) {
  if (FReadOnly || !Item) return false;
  // The read-only state is decided before the handler is asked, so OnEditing isn't called for a
  // view that can't be edited. Without a handler, editing is allowed.
  bool allow = true;
  if (OnEditing) OnEditing(this, Item, allow);
  return allow;
}

void TCustomListView::CaptionEdited(TListItem* Item, const String& Text) {
  String s = Text;
  if (OnEdited) OnEdited(this, Item, s);
  // The handler may have deleted the item.
  if (FItems && FItems->IndexOf(Item) >= 0) Item->SetCaption(s);
}

void TCustomListView::SetReadOnly(bool V) {
  FReadOnly = V;
  auto w = LV(this);
  if (!w.Report) return;
  // The triggers cover the user's ways into the editor: the edit key and a click on a selected
  // item. Both views get the same, as either may be on show.
  auto triggers = V ? QAbstractItemView::NoEditTriggers : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
  w.Report->setEditTriggers(triggers);
  w.Icons->setEditTriggers(triggers);
}

bool TCustomListView::IsEditing() const {
  auto w = LV(this);
  QWidget* f = QApplication::focusWidget();
  return w.Stack && f && w.Stack->isAncestorOf(f) && qobject_cast<QLineEdit*>(f);
}

bool TListItem::EditCaption() {
  TCustomListView* lv = FOwner ? FOwner->FOwner : nullptr;
  Integer i = Index();
  // CanEdit runs the OnEditing handler here, so a refusal ends the call before any editor is
  // created.
  if (!lv || i < 0 || !lv->CanEdit(this)) return false;
  auto w = LV(lv);
  if (!w.Stack) return false;
  // OnEditing has answered: the delegate asks again, so skip the event this once.
  TLVEditingEvent editing = std::move(lv->OnEditing);
  // Emptied explicitly, since a moved-from event need not be empty. The handler is put back below,
  // once the delegate has asked its own question.
  lv->OnEditing = nullptr;
  if (w.Stack->currentIndex() == 0) w.Report->editItem(w.Report->topLevelItem(i), 0);
  else w.Icons->editItem(w.Icons->item(i));
  lv->OnEditing = std::move(editing);
  // Answers from what happened, not from what was asked: true means that an editor in the view now
  // has the focus.
  return lv->IsEditing();
}

TCustomListView::~TCustomListView() {
  FDestroying = true;
  // Silences the signal handlers while items and columns are destroyed, so none of them looks at a
  // list that is half gone.
  FUpdating = true;
  FItems.reset();
  FColumns.reset();
}

void TCustomListView::RebuildColumns() {
  auto w = LV(this);
  if (!w.Report || !FColumns) return;
  // The report needs at least one column, as captions and icons live in column 0 even when the
  // program has defined none.
  Integer n = std::max<Integer>(1, FColumns->Count());
  w.Report->setColumnCount(n);
  QStringList labels;
  for (Integer i = 0; i < FColumns->Count(); ++i) {
    TListColumn* c = FColumns->Items(i);
    labels << ToQ(c->Caption());
    w.Report->setColumnWidth(i, c->Width());
  }
  w.Report->setHeaderLabels(labels);
  // Rows are filled for a given number of columns, so new columns would stay empty without filling
  // them again.
  RebuildRows();
}

namespace {
void FillRow(QTreeWidgetItem* r, TListItem* it, Integer columns, TImageList* small, bool checks) {
  r->setText(0, ToQ(it->Caption()));
  // Column c shows sub-item c - 1, because column 0 is the caption. Columns beyond the sub-items
  // are set to empty, which also removes old text when an existing row is filled again.
  for (Integer c = 1; c < columns; ++c)
    r->setText(c, c - 1 < it->SubItems()->Count() ? ToQ(it->SubItems()->Strings(c - 1)) : QString());
  r->setIcon(0, ImageListIcon(small, it->ImageIndex()));
  if (checks) r->setCheckState(0, it->Checked() ? Qt::Checked : Qt::Unchecked);
}
}  // namespace

void TCustomListView::RebuildRows() {
  auto w = LV(this);
  if (!w.Report || !FItems || FDestroying) return;
  // Clearing and refilling the widgets sends selection and item signals that the user did not
  // cause; the handlers skip them while this is set.
  FUpdating = true;
  std::vector<bool> selected;
  for (int i = 0; i < w.Report->topLevelItemCount(); ++i) selected.push_back(w.Report->topLevelItem(i)->isSelected());
  w.Report->clear();
  w.Icons->clear();
  Integer columns = std::max<Integer>(1, FColumns ? FColumns->Count() : 1);
  // Both widgets get one row per item in the same order, even though one is hidden. The rest of
  // the class depends on this: a row number in either view is the item's index.
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TListItem* it = FItems->Item(i);
    auto* r = new QTreeWidgetItem;
    FillRow(r, it, columns, FSmallImages, FCheckboxes);
    r->setFlags(r->flags() | Qt::ItemIsEditable);
    w.Report->addTopLevelItem(r);
    auto* ic = new QListWidgetItem(ImageListIcon(FViewStyle == vsIcon ? FLargeImages : FSmallImages, it->ImageIndex()),
                                   ToQ(it->Caption()));
    ic->setFlags(ic->flags() | Qt::ItemIsEditable);
    w.Icons->addItem(ic);
  }
  // Selection follows the surviving items when the last one was removed from the end.
  if (FLastSelected) {
    // Looked up in the list instead of being trusted, as its position may have changed. Both views
    // are marked, so they agree whichever is shown.
    Integer i = FItems->IndexOf(FLastSelected);
    if (i >= 0) {
      w.Report->topLevelItem(i)->setSelected(true);
      w.Icons->item(i)->setSelected(true);
    }
  }
  FUpdating = false;
}

void TCustomListView::UpdateRow(TListItem* Item) {
  auto w = LV(this);
  Integer i = FItems ? FItems->IndexOf(Item) : -1;
  // A row can be missing while an update is open, so the index is checked against the rows and not
  // only against the items.
  if (!w.Report || i < 0 || i >= w.Report->topLevelItemCount()) return;
  FUpdating = true;
  FillRow(w.Report->topLevelItem(i), Item, std::max<Integer>(1, FColumns->Count()), FSmallImages, FCheckboxes);
  w.Icons->item(i)->setText(ToQ(Item->Caption()));
  w.Icons->item(i)->setIcon(ImageListIcon(FViewStyle == vsIcon ? FLargeImages : FSmallImages, Item->ImageIndex()));
  FUpdating = false;
}

void TCustomListView::SetViewStyle(TViewStyle V) {
  FViewStyle = V;
  auto w = LV(this);
  if (!w.Stack) return;
  // Asked before the focus proxy changes, as the answer depends on the proxy. If the old view had
  // the focus, it is given to the new one below.
  const bool hadFocus = w.Stack->hasFocus();
  if (V == vsReport) {
    w.Stack->setCurrentIndex(0);
    w.Stack->setFocusProxy(w.Report);
  } else {
    w.Icons->setViewMode(V == vsIcon ? QListView::IconMode : QListView::ListMode);
    // Small icons use the list mode but run from left to right and wrap, while the plain list
    // keeps that mode's own flow.
    if (V == vsSmallIcon) w.Icons->setFlow(QListView::LeftToRight), w.Icons->setWrapping(true);
    w.Stack->setCurrentIndex(1);
    w.Stack->setFocusProxy(w.Icons);
  }
  if (hadFocus) w.Stack->setFocus();
  // The icon view draws from the large or the small image list depending on the style, so its
  // items have to be built again.
  RebuildRows();
}

TListItem* TCustomListView::Selected() const {
  auto w = LV(this);
  if (!w.Report || !FItems) return nullptr;
  // The first selected row in list order is the answer, also with several selected. Both counts
  // limit the loop because items may have been added or removed without new rows during an update.
  for (int i = 0; i < w.Report->topLevelItemCount() && i < FItems->Count(); ++i)
    if (w.Report->topLevelItem(i)->isSelected()) return FItems->Item(i);
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* V) {
  auto w = LV(this);
  if (!w.Report) return;
  w.Report->clearSelection();
  w.Icons->clearSelection();
  if (V) {
    // The report's selection is set first and runs the events. The icon view then follows with its
    // signals blocked, so the same choice isn't reported twice.
    V->SetSelected(true);
    Integer i = V->Index();
    if (i >= 0 && i < w.Icons->count()) {
      w.Icons->blockSignals(true);
      w.Icons->item(i)->setSelected(true);
      w.Icons->blockSignals(false);
    }
  }
}

Integer TCustomListView::ItemIndex() const {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

void TCustomListView::SetItemIndex(Integer V) {
  // Any index outside the list clears the selection rather than raising an error, so -1 can be
  // used for that.
  SetSelected(V >= 0 && V < FItems->Count() ? FItems->Item(V) : nullptr);
}

Integer TCustomListView::SelCount() const {
  auto w = LV(this);
  return w.Report ? static_cast<Integer>(w.Report->selectedItems().size()) : 0;
}

void TCustomListView::SetMultiSelect(bool V) {
  FMultiSelect = V;
  auto w = LV(this);
  if (!w.Report) return;
  auto mode = V ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  w.Report->setSelectionMode(mode);
  w.Icons->setSelectionMode(mode);
}

void TCustomListView::SetCheckboxes(bool V) {
  FCheckboxes = V;
  RebuildRows();
}

void TCustomListView::SetRowSelect(bool V) {
  FRowSelect = V;
  if (auto w = LV(this); w.Report) {
    w.Report->setAllColumnsShowFocus(V);
    w.Report->viewport()->update();
  }
}

void TCustomListView::SetGridLines(bool V) {
  FGridLines = V;
  if (auto w = LV(this); w.Report) w.Report->viewport()->update();
}

void TCustomListView::SetHotTrack(bool V) {
  FHotTrack = V;
  auto w = LV(this);
  if (!w.Report) return;
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(w.Report), static_cast<QAbstractItemView*>(w.Icons)}) {
    // Hover events and mouse tracking are properties of the viewport, the widget the pointer is
    // over, so they are set there for both views.
    view->viewport()->setAttribute(Qt::WA_Hover, V);
    view->viewport()->setMouseTracking(V);
  }
}

void TCustomListView::SetHideSelection(bool V) {
  FHideSelection = V;
  if (auto w = LV(this); w.Report) w.Report->viewport()->update();
}

void TCustomListView::SetShowColumnHeaders(bool V) {
  FShowColumnHeaders = V;
  if (auto w = LV(this); w.Report) w.Report->setHeaderHidden(!V);
}

void TCustomListView::SetLargeImages(TImageList* V) {
  FLargeImages = V;
  RebuildRows();
}

void TCustomListView::SetSmallImages(TImageList* V) {
  FSmallImages = V;
  RebuildRows();
}

TListItem* TCustomListView::GetItemAt(Integer X, Integer Y) const {
  auto w = LV(this);
  if (!w.Report) return nullptr;
  int row = -1;
  if (FViewStyle == vsReport) {
    // The point is given from the control's corner, while the views look items up from their
    // viewport. In the report the header lies between the two, so without the mapping the answer
    // would be rows off.
    QTreeWidgetItem* it = w.Report->itemAt(w.Report->viewport()->mapFrom(WidgetOf(this), QPoint(X, Y)));
    row = it ? w.Report->indexOfTopLevelItem(it) : -1;
  } else {
    QListWidgetItem* it = w.Icons->itemAt(w.Icons->viewport()->mapFrom(WidgetOf(this), QPoint(X, Y)));
    row = it ? w.Icons->row(it) : -1;
  }
  return row >= 0 && row < FItems->Count() ? FItems->Item(row) : nullptr;
}

TListItem* TCustomListView::FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive,
                                        bool Wrap) const {
  Integer n = FItems->Count();
  if (n == 0) return nullptr;
  // Example: five items, StartIndex 3, not inclusive, with Wrap. The search starts at 4 and goes
  // on with 0, 1, 2 and 3, so the start item itself is tried last. Without Wrap it ends after 4.
  Integer start = Inclusive ? StartIndex : StartIndex + 1;
  for (Integer k = 0; k < n; ++k) {
    Integer i = start + k;
    if (i >= n) {
      if (!Wrap) break;
      i -= n;
    }
    if (i < 0) continue;
    String cap = FItems->Item(i)->Caption();
    // A partial match compares as many characters as Value has. The length test comes first, since
    // a shorter caption can't begin with the whole value; an empty Value matches the first item
    // tried.
    bool match = Partial ? (cap.size() >= Value.size() && CompareText(cap.substr(0, Value.size()), Value) == 0)
                         : CompareText(cap, Value) == 0;
    if (match) return FItems->Item(i);
  }
  return nullptr;
}

void TCustomListView::AlphaSort() {
  auto& v = FItems->FItems;
  // Sorts the item pointers, not the rows, which are rebuilt afterwards. The comparison has to be
  // consistent, so an OnCompare handler must not answer differently for the same pair during one
  // sort.
  std::stable_sort(v.begin(), v.end(), [&](TListItem* a, TListItem* b) {
    Integer r = 0;
    if (OnCompare) OnCompare(this, a, b, 0, r);
    else r = CompareText(a->Caption(), b->Caption());
    return r < 0;
  });
  RebuildRows();
}

// ---------------------------------------------------------------------------------------------
// TStatusBar
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TStatusPanel, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TStatusBar, TCustomControl)

void TStatusPanel::SetText(const String& V) {
  // The bar is painted again only for another text.
  if (V == FText) return;
  FText = V;
  FOwner->Invalidate();
}
void TStatusPanel::SetWidth(Integer V) {
  FWidth = V;
  FOwner->Invalidate();
}
void TStatusPanel::SetAlignment(TAlignment V) {
  FAlignment = V;
  FOwner->Invalidate();
}
void TStatusPanel::SetStyle(TStatusPanelStyle V) {
  FStyle = V;
  FOwner->Invalidate();
}
void TStatusPanel::SetBevel(TStatusPanelBevel V) {
  FBevel = V;
  FOwner->Invalidate();
}
Integer TStatusPanel::Index() const {
  // Found by searching the bar's panels, so the answer stays right after panels are added or
  // removed; -1 means the bar doesn't hold this panel.
  for (Integer i = 0; i < FOwner->PanelCount(); ++i)
    if (FOwner->Panels(i) == this) return i;
  return -1;
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  FAlign = alBottom;
  SetBounds(0, 0, 200, 19);
}

TStatusBar::~TStatusBar() { ClearPanels(); }

TStatusPanel* TStatusBar::Panels(Integer Index) const {
  if (Index < 0 || Index >= PanelCount()) ListIndexError(Index);
  return FPanels[static_cast<std::size_t>(Index)];
}

TStatusPanel* TStatusBar::AddPanel() {
  auto* p = new TStatusPanel(this);
  FPanels.push_back(p);
  Invalidate();
  return p;
}

void TStatusBar::ClearPanels() {
  for (TStatusPanel* p : FPanels) delete p;
  FPanels.clear();
  Invalidate();
}

TRect TStatusBar::PanelRect(Integer Index) const {
  Integer x = 0;
  for (Integer i = 0; i < PanelCount(); ++i) {
    // The last panel stretches to the bar's right end. In a bar 200 wide with panels of 50 and 60,
    // the first covers x 0 to 48 and the second 50 to 198, each two pixels short to leave a gap.
    Integer w = i == PanelCount() - 1 ? std::max(FPanels[i]->Width(), FWidth - x) : FPanels[i]->Width();
    if (i == Index) return Rect(x, 2, x + w - 2, FHeight);
    x += w;
  }
  return {};
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& R) {
  if (OnDrawPanel) OnDrawPanel(this, Panel, R);
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(all);
  c->Font()->Assign(FFont.get());
  // A bar without panels shows the simple text as well, so it needs no FSimplePanel for that.
  if (FSimplePanel || FPanels.empty()) {
    TRect r = Rect(2, 2, FWidth - 2, FHeight);
    c->Brush()->SetStyle(bsClear);
    c->DrawText(FSimpleText, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    return;
  }
  for (Integer i = 0; i < PanelCount(); ++i) {
    TStatusPanel* p = FPanels[i];
    TRect r = PanelRect(i);
    TRect frame = r;
    // The two bevels differ in the order of the colours: dark at the top left looks sunken, light
    // at the top left looks raised.
    if (p->Bevel() != pbNone)
      Frame3D(c, frame, p->Bevel() == pbLowered ? clBtnShadow : clBtnHighlight,
              p->Bevel() == pbLowered ? clBtnHighlight : clBtnShadow, 1);
    if (p->Style() == psOwnerDraw) {
      DrawPanel(p, frame);
      continue;
    }
    TRect tr = Rect(frame.Left + 2, frame.Top, frame.Right - 2, frame.Bottom);
    // DT_NOPREFIX shows an ampersand as itself instead of underlining the letter after it.
    Cardinal flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                     (p->Alignment() == taRightJustify ? DT_RIGHT : p->Alignment() == taCenter ? DT_CENTER : DT_LEFT);
    c->Brush()->SetStyle(bsClear);
    c->DrawText(p->Text(), tr, flags);
  }
}

// ---------------------------------------------------------------------------------------------
// TToolBar, TToolButton
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TToolButton, TGraphicControl)
FENWIC_IMPLEMENT_CREATABLE(TToolBar, TCustomControl)

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csCaptureMouse, csSetCaption};
  SetBounds(0, 0, 23, 22);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Pairs with the FreeNotification in SetDropdownMenu: when the menu is freed, the pointer is
  // cleared and the button no longer tries to open it.
  if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

// Null when the button sits on some other kind of parent; the callers then skip what only a bar
// can do, such as arranging.
TToolBar* TToolButton::ToolBar() const { return ObjectAs<TToolBar>(FParent); }

Integer TToolButton::Index() const {
  TToolBar* tb = ToolBar();
  if (!tb) return -1;
  for (Integer i = 0; i < tb->ButtonCount(); ++i)
    if (tb->Buttons(i) == this) return i;
  return -1;
}

void TToolButton::SetParent(TWinControl* AParent) {
  TGraphicControl::SetParent(AParent);
  if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle V) {
  FStyle = V;
  // Gives a separator the same width of 8 that ArrangeButtons uses, so it also has it on a parent
  // that is no tool bar.
  if (V == tbsSeparator || V == tbsDivider) SetWidth(8);
  if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* V) {
  FDropdownMenu = V;
  if (V) V->FreeNotification(this);
}

void TToolButton::SetDown(bool V) {
  if (FDown == V) return;
  // Releasing a grouped button is refused unless another one of the group is down or AllowAllUp is
  // set, so one choice stays in force.
  if (!V && FGrouped && !FAllowAllUp) {
    // The last down button of a group stays down.
    bool other = false;
    if (FParent)
      for (Integer i = 0; i < FParent->ControlCount(); ++i) {
        auto* b = ObjectAs<TToolButton>(FParent->Controls(i));
        if (b && b != this && b->FGrouped && b->FDown && b->FStyle == tbsCheck) other = true;
      }
    if (!other) return;
  }
  FDown = V;
  if (V && FGrouped && FParent) {
    // The group: the adjacent grouped check buttons.
    TToolBar* tb = ToolBar();
    if (tb) {
      Integer i = Index();
      // Walks outwards from the button and stops at the first neighbour that is no grouped check
      // button, so a separator between them splits a row into two groups. FDown is written
      // directly, because SetDown would refuse to release a last button.
      for (Integer j = i - 1; j >= 0; --j) {
        TToolButton* b = tb->Buttons(j);
        if (!b->FGrouped || b->FStyle != tbsCheck) break;
        if (b->FDown) { b->FDown = false; b->Invalidate(); }
      }
      for (Integer j = i + 1; j < tb->ButtonCount(); ++j) {
        TToolButton* b = tb->Buttons(j);
        if (!b->FGrouped || b->FStyle != tbsCheck) break;
        if (b->FDown) { b->FDown = false; b->Invalidate(); }
      }
    }
  }
  Invalidate();
}

void TToolButton::Click() {
  // The state changes before the click event, so the handler sees the new one. A grouped button
  // without AllowAllUp goes down and stays down when clicked again; other check buttons toggle.
  if (FStyle == tbsCheck) SetDown(FAllowAllUp || !FGrouped ? !FDown : true);
  TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled || FStyle == tbsSeparator || FStyle == tbsDivider) return;
  // The rightmost 12 pixels are the arrow: on a button 35 wide, a press at x 23 or beyond opens
  // the menu. The return leaves FPressed false, so letting go of the mouse causes no click.
  if (FStyle == tbsDropDown && FDropdownMenu && X >= FWidth - 12) {
    TPoint p = ClientToScreen(Point(0, FHeight));
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(p.X, p.Y);
    return;
  }
  FPressed = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  bool was = FPressed;
  FPressed = false;
  Invalidate();
  // Counts as a click only if the press began here and the mouse is still over the button; moving
  // off before letting go cancels it.
  if (was && Button == mbLeft && X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) Click();
  // The click handler may have begun to destroy the button, so the base class is called only if
  // that is not so.
  if (!IsDestroying()) TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::CMMouseEnter() {
  TGraphicControl::CMMouseEnter();
  FHot = true;
  Invalidate();
}

void TToolButton::CMMouseLeave() {
  TGraphicControl::CMMouseLeave();
  FHot = false;
  Invalidate();
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (FStyle == tbsSeparator) return;
  if (FStyle == tbsDivider) {
    Integer x = FWidth / 2 - 1;
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(x, 1);
    c->LineTo(x, FHeight - 1);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(x + 1, 1);
    c->LineTo(x + 1, FHeight - 1);
    return;
  }
  TToolBar* tb = ToolBar();
  bool flat = !tb || tb->Flat();
  bool down = FDown || FPressed;
  if (down) {
    // A button that stays down gets the lighter fill, one being pressed the ordinary face colour,
    // so the two can be told apart.
    c->Brush()->SetColor(FDown && !FPressed ? clBtnHighlight : clBtnFace);
    c->FillRect(r);
  }
  // The button the keyboard is on in a focused bar looks hot and carries a focus frame.
  const bool keyboard = tb && tb->KeyboardButton() == this && tb->Focused();
  TRect fr = r;
  if (down) Frame3D(c, fr, clBtnShadow, clBtnHighlight, 1);
  else if (!flat || ((FHot || keyboard) && FEnabled)) Frame3D(c, fr, clBtnHighlight, clBtnShadow, 1);
  TImageList* images = tb ? tb->Images() : nullptr;
  // The tests build on each other and the last one wins: a disabled button uses the disabled
  // images even with the mouse over it. A list that is not set leaves the choice before it.
  if (tb && FHot && tb->HotImages()) images = tb->HotImages();
  if (tb && !FEnabled && tb->DisabledImages()) images = tb->DisabledImages();
  Integer arrow = FStyle == tbsDropDown ? 12 : 0;
  Integer off = down ? 1 : 0;
  bool captions = tb && tb->ShowCaptions();
  Integer textH = captions ? c->TextHeight(u"0") : 0;
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    // Centred in the width left of the arrow: a 16-pixel image in a button 23 wide starts at x 3,
    // and at 4 while the button is down.
    Integer x = (FWidth - arrow - images->Width()) / 2 + off;
    Integer y = (FHeight - images->Height() - textH) / 2 + off;
    images->Draw(c, x, y, FImageIndex, FEnabled);
  }
  if (captions && !GetText().empty()) {
    c->Font()->Assign(FFont.get());
    if (!FEnabled) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    TRect tr = Rect(off, FHeight - textH - 2 + off, FWidth - arrow + off, FHeight - 2 + off);
    c->DrawText(GetText(), tr, DT_CENTER | DT_SINGLELINE);
  }
  if (keyboard) {
    // The caption was drawn with a clear brush, so the solid style is put back before the focus
    // frame.
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
  }
  if (arrow) {
    Integer ax = FWidth - 8, ay = FHeight / 2 - 1;
    c->Brush()->SetColor(FEnabled ? clBtnText : clGrayText);
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetColor(FEnabled ? clBtnText : clGrayText);
    TPoint pts[3] = {Point(ax - 2, ay), Point(ax + 2, ay), Point(ax, ay + 2)};
    c->Polygon(pts, 3);
  }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  FAlign = alTop;
  FControlStyle.Include(csAcceptsControls);
  SetBounds(0, 0, 150, 29);
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Each list is compared by itself, as the same image list may serve in more than one role and
  // all pointers to it have to go.
  if (Operation == opRemove) {
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FHotImages) FHotImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
  }
}

Integer TToolBar::ButtonCount() const {
  Integer n = 0;
  for (TControl* c : FControls)
    if (ObjectAs<TToolButton>(c)) ++n;
  return n;
}

TToolButton* TToolBar::Buttons(Integer Index) const {
  // Only tool buttons are counted, in the order of the bar's controls. A combo box between two
  // buttons has no index, so an index here is not one into FControls.
  Integer n = 0;
  for (TControl* c : FControls)
    if (auto* b = ObjectAs<TToolButton>(c)) {
      if (n == Index) return b;
      ++n;
    }
  ListIndexError(Index);
}

void TToolBar::SetImages(TImageList* V) {
  FImages = V;
  if (V) {
    V->FreeNotification(this);
    // Buttons grow to fit the images but don't shrink: 16 by 16 images need 23 by 22, and a larger
    // size set earlier stays.
    FButtonWidth = std::max(FButtonWidth, V->Width() + 7);
    FButtonHeight = std::max(FButtonHeight, V->Height() + 6);
  }
  ArrangeButtons();
  Invalidate();
}

void TToolBar::SetButtonWidth(Integer V) {
  FButtonWidth = V;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(Integer V) {
  FButtonHeight = V;
  ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool V) {
  FShowCaptions = V;
  ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
  // Moving buttons and resizing the bar lead back here, through WMSize among others. The flag ends
  // such inner calls, which would otherwise start over in the middle of a row.
  if (FArranging) return;
  FArranging = true;
  Integer x = 0, y = FAutoSize ? 0 : 2;
  Integer h = FButtonHeight + (FShowCaptions ? 14 : 0);
  Integer right = 0;
  std::vector<TControl*> placed;
  // Loops over a copy, so that whatever moving a control sets off can't upset the iteration over
  // the bar's own list.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* b = ObjectAs<TToolButton>(c);
    if (!b) {
      // Other controls without an alignment (a panel holding a combo box, a speed button)
      // follow in the row with their own width, centred in the row's height.
      if (!c->Visible() || c->Align() != alNone) continue;
      const Integer cw = c->Width();
      // The test of x keeps a control wider than the whole bar in the row it starts, instead of
      // leaving an empty row above it.
      if (FWrapable && x > 0 && x + cw > FWidth) {
        x = 0;
        y += h;
      }
      c->SetBounds(x, y + std::max<Integer>(0, (h - c->Height()) / 2), cw, c->Height());
      placed.push_back(c);
      x += cw;
      right = std::max(right, x);
      continue;
    }
    if (!b->Visible()) continue;
    Integer w = b->Style() == tbsSeparator || b->Style() == tbsDivider ? 8
                : FButtonWidth + (b->Style() == tbsDropDown ? 12 : 0);
    if (FWrapable && x > 0 && x + w > FWidth) {
      x = 0;
      y += h;
    }
    b->SetBounds(x, y, w, h);
    placed.push_back(b);
    x += w;
    right = std::max(right, x);
    // A button marked with Wrap ends its row whatever room is left, also in a bar that doesn't
    // wrap by itself.
    if (b->Wrap()) {
      x = 0;
      y += h;
    }
  }
  if (UseRightToLeftAlignment()) {
    // A right-to-left bar fills its rows from the right edge.
    const Integer w = FAutoSize && FAlign == alNone ? right : ClientWidth();
    // Mirrors the finished places: in a bar 150 wide, a button at x 0 with width 23 moves to 127.
    // Rows and order stay the same, so the layout above needs no case of its own.
    for (TControl* c : placed) c->SetBounds(w - c->Left() - c->Width(), c->Top(), c->Width(), c->Height());
  }
  if (FAutoSize && FAlign == alNone) {
    // A free bar shrinks or grows to the buttons' extent.
    Integer height = x > 0 ? y + h : y;
    if (ButtonCount() > 0 && (FWidth != right || FHeight != height)) SetBounds(FLeft, FTop, right, height);
  } else if ((FAlign == alTop || FAlign == alBottom) && ButtonCount() > 0 && FHeight != y + h + 4) {
    // A bar along the top or bottom edge takes the height of its rows of buttons.
    SetHeight(y + h + 4);
  }
  FArranging = false;
}

void TToolBar::WMSize() {
  TCustomControl::WMSize();
  ArrangeButtons();
}

void TToolBar::SetTransparent(bool V) {
  if (FTransparent == V) return;
  FTransparent = V;
  Invalidate();
}

TToolButton* TToolBar::KeyboardButton() const {
  // The stored index can outlive its button, so it is checked against the present count and gives
  // null instead of an error.
  if (FKeyboardButton < 0 || FKeyboardButton >= ButtonCount()) return nullptr;
  return Buttons(FKeyboardButton);
}

bool TToolBar::Usable(const TToolButton* B) {
  return B && B->Visible() && B->Enabled() && B->Style() != tbsSeparator && B->Style() != tbsDivider;
}

void TToolBar::MoveKeyboardButton(Integer To, Integer Step) {
  const Integer n = ButtonCount();
  // Steps from To until a usable button turns up, passing over separators and disabled or hidden
  // buttons. If none is found before the end of the bar, the old place is kept; the movement does
  // not wrap round.
  for (Integer i = To; i >= 0 && i < n; i += Step)
    if (Usable(Buttons(i))) {
      if (TToolButton* old = KeyboardButton()) old->Invalidate();
      FKeyboardButton = i;
      Buttons(i)->Invalidate();
      return;
    }
}

void TToolBar::ClickKeyboardButton() {
  TToolButton* b = KeyboardButton();
  if (Usable(b)) b->Click();
}

void TToolBar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A key of 0 has been used up by the base class or its handler. Keys with a modifier, and bars
  // that take no part in tabbing, are left alone.
  if (Key == 0 || !TabStop() || !Focused() || !Shift.Empty()) return;
  TToolButton* b = KeyboardButton();
  switch (Key) {
    case VK_LEFT:
    case VK_UP: MoveKeyboardButton(FKeyboardButton - 1, -1); break;
    case VK_RIGHT: MoveKeyboardButton(FKeyboardButton + 1, 1); break;
    case VK_DOWN:
      // On a drop-down button the Down key opens the menu below it; on any other button it moves
      // on like the Right key.
      if (Usable(b) && b->Style() == tbsDropDown && b->DropdownMenu()) {
        const TPoint p = b->ClientToScreen(Point(0, b->Height()));
        b->DropdownMenu()->SetPopupComponent(b);
        b->DropdownMenu()->Popup(p.X, p.Y);
      } else {
        MoveKeyboardButton(FKeyboardButton + 1, 1);
      }
      break;
    case VK_HOME: MoveKeyboardButton(0, 1); break;
    case VK_END: MoveKeyboardButton(ButtonCount() - 1, -1); break;
    case VK_SPACE: ClickKeyboardButton(); break;
    default: return;
  }
  // Marks the key as used. The default case returns before this line, so keys the bar doesn't know
  // travel on.
  Key = 0;
}

bool TToolBar::CMDialogKey(Word Key, TShiftState Shift) {
  // Return would otherwise go to the form as a dialog key, for its default button say, so the bar
  // claims it here while one of its buttons can take it.
  if (Key == VK_RETURN && Shift.Empty() && TabStop() && Focused() && Usable(KeyboardButton())) {
    ClickKeyboardButton();
    return true;
  }
  return TCustomControl::CMDialogKey(Key, Shift);
}

void TToolBar::WMSetFocus() {
  TCustomControl::WMSetFocus();
  // The remembered button is kept if it can still be used. Otherwise the first usable one is
  // chosen, starting from -1 so that the old place no longer counts.
  if (!Usable(KeyboardButton())) {
    FKeyboardButton = -1;
    MoveKeyboardButton(0, 1);
  }
  if (TToolButton* b = KeyboardButton()) b->Invalidate();
}

void TToolBar::WMKillFocus() {
  TCustomControl::WMKillFocus();
  if (TToolButton* b = KeyboardButton()) b->Invalidate();
}

void TToolBar::Paint() {
  // A transparent bar paints nothing of its own, so what lies behind it stays visible between the
  // buttons.
  if (FTransparent) return;
  TCanvas* c = Canvas();
  if (FDrawingStyle == TTBDrawingStyle::dsGradient) {
    FillVerticalGradient(c, ClientRect(), FGradientStartColor, FGradientEndColor);
    return;
  }
  c->Brush()->SetColor(FColor);
  c->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------------------------
// TProgressBar
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TProgressBar, TWinControl)

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* pb = new QProgressBar;
  pb->setTextVisible(false);
  TControlAccess::Attach(this, pb, false);
  SetBounds(0, 0, 150, 17);
  UpdateWidget();
}

void TProgressBar::UpdateWidget() {
  if (auto* pb = qobject_cast<QProgressBar*>(WidgetOf(this))) {
    // The upper end is never passed below the lower one, even while Min and Max are being set one
    // after the other and are briefly the wrong way round.
    pb->setRange(FMin, std::max(FMin, FMax));
    pb->setValue(FPosition);
  }
}

void TProgressBar::SetMin(Integer V) {
  FMin = V;
  FPosition = std::max(FPosition, FMin);
  UpdateWidget();
}

void TProgressBar::SetMax(Integer V) {
  FMax = V;
  FPosition = std::min(FPosition, FMax);
  UpdateWidget();
}

void TProgressBar::SetPosition(Integer V) {
  // std::clamp requires its lower limit not to exceed the upper one, which the inner max makes
  // sure of when Max is below Min.
  FPosition = std::clamp(V, FMin, std::max(FMin, FMax));
  UpdateWidget();
}

void TProgressBar::StepIt() {
  // Past the end the platform's bar starts over from Min.
  Integer p = FPosition + FStep;
  // Example: from 95 with a step of 10 in the range 0 to 100, p is 105 and becomes 0 + 5 - 1 = 4.
  if (p > FMax) p = FMin + (p - FMax) - 1;
  SetPosition(p);
}

void TProgressBar::StepBy(Integer Delta) { SetPosition(FPosition + Delta); }

// ---------------------------------------------------------------------------------------------
// TDateTimePicker, TMonthCalendar
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TMonthCalendar, TWinControl)

namespace {
struct TPickerWidgets {
  QCheckBox* Check;
  QDateTimeEdit* Edit;
};
TPickerWidgets PW(const TControl* c) {
  QWidget* w = WidgetOf(c);
  if (!w) return {nullptr, nullptr};
  // Both parts are found by their class among the box's children, so the picker's widget must hold
  // just one of each.
  return {w->findChild<QCheckBox*>(), w->findChild<QDateTimeEdit*>()};
}

// The picker's edit, drawn with the shared palette of its colours. With its calendar
// drop-down the toolkit's edit draws the frame of an editable drop-down box from options it
// fills itself rather than from its spin box options; they are filled here the same way, with
// the shared palette, so that pickers of equal colours reuse what the style drew for the first.
class TPickerEdit : public TSharedPaletteWidget<QDateTimeEdit, QStyleOptionSpinBox> {
 public:
  // An edit of dates and times holding today at midnight, which is what a new picker shows once
  // its date format is set. Starting from a date, the toolkit's edit first shows it in the
  // locale's short date format instead of its date-and-time format: less text to parse and lay
  // out before the picker's own format replaces it.
  TPickerEdit() : TSharedPaletteWidget(QVariant(QDate::currentDate()), QMetaType::QDateTime) {}

 protected:
  void paintEvent(QPaintEvent* Event) override {
    // Without the drop-down, or with no date part on show, the toolkit draws a spin box, and its
    // own painting is right.
    if (!calendarPopup() || !(displayedSections() & DateSections_Mask)) {
      QDateTimeEdit::paintEvent(Event);
      return;
    }
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    combo.frame = spin.frame;
    combo.subControls = spin.subControls;
    combo.activeSubControls = spin.activeSubControls;
    combo.state = spin.state;
    // A read-only picker (an unticked one among them) draws its frame and button as disabled.
    if (isReadOnly()) {
      combo.state &= ~QStyle::State_Enabled;
      combo.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    ShareStylePalette(combo.palette);
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ComboBox, combo);
  }

  void changeEvent(QEvent* Event) override {
    // Only marks the height as unknown; it is measured when next asked for, so several changes in
    // a row cost one measurement.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) FHeightHint = -1;
    QDateTimeEdit::changeEvent(Event);
  }

 public:
  // The height the edit asks for: what its size hint gives, without the width part of the
  // hint, which formats the earliest and the latest value and measures both texts. The
  // toolkit's hint is the spin box's size from the line edit's height hint, and the style's
  // height does not depend on the width given. Kept until the font, the style, the frame or
  // the drop-down changes.
  int HeightHint() const {
    // The drop-down and the frame have no change event to listen to here, so the values the height
    // was measured with are kept and compared.
    if (FHeightHint < 0 || FHintPopup != calendarPopup() || FHintFrame != hasFrame()) {
      ensurePolished();
      QStyleOptionSpinBox option;
      initStyleOption(&option);
      const QSize content(0, lineEdit()->sizeHint().height());
      FHeightHint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this).height();
      FHintPopup = calendarPopup();
      FHintFrame = hasFrame();
    }
    return FHeightHint;
  }

 private:
  mutable int FHeightHint = -1;
  mutable bool FHintPopup = false, FHintFrame = false;
};

// The picker's window: the check box at the left, the edit beside it. It places the two as a
// box layout without margins and 2 pixels of spacing placed them, the edit stretching: each
// part no taller than it asks for and centred vertically; the check box as wide as it asks
// for; the edit takes the rest. A box too narrow for the check box and an edit as wide as it
// is shrinks the wider of the two first (the edit never asks for less than the check box), so
// the edit keeps the rest down to the check box's width and below that both share the width,
// the check box taking the odd pixel. Placing them here spares the layout's work, which
// includes the edit's whole size hint, and its posted requests.
class TPickerBox : public QWidget {
 public:
  TPickerBox(QCheckBox* Check, TPickerEdit* Edit) : FCheck(Check), FEdit(Edit) {
    Check->setParent(this);
    Edit->setParent(this);
  }

  void Place() {
    const int w = width(), h = height();
    const bool check = !FCheck->isHidden();
    const QSize hint = check ? FCheck->sizeHint() : QSize();
    const int editHint = FEdit->HeightHint();
    // Nothing that decides the places changed: they stay.
    const TPlaced placed{size(), check, hint, editHint};
    // Layout events come often while a form is built. Comparing all inputs at once avoids moving
    // the parts, which could ask for another layout.
    if (placed == FPlaced) return;
    FPlaced = placed;
    const auto centred = [h](int Height) {
      // A part taller than the box is cut to its height, a lower one is centred: 15 in a box of 21
      // starts at y 3.
      const int ph = std::min(h, Height);
      return std::pair{(h - ph) / 2, ph};
    };
    int editLeft = 0, editWidth = w;
    if (check) {
      constexpr int spacing = 2;
      const int space = w - spacing;
      int checkWidth = hint.width();
      editWidth = space - checkWidth;
      // Example: the check box asks for 20 and the width is 37, which leaves 35 after the spacing.
      // The deficit of 5 gives the check box 18 and the edit 17. At a width of 186 the check box
      // keeps its 20 and the edit gets 164.
      if (space < 2 * hint.width()) {
        const int deficit = 2 * hint.width() - space;
        checkWidth = hint.width() - deficit / 2;
        editWidth = checkWidth - deficit % 2;
      }
      checkWidth = std::max(checkWidth, 0);
      editWidth = std::max(editWidth, 0);
      const auto [checkTop, checkHeight] = centred(hint.height());
      FCheck->setGeometry(0, checkTop, checkWidth, checkHeight);
      editLeft = checkWidth + spacing;
    }
    const auto [editTop, editHeight] = centred(editHint);
    FEdit->setGeometry(editLeft, editTop, editWidth, editHeight);
  }

 protected:
  bool event(QEvent* Event) override {
    switch (Event->type()) {
      // A new size (sent on showing when it was set while hidden), a part's hint changed
      // (posted while shown), another font or style.
      case QEvent::Resize:
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::StyleChange:
        Place();
        break;
      default:
        break;
    }
    return QWidget::event(Event);
  }

 private:
  struct TPlaced {
    QSize Size;
    bool Check = false;
    QSize CheckHint;
    // No real height is negative, so the first Place finds a difference and does its work.
    int EditHint = -1;
    bool operator==(const TPlaced&) const = default;
  };
  QCheckBox* FCheck;
  TPickerEdit* FEdit;
  TPlaced FPlaced;
};
}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* check = new QCheckBox;
  // Done before the signals are connected, so the starting state runs no Change.
  check->setChecked(true);
  check->hide();
  // The picker's focus stays in its edit, where its keys (Space for the box among them) arrive.
  check->setFocusPolicy(Qt::NoFocus);
  auto* edit = new TPickerEdit;
  edit->setCalendarPopup(true);
  auto* box = new TPickerBox(check, edit);
  // Focus given to the box goes on to the edit, where the bridge installed below receives the
  // keys.
  box->setFocusProxy(edit);
  TControlAccess::Attach(this, box, false);
  FBridge->InstallOn(edit);
  THandle32 h = Handle();
  QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [h](const QDateTime&) {
    auto* p = ObjectAs<TDateTimePicker>(TObject::FromHandle(h));
    if (p) SafeCall(p, [&] { p->ValueEdited(); });
  });
  QObject::connect(check, &QCheckBox::toggled, check, [h](bool v) {
    auto* p = ObjectAs<TDateTimePicker>(TObject::FromHandle(h));
    if (p) SafeCall(p, [&] { p->CheckToggled(v); });
  });
  FColor = clWindow;
  FTabStop = true;
  SetBounds(0, 0, 186, 21);
  UpdateFormat();
}

void TDateTimePicker::ValueEdited() {
  if (FUpdating) return;
  Change();
}

void TDateTimePicker::CheckToggled(bool V) {
  // ShowChecked sets the check box from FChecked, which raises this signal as well; only a click
  // by the user may get past this test.
  if (FUpdating) return;
  FChecked = V;
  ShowChecked();
  // A click on the box focuses the picker, whose keys then work the box and the value.
  if (CanFocus() && !Focused()) SetFocus();
  Change();
}

void TDateTimePicker::ShowChecked() {
  auto w = PW(this);
  if (!w.Edit) return;
  FUpdating = true;
  if (w.Check && w.Check->isChecked() != FChecked) w.Check->setChecked(FChecked);
  // Pickers are set up property by property while a form is built: an unchanged state touches
  // nothing.
  if (w.Edit->isReadOnly() != !FChecked) {
    w.Edit->setReadOnly(!FChecked);
    // The value of an unticked picker shows in the colour of disabled text.
    if (QLineEdit* text = w.Edit->findChild<QLineEdit*>()) {
      if (FChecked) {
        // An empty palette drops the grey and lets the text take its colours from the parent
        // again.
        text->setPalette(QPalette());
      } else {
        QPalette p = text->palette();
        // The edit is read-only, not disabled, so it keeps painting with its active or inactive
        // colours. The disabled text colour is therefore copied into both of those groups.
        const QColor grey = p.color(QPalette::Disabled, QPalette::Text);
        p.setColor(QPalette::Active, QPalette::Text, grey);
        p.setColor(QPalette::Inactive, QPalette::Text, grey);
        text->setPalette(p);
      }
    }
    w.Edit->update();
  }
  FUpdating = false;
}

void TDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // Shift alone does not count against a plain key; combinations with Ctrl or Alt are left for
  // other uses.
  const bool plain = !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  const bool time = FKind == dtkTime;
  if (Key == VK_SPACE && FShowCheckbox && plain) {
    // In a time with AM/PM a blank is part of the time ("10:30:00 AM"): it ticks an unticked
    // box and goes on into the value as a character.
    if (time && TimeHasAmPm()) {
      if (!FChecked) {
        FChecked = true;
        ShowChecked();
        Change();
      }
      return;
    }
    // The key is used up, so the blank doesn't also reach the value as a character.
    Key = 0;
    FChecked = !FChecked;
    ShowChecked();
    Change();
    return;
  }
  if (!time) return;
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
      // The arrows turn AM into PM and back when that part is selected (the toolkit's edit steps
      // the other parts).
      if (auto w = PW(this); plain && FChecked && w.Edit && w.Edit->currentSection() == QDateTimeEdit::AmPmSection) {
        const QTime t = w.Edit->time();
        // Moves by twelve hours and so stays within the day: 10:30 becomes 22:30, and 22:30
        // becomes 10:30. The part is selected again after the change, so the arrow can be pressed
        // repeatedly.
        w.Edit->setTime(t.addSecs(t.hour() < 12 ? 12 * 3600 : -12 * 3600));
        w.Edit->setSelectedSection(QDateTimeEdit::AmPmSection);
        Key = 0;
      }
      [[fallthrough]];
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_TAB:
    case VK_BACK:
    case VK_DELETE:
      // The digits typed into a part end where the keyboard moves elsewhere or edits it.
      FTypedDigits.clear();
      FTimePassedOn = false;
      break;
    default:
      break;
  }
}

void TDateTimePicker::KeyPress(Char& Key) {
  TWinControl::KeyPress(Key);
  // Typing a value into an unticked picker ticks it; the character then edits the value.
  if (FShowCheckbox && !FChecked && Key > u' ' && Key != 127) {
    FChecked = true;
    ShowChecked();
    Change();
  }
  if (FKind == dtkTime && FChecked && Key != 0 && TypeTimeChar(Key)) Key = 0;
}

bool TDateTimePicker::TimeHasAmPm() const {
  auto w = PW(this);
  return w.Edit && (w.Edit->displayedSections() & QDateTimeEdit::AmPmSection);
}

bool TDateTimePicker::TypeTimeChar(Char Key) {
  auto w = PW(this);
  // Control characters are handed back to the edit. From here on every path returns true, so a
  // time picker's characters are all handled in this method.
  if (!w.Edit || Key < u' ' || Key == 127) return false;
  QDateTimeEdit* edit = w.Edit;
  const bool ampm = TimeHasAmPm();
  const int index = edit->currentSectionIndex();
  // Digits collected for one part don't count for another, so a change of part by mouse or arrow
  // starts a new number.
  if (index != FTypedSection) {
    FTypedSection = index;
    FTypedDigits.clear();
  }
  const auto select = [edit](int Index) {
    if (Index < 0 || Index >= edit->sectionCount()) return;
    edit->setCurrentSectionIndex(Index);
    edit->setSelectedSection(edit->sectionAt(Index));
  };
  const auto passOn = [&] {
    FTypedDigits.clear();
    // At the last part there is nowhere to go: the digits are forgotten and the selection stays,
    // so the next digit starts that part again.
    if (index + 1 < edit->sectionCount()) {
      FTypedSection = index + 1;
      select(index + 1);
    }
  };
  // A digit: ASCII, Arabic-Indic or Eastern Arabic-Indic.
  int digit = -1;
  if (Key >= u'0' && Key <= u'9') digit = Key - u'0';
  else if (Key >= 0x0660 && Key <= 0x0669) digit = Key - 0x0660;
  else if (Key >= 0x06F0 && Key <= 0x06F9) digit = Key - 0x06F0;
  if (digit >= 0) {
    FTimePassedOn = false;
    const QDateTimeEdit::Section section = edit->currentSection();
    if (section != QDateTimeEdit::HourSection && section != QDateTimeEdit::MinuteSection &&
        section != QDateTimeEdit::SecondSection)
      return true;
    const int max = section == QDateTimeEdit::HourSection ? (ampm ? 12 : 23) : 59;
    // Two digits at most; a second digit that makes no hour or minute starts the part anew.
    const Char typedChar = static_cast<Char>(u'0' + digit);
    // Example for hours of a 24-hour time: 2 is kept and waits, since 20 to 23 are possible. A 5
    // after it would make 25, which is over 23, so the 5 starts anew as the hour.
    int typed = FTypedDigits.size() == 1 ? (FTypedDigits[0] - u'0') * 10 + digit : digit;
    if (FTypedDigits.size() == 1 && typed <= max) {
      FTypedDigits += typedChar;
    } else {
      FTypedDigits = String(1, typedChar);
      typed = digit;
    }
    QTime t = edit->time();
    int h = t.hour(), m = t.minute(), sec = t.second();
    bool set = true;
    if (section == QDateTimeEdit::HourSection) {
      // An hour of a time with AM/PM stays in its half of the day; 0 waits for its second digit.
      if (!ampm) {
        h = typed;
      } else {
        set = typed != 0;
        // Turns the typed hour into one of 24 within the half of the day shown: 3 in the afternoon
        // is 15, 12 in the morning is 0 and 12 in the afternoon is 12.
        h = typed % 12 + (h >= 12 ? 12 : 0);
      }
    } else if (section == QDateTimeEdit::MinuteSection) {
      m = typed;
    } else {
      sec = typed;
    }
    if (set) edit->setTime(QTime(h, m, sec, t.msec()));
    // Setting the time can lose the selection, so the part is marked again. Whether to move on is
    // decided next: a 5 typed as an hour can't be followed, as 50 exceeds either limit, while a 1
    // waits.
    select(index);
    // The part is whole with two digits, or with one that no second digit could follow.
    if (FTypedDigits.size() == 2 || typed * 10 > max) {
      passOn();
      FTimePassedOn = true;
    }
    return true;
  }
  // The separator, and a blank in a time with AM/PM: the next part, unless the part before
  // has just passed on by itself.
  if (Key == FormatSettings.TimeSeparator || Key == u':' || Key == u'.' || (Key == u' ' && ampm)) {
    // Typing 10:30 shows the need: after 10 the minutes are selected already, so the colon that
    // follows is swallowed once and does not skip on to the seconds.
    if (FTimePassedOn) {
      FTimePassedOn = false;
      return true;
    }
    passOn();
    return true;
  }
  FTimePassedOn = false;
  if (ampm) {
    const Char up = AnsiUpperChar(Key);
    const String amText = AnsiUpperCase(FormatSettings.TimeAMString), pmText = AnsiUpperCase(FormatSettings.TimePMString);
    // If both markers begin with the same letter, that letter can't tell them apart and is not
    // used; the letters A and P work in any case.
    const bool distinct = !amText.empty() && !pmText.empty() && amText[0] != pmText[0];
    const bool am = up == u'A' || (distinct && up == amText[0]);
    const bool pm = up == u'P' || (distinct && up == pmText[0]);
    if (am || pm) {
      const QTime t = edit->time();
      int h = t.hour();
      // Adds or takes off twelve hours only when the time lies in the other half, so typing the
      // marker that is shown already changes nothing.
      if (am && h >= 12) h -= 12;
      if (pm && h < 12) h += 12;
      edit->setTime(QTime(h, t.minute(), t.second(), t.msec()));
      select(index);
      return true;
    }
  }
  // Any other character is no part of a time.
  return true;
}

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TDateTimePicker::UpdateFormat() {
  auto w = PW(this);
  if (!w.Edit) return;
  QString f;
  // A format of the program's own comes first, then the system's time format for a time picker,
  // then the long or short date format.
  if (!FFormat.empty()) f = QtFormat(FFormat, FKind == dtkTime);
  else if (FKind == dtkTime) f = QtFormat(FormatSettings.LongTimeFormat, true);
  else f = QtFormat(FDateFormat == dfLong ? FormatSettings.LongDateFormat : FormatSettings.ShortDateFormat, false);
  // The edit parses a format and lays out its sections again on every call: a picker set up
  // property by property keeps the format it already shows.
  if (f != w.Edit->displayFormat()) w.Edit->setDisplayFormat(f);
  // The calendar fits only a date picked from a drop-down; a time picker, or a date changed with
  // the arrows, goes without it.
  w.Edit->setCalendarPopup(FKind == dtkDate && FDateMode == dmComboBox);
}

void TDateTimePicker::SetKind(TDateTimeKind V) {
  FKind = V;
  UpdateFormat();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat V) {
  FDateFormat = V;
  UpdateFormat();
}

void TDateTimePicker::SetDateMode(TDTDateMode V) {
  FDateMode = V;
  UpdateFormat();
}

void TDateTimePicker::SetFormat(const String& V) {
  FFormat = V;
  UpdateFormat();
}

TDateTime TDateTimePicker::DateTime() const {
  auto w = PW(this);
  return w.Edit ? FromQDateTime(w.Edit->dateTime()) : 0;
}

void TDateTimePicker::SetDateTime(TDateTime V) {
  auto w = PW(this);
  if (!w.Edit) return;
  // Keeps ValueEdited from calling OnChange for a value set by the program.
  FUpdating = true;
  w.Edit->setDateTime(ToQDateTime(V));
  FUpdating = false;
}

TDateTime TDateTimePicker::Date() const { return std::floor(DateTime()); }

// Takes the day from V and keeps the time of the present value: with 100.25 shown, SetDate(200.9)
// gives 200.25. SetTime does the reverse.
void TDateTimePicker::SetDate(TDateTime V) { SetDateTime(std::floor(V) + (DateTime() - std::floor(DateTime()))); }

TDateTime TDateTimePicker::Time() const { return DateTime() - std::floor(DateTime()); }

void TDateTimePicker::SetTime(TDateTime V) { SetDateTime(std::floor(DateTime()) + (V - std::floor(V))); }

void TDateTimePicker::SetShowCheckbox(bool V) {
  FShowCheckbox = V;
  if (auto w = PW(this); w.Check) {
    // Shown or hidden, the check box changes the room left for the edit, so the parts are placed
    // anew when the box already has its size.
    w.Check->setVisible(V);
    // A box whose size is still to be sent (one not shown since it was sized) places its parts
    // when it shows, with the font and style it shows with: placing them now would ask the
    // edit for a height that it works out again then.
    auto* box = static_cast<TPickerBox*>(WidgetOf(this));
    if (!box->testAttribute(Qt::WA_PendingResizeEvent)) box->Place();
  }
}

void TDateTimePicker::SetChecked(bool V) {
  FChecked = V;
  ShowChecked();
}

void TDateTimePicker::SetMinDate(TDateTime V) {
  FMinDate = V;
  // A value of 0 is stored but not passed on, so it sets no limit in the edit.
  if (auto w = PW(this); w.Edit && V != 0) w.Edit->setMinimumDateTime(ToQDateTime(V));
}

void TDateTimePicker::SetMaxDate(TDateTime V) {
  FMaxDate = V;
  if (auto w = PW(this); w.Edit && V != 0) w.Edit->setMaximumDateTime(ToQDateTime(V));
}

String TDateTimePicker::GetText() const {
  auto w = PW(this);
  return w.Edit ? FromQ(w.Edit->text()) : u"";
}

// ---------------------------------------------------------------------------------------------
// TUpDown
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TUpDown, TCustomControl)

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  SetBounds(0, 0, 17, 25);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Pairs with the FreeNotification in SetAssociate, so UpdateAssociate can't write to a control
  // that has been freed.
  if (Operation == opRemove && AComponent == FAssociate) FAssociate = nullptr;
}

void TUpDown::SetMin(Integer V) {
  FMin = V;
  // Brings the position into the new range and writes it to the associated control, even if the
  // number itself stays the same.
  SetPosition(FPosition);
}

void TUpDown::SetMax(Integer V) {
  FMax = V;
  SetPosition(FPosition);
}

void TUpDown::SetPosition(Integer V) {
  // The limits may be given either way round: Min 10 and Max 0 describe the range 0 to 10, which
  // also meets std::clamp's demand for ordered limits.
  Integer lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  FPosition = std::clamp(V, lo, hi);
  UpdateAssociate();
}

void TUpDown::SetAssociate(TWinControl* V) {
  FAssociate = V;
  if (!V) return;
  V->FreeNotification(this);
  // The arrows sit beside the associated control, which gives up their width.
  if (FParent == V->Parent()) {
    if (FAlignButton == udRight) {
      // Example: an edit at x 10, 100 wide, with arrows 17 wide. It shrinks to 83 and the arrows
      // go to x 93, so together they cover the old space. The width must change first, since the
      // arrows' place is worked out from it.
      V->SetWidth(V->Width() - FWidth);
      SetBounds(V->Left() + V->Width(), V->Top(), FWidth, V->Height());
    } else {
      SetBounds(V->Left(), V->Top(), FWidth, V->Height());
      V->SetBounds(V->Left() + FWidth, V->Top(), V->Width() - FWidth, V->Height());
    }
  }
  UpdateAssociate();
}

void TUpDown::UpdateAssociate() {
  if (!FAssociate) return;
  String s = IntToStr(FPosition);
  if (FThousands && std::abs(FPosition) >= 1000) {
    String digits = IntToStr(std::abs(FPosition));
    String r;
    Integer n = static_cast<Integer>(digits.size());
    for (Integer i = 0; i < n; ++i) {
      // A separator goes in wherever the digits left are a multiple of three: 1234567 gets one
      // before the digits at 1 and 4 and becomes 1,234,567 with a comma set. The sign is added
      // afterwards, so it doesn't count as a digit.
      if (i > 0 && (n - i) % 3 == 0) r += FormatSettings.ThousandSeparator;
      r += digits[i];
    }
    s = (FPosition < 0 ? u"-" : u"") + r;
  }
  FAssociate->SetText(s);
}

void TUpDown::DoClick(TUDBtnType Button) {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  Integer p = FPosition + (Button == btNext ? FIncrement : -FIncrement);
  Integer lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  // With FWrap, a step past one end lands exactly on the other: from 98 by 5 in the range 0 to 100
  // the result is 0, not 3. Without it the position stops at the end.
  if (p > hi) p = FWrap ? lo : hi;
  if (p < lo) p = FWrap ? hi : lo;
  FPosition = p;
  UpdateAssociate();
  Invalidate();
  if (OnClick) OnClick(this, Button);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The upper half counts up in a vertical control, the right half in a horizontal one. Paint
  // draws its arrows in the same halves, so both have to be changed together.
  if (FOrientation == udVertical) DoClick(Y < FHeight / 2 ? btNext : btPrev);
  else DoClick(X >= FWidth / 2 ? btNext : btPrev);
}

void TUpDown::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_UP || Key == VK_RIGHT) DoClick(btNext);
  else if (Key == VK_DOWN || Key == VK_LEFT) DoClick(btPrev);
}

void TUpDown::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(ClientRect());
  TRect a = FOrientation == udVertical ? Rect(0, 0, FWidth, FHeight / 2) : Rect(FWidth / 2, 0, FWidth, FHeight);
  TRect b = FOrientation == udVertical ? Rect(0, FHeight / 2, FWidth, FHeight) : Rect(0, 0, FWidth / 2, FHeight);
  TRect fa = a, fb = b;
  Frame3D(c, fa, clBtnHighlight, clBtnShadow, 1);
  Frame3D(c, fb, clBtnHighlight, clBtnShadow, 1);
  c->Brush()->SetColor(FEnabled ? clBtnText : clGrayText);
  c->Pen()->SetColor(FEnabled ? clBtnText : clGrayText);
  // Builds a triangle round the middle of the given half; up means the direction of btNext, which
  // points upwards in a vertical control and to the right in a horizontal one.
  auto tri = [&](const TRect& r, bool up) {
    Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    TPoint p[3];
    if (FOrientation == udVertical) {
      p[0] = Point(cx - 2, up ? cy + 1 : cy - 1);
      p[1] = Point(cx + 2, up ? cy + 1 : cy - 1);
      p[2] = Point(cx, up ? cy - 1 : cy + 1);
    } else {
      p[0] = Point(up ? cx - 1 : cx + 1, cy - 2);
      p[1] = Point(up ? cx - 1 : cx + 1, cy + 2);
      p[2] = Point(up ? cx + 1 : cx - 1, cy);
    }
    c->Polygon(p, 3);
  };
  tri(a, true);
  tri(b, false);
}

// ---------------------------------------------------------------------------------------------
// TTrackBar
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TTrackBar, TWinControl)

namespace {
QSlider* SliderOf(const TControl* c) { return qobject_cast<QSlider*>(WidgetOf(c)); }
}  // namespace

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* s = new QSlider(Qt::Horizontal);
  s->setTickPosition(QSlider::TicksBelow);
  TControlAccess::Attach(this, s, false);
  THandle32 h = Handle();
  // A change of value by the program takes this path too, since SetPosition doesn't set FUpdating.
  // A handler that sets the position again ends once the value no longer changes.
  QObject::connect(s, &QSlider::valueChanged, s, [h](int) {
    auto* t = ObjectAs<TTrackBar>(TObject::FromHandle(h));
    if (t && !t->FUpdating && t->OnChange) SafeCall(t, [&] { t->OnChange(t); });
  });
  FTabStop = true;
  SetBounds(0, 0, 150, 45);
  // Replaces the toolkit slider's own upper limit, so the widget and FMax agree from the start.
  SetMax(10);
}

void TTrackBar::SetMin(Integer V) {
  FMin = V;
  if (QSlider* s = SliderOf(this)) s->setMinimum(V);
}

void TTrackBar::SetMax(Integer V) {
  FMax = V;
  if (QSlider* s = SliderOf(this)) s->setMaximum(V);
}

Integer TTrackBar::Position() const {
  QSlider* s = SliderOf(this);
  // The slider itself holds the position; no copy is kept here. When a changed limit forces the
  // value to move, the answer is right without further work.
  return s ? s->value() : 0;
}

void TTrackBar::SetPosition(Integer V) {
  // The slider pulls a value outside Min and Max to the nearer limit.
  if (QSlider* s = SliderOf(this)) s->setValue(V);
}

void TTrackBar::SetFrequency(Integer V) {
  FFrequency = V;
  if (QSlider* s = SliderOf(this)) s->setTickInterval(V);
}

void TTrackBar::SetOrientation(TTrackBarOrientation V) {
  FOrientation = V;
  if (QSlider* s = SliderOf(this)) s->setOrientation(V == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}
