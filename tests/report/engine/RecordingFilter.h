#pragma once
// An export filter for tests that records every call the export driver makes, with its
// arguments, and lets a test act inside any call (raise, cancel, inspect the object).
//
//   TRecordingFilter f;                       // created without registering, no dialog answer
//   f.SetShowDialog(false);
//   f.OnCall = [&](const TRecordedCall& c) { if (c.Kind == "StartPage" && c.Index == 1) throw ... };
//   Report->PreviewPages()->Export(&f);
//   EXPECT_EQ(f.Kinds(), ...);
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

struct TRecordedCall {
  explicit TRecordedCall(std::string AKind = std::string()) : Kind(std::move(AKind)) {}
  // "ShowModal", "Start", "StartPage", "ExportObject", "FinishPage" or "Finish".
  std::string Kind;
  // The page index of StartPage and FinishPage; for ExportObject the index of the page
  // being exported (-1 outside a page).
  Integer Index = -1;
  // ExportObject: the object's name and class, its absolute position and size (report
  // units, as the object had them when handed over), the name of its parent (empty when
  // none) and, for text objects, the text. StartPage and FinishPage: the page's name and
  // class.
  std::string Name, Class, Parent, Text;
  Extended Left = 0, Top = 0, Width = 0, Height = 0;
  // Valid only during the call (for OnCall).
  TfrxComponent* Object = nullptr;
};

class TRecordingFilter : public TfrxCustomExportFilter {
 public:
  TRecordingFilter() : TfrxCustomExportFilter(NoRegister{}) {}

  // What ShowModal and Start answer.
  TModalResult ModalResult = mrOk;
  bool StartResult = true;
  // Called after each call is recorded; may raise or set the report's Terminated.
  std::function<void(const TRecordedCall&)> OnCall;

  std::vector<TRecordedCall> Calls;

  TModalResult ShowModal() override {
    Record(TRecordedCall{"ShowModal"});
    return ModalResult;
  }
  bool Start() override {
    Record(TRecordedCall{"Start"});
    return StartResult;
  }
  void StartPage(TfrxReportPage* Page, Integer Index) override {
    FPageIndex = Index;
    Record(PageCall("StartPage", Page, Index));
  }
  void ExportObject(TfrxComponent* Obj) override {
    TRecordedCall c{"ExportObject"};
    c.Index = FPageIndex;
    c.Object = Obj;
    if (Obj) {
      c.Name = StringToUtf8(Obj->Name());
      c.Class = StringToUtf8(Obj->ClassName());
      c.Parent = Obj->Parent() ? StringToUtf8(Obj->Parent()->Name()) : std::string();
      c.Left = Obj->AbsLeft();
      c.Top = Obj->AbsTop();
      c.Width = Obj->Width();
      c.Height = Obj->Height();
      if (auto* m = ObjectAs<TfrxCustomMemoView>(Obj)) c.Text = StringToUtf8(m->Text());
    }
    Record(c);
  }
  void FinishPage(TfrxReportPage* Page, Integer Index) override {
    FPageIndex = -1;
    Record(PageCall("FinishPage", Page, Index));
  }
  void Finish() override { Record(TRecordedCall{"Finish"}); }

  // Every call as "Kind" or "Kind Index" (pages) or "ExportObject Name".
  std::vector<std::string> Lines() const {
    std::vector<std::string> r;
    for (const TRecordedCall& c : Calls) {
      if (c.Kind == "StartPage" || c.Kind == "FinishPage")
        r.push_back(c.Kind + " " + std::to_string(c.Index));
      else if (c.Kind == "ExportObject")
        r.push_back(c.Kind + " " + c.Name);
      else
        r.push_back(c.Kind);
    }
    return r;
  }
  // How many calls of that kind were made.
  size_t Count(const std::string& Kind) const {
    size_t n = 0;
    for (const TRecordedCall& c : Calls) n += c.Kind == Kind;
    return n;
  }
  // The objects handed over while page Index was exported, in order.
  std::vector<const TRecordedCall*> ObjectsOfPage(Integer Index) const {
    std::vector<const TRecordedCall*> r;
    for (const TRecordedCall& c : Calls)
      if (c.Kind == "ExportObject" && c.Index == Index) r.push_back(&c);
    return r;
  }
  // The names of the objects handed over while page Index was exported.
  std::vector<std::string> NamesOfPage(Integer Index) const {
    std::vector<std::string> r;
    for (const TRecordedCall* c : ObjectsOfPage(Index)) r.push_back(c->Name);
    return r;
  }

 private:
  static TRecordedCall PageCall(const char* Kind, TfrxReportPage* Page, Integer Index) {
    TRecordedCall c{Kind};
    c.Index = Index;
    c.Object = Page;
    if (Page) {
      c.Name = StringToUtf8(Page->Name());
      c.Class = StringToUtf8(Page->ClassName());
      c.Left = Page->Left();
      c.Top = Page->Top();
      c.Width = Page->Width();
      c.Height = Page->Height();
    }
    return c;
  }
  void Record(TRecordedCall c) {
    Calls.push_back(c);
    Calls.back().Object = nullptr;
    if (OnCall) OnCall(c);
  }
  Integer FPageIndex = -1;
};
