// The masked edit.
#include "platform/ui/Mask.h"

#include <QLineEdit>

#include "platform/ui/Controls_p.h"

// Keeps the text of a line edit in step with a mask by handling the keys itself: KeyDown blanks
// positions, KeyPress fills them, and both take the key by setting it to 0. In masked mode each
// change builds a whole display string and passes it to SetShown, which writes the widget and
// reports the change. The widget holds the display text with its literals and blanks, and GetText
// derives the stored value from it through FMask. Without a mask the base class does the work.
// DoExit validates before the base class handles the exit.
FENWIC_IMPLEMENT_CREATABLE(TCustomMaskEdit, TCustomEdit)
FENWIC_IMPLEMENT_CREATABLE(TMaskEdit, TCustomMaskEdit)

namespace {
QLineEdit* EditOf(const TControl* c) { return qobject_cast<QLineEdit*>(WidgetOf(c)); }
}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const String& V) {
  // The value must be read while the old mask is still in place, since GetText extracts it with
  // FMask. It is formatted again under the new mask at the end.
  String value = GetText();
  FEditMask = V;
  FMask = V.empty() ? nullptr : std::make_unique<TEditMask>(V);
  if (QLineEdit* le = EditOf(this)) le->setMaxLength(IsMasked() ? FMask->Length() : 32767);
  SetTextInWidget(value);
}

String TCustomMaskEdit::EditText() const {
  QLineEdit* le = EditOf(this);
  return le ? FromQ(le->text()) : u"";
}

void TCustomMaskEdit::SetShown(const String& Shown, Integer Cursor) {
  QLineEdit* le = EditOf(this);
  if (!le) return;
  // Compared before setText, so that Change runs only when the text differs and not when just the
  // cursor moves. The cursor is set after the text because setText moves it to the end.
  bool changed = FromQ(le->text()) != Shown;
  FSettingText = true;
  le->setText(ToQ(Shown));
  le->setCursorPosition(std::max(0, Cursor));
  FSettingText = false;
  if (changed) {
    FModified = true;
    Change();
  }
}

void TCustomMaskEdit::SetEditText(const String& V) {
  if (!IsMasked()) {
    TCustomEdit::SetTextInWidget(V);
    return;
  }
  String shown = V;
  String empty = FMask->EmptyText();
  // Fits the text to the length of the mask: with 8 positions, 5 characters get 3 blanks added and
  // 10 are cut to 8.
  shown.resize(empty.size(), FMask->Blank());
  SetShown(shown, 0);
}

String TCustomMaskEdit::GetText() const {
  if (!IsMasked()) return TCustomEdit::GetText();
  return FMask->ExtractValue(EditText());
}

void TCustomMaskEdit::SetTextInWidget(const String& Value) {
  if (!IsMasked()) {
    TCustomEdit::SetTextInWidget(Value);
    return;
  }
  SetShown(FMask->FormatValue(Value, FMask->Blank()), 0);
}

Integer TCustomMaskEdit::NextEditable(Integer Pos, bool Forward) const {
  Integer n = FMask->Length();
  if (Forward) {
    for (Integer i = std::max(0, Pos); i < n; ++i)
      if (!FMask->IsLiteral(i)) return i;
  } else {
    for (Integer i = std::min(Pos, n - 1); i >= 0; --i)
      if (!FMask->IsLiteral(i)) return i;
  }
  return -1;
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  // The base class goes first and may take the key by setting it to 0.
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0 || FReadOnly) return;
  QLineEdit* le = EditOf(this);
  if (!le) return;
  if (Key == VK_DELETE || Key == VK_BACK) {
    String shown = EditText();
    Integer start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    Integer len = le->hasSelectedText() ? static_cast<Integer>(le->selectedText().size()) : 0;
    if (len == 0) {
      if (Key == VK_BACK) {
        // Backspace skips literals to the left: with the cursor at 4 and a literal at 3, the
        // search starts at 3 and position 2 is blanked.
        Integer p = NextEditable(start - 1, false);
        if (p < 0) {
          Key = 0;
          return;
        }
        start = p;
      } else {
        Integer p = NextEditable(start, true);
        if (p < 0) {
          Key = 0;
          return;
        }
        start = p;
      }
      len = 1;
    }
    // Characters are blanked in place and never moved up, because each position belongs to its own
    // part of the mask.
    for (Integer i = start; i < start + len && i < static_cast<Integer>(shown.size()); ++i)
      if (!FMask->IsLiteral(i)) shown[i] = FMask->Blank();
    SetShown(shown, start);
    Key = 0;
  }
}

void TCustomMaskEdit::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  if (Key < 32) {
    // Escape restores the value before the edit started.
    if (Key == 27) {
      SetTextInWidget(GetText());
      Key = 0;
    } else if (Key == 8) {
      Key = 0;  // handled in KeyDown
    }
    return;
  }
  if (FReadOnly) {
    Key = 0;
    return;
  }
  QLineEdit* le = EditOf(this);
  if (!le) return;
  String shown = EditText();
  Integer pos = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
  Integer p = NextEditable(pos, true);
  // The character is checked before the selection is blanked, so a rejected key leaves the text
  // and the selection as they were.
  if (p < 0 || !FMask->IsValidChar(p, Key)) {
    Key = 0;
    return;
  }
  if (le->hasSelectedText()) {
    Integer end = pos + static_cast<Integer>(le->selectedText().size());
    for (Integer i = pos; i < end && i < static_cast<Integer>(shown.size()); ++i)
      if (!FMask->IsLiteral(i)) shown[i] = FMask->Blank();
  }
  if (p >= static_cast<Integer>(shown.size())) shown.resize(static_cast<std::size_t>(p + 1), FMask->Blank());
  shown[p] = FMask->ConvertCase(p, Key);
  // The cursor jumps over literals: after typing at 1 with a literal at 2, it lands on 3. After
  // the last editable position it stays just behind the typed character.
  Integer next = NextEditable(p + 1, true);
  SetShown(shown, next < 0 ? p + 1 : next);
  Key = 0;
}

void TCustomMaskEdit::ValidateEdit() {
  if (IsMasked() && FModified) FMask->Validate(EditText());
}

void TCustomMaskEdit::DoEnter() {
  TCustomEdit::DoEnter();
  if (IsMasked())
    if (QLineEdit* le = EditOf(this)) {
      Integer p = NextEditable(0, true);
      // A selection made by then is kept; otherwise typing starts at the first editable position.
      if (p >= 0 && !le->hasSelectedText()) le->setCursorPosition(p);
    }
}

void TCustomMaskEdit::DoExit() {
  try {
    ValidateEdit();
  } catch (...) {
    // The focus goes back to the edit, and the error is reported.
    SetFocus();
    throw;
  }
  TCustomEdit::DoExit();
}
