/*
 * Carries out the behaviour of grid columns: their header, footer and slide bounds, the shared
 * column base, and the text, row-number and virtual columns. A column setter stores its value and
 * then reports it by one or more routes: NotifyListeners for registered listeners, DoColumnChange
 * for the collection, or Refresh for a grid area. Parts join those routes through their column
 * pointer or their OnChange event. A column keeps no grid pointer but asks its collection for the
 * host, so outside a collection DoColumnChange and Refresh do nothing and geometry rests on stored
 * values. Editor, display and play objects are created together on first request and deleted with
 * the column.
 */
#include "grid/NxColumns.h"

#include <algorithm>

#include "grid/NxDisplays.h"
#include "platform/rtl/Lists.h"

// --- published properties ----------------------------------------------------------------

FENWIC_PUBLISHED(TColumnPart, TPersistent) {
  P.Prop(u"Caption", &TColumnPart::Caption, &TColumnPart::SetCaption).Type(TypeInfo_WideString());
  // A header starts with clBtnFace and a footer with clWindow, so no single default colour would
  // describe both classes.
  P.Prop(u"Color", &TColumnPart::Color, &TColumnPart::SetColor).Type(TypeInfo_TColor()).NoDefault();
  // The Default values repeat the field initialisers in the header file. Change the two together,
  // or the default stops describing a newly created part.
  P.Prop(u"DisplayMode", &TColumnPart::DisplayMode, &TColumnPart::SetDisplayMode).Default(dmTextOnly);
  P.Prop(u"DrawingOptions", &TColumnPart::DrawingOptions, &TColumnPart::SetDrawingOptions).Default(doNormal);
  P.Prop(u"Glyph", &TColumnPart::Glyph, &TColumnPart::SetGlyph);
  P.Prop(u"Hint", &TColumnPart::Hint, &TColumnPart::SetHint).Type(TypeInfo_WideString());
}

FENWIC_PUBLISHED(TColumnHeader, TColumnPart) {
  P.Prop(u"Alignment", &TColumnHeader::Alignment, &TColumnHeader::SetAlignment).Default(taLeftJustify);
  P.Prop(u"HideArrow", &TColumnHeader::HideArrow, &TColumnHeader::SetHideArrow).Default(true);
  P.Prop(u"MultiLine", &TColumnHeader::MultiLine, &TColumnHeader::SetMultiLine).Default(false);
  P.Prop(u"Orientation", &TColumnHeader::Orientation, &TColumnHeader::SetOrientation).Default(hoHorizontal);
}

FENWIC_PUBLISHED(TColumnFooter, TColumnPart) {
  P.Prop(u"Alignment", &TColumnFooter::Alignment, &TColumnFooter::SetAlignment).Default(taLeftJustify);
  P.Prop(u"FormulaKind", &TColumnFooter::FormulaKind, &TColumnFooter::SetFormulaKind).Default(fkNone);
  P.Prop(u"FormatMask", &TColumnFooter::FormatMask, &TColumnFooter::SetFormatMask);
  P.Prop(u"FormatMaskKind", &TColumnFooter::FormatMaskKind, &TColumnFooter::SetFormatMaskKind).Default(mkText);
  P.Prop(u"TextAfter", &TColumnFooter::TextAfter, &TColumnFooter::SetTextAfter).Type(TypeInfo_WideString());
  P.Prop(u"TextBefore", &TColumnFooter::TextBefore, &TColumnFooter::SetTextBefore).Type(TypeInfo_WideString());
}

FENWIC_PUBLISHED(TNxSlideBounds, TPersistent) {
  // These four numbers equal the initial fields of TNxSlideBounds; together they give a rectangle
  // from 8,8 to 88,24.
  P.Prop(u"Height", &TNxSlideBounds::Height, &TNxSlideBounds::SetHeight).Default(16);
  P.Prop(u"Left", &TNxSlideBounds::Left, &TNxSlideBounds::SetLeft).Default(8);
  P.Prop(u"Top", &TNxSlideBounds::Top, &TNxSlideBounds::SetTop).Default(8);
  P.Prop(u"Width", &TNxSlideBounds::Width, &TNxSlideBounds::SetWidth).Default(80);
}

FENWIC_PUBLISHED(TNxCustomColumn, TComponent) {
  using C = TNxCustomColumn;
  P.Prop(u"Alignment", &C::Alignment, &C::SetAlignment).Default(taLeftJustify);
  P.Prop(u"AutoEdit", &C::AutoEdit, &C::SetAutoEdit).Default(false);
  P.Prop(u"BiDiMode", &C::BiDiMode, &C::SetBiDiMode).Default(bdLeftToRight);
  P.Prop(u"Color", &C::Color, &C::SetColor).Type(TypeInfo_TColor()).Default(clWindow);
  P.Prop(u"Cursor", &C::Cursor, &C::SetCursor).Default(crDefault);
  P.Prop(u"DefaultValue", &C::DefaultValue, &C::SetDefaultValue).Type(TypeInfo_WideString());
  P.Prop(u"DefaultWidth", &C::DefaultWidth, &C::SetDefaultWidth).Default(80);
  P.Prop(u"DrawingOptions", &C::DrawingOptions, &C::SetDrawingOptions).Default(doNormal);
  P.Prop(u"Enabled", &C::Enabled, &C::SetEnabled).Default(true);
  // IsFontStored is true just when ParentFont is false, so a font copied from the grid does not
  // count as the column's own.
  P.Prop(u"Font", &C::Font, &C::SetFont).Stored(&C::IsFontStored);
  P.Prop(u"Footer", &C::Footer, &C::SetFooter);
  P.Prop(u"Header", &C::Header, &C::SetHeader);
  P.Prop(u"InplaceEdit", &C::InplaceEdit, &C::SetInplaceEdit);
  P.Prop(u"InputCaption", &C::InputCaption, &C::SetInputCaption).Type(TypeInfo_WideString());
  P.Prop(u"InputValue", &C::InputValue, &C::SetInputValue).Type(TypeInfo_WideString());
  P.Prop(u"MinWidth", &C::MinWidth, &C::SetMinWidth).Default(8);
  // Must list the same options as the initial FOptions. Classes that add an option in their
  // constructor publish Options again with their own default.
  P.Prop(u"Options", &C::Options, &C::SetOptions)
      .Default(TColumnOptions{coCanClick, coCanInput, coCanSort, coPublicUsing});
  P.Prop(u"Padding", &C::Padding, &C::SetPadding).Default(0);
  P.Prop(u"ParentFont", &C::ParentFont, &C::SetParentFont).Default(true);
  P.Prop(u"ParentCellColor", &C::ParentCellColor, &C::SetParentCellColor).Default(false);
  // Position starts at -1 and is later taken from the collection's display order, so it has no
  // fixed default.
  P.Prop(u"Position", &C::Position, &C::SetPosition).NoDefault();
  P.Prop(u"SlideAnchors", &C::SlideAnchors, &C::SetSlideAnchors).Default(TAnchors{akLeft, akTop});
  P.Prop(u"SlideBounds", &C::SlideBounds, &C::SetSlideBounds);
  P.Prop(u"SlideCaption", &C::SlideCaption, &C::SetSlideCaption);
  P.Prop(u"SlideCaptionLocation", &C::SlideCaptionLocation, &C::SetSlideCaptionLocation).Default(clTop);
  P.Prop(u"SlideOptions", &C::SlideOptions, &C::SetSlideOptions).Default(TSlideOptions{});
  P.Prop(u"Sorted", &C::Sorted, &C::SetSorted).Default(false);
  P.Prop(u"SortKind", &C::SortKind, &C::SetSortKind).Default(skAscending);
  P.Prop(u"SortType", &C::SortType, &C::SetSortType).Default(stAlphabetic);
  P.Prop(u"StyleClass", &C::StyleClass, &C::SetStyleClass);
  P.Republish(u"Tag");
  P.Prop(u"TagString", &C::TagString, &C::SetTagString).Type(TypeInfo_WideString());
  P.Prop(u"VerticalAlignment", &C::VerticalAlignment, &C::SetVerticalAlignment).Default(taVerticalCenter);
  P.Prop(u"Visible", &C::Visible, &C::SetVisible).Default(true);
  P.Prop(u"Width", &C::Width, &C::SetWidth).Default(80);
  P.Prop(u"WrapKind", &C::WrapKind, &C::SetWrapKind).Default(wkEllipsis);
  P.Field(u"OnGetDrawText", &C::OnGetDrawText).Type(TypeInfo_TColumnGetTextEvent());
}

FENWIC_PUBLISHED(TNxTextColumn, TNxCustomColumn) {
  using C = TNxTextColumn;
  P.Prop(u"MaxLength", &C::MaxLength, &C::SetMaxLength).Default(0);
  P.Prop(u"MultiLine", &C::MultiLine, &C::SetMultiLine).Default(false);
  P.Prop(u"PasswordChar", &C::PasswordChar, &C::SetPasswordChar).Default(0);
  P.Prop(u"TextAfter", &C::TextAfter, &C::SetTextAfter).Type(TypeInfo_WideString());
  P.Prop(u"TextBefore", &C::TextBefore, &C::SetTextBefore).Type(TypeInfo_WideString());
  // The constructor adds coShowTextFitHint to the inherited options, so the inherited default
  // would not match a new text column.
  P.Republish(u"Options").Default(
      TColumnOptions{coCanClick, coCanInput, coCanSort, coPublicUsing, coShowTextFitHint});
}

FENWIC_PUBLISHED(TNxIncrementColumn, TNxCustomColumn) {}

FENWIC_PUBLISHED(TNxVirtualColumn, TNxCustomColumn) {
  using C = TNxVirtualColumn;
  P.Prop(u"AutoExecute", &C::AutoExecute, &C::SetAutoExecute).Default(false);
  P.Prop(u"TextAfter", &C::TextAfter, &C::SetTextAfter).Type(TypeInfo_WideString());
  P.Prop(u"TextBefore", &C::TextBefore, &C::SetTextBefore).Type(TypeInfo_WideString());
  P.Field(u"OnGetText", &C::OnGetText).Type(TypeInfo_TGetTextEvent());
  P.Field(u"OnSetText", &C::OnSetText).Type(TypeInfo_TSetTextEvent());
  // Matches the coShowTextFitHint that the virtual column's constructor adds, as in the text
  // column.
  P.Republish(u"Options").Default(
      TColumnOptions{coCanClick, coCanInput, coCanSort, coPublicUsing, coShowTextFitHint});
}

// --- column parts ----------------------------------------------------------------------

TColumnPart::TColumnPart(TNxCustomColumn* AColumn) : FColumn(AColumn), FGlyph(std::make_unique<TBitmap>()) {
  // Catches edits made straight on the bitmap returned by Glyph(), which never pass through
  // SetGlyph. The lambda holds this part's address; the bitmap belongs to the part and goes with
  // it.
  FGlyph->OnChange = [this](TObject* s) { GlyphChanged(s); };
}

TColumnPart::~TColumnPart() = default;

// Copies through the setters, so listeners and the grid hear of each value. The header and footer
// classes call this for sources that are not of their own class, for example when a footer is
// assigned to a header.
void TColumnPart::Assign(const TObject* Source) {
  if (auto* p = SourceAs<TColumnPart>(Source)) {
    SetCaption(p->Caption());
    SetColor(p->Color());
    SetDisplayMode(p->DisplayMode());
    SetGlyph(p->Glyph());
    return;
  }
  TPersistent::Assign(Source);
}

// Raises OnChange, which the column's constructor connects to PartChanged; from there the change
// reaches the collection as ccUndefined.
void TColumnPart::DoChange() { CallEvent(OnChange, this); }

void TColumnPart::RefreshColumn(TGridArea Area) {
  if (FColumn) FColumn->Refresh(Area);
}

// Tells the column's listeners before asking for the refresh. OnChange is not raised here, so a
// caption change does not also arrive as ccUndefined.
void TColumnPart::SetCaption(const String& Value) {
  FCaption = Value;
  if (FColumn) FColumn->NotifyListeners(cnCaptionChange);
  RefreshColumn(gaNone);
}

void TColumnPart::SetColor(TColor Value) {
  FColor = Value;
  RefreshColumn(gaNone);
}

void TColumnPart::SetDisplayMode(TDisplayMode Value) {
  FDisplayMode = Value;
  DoChange();
}

void TColumnPart::SetDrawingOptions(TDrawingOptions Value) {
  FDrawingOptions = Value;
  DoChange();
}

// Copies the picture, so the caller keeps its bitmap. Assigning the part's own bitmap is ignored,
// and null empties the glyph by setting both sides to 0 while the bitmap object itself stays.
void TColumnPart::SetGlyph(TBitmap* Value) {
  if (Value == FGlyph.get()) return;
  if (Value) FGlyph->Assign(Value);
  else FGlyph->SetWidth(0), FGlyph->SetHeight(0);
  GlyphChanged(FGlyph.get());
}

void TColumnPart::GlyphChanged(TObject*) {
  // The bottom-left pixel is the transparent colour.
  if (!FGlyph->Empty()) {
    // Setting the transparency changes the bitmap and could raise OnChange, which leads back into
    // this method. The handler is taken off for these steps to break that loop.
    TNotifyEvent saved = std::move(FGlyph->OnChange);
    FGlyph->OnChange = nullptr;
    try {
      // Rows count from 0 at the top, so in a bitmap 16 pixels high the pixel read is at 0,15. An
      // empty bitmap has no such pixel, hence the test above.
      FGlyph->SetTransparentColor(FGlyph->Canvas()->Pixel(0, FGlyph->Height() - 1));
      FGlyph->SetTransparent(true);
    } catch (...) {
      // The handler goes back on failure too; otherwise later edits of the bitmap would go
      // unnoticed.
      FGlyph->OnChange = std::move(saved);
      throw;
    }
    FGlyph->OnChange = std::move(saved);
  }
  // Runs for an empty glyph as well, so that clearing the picture is reported.
  DoChange();
}

TColumnHeader::TColumnHeader(TNxCustomColumn* AColumn) : TColumnPart(AColumn) { FColor = clBtnFace; }

// Copies from another header value by value. Any other source goes to the base class, which takes
// over what all parts have in common.
void TColumnHeader::Assign(const TObject* Source) {
  if (auto* h = SourceAs<TColumnHeader>(Source)) {
    SetAlignment(h->Alignment());
    SetCaption(h->Caption());
    SetColor(h->Color());
    SetDisplayMode(h->DisplayMode());
    SetGlyph(h->Glyph());
    SetHint(h->Hint());
    SetMultiLine(h->MultiLine());
    SetOrientation(h->Orientation());
    return;
  }
  TColumnPart::Assign(Source);
}

// The setters for header-only properties refresh just the header area and do not raise OnChange.
void TColumnHeader::SetAlignment(TAlignment Value) { FAlignment = Value; RefreshColumn(gaHeader); }
void TColumnHeader::SetHideArrow(bool Value) { FHideArrow = Value; RefreshColumn(gaHeader); }
void TColumnHeader::SetMultiLine(bool Value) { FMultiLine = Value; RefreshColumn(gaHeader); }
void TColumnHeader::SetOrientation(THeaderOrientation Value) { FOrientation = Value; RefreshColumn(gaHeader); }

TColumnFooter::TColumnFooter(TNxCustomColumn* AColumn) : TColumnPart(AColumn) { FColor = clWindow; }

void TColumnFooter::Assign(const TObject* Source) {
  if (auto* f = SourceAs<TColumnFooter>(Source)) {
    SetAlignment(f->Alignment());
    SetDrawingOptions(f->DrawingOptions());
    SetFormulaKind(f->FormulaKind());
    SetFormatMask(f->FormatMask());
    SetTextAfter(f->TextAfter());
    SetTextBefore(f->TextBefore());
    return;
  }
  TColumnPart::Assign(Source);
}

void TColumnFooter::SetAlignment(TAlignment Value) { FAlignment = Value; RefreshColumn(gaFooter); }
// Formula, mask and surrounding text report through OnChange and so reach the collection as
// ccUndefined, while the alignment above needs just a footer refresh.
void TColumnFooter::SetFormulaKind(TFormulaKind Value) { FFormulaKind = Value; DoChange(); }
void TColumnFooter::SetFormatMask(const String& Value) { FFormatMask = Value; DoChange(); }
void TColumnFooter::SetFormatMaskKind(TFormatMaskKind Value) { FFormatMaskKind = Value; DoChange(); }
void TColumnFooter::SetTextBefore(const String& Value) { FTextBefore = Value; DoChange(); }
void TColumnFooter::SetTextAfter(const String& Value) { FTextAfter = Value; DoChange(); }

void TNxSlideBounds::Assign(const TObject* Source) {
  if (auto* b = SourceAs<TNxSlideBounds>(Source)) {
    SetLeft(b->Left());
    SetTop(b->Top());
    SetWidth(b->Width());
    SetHeight(b->Height());
    return;
  }
  TPersistent::Assign(Source);
}

// Goes straight to the column as ccSlideChanged; unlike the header and footer, the bounds have no
// OnChange event.
void TNxSlideBounds::Changed() {
  if (FColumn) FColumn->DoColumnChange(ccSlideChanged);
}
void TNxSlideBounds::SetLeft(Integer Value) { FLeft = Value; Changed(); }
void TNxSlideBounds::SetTop(Integer Value) { FTop = Value; Changed(); }
// An unchanged width or height is dropped here, so repeating the same size causes no
// ccSlideChanged. Left and Top report on each call.
void TNxSlideBounds::SetWidth(Integer Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}
void TNxSlideBounds::SetHeight(Integer Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// --- TNxCustomColumn -------------------------------------------------------------------

TNxCustomColumn::TNxCustomColumn(TComponent* AOwner) : TComponent(AOwner) {
  // The font's handler is set after the font exists, so creating it does not run FontChanged. No
  // collection is known yet, so reports made during construction stop at the column.
  FFont = std::make_unique<TFont>();
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
  FFooter = new TColumnFooter(this);
  FFooter->OnChange = [this](TObject* s) { PartChanged(s); };
  FHeader = new TColumnHeader(this);
  FHeader->OnChange = [this](TObject* s) { PartChanged(s); };
  FSlideBounds = new TNxSlideBounds(this);
  FSilentWidth = FWidth;
  // A virtual call from a constructor runs this class's version. Derived classes set their own
  // type afterwards in their constructors.
  SetColumnType(ctString);
}

TNxCustomColumn::~TNxCustomColumn() {
  // Leaves the collection first, while the header, footer and font still exist. Clearing FColumns
  // then makes reports sent during the rest of the destruction do nothing.
  if (FColumns) FColumns->Remove(this);
  FColumns = nullptr;
  // The external editor belongs to someone else, so it is released from the notification and not
  // deleted.
  if (FInplaceEdit) FInplaceEdit->RemoveFreeNotification(this);
  FInplaceEdit = nullptr;
  delete FEditor;  // owned by us as a component too; deleting leaves our component list
  FEditor = nullptr;
  FFont->OnChange = nullptr;
  delete FFooter;
  delete FHeader;
  delete FSlideBounds;
  // Parts replaced through SetFooter, SetHeader or SetSlideBounds were kept until now, so pointers
  // handed out earlier stayed valid for the column's lifetime.
  for (TPersistent* p : FOldParts) delete p;
  delete FDisplay;
  delete FPlay;
  FNotifyList.clear();
}

// Creates editor, display and play object once, on the first call of Display, Play or Editor. This
// cannot happen in the constructor, because the virtual class getters would not yet reach the
// derived class there.
void TNxCustomColumn::CreateParts() const {
  if (FPartsCreated) return;
  // Set before anything is created: an object that asks for Display or Editor while being built
  // then does not start a second round. It also means that an editor class registered after the
  // first call is not picked up.
  FPartsCreated = true;
  auto* self = const_cast<TNxCustomColumn*>(this);
  if (TClass c = GetCellEditorClass()) {
    TObject* o = c->Create(self);
    // The class comes from a lookup at run time, so the type is checked here. An object of the
    // wrong kind is deleted and the pointer stays null. The same pattern follows for display and
    // play.
    FEditor = ObjectAs<TComponent>(o);
    if (!FEditor) delete o;
    else if (auto* ctl = ObjectAs<TControl>(FEditor)) ctl->SetVisible(false);
  }
  if (TClass c = GetColumnDisplayClass()) {
    TObject* o = c->Create(self);
    FDisplay = ObjectAs<TColumnDisplay>(o);
    if (!FDisplay) delete o;
  }
  if (TClass c = GetColumnPlayClass()) {
    TObject* o = c->Create(self);
    FPlay = ObjectAs<TColumnPlay>(o);
    if (!FPlay) delete o;
  }
}

TColumnDisplay* TNxCustomColumn::Display() const {
  CreateParts();
  return FDisplay;
}
TColumnPlay* TNxCustomColumn::Play() const {
  CreateParts();
  return FPlay;
}
TComponent* TNxCustomColumn::Editor() const {
  CreateParts();
  return FEditor;
}

// Null while the column is in no collection or the collection finds no host, so callers test the
// result.
INxColumnsHost* TNxCustomColumn::Host() const { return FColumns ? FColumns->Host() : nullptr; }
bool TNxCustomColumn::GridReading() const { return FColumns && FColumns->GridReading(); }
bool TNxCustomColumn::GridDesigning() const {
  TComponent* g = GridComponent();
  return g && g->ComponentState().Contains(csDesigning);
}
TComponent* TNxCustomColumn::GridComponent() const { return FColumns ? FColumns->Owner() : nullptr; }
TComponent* TNxCustomColumn::GetParentComponent() const { return GridComponent(); }

// Joins the first column collection found among the components of Value, which is how a column
// whose parent is the grid gets into the grid's list. Null is ignored and does not take the column
// out of its collection.
void TNxCustomColumn::SetParentComponent(TComponent* Value) {
  if (!Value) return;
  for (Integer i = 0; i < Value->ComponentCount(); ++i)
    if (auto* cols = ObjectAs<TNxColumns>(Value->Components(i))) {
      cols->JoinColumn(this);
      return;
    }
}

void TNxCustomColumn::Loaded() {
  TComponent::Loaded();
  if (FColumns) {
    // The column joined the list while the grid was being read; now that its properties are
    // loaded, it can be put in place and the layout brought up to date.
    FColumns->InsertLoadedColumn(this);
    FColumns->UpdateColumns(false);
  }
}

void TNxCustomColumn::Assign(const TObject* Source) {
  auto* c = SourceAs<TNxCustomColumn>(Source);
  if (!c) {
    TComponent::Assign(Source);
    return;
  }
  SetAlignment(c->Alignment());
  SetAutoEdit(c->AutoEdit());
  SetColor(c->Color());
  SetCursor(c->Cursor());
  SetDefaultValue(c->DefaultValue());
  SetDrawingOptions(c->DrawingOptions());
  // Has to come before SetParentFont below: copying a font makes FontChanged clear ParentFont, and
  // the later call sets the source's value again.
  SetFont(c->Font());
  FFooter->Assign(c->Footer());
  FHeader->Assign(c->Header());
  SetInputCaption(c->InputCaption());
  SetInputValue(c->InputValue());
  SetOptions(c->Options());
  SetParentFont(c->ParentFont());
  // Moves this column within its own collection; a position outside that collection's range leaves
  // the order as it is.
  SetPosition(c->Position());
  FSlideBounds->Assign(c->SlideBounds());
  // If the source is sorted, this removes the sort mark from the other columns of this collection.
  SetSorted(c->Sorted());
  SetSortKind(c->SortKind());
  SetVerticalAlignment(c->VerticalAlignment());
  SetVisible(c->Visible());
  SetWidth(c->Width());
  SetWrapKind(c->WrapKind());
}

void TNxCustomColumn::SetName(const String& NewName) {
  if (NewName == Name()) return;
  TComponent::SetName(NewName);
  // A new name is announced as cnCaptionChange, so listeners need not watch for cnNameChange here.
  NotifyListeners(cnCaptionChange);
}

// Drops pointers to components that are going away. The external editor is reported because
// SetInplaceEdit asked for it, and FEditor is checked because it may be destroyed before the
// column.
void TNxCustomColumn::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == FInplaceEdit) FInplaceEdit = nullptr;
    if (AComponent == FEditor) FEditor = nullptr;
  }
}

// Key is just an identity to compare with and is never dereferenced. Registering the same key
// twice makes two entries, and both are called.
void TNxCustomColumn::RegisterNotification(const void* Key, TColumnNotifyProc ANotify) {
  FNotifyList.emplace_back(Key, std::move(ANotify));
}

// Removes all entries of the key, and does nothing if there are none.
void TNxCustomColumn::UnregisterNotification(const void* Key) {
  std::erase_if(FNotifyList, [Key](const auto& e) { return e.first == Key; });
}

// The callbacks run in order of registration. The copied list is told in full, so a listener
// removed during the round still receives the current operation, and one added during it waits for
// the next.
void TNxCustomColumn::NotifyListeners(TColumnNotifyOperation Operation) {
  // A copy: a listener may unregister while being told.
  auto list = FNotifyList;
  for (auto& e : list) CallEvent(e.second, this, Operation);
}

void TNxCustomColumn::DoColumnChange(TColumnChangeKind Kind, Integer Param) {
  if (FColumns) FColumns->DoColumnChange(this, Kind, Param);
}

void TNxCustomColumn::Refresh(TGridArea GridArea) {
  if (FColumns) FColumns->UpdateColumn(this, GridArea);
}

void TNxCustomColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  NotifyListeners(ccAlignChange);
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; DoColumnChange(ccUndefined); }
// The style stamp moves first, so anyone who reacts to the two messages after it already sees new
// cells as needing a fresh style.
void TNxCustomColumn::SetColor(TColor Value) {
  FColor = Value;
  CellStyleChanged();
  NotifyListeners(cnColorChange);
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetCursor(TCursor Value) { FCursor = Value; DoColumnChange(ccUndefined); }
void TNxCustomColumn::SetDrawingOptions(TDrawingOptions Value) {
  FDrawingOptions = Value;
  NotifyListeners(ccDrawingChange);
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetFont(TFont* Value) {
  if (!Value || Value == FFont.get()) return;
  FFont->Assign(Value);  // FontChanged clears ParentFont and sends ccUndefined
}
void TNxCustomColumn::SetFooter(TColumnFooter* Value) {
  if (!Value || Value == FFooter) return;
  // Value becomes the column's property and is deleted with it, so the caller must not delete it.
  // The old footer is parked in FOldParts. SetHeader and SetSlideBounds follow the same rule.
  FOldParts.push_back(FFooter);
  FFooter = Value;
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetHeader(TColumnHeader* Value) {
  if (!Value || Value == FHeader) return;
  FOldParts.push_back(FHeader);
  FHeader = Value;
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetSlideBounds(TNxSlideBounds* Value) {
  if (!Value || Value == FSlideBounds) return;
  FOldParts.push_back(FSlideBounds);
  FSlideBounds = Value;
  DoColumnChange(ccUndefined);
}
// Holds a control owned elsewhere. The free notification leads to Notification, which clears the
// pointer when that control is destroyed; the old editor is released first so it no longer reports
// here.
void TNxCustomColumn::SetInplaceEdit(TComponent* Value) {
  if (Value == FInplaceEdit) return;
  if (FInplaceEdit) FInplaceEdit->RemoveFreeNotification(this);
  FInplaceEdit = Value;
  if (Value) Value->FreeNotification(this);
}
void TNxCustomColumn::SetInputCaption(const String& Value) { FInputCaption = Value; DoColumnChange(ccUndefined); }
void TNxCustomColumn::SetInputValue(const String& Value) { FInputValue = Value; DoColumnChange(ccInputChange); }

void TNxCustomColumn::SetOptions(TColumnOptions Value) {
  // At most one column may be the search column. When this one newly takes the role, it is removed
  // from the others by SetOptionsDirect, which stores without starting another round of
  // SetOptions.
  if (Value.Contains(coSearchColumn) && !FOptions.Contains(coSearchColumn) && FColumns) {
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TNxCustomColumn* c = FColumns->Item(i);
      if (c != this) c->SetOptionsDirect(c->Options() - TColumnOptions{coSearchColumn});
    }
  }
  // Read before FOptions is overwritten, since the test below compares the old state with the new
  // one.
  bool wasAuto = FOptions.Contains(coAutoSize);
  FOptions = Value;
  // While the grid is being read the options are just stored. Otherwise the columns are laid out
  // again, except when coAutoSize was on before and stays on.
  if (FColumns && !GridReading()) {
    if (!(wasAuto && Value.Contains(coAutoSize))) FColumns->ResizeColumns(this, true);
    DoColumnChange(ccUndefined);
    NotifyListeners(cnColorChange);
  }
}

void TNxCustomColumn::SetEditing(bool Value) {
  TColumnOptions o = FOptions;
  if (Value) o.Include(coEditing);
  else o.Exclude(coEditing);
  SetOptions(o);
}

void TNxCustomColumn::SetPadding(Integer Value) { FPadding = Value; Refresh(gaBody); }

// Turning it on copies the grid's font at once if a host supplies one. Without a collection just
// the flag is kept.
void TNxCustomColumn::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value && FColumns)
    if (INxColumnsHost* h = Host())
      if (TFont* f = h->ColumnsHostFont()) AssignParentFont(f);
}

void TNxCustomColumn::AssignParentFont(TFont* GridFont) {
  if (!GridFont) return;
  // Tells FontChanged that the change comes from the grid, so it leaves ParentFont alone. The flag
  // must be reset on failure as well, or later changes of the column's own font would not clear
  // ParentFont.
  FParentFontUpdating = true;
  try {
    FFont->Assign(GridFont);
  } catch (...) {
    FParentFontUpdating = false;
    throw;
  }
  FParentFontUpdating = false;
}

void TNxCustomColumn::CellStyleChanged() {
  if (FColumns) FColumns->CellStyleChanged();
}

void TNxCustomColumn::FontChanged(TObject*) {
  // Also when the grid's font is being copied in: new cells take the font's style and colour.
  CellStyleChanged();
  // From here on the font was changed for this column itself, so it stops following the grid.
  if (FParentFontUpdating) return;
  FParentFont = false;
  DoColumnChange(ccUndefined);
}

void TNxCustomColumn::PartChanged(TObject*) { DoColumnChange(ccUndefined); }

void TNxCustomColumn::SetParentCellColor(bool Value) { FParentCellColor = Value; Refresh(gaBody); }

// Moves the column in display order. With 5 columns, valid targets are 0 to 4; a value of 9 moves
// nothing, and the last line then restores the real position.
void TNxCustomColumn::SetPosition(Integer Value) {
  if (FColumns && !GridReading()) {
    Integer old = FColumns->PositionOf(this);
    if (old >= 0 && Value >= 0 && Value < FColumns->Count() && old != Value) {
      FColumns->ChangePosition(old, Value);
      DoColumnChange(ccPosition);
    }
  }
  // During reading the raw value is kept, since the other columns may not be there yet. Otherwise
  // the next line replaces it with what the collection reports.
  FPosition = Value;
  if (FColumns && !GridReading()) FPosition = FColumns->PositionOf(this);
}

void TNxCustomColumn::SetSlideCaption(const String& Value) { FSlideCaption = Value; Refresh(gaNone); }
void TNxCustomColumn::SetSlideCaptionLocation(TSlideCatpionLocation Value) {
  FSlideCaptionLocation = Value;
  DoColumnChange(ccUndefined);
}
void TNxCustomColumn::SetSlideOptions(TSlideOptions Value) { FSlideOptions = Value; DoColumnChange(ccSlideChanged); }

void TNxCustomColumn::SetSorted(bool Value) {
  // Classes with this style ignore the call in both directions.
  if (GetColumnStyle().Contains(csDisableSorting)) return;
  if (Value) {
    if (FColumns)
      for (Integer i = 0; i < FColumns->Count(); ++i) {
        TNxCustomColumn* c = FColumns->Item(i);
        // Keeps at most one column sorted. The nested call passes false and so takes the other
        // branch, which ends the recursion after one level; each column unsorted this way reports
        // ccUnsorted before ccSorted is sent.
        if (c != this && c->Sorted()) c->SetSorted(false);
      }
    FSorted = true;
    DoColumnChange(ccSorted);
  } else {
    FSorted = false;
    DoColumnChange(ccUnsorted);
  }
}

void TNxCustomColumn::SetSortKind(TSortKind Value) { FSortKind = Value; DoColumnChange(ccSortTypeChange); }
void TNxCustomColumn::SetSortType(TSortType Value) { FSortType = Value; DoColumnChange(ccSortTypeChange); }
void TNxCustomColumn::SetVerticalAlignment(TVerticalAlignment Value) {
  FVerticalAlignment = Value;
  DoColumnChange(ccUndefined);
}

// An unchanged value returns early and spares the layout. Listeners and the collection are told
// first; outside of reading, positions are then updated and the freed or needed space is shared
// out with no particular column named.
void TNxCustomColumn::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  NotifyListeners(ccVisibleChange);
  DoColumnChange(ccVisible);
  if (FColumns && !GridReading()) {
    FColumns->UpdateColumns(false);
    FColumns->ResizeColumns(nullptr, false);
  }
}

void TNxCustomColumn::SetSilentWidth(Integer Value) {
  Integer old = FWidth;
  // The width never goes below MinWidth: with a minimum of 8, a request for 5 stores 8.
  FSilentWidth = Value < FMinWidth ? FMinWidth : Value;
  FWidth = FSilentWidth;
  if (FColumns && !GridReading()) FColumns->UpdateColumns(false);
  // Param carries the difference, not the new width: going from 80 to 8 reports -72, and setting
  // the same width again reports 0.
  DoColumnChange(ccWidth, FWidth - old);
}

// Adds to SetSilentWidth the resizing of the columns around this one. While the grid is being
// designed, the width chosen also becomes DefaultWidth, taken after the resize so that it holds
// the final value.
void TNxCustomColumn::SetWidth(Integer Value) {
  SetSilentWidth(Value);
  if (FColumns) {
    FColumns->ResizeColumns(this, false);
    if (GridDesigning()) FDefaultWidth = FWidth;
  }
}

void TNxCustomColumn::SetWrapKind(TWrapKind Value) { FWrapKind = Value; Refresh(gaBody); }

Integer TNxCustomColumn::Index() const { return FColumns ? FColumns->IndexOf(this) : -1; }
void TNxCustomColumn::SetIndex(Integer Value) {
  if (FColumns) FColumns->Move(Index(), Value);
}

// Combines what the class can do with what the options permit. A disabled column, or one that has
// neither csCanEdit nor an external editor, has an empty state. A new text column has coCanInput
// but not coEditing and gives just ceCanInput.
TColumnState TNxCustomColumn::GetColumnState() const {
  if (!FEnabled) return {};
  if (!GetColumnStyle().Contains(csCanEdit) && !FInplaceEdit) return {};
  TColumnState s;
  if (FOptions.Contains(coEditing)) s.Include(ceEditable);
  if (FOptions.Contains(coCanInput)) s.Include(ceCanInput);
  return s;
}

Integer TNxCustomColumn::GetCellBestFit(const String& Value) {
  TColumnDisplay* d = Display();
  // Adds 6 pixels to the measured text. Without a display or canvas the text counts as 0, and 0 +
  // 6 is raised to the floor of 8.
  Integer w = (d && d->Canvas ? d->Canvas->TextWidth(Value) : 0) + 6;
  return w < 8 ? 8 : w;
}

String TNxCustomColumn::GetDrawText(const TCellInfo& Cell) {
  String text = Cell.AsString;
  // The handler gets the text by reference and may replace it; without a handler the cell's string
  // stays.
  CallEvent(OnGetDrawText, this, text);
  return text;
}

void TNxCustomColumn::BeginEditing() {
  // The editor controls set their look through their published properties.
  TComponent* e = Editor();
  if (!e) return;
  // Sets a property by its published name and skips it if the editor does not publish it, so any
  // editor class works without a shared base class.
  auto setOrd = [e](const char16_t* name, Int64 v) {
    if (PPropInfo p = GetPropInfo(e, name))
      if (p->SetOrd) p->SetOrd(e, v);
  };
  // Set ahead of the look properties, so the editor already knows of the update when they change.
  setOrd(u"EditorUpdating", 1);
  setOrd(u"Alignment", FAlignment);
  setOrd(u"BorderStyle", 0);
  setOrd(u"BorderWidth", 0);
}

Integer TNxCustomColumn::AbsoluteLeft() const {
  INxColumnsHost* h = Host();
  // Fixed columns do not scroll. With a scroll position of 50, a column at 200 is drawn at 150,
  // but stays at 200 if its position lies below FixedCols.
  if (!h || (FColumns && FPosition < FColumns->FixedCols())) return FLeft;
  return FLeft - h->ColumnsHostHorzScrollPos();
}

TRect TNxCustomColumn::ClientRect() const {
  INxColumnsHost* h = Host();
  Integer header = h ? h->ColumnsHostHeaderSize() : 0;
  Integer height = h ? h->ColumnsHostClientHeight() : 0;
  Integer l = AbsoluteLeft();
  return TRect{l, header, l + FWidth, height - header - 4};
}

TRect TNxCustomColumn::SlideRect() const {
  return TRect{FSlideBounds->Left(), FSlideBounds->Top(), FSlideBounds->Right(), FSlideBounds->Bottom()};
}

// Takes left and right from the column and top and bottom from the grid area. A column at 100 with
// width 80 and a footer area starting at 300 gives a footer from 100,304 to 180. Without a host
// the area is empty; kinds not listed give an empty rectangle.
TRect TNxCustomColumn::GetMemberRect(TColumnMemberKind Kind) const {
  INxColumnsHost* h = Host();
  Integer l = AbsoluteLeft();
  switch (Kind) {
    case ckFooter: {
      TRect a = h ? h->ColumnsHostAreaRect(gaFooter) : TRect{};
      return TRect{l, a.Top + 4, l + FWidth, a.Bottom};
    }
    case ckHeader: {
      TRect a = h ? h->ColumnsHostAreaRect(gaHeader) : TRect{};
      return TRect{l, a.Top, l + FWidth, a.Bottom};
    }
    case ckInput: {
      TRect a = h ? h->ColumnsHostAreaRect(gaInput) : TRect{};
      return TRect{l, a.Top, l + FWidth, a.Bottom - 6};
    }
    default:
      return TRect{};
  }
}

bool TNxCustomColumn::First() const { return FColumns && FColumns->IsFirstColumn(this); }
bool TNxCustomColumn::Last() const { return FColumns && FColumns->IsLastColumn(this); }
// Outside a collection the column is its own neighbour, so the result is not null in that case.
TNxCustomColumn* TNxCustomColumn::NextColumn() { return FColumns ? FColumns->NextColumnOf(this) : this; }
TNxCustomColumn* TNxCustomColumn::PrevColumn() { return FColumns ? FColumns->PrevColumnOf(this) : this; }
bool TNxCustomColumn::IsAlone() const { return FColumns && FColumns->VisibleCount() == 1; }
bool TNxCustomColumn::IsClipped() const { return FColumns && FColumns->Clipped(this); }

TColumnLocation TNxCustomColumn::Location() const {
  Integer n = FColumns ? FColumns->VisibleCount() : 0;
  // Tested first, because a single visible column is both leftmost and rightmost.
  if (n == 1) return clAlone;
  if (FVisibleIndex == 0) return clLeftSide;
  if (FVisibleIndex == n - 1) return clRightSide;
  return clMiddle;
}

bool TNxCustomColumn::Focused() const {
  INxColumnsHost* h = Host();
  return h && h->ColumnsHostFocusedColumn() == this;
}
bool TNxCustomColumn::Hover() const {
  INxColumnsHost* h = Host();
  return h && h->ColumnsHostHoverColumn() == this;
}
bool TNxCustomColumn::Selected() const {
  INxColumnsHost* h = Host();
  // The host keeps the selection as an index in the list, not as a pointer or display position.
  return h && h->ColumnsHostSelectedColumn() == Index();
}

// --- the concrete columns --------------------------------------------------------------

TNxTextColumn::TNxTextColumn(TComponent* AOwner) : TNxCustomColumn(AOwner) {
  // Written to the field directly, so no layout or notification starts during construction.
  FOptions.Include(coShowTextFitHint);
}

void TNxTextColumn::Assign(const TObject* Source) {
  // The base copies the shared properties first. A source of another column class therefore still
  // gives its common part, and the text properties stay as they are.
  TNxCustomColumn::Assign(Source);
  if (auto* c = SourceAs<TNxTextColumn>(Source)) {
    SetMaxLength(c->MaxLength());
    SetMultiLine(c->MultiLine());
    SetPasswordChar(c->PasswordChar());
    SetTextAfter(c->TextAfter());
    SetTextBefore(c->TextBefore());
  }
}

void TNxTextColumn::SetMaxLength(Integer Value) { FMaxLength = Value; Refresh(gaBody); }
void TNxTextColumn::SetMultiLine(bool Value) { FMultiLine = Value; Refresh(gaBody); }
void TNxTextColumn::SetPasswordChar(Char Value) { FPasswordChar = Value; Refresh(gaBody); }
void TNxTextColumn::SetTextBefore(const String& Value) { FTextBefore = Value; Refresh(gaBody); }
void TNxTextColumn::SetTextAfter(const String& Value) { FTextAfter = Value; Refresh(gaBody); }

// The editor class is looked up by name at run time, so this code needs no include of the editor's
// header.
TClass TNxTextColumn::GetCellEditorClass() const { return GetClass(u"TNxEdit"); }
TClass TNxTextColumn::GetColumnDisplayClass() const { return TTextColumnDisplay::StaticClass(); }
TDisplayOptions TNxTextColumn::GetDisplayOptions() const {
  return FMultiLine ? TDisplayOptions{doMultiLine} : TDisplayOptions{};
}

Integer TNxTextColumn::GetCellBestFit(const String& Value) {
  TColumnDisplay* d = Display();
  return GetWideTextWidth(d ? d->Canvas : nullptr, Value) + 5;
}

// The OnGetDrawText handler sees the bare cell text; the surrounding texts are added after it.
// Cell text abc with < and > becomes <abc>.
String TNxTextColumn::GetDrawText(const TCellInfo& Cell) {
  String text = FTextBefore + TNxCustomColumn::GetDrawText(Cell) + FTextAfter;
  // Masks the whole string including the surrounding texts and keeps its length, so <abc> becomes
  // five mask characters.
  if (FPasswordChar != 0) text.assign(text.size(), FPasswordChar);
  return text;
}

void TNxTextColumn::BeginEditing() {
  TNxCustomColumn::BeginEditing();
  TComponent* e = Editor();
  if (!e) return;
  // Editor() returns the object the base call has already prepared. These further properties are
  // optional in the same way: one that the editor does not publish is skipped.
  if (PPropInfo p = GetPropInfo(e, u"InplaceEditor"); p && p->SetOrd) p->SetOrd(e, 1);
  if (PPropInfo p = GetPropInfo(e, u"MaxLength"); p && p->SetOrd) p->SetOrd(e, FMaxLength);
  if (PPropInfo p = GetPropInfo(e, u"PasswordChar"); p && p->SetOrd) p->SetOrd(e, FPasswordChar);
}

TNxIncrementColumn::TNxIncrementColumn(TComponent* AOwner) : TNxCustomColumn(AOwner) {
  SetColumnType(ctAutoInc);
}
TClass TNxIncrementColumn::GetColumnDisplayClass() const { return TIncrementColumnDisplay::StaticClass(); }
String TNxIncrementColumn::GetDrawText(const TCellInfo& Cell) {
  // The cell counts from 0 and the display from 1, so 0 is shown as 1. Widening before the
  // addition lets the highest Integer value go up by one without overflow.
  String text = IntToStr(Int64(Cell.AsInteger) + 1);
  CallEvent(OnGetDrawText, this, text);
  return text;
}

TNxVirtualColumn::TNxVirtualColumn(TComponent* AOwner) : TNxCustomColumn(AOwner) {
  FOptions.Include(coShowTextFitHint);
  FSortType = stAlphabetic;
  SetColumnType(ctVirtual);
}

void TNxVirtualColumn::Assign(const TObject* Source) {
  TNxCustomColumn::Assign(Source);
  if (auto* c = SourceAs<TNxVirtualColumn>(Source)) {
    SetAutoExecute(c->AutoExecute());
    SetTextAfter(c->TextAfter());
    SetTextBefore(c->TextBefore());
  }
}

TClass TNxVirtualColumn::GetCellEditorClass() const { return GetClass(u"TNxEdit"); }
TClass TNxVirtualColumn::GetColumnDisplayClass() const { return TTextColumnDisplay::StaticClass(); }
// Builds the text from the cell and the surrounding texts alone; the inherited version is not
// called, so OnGetDrawText is not raised.
String TNxVirtualColumn::GetDrawText(const TCellInfo& Cell) { return FTextBefore + Cell.AsString + FTextAfter; }
// Value goes to the handler by reference and keeps what the caller put in when no handler changes
// it.
void TNxVirtualColumn::DoGetText(Integer ACol, Integer ARow, String& Value) {
  CallEvent(OnGetText, this, ACol, ARow, Value);
}
void TNxVirtualColumn::DoSetText(Integer ACol, Integer ARow, const String& Value) {
  CallEvent(OnSetText, this, ACol, ARow, Value);
}
