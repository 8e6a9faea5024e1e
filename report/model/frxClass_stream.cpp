// Copying, loading and saving report objects through the template serializer.
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxXMLSerializer.h"

// Copies, loads and saves components through the template serializer. Both assign methods write
// the source to a memory stream, rewind it and read it back into this object, so a copy takes the
// same path as a loaded template. During a load the report, if there is one, points at the active
// serializer, and its presence tells property setters that stored values are being read.
void TfrxComponent::Assign(const TObject* Source) {
  TfrxComponent* src = ObjectAs<TfrxComponent>(const_cast<TObject*>(Source));
  if (!src) {
    TComponent::Assign(Source);
    return;
  }
  TMemoryStream s;
  src->SaveToStream(&s, false, true, false);
  s.SetPosition(0);
  LoadFromStream(&s);
}

void TfrxComponent::AssignAll(TfrxComponent* Source, bool Streaming) {
  TMemoryStream s;
  Source->SaveToStream(&s, true, true, Streaming);
  s.SetPosition(0);
  LoadFromStream(&s);
}

void TfrxComponent::LoadFromStream(TStream* Stream) {
  Clear();
  TfrxReport* report = Report();
  TfrxXMLSerializer xs(Stream);
  xs.SetOwner(report ? static_cast<TComponent*>(report) : this);
  TfrxXMLSerializer* previous = report ? report->XMLSerializer() : nullptr;
  if (report) report->SetXMLSerializer(&xs);
  // Runs on an exception too, and puts back the earlier serializer rather than null, so a nested
  // load leaves the outer one still marked as loading.
  struct TRestore {
    TfrxReport* R;
    TfrxXMLSerializer* Old;
    ~TRestore() {
      if (R) R->SetXMLSerializer(Old);
    }
  } restore{report, previous};
  // The messages belong to the local serializer, so they must reach the report before this method
  // ends, whether reading succeeds or throws.
  auto copyErrors = [&] {
    if (report)
      for (Integer i = 0; i < xs.Errors()->Count(); ++i) report->Errors()->Add(xs.Errors()->Strings(i));
  };
  try {
    if (report && report->EngineOptions()->EnableThreadSafe() && frxReportLock) {
      // The mutex is recursive, so a load nested on the same thread can take it again.
      std::lock_guard<std::recursive_mutex> lock(*frxReportLock);
      xs.ReadRootComponent(this);
    } else {
      xs.ReadRootComponent(this);
    }
  } catch (...) {
    copyErrors();
    throw;
  }
  copyErrors();
}

void TfrxComponent::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues, bool Streaming) {
  TfrxReport* report = Report();
  TfrxXMLSerializer xs(Stream);
  xs.SetOwner(report ? static_cast<TComponent*>(report) : this);
  xs.SerializeDefaultValues = SaveDefaultValues;
  if (TfrxReport* self = ObjectAs<TfrxReport>(this)) xs.OnGetAncestor = self->GetAncestorHandler();
  xs.WriteRootComponent(this, SaveChildren, nullptr, Streaming);
}

String TfrxComponent::AllDiff(TfrxComponent* AComponent) {
  TfrxReport* report = Report();
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(report ? static_cast<TComponent*>(report) : this);
  String result = xs.ObjToXML(this);
  if (AComponent) result += u" " + TfrxComponent::Diff(AComponent);
  if (InheritsFrom(TfrxNullBand::StaticClass()))
    result += u" l=\"" + FloatToStr(FLeft) + u"\" t=\"" + FloatToStr(FTop) + u"\"";
  return result;
}
