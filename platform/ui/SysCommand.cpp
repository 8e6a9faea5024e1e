#include "platform/ui/SysCommand_p.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <unordered_map>

#include "platform/ui/Controls_p.h"

namespace {
// Non-zero while the program itself changes a window's state.
int gOwnWindowStateChange = 0;

// How long after a delivered command the window system's late reports of the minimised state
// (it confirms the state it was asked for after the window was already put back) are taken
// as echoes rather than as a new press of the button.
constexpr qint64 kEchoMs = 500;

struct THook {
  TSysCommandHandler Handler;
  bool Pending = false;       // a command is queued
  bool Kept = false;          // the last command left the window as it was
  qint64 DeliveredAt = -1;    // clock of the last delivery
};

std::unordered_map<TCustomForm*, THook>& Hooks() {
  static std::unordered_map<TCustomForm*, THook> hooks;
  return hooks;
}

qint64 NowMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

// The hook of Form while Outer is still Form's window; nil for a freed form.
THook* LiveHook(TCustomForm* Form, const QPointer<QWidget>& Outer) {
  auto it = Hooks().find(Form);
  if (!Outer || it == Hooks().end()) return nullptr;
  if (LinkedControl(Outer) != static_cast<TControl*>(Form)) return nullptr;
  return &it->second;
}

void PutBack(QWidget* Outer, bool Maximized) {
  TOwnWindowStateChange own;
  if (Maximized) Outer->showMaximized();
  else Outer->showNormal();
}
}  // namespace

TOwnWindowStateChange::TOwnWindowStateChange() { ++gOwnWindowStateChange; }
TOwnWindowStateChange::~TOwnWindowStateChange() { --gOwnWindowStateChange; }

void SetSysCommandHandler(TCustomForm* Form, TSysCommandHandler Handler) {
  if (!Form) return;
  if (Handler) Hooks()[Form].Handler = std::move(Handler);
  else Hooks().erase(Form);
}

void DefaultSysCommand(TCustomForm* Form, Integer Command) {
  if (!Form) return;
  if (Command == SC_MINIMIZE) Form->SetWindowState(wsMinimized);
  else if (Command == SC_MAXIMIZE) Form->SetWindowState(wsMaximized);
  else if (Command == SC_RESTORE) Form->SetWindowState(wsNormal);
}

void SysCommandFormDestroyed(TCustomForm* Form) { Hooks().erase(Form); }

void SysCommandWindowMinimized(TCustomForm* Form, QWidget* Outer, bool WasMaximized) {
  if (gOwnWindowStateChange || !Form || !Outer || Form->IsDestroying()) return;
  auto it = Hooks().find(Form);
  if (it == Hooks().end()) return;
  THook& hook = it->second;
  if (hook.Pending) return;  // the same press, reported again
  QPointer<QWidget> outer = Outer;
  if (hook.DeliveredAt >= 0 && NowMs() - hook.DeliveredAt < kEchoMs) {
    // A late report of the press just answered: a window that was kept goes back again.
    if (hook.Kept)
      QTimer::singleShot(0, Outer, [Form, outer, WasMaximized] {
        if (LiveHook(Form, outer) && outer->isMinimized()) PutBack(outer, WasMaximized);
      });
    return;
  }
  // The toolkit is inside its own state change: put the window back and deliver the command
  // once that is over. A form freed meanwhile cancels the call.
  hook.Pending = true;
  QTimer::singleShot(0, Outer, [Form, outer, WasMaximized] {
    THook* h = LiveHook(Form, outer);
    if (!h) return;
    h->Pending = false;
    if (Form->IsDestroying() || !outer->isMinimized()) return;
    PutBack(outer, WasMaximized);
    TSysCommandHandler handler = h->Handler;  // the handler may remove itself
    SafeCall(Form, [&] { handler(SC_MINIMIZE); });
    if (THook* after = LiveHook(Form, outer)) {
      after->DeliveredAt = NowMs();
      after->Kept = !outer->isMinimized();
    }
  });
}
