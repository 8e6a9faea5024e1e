// Actions and action lists.
#include "platform/ui/ActnList.h"

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

FENWIC_IMPLEMENT_CREATABLE(TBasicAction, TComponent)

TBasicAction::~TBasicAction() = default;

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

// Registering twice has no effect, so a client is told once per change. FreeNotification pairs
// with Notification below, which drops a client that is going away before Change could use its
// pointer.
void TBasicAction::RegisterClient(TComponent* Client) {
  if (std::find(FClients.begin(), FClients.end(), Client) != FClients.end()) return;
  FClients.push_back(Client);
  Client->FreeNotification(this);
}

void TBasicAction::UnRegisterClient(TComponent* Client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Client), FClients.end());
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // AComponent need not be a client; removing an unknown one does nothing.
  if (Operation == opRemove) UnRegisterClient(AComponent);
}

void TBasicAction::Change() {
  // Iterates over a copy because ActionChange may register or unregister clients, which would
  // invalidate iterators into FClients. The Action() tests skip a client that is no longer linked
  // to this action.
  for (TComponent* c : std::vector<TComponent*>(FClients)) {
    if (auto* ctl = ObjectAs<TControl>(c)) {
      if (ctl->Action() == this) ctl->ActionChange(this, false);
    } else if (auto* item = ObjectAs<TMenuItem>(c)) {
      if (item->Action() == this) item->ActionChange(this);
    }
  }
}

FENWIC_IMPLEMENT_CREATABLE(TContainedAction, TBasicAction)

TContainedAction::~TContainedAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

// FActionList is written by RemoveAction and AddAction, not here, so a null V simply leaves the
// action without a list.
void TContainedAction::SetActionList(TActionList* V) {
  if (FActionList == V) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (V) V->AddAction(this);
}

Integer TContainedAction::Index() const {
  if (!FActionList) return -1;
  for (Integer i = 0; i < FActionList->ActionCount(); ++i)
    if (FActionList->Actions(i) == this) return i;
  return -1;
}

bool TContainedAction::Execute() {
  // The list's handler goes first; the action's own OnExecute runs only if the list did not handle
  // it.
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

FENWIC_IMPLEMENT_CREATABLE(TCustomAction, TContainedAction)

bool TCustomAction::Execute() {
  // OnUpdate may change FEnabled, so it must run before the test. The check mark is toggled before
  // the handlers, which therefore see the new state.
  Update();
  if (!FEnabled) return false;
  if (FAutoCheck) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

void TCustomAction::SetCaption(const String& V) {
  // Equal values stop here, so a client writing the same caption back during ActionChange starts
  // no new round. Most setters below do the same.
  if (FCaption == V) return;
  FCaption = V;
  Change();
}

void TCustomAction::SetChecked(bool V) {
  if (FChecked == V) return;
  // Stored before the group loop. If A is checked and B gets checked, B is set first, then A is
  // unchecked and notifies its clients, then B notifies its own. The nested call passes false and
  // so skips the loop.
  FChecked = V;
  // Checking an action of a group unchecks the others of its group.
  if (V && FGroupIndex > 0 && FActionList) {
    for (Integer i = 0; i < FActionList->ActionCount(); ++i) {
      auto* a = ObjectAs<TCustomAction>(FActionList->Actions(i));
      if (a && a != this && a->FGroupIndex == FGroupIndex && a->FChecked) a->SetChecked(false);
    }
  }
  Change();
}

void TCustomAction::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  Change();
}

void TCustomAction::SetVisible(bool V) {
  if (FVisible == V) return;
  FVisible = V;
  Change();
}

void TCustomAction::SetHint(const String& V) {
  if (FHint == V) return;
  FHint = V;
  Change();
}

void TCustomAction::SetImageIndex(Integer V) {
  if (FImageIndex == V) return;
  FImageIndex = V;
  Change();
}

void TCustomAction::SetShortCut(TShortCut V) {
  if (FShortCut == V) return;
  FShortCut = V;
  Change();
}

void TCustomAction::SetGroupIndex(Integer V) {
  FGroupIndex = V;
  Change();
}

FENWIC_IMPLEMENT_CREATABLE(TAction, TCustomAction)
FENWIC_IMPLEMENT_CREATABLE(TActionList, TComponent)

TActionList::~TActionList() {
  // Detaches the actions without deleting them, so none keeps a pointer to this list. The copy is
  // needed because RemoveAction erases from FActions.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) RemoveAction(a);
}

TContainedAction* TActionList::Actions(Integer Index) const {
  if (Index < 0 || Index >= ActionCount()) ListIndexError(Index);
  return FActions[static_cast<std::size_t>(Index)];
}

// Does not detach the action from a previous list; SetActionList does that first.
void TActionList::AddAction(TContainedAction* Action) {
  if (std::find(FActions.begin(), FActions.end(), Action) != FActions.end()) return;
  FActions.push_back(Action);
  Action->FActionList = this;
  if (OnChange) OnChange(this);
}

void TActionList::RemoveAction(TContainedAction* Action) {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  // Cleared before OnChange, so the handler sees the action already detached.
  Action->FActionList = nullptr;
  if (OnChange) OnChange(this);
}

bool TActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  if (OnExecute) OnExecute(Action, handled);
  return handled;
}

bool TActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (OnUpdate) OnUpdate(Action, handled);
  return handled;
}

bool TActionList::IsShortCut(Word Key, TShiftState Shift) {
  TShortCut sc = ::ShortCut(Key, Shift);
  // Zero is also the FShortCut of actions without a shortcut, so it would match those.
  if (sc == 0) return false;
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
    auto* ca = ObjectAs<TCustomAction>(a);
    if (!ca || ca->ShortCut() != sc) continue;
    // Refreshes the enabled state before it is tested. A disabled match does not end the search,
    // so a later action with the same shortcut can still run.
    ca->Update();
    if (ca->Enabled()) {
      ca->Execute();
      return true;
    }
  }
  return false;
}

void TActionList::UpdateActions() {
  // Copied because an OnUpdate handler may add or remove actions.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) a->Update();
}
