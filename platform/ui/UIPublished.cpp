// Published properties and class registration of the controls that forms, scripts and the
// object inspector reach by name.
#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Docking.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITypeInfo.h"

// The values of each enum are listed by hand. When an enumerator is added to one of these types in
// its header, add it here as well, or its name will not be part of the type information.
FENWIC_ENUM_INFO(TLeftRight, lrLeft, lrRight);
FENWIC_ENUM_INFO(TTextLayout, tlTop, tlCenter, tlBottom);
FENWIC_ENUM_INFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);
FENWIC_ENUM_INFO(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth);
FENWIC_ENUM_INFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);
FENWIC_ENUM_INFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw);
FENWIC_ENUM_INFO(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);
FENWIC_ENUM_INFO(TDateTimeKind, dtkDate, dtkTime);
FENWIC_ENUM_INFO(TDTDateFormat, dfShort, dfLong);
FENWIC_ENUM_INFO(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport);
FENWIC_ENUM_INFO(TTabStyle, tsTabs, tsButtons, tsFlatButtons);
FENWIC_ENUM_INFO(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);
FENWIC_ENUM_INFO(TScrollBarKind, sbHorizontal, sbVertical);

// The second string is the handler's signature in Pascal notation. It is plain text that the
// compiler cannot compare with the C++ event type, so a change to the event's parameters has to be
// made in both places.
FENWIC_TYPEINFO_OF(TMouseEvent, NewMethodType(u"TMouseEvent", u"Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer"));
FENWIC_TYPEINFO_OF(TMouseMoveEvent, NewMethodType(u"TMouseMoveEvent", u"Sender: TObject; Shift: TShiftState; X, Y: Integer"));
// "var" marks a parameter the handler may change. Here Key is a Word, a key code, while
// TKeyPressEvent below passes a Char, so the two events need separate signatures although their
// first parameters look alike.
FENWIC_TYPEINFO_OF(TKeyEvent, NewMethodType(u"TKeyEvent", u"Sender: TObject; var Key: Word; Shift: TShiftState"));
FENWIC_TYPEINFO_OF(TKeyPressEvent, NewMethodType(u"TKeyPressEvent", u"Sender: TObject; var Key: Char"));
// One "var" covers both NewWidth and NewHeight, so a handler can adjust the proposed size as well
// as refuse it through Resize.
FENWIC_TYPEINFO_OF(TCanResizeEvent, NewMethodType(u"TCanResizeEvent", u"Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean"));
FENWIC_TYPEINFO_OF(TCloseEvent, NewMethodType(u"TCloseEvent", u"Sender: TObject; var Action: TCloseAction"));
FENWIC_ENUM_INFO(TSysLinkType, sltURL, sltID);
FENWIC_ENUM_INFO(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);
// The text refers to TSysLinkType by name, and that name has to stay the same as in the enum
// information two lines above.
FENWIC_TYPEINFO_OF(TSysLinkEvent, NewMethodType(u"TSysLinkEvent", u"Sender: TObject; const Link: string; LinkType: TSysLinkType"));
FENWIC_TYPEINFO_OF(TCloseQueryEvent, NewMethodType(u"TCloseQueryEvent", u"Sender: TObject; var CanClose: Boolean"));

namespace {
// Gives the cursor property a type name of its own over Integer's information, so it can be told
// from a plain number. The static is built on the first call and the same pointer is returned
// afterwards, which lets callers compare pointers.
PTypeInfo CursorType() {
  static const PTypeInfo t = NewAliasType(u"TCursor", TypeInfo<Integer>());
  return t;
}
// Works like CursorType. TButton and TCustomForm both call it, so their ModalResult properties
// share one type descriptor instead of two that merely have the same name.
PTypeInfo ModalResultType() {
  static const PTypeInfo t = NewAliasType(u"TModalResult", TypeInfo<Integer>());
  return t;
}
}  // namespace

// Names given here are tied to accessor pairs, so reading or writing one by name runs the same
// getter and setter as C++ code, with their side effects. The second macro argument is the parent
// class, whose names the descendants below build on and do not repeat.
FENWIC_PUBLISHED(TControl, TComponent) {
  // Position and size declare no default, so no value of theirs counts as the usual one that may
  // be left out, not even 0.
  P.Prop(u"Left", &TControl::Left, &TControl::SetLeft).NoDefault();
  P.Prop(u"Top", &TControl::Top, &TControl::SetTop).NoDefault();
  P.Prop(u"Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  P.Prop(u"Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  P.Prop(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Prop(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(AnchorsTopLeft);
  P.Prop(u"Caption", &TControl::Caption, &TControl::SetCaption);
  // The explicit type marks the number as a colour, which its C++ type alone may not show. No
  // default is declared for it here, whereas TColorDialog below declares clBlack for its own
  // Color.
  P.Prop(u"Color", &TControl::Color, &TControl::SetColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(CursorType()).Default(crDefault);
  P.Prop(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Prop(u"Font", &TControl::Font, &TControl::SetFont);
  P.Prop(u"Hint", &TControl::Hint, &TControl::SetHint);
  // No default is declared, unlike for ParentFont and ParentShowHint beside it, which declare
  // true. Do not assume true for this one.
  P.Prop(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).NoDefault();
  P.Prop(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Prop(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  P.Prop(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  P.Prop(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).NoDefault();
  P.Prop(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  // Reachable by name (scripts move controls between parents) but never streamed: a form
  // file places a control by nesting it.
  P.Prop(u"Parent", &TControl::Parent, &TControl::SetParent).Stored(false);
  // Field takes the address of the data member itself, so assigning an event by name stores it
  // directly and no setter runs. An event whose assignment must have an effect needs Prop with a
  // setter, as OnTimer of TTimer has.
  P.Field(u"OnClick", &TControl::OnClick);
  P.Field(u"OnDblClick", &TControl::OnDblClick);
  P.Field(u"OnMouseDown", &TControl::OnMouseDown);
  P.Field(u"OnMouseMove", &TControl::OnMouseMove);
  P.Field(u"OnMouseUp", &TControl::OnMouseUp);
  P.Field(u"OnResize", &TControl::OnResize);
  P.Field(u"OnCanResize", &TControl::OnCanResize);
}

FENWIC_PUBLISHED(TWinControl, TControl) {
  // Both focus properties go without a default. TTabSet, for one, turns TabStop on in its
  // constructor, so a single value declared at this level would not fit every descendant.
  P.Prop(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).NoDefault();
  P.Prop(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).NoDefault();
  P.Field(u"OnEnter", &TWinControl::OnEnter);
  P.Field(u"OnExit", &TWinControl::OnExit);
  P.Field(u"OnKeyDown", &TWinControl::OnKeyDown);
  P.Field(u"OnKeyPress", &TWinControl::OnKeyPress);
  P.Field(u"OnKeyUp", &TWinControl::OnKeyUp);
}

// Published on the custom class, so that labels derived from it share one set of names. A declared
// default has to equal the value a new object starts with; if the two drift apart, a property left
// out as default comes back with another value.
FENWIC_PUBLISHED(TCustomLabel, TGraphicControl) {
  P.Prop(u"Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  P.Prop(u"AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  P.Prop(u"FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  P.Prop(u"Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  P.Prop(u"Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
  P.Prop(u"WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
}

FENWIC_PUBLISHED(TCustomEdit, TWinControl) {
  P.Prop(u"Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  P.Prop(u"ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  P.Prop(u"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  P.Prop(u"CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  // Char(0) is the character with code 0, meaning no password character. It is not the digit '0',
  // whose code is 48.
  P.Prop(u"PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(Char(0));
  P.Field(u"OnChange", &TCustomEdit::OnChange);
}

FENWIC_PUBLISHED(TCustomMemo, TCustomEdit) {
  P.Prop(u"Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
  P.Prop(u"ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  // The default is true here but false for the WordWrap of TCustomLabel. The two properties share
  // only their name, so a change to one does not carry over to the other.
  P.Prop(u"WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
  P.Prop(u"WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
  P.Prop(u"WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
}

FENWIC_PUBLISHED(TButton, TButtonControl) {
  P.Prop(u"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  P.Prop(u"Default", &TButton::Default, &TButton::SetDefault).Default(false);
  // The result is an Integer underneath, and its default of 0 means that the button sets no modal
  // result.
  P.Prop(u"ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Type(ModalResultType()).Default(0);
  P.Prop(u"Images", &TButton::Images, &TButton::SetImages);
  // -1 stands for no image, because 0 is already the first image of the list.
  P.Prop(u"ImageIndex", &TButton::ImageIndex, &TButton::SetImageIndex).Default(-1);
}

FENWIC_PUBLISHED(TButtonedEdit, TCustomEdit) {
  P.Prop(u"Images", &TButtonedEdit::Images, &TButtonedEdit::SetImages);
  P.Field(u"OnLeftButtonClick", &TButtonedEdit::OnLeftButtonClick);
  P.Field(u"OnRightButtonClick", &TButtonedEdit::OnRightButtonClick);
}

FENWIC_PUBLISHED(TCustomCheckBox, TButtonControl) {
  P.Prop(u"AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
  P.Prop(u"Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
  // Checked can tell only two states apart, while State also covers the grayed one. Both are
  // published with defaults that agree: false and cbUnchecked.
  P.Prop(u"State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
}

FENWIC_PUBLISHED(TRadioButton, TButtonControl) {
  P.Prop(u"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

FENWIC_PUBLISHED(TCustomComboBox, TCustomListControl) {
  P.Prop(u"Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  // Items is listed before ItemIndex, so a reader that sets properties in this order has the items
  // in place when the index picks one. The default of -1 means no choice, since 0 is the first
  // item.
  P.Prop(u"ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  P.Prop(u"Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  P.Prop(u"Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
  // Whether the list is open is a passing state. Stored(false) keeps it out of form files, while a
  // script can still open or close the list by name.
  P.Prop(u"DroppedDown", &TCustomComboBox::DroppedDown, &TCustomComboBox::SetDroppedDown).Default(false).Stored(false);
  P.Prop(u"DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  P.Prop(u"Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
  P.Field(u"OnChange", &TCustomComboBox::OnChange);
  P.Field(u"OnDropDown", &TCustomComboBox::OnDropDown);
  P.Field(u"OnCloseUp", &TCustomComboBox::OnCloseUp);
}

FENWIC_PUBLISHED(TCustomListBox, TCustomListControl) {
  P.Prop(u"Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
  P.Prop(u"ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
  // No setter is given, so the count can be read but not assigned. It follows from the selection,
  // and Stored(false) keeps a form file from holding a value that could not be set back on
  // loading.
  P.Prop(u"SelCount", &TCustomListBox::SelCount).NoDefault().Stored(false);
  P.Prop(u"MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  P.Prop(u"Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
  P.Prop(u"Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
}

FENWIC_PUBLISHED(TCustomForm, TScrollingWinControl) {
  P.Prop(u"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
  P.Prop(u"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  // The accessors belong to TControl, but the name is published here and not in the TControl block
  // above, so in this file it is forms that offer their client size by name. The same goes for
  // ClientHeight.
  P.Prop(u"ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).NoDefault();
  P.Prop(u"ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).NoDefault();
  P.Prop(u"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  P.Prop(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  // Uses the same descriptor as the ModalResult of TButton, so a tool that handles one by its type
  // handles the other too.
  P.Prop(u"ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult).Type(ModalResultType()).Default(0);
  P.Prop(u"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  P.Prop(u"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  P.Prop(u"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  P.Prop(u"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  // Read-only and never streamed: scripts can draw through the canvas by name, but it belongs to
  // the running window and has no place in a form file.
  P.Prop(u"Canvas", &TCustomForm::Canvas).Stored(false);
  // These events add to those of TControl and TWinControl. OnClose and OnCloseQuery use the
  // signatures given near the top, whose var parameters let a handler change the outcome.
  P.Field(u"OnActivate", &TCustomForm::OnActivate);
  P.Field(u"OnClose", &TCustomForm::OnClose);
  P.Field(u"OnCloseQuery", &TCustomForm::OnCloseQuery);
  P.Field(u"OnCreate", &TCustomForm::OnCreate);
  P.Field(u"OnDeactivate", &TCustomForm::OnDeactivate);
  P.Field(u"OnDestroy", &TCustomForm::OnDestroy);
  P.Field(u"OnHide", &TCustomForm::OnHide);
  P.Field(u"OnPaint", &TCustomForm::OnPaint);
  P.Field(u"OnShow", &TCustomForm::OnShow);
}

FENWIC_PUBLISHED(TSplitter, TGraphicControl) {
  P.Prop(u"MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  // The default rsPattern is the last of the four values in the enum information above, so it must
  // not be mistaken for the zero value, rsNone.
  P.Prop(u"ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
}

FENWIC_PUBLISHED(TLinkLabel, TWinControl) {
  P.Prop(u"Alignment", &TLinkLabel::Alignment, &TLinkLabel::SetAlignment).Default(taLeftJustify);
  P.Field(u"OnLinkClick", &TLinkLabel::OnLinkClick);
}

FENWIC_PUBLISHED(TCustomPanel, TCustomControl) {
  P.Prop(u"Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  P.Prop(u"BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  P.Prop(u"BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  P.Prop(u"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  P.Prop(u"AutoSize", &TCustomPanel::AutoSize, &TCustomPanel::SetAutoSize).Default(false);
  // The docking and dragging accessors come from TWinControl and TControl. Publishing them here
  // makes them reachable by name on panels without adding them to every control.
  P.Prop(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false);
  P.Prop(u"UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager).Default(true);
  P.Prop(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
}

FENWIC_PUBLISHED(TShape, TGraphicControl) {
  P.Prop(u"Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
  // Pen and Brush are published with setters like the plain values, but without a default, since
  // each is an object with properties of its own.
  P.Prop(u"Pen", &TShape::Pen, &TShape::SetPen);
  P.Prop(u"Brush", &TShape::Brush, &TShape::SetBrush);
}

FENWIC_PUBLISHED(TImage, TGraphicControl) {
  P.Prop(u"Picture", &TImage::Picture, &TImage::SetPicture);
  P.Prop(u"Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  P.Prop(u"Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  P.Prop(u"Center", &TImage::Center, &TImage::SetCenter).Default(false);
  P.Prop(u"Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

FENWIC_PUBLISHED(TTimer, TComponent) {
  P.Prop(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  P.Prop(u"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  // A property with a setter, unlike the event fields elsewhere in this file, so an assignment by
  // name goes through SetOnTimer and the timer can react to it.
  P.Prop(u"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

FENWIC_PUBLISHED(TDateTimePicker, TWinControl) {
  // Date and Time are given distinct types so that a tool can show one as a date and the other as
  // a time. Neither declares a default.
  P.Prop(u"Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate).Type(TypeInfo_TDate());
  P.Prop(u"Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime).Type(TypeInfo_TTime());
  P.Prop(u"Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
  P.Prop(u"DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat).Default(dfShort);
  P.Prop(u"ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox).Default(false);
  // True by default even though ShowCheckbox is false, so a picker without a check box counts as
  // having a date.
  P.Prop(u"Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true);
  P.Field(u"OnChange", &TDateTimePicker::OnChange);
}

FENWIC_PUBLISHED(TApplication, TComponent) {
  P.Prop(u"Title", &TApplication::Title, &TApplication::SetTitle);
  // Given a getter only: the program's file name can be read by name but not assigned.
  P.Prop(u"ExeName", &TApplication::ExeName);
  P.Prop(u"ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint).Default(true);
  P.Prop(u"HintColor", &TApplication::HintColor, &TApplication::SetHintColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"HintPause", &TApplication::HintPause, &TApplication::SetHintPause).Default(500);
}

// These types serve the dialog blocks below. The names are the ones that form files and scripts
// use for the options, so renaming an enumerator here also changes what existing files can refer
// to.
FENWIC_ENUM_INFO(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                 ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
                 ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
                 ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
                 ofForceShowHidden);
// A set type is built from the information of its element enum, which is why the enum comes first.
// The same pairing is repeated for the colour, font and print options.
FENWIC_TYPEINFO_OF(TOpenOptions, NewSetType(u"TOpenOptions", TypeInfo<TOpenOption>()));
FENWIC_ENUM_INFO(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor);
FENWIC_TYPEINFO_OF(TColorDialogOptions, NewSetType(u"TColorDialogOptions", TypeInfo<TColorDialogOption>()));
FENWIC_ENUM_INFO(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
                 fdNoFaceSelection, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
                 fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton);
FENWIC_TYPEINFO_OF(TFontDialogOptions, NewSetType(u"TFontDialogOptions", TypeInfo<TFontDialogOption>()));
// The device values share the fd prefix with the font options above but form a separate enum.
// fdScreen is a device and cannot be a member of TFontDialogOptions.
FENWIC_ENUM_INFO(TFontDialogDevice, fdScreen, fdPrinter, fdBoth);
FENWIC_ENUM_INFO(TPrintRange, prAllPages, prSelection, prPageNums);
FENWIC_ENUM_INFO(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile);
FENWIC_TYPEINFO_OF(TPrintDialogOptions, NewSetType(u"TPrintDialogOptions", TypeInfo<TPrintDialogOption>()));

FENWIC_PUBLISHED(TOpenDialog, TCommonDialog) {
  P.Prop(u"DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  P.Prop(u"FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  // The chosen files are a result of running the dialog, so they can be read by name but neither
  // assigned nor streamed.
  P.Prop(u"Files", &TOpenDialog::Files).Stored(false);
  P.Prop(u"Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  P.Prop(u"FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  P.Prop(u"InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  // The default is a set of two options, not the empty set. A dialog whose options are all cleared
  // therefore differs from the default and must be kept as such.
  P.Prop(u"Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  P.Prop(u"Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

// Adds no names of its own. With TOpenDialog as its parent, the save dialog is reached through the
// same properties, and a property added there applies here too.
FENWIC_PUBLISHED(TSaveDialog, TOpenDialog) {}

FENWIC_PUBLISHED(TColorDialog, TCommonDialog) {
  P.Prop(u"Color", &TColorDialog::Color, &TColorDialog::SetColor).Type(TypeInfo_TColor()).Default(clBlack);
  // An empty set is the default here, in contrast to the open dialog above and the font dialog
  // below, which start with options set.
  P.Prop(u"Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions{});
}

FENWIC_PUBLISHED(TFontDialog, TCommonDialog) {
  P.Prop(u"Font", &TFontDialog::Font, &TFontDialog::SetFont);
  P.Prop(u"Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen);
  P.Prop(u"Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
}

FENWIC_PUBLISHED(TPrintDialog, TCommonDialog) {
  P.Prop(u"Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false);
  // The default is 0, not 1, and the page numbers below start at 0 as well. These are the values
  // of a dialog nobody has filled in yet.
  P.Prop(u"Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(0);
  P.Prop(u"FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0);
  P.Prop(u"MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0);
  P.Prop(u"MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0);
  P.Prop(u"Options", &TPrintDialog::Options, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{});
  P.Prop(u"PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false);
  P.Prop(u"PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
  P.Prop(u"ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0);
}

FENWIC_PUBLISHED(TPrinterSetupDialog, TCommonDialog) {}

namespace {
// The constructor does the work: the one object defined at the end of the type runs it during
// static initialisation, before any form is loaded. StaticClass of each listed class is therefore
// called early and must not rely on globals of other files being ready.
struct TRegisterUIClasses {
  TRegisterUIClasses() {
    // A published block alone does not put a class in this list. TCustomLabel and TCustomEdit have
    // blocks above, but it is TLabel and TEdit that are registered. A new control that form files
    // or scripts should find by its class name needs an entry here.
    RegisterClasses({
        TControl::StaticClass(), TWinControl::StaticClass(), TGraphicControl::StaticClass(),
        TCustomComboBox::StaticClass(), TCustomListBox::StaticClass(), TControlScrollBar::StaticClass(),
        TScrollingWinControl::StaticClass(), TCustomForm::StaticClass(), TApplication::StaticClass(),
        TCustomControl::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
        TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
        TGroupBox::StaticClass(), TComboBox::StaticClass(), TListBox::StaticClass(),
        TScrollBar::StaticClass(), TStaticText::StaticClass(), TLinkLabel::StaticClass(), TScrollBox::StaticClass(),
        TForm::StaticClass(), TFrame::StaticClass(), TDataModule::StaticClass(), TPanel::StaticClass(),
        TBevel::StaticClass(), TShape::StaticClass(), TImage::StaticClass(), TPaintBox::StaticClass(),
        TTimer::StaticClass(), TSplitter::StaticClass(), TRadioGroup::StaticClass(),
        TSpeedButton::StaticClass(), TBitBtn::StaticClass(), TMaskEdit::StaticClass(),
        TCheckListBox::StaticClass(), TSpinEdit::StaticClass(), TPageControl::StaticClass(),
        TTabSheet::StaticClass(), TTabControl::StaticClass(), TTabSet::StaticClass(),
        TTreeView::StaticClass(), TListView::StaticClass(), TStatusBar::StaticClass(),
        TToolBar::StaticClass(), TToolButton::StaticClass(), TProgressBar::StaticClass(),
        TDateTimePicker::StaticClass(), TMonthCalendar::StaticClass(), TUpDown::StaticClass(),
        TTrackBar::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
        TMenuItem::StaticClass(), TActionList::StaticClass(), TAction::StaticClass(),
        TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TOpenPictureDialog::StaticClass(),
        TSavePictureDialog::StaticClass(), TFontDialog::StaticClass(), TColorDialog::StaticClass(),
        TFindDialog::StaticClass(), TReplaceDialog::StaticClass(), TPrintDialog::StaticClass(),
        TPrinterSetupDialog::StaticClass(), TButtonedEdit::StaticClass(),
    });
  }
} GRegisterUIClasses;
}  // namespace
