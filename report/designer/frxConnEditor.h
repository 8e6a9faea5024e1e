#pragma once
// The named database connections of the stand-alone designer. They live in the registry store
// under the report library's frxConnectionsKey ("\Software\Diva Rirazez\Connections"): the
// machine's key holds the "System" connections, the current user's the "User" ones, one
// string value per connection (name = connection name, data = connection string).
//
// TfrxConnEditorForm lists both scopes and adds, edits and deletes connections; Close and Esc
// write each scope back in one replacing write of the store (a write that fails keeps the
// scope's old values, names the scope in an error box and keeps the dialog open); the
// title-bar close discards the changes. TfrxConnectionItemEdit edits one connection. The
// machine scope of our store cannot be written, so while it cannot, "System connection" is
// disabled.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxConnectionItemEdit : public TForm {
  FENWIC_CLASS(TfrxConnectionItemEdit, TForm)
 public:
  explicit TfrxConnectionItemEdit(TComponent* AOwner);

  TLabel* NameL = nullptr;
  TEdit* NameE = nullptr;
  TLabel* ConnL = nullptr;
  TEdit* ConnE = nullptr;
  TButton* ConnB = nullptr;
  TGroupBox* TypeGB = nullptr;
  TRadioButton* SystemRB = nullptr;
  TRadioButton* UserRB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;
  // The report whose OnEditConnection edits the connection string.
  TfrxReport* Report = nullptr;

  // Asks the report's OnEditConnection, when assigned, for a new connection string.
  void ConnBClick(TObject* Sender);
  // Takes the machine scope's state into the radio buttons: without write access to it
  // "System connection" is disabled and "User connection" selected.
  void UpdateScopes();
};

// The item dialog while it is open, else nil.
extern TfrxConnectionItemEdit* frxConnectionItemEdit;

class TfrxConnEditorForm : public TForm {
  FENWIC_CLASS(TfrxConnEditorForm, TForm)
 public:
  explicit TfrxConnEditorForm(TComponent* AOwner);

  TListView* ConnLV = nullptr;
  TButton* NewB = nullptr;
  TButton* EditB = nullptr;
  TButton* DeleteB = nullptr;
  TButton* TestB = nullptr;
  TButton* OKB = nullptr;
  // The designer's report.
  TfrxReport* Report = nullptr;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void NewBClick(TObject* Sender);
  void EditBClick(TObject* Sender);
  void DeleteBClick(TObject* Sender);
  void OKBClick(TObject* Sender);
  void TestBClick(TObject* Sender) {}

  // Lists the connections of both scopes (the machine's first).
  void ReadConnections();
  // Writes each scope in one replacing write; answers whether every scope was written.
  bool WriteConnections();

 private:
  TListItem* AddItem(const String& Name, const String& Scope, const String& ConnString);
  // Runs the item dialog on Item's values (nil: a new connection); on OK fills Item (a new
  // one when nil) and selects it.
  void RunItemDialog(TListItem* Item);
};
