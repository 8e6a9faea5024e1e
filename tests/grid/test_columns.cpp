/*
 * Exercises the column collection and its columns on a fake grid that lets a test set the inner
 * width, the indicator and the scroll position. The fixture writes the collection's three events
 * into Log as lines of text; a test clears Log, makes a change and compares the lines, often
 * including their order. Columns have two separate orders, by index and by display position, and
 * the layout tests derive lefts and widths from the display order and the visible columns. The
 * last tests measure and format text through a column's display object.
 */
#include <gtest/gtest.h>

#include "platform/graphics/FontService.h"
#include "tests/grid/GridFixture.h"

namespace {

struct ColumnsTest : ::testing::Test {
  // These members are initialised in the order they are declared, and each of the next two takes
  // the one before as its owner, so they cannot be reordered.
  TComponent* Form = new TComponent(nullptr);
  TFakeGrid* Grid = new TFakeGrid(Form);
  TNxColumns* Columns = new TNxColumns(Grid);
  std::vector<String> Log;

  ColumnsTest() {
    Grid->SetName(u"Grid1");
    auto op = [](TColumnsOperation o) {
      // Indexed by the numeric value of the operation, so the names have to stay in the order of
      // the enum.
      const char16_t* names[] = {u"add", u"delete", u"clear", u"insert", u"move"};
      return String(names[static_cast<int>(o)]);
    };
    Columns->OnChange = [this, op](TObject*, TColumnsOperation o, Integer a, Integer b) {
      Log.push_back(u"change " + op(o) + u" " + IntToStr(a) + u" " + IntToStr(b));
    };
    Columns->OnRepaint = [this, op](TObject*, TColumnsOperation o, Integer a, Integer b) {
      Log.push_back(u"repaint " + op(o) + u" " + IntToStr(a) + u" " + IntToStr(b));
    };
    Columns->OnColumnChange = [this](TObject*, TNxCustomColumn* c, TColumnChangeKind k, Integer p) {
      // Columns are identified by caption, so a test needs distinct captions to tell which column
      // raised the event.
      Log.push_back(u"column " + c->Header()->Caption() + u" " + IntToStr(k) + u" " + IntToStr(p));
    };
  }
  // Deleting the form frees what it owns. Log is destroyed after this body has run, so events
  // raised during the teardown still have somewhere to go.
  ~ColumnsTest() override { delete Form; }

  TNxCustomColumn* Add(const char16_t* caption, Integer width, bool autoSize = false) {
    auto* c = Columns->Add<TNxTextColumn>(caption);
    c->SetWidth(width);
    if (autoSize) c->SetOptions(c->Options() + TColumnOptions{coAutoSize});
    return c;
  }
  // Lists the captions in display order and also checks that each column's Position agrees with
  // the place it was found at.
  String Display() {
    String s;
    for (Integer i = 0; i < Columns->Count(); ++i) {
      TNxCustomColumn* c = Columns->PositionItem(i);
      s += (i ? u"," : u"") + c->Header()->Caption();
      EXPECT_EQ(c->Position(), i);
    }
    return s;
  }
};

}  // namespace

TEST_F(ColumnsTest, NewColumnDefaults) {
  auto* c = Columns->Add<TNxTextColumn>(u"A");
  EXPECT_EQ(c->Width(), 80);
  EXPECT_EQ(c->MinWidth(), 8);
  EXPECT_EQ(c->ColumnType(), ctString);
  EXPECT_EQ(c->Options(), (TColumnOptions{coCanClick, coCanInput, coCanSort, coPublicUsing, coShowTextFitHint}));
  EXPECT_EQ(c->Header()->Color(), clBtnFace);
  EXPECT_EQ(c->Footer()->Color(), clWindow);
  EXPECT_TRUE(c->Header()->HideArrow());
  EXPECT_EQ(c->VerticalAlignment(), taVerticalCenter);
  EXPECT_EQ(c->WrapKind(), wkEllipsis);
  // The slide area starts at 8 and is as wide as the default column: 8 + 80 = 88.
  EXPECT_EQ(c->SlideBounds()->Right(), 88);
  EXPECT_EQ(c->Position(), 0);
  EXPECT_EQ(c->Columns(), Columns);
  ASSERT_NE(c->Display(), nullptr);
  EXPECT_TRUE(c->Display()->Is<TTextColumnDisplay>());
  EXPECT_EQ(c->Play(), nullptr);
  EXPECT_EQ(Columns->Add<TNxIncrementColumn>()->ColumnType(), ctAutoInc);
  auto* v = Columns->Add<TNxVirtualColumn>();
  EXPECT_EQ(v->ColumnType(), ctVirtual);
  EXPECT_TRUE(v->Options().Contains(coShowTextFitHint));
  // A bare base column needs no collection. It has no display object and lacks the text-fit hint
  // option that the text column has.
  TNxCustomColumn base(nullptr);
  EXPECT_EQ(base.Options(), (TColumnOptions{coCanClick, coCanInput, coCanSort, coPublicUsing}));
  EXPECT_EQ(base.Display(), nullptr);
}

TEST_F(ColumnsTest, PublishedProperties) {
  auto* c = Columns->Add<TNxTextColumn>();
  for (const char16_t* name : {u"Alignment", u"Color", u"Font", u"Footer", u"Header", u"Options", u"Width",
                               u"WrapKind", u"SortType", u"PasswordChar", u"TextBefore", u"OnGetDrawText"})
    EXPECT_NE(GetPropInfo(c, name), nullptr) << StringToUtf8(name);
  PPropInfo w = GetPropInfo(c, u"Width");
  w->SetOrd(c, 3);
  EXPECT_EQ(c->Width(), 8);  // through the writer: MinWidth holds
  PPropInfo o = GetPropInfo(c, u"Options");
  EXPECT_TRUE(IsDefaultPropValue(c, o));
  // The font is stored only when it is not the grid's.
  PPropInfo f = GetPropInfo(c, u"Font");
  EXPECT_FALSE(IsStoredProp(c, f));
  // Changing the column's font cuts its tie to the grid's font, which turns ParentFont off and
  // makes the property worth storing.
  c->Font()->SetSize(14);
  EXPECT_FALSE(c->ParentFont());
  EXPECT_TRUE(IsStoredProp(c, f));
}

TEST_F(ColumnsTest, WidthAndMinWidth) {
  auto* c = Add(u"A", 50);
  Log.clear();
  c->SetWidth(3);
  EXPECT_EQ(c->Width(), 8);
  ASSERT_FALSE(Log.empty());
  // The event carries the change in width after the limit is applied: 8 - 50 = -42, not 3 - 50.
  EXPECT_EQ(Log[0], u"column A " + IntToStr(ccWidth) + u" -42");
  c->SetMinWidth(100);
  // Raising the minimum does not widen the column at once; the limit is applied when a width is
  // set.
  EXPECT_EQ(c->Width(), 8);
}

TEST_F(ColumnsTest, SortedAndSearchColumnAreExclusive) {
  auto* a = Add(u"A", 50);
  auto* b = Add(u"B", 50);
  a->SetSorted(true);
  Log.clear();
  b->SetSorted(true);
  EXPECT_FALSE(a->Sorted());
  EXPECT_TRUE(b->Sorted());
  // The old column gives up the sorted state before the new one reports it, so a listener does not
  // see two sorted columns.
  EXPECT_EQ(Log, (std::vector<String>{u"column A " + IntToStr(ccUnsorted) + u" -1",
                                      u"column B " + IntToStr(ccSorted) + u" -1"}));
  a->SetOptions(a->Options() + TColumnOptions{coSearchColumn});
  b->SetOptions(b->Options() + TColumnOptions{coSearchColumn});
  EXPECT_FALSE(a->Options().Contains(coSearchColumn));
  EXPECT_TRUE(b->Options().Contains(coSearchColumn));
}

TEST_F(ColumnsTest, DrawTexts) {
  auto* t = Columns->Add<TNxTextColumn>();
  TCellInfo info;
  info.AsString = u"abc";
  t->SetTextBefore(u"x");
  EXPECT_EQ(t->GetDrawText(info), u"xabc");
  t->SetPasswordChar(u'*');
  // The mask covers the prefix too: "x" and "abc" together make four stars.
  EXPECT_EQ(t->GetDrawText(info), u"****");
  auto* inc = Columns->Add<TNxIncrementColumn>();
  info.AsInteger = 0;
  // The increment column draws the stored number plus one, so 0 appears as 1.
  EXPECT_EQ(inc->GetDrawText(info), u"1");
  auto* v = static_cast<TNxVirtualColumn*>(Columns->Add<TNxVirtualColumn>());
  v->SetTextBefore(u"<");
  v->SetTextAfter(u">");
  info.AsString = u"";
  EXPECT_EQ(v->GetDrawText(info), u"<>");
  auto* base = Columns->Add(TNxCustomColumn::StaticClass());
  // The handler edits the text in place, and what it leaves there is what gets drawn.
  base->OnGetDrawText = [](TObject*, String& text) { text += u"!"; };
  info.AsString = u"q";
  EXPECT_EQ(base->GetDrawText(info), u"q!");
}

TEST_F(ColumnsTest, AssignCopiesPartsAndOwnProperties) {
  auto* a = static_cast<TNxTextColumn*>(Add(u"A", 120));
  a->Footer()->SetTextBefore(u"Sum: ");
  a->Footer()->SetTextAfter(u" $");
  a->Footer()->SetFormulaKind(fkSum);
  a->SetMaxLength(5);
  a->SetAlignment(taRightJustify);
  auto* b = static_cast<TNxTextColumn*>(Columns->Duplicate(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Footer()->TextBefore(), u"Sum: ");
  EXPECT_EQ(b->Footer()->TextAfter(), u" $");
  EXPECT_EQ(b->Footer()->FormulaKind(), fkSum);
  EXPECT_EQ(b->Header()->Caption(), u"A");
  EXPECT_EQ(b->Width(), 120);
  EXPECT_EQ(b->MaxLength(), 5);
  EXPECT_EQ(b->Alignment(), taRightJustify);
  // An index out of range gives null here, whereas Delete and Item raise.
  EXPECT_EQ(Columns->Duplicate(7), nullptr);
}

TEST_F(ColumnsTest, ListenersInRegistrationOrder) {
  auto* c = Add(u"A", 50);
  std::vector<String> heard;
  // The addresses alone serve as keys for unregistering, so the variables need no value.
  int k1, k2;
  c->RegisterNotification(&k1, [&](TNxCustomColumn*, TColumnNotifyOperation op) { heard.push_back(u"1:" + IntToStr(op)); });
  c->RegisterNotification(&k2, [&](TNxCustomColumn*, TColumnNotifyOperation op) { heard.push_back(u"2:" + IntToStr(op)); });
  c->SetAlignment(taCenter);
  c->Header()->SetCaption(u"B");
  c->SetVisible(false);
  c->UnregisterNotification(&k1);
  c->SetName(u"ColB");
  // Setting the name sends the same operation, 1, as setting the caption. The last entry has no
  // partner because the first listener was gone by then.
  EXPECT_EQ(heard, (std::vector<String>{u"1:0", u"2:0", u"1:1", u"2:1", u"1:6", u"2:6", u"2:1"}));
}

TEST_F(ColumnsTest, AutoSizeSharesTheFreeWidth) {
  Grid->Inner = 1000;
  auto* a = Add(u"A", 100);
  auto* b = Add(u"B", 300);
  // The options are set directly so that the widths are still 100 and 300 when ResizeColumns reads
  // them.
  a->SetOptionsDirect(a->Options() + TColumnOptions{coAutoSize});
  b->SetOptionsDirect(b->Options() + TColumnOptions{coAutoSize});
  Columns->ResizeColumns(nullptr, false);
  // The free width is shared in proportion to the current widths: 100 of 400 parts of 1000 is 250,
  // and 300 parts are 750.
  EXPECT_EQ(a->Width(), 250);
  EXPECT_EQ(b->Width(), 750);
  Grid->Inner = 1001;
  a->SetWidth(100);
  b->SetWidth(300);
  Columns->ResizeColumns(nullptr, false);
  // The exact shares would be 250.25 and 750.75. Whatever the rounding, no pixel may be lost, so
  // the sum is what counts.
  EXPECT_EQ(a->Width() + b->Width(), 1001);
  // A fixed column takes its width first; free space below zero leaves MinWidth.
  auto* c = Add(u"C", 2000);
  Columns->ResizeColumns(nullptr, false);
  EXPECT_EQ(c->Width(), 2000);
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(b->Width(), 8);
}

TEST_F(ColumnsTest, LayoutLeftsAndIndicator) {
  Grid->Indicator = true;
  auto* a = Add(u"A", 50);
  auto* b = Add(u"B", 60);
  auto* c = Add(u"C", 70);
  // The indicator takes 12 pixels, so the lefts are 12, 12 + 50 and 62 + 60.
  EXPECT_EQ(a->Left(), 12);
  EXPECT_EQ(b->Left(), 62);
  EXPECT_EQ(c->Left(), 122);
  b->SetVisible(false);
  EXPECT_EQ(c->Left(), 62);
  EXPECT_EQ(b->VisibleIndex(), -1);
  EXPECT_EQ(c->VisibleIndex(), 1);
  // The client width adds up the visible columns, 50 + 70, without the indicator.
  EXPECT_EQ(Columns->ClientWidth(), 120);
  Columns->SetFixedCols(2);
  // The hidden column B still takes one of the two fixed places but adds no width, which leaves
  // the 50 of A.
  EXPECT_EQ(Columns->FixedWidth(), 50);
  EXPECT_EQ(c->Location(), clRightSide);
  EXPECT_EQ(a->Location(), clLeftSide);
  EXPECT_TRUE(a->First());
  EXPECT_TRUE(c->Last());
  EXPECT_EQ(a->NextColumn(), c);
  // At the end of the row the next column is the column itself, not null, so a loop over
  // NextColumn needs another way to stop.
  EXPECT_EQ(c->NextColumn(), c);
  EXPECT_EQ(c->PrevColumn(), a);
  // Scrolled: the body's columns move left, the fixed ones stay.
  Grid->ScrollPos = 30;
  EXPECT_EQ(c->AbsoluteLeft(), 32);
  EXPECT_EQ(a->AbsoluteLeft(), 12);
}

TEST_F(ColumnsTest, IndexAndDisplayOrder) {
  Add(u"A", 10);
  Add(u"B", 10);
  Log.clear();
  auto* c = Columns->Insert(TNxTextColumn::StaticClass(), 0);
  c->Header()->SetCaption(u"C");
  EXPECT_EQ(Columns->Item(0), c);
  EXPECT_EQ(Display(), u"A,B,C");  // inserted columns go to the end of the display
  EXPECT_NE(std::find(Log.begin(), Log.end(), u"change insert 0 -1"), Log.end());
  Columns->Move(0, 2);  // index order only
  EXPECT_EQ(Columns->Item(2), c);
  EXPECT_EQ(Display(), u"A,B,C");
  Log.clear();
  c->SetPosition(0);  // display order only
  EXPECT_EQ(Display(), u"C,A,B");
  EXPECT_EQ(Columns->Item(2), c);
  // The number passed is the position the column left, 2, and not the one it moved to.
  EXPECT_EQ(Log[0], u"column C " + IntToStr(ccPosition) + u" 2");
  EXPECT_EQ(c->Left(), 0);
  // C now stands first with its default width of 80, which pushes A to 80 although A is still item
  // 0.
  EXPECT_EQ(Columns->Item(0)->Left(), 80);
  c->SetIndex(0);
  EXPECT_EQ(Columns->Item(0), c);
  EXPECT_THROW(Columns->Item(3), EListError);
  EXPECT_THROW(Columns->PositionItem(-1), EListError);
  EXPECT_THROW(Columns->Delete(3), EListError);
}

TEST_F(ColumnsTest, ClearRaisesDeletesLastFirstThenClear) {
  Add(u"A", 10);
  Add(u"B", 10);
  Add(u"C", 10);
  Log.clear();
  Columns->Clear();
  std::vector<String> changes;
  for (auto& l : Log)
    if (l.rfind(u"change", 0) == 0) changes.push_back(l);
  EXPECT_EQ(changes, (std::vector<String>{u"change delete 2 -1", u"change delete 1 -1", u"change delete 0 -1",
                                          u"change clear -1 -1"}));
  EXPECT_EQ(Log.back(), u"repaint clear -1 -1");
  EXPECT_TRUE(Columns->Empty());
}

TEST_F(ColumnsTest, AddAndDeleteNotifications) {
  Add(u"A", 10);
  Add(u"B", 10);
  Log.clear();
  Columns->Add<TNxTextColumn>();
  EXPECT_EQ(Log[0], u"change add -1 -1");
  EXPECT_EQ(Log[1], u"repaint add -1 -1");
  Log.clear();
  Columns->Delete(1);
  EXPECT_EQ(Log, (std::vector<String>{u"change delete 1 -1", u"repaint delete 1 -1"}));
  // The remaining column after A has no caption, hence the trailing comma.
  EXPECT_EQ(Display(), u"A,");
}

TEST_F(ColumnsTest, UniqueNameAndGetColumn) {
  auto* existing = new TComponent(Form);
  existing->SetName(u"Col1");
  // "Col1" belongs to a plain component on the form, so the names of other components count and
  // not just those of columns.
  EXPECT_EQ(Columns->UniqueName(u"Col"), u"Col2");
  auto* c = Add(u"A", 10);
  c->SetName(u"Amount");
  // The search goes by component name, ignoring case; the caption "A" plays no part.
  EXPECT_EQ(Columns->GetColumn(u"AMOUNT"), c);
  EXPECT_EQ(Columns->GetColumn(u"none"), nullptr);
}

TEST_F(ColumnsTest, HideAllThenShowOne) {
  auto* a = Add(u"A", 30);
  auto* b = Add(u"B", 40);
  Columns->HideAll();
  EXPECT_EQ(Columns->VisibleCount(), 0);
  EXPECT_EQ(a->Left(), 0);
  EXPECT_EQ(a->VisibleIndex(), -1);
  b->SetVisible(true);
  EXPECT_EQ(b->Left(), 0);
  EXPECT_EQ(b->VisibleIndex(), 0);
  // B is first and last at once among the visible columns, which has a location of its own.
  EXPECT_EQ(b->Location(), clAlone);
}

TEST_F(ColumnsTest, SlidesFollowTheSlideArea) {
  auto* a = Add(u"A", 30);
  auto* b = Add(u"B", 30);
  a->SetSlideAnchors({akLeft, akTop, akRight});
  b->SetSlideAnchors({akTop, akRight});
  Columns->AnchorSlides(200, 250);
  // The area grows by 50. A slide anchored left and right stretches from 80 to 130, while one
  // anchored to the right alone keeps its width and moves from 8 to 58.
  EXPECT_EQ(a->SlideBounds()->Width(), 130);
  EXPECT_EQ(b->SlideBounds()->Left(), 58);
  a->SetSlideOptions({soAutoSize});
  a->SlideBounds()->SetWidth(50);
  a->SlideBounds()->SetLeft(25);
  Columns->AutoSizeSlides(100, 300);
  // The scale is 300 / 100 = 3, so the width goes from 50 to 150 and the left from 25 to 75.
  EXPECT_EQ(a->SlideBounds()->Width(), 150);
  EXPECT_EQ(a->SlideBounds()->Left(), 75);
  Columns->AutoSizeSlides(0, 300);  // no width to scale from
  EXPECT_EQ(a->SlideBounds()->Width(), 150);
}

TEST_F(ColumnsTest, ColumnStateAndRefresh) {
  auto* t = Add(u"A", 30);
  EXPECT_EQ(t->ColumnState(), TColumnState{ceCanInput});
  t->SetEditing(true);
  EXPECT_EQ(t->ColumnState(), (TColumnState{ceEditable, ceCanInput}));
  t->SetEnabled(false);
  EXPECT_TRUE(t->ColumnState().Empty());
  auto* inc = Columns->Add<TNxIncrementColumn>();
  inc->SetEditing(true);
  // An increment column reports no editing state even when editing is switched on.
  EXPECT_TRUE(inc->ColumnState().Empty());
  Grid->Refreshes.clear();
  t->SetWrapKind(wkWordWrap);
  t->Header()->SetAlignment(taCenter);
  ASSERT_EQ(Grid->Refreshes.size(), 2u);
  EXPECT_EQ(Grid->Refreshes[0].second, gaBody);
  EXPECT_EQ(Grid->Refreshes[1].second, gaHeader);
}

TEST_F(ColumnsTest, FreedInplaceEditorIsForgotten) {
  auto* c = Add(u"A", 30);
  auto* editor = new TComponent(Form);
  c->SetInplaceEdit(editor);
  EXPECT_EQ(c->InplaceEdit(), editor);
  delete editor;
  // The column has to drop its pointer when the editor is destroyed from outside, or it would be
  // left pointing at freed memory.
  EXPECT_EQ(c->InplaceEdit(), nullptr);
}

// --- the display base ------------------------------------------------------------------

TEST_F(ColumnsTest, TextFormatFlags) {
  auto* c = Add(u"A", 100);
  TColumnDisplay* d = c->Display();
  TRect r{0, 0, 100, 20};
  Cardinal flags = 0;
  c->SetAlignment(taRightJustify);
  d->GetTextFormat(u"x", r, true, flags);
  EXPECT_EQ(flags, DT_NOPREFIX | DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The same variable is passed again and comes back without the ellipsis flag, so the method sets
  // the flags afresh and does not add to them.
  d->GetTextFormat(u"x", r, false, flags);
  EXPECT_EQ(flags, DT_NOPREFIX | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  c->SetAlignment(taCenter);
  c->SetVerticalAlignment(taAlignBottom);
  c->SetWrapKind(wkPathEllipsis);
  c->SetBiDiMode(bdRightToLeft);
  d->GetTextFormat(u"x", r, true, flags);
  EXPECT_EQ(flags, DT_NOPREFIX | DT_RTLREADING | DT_CENTER | DT_BOTTOM | DT_PATH_ELLIPSIS | DT_SINGLELINE);
}

TEST_F(ColumnsTest, WrappedTextIsCentredVertically) {
  TSyntheticFontScope fonts(50);
  TCanvas canvas;
  // At this height the synthetic font makes a character 5 pixels wide, so the text of 13
  // characters needs 65 pixels and wraps at the space.
  canvas.Font()->SetHeight(-10);
  auto* c = Add(u"A", 100);
  c->SetWrapKind(wkWordWrap);
  TColumnDisplay* d = c->Display();
  d->Canvas = &canvas;
  TRect r{0, 100, 40, 140};
  Cardinal flags = 0;
  d->GetTextFormat(u"abcdef ghijkl", r, true, flags);  // two lines of 10 pixels in 40 wide
  EXPECT_EQ(flags, DT_NOPREFIX | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL);
  // DT_VCENTER has no effect on wrapped text, so the rectangle is moved instead: 100 + (40 - 20) /
  // 2 = 110. Bottom alignment below gives 140 - 20 = 120.
  EXPECT_EQ(r.Top, 110);
  c->SetVerticalAlignment(taAlignBottom);
  // The call above moved the top of the rectangle, so it has to be restored before the next
  // measurement.
  r = TRect{0, 100, 40, 140};
  d->GetTextFormat(u"abcdef ghijkl", r, true, flags);
  EXPECT_EQ(r.Top, 120);
}

TEST_F(ColumnsTest, TextSizeMeasuresTheFullText) {
  TSyntheticFontScope fonts(50);
  TCanvas canvas;
  canvas.Font()->SetHeight(-10);
  auto* c = Add(u"A", 30);
  TColumnDisplay* d = c->Display();
  d->Canvas = &canvas;
  d->ClientRect = TRect{0, 0, 30, 16};
  d->AsString = u"abcdefghij";
  EXPECT_EQ(d->GetContentRect().Left, 2);
  EXPECT_EQ(d->GetContentRect().Right, 28);
  // Ten characters of 5 pixels make 50, although the content rectangle is just 26 wide; the size
  // is not cut to the cell.
  EXPECT_EQ(d->GetTextSize().cx, 50);
  EXPECT_EQ(d->GetContentWidth(), 50);
  EXPECT_EQ(d->GetContentHeight(), 0);
  // Four characters take 20 pixels and the best fit adds 5 more.
  EXPECT_EQ(c->GetCellBestFit(u"abcd"), 25);
  auto* inc = Columns->Add<TNxIncrementColumn>();
  inc->Display()->Canvas = &canvas;
  inc->Display()->AsInteger = 99;
  // The number is measured as it is drawn, so 99 counts as "100", three characters of 5 pixels.
  EXPECT_EQ(inc->Display()->GetTextSize().cx, 15);
}

TEST_F(ColumnsTest, WideningAColumnResizesTheAutoSizedOnesAfterIt) {
  Grid->Indicator = true;
  Grid->Inner = 500;
  auto* a = Add(u"A", 100);
  auto* b = Add(u"B", 100);
  auto* c = Add(u"C", 100);
  b->SetOptionsDirect(b->Options() + TColumnOptions{coAutoSize});
  c->SetOptionsDirect(c->Options() + TColumnOptions{coAutoSize});
  a->SetWidth(200);  // the body starts after the indicator; 300 pixels are left
  // The free width is 500 - 200 = 300, shared equally because both columns were 100 wide. The
  // indicator is not taken from it but does shift the lefts: 12 + 200 = 212.
  EXPECT_EQ(b->Width(), 150);
  EXPECT_EQ(c->Width(), 150);
  EXPECT_EQ(b->Left(), 212);
  EXPECT_EQ(c->Left(), 362);
  c->SetVisible(false);  // the hidden column's share goes to the others
  EXPECT_EQ(b->Width(), 300);
  EXPECT_EQ(a->Width(), 200);
}
