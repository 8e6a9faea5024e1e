#pragma once
// Shared by the designer's tests, the designer-views tool, the paste fuzz target and the undo benchmark:
// a stand-in designer that holds a page's objects as the designer window fills them.
#include <memory>
#include <vector>

#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"
#include "tests/report/NamedObjects.h"

// A designer without a window of its own: Objects holds the page's objects (all of them,
// in tree order), SelectedObjects is what the test selects.
class TTestDesigner : public TfrxCustomDesigner {
 public:
  TTestDesigner(TfrxReport* AReport, TfrxPage* APage, bool APreviewDesigner = false)
      : TfrxCustomDesigner(nullptr, AReport, APreviewDesigner) {
    SetPage(APage);
    Refill();
  }
  void Refill() {
    Objects()->Clear();
    if (!Page()) return;
    TList* all = Page()->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) Objects()->Add(all->Items(i));
  }
  void Select(std::initializer_list<TfrxComponent*> Objs) {
    SelectedObjects()->Clear();
    for (TfrxComponent* c : Objs) SelectedObjects()->Add(c);
  }
  String GetCode() override { return String(); }
  void Lock() override {}
  void ReloadPages(Integer) override {}
  void ReloadReport() override {}
  void UpdateDataTree() override {}
  void UpdatePage() override {}
};

// A designer whose expression insertion answers a fixed text and records what it was given.
class TExprDesigner : public TTestDesigner {
 public:
  using TTestDesigner::TTestDesigner;
  String InsertExpression(const String& Expr) override {
    Given.push_back(Expr);
    return Answer;
  }
  String Answer;
  std::vector<String> Given;
};

inline void StartReportLibrary() {
  frxClassStartup();
  frxEngineStartup();
}
