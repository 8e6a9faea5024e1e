#pragma once
// What a keyboard user reaches in a window: Tab and Shift+Tab walked round the window (each page
// of its page controls shown in turn), the controls that take input and the focus never came to,
// the buttons only a mouse can press, and whether Enter has a default button. Header-only, for
// the tests of the windows that must work from the keyboard alone.
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"

namespace keyboardreach {

struct TReach {
  // "Class Name" of each control that takes input but that Tab never reached.
  std::vector<std::string> Unreached;
  // Buttons that show and work but that no key reaches (graphic buttons outside a tool bar
  // that takes the keyboard).
  std::vector<std::string> MouseOnly;
  bool HasDefaultButton = false;
  // Everything the walks reached, in the order of the first visit.
  std::vector<TWinControl*> Order;
};

inline std::string Describe(const TControl* C) {
  return StringToUtf8(String(C->ClassName()) + u" " + C->Name());
}

// Shows and works: visible and enabled, and so is every parent up to the window.
inline bool Working(const TControl* C) {
  for (const TControl* c = C; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

// A control that a user types into, chooses in or presses (the panels, group boxes, scroll
// boxes and pages around them are not).
inline bool TakesInput(TWinControl* C) {
  if (auto* bar = ObjectAs<TToolBar>(C)) {
    for (Integer i = 0; i < bar->ButtonCount(); ++i) {
      TToolButton* b = bar->Buttons(i);
      if (b->Visible() && b->Enabled() && b->Style() != tbsSeparator && b->Style() != tbsDivider) return true;
    }
    return false;
  }
  return ObjectAs<TCustomEdit>(C) || ObjectAs<TCustomComboBox>(C) || ObjectAs<TCustomListBox>(C) ||
         ObjectAs<TButtonControl>(C) || ObjectAs<TCustomTreeView>(C) || ObjectAs<TCustomListView>(C) ||
         ObjectAs<TPageControl>(C) || ObjectAs<TTabSet>(C) || ObjectAs<TTabControl>(C);
}

inline void Collect(TWinControl* Parent, std::vector<TControl*>& All) {
  for (Integer i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    All.push_back(c);
    if (auto* w = ObjectAs<TWinControl>(c)) Collect(w, All);
  }
}

// Walks Form with Tab (and a few Shift+Tab) from its first control, once for each page of each
// page control (chosen from the keyboard's side: the page control's own arrows would do it).
inline TReach Walk(TCustomForm* Form) {
  TReach r;
  std::vector<TControl*> all;
  Collect(Form, all);
  std::vector<TPageControl*> pageControls;
  for (TControl* c : all)
    if (auto* p = ObjectAs<TPageControl>(c)) pageControls.push_back(p);
  // One walk with the pages as they are, then one for each other page.
  std::vector<std::pair<TPageControl*, Integer>> walks{{nullptr, -1}};
  for (TPageControl* p : pageControls)
    for (Integer i = 0; i < p->PageCount(); ++i)
      if (p->Pages(i)->TabVisible() && p->Pages(i) != p->ActivePage()) walks.push_back({p, i});
  std::set<TWinControl*> seen, unreached;
  std::set<TControl*> mouseOnly;
  for (const auto& [pages, index] : walks) {
    if (pages) {
      if (!Working(pages)) continue;
      pages->SetActivePageIndex(index);
      ProcessPendingEvents();
    }
    TWinControl* first = Form->FindNextControl(nullptr, true, true, false);
    if (!first) continue;
    first->SetFocus();
    ProcessPendingEvents();
    std::vector<TControl*> now;
    Collect(Form, now);
    Integer targets = 0;
    for (TControl* c : now)
      if (auto* w = ObjectAs<TWinControl>(c); w && Working(w) && TakesInput(w)) ++targets;
    std::set<TWinControl*> walked;
    for (Integer k = 0; k < 3 * targets + 6; ++k) {
      TWinControl* focus = FindControlWithFocus();
      if (!focus) break;
      walked.insert(focus);
      if (!seen.count(focus)) r.Order.push_back(focus);
      seen.insert(focus);
      SimulateKey(focus, VK_TAB, k % 7 == 6 ? TShiftState{ssShift} : TShiftState{});
      ProcessPendingEvents();
      if (!Form->Visible()) break;
    }
    for (TControl* c : now) {
      auto* w = ObjectAs<TWinControl>(c);
      if (w && Working(w) && TakesInput(w) && !walked.count(w)) unreached.insert(w);
      bool graphicButton = ObjectAs<TSpeedButton>(c) || ObjectAs<TToolButton>(c);
      // The button of an edit with a button works through that edit's keys.
      for (TControl* p = c->Parent(); graphicButton && p; p = p->Parent())
        if (auto* w = ObjectAs<TWinControl>(p); w && w != c->Parent() && TakesInput(w)) graphicButton = false;
      if (graphicButton && Working(c) && !(ObjectAs<TToolButton>(c) && ObjectAs<TToolBar>(c->Parent()) &&
                                            static_cast<TToolBar*>(c->Parent())->TabStop() &&
                                            ObjectAs<TToolButton>(c)->Style() != tbsSeparator))
        if (!(ObjectAs<TToolButton>(c) && (ObjectAs<TToolButton>(c)->Style() == tbsSeparator ||
                                            ObjectAs<TToolButton>(c)->Style() == tbsDivider)))
          mouseOnly.insert(c);
    }
  }
  for (TWinControl* w : unreached) {
    if (seen.count(w)) continue;
    // A radio button is reached through the one of its group that Tab stops at (the arrows go
    // on from there).
    bool viaGroup = false;
    if (ObjectAs<TRadioButton>(w))
      for (TWinControl* v : seen)
        if (ObjectAs<TRadioButton>(v) && v->Parent() == w->Parent()) viaGroup = true;
    if (!viaGroup) r.Unreached.push_back(Describe(w));
  }
  for (TControl* c : mouseOnly) r.MouseOnly.push_back(Describe(c));
  // A default button counts while it shows (an OK button may wait, disabled, for what the
  // dialog needs).
  for (TControl* c : all)
    if (auto* b = ObjectAs<TButton>(c); b && b->Default()) {
      bool shown = true;
      for (const TControl* p = b; p && p != Form; p = p->Parent()) shown = shown && p->Visible();
      if (shown) r.HasDefaultButton = true;
    }
  return r;
}

inline std::string Join(const std::vector<std::string>& V) {
  std::string s;
  for (const std::string& x : V) s += (s.empty() ? "" : ", ") + x;
  return s;
}

}  // namespace keyboardreach
