// The window helpers of the report library's dialogs.
#include "report/engine/frxWindowUtils.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

void frxPlaceControl(TControl* Control, TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height) {
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
}

void frxSetUpDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, const String& Caption) {
  Form->SetBorderStyle(bsDialog);
  // The qualified call bypasses virtual dispatch and any SetPosition of a derived form, which may
  // mean something else, as in TfrxProgress.
  Form->TForm::SetPosition(poScreenCenter);
  Form->SetPixelsPerInch(96);
  Form->SetScaled(false);
  Form->Font()->SetName(u"Tahoma");
  Form->Font()->SetSize(8);
  // Set after the border style, because the frame decides how a client size relates to the outer
  // size of the window.
  Form->SetClientWidth(ClientWidth);
  Form->SetClientHeight(ClientHeight);
  Form->SetCaption(Caption);
}

void frxAddOkCancelButtons(TWinControl* Form, Integer Left, Integer Top, TButton*& OkB, TButton*& CancelB) {
  TfrxResources* res = GetResourceTable();
  // Form may be a panel inside the dialog; it becomes owner and parent alike, so the caller must
  // not delete the buttons returned through the references.
  OkB = new TButton(Form);
  OkB->SetParent(Form);
  OkB->SetBounds(Left, Top, 75, 25);
  OkB->SetCaption(res->GetTextById(1));
  OkB->SetDefault(true);
  OkB->SetModalResult(mrOk);

  CancelB = new TButton(Form);
  CancelB->SetParent(Form);
  CancelB->SetBounds(Left + 81, Top, 75, 25);
  CancelB->SetCaption(res->GetTextById(2));
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
}

void frxLoadCursor(TCursor Id, const char* Resource, Integer HotX, Integer HotY) {
  std::string_view data = FindReportResource(Resource);
  if (data.empty() || !Screen) return;
  String file = CreateTempFileName();
  try {
    // The stream lives only inside the try block, so the file is closed before it is renamed or,
    // after a failed write, deleted.
    TFileStream fs(file, fmCreate);
    fs.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  } catch (const Exception&) {
    DeleteFile(file);
    return;
  }
  String png = file + u".png";
  RenameFile(file, png);
  Integer handle = Screen->LoadCursorFromFile(png, HotX, HotY);
  // The file goes whether or not loading worked; a zero handle then leaves the cursor table
  // unchanged.
  DeleteFile(png);
  if (handle) Screen->SetCursors(Id, handle);
}
