// Variable files (".fd3"): the input loaded as a variable list, its categories and their
// variables listed, saved and loaded again. Bad input ends in the XML reader's error, error
// lines or an empty list.
// fuzz-libs: report_model
#include "report/model/frxVariables.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    TfrxVariables vars;
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    vars.LoadFromStream(&in);
    TStringList cats, list;
    vars.GetCategoriesList(&cats);
    vars.GetVariablesList(String(), &list);
    for (Integer i = 0; i < cats.Count(); ++i) {
      vars.GetVariablesList(cats[i], &list);
      vars.AddVariable(cats[i], u"fuzz", Variant(1));
    }
    TMemoryStream out;
    vars.SaveToStream(&out);
    out.SetPosition(0);
    TfrxVariables again;
    again.LoadFromStream(&out);
    if (cats.Count() > 0) again.DeleteCategory(cats[0]);
  });
  return 0;
}
