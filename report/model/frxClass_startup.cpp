// Start-up and shut-down of the report model: the picture format of older templates, the
// class registrations, the locks and the dataset list, the hidden parent form, the script
// engine's messages and the hook object.
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxChBox.h"
#include "report/model/frxChart.h"
#include "report/model/frxClassRTTI.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

TfrxEngineClass frxEngineClass = nullptr;
TfrxPreviewPagesClass frxPreviewPagesClass = nullptr;
TfrxOutlineClass frxOutlineClass = nullptr;
TfrxPreviewFormClass frxPreviewFormClass = nullptr;
TfrxDesignerClass frxDesignerClass = nullptr;
TClass frxCompressorClass = nullptr;
TClass frxCrypterClass = nullptr;
String frxConnectionsKey;
std::recursive_mutex* frxReportLock = nullptr;
TfrxGlobalDataSetList* frxGlobalDataSets = nullptr;
TfrxFR2Events* frxFR2Events = nullptr;
std::function<void(const char* Step)> frxStartupTrace;

namespace {
TTypeInfo& PreviewControlType() {
  static TTypeInfo* type = [] {
    auto* t = new TTypeInfo;
    t->Kind = tkClass;
    t->Name = u"TfrxCustomPreview";
    return t;
  }();
  return *type;
}
}  // namespace

PTypeInfo frxPreviewControlTypeInfo() { return &PreviewControlType(); }
void frxSetPreviewControlClass(TClass Class) { PreviewControlType().ClassType = Class; }

void frxForgetGlobalDataSets();

namespace {

bool gStarted = false;

void Trace(const char* Step) {
  if (frxStartupTrace) frxStartupTrace(Step);
}

}  // namespace

bool frxClassStarted() { return gStarted; }

namespace {
void Startup() {
  if (gStarted) return;
  // 1. Templates naming the older PNG picture class still load.
  TPicture::RegisterGraphicClass(TPNGObject::StaticClass(), [] { return static_cast<TGraphic*>(new TPNGObject()); });
  TPicture::RegisterFileFormat(u"PNG_OLD", u"Portable Network Graphics", TPNGObject::StaticClass());
  Trace("PNG_OLD");
  // 2. The streaming class group: the bases whose descendants form resources name.
  RegisterClasses({TfrxComponent::StaticClass(), TfrxDBComponents::StaticClass(), TfrxCustomCrypter::StaticClass(),
                   TfrxCustomCompressor::StaticClass(), TfrxCustomExportFilter::StaticClass(),
                   TfrxFrame::StaticClass(), TfrxHighlight::StaticClass(), TfrxStyleItem::StaticClass()});
  Trace("ClassGroup");
  // 3. The template lock, then the dataset list with its own lock, and the global variables.
  frxReportLock = new std::recursive_mutex();
  frxGlobalDataSets = new TfrxGlobalDataSetList();
  frxGlobalVariables = new TfrxVariables();
  Trace("Locks");
  // 4. The report classes that templates name, in this order.
  RegisterClasses({TfrxChild::StaticClass(),         TfrxColumnFooter::StaticClass(),  TfrxColumnHeader::StaticClass(),
                   TfrxCustomMemoView::StaticClass(), TfrxMasterData::StaticClass(),    TfrxDetailData::StaticClass(),
                   TfrxSubdetailData::StaticClass(),  TfrxDataBand4::StaticClass(),     TfrxDataBand5::StaticClass(),
                   TfrxDataBand6::StaticClass(),      TfrxDialogPage::StaticClass(),    TfrxFooter::StaticClass(),
                   TfrxFrame::StaticClass(),          TfrxGroupFooter::StaticClass(),   TfrxGroupHeader::StaticClass(),
                   TfrxHeader::StaticClass(),         TfrxHighlight::StaticClass(),     TfrxLineView::StaticClass(),
                   TfrxMemoView::StaticClass(),       TfrxOverlay::StaticClass(),       TfrxPageFooter::StaticClass(),
                   TfrxPageHeader::StaticClass(),     TfrxPictureView::StaticClass(),   TfrxReport::StaticClass(),
                   TfrxReportPage::StaticClass(),     TfrxReportSummary::StaticClass(), TfrxReportTitle::StaticClass(),
                   TfrxShapeView::StaticClass(),      TfrxSubreport::StaticClass(),     TfrxSysMemoView::StaticClass(),
                   TfrxStyleItem::StaticClass(),      TfrxNullBand::StaticClass(),      TfrxCustomLineView::StaticClass(),
                   TfrxDataPage::StaticClass()});
  Trace("Classes");
  // 5. The script engine's messages from the string table.
  GetResourceTable()->UpdateFSResources();
  Trace("UpdateFSResources");
  // 6. The hook object.
  frxFR2Events = new TfrxFR2Events();
  Trace("FR2Events");
  frxConnectionsKey = u"\\Software\\Diva Rirazez\\Connections";
  // The report classes for scripts, then the units of the printable objects with a palette
  // entry.
  frxClassRTTI::Register();
  frxChBoxStartup();
  frxChartStartup();
  frxDMPClassStartup();
  gStarted = true;
}
}  // namespace

void frxClassStartup() { Startup(); }

void frxClassStartupWithoutWindows() { Startup(); }

void frxClassShutdown() {
  if (!gStarted) return;
  frxDMPClassShutdown();
  frxChartShutdown();
  frxChBoxShutdown();
  frxClassRTTI::Unregister();
  TPicture::UnregisterGraphicClass(TPNGObject::StaticClass());
  Trace("UnregisterPNG");
  delete frxReportLock;
  frxReportLock = nullptr;
  delete frxGlobalVariables;
  frxGlobalVariables = nullptr;
  frxForgetGlobalDataSets();
  delete frxGlobalDataSets;
  frxGlobalDataSets = nullptr;
  Trace("FreeLocks");
  delete frxFR2Events;
  frxFR2Events = nullptr;
  Trace("FreeFR2Events");
  frxConnectionsKey.clear();
  Trace("ConnectionsKey");
  frxFreeRegistries();
  gStarted = false;
}
