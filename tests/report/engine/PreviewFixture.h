#pragma once
// What the preview tests and benchmarks set up alike: the application and the report library
// started, a report that shows no progress window, and a 1,000 x 800 form filled by a preview
// control.
#include <memory>

#include "platform/ui/Forms.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPreviewPages.h"

namespace previewfix {

// Starts the application and the report library; a report that shows no progress window and
// whose prepared document is Pages.
inline std::unique_ptr<TfrxReport> NewQuietReport(TfrxPreviewPages*& Pages) {
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  auto report = std::make_unique<TfrxReport>(nullptr);
  report->SetShowProgress(false);
  Pages = ObjectAs<TfrxPreviewPages>(report->PreviewPages());
  return report;
}

// A form of 1,000 x 800 client pixels filled by Preview.
inline std::unique_ptr<TForm> NewPreviewForm(TfrxPreview*& Preview) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetClientWidth(1000);
  form->SetClientHeight(800);
  Preview = new TfrxPreview(form.get());
  Preview->SetParent(form.get());
  Preview->SetAlign(alClient);
  return form;
}

}  // namespace previewfix
