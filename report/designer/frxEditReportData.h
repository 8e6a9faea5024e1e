#pragma once
// The report datasets dialog of the designer: the application's datasets with a tick for
// each one the report uses, or, when the current designer component is stand-alone, the
// named database connections with a single choice. Written into the report only on OK. The
// dialog's size is remembered for the rest of the run.
#include <vector>

#include "platform/ui/CheckLst.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxReportDataForm : public TForm {
  FENWIC_CLASS(TfrxReportDataForm, TForm)
 public:
  // The owner is the designer; Report is the designer's report unless the caller sets another.
  explicit TfrxReportDataForm(TComponent* AOwner);

  TCheckListBox* DatasetsLB = nullptr;
  TButton* OKB = nullptr;
  TButton* CancelB = nullptr;
  TfrxReport* Report = nullptr;

  bool Standalone() const { return FStandalone; }

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void DatasetsLBClickCheck(TObject* Sender);

  // The size the dialog had when it was last closed in this run (0 x 0 before).
  static TPoint LastSize();
  static void ResetLastSize();

 private:
  void Arrange();
  void ListConnections();
  void ListReportDatasets();

  bool FStandalone = false;
  std::vector<bool> FChecks;
};
