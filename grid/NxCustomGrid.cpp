/*
 * Brings up and tears down the input side of the grid and declares which properties and events it
 * publishes. The constructor runs after the base has built the columns and style displays, and
 * adds the type-ahead timer, cursors, scroll steps and drag windows. The destructor runs before
 * the base's, while the columns still exist, so it only detaches callbacks and drops column
 * pointers, leaving the columns themselves to the base. The published table ties each property
 * name to a getter and setter, and each event name straight to its member.
 */
#include "grid/NxCustomGrid.h"

#include "grid/NxColumnDragBox.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

TNxCustomGrid::TNxCustomGrid(TComponent* AOwner) : TNxCustomGridControl(AOwner) {
  // The link to the parent's colour is cut before the grid's own colour is set, so that a later
  // colour change of the form does not replace clWindow.
  SetParentColor(false);
  SetColor(clWindow);
  FSearchTimer = new TTimer(this);
  FSearchTimer->SetEnabled(false);
  FSearchTimer->SetInterval(700);
  // A TTimer keeps ticking while enabled, so the handler switches it off itself: one run of typed
  // keys ends in one clearing of the buffer, and the timer stays idle until it is enabled again.
  FSearchTimer->OnTimer = [this](TObject*) {
    FSearchBuffer.clear();
    FSearchTimer->SetEnabled(false);
  };
  // The styles are added to those the base has set, not put in their place. csPannable is what
  // lets touch pans arrive at WMGesturePan.
  SetControlStyle(ControlStyle() + TControlStyle{csDoubleClicks, csReplicatable, csPannable});
  // These ids are shared by all grids and registered again by every new one, so an id must keep
  // the same cursor for every instance.
  RegisterGridCursor(crHorzSplit, u"HORZSPLIT", crHSplit);
  RegisterGridCursor(crColumnNoDrag, u"COLUMNNODRAG", crNo);
  RegisterGridCursor(crVertSplit, u"VERTSPLIT", crVSplit);
  RegisterGridCursor(crIndicatorSelect, u"INDICATORSELECT", crArrow);
  // The bar steps of a new window (the layout sets the vertical page values later).
  HorzScrollBar()->SetLargeChange(10);
  HorzScrollBar()->SetSmallChange(5);
  VertScrollBar()->SetLargeChange(10);
  // Paired with FreeDragWindows in the destructor.
  CreateDragWindows();
}

TNxCustomGrid::~TNxCustomGrid() {
  // The columns are freed by the base after the descendants' data is gone: no change
  // notification may reach the grid from then on.
  if (FColumns) {
    // OnRepaint stays attached. Its handler in the base returns at once when FDestroyingGrid is
    // set, which the base destructor does before it deletes the columns.
    FColumns->OnChange = nullptr;
    FColumns->OnColumnChange = nullptr;
  }
  FreeDragWindows();
  // These point at columns that belong to FColumns, so they are only forgotten here and must not
  // be deleted.
  FHeaderHintColumn = FFooterHintColumn = FSizeReadyColumn = FSizeProgressColumn = nullptr;
  FMouseDownColumn = FDragDropColumn = nullptr;
  // The pointer may still be null when no hint was ever needed; deleting null does nothing.
  delete FHintWindow;
  FHintWindow = nullptr;
  // The timer's handler captures the grid and writes FSearchBuffer, so it must be gone before the
  // members are. Deleting an owned component also takes it off its owner's list, so the base does
  // not free it again.
  delete FSearchTimer;
  FSearchTimer = nullptr;
}

// The grid's published properties and events (all but OnBeforeScroll and OnUpdateColumns).
FENWIC_PUBLISHED(TNxCustomGrid, TNxCustomGridControl) {
  using C = TNxCustomGrid;
  // A default here describes the value a fresh grid already has and does not assign it. When an
  // initial value changes, its default has to change with it, or streaming takes the wrong value
  // as the one that needs no storing.
  P.Prop(u"AppearanceOptions", &C::AppearanceOptions, &C::SetAppearanceOptions)
      .Default(TAppearanceOptions{aoHideSelection, aoHighlightSlideCells});
  P.Prop(u"AutoScroll", &C::AutoScroll, &C::SetAutoScroll).Default(false);
  P.Prop(u"Caption", &C::Caption, &C::SetCaption).Type(TypeInfo_WideString());
  P.Prop(u"EnableVisualStyles", &C::EnableVisualStyles, &C::SetEnableVisualStyles).Default(true);
  // The setter passes the number on to FColumns, so it needs the column collection to exist.
  P.Prop(u"FixedCols", &C::FixedCols, &C::SetFixedCols).Default(0);
  P.Prop(u"FooterSize", &C::FooterSize, &C::SetFooterSize).Default(18);
  P.Prop(u"GridLinesColor", &C::GridLinesColor, &C::SetGridLinesColor).Type(TypeInfo_TColor()).Default(clBtnFace);
  P.Prop(u"GridLinesStyle", &C::GridLinesStyle, &C::SetGridLinesStyle).Default(lsNormal);
  P.Prop(u"GridStyle", &C::GridStyle, &C::SetGridStyle).Default(gsReport);
  P.Prop(u"HeaderSize", &C::HeaderSize, &C::SetHeaderSize).Default(18);
  P.Prop(u"HeaderStyle", &C::HeaderStyle, &C::SetHeaderStyle).Default(hsAuto);
  P.Prop(u"HideScrollBar", &C::HideScrollBar, &C::SetHideScrollBar).Default(true);
  P.Prop(u"HighlightedTextColor", &C::HighlightedTextColor, &C::SetHighlightedTextColor)
      .Type(TypeInfo_TColor()).Default(clHighlightText);
  P.Prop(u"HomeEndBehaviour", &C::HomeEndBehaviour, &C::SetHomeEndBehaviour).Default(hebTopBottom);
  P.Prop(u"InactiveSelectionColor", &C::InactiveSelectionColor, &C::SetInactiveSelectionColor)
      .Type(TypeInfo_TColor()).Default(clBtnFace);
  P.Prop(u"IndicatorDrawingOptions", &C::IndicatorDrawingOptions, &C::SetIndicatorDrawingOptions).Default(doNormal);
  P.Prop(u"InputEnterMode", &C::InputEnterMode, &C::SetInputEnterMode).Default(imEditing);
  P.Prop(u"InputSize", &C::InputSize, &C::SetInputSize).Default(16);
  P.Prop(u"MouseWheelEnabled", &C::MouseWheelEnabled, &C::SetMouseWheelEnabled).Default(true);
  // With goHeader alone, selection works by cell: full rows need goSelectFullRow, and several rows
  // need goMultiSelect as well.
  P.Prop(u"Options", &C::Options, &C::SetOptions).Default(TGridOptions{goHeader});
  P.Prop(u"ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
  // The setter ignores zero and negative sizes, so a loaded value of 0 leaves the row size as it
  // was.
  P.Prop(u"RowSize", &C::RowSize, &C::SetRowSize).Default(16);
  P.Prop(u"SelectionColor", &C::SelectionColor, &C::SetSelectionColor).Type(TypeInfo_TColor()).Default(clHighlight);
  P.Prop(u"SelectionMoveDirection", &C::SelectionMoveDirection, &C::SetSelectionMoveDirection).Default(mdDown);
  P.Prop(u"SlideCaptionColor", &C::SlideCaptionColor, &C::SetSlideCaptionColor)
      .Type(TypeInfo_TColor()).Default(clGrayText);
  P.Prop(u"SlidesOptions", &C::SlidesOptions, &C::SetSlidesOptions)
      .Default(TGridSlideOptions{soFrame, soHideSelection});
  P.Prop(u"SlideSelectionColor", &C::SlideSelectionColor, &C::SetSlideSelectionColor)
      .Type(TypeInfo_TColor()).Default(clWindow);
  P.Prop(u"SlideSize", &C::SlideSize, &C::SetSlideSize).Default(80);
  P.Prop(u"SortedStyle", &C::SortedStyle, &C::SetSortedStyle).Default(soDefault);
  P.Prop(u"TabLeaveControl", &C::TabLeaveControl, &C::SetTabLeaveControl).Default(true);
  P.Prop(u"Version", &C::Version, &C::SetVersion).Stored(false);
  P.Prop(u"WantReturns", &C::WantReturns, &C::SetWantReturns).Default(false);
  P.Prop(u"WantTabs", &C::WantTabs, &C::SetWantTabs).Default(false);
  // Events are bound to their members without a setter, so assigning a handler repaints nothing
  // and takes effect at the next call.
  P.Field(u"OnAfterEdit", &C::OnAfterEdit).Type(TypeInfo_TAfterEditEvent());
  P.Field(u"OnAfterRowMove", &C::OnAfterRowMove).Type(TypeInfo_TRowMovedEvent());
  P.Field(u"OnAfterSort", &C::OnAfterSort).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnApplyCell", &C::OnApplyCell).Type(TypeInfo_TApplyCellEvent());
  P.Field(u"OnApplyEditText", &C::OnApplyEditText).Type(TypeInfo_TApplyCellEvent());
  P.Field(u"OnBeforeEdit", &C::OnBeforeEdit).Type(TypeInfo_TBeforeEditEvent());
  // Raised at the start of SelectCell with the answer of CanSelectCell already filled in. A
  // refusal leaves the selection and the editor untouched.
  P.Field(u"OnBeforeSelect", &C::OnBeforeSelect).Type(TypeInfo_TBeforeEditEvent());
  P.Field(u"OnCalculateRow", &C::OnCalculateRow).Type(TypeInfo_TCalculateRowEvent());
  P.Field(u"OnCellClick", &C::OnCellClick).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnCellColoring", &C::OnCellColoring).Type(TypeInfo_TCellColoringEvent());
  P.Field(u"OnCellDblClick", &C::OnCellDblClick).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnCellHint", &C::OnCellHint).Type(TypeInfo_TApplyCellEvent());
  // A handler that clears the flag makes IsCellHidden report the cell as hidden; without a handler
  // the cell shows.
  P.Field(u"OnCellShowing", &C::OnCellShowing).Type(TypeInfo_TCellShowingEvent());
  P.Field(u"OnChange", &C::OnChange).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnChangeRowHeight", &C::OnChangeRowHeight).Type(TypeInfo_TChangeRowHeightEvent());
  P.Field(u"OnColumnFooterValue", &C::OnColumnFooterValue).Type(TypeInfo_TFooterValueEvent());
  P.Field(u"OnColumnMove", &C::OnColumnMove).Type(TypeInfo_TColumnMoveEvent());
  P.Field(u"OnColumnResize", &C::OnColumnResize).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnCustomDrawCell", &C::OnCustomDrawCell).Type(TypeInfo_TCustomDrawCellEvent());
  P.Field(u"OnCustomDrawFooter", &C::OnCustomDrawFooter).Type(TypeInfo_TCustomDrawHeaderEvent());
  P.Field(u"OnCustomDrawHeader", &C::OnCustomDrawHeader).Type(TypeInfo_TCustomDrawHeaderEvent());
  P.Field(u"OnCustomDrawIndicator", &C::OnCustomDrawIndicator).Type(TypeInfo_TCustomDrawIndicatorEvent());
  P.Field(u"OnDataChange", &C::OnDataChange).Type(TypeInfo_TDataChangeEvent());
  P.Field(u"OnDeselectCell", &C::OnDeselectCell).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnDrawCellBackground", &C::OnDrawCellBackground).Type(TypeInfo_TDrawCellBackgroundEvent());
  P.Field(u"OnEdit", &C::OnEdit).Type(TypeInfo_TAfterEditEvent());
  P.Field(u"OnEditAccept", &C::OnEditAccept).Type(TypeInfo_TEditAcceptEvent());
  P.Field(u"OnEditEnter", &C::OnEditEnter);
  P.Field(u"OnEditExit", &C::OnEditExit);
  P.Field(u"OnEditText", &C::OnEditText).Type(TypeInfo_TApplyCellEvent());
  P.Field(u"OnEndEditing", &C::OnEndEditing).Type(TypeInfo_TEndEditingEvent());
  P.Field(u"OnFooterCalculate", &C::OnFooterCalculate).Type(TypeInfo_TFooterValueEvent());
  P.Field(u"OnFooterClick", &C::OnFooterClick).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnHeaderClick", &C::OnHeaderClick).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnHeaderDblClick", &C::OnHeaderDblClick).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnHorizontalScroll", &C::OnHorizontalScroll).Type(TypeInfo_TNxScrollEvent());
  // Raised by AddRowFromInput before a row is added, so refusing keeps the typed input values.
  // OnInputAdded follows once the new row is filled.
  P.Field(u"OnInputAccept", &C::OnInputAccept).Type(TypeInfo_TInputAcceptEvent());
  P.Field(u"OnInputAdded", &C::OnInputAdded);
  P.Field(u"OnInputSelectCell", &C::OnInputSelectCell).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnLoadProgress", &C::OnLoadProgress).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnMeasuringRowHeight", &C::OnMeasuringRowHeight).Type(TypeInfo_TMeasuringRowHeightEvent());
  P.Field(u"OnPostDraw", &C::OnPostDraw);
  P.Field(u"OnRowMove", &C::OnRowMove).Type(TypeInfo_TRowMoveEvent());
  P.Field(u"OnSelectCell", &C::OnSelectCell).Type(TypeInfo_TCellNotifyEvent());
  P.Field(u"OnSelectionMove", &C::OnSelectionMove).Type(TypeInfo_TSelectionMoveEvent());
  P.Field(u"OnSlideChange", &C::OnSlideChange).Type(TypeInfo_TColumnNotifyEvent());
  P.Field(u"OnSlideColoring", &C::OnSlideColoring).Type(TypeInfo_TSlideColoringEvent());
  P.Field(u"OnSortColumn", &C::OnSortColumn).Type(TypeInfo_TSortColumnEvent());
  P.Field(u"OnVerticalScroll", &C::OnVerticalScroll).Type(TypeInfo_TNxScrollEvent());
}
