// The look-up combo box: display texts with a parallel list of record ids.
#include "app/dbControls.h"
#include "app/dbModul.h"

TdbComboBox::TdbComboBox(TComponent* AOwner) : TComboBox(AOwner, csDropDownList) {}

void TdbComboBox::AddRecord(Integer Id, const String& Text) {
  Items()->Add(Text);
  FIds.push_back(Id);
}

void TdbComboBox::Clear() {
  TComboBox::Clear();
  FIds.clear();
}

Integer TdbComboBox::dbItemID() const {
  const Integer index = ItemIndex();
  // Items added by other means than AddRecord have no id.
  if (index < 0 || static_cast<std::size_t>(index) >= FIds.size()) return -1;
  return FIds[static_cast<std::size_t>(index)];
}

void TdbComboBox::SetdbItemID(Integer Value) {
  const Integer count = std::min<Integer>(Items()->Count(), static_cast<Integer>(FIds.size()));
  for (Integer i = 0; i < count; ++i) {
    if (FIds[static_cast<std::size_t>(i)] == Value) {
      SetItemIndex(i);
      return;
    }
  }
}

String TdbComboBox::dbGetTableName() const {
  if (dbForeignKey.empty()) return String();
  return ForeignKeyTable(dbForeignKey);
}

String TdbComboBox::dbForeignKeyShort() const { return FieldOfQualifiedName(dbForeignKey); }
