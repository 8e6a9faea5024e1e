#pragma once
// The report object model's core: the component tree every template object lives in
// (TfrxComponent and its three direct descendants), the pages, the root TfrxReport, the
// dataset interface, the printable views and their drawing contract, the service bases that
// the engine, the prepared document, the preview, the exports and the designer implement,
// and the process-wide state that the start-up routine creates.
//
// The declarations live in one header per topic, included here in their order, so that a
// user may include this one header or only the topics it uses: frxClass_types.h (shared
// vocabulary), frxClass_component.h (the tree), frxClass_dialog.h (dialog components,
// controls and pages), frxClass_view.h (views), frxClass_dataset.h (datasets),
// frxClass_memo.h (text objects), frxClass_band.h (bands and subreports), frxClass_page.h
// (report pages), frxClass_options.h (option groups and styles), frxClass_report.h (the
// report), frxClass_services.h (service bases and inert stand-ins) and frxClass_startup.h
// (process-wide state, start-up and shut-down). Each names the sources that implement it.
#include "report/model/frxClass_types.h"
#include "report/model/frxClass_component.h"
#include "report/model/frxClass_dialog.h"
#include "report/model/frxClass_view.h"
#include "report/model/frxClass_dataset.h"
#include "report/model/frxClass_memo.h"
#include "report/model/frxClass_band.h"
#include "report/model/frxClass_page.h"
#include "report/model/frxClass_options.h"
#include "report/model/frxClass_report.h"
#include "report/model/frxClass_services.h"
#include "report/model/frxClass_startup.h"
