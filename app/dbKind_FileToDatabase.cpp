// The binding of a file control (TdbFileToDatabase): a file kept in the record (its bytes in
// the field, its name in "field_filename") or a link to a file or folder (the name alone); it
// counts as changed when the user chose or removed a file.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Binds a file control whose dbType decides what the record holds: tflStore keeps the bytes in the
// field and the name in "field_filename", other types keep the name alone. Loading a record brings
// in only the name and the record id, and the bytes are read from disk when a save needs them. On
// update, dbFileIsChanged gates the writing, so an untouched file costs nothing and its columns
// keep their values.
class TFileToDatabaseBinding final : public TdbFieldBindingOf<TdbFileToDatabase, true> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* f = new TdbFileToDatabase(Owner);
    f->SetName(E.Value(u"Name"));
    f->SetParent(Parent);
    // A file control keeps its own height.
    ApplyBounds(f, E, true, false);
    f->dbTable = E.Value(u"dbTable");
    f->dbField = E.Value(u"dbField");
    f->SetColor(ColorAttr(E, u"Color", clWindow));
    f->dbType = EnumAttr<TTypeFileDatabase>(E, u"dbType", tflStore);
    f->LeftButton()->SetVisible(true);
    f->LeftButton()->SetImageIndex(4);
    f->LeftButton()->SetHotImageIndex(5);
    f->LeftButton()->SetPressedImageIndex(6);
    f->LeftButton()->SetHint(u"Выбрать файл для сохранения в базу данных.");
    f->RightButton()->SetVisible(true);
    f->RightButton()->SetImageIndex(0);
    f->RightButton()->SetHotImageIndex(1);
    f->RightButton()->SetPressedImageIndex(2);
    f->RightButton()->SetDisabledImageIndex(3);
    f->RightButton()->SetHint(u"Сохранение или открытие файла из базы данных.");
    // The list comes after the indexes: each button's icon is then drawn once, not again for
    // every index set.
    if (frmMainFenwic) f->SetImages(frmMainFenwic->ImageListButtonEdit);
    f->SetText(String());
    f->SetShowHint(true);
    return f;
  }

  // The leading digit separates a changed control from an untouched one even when the name is
  // empty: a removed file gives "1", an untouched one "0".
  String ValueText(TComponent* C) const override {
    return Of(C)->dbFileIsChanged ? u"1" + Of(C)->dbFileName : String(u"0");
  }
  std::vector<String> SavedColumns(TComponent* C) const override {
    const TdbFileToDatabase* f = Of(C);
    if (f->dbType == tflStore) return {f->dbField, f->dbField + u"_filename"};
    return {f->dbField + u"_filename"};
  }
  // A folder link is shown as it is stored; files and file links go through ShownFileName, which
  // affects the display only, as dbFileName keeps the stored text.
  String ShownValue(TComponent* C) const override {
    const TdbFileToDatabase* f = Of(C);
    return f->dbType == tflLinkFolder ? f->dbFileName : Binding::ShownFileName(f->dbFileName);
  }
  String StoredShownValue(TComponent* C, const String& Stored) const override {
    return Of(C)->dbType == tflLinkFolder ? Stored : Binding::ShownFileName(Stored);
  }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { Of(C)->ClearEx(); }
  void ClearForRecord(TComponent* C) const override { Of(C)->ClearEx(); }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbFileToDatabase* d = Of(C);
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      const String& fname = fld->FieldName();
      // The name column may arrive plain or qualified. The plain form counts only if the record
      // belongs to the control's table, because another table may have a column of the same name.
      const bool match = (SameSqlName(d->dbTable, Fill.Table) && SameSqlName(fname, d->dbField + u"_filename")) ||
                         SameSqlName(fname, d->dbTable + u"." + d->dbField + u"_filename");
      // A NULL name changes nothing here, so a control still showing an earlier file has to be
      // emptied by ClearForRecord first.
      if (!match || fld->IsNull()) continue;
      d->dbFileName = fld->AsString();
      d->SetText(d->dbType == tflLinkFolder ? d->dbFileName : Binding::ShownFileName(d->dbFileName));
      d->dbID = Fill.Id;
      d->RightButton()->SetEnabled(true);
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbFileToDatabase* f = Of(C);
    if (!Save.Insert && !f->dbFileIsChanged) return true;
    const String column = TSaveValues::Column(f->dbField), nameColumn = TSaveValues::Column(f->dbField + u"_filename");
    // An empty name means there is no file. An update then writes NULL to the name, and to the
    // bytes too for a stored file; an insert leaves the columns out.
    if (f->dbFileName.empty()) {
      if (!Save.Insert) {
        if (f->dbType == tflStore) Save.Add(column, u"NULL");
        Save.Add(nameColumn, u"NULL");
      }
    } else if (f->dbType == tflStore) {
      std::string bytes;
      // The file is read before either column is added, so a failed read stops the save without a
      // name that has no bytes.
      if (!Save.ReadFile(f->dbFileName, bytes)) return false;
      Save.Add(column, Save.AddBlob(bytes));
      Save.Add(nameColumn, SqlTextLiteral(f->dbFileName));
    } else {
      Save.Add(nameColumn, SqlTextLiteral(f->dbFileName));
    }
    return true;
  }
};

}  // namespace

const TdbControlBinding& FileToDatabaseBinding() {
  static const TFileToDatabaseBinding binding;
  return binding;
}
