// The layout of every export dialog: no control covers another control of the same parent,
// every control lies inside its parent, and every check box, radio button and label is wide
// enough for its caption (a caption cut off is as good as covered).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"

namespace {

// The control's name, else its class and caption, with its place and size.
std::string NameOf(const TControl* C) {
  std::string n = StringToUtf8(C->Name());
  if (n.empty()) n = StringToUtf8(C->ClassName()) + " \"" + StringToUtf8(C->Caption()) + "\"";
  return n + " (" + std::to_string(C->Left()) + "," + std::to_string(C->Top()) + " " + std::to_string(C->Width()) +
         "x" + std::to_string(C->Height()) + ")";
}

// The room a check box or a radio button takes beside its caption (the mark and the gap).
constexpr Integer kMarkRoom = 20;

// What is wrong with the layout of the controls inside Parent, and inside those in turn.
void CollectLayoutFaults(TWinControl* Parent, std::vector<std::string>& Faults) {
  // A page control places its pages itself: each page is looked at while it shows.
  if (auto* pages = ObjectAs<TPageControl>(Parent)) {
    TTabSheet* active = pages->ActivePage();
    for (Integer i = 0; i < pages->PageCount(); ++i) {
      pages->SetActivePage(pages->Pages(i));
      ProcessPendingEvents();
      CollectLayoutFaults(pages->Pages(i), Faults);
    }
    pages->SetActivePage(active);
    return;
  }
  std::vector<TControl*> shown;
  for (Integer i = 0; i < Parent->ControlCount(); ++i)
    if (Parent->Controls(i)->Visible()) shown.push_back(Parent->Controls(i));
  const TRect client = Parent->ClientRect();
  TBitmap measure;
  for (size_t i = 0; i < shown.size(); ++i) {
    TControl* a = shown[i];
    const TRect ra = a->BoundsRect();
    if (ra.Left < client.Left || ra.Top < client.Top || ra.Right > client.Right || ra.Bottom > client.Bottom)
      Faults.push_back(NameOf(a) + " reaches outside the client area of " + NameOf(Parent) + ", " +
                       std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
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
    // Shown, so that every part has the size it shows with.
    dialog->Show();
    ProcessPendingEvents();
    std::vector<std::string> faults;
    CollectLayoutFaults(dialog.get(), faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

}  // namespace
