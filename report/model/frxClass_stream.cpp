// Copying, loading and saving report objects go through the template serializer. Until it
// is part of the library these operations raise a clear error; copying from an object that
// is no report object is the persistent object's own.
#include "report/model/frxClass.h"

namespace {
[[noreturn]] void NoSerializer(const char* Operation) {
  throw EInvalidOperation(u"The report template serializer is not available (" + Utf8ToString(Operation) + u")");
}
}  // namespace

void TfrxComponent::Assign(const TObject* Source) {
  if (ObjectAs<TfrxComponent>(const_cast<TObject*>(Source))) NoSerializer("Assign");
  TComponent::Assign(Source);
}

void TfrxComponent::AssignAll(TfrxComponent*, bool) { NoSerializer("AssignAll"); }
void TfrxComponent::LoadFromStream(TStream*) { NoSerializer("LoadFromStream"); }
void TfrxComponent::SaveToStream(TStream*, bool, bool, bool) { NoSerializer("SaveToStream"); }
String TfrxComponent::AllDiff(TfrxComponent*) { NoSerializer("AllDiff"); }
