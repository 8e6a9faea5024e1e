#pragma once
// Main menus, pop-up menus and their items. Captions use '&' for the accelerator letter;
// a caption "-" is a separator line. Items may be checked (radio items uncheck the others of
// their GroupIndex), carry an image from the menu's image list, a shortcut (the form runs
// the item when the key is pressed), be the default item (shown in bold), and be added or
// removed at any time (the menu is rebuilt when it is next shown).
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/UITypes.h"

class TMenu;
class TCustomForm;
class TCustomAction;
class TBasicAction;
struct TMenuBarBinding;

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TPopupAlignment { paLeft, paRight, paCenter };

using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;

class TMenuItem : public TComponent {
  FENWIC_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  bool Checked() const { return FChecked; }
  void SetChecked(bool V);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V);
  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  bool Default() const { return FDefault; }
  void SetDefault(bool V);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool V);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut V);
  String Hint() const { return FHint; }
  void SetHint(const String& V) { FHint = V; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool V) { FAutoCheck = V; }
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak V) { FBreak = V; }
  // A number the program gives the item (a help topic, or a value its click handler reads).
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer V) { FHelpContext = V; }
  TBitmap* Bitmap() const;
  TCustomAction* Action() const { return FAction; }
  void SetAction(TCustomAction* V);
  void ActionChange(TObject* Sender);
  bool IsLine() const { return FCaption == u"-"; }

  // Sub-items.
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TMenuItem* Items(Integer Index) const;
  TMenuItem* operator[](Integer Index) const { return Items(Index); }
  void Add(TMenuItem* Item);
  void Add(const std::vector<TMenuItem*>& Items);
  void Insert(Integer Index, TMenuItem* Item);
  // Removes and frees the item at Index.
  void Delete(Integer Index);
  // Removes the item without freeing it.
  void Remove(TMenuItem* Item);
  // Frees every sub-item.
  void Clear();
  Integer IndexOf(const TMenuItem* Item) const;
  // The sub-item with this caption (ignoring '&' and case), or nullptr.
  TMenuItem* Find(const String& ACaption) const;
  TMenuItem* Parent() const { return FParent; }
  Integer MenuIndex() const;
  void SetMenuIndex(Integer V);
  TMenu* GetParentMenu() const;

  // Runs the item as a user's choice does: AutoCheck, OnClick (or the action).
  virtual void Click();
  // Runs OnClick of the item before its sub-menu opens (dynamic items are added there).
  void InitiateAction();

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;

  // Internal: the menu needs to be rebuilt.
  void Changed();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  bool FRadioItem = false;
  Integer FGroupIndex = 0;
  Integer FImageIndex = -1;
  TShortCut FShortCut = 0;
  String FHint;
  bool FAutoCheck = false;
  TMenuBreak FBreak = mbNone;
  Integer FHelpContext = 0;
  mutable std::unique_ptr<TBitmap> FBitmap;
  TCustomAction* FAction = nullptr;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item
  std::vector<TMenuItem*> FItems;
  friend class TMenu;
};

class TMenu : public TComponent {
  FENWIC_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems; }
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  // The enabled, visible item with this shortcut (any depth), or nullptr.
  TMenuItem* FindItem(TShortCut ShortCut) const;
  // Runs the item with this shortcut; answers whether one ran.
  bool IsShortCut(Word Key, TShiftState Shift);
  // Internal: an item changed.
  virtual void MenuChanged();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TMenuItem* FItems;
  TImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
  FENWIC_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool V) { FAutoMerge = V; }
  void MenuChanged() override;
  // Internal: the form that shows this menu.
  void AttachToForm(TCustomForm* Form, void* MenuBar);
  void DetachFromForm(TCustomForm* Form);
  // Rebuilds the menu bar now.
  void RebuildBar();

 private:
  bool FAutoMerge = false;
  TCustomForm* FForm = nullptr;
  void* FMenuBar = nullptr;
  bool FRebuildQueued = false;
};

class TPopupMenu : public TMenu {
  FENWIC_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point (OnPopup runs first).
  virtual void Popup(Integer X, Integer Y);
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* V) { FPopupComponent = V; }
  TPoint PopupPoint() const { return FPopupPoint; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool V) { FAutoPopup = V; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment V) { FAlignment = V; }
  // Whether the menu window is open now.
  bool IsShowing() const;
  // Closes an open menu.
  void CloseMenu();
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;

 private:
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint;
  bool FAutoPopup = true;
  TPopupAlignment FAlignment = paLeft;
  void* FOpenMenu = nullptr;
};

// Builders.
TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, Integer AHelpContext, const String& AName);
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const String& ACaption, Integer AHelpContext, const String& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled = true);
// The caption without its '&' accelerator marks ("&&" stays one '&').
String StripHotkey(const String& Text);
// The accelerator character of a caption (upper case), or 0.
Char GetHotkey(const String& Text);
