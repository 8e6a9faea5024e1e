// The data-aware control classes and their published properties in the reflection registry:
// the script engine's forms module and the object inspector find them here by name.
#include "app/dbControls.h"
#include "platform/classes/Classes.h"

// Each entry ties a text to a member of the class. Scripts and the inspector ask for the text, so
// the C++ member can be renamed freely as long as the text stays, while a changed text breaks
// lookups by the old name.
FENWIC_PUBLISHED(TdbButton, TButton) {
  P.Field(u"dbActionType", &TdbButton::dbActionType).Default(adbSearch);
  P.Field(u"dbListControls", &TdbButton::dbListControls);
  P.Field(u"dbListFields", &TdbButton::dbListFields);
  P.Field(u"dbListFieldsNames", &TdbButton::dbListFieldsNames);
  P.Field(u"dbListFooters", &TdbButton::dbListFooters);
  P.Field(u"dbResultControl", &TdbButton::dbResultControl);
  P.Field(u"dbGeneralTable", &TdbButton::dbGeneralTable);
  P.Field(u"dbFormName", &TdbButton::dbFormName);
  P.Field(u"dbGeneralTableId", &TdbButton::dbGeneralTableId).Default(0);
  P.Field(u"dbSortField", &TdbButton::dbSortField);
  P.Field(u"dbSortAsc", &TdbButton::dbSortAsc).Default(true);
  P.Field(u"dbParentTable", &TdbButton::dbParentTable);
  // The declared default is -1, but 0 for dbGeneralTableId above, so a parent id of 0 counts as a
  // value that was set.
  P.Field(u"dbParentTableId", &TdbButton::dbParentTableId).Default(-1);
  P.Field(u"dbDoCloseForm", &TdbButton::dbDoCloseForm).Default(true);
  P.Field(u"dbConfirmDelete", &TdbButton::dbConfirmDelete).Default(false);
  P.Field(u"dbSQL", &TdbButton::dbSQL);
  P.Field(u"dbReportFile", &TdbButton::dbReportFile);
  P.Field(u"dbReportOpenIn", &TdbButton::dbReportOpenIn).Default(rpoPreview);
  // Registered as a getter and setter pair, not as a field, so that a write by name runs
  // SetdbIconName instead of only changing a member.
  P.Prop(u"dbIconName", &TdbButton::dbIconName, &TdbButton::SetdbIconName);
}

FENWIC_PUBLISHED(TdbEdit, TMaskEdit) {
  P.Field(u"dbTable", &TdbEdit::dbTable);
  P.Field(u"dbField", &TdbEdit::dbField);
  P.Field(u"dbFilter", &TdbEdit::dbFilter);
  P.Field(u"dbDefaultValue", &TdbEdit::dbDefaultValue);
  P.Field(u"dbIncremSearch", &TdbEdit::dbIncremSearch);
}

FENWIC_PUBLISHED(TdbEditCount, TEdit) {
  P.Field(u"dbTable", &TdbEditCount::dbTable);
  P.Field(u"dbBeginValue", &TdbEditCount::dbBeginValue).Default(0);
}

FENWIC_PUBLISHED(TdbMemo, TMemo) {
  P.Field(u"dbTable", &TdbMemo::dbTable);
  P.Field(u"dbField", &TdbMemo::dbField);
  P.Field(u"dbDefaultValue", &TdbMemo::dbDefaultValue);
}

FENWIC_PUBLISHED(TdbCheckBox, TCheckBox) {
  P.Field(u"dbTable", &TdbCheckBox::dbTable);
  P.Field(u"dbField", &TdbCheckBox::dbField);
  // The check box binding falls back to the same cbUnchecked when it builds the control from a
  // form element; keep the two alike.
  P.Field(u"dbDefaultState", &TdbCheckBox::dbDefaultState).Default(cbUnchecked);
  P.Field(u"dbIncremSearch", &TdbCheckBox::dbIncremSearch);
}

FENWIC_PUBLISHED(TdbDateTimePicker, TDateTimePicker) {
  P.Field(u"dbTable", &TdbDateTimePicker::dbTable);
  P.Field(u"dbField", &TdbDateTimePicker::dbField);
  P.Field(u"dbFilter", &TdbDateTimePicker::dbFilter);
  P.Field(u"dbIncremSearch", &TdbDateTimePicker::dbIncremSearch);
  P.Field(u"dbDefaultChecked", &TdbDateTimePicker::dbDefaultChecked).Default(false);
  P.Field(u"dbCalendarControl", &TdbDateTimePicker::dbCalendarControl);
  // Writes go through the setter, and the value is marked as not stored, unlike the plain fields
  // above it.
  P.Prop(u"dbStringDateTime", &TdbDateTimePicker::dbStringDateTime, &TdbDateTimePicker::SetdbStringDateTime)
      .Stored(false);
}

FENWIC_PUBLISHED(TdbMonthCalendar, TMonthCalendar) {
  P.Field(u"dbTable", &TdbMonthCalendar::dbTable);
  P.Field(u"dbField", &TdbMonthCalendar::dbField);
  P.Field(u"dbFilter", &TdbMonthCalendar::dbFilter);
  P.Field(u"dbIncremSearch", &TdbMonthCalendar::dbIncremSearch);
  P.Prop(u"dbStringDateTime", &TdbMonthCalendar::dbStringDateTime, &TdbMonthCalendar::SetdbStringDateTime)
      .Stored(false);
}

FENWIC_PUBLISHED(TdbComboBox, TComboBox) {
  P.Field(u"dbForeignKey", &TdbComboBox::dbForeignKey);
  P.Field(u"dbField", &TdbComboBox::dbField);
  P.Field(u"dbDefaultID", &TdbComboBox::dbDefaultID).Default(0);
  // Unlike dbDefaultID, which is a plain field, a write here runs SetdbItemID, and the value is
  // marked as not stored.
  P.Prop(u"dbItemID", &TdbComboBox::dbItemID, &TdbComboBox::SetdbItemID).Stored(false);
  P.Field(u"dbSort", &TdbComboBox::dbSort).Default(false);
  P.Field(u"dbParentCombo", &TdbComboBox::dbParentCombo);
  P.Field(u"dbIncremSearch", &TdbComboBox::dbIncremSearch);
  // This property and dbForeignKeyShort have a getter but no setter, so they can only be read by
  // name.
  P.Prop(u"dbGetTableName", &TdbComboBox::dbGetTableName).Stored(false);
  P.Prop(u"dbForeignKeyShort", &TdbComboBox::dbForeignKeyShort).Stored(false);
}

// The panel publishes nothing beyond what TPanel has, but it still has its block because the class
// is registered below.
FENWIC_PUBLISHED(TdbPanel, TPanel) {}

FENWIC_PUBLISHED(TdbImage, TImage) { P.Field(u"dbFileName", &TdbImage::dbFileName); }

FENWIC_PUBLISHED(TdbImageDataBase, TImage) {
  P.Field(u"dbTable", &TdbImageDataBase::dbTable);
  P.Field(u"dbField", &TdbImageDataBase::dbField);
  // A plain field: setting it by name loads no picture. The control nevertheless takes a non-empty
  // name as the sign that it has one: the name enables the save and delete buttons and stops
  // ImageResize from drawing the placeholder.
  P.Field(u"dbFileName", &TdbImageDataBase::dbFileName);
  // Opening or deleting a picture from the tool bar sets this flag; Clear on its own does not.
  P.Field(u"dbImageIsChanged", &TdbImageDataBase::dbImageIsChanged).Default(false);
}

FENWIC_PUBLISHED(TdbFileToDatabase, TButtonedEdit) {
  P.Field(u"dbType", &TdbFileToDatabase::dbType).Default(tflStore);
  P.Field(u"dbTable", &TdbFileToDatabase::dbTable);
  P.Field(u"dbField", &TdbFileToDatabase::dbField);
  P.Field(u"dbFileName", &TdbFileToDatabase::dbFileName);
  P.Field(u"dbID", &TdbFileToDatabase::dbID).Default(-1);
  P.Field(u"dbFileIsChanged", &TdbFileToDatabase::dbFileIsChanged).Default(false);
}

namespace {
// The global object below runs this constructor during static initialization, so the code here
// must not rely on globals of other source files being ready.
struct TRegisterDbControls {
  TRegisterDbControls() {
    // The list has the same twelve classes as the blocks above. A new control needs both a block
    // and an entry here.
    RegisterClasses({TdbButton::StaticClass(), TdbEdit::StaticClass(), TdbEditCount::StaticClass(),
                     TdbMemo::StaticClass(), TdbCheckBox::StaticClass(), TdbDateTimePicker::StaticClass(),
                     TdbMonthCalendar::StaticClass(), TdbComboBox::StaticClass(), TdbPanel::StaticClass(),
                     TdbImage::StaticClass(), TdbImageDataBase::StaticClass(),
                     TdbFileToDatabase::StaticClass()});
  }
} GRegisterDbControls;
}  // namespace
