// The designer's settings component: its defaults, its published properties as streams and
// the inspector see them, the restrictions, and the current designer component with the
// CheckOp rule built on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "report/designer/frxDesgn.h"
#include "tests/TestText.h"

namespace {

}  // namespace

// Checks the designer settings component from three sides: the values of a fresh instance, the
// property table that reflection reads, and the global pointer to the current component.
// Constructing a TfrxDesigner makes it current, and destroying it clears the pointer if it still
// refers to that object. frxDesignerCheckOp reads the restrictions of whichever component is
// current, so the tests share this global state. A test must therefore leave no component alive,
// or a later one that expects a null pointer fails.
TEST(DesignerComponent, ConstructorDefaults) {
  TfrxDesigner d(nullptr);
  EXPECT_TRUE(d.CloseQuery());
  EXPECT_EQ(U8(d.DefaultScriptLanguage()), "PascalScript");
  ASSERT_NE(d.DefaultFont(), nullptr);
  EXPECT_EQ(U8(d.DefaultFont()->Name()), "Arial");
  EXPECT_EQ(d.DefaultFont()->Size(), 10);
  for (Extended m : {d.DefaultLeftMargin(), d.DefaultRightMargin(), d.DefaultTopMargin(), d.DefaultBottomMargin()})
    EXPECT_EQ(m, 10);
  EXPECT_EQ(d.DefaultPaperSize(), 9);
  EXPECT_EQ(d.DefaultOrientation(), poPortrait);
  EXPECT_FALSE(d.Gradient());
  EXPECT_EQ(d.GradientEnd(), 11982554);
  EXPECT_EQ(d.GradientStart(), clWindow);
  EXPECT_TRUE(d.OpenDir().empty());
  EXPECT_TRUE(d.SaveDir().empty());
  EXPECT_EQ(U8(d.TemplatesExt()), "do3");
  EXPECT_TRUE(d.TemplateDir().empty());
  EXPECT_FALSE(d.Standalone());
  EXPECT_TRUE(d.Restrictions().Empty());
  EXPECT_FALSE(d.RTLLanguage());
  EXPECT_FALSE(d.MemoParentFont());
  EXPECT_FALSE(d.OnLoadReport || d.OnLoadRecentReport || d.OnSaveReport || d.OnShow || d.OnInsertObject ||
               d.OnGetTemplateList || d.OnShowStartupScreen);
}

TEST(DesignerComponent, PublishedInDeclarationOrderWithStoredDefaults) {
  const char* const order[] = {"CloseQuery", "DefaultScriptLanguage", "DefaultFont", "DefaultLeftMargin",
                               "DefaultRightMargin", "DefaultTopMargin", "DefaultBottomMargin", "DefaultPaperSize",
                               "DefaultOrientation", "Gradient", "GradientEnd", "GradientStart", "OpenDir", "SaveDir",
                               "TemplatesExt", "TemplateDir", "Standalone", "Restrictions", "RTLLanguage",
                               "MemoParentFont", "OnLoadReport", "OnLoadRecentReport", "OnSaveReport", "OnShow",
                               "OnInsertObject", "OnShowStartupScreen", "OnGetTemplateList"};
  std::vector<PPropInfo> own;
  // Filtered by declaring class, since inherited properties would upset both the count and the
  // comparison by index below.
  for (PPropInfo p : GetPropList(TfrxDesigner::StaticClass()))
    if (p->DeclaringClass == TfrxDesigner::StaticClass()) own.push_back(p);
  // An assertion rather than an expectation, because the loop below indexes order by the size of
  // own and would run past the array if the class had more entries.
  ASSERT_EQ(own.size(), std::size(order));
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(U8(own[i]->Name), order[i]);

  // Only CloseQuery (True), Gradient and Standalone (False) declare a default.
  for (PPropInfo p : own) {
    const std::string name = U8(p->Name);
    if (name == "CloseQuery" || name == "Gradient" || name == "Standalone") {
      EXPECT_TRUE(p->HasDefault) << name;
      EXPECT_EQ(p->Default, name == "CloseQuery" ? 1 : 0) << name;
    } else {
      EXPECT_FALSE(p->HasDefault) << name;
    }
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // OnShow must be a method, OpenDir must not.
    EXPECT_EQ(p->Kind() == tkMethod, name.rfind("On", 0) == 0) << name;
  }
  TfrxDesigner d(nullptr);
  EXPECT_TRUE(IsDefaultPropValue(&d, GetPropInfo(&d, u"CloseQuery")));
  d.SetCloseQuery(false);
  EXPECT_FALSE(IsDefaultPropValue(&d, GetPropInfo(&d, u"CloseQuery")));
  EXPECT_EQ(U8(GetPropInfo(&d, u"GradientEnd")->PropType->Name), "TColor");
  EXPECT_EQ(U8(GetPropInfo(&d, u"DefaultOrientation")->PropType->Name), "TPrinterOrientation");
  EXPECT_EQ(U8(GetPropInfo(&d, u"OnLoadReport")->PropType->Name), "TfrxLoadReportEvent");
  EXPECT_EQ(U8(GetPropInfo(&d, u"OnGetTemplateList")->PropType->Name), "TfrxGetTemplateListEvent");
}

// The component keeps one font object, and setting a font copies its contents into that object.
// Pointers obtained earlier from DefaultFont stay valid, and the caller keeps ownership of the
// font passed in, here a local.
TEST(DesignerComponent, DefaultFontSetterCopies) {
  TfrxDesigner d(nullptr);
  TFont* own = d.DefaultFont();
  TFont f;
  f.SetName(u"Courier New");
  f.SetSize(14);
  d.SetDefaultFont(&f);
  f.SetName(u"Times New Roman");
  EXPECT_EQ(d.DefaultFont(), own);
  EXPECT_EQ(U8(d.DefaultFont()->Name()), "Courier New");
  EXPECT_EQ(d.DefaultFont()->Size(), 14);
  // Through reflection, as a stream or the inspector sets it.
  SetObjectProp(&d, GetPropInfo(&d, u"DefaultFont"), &f);
  EXPECT_EQ(d.DefaultFont(), own);
  EXPECT_EQ(U8(d.DefaultFont()->Name()), "Times New Roman");
  d.SetDefaultFont(nullptr);  // nothing to copy: the font stays
  EXPECT_EQ(U8(d.DefaultFont()->Name()), "Times New Roman");
}

TEST(DesignerComponent, RestrictionsAndUnitsDescriptors) {
  // The preview designer's seven restrictions.
  const TfrxDesignerRestrictions preview{drDontDeletePage,    drDontCreatePage,    drDontCreateReport,
                                         drDontLoadReport,    drDontPreviewReport, drDontEditVariables,
                                         drDontChangeReportOptions};
  // Each restriction takes the bit of its ordinal: bits 1, 2, 4, 5, 7, 8 and 9 give 2 + 4 + 16 +
  // 32 + 128 + 256 + 512 = 950.
  EXPECT_EQ(preview.Bits(), 950u);
  EXPECT_FALSE(preview.Contains(drDontSaveReport));

  PTypeInfo r = TypeInfo<TfrxDesignerRestriction>();
  ASSERT_EQ(r->EnumNames.size(), 14u);
  EXPECT_EQ(U8(r->EnumNames[0]), "drDontInsertObject");
  EXPECT_EQ(U8(r->EnumNames[13]), "drDontEditInternalDatasets");
  TfrxDesigner d(nullptr);
  PPropInfo prop = GetPropInfo(&d, u"Restrictions");
  EXPECT_EQ(prop->Kind(), tkSet);
  SetSetProp(&d, prop, u"drDontInsertObject,drDontEditInternalDatasets");
  // The first and last restrictions have ordinals 0 and 13, so the mask is 1 + 0x2000 = 0x2001.
  EXPECT_EQ(d.Restrictions().Bits(), 0x2001u);
  EXPECT_LE(d.Restrictions().Bits(), 0xFFFFu);
  d.SetRestrictions(preview);
  EXPECT_EQ(GetOrdProp(&d, prop), 950);

  PTypeInfo u = FindTypeInfo(u"TfrxDesignerUnits");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u, TypeInfo<TfrxDesignerUnits>());
  ASSERT_EQ(u->EnumNames.size(), 4u);
  const char* const units[] = {"duCM", "duInches", "duPixels", "duChars"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(U8(u->EnumNames[i]), units[i]);
}

TEST(DesignerComponent, CurrentComponentIsTheLastCreatedUntilItIsDestroyed) {
  // Holds only if no component from an earlier test is still current.
  EXPECT_EQ(frxDesignerComp(), nullptr);
  {
    TfrxDesigner one(nullptr);
    EXPECT_EQ(frxDesignerComp(), &one);
  }
  EXPECT_EQ(frxDesignerComp(), nullptr);

  // Two: the newer is current; destroying it leaves none.
  auto older = std::make_unique<TfrxDesigner>(nullptr);
  auto newer = std::make_unique<TfrxDesigner>(nullptr);
  EXPECT_EQ(frxDesignerComp(), newer.get());
  // Earlier components are not remembered: the older one is still alive, yet it does not become
  // current again.
  newer.reset();
  EXPECT_EQ(frxDesignerComp(), nullptr);
  older.reset();
  EXPECT_EQ(frxDesignerComp(), nullptr);

  // Destroying the older one keeps the newer one, and its restrictions, in force.
  older = std::make_unique<TfrxDesigner>(nullptr);
  newer = std::make_unique<TfrxDesigner>(nullptr);
  newer->SetRestrictions({drDontSaveReport});
  // The destructor clears the pointer only when it refers to the object being destroyed, so
  // removing the older one leaves it alone.
  older.reset();
  EXPECT_EQ(frxDesignerComp(), newer.get());
  EXPECT_FALSE(frxDesignerCheckOp(drDontSaveReport));
  newer.reset();

  // An owner frees its component, which then stops being current.
  {
    TComponent owner(nullptr);
    auto* owned = new TfrxDesigner(&owner);
    EXPECT_EQ(frxDesignerComp(), owned);
  }
  EXPECT_EQ(frxDesignerComp(), nullptr);

  // A preview designer puts a remembered component back.
  TfrxDesigner kept(nullptr);
  {
    TfrxDesigner temporary(nullptr);
    EXPECT_EQ(frxDesignerComp(), &temporary);
    // Done while temporary is still alive: its destructor then finds another component in the
    // pointer and does not clear it.
    frxSetDesignerComp(&kept);
  }
  EXPECT_EQ(frxDesignerComp(), &kept);
}

// With no current component an operation is allowed; with one, it is refused exactly when its
// restriction is in the set. The rows include both ends of the enumeration, ordinals 0 and 13.
TEST(DesignerComponent, CheckOp) {
  struct Case {
    bool HasComponent;
    TfrxDesignerRestrictions Restrictions;
    TfrxDesignerRestriction Op;
    bool Allowed;
  };
  const TfrxDesignerRestrictions saveLoad{drDontSaveReport, drDontLoadReport};
  const TfrxDesignerRestrictions all = TfrxDesignerRestrictions::FromBits(0x3FFF);
  const Case cases[] = {
      {false, {}, drDontInsertObject, true},
      {false, {}, drDontEditInternalDatasets, true},
      {true, {}, drDontSaveReport, true},
      {true, saveLoad, drDontSaveReport, false},
      {true, saveLoad, drDontLoadReport, false},
      {true, saveLoad, drDontCreateReport, true},
      {true, all, drDontInsertObject, false},
      {true, all, drDontEditInternalDatasets, false},
      {true, all - TfrxDesignerRestrictions{drDontShowRecentFiles}, drDontShowRecentFiles, true},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that the component is destroyed before the next row, which then
    // starts with no current one.
    std::unique_ptr<TfrxDesigner> d;
    if (c.HasComponent) {
      // The check takes no component argument; construction alone makes this one current.
      d = std::make_unique<TfrxDesigner>(nullptr);
      d->SetRestrictions(c.Restrictions);
    }
    EXPECT_EQ(frxDesignerCheckOp(c.Op), c.Allowed) << c.HasComponent << " " << c.Restrictions.Bits() << " " << c.Op;
  }
}

TEST(DesignerComponent, EventsReportWhetherTheyAreAssigned) {
  TfrxDesigner d(nullptr);
  PPropInfo load = GetPropInfo(&d, u"OnLoadReport");
  EXPECT_FALSE(GetMethodProp(&d, load).Assigned());
  bool result = false;
  CallEvent(d.OnLoadReport, nullptr, result);  // unset: nothing happens
  EXPECT_FALSE(result);

  // A non-null marker that is not dereferenced. It lets the test tell a handler that received
  // nullptr from one that did not run.
  TfrxReport* seen = reinterpret_cast<TfrxReport*>(1);
  d.OnLoadReport = [&](TfrxReport* Report, bool& Result) {
    seen = Report;
    Result = true;
  };
  EXPECT_TRUE(GetMethodProp(&d, load).Assigned());
  CallEvent(d.OnLoadReport, nullptr, result);
  EXPECT_TRUE(result);
  EXPECT_EQ(seen, nullptr);

  // Copied to another component through reflection, as the inspector would.
  TfrxDesigner other(nullptr);
  // Two of the three events are still unassigned, so this also checks that copying an empty
  // handler leaves the target empty.
  for (const char16_t* name : {u"OnLoadReport", u"OnSaveReport", u"OnGetTemplateList"})
    SetMethodProp(&other, GetPropInfo(&other, name), GetMethodProp(&d, GetPropInfo(&d, name)));
  EXPECT_TRUE(static_cast<bool>(other.OnLoadReport));
  EXPECT_FALSE(static_cast<bool>(other.OnSaveReport));
  d.OnGetTemplateList = [](TStrings* List) { List->Add(u"a.do3"); };
  // The loop above copied this event while it was still unset, so it has to be copied again before
  // other can call the new handler.
  SetMethodProp(&other, GetPropInfo(&other, u"OnGetTemplateList"), GetMethodProp(&d, GetPropInfo(&d, u"OnGetTemplateList")));
  TStringList list;
  CallEvent(other.OnGetTemplateList, &list);
  EXPECT_EQ(list.Count(), 1);
}

// A stream names a component's class as text, so the registry must map that name back to the same
// class descriptor. The test makes no registration call and relies on it having been done already.
TEST(DesignerComponent, RegisteredForStreams) {
  TClass cls = GetClass(u"TfrxDesigner");
  ASSERT_EQ(cls, TfrxDesigner::StaticClass());
}
