// A form taking the user's input while another window's application-modal loop runs.
//
// The toolkit blocks every window but the modal one and the windows kept with it (its
// transient children). A form is given input by making its window, for the time being, a
// transient child of the top modal window; its own tool windows follow it, since they are
// transient children of its window. Taking the input back puts the old transient parent back,
// and the form is blocked again while the modal loop goes on.
//
// The window manager keeps a window above the window it is kept with (its hint), and a modal
// window of the normal kind is kept with the form it blocked: for the time of the grant the
// form is kept with the modal window instead, so that it can come up above it; taking the
// input back puts both hints back.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <map>

#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowPlacement_p.h"

namespace {

struct TGrant {
  QPointer<QWindow> Window;
  QPointer<QWindow> OldTransientParent;
  // The window manager's hints as they were: the form's, and the modal window's.
  QPointer<QWindow> Modal;
  unsigned long OldHint = 0, OldModalHint = 0;
};

std::map<THandle32, TGrant>& Grants() {
  static std::map<THandle32, TGrant> m;
  return m;
}

QWindow* TopWindowOf(const TCustomForm* Form) {
  QWidget* w = WidgetOf(Form);
  if (!w) return nullptr;
  w = w->window();
  if (!w->isWindow()) return nullptr;
  w->winId();
  return w->windowHandle();
}

// Whether Ancestor is W or one of W's transient parents (a bounded walk: chains are short,
// and a cycle must not hang the caller).
bool InTransientChain(QWindow* W, QWindow* Ancestor) {
  for (int depth = 0; W && depth < 64; ++depth, W = W->transientParent())
    if (W == Ancestor) return true;
  return false;
}

// The toolkit recomputes a window's blocked state when its transient parent is set: the
// windows kept with W (its tool windows) get theirs recomputed too.
void RefreshTransientChildren(QWindow* W) {
  for (QWindow* t : QGuiApplication::topLevelWindows())
    if (t != W && t->transientParent() && InTransientChain(t->transientParent(), W))
      t->setTransientParent(t->transientParent());
}

}  // namespace

bool GrantInputUnderModal(TCustomForm* Form) {
  if (!Form) return false;
  EnsureQtApplication();
  QWindow* w = TopWindowOf(Form);
  QWindow* modal = QGuiApplication::modalWindow();
  if (!w || !modal || modal == w) return false;
  auto& grants = Grants();
  auto it = grants.find(Form->Handle());
  if (it != grants.end() && it->second.Window == w && w->transientParent() == modal) return true;
  // A modal window that is kept with the form itself cannot become its parent.
  if (InTransientChain(modal, w)) return false;
  TGrant g;
  g.Window = w;
  const bool again = it != grants.end();
  g.OldTransientParent = again ? it->second.OldTransientParent : QPointer<QWindow>(w->transientParent());
  g.Modal = modal;
  g.OldHint = again ? it->second.OldHint : KeptWithHint(w);
  g.OldModalHint = again && it->second.Modal == modal ? it->second.OldModalHint : KeptWithHint(modal);
  grants[Form->Handle()] = g;
  w->setTransientParent(modal);
  RefreshTransientChildren(w);
  const unsigned long self = static_cast<unsigned long>(w->winId());
  if (g.OldModalHint == self) SetKeptWithHint(modal, 0);
  SetKeptWithHint(w, static_cast<unsigned long>(modal->winId()));
  return true;
}

void TakeBackInputUnderModal(TCustomForm* Form) {
  if (!Form) return;
  auto& grants = Grants();
  auto it = grants.find(Form->Handle());
  if (it == grants.end()) return;
  TGrant g = it->second;
  grants.erase(it);
  if (!g.Window) return;
  QWindow* old = g.OldTransientParent.data();
  // The old parent may have become a transient child of the form meanwhile.
  if (old && InTransientChain(old, g.Window)) old = nullptr;
  g.Window->setTransientParent(old);
  RefreshTransientChildren(g.Window);
  SetKeptWithHint(g.Window, g.OldHint);
  if (g.Modal) SetKeptWithHint(g.Modal, g.OldModalHint);
}
