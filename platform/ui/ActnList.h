#pragma once
// Actions and action lists: a command with caption, hint, image, shortcut, enabled, checked
// and visible state, shared by the controls and menu items linked to it.
#include <functional>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/ui/UITypes.h"

class TActionList;
class TImageList;

using TActionEvent = std::function<void(TObject* Action, bool& Handled)>;

class TBasicAction : public TComponent {
  FENWIC_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  // Runs OnExecute (through the action list's OnExecute first); answers whether it ran.
  virtual bool Execute();
  // Runs OnUpdate; answers whether it ran.
  virtual bool Update();
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

  // Clients (controls, menu items) are told when a property changes.
  void RegisterClient(TComponent* Client);
  void UnRegisterClient(TComponent* Client);
  const std::vector<TComponent*>& Clients() const { return FClients; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Change();
  std::vector<TComponent*> FClients;
};

class TContainedAction : public TBasicAction {
  FENWIC_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  ~TContainedAction() override;
  TActionList* ActionList() const { return FActionList; }
  void SetActionList(TActionList* V);
  String Category() const { return FCategory; }
  void SetCategory(const String& V) { FCategory = V; }
  Integer Index() const;
  bool Execute() override;
  bool Update() override;

 protected:
  TActionList* FActionList = nullptr;
  String FCategory;
  friend class TActionList;
};

class TCustomAction : public TContainedAction {
  FENWIC_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
  bool Execute() override;

  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  bool Checked() const { return FChecked; }
  void SetChecked(bool V);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V);
  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  String Hint() const { return FHint; }
  void SetHint(const String& V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut V);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer V);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool V) { FAutoCheck = V; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer V) { FHelpContext = V; }

 protected:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  String FHint;
  Integer FImageIndex = -1;
  TShortCut FShortCut = 0;
  Integer FGroupIndex = 0;
  bool FAutoCheck = false;
  Integer FHelpContext = 0;
};

class TAction : public TCustomAction {
  FENWIC_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

class TActionList : public TComponent {
  FENWIC_CLASS(TActionList, TComponent)
 public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TActionList() override;
  Integer ActionCount() const { return static_cast<Integer>(FActions.size()); }
  TContainedAction* Actions(Integer Index) const;
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V) { FImages = V; }
  // Runs the action through OnExecute of the list; answers whether the list handled it.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Finds the enabled action with this shortcut and executes it; answers whether one ran.
  bool IsShortCut(Word Key, TShiftState Shift);
  // Runs OnUpdate of every action (the idle-time update).
  void UpdateActions();
  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  TNotifyEvent OnChange;

  // Internal.
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);

 private:
  std::vector<TContainedAction*> FActions;
  TImageList* FImages = nullptr;
};
