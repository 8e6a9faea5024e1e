// The layout of every export dialog: no control covers another control of the same parent,
// every control lies inside its parent, and every check box, radio button and label is wide
// enough for its caption (a caption cut off is as good as covered).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"

namespace {

std::string NameOf(const TControl* C) {
  std::string n = StringToUtf8(C->Name());
  return n.empty() ? StringToUtf8(C->ClassName()) : n;
}

// The room a check box or a radio button takes beside its caption (the mark and the gap).
constexpr Integer kMarkRoom = 20;

// What is wrong with the layout of the controls inside Parent, and inside those in turn.
void CollectLayoutFaults(TWinControl* Parent, std::vector<std::string>& Faults) {
  std::vector<TControl*> shown;
  for (Integer i = 0; i < Parent->ControlCount(); ++i)
    if (Parent->Controls(i)->Visible()) shown.push_back(Parent->Controls(i));
  const TRect client = Parent->ClientRect();
  TBitmap measure;
  for (size_t i = 0; i < shown.size(); ++i) {
    TControl* a = shown[i];
    const TRect ra = a->BoundsRect();
    if (ra.Left < client.Left || ra.Top < client.Top || ra.Right > client.Right || ra.Bottom > client.Bottom)
      Faults.push_back(NameOf(a) + " reaches outside " + NameOf(Parent));
    for (size_t k = i + 1; k < shown.size(); ++k) {
      const TRect rb = shown[k]->BoundsRect();
      if (std::max(ra.Left, rb.Left) < std::min(ra.Right, rb.Right) &&
          std::max(ra.Top, rb.Top) < std::min(ra.Bottom, rb.Bottom))
        Faults.push_back(NameOf(a) + " overlaps " + NameOf(shown[k]));
    }
    Integer room = -1;
    String caption;
    if (auto* cb = ObjectAs<TCustomCheckBox>(a)) {
      caption = cb->Caption();
      measure.Canvas()->Font()->Assign(cb->Font());
      room = a->Width() - kMarkRoom;
    } else if (auto* rb = ObjectAs<TRadioButton>(a)) {
      caption = rb->Caption();
      measure.Canvas()->Font()->Assign(rb->Font());
      room = a->Width() - kMarkRoom;
    } else if (auto* l = ObjectAs<TLabel>(a)) {
      caption = l->Caption();
      measure.Canvas()->Font()->Assign(l->Font());
      room = l->WordWrap() ? -1 : a->Width();
    }
    if (room >= 0 && !caption.empty() && measure.Canvas()->TextWidth(caption) > room)
      Faults.push_back(NameOf(a) + " cuts off its caption \"" + StringToUtf8(caption) + "\"");
    if (auto* w = ObjectAs<TWinControl>(a)) CollectLayoutFaults(w, Faults);
  }
}

TEST(ExportDialogLayout, NoControlCoversAnotherOrCutsOffItsCaption) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TForm>()> Make;
  };
  TfrxRTFExport rtf(nullptr);
  TfrxODSExport ods(nullptr);
  TfrxODTExport odt(nullptr);
  TfrxXLSExport xls(nullptr);
  TfrxJPEGExport jpeg(nullptr);
  TfrxTIFFExport tiff(nullptr);
  const TCase cases[] = {
      {"RTF", [&] { auto d = std::make_unique<TfrxRTFExportDialog>(nullptr); d->SetFilter(&rtf); return std::unique_ptr<TForm>(std::move(d)); }},
      {"ODS", [&] { auto d = std::make_unique<TfrxODFExportDialog>(nullptr); d->SetFilter(&ods); return std::unique_ptr<TForm>(std::move(d)); }},
      {"ODT", [&] { auto d = std::make_unique<TfrxODFExportDialog>(nullptr); d->SetFilter(&odt); return std::unique_ptr<TForm>(std::move(d)); }},
      {"XLS", [&] { auto d = std::make_unique<TfrxXLSExportDialog>(nullptr); d->SetFilter(&xls); return std::unique_ptr<TForm>(std::move(d)); }},
      {"HTML", [&] { return std::unique_ptr<TForm>(std::make_unique<TfrxHTMLExportDialog>(nullptr)); }},
      {"PDF", [&] { return std::unique_ptr<TForm>(std::make_unique<TfrxPDFExportDialog>(nullptr)); }},
      {"JPEG", [&] { auto d = std::make_unique<TfrxIMGExportDialog>(nullptr); d->SetFilter(&jpeg); return std::unique_ptr<TForm>(std::move(d)); }},
      {"TIFF", [&] { auto d = std::make_unique<TfrxIMGExportDialog>(nullptr); d->SetFilter(&tiff); return std::unique_ptr<TForm>(std::move(d)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TForm> dialog = c.Make();
    std::vector<std::string> faults;
    CollectLayoutFaults(dialog.get(), faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

}  // namespace
