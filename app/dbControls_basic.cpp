// Buttons, edits, memos, check boxes and panels of the application's forms.
#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"


// Gives the simpler bound controls their starting state, turns a button's icon name into an image
// index, and opens a web address double-clicked in an edit. A name's position here is its image
// index, so reordering the list changes the icons shown.
const std::vector<String> ButtonIconNames = {u"New",    u"Edit",    u"Delete", u"OK",
                                             u"Cancel", u"Search",  u"Printer", u"Report",
                                             u"Save",   u"Exit",    u"Excel",  u"Database"};

TdbButton::TdbButton(TComponent* AOwner) : TButton(AOwner) {
  // Matches the initial icon name "none".
  SetImageIndex(-1);
  SetImageMargins(Rect(1, 0, 0, 0));
}

void TdbButton::SetdbIconName(const String& Value) {
  FdbIconName = Value;
  if (Value == u"none") {
    SetImageIndex(-1);
    return;
  }
  // The match is case-sensitive: "Search" gives 5, while "search" is stored but leaves the earlier
  // image.
  for (std::size_t i = 0; i < ButtonIconNames.size(); ++i) {
    if (ButtonIconNames[i] == Value) {
      SetImageIndex(static_cast<Integer>(i));
      return;
    }
  }
}

TdbEdit::TdbEdit(TComponent* AOwner) : TMaskEdit(AOwner) {
  OnDblClick = [this](TObject* s) { EditDblClick(s); };
}

void TdbEdit::EditDblClick(TObject*) {
  // A text shorter than the prefix, even an empty one, compares unequal and opens nothing.
  const String text = Text();
  if (text.compare(0, 7, u"http://") == 0)
    ShellExecute(nullptr, u"open", text, String(), String(), SW_SHOWMAXIMIZED);
}

TdbEditCount::TdbEditCount(TComponent* AOwner) : TEdit(AOwner) {
  SetReadOnly(true);
  SetText(String());
}

// Without this the panel would show its parent's background instead of its own colour.
TdbPanel::TdbPanel(TComponent* AOwner) : TPanel(AOwner) { SetParentBackground(false); }
