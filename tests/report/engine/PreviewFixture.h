#pragma once
// What the preview tests and benchmarks set up alike: the application and the report library
// started, a report that shows no progress window, and a 1,000 x 800 form filled by a preview
// control.
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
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

// The preview window on Report's prepared document Pages as the report opens it (not
// maximized), shown and its events handled.
inline std::unique_ptr<TfrxPreviewForm> OpenPreviewWindow(TfrxReport* Report, TfrxPreviewPages* Pages) {
  Report->PreviewOptions()->FMaximized = false;
  auto form = std::make_unique<TfrxPreviewForm>(nullptr);
  TfrxPreview* p = form->PreviewControl();
  p->SetReport(Report);
  p->SetPreviewPages(Pages);
  Report->SetPreview(p);
  form->Init();
  form->Show();
  ProcessPendingEvents();
  return form;
}

// A key typed where the focus is, and the events it causes handled.
inline void TypeWhereFocused(Word Key, TShiftState Shift = {}) {
  TWinControl* focused = FindControlWithFocus();
  ASSERT_NE(focused, nullptr);
  SimulateKey(focused, Key, Shift);
  ProcessPendingEvents();
}

}  // namespace previewfix
