#pragma once
// Driving the designer's modal dialogs in tests as a user would: steps run one after the
// other on a dialog's own event loop, clicks, typing and key choices go through simulated
// input, and screenshots go to FENWIC_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"

namespace dialogtest {

// Steps run one after the other on a modal dialog's event loop, each queued once the one
// before has returned (so that a step may open a further modal dialog and wait for it).
struct TModalScript {
  std::vector<std::function<void()>> Steps;
  size_t Next = 0;
  bool Done = false;
  // Finds the dialog (nil while it is not open); Handle is its handle once found.
  std::function<TForm*()> Find;
  THandle32 Handle = 0;
  Integer Polls = 0;
};

inline void RunNextStep(const std::shared_ptr<TModalScript>& S) {
  if (S->Done) return;
  TForm* dialog = nullptr;
  if (S->Handle) {
    dialog = ObjectAs<TForm>(TObject::FromHandle(S->Handle));
    if (!dialog || !dialog->Visible()) {
      // Closed (or freed) by a step: the rest of the script has no dialog any more.
      if (S->Next < S->Steps.size()) ADD_FAILURE() << "the dialog closed before every step ran";
      S->Done = true;
      return;
    }
  } else {
    dialog = S->Find();
    if (!dialog || !dialog->Visible()) {
      // Not open yet (a dialog that a step of the outer one opens): look again soon.
      if (++S->Polls > 2000) {
        ADD_FAILURE() << "the dialog did not open";
        S->Done = true;
        return;
      }
      Application->QueueCall([S] { RunNextStep(S); });
      return;
    }
    S->Handle = dialog->Handle();
  }
  if (S->Next >= S->Steps.size()) {
    ADD_FAILURE() << "the dialog is still open after the last step";
    S->Done = true;
    dialog->SetModalResult(mrCancel);
    return;
  }
  try {
    S->Steps[S->Next++]();
  } catch (const Exception& E) {
    ADD_FAILURE() << "step " << S->Next << " raised " << StringToUtf8(E.Message());
  }
  Application->QueueCall([S] { RunNextStep(S); });
}

// Shows Dialog modally and runs the steps one after the other on its event loop, each after
// the events the one before caused; answers the modal result.
inline TModalResult RunModal(TForm& Dialog, std::vector<std::function<void()>> Steps) {
  auto s = std::make_shared<TModalScript>();
  s->Steps = std::move(Steps);
  TForm* d = &Dialog;
  s->Find = [d] { return d; };
  Application->QueueCall([s] { RunNextStep(s); });
  const TModalResult r = Dialog.ShowModal();
  s->Done = true;
  EXPECT_EQ(s->Next, s->Steps.size()) << "the dialog closed before every step ran";
  return r;
}

// The visible form of class T opened last (the modal one on top).
template <class T>
T* OpenForm() {
  for (Integer i = Screen->FormCount() - 1; i >= 0; --i)
    if (auto* f = ObjectAs<T>(Screen->Forms(i)))
      if (f->Visible()) return f;
  return nullptr;
}

// Drives the next modal dialog of class T that opens (from a step that is still running):
// the steps get the dialog.
template <class T>
std::shared_ptr<TModalScript> WhenOpen(std::vector<std::function<void(T&)>> Steps) {
  auto s = std::make_shared<TModalScript>();
  s->Find = [] { return OpenForm<T>(); };
  TModalScript* raw = s.get();
  for (auto& step : Steps)
    s->Steps.push_back([raw, step] {
      if (auto* f = ObjectAs<T>(TObject::FromHandle(raw->Handle))) step(*f);
    });
  Application->QueueCall([s] { RunNextStep(s); });
  return s;
}

// A click in the middle of a button, or on the box of a check box or radio button.
inline void Click(TControl* C) {
  const bool box = ObjectAs<TCustomCheckBox>(C) || ObjectAs<TRadioButton>(C);
  SimulateClick(C, box ? 6 : C->Width() / 2, C->Height() / 2);
}

// The user selecting the whole text of an edit or combo box and typing Text over it.
template <class E>
void TypeInto(E* Edit, const String& Text) {
  Edit->SetFocus();
  Edit->SelectAll();
  if (Text.empty()) SimulateKey(Edit, VK_DELETE);
  for (Char c : Text) SimulateChar(Edit, c);
}

// The user choosing an entry of a combo box with the arrow keys (each step chooses the
// entry it reaches, as it does for the user).
inline void ChooseByKeys(TComboBox* C, Integer Index) {
  C->SetFocus();
  // The arrows step from the current entry (Home would belong to an edit box's text).
  if (C->ItemIndex() < 0 && C->Style() == csDropDownList) SimulateKey(C, VK_HOME);
  if (C->ItemIndex() < 0) SimulateKey(C, VK_DOWN);
  ASSERT_GE(C->ItemIndex(), 0);
  for (Integer i = C->ItemIndex(); i < Index; ++i) SimulateKey(C, VK_DOWN);
  for (Integer i = C->ItemIndex(); i > Index; --i) SimulateKey(C, VK_UP);
}

inline void Shot(TForm& F, const char* Name) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  if (!dir) return;
  SaveControlScreenshot(&F, Utf8ToString(std::string(dir) + "/" + Name));
}

inline std::vector<std::string> Lines(TStrings* L) {
  std::vector<std::string> v;
  for (Integer i = 0; i < L->Count(); ++i) v.push_back(StringToUtf8(L->Strings(i)));
  return v;
}

}  // namespace dialogtest
