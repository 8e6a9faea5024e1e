// The spin edit over the toolkit's spin box.
#include "platform/ui/Spin.h"

#include <QLineEdit>
#include <QSpinBox>
#include <climits>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls_p.h"

// Wraps a QSpinBox as a control. The setters for limits and step store their value and call
// ApplyRange, which writes all three to the widget together. The number itself is kept in the
// widget alone, so Value, SetValue and the text methods work there. A new number raises
// valueChanged, which leads to Change and OnChange unless FUpdating is set.
FENWIC_IMPLEMENT_CREATABLE(TSpinEdit, TWinControl)

namespace {
QSpinBox* SpinOf(const TControl* c) { return qobject_cast<QSpinBox*>(WidgetOf(c)); }
}  // namespace

TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* sb = new QSpinBox;
  TControlAccess::Attach(this, sb, false);
  THandle32 h = Handle();
  QObject::connect(sb, &QSpinBox::valueChanged, sb, [h](int) {
    auto* s = ObjectAs<TSpinEdit>(TObject::FromHandle(h));
    if (s && !s->FUpdating) SafeCall(s, [&] { s->Change(); });
  });
  FColor = clWindow;
  ApplyRange();
  SetBounds(0, 0, 121, 22);
  SetTabStop(true);
}

void TSpinEdit::ApplyRange() {
  QSpinBox* sb = SpinOf(this);
  if (!sb) return;
  FUpdating = true;
  // 0 and 0 lift the limits. Otherwise the upper end is at least FMinValue: minimum 10 with
  // maximum 5 gives the range 10 to 10.
  if (FMinValue == 0 && FMaxValue == 0) sb->setRange(INT_MIN, INT_MAX);
  else sb->setRange(FMinValue, std::max(FMinValue, FMaxValue));
  sb->setSingleStep(FIncrement);
  FUpdating = false;
}

Integer TSpinEdit::Value() const {
  QSpinBox* sb = SpinOf(this);
  return sb ? sb->value() : 0;
}

void TSpinEdit::SetValue(Integer V) {
  if (QSpinBox* sb = SpinOf(this)) sb->setValue(V);  // clamped to the range; fires OnChange
}

void TSpinEdit::SetMinValue(Integer V) {
  FMinValue = V;
  ApplyRange();
}

void TSpinEdit::SetMaxValue(Integer V) {
  FMaxValue = V;
  ApplyRange();
}

void TSpinEdit::SetIncrement(Integer V) {
  FIncrement = V;
  ApplyRange();
}

void TSpinEdit::SetEditorEnabled(bool V) {
  FEditorEnabled = V;
  if (QSpinBox* sb = SpinOf(this))
    if (auto* le = sb->findChild<QLineEdit*>()) le->setReadOnly(!V);
}

String TSpinEdit::GetText() const {
  QSpinBox* sb = SpinOf(this);
  return sb ? FromQ(sb->text()) : u"";
}

void TSpinEdit::SetTextInWidget(const String& Value) {
  Integer v = 0;
  // Text that is not an integer is ignored and the old number stays.
  if (TryStrToInt(Value, v)) SetValue(v);
}

void TSpinEdit::Change() {
  if (OnChange) OnChange(this);
}
