// The designer's design surface: drags from the rulers (new page guides) and from the data
// tree (new text objects bound to a field, with or without a caption object above them).
#include <algorithm>
#include <cmath>

#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxDesgnWorkspace1_impl.h"
#include "report/model/frxDMPClass.h"
#include "report/designer/frxSampleFormat.h"

using namespace frxWorkspace1;
using M1 = TfrxDesignMode1;

namespace {

// Turns drags from a ruler into page guides and drags from the data tree into text objects.
// DragOver decides whether the surface accepts the source, then sets FMode to dmDrag and keeps
// either FDragLine or the armed FInsertion up to date, while MouseMove tracks the position.
// DragDrop sends the drop to the routine for its source and ends with the base class's release.
// CancelDrag takes the same state back when the drag leaves. The drop of a text object relies on
// the bounds in FInsertion, so it needs the DragOver calls before it.
bool IsAsciiLetter(Char C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }
bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// The object name a data-tree text gives: a letter or underscore first, then letters, digits
// and underscores; "Memo" when less than two thirds of the text is left or what is left is no
// name.
String NameFromFieldText(const String& Full) {
  String name;
  name.reserve(Full.size());
  for (size_t i = 0; i < Full.size(); ++i) {
    const Char c = Full[i];
    // The index counts in the full text, so a digit right after an opening bracket passes here and
    // IsValidIdent has to reject the name.
    if (IsAsciiLetter(c) || c == u'_' || (i > 0 && IsDigit(c))) name.push_back(c);
  }
  // <Sales."Total"> has 15 characters and keeps the 10 of SalesTotal, just the two thirds needed;
  // <A."B"> keeps 2 of 7, where 4 are needed, and becomes Memo.
  if (name.size() < (Full.size() * 2) / 3 || !IsValidIdent(name)) name = u"Memo";
  return name;
}

// The text between the first and last characters (the brackets of <DataSet."Field">).
String Inner(const String& Full) { return Full.size() >= 2 ? Full.substr(1, Full.size() - 2) : String(); }

}  // namespace

// A true result also guarantees that FDesigner and its data tree exist, which DragOver and
// DropFromDataTree rely on when they use them unchecked.
bool TDesignerWorkspace::IsDataTreeSource(TObject* Source) const {
  auto* tree = ObjectAs<TTreeView>(Source);
  return tree && FDesigner && FDesigner->DataTree() && tree->Owner() == FDesigner->DataTree();
}

void TDesignerWorkspace::CancelDrag() {
  // Read before the reset. A ruler line has no thickness, so only one of its two extents is above
  // zero and either one counts.
  const bool line = FDragLine.Right > FDragLine.Left || FDragLine.Bottom > FDragLine.Top;
  FDragLine = TRect{};
  if (FMode == TfrxDesignMode::dmDrag || (FMode == TfrxDesignMode::dmInsert && FMode1 == M1::dmInsertObject)) {
    SetInsertion(nullptr, 0, 0, 0);
    FVirtualGuideObjects->Clear();
    Invalidate();
  } else if (line) {
    Invalidate();
  }
}

void TDesignerWorkspace::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  Accept = false;
  if (State == dsDragLeave) {
    // The drag left the surface: its line goes and the object it was placing is not placed.
    CancelDrag();
    return;
  }
  if (!FDesigner || !ObjectAs<TfrxReportPage>(FDesigner->Page())) return;
  TfrxDataTreeForm* tree = FDesigner->DataTree();
  auto* ruler = ObjectAs<TfrxRuler>(Source);
  const bool fromTree =
      IsDataTreeSource(Source) && FDesigner->CheckOp(drDontInsertObject) && !tree->GetFieldName().empty();
  const bool fromRuler = ruler && FDesigner->ShowGuides();
  if (!fromTree && !fromRuler) return;
  Accept = true;
  FMode = TfrxDesignMode::dmDrag;

  if (fromRuler) {
    if (FGridAlign && FGridX > 0 && FGridY > 0) {
      // Snaps in pixels to the grid line at or before the pointer: with a grid of 10 and a scale
      // of 1.5, X = 40 gives 2 whole steps and so 30.
      X = frxRoundPx(std::trunc(X / (FGridX * FScale)) * FGridX * FScale);
      Y = frxRoundPx(std::trunc(Y / (FGridY * FScale)) * FGridY * FScale);
    }
    FDragLine = ruler->Vertical() ? Rect(X, 0, X, Height()) : Rect(0, Y, Width(), Y);
    Invalidate();
    MouseMove(TShiftState(), X, Y);
    return;
  }

  // A plain field is armed once per drag; with a caption, or off the field tab, the insertion is
  // armed again on each move. With both boxes off on the field tab nothing is armed, and the drop
  // creates nothing either.
  if ((!FInsertion.ComponentClass && tree->InsFieldCB->Checked()) || tree->InsCaptionCB->Checked() ||
      !tree->IsDataField()) {
    const String name = Inner(tree->GetFieldName());
    TfrxDataSet* ds = nullptr;
    String field;
    if (TfrxReport* r = FDesigner->Report()) r->GetDatasetAndField(name, ds, field);
    Integer w = 10;
    if (ds && !field.empty()) {
      try {
        w = ds->GetDisplayWidth(field);
      } catch (const Exception&) {
        w = 10;
      }
      if (w <= 0) w = 10;
    }
    // The width is 8 units per character, for at most 50 characters, rounded to the grid: 13
    // characters give 104, which a grid of 10 makes 100. An unknown field, a failing data set or a
    // width of zero or less counts as 10 characters.
    w = std::min(w, 50);
    const Extended width = FGridX > 0 ? std::nearbyint(w * 8 / FGridX) * FGridX : w * 8;
    SetInsertion(TfrxMemoView::StaticClass(), width, FDesigner->GetDefaultObjectSize().Y, 0);
  }
  MouseMove(TShiftState(), X - 8, Y - 8);
}

void TDesignerWorkspace::DropFromRuler(TObject* Source, Integer X, Integer Y) {
  auto* ruler = ObjectAs<TfrxRuler>(Source);
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  FDragLine = TRect{};
  if (ruler && rp) {
    Extended x = X / FScale, y = Y / FScale;
    if (FGridAlign && FGridX > 0 && FGridY > 0) {
      // The same snapping as in DragOver, but in page units: pixel 40 at scale 1.5 with a grid of
      // 10 gives 20, which is where the line at pixel 30 was shown.
      x = std::trunc(X / FScale / FGridX) * FGridX;
      y = std::trunc(Y / FScale / FGridY) * FGridY;
    }
    x = frxRoundTo8HalfEven(x);
    y = frxRoundTo8HalfEven(y);
    if (ruler->Vertical()) rp->VGuides()->Add(GuideText(x));
    else rp->HGuides()->Add(GuideText(y));
  }
  FMode = TfrxDesignMode::dmSelect;
  Invalidate();
}

void TDesignerWorkspace::DropFromDataTree(Integer X, Integer Y) {
  TfrxDataTreeForm* tree = FDesigner->DataTree();
  const bool insField = tree->InsFieldCB->Checked(), insCaption = tree->InsCaptionCB->Checked();
  const bool dataTab = tree->IsDataField();
  if (!(insField || insCaption || !dataTab) || !FPage) return;
  TfrxReport* report = FDesigner->Report();
  const bool dmp = FPage->Is<TfrxDMPPage>();
  auto newMemo = [&]() -> TfrxCustomMemoView* {
    if (dmp) return new TfrxDMPMemoView(FPage);
    return new TfrxMemoView(FPage);
  };
  auto applySample = [&](TfrxCustomMemoView* M) {
    if (TSampleFormat* s = FDesigner->SampleFormat()) s->ApplySample(M);
  };
  auto bounds = [&](TfrxCustomMemoView* M) {
    // FInsertion is read at the time of the call, so moving its Top between two calls places the
    // caption apart from the field.
    M->SetBounds(frxRoundTo8HalfEven(FInsertion.Left), frxRoundTo8HalfEven(FInsertion.Top),
                 frxRoundTo8HalfEven(FInsertion.Width), frxRoundTo8HalfEven(FInsertion.Height));
  };
  auto uniqueName = [](TfrxCustomMemoView* M, const String& Base) {
    M->SetBaseName(Base);
    M->CreateUniqueName();
  };

  FSelectedObjects->Clear();
  const String full = tree->GetFieldName();
  TfrxCustomMemoView* m = newMemo();
  TfrxComponent* last = nullptr;
  const String name = NameFromFieldText(full);
  // A name already taken in the report serves as the base of a unique one; a free name is used as
  // it is, and if SetName refuses it the base is Memo.
  if (name == u"Memo" || (report && report->FindObject(name))) {
    uniqueName(m, name);
  } else {
    try {
      m->SetName(name);
    } catch (const Exception&) {
      uniqueName(m, u"Memo");
    }
  }
  m->SetIsDesigning(true);
  const String inner = Inner(full);
  TfrxDataSet* ds = nullptr;
  String field;
  if (report) report->GetDatasetAndField(inner, ds, field);

  // Only the caption is wanted: the field object goes before any list holds it, while the field
  // name found above still gives the caption its text.
  if (dataTab && !insField) {
    delete m;
    m = nullptr;
  } else {
    m->SetDataSet(ds);
    m->SetDataField(field);
    // Text that names no data set or field becomes an expression: <Date> turns into [Date], and
    // text without the angle bracket is wrapped whole.
    if (!ds && field.empty()) m->SetText(u"[" + (!full.empty() && full[0] == u'<' ? inner : full) + u"]");
    bounds(m);
    applySample(m);
    FObjects->Add(m);
    FSelectedObjects->Add(m);
    // Puts the caption directly above the field: a Top of 100 and a Height of 20 give 80. A
    // caption without a field skips this and lands at the drop position.
    FInsertion.Top -= FInsertion.Height;
    last = m;
  }

  if (dataTab && insCaption) {
    TfrxCustomMemoView* c = newMemo();
    c->CreateUniqueName();
    c->SetIsDesigning(true);
    c->SetText(field);
    bounds(c);
    applySample(c);
    FObjects->Add(c);
    FSelectedObjects->Add(c);
    last = c;
  }

  // The event fires once per drop, with the caption when both objects were made.
  if (last)
    if (TfrxDesigner* comp = frxDesignerComp())
      if (comp->OnInsertObject) comp->OnInsertObject(last);
  SetInsertion(nullptr, 0, 0, 0);
  (void)X;
  (void)Y;
}

void TDesignerWorkspace::DragDrop(TObject* Source, Integer X, Integer Y) {
  if (ObjectAs<TfrxRuler>(Source)) DropFromRuler(Source, X, Y);
  else if (IsDataTreeSource(Source)) DropFromDataTree(X, Y);
  FModifyFlag = true;
  // The drop ends as a release of the left button there (the bands are stacked and the change
  // is reported); the current tool plays no part in it.
  FSimulateMove = false;
  FVirtualGuideObjects->Clear();
  FMode = TfrxDesignMode::dmSelect;
  // Calls the base class directly, because this class's MouseUp would run the release of the
  // chosen tool.
  TfrxDesignerWorkspace::MouseUp(mbLeft, TShiftState(), X, Y);
  SelectionChanged();
}
