// The binding of a picture kept in the record (TdbImageDataBase): its bytes in the field and
// its file name in "field_filename"; it counts as changed when the user loaded or removed one.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Binds a picture whose bytes sit in the field and whose name sits in "field_filename". Loading
// copies the blob through a memory stream into the control, and saving streams it back out as a
// blob with its name. The two columns are written together or not at all. On update, only a
// picture with dbImageIsChanged set is written.
class TImageDataBaseBinding final : public TdbFieldBindingOf<TdbImageDataBase, true> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* i = NewControl<TdbImageDataBase>(Owner, Parent, E);
    i->dbTable = E.Value(u"dbTable");
    i->dbField = E.Value(u"dbField");
    i->SetProportional(YesNo(E, u"Proportional"));
    i->SetStretch(YesNo(E, u"Stretch"));
    i->SetTransparent(YesNo(E, u"Transparent"));
    return i;
  }

  // A changed picture gives "1" and its name, an untouched one "0", so removal ("1" alone) still
  // differs from no change.
  String ValueText(TComponent* C) const override {
    return Of(C)->dbImageIsChanged ? u"1" + Of(C)->dbFileName : String(u"0");
  }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField, Of(C)->dbField + u"_filename"}; }
  String ShownValue(TComponent* C) const override { return Binding::ShownFileName(Of(C)->dbFileName); }
  String StoredShownValue(TComponent*, const String& Stored) const override { return Binding::ShownFileName(Stored); }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { ClearForRecord(C); }
  void ClearForRecord(TComponent* C) const override {
    Of(C)->Clear();
    // The flag is reset after Clear(), so that emptying the control for a record does not count as
    // the user removing the picture.
    Of(C)->dbImageIsChanged = false;
  }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbImageDataBase* i = Of(C);
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      // A field that is NULL or no blob is skipped, and the control keeps what it had.
      if (!Fill.Matches(i->dbTable, i->dbField, fld->FieldName()) || !fld->IsBlob() || fld->IsNull()) continue;
      // The name is set before the picture is loaded because LoadPictureFromStream takes it as an
      // argument. If both name columns are present, the qualified one wins.
      if (TField* name = Fill.Field(i->dbField + u"_filename")) i->dbFileName = name->AsString();
      if (TField* name = Fill.Field(i->dbTable + u"." + i->dbField + u"_filename")) i->dbFileName = name->AsString();
      TMemoryStream stream;
      fld->SaveToStream(&stream);
      // Writing leaves the stream at its end; without the rewind the loader would find nothing to
      // read.
      stream.SetPosition(0);
      try {
        i->LoadPictureFromStream(&stream, i->dbFileName);
      } catch (const Exception& err) {
        // The picture stays empty and unchanged, so a save leaves its column alone.
        i->Clear();
        i->dbImageIsChanged = false;
        if (Fill.Problems) Fill.Problems->push_back(i->dbTable + u"." + i->dbField + u": " + err.Message());
      }
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbImageDataBase* img = Of(C);
    if (!Save.Insert && !img->dbImageIsChanged) return true;
    if (!img->dbFileName.empty()) {
      // A file name without a loaded picture has nothing to write.
      if (!img->HasPictureData()) return true;
      TMemoryStream bytes;
      img->SavePictureToStream(&bytes);
      Save.Add(TSaveValues::Column(img->dbField), Save.AddBlob(bytes.Bytes()));
      Save.Add(TSaveValues::Column(img->dbField + u"_filename"), SqlTextLiteral(img->dbFileName));
      if (Save.EmptiesPictures) Save.EmptyPictureAfter(img);
    } else if (!Save.Insert) {
      // Reached on update when the picture changed and has no name: both columns are set to NULL.
      Save.Add(TSaveValues::Column(img->dbField), u"NULL");
      Save.Add(TSaveValues::Column(img->dbField + u"_filename"), u"NULL");
    }
    return true;
  }
};

}  // namespace

const TdbControlBinding& ImageDataBaseBinding() {
  static const TImageDataBaseBinding binding;
  return binding;
}
