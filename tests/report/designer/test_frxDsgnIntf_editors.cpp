// The object inspector's model: editors' text rules for the common property kinds, the
// property list of one object (registry overrides and hidden properties, set and sub-object
// sub-lists), the list common to several selected objects, and the view editor's menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

namespace {

// An object with the kinds the report classes lack: a character and a 64-bit-free integer.
class TInspected : public TPersistent {
  // Stack instances are edited in place through the inspector, so the tests read the fields back
  // directly after each write.
  FENWIC_CLASS(TInspected, TPersistent)
 public:
  TInspected() = default;
  // Starts as a space, so the first read of the editor already meets a character that is shown by
  // its code.
  char16_t FSep = u' ';
  Integer FCount = 0;
  Integer FHidden = 0;
};

}  // namespace

// The inspector rows carry the names given here, not the member names: the tests look up "Sep",
// never "FSep".
FENWIC_PUBLISHED(TInspected, TPersistent) {
  P.Field(u"Count", &TInspected::FCount);
  P.Field(u"Hidden", &TInspected::FHidden);
  P.Field(u"Sep", &TInspected::FSep);
}

namespace {

// An object whose published sub-object may be missing: objects of one class whose lists
// differ in their rows.
class TInspHolder : public TPersistent {
  FENWIC_CLASS(TInspHolder, TPersistent)
 public:
  TInspHolder() = default;
  Integer FSize = 0;
  // Null gives a "Sub" row with no rows beneath it. The holder doesn't own the object: the tests
  // point it at elements of a local array.
  TInspected* FSub = nullptr;
};

}  // namespace

FENWIC_PUBLISHED(TInspHolder, TPersistent) {
  P.Field(u"Size", &TInspHolder::FSize);
  P.Field(u"Sub", &TInspHolder::FSub);
}

namespace {

// Declared first in each test, so that class startup has run before any object, property list or
// editor is built.
struct ClassesStarted {
  ClassesStarted() { frxClassStartup(); }
};

// Searches one level only. To reach a nested row, call it again on the item's SubProperty().
// Returns null when no row has that name, which the tests also use to prove a row absent.
TfrxPropertyItem* Find(TfrxPropertyList* L, const char16_t* Name) {
  for (Integer i = 0; i < L->Count(); ++i)
    if (L->Items(i)->Editor()->GetName() == Name) return L->Items(i);
  return nullptr;
}

// Passes only if SetValue throws and the message matches exactly, so a conversion error with
// another text fails here. Number and colour editors are checked with EConvertError instead.
void ExpectInvalid(TfrxPropertyEditor* E, const String& Text) {
  try {
    E->SetValue(Text);
    ADD_FAILURE() << "accepted " << U8(Text);
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Invalid property value") << U8(Text);
  }
}

}  // namespace

TEST(CommonPropertyEditors, ColourNamesAndNumbers) {
  ClassesStarted s;
  TfrxMemoView memo(nullptr);
  memo.SetColor(clRed);
  TfrxPropertyList list;
  list.SetComponent(&memo);
  TfrxPropertyItem* item = Find(&list, u"Color");
  ASSERT_NE(item, nullptr);
  TfrxPropertyEditor* e = item->Editor();
  EXPECT_TRUE(e->InheritsFrom(TfrxColorProperty::StaticClass()));
  EXPECT_EQ(U8(e->GetValue()), "clRed");
  e->SetValue(u"clBlue");
  EXPECT_EQ(memo.Color(), clBlue);
  // Back to red first, so that the number below has to change the colour for the check to pass.
  memo.SetColor(clRed);
  // 16711680 is $FF0000. Blue sits in the high byte of a colour number, so this is clBlue and not
  // red.
  e->SetValue(u"16711680");
  EXPECT_EQ(memo.Color(), clBlue);
  // Not a colour, and a number beyond 32 bits: conversion errors, the colour unchanged.
  for (const char16_t* bad : {u"clNoSuch", u"4294967296"}) {
    // 4294967296 is 2^32; cut to 32 bits it would become 0, so the check below also catches a
    // silent wrap.
    EXPECT_THROW(e->SetValue(bad), EConvertError) << U8(bad);
    EXPECT_EQ(memo.Color(), clBlue);
  }
  // Values() is filled by GetValues(), so this call has to come before the lookup.
  e->GetValues();
  EXPECT_GE(e->Values()->IndexOf(u"clRed"), 0);
  EXPECT_TRUE(e->GetAttributes().Contains(paOwnerDraw));
}

TEST(CommonPropertyEditors, SetsWithTheirElementRows) {
  ClassesStarted s;
  TfrxMemoView memo(nullptr);
  memo.Font()->SetStyle({fsBold, fsItalic});
  TfrxPropertyList list;
  list.SetComponent(&memo);
  TfrxPropertyItem* font = Find(&list, u"Font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(U8(font->Editor()->GetValue()), "(TFont)");
  ASSERT_NE(font->SubProperty(), nullptr);
  // A sub-list points back to the list that holds its item.
  EXPECT_EQ(font->SubProperty()->Parent(), &list);
  TfrxPropertyItem* style = Find(font->SubProperty(), u"Style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(U8(style->Editor()->GetValue()), "[fsBold,fsItalic]");
  ASSERT_NE(style->SubProperty(), nullptr);
  // There is a row for each element of the set's type, not just for those present: two of the four
  // read "False" here.
  TfrxPropertyList* rows = style->SubProperty();
  ASSERT_EQ(rows->Count(), 4);
  const char* names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  const char* values[] = {"True", "True", "False", "False"};
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(U8(rows->Items(i)->Editor()->GetName()), names[i]);
    EXPECT_EQ(U8(rows->Items(i)->Editor()->GetValue()), values[i]);
  }
  // Boolean text is accepted in any letter case. Each write changes one element and must keep the
  // others: bold and italic gain underline, then lose bold, leaving italic and underline.
  rows->Items(2)->Editor()->SetValue(u"true");
  rows->Items(0)->Editor()->SetValue(u"FALSE");
  EXPECT_EQ(memo.Font()->Style(), (TFontStyles{fsItalic, fsUnderline}));
  ExpectInvalid(rows->Items(0)->Editor(), u"yes");
  EXPECT_EQ(memo.Font()->Style(), (TFontStyles{fsItalic, fsUnderline}));
}

TEST(CommonPropertyEditors, CharactersIntegersAndHiddenProperties) {
  ClassesStarted s;
  TInspected obj;
  // Hiding is registered for the class rather than for one list, and is done before the list reads
  // the object's properties.
  HideInspectorProperties(TInspected::StaticClass(), u"Hidden");
  TfrxPropertyList list;
  list.SetComponent(&obj);
  ASSERT_EQ(list.Count(), 2);  // Count, Sep; Hidden is hidden
  TfrxPropertyEditor* count = Find(&list, u"Count")->Editor();
  TfrxPropertyEditor* sep = Find(&list, u"Sep")->Editor();
  // A space would be invisible in the inspector, so it is shown as "#" and its decimal code. The
  // same form is accepted as input, as "#9" for a tab shows.
  EXPECT_EQ(U8(sep->GetValue()), "#32");
  sep->SetValue(u"#9");
  EXPECT_EQ(obj.FSep, u'\t');
  sep->SetValue(u"x");
  EXPECT_EQ(U8(sep->GetValue()), "x");
  // 70000 is above 65535, the largest 16-bit code, and would wrap to 4464 if cut down. The other
  // two are more than one character without being a "#" code.
  for (const char16_t* bad : {u"#70000", u"ab", u"#x"}) ExpectInvalid(sep, bad);
  EXPECT_EQ(obj.FSep, u'x');
  // Empty text is not an error: it stores character 0.
  sep->SetValue(u"");
  EXPECT_EQ(obj.FSep, 0);

  // The "$" prefix marks hexadecimal, so $10 is stored as 16; reading back gives decimal.
  count->SetValue(u"$10");
  EXPECT_EQ(obj.FCount, 16);
  // 4294967297 is 2^32 + 1 and would wrap to 1. The field must still hold 16 after both refusals.
  EXPECT_THROW(count->SetValue(u"4294967297"), EConvertError);
  EXPECT_THROW(count->SetValue(u"ten"), EConvertError);
  EXPECT_EQ(obj.FCount, 16);
  EXPECT_EQ(U8(count->GetValue()), "16");
}

TEST(CommonPropertyEditors, EnumerationsStepAndWrap) {
  ClassesStarted s;
  TfrxMemoView memo(nullptr);
  memo.SetHAlign(haRight);
  TfrxPropertyList list;
  list.SetComponent(&memo);
  TfrxPropertyEditor* e = Find(&list, u"HAlign")->Editor();
  EXPECT_EQ(U8(e->GetValue()), "haRight");
  // The list is sorted: haBlock, haCenter, haLeft, haRight; the last wraps to the first.
  EXPECT_TRUE(e->Edit());
  // haRight is last in sorted order, so the first step wraps round to haBlock.
  EXPECT_EQ(memo.HAlign(), haBlock);
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(memo.HAlign(), haCenter);
  ExpectInvalid(e, u"haMiddle");
  EXPECT_EQ(memo.HAlign(), haCenter);
  // The base editor has no values to step through.
  TfrxPropertyEditor base;
  EXPECT_EQ(U8(base.GetValue()), "(Unknown)");
  // False tells the caller that the edit changed nothing.
  EXPECT_FALSE(base.Edit());
}

TEST(CommonPropertyEditors, CommonPropertiesOfATextObjectAndAPicture) {
  ClassesStarted s;
  TfrxMemoView memo(nullptr);
  TfrxPictureView picture(nullptr);
  memo.SetName(u"Memo1");
  picture.SetName(u"Picture1");
  // An empty selection gives null, not an empty list, so callers must test for it.
  EXPECT_EQ(BuildCommonPropertyList({}, nullptr), nullptr);
  // The caller owns the returned list.
  std::unique_ptr<TfrxPropertyList> list(BuildCommonPropertyList({&memo, &picture}, nullptr));
  ASSERT_NE(list, nullptr);
  // Both objects have a name, yet the row is gone: a property that doesn't allow several objects
  // is left out once more than one is selected.
  EXPECT_EQ(Find(list.get(), u"Name"), nullptr);
  EXPECT_EQ(Find(list.get(), u"Text"), nullptr);
  EXPECT_EQ(Find(list.get(), u"Memo"), nullptr);
  EXPECT_EQ(Find(list.get(), u"Font"), nullptr);
  TfrxPropertyItem* left = Find(list.get(), u"Left");
  ASSERT_NE(left, nullptr);
  // The text uses a decimal comma. One write through the common editor reaches both objects, and
  // 12.5 is exact in binary, so no rounding enters the comparison.
  left->Editor()->SetValue(u"12,5");
  EXPECT_DOUBLE_EQ(double(memo.Left()), 12.5);
  EXPECT_DOUBLE_EQ(double(picture.Left()), 12.5);
  // Sub-lists pair within both lists: the frame's rows reach both objects.
  TfrxPropertyItem* frame = Find(list.get(), u"Frame");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->SubProperty(), nullptr);
  TfrxPropertyItem* typ = Find(frame->SubProperty(), u"Typ");
  ASSERT_NE(typ, nullptr);
  ASSERT_NE(typ->SubProperty(), nullptr);
  // Row 0 is ftLeft, two levels down (Frame, then Typ). Writing it must change the set in each
  // object's own frame.
  typ->SubProperty()->Items(0)->Editor()->SetValue(u"True");
  EXPECT_TRUE(memo.Frame()->Typ().Contains(ftLeft));
  EXPECT_TRUE(picture.Frame()->Typ().Contains(ftLeft));
  // One object keeps its name.
  std::unique_ptr<TfrxPropertyList> one(BuildCommonPropertyList({&memo}, nullptr));
  EXPECT_NE(Find(one.get(), u"Name"), nullptr);
}

namespace {

// The rows of a list, depth first, by their path of names ("Frame.Typ.ftLeft").
struct TRow {
  std::string Path;
  TTypeKind Kind;
  TfrxPropertyEditor* Editor;
};

// Appends each row before its sub-rows. The expected-list computation relies on this order, since
// a parent must be judged before its children.
void Flatten(TfrxPropertyList* L, const std::string& Prefix, std::vector<TRow>& Out) {
  for (Integer i = 0; i < L->Count(); ++i) {
    TfrxPropertyItem* it = L->Items(i);
    TfrxPropertyEditor* e = it->Editor();
    const std::string path = Prefix + U8(e->GetName());
    // An editor without property information gets tkUnknown, so its row can still be compared by
    // kind.
    Out.push_back({path, e->PropInfo() ? e->PropInfo()->Kind() : tkUnknown, e});
    if (it->SubProperty()) Flatten(it->SubProperty(), path + ".", Out);
  }
}

}  // namespace

// The common list of a selection against its definition, worked out from the objects' own
// lists: the rows of the first object that every object has (same path and kind) and that allow
// several objects, below rows that are kept; each row's editor holds, in selection order, the
// object that the row of each object's own list holds.
TEST(CommonPropertyEditors, CommonListsOfLargerSelectionsHoldEveryObjectInOrder) {
  ClassesStarted s;
  std::vector<std::unique_ptr<TfrxMemoView>> memos;
  std::vector<std::unique_ptr<TfrxPictureView>> pictures;
  for (int i = 0; i < 6; ++i) {
    memos.push_back(std::make_unique<TfrxMemoView>(nullptr));
    memos.back()->SetName(u"Memo" + IntToStr(i));
    pictures.push_back(std::make_unique<TfrxPictureView>(nullptr));
  }
  // Holders 0, 1 and 3 hold a sub-object, 2 and 4 none.
  TInspected subs[3];
  TInspHolder holders[5];
  holders[0].FSub = &subs[0];
  holders[1].FSub = &subs[1];
  holders[3].FSub = &subs[2];
  auto m = [&](int i) -> TObject* { return memos[static_cast<size_t>(i)].get(); };
  auto p = [&](int i) -> TObject* { return pictures[static_cast<size_t>(i)].get(); };
  auto h = [&](int i) -> TObject* { return &holders[i]; };
  // The order within a selection matters, as the first object supplies the rows. With holder 2
  // first there are no rows under "Sub" to pair, although later holders have them.
  const struct {
    const char* Name;
    std::vector<TObject*> Selection;
  } cases[] = {
      {"one memo", {m(0)}},
      {"two memos", {m(0), m(1)}},
      {"six memos", {m(0), m(1), m(2), m(3), m(4), m(5)}},
      {"picture first, memos and a picture", {p(0), m(0), m(1), m(2), p(1), m(3)}},
      {"memos and pictures alternating", {m(0), p(0), m(1), p(1), m(2), p(2), p(3)}},
      {"holders with and without a sub-object", {h(0), h(1), h(2), h(3)}},
      {"holders with sub-objects only", {h(0), h(1), h(3)}},
      {"a holder without one first", {h(2), h(0), h(1), h(4), h(3)}},
      {"holders and memos", {h(0), m(0), h(1), m(1), m(2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TObject*>& sel = c.Selection;
    // Kept alive for the whole case, because the rows in ownRows hold editors belonging to these
    // lists.
    std::vector<std::unique_ptr<TfrxPropertyList>> own;
    std::vector<std::vector<TRow>> ownRows(sel.size());
    for (size_t k = 0; k < sel.size(); ++k) {
      // A selection of one skips the several-objects rule, so each own list is complete, and
      // properties hidden for a class are missing from both sides of the comparison.
      own.emplace_back(BuildCommonPropertyList({sel[k]}, nullptr));
      Flatten(own.back().get(), "", ownRows[k]);
    }
    // Matches on path and kind together, so properties that share a name but differ in type don't
    // pair. Null means object k has no such row.
    auto rowOf = [&](size_t k, const TRow& r) -> const TRow* {
      for (const TRow& o : ownRows[k])
        if (o.Path == r.Path && o.Kind == r.Kind) return &o;
      return nullptr;
    };
    std::vector<std::pair<std::string, std::vector<TObject*>>> expected;
    std::vector<std::string> dropped;
    for (const TRow& r : ownRows[0]) {
      bool keep = true;
      for (const std::string& d : dropped)
        if (r.Path.rfind(d + ".", 0) == 0) keep = false;
      if (keep && sel.size() > 1) {
        // The attribute is asked of the first object's editor here and of every other object's
        // below; one refusal drops the row.
        keep = r.Editor->GetAttributes().Contains(paMultiSelect);
        for (size_t k = 1; keep && k < sel.size(); ++k) {
          const TRow* o = rowOf(k, r);
          keep = o && o->Editor->GetAttributes().Contains(paMultiSelect);
        }
      }
      if (!keep) {
        dropped.push_back(r.Path);
        continue;
      }
      std::vector<TObject*> objs;
      // rowOf can't return null here: a kept row was found in every list by the loop above. An own
      // list covers one object, so its editors hold it at index 0.
      for (size_t k = 0; k < sel.size(); ++k) objs.push_back(rowOf(k, r)->Editor->Objects(0));
      expected.emplace_back(r.Path, objs);
    }
    std::unique_ptr<TfrxPropertyList> list(BuildCommonPropertyList(sel, nullptr));
    ASSERT_NE(list, nullptr);
    std::vector<TRow> rows;
    Flatten(list.get(), "", rows);
    // Fatal on mismatch, because the loop below indexes expected by the position in rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].Path, expected[i].first);
      std::vector<TObject*> held;
      for (Integer k = 0; k < rows[i].Editor->ObjectCount(); ++k) held.push_back(rows[i].Editor->Objects(k));
      // Compares order as well as membership, so an editor holding the right objects in the wrong
      // sequence fails.
      EXPECT_EQ(held, expected[i].second) << rows[i].Path;
    }
  }
  // The holders' sub-rows reach each holder's own sub-object: writing one row writes all.
  std::unique_ptr<TfrxPropertyList> list(BuildCommonPropertyList({h(0), h(1), h(3)}, nullptr));
  TfrxPropertyItem* sub = Find(list.get(), u"Sub");
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->SubProperty(), nullptr);
  Find(sub->SubProperty(), u"Count")->Editor()->SetValue(u"7");
  EXPECT_EQ(subs[0].FCount, 7);
  EXPECT_EQ(subs[1].FCount, 7);
  EXPECT_EQ(subs[2].FCount, 7);
  // A holder without one leaves the row without sub-rows.
  list.reset(BuildCommonPropertyList({h(0), h(1), h(2)}, nullptr));
  sub = Find(list.get(), u"Sub");
  // The "Sub" row itself stays, as every holder has that property. Only its children go, since
  // holder 2 has nothing to pair with them.
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->SubProperty(), nullptr);
}

TEST(CommonPropertyEditors, ModalResultAndShortcutLists) {
  ClassesStarted s;
  TfrxModalResultProperty mr;
  TfrxShortCutProperty sc;
  mr.GetValues();
  // The editors are created without any property behind them, so their value lists must not depend
  // on one.
  EXPECT_EQ(mr.Values()->Count(), 15);
  sc.GetValues();
  EXPECT_EQ(sc.Values()->Count(), 109);
  EXPECT_EQ(U8(sc.Values()->Strings(0)), "(None)");
  EXPECT_EQ(U8(sc.Values()->Strings(1)), "Ctrl+A");
  // Index 108 is the last of the 109 entries, so this also fixes the end of the list.
  EXPECT_EQ(U8(sc.Values()->Strings(108)), "Shift+Alt+BkSp");
}

TEST(CommonPropertyEditors, ViewEditorMenuAndExecute) {
  ClassesStarted s;
  Application->Initialize();
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  auto* a = new TfrxMemoView(page);
  auto* b = new TfrxMemoView(page);
  auto* locked = new TfrxMemoView(page);
  locked->SetRestrictions({rfDontModify});
  locked->SetShiftMode(smDontShift);
  a->SetShiftMode(smWhenOverlapped);
  a->SetPrintable(false);
  TPopupMenu menu(nullptr);
  // Declared after the report it points to, so it is destroyed first.
  TfrxCustomDesigner designer(nullptr, &report);
  designer.SelectedObjects()->Add(a);
  designer.SelectedObjects()->Add(b);
  designer.SelectedObjects()->Add(locked);
  TfrxViewEditor editor;
  editor.Setup(a, &designer, &menu);
  editor.GetMenuItems();
  ASSERT_EQ(menu.Items()->Count(), 4);
  // The marks agree with the state of a, the object given to Setup: shift mode not smAlways,
  // smWhenOverlapped set, visible, not printable.
  const bool checked[] = {false, true, true, false};
  for (Integer i = 0; i < 4; ++i) {
    // Tags run from 50 to 53 in menu order, and they are the numbers that Execute takes.
    EXPECT_EQ(menu.Items()->Items(i)->Tag(), 50 + i);
    EXPECT_EQ(menu.Items()->Items(i)->Checked(), checked[i]) << i;
  }
  // Applies to the whole selection, not just to a, but skips the object restricted by
  // rfDontModify, which keeps smDontShift.
  EXPECT_TRUE(editor.Execute(50, true));
  EXPECT_EQ(a->ShiftMode(), smAlways);
  EXPECT_EQ(b->ShiftMode(), smAlways);
  EXPECT_EQ(locked->ShiftMode(), smDontShift);
  // The second argument is the new state, so false clears Visible. The restricted object again
  // stays as it was.
  EXPECT_TRUE(editor.Execute(52, false));
  EXPECT_FALSE(a->Visible());
  EXPECT_TRUE(locked->Visible());
  // 54 is one past the last tag: a number that isn't one of the menu's own is reported as not
  // handled.
  EXPECT_FALSE(editor.Execute(54, true));
}
