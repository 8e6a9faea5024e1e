#pragma once
// The template tree: TfrxComponent (a node: geometry, children, names, font, differences,
// alignment) with the sub-objects it makes on first use, and TfrxReportComponent, an object
// that takes part in printing (frxClass_component.cpp).
#include "report/model/frxClass_types.h"

// ---------------------------------------------------------------------------------------
// TfrxComponent: a node of the template tree

struct TfrxNameIndex;
class TfrxComponent;

// A sub-object that an object owns and makes on its first use: most objects of a template
// never touch their frame, and a leaf has no children. Every
// access through it makes the object (with its default state), so it behaves as an object
// that was always there; IfMade looks without making.
template <class T>
class TfrxOnFirstUse {
 public:
  T* get() const {
    if (!FObject) FObject = std::make_unique<T>();
    return FObject.get();
  }
  T* operator->() const { return get(); }
  T* IfMade() const { return FObject.get(); }

 private:
  mutable std::unique_ptr<T> FObject;
};

// The children list of a report object, made when it is first asked for (a leaf's stays
// unmade). The list tells the report's name index of every change.
class TfrxChildren {
 public:
  explicit TfrxChildren(TfrxComponent* AOwner) : FOwner(AOwner) {}
  TList* get() const { return FList ? FList.get() : Make(); }
  TList* operator->() const { return get(); }
  TList* IfMade() const { return FList.get(); }
  Integer Count() const { return FList ? FList->Count() : 0; }

 private:
  TList* Make() const;
  TfrxComponent* FOwner;
  mutable std::unique_ptr<TList> FList;
};

// The font of a report object, made when it is first used. Until then the object's font is
// the report default (Arial 10, black, charset 1, 96 pixels per inch), which is what the
// made font starts as; its changes are passed to the object's FontChanged.
class TfrxComponentFont {
 public:
  explicit TfrxComponentFont(TfrxComponent* AOwner) : FOwner(AOwner) {}
  TFont* get() const { return FFont ? FFont.get() : Make(); }
  TFont* operator->() const { return get(); }
  TFont* IfMade() const { return FFont.get(); }

 private:
  TFont* Make() const;
  TfrxComponent* FOwner;
  mutable std::unique_ptr<TFont> FFont;
};

// The texts of a report object that most objects leave empty, in one block made when one
// of them is first set to a non-empty text; until then each reads as empty. A view of a
// template so carries some 400 bytes less to make and free.
struct TfrxRareTexts {
  String Description, AliasName, BaseName;
  // The script events of report components.
  String OnAfterData, OnAfterPrint, OnBeforePrint, OnPreviewClick, OnPreviewDblClick;
  // Views: the texts and their values saved for a run.
  String TagStr, TempTag, TempURL, Hint, URL;
  // The shared copy of AliasName the prepared elements are named with, when looked up.
  const String* AliasShared = nullptr;
};

class TfrxComponent : public TComponent {
  FENWIC_CLASS(TfrxComponent, TComponent)
 public:
  // With a TfrxComponent owner: owned (framework sense) by that owner's report and a child
  // of the owner. Otherwise owned by AOwner and without parent.
  explicit TfrxComponent(TComponent* AOwner);
  ~TfrxComponent() override;

  // The designer's constructor: a new object of class Cls with IsDesigning set before its
  // constructor runs; then the object receives Flags (DesignCreated).
  static TfrxComponent* DesignCreate(TClass Cls, TComponent* AOwner, Word Flags);

  // The serializer's operations (finished with the template serializer).
  void Assign(const TObject* Source) override;
  virtual void AssignAll(TfrxComponent* Source, bool Streaming = false);
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                            bool Streaming = false);
  String AllDiff(TfrxComponent* AComponent);
  // The lines the serializer writes as one " Text=" attribute behind the properties and
  // reads back from "Text", "x" and "u" (text objects); nil for other objects.
  virtual TfrxWideStrings* StoredLines() const { return nullptr; }

  // Frees the children except inherited ones, which are cleared and kept.
  virtual void Clear();
  // The four geometry setters in this order.
  void SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight);
  // The first object of AllObjects whose name equals AName ignoring (ASCII) case; nil.
  TfrxComponent* FindObject(const String& AName) const;
  // Names the object BaseName + the smallest free number within its report (or parent).
  void CreateUniqueName();
  // The attribute text of the properties in which this object differs from AComponent.
  virtual String Diff(TfrxComponent* AComponent);
  // The two parts of this class's Diff, one after the other: the bounds L, T, W, H where they
  // differ from AComponent's (a band's top always, no width for an object that sizes its own
  // width), then visibility, font and tag.
  static void AddBoundsDiff(String& S, Extended L, Extended T, Extended W, Extended H, bool Band, bool AutoWidth,
                            const TfrxComponent* AComponent);
  void AddStateDiff(String& S, const TfrxComponent* AComponent) const;
  // Whether this class's Diff writes the top always and the width never (AddBoundsDiff).
  bool DiffsTopAlways() const;
  bool DiffsNoWidth() const;
  // Places the child views by their Align inside this object.
  virtual void AlignChildren();
  // The report's dataset named DSName (see FindGlobalDataSet for the process-wide list).
  TfrxDataSet* FindDataSet(TfrxDataSet* DataSet, const String& DSName);
  // The description shown by the designer: the class name here.
  virtual String GetDescription() const;

  // Hooks.
  virtual void AddSourceObjects() {}
  virtual void BeforeStartReport() {}
  virtual void OnNotify(TObject* Sender) {}
  virtual void OnPaste() {}
  virtual bool ContainerAdd(TfrxComponent* Obj) { return false; }
  virtual bool ContainerMouseDown(TObject* Sender, Integer X, Integer Y) { return false; }
  virtual void ContainerMouseMove(TObject* Sender, Integer X, Integer Y) {}
  virtual void ContainerMouseUp(TObject* Sender, Integer X, Integer Y) {}
  virtual TList* ContainerObjects() const { return FObjects.get(); }

  // --- tree
  TList* Objects() const { return FObjects.get(); }
  // The children list when it exists and holds any child, else nullptr (walks that only
  // read the tree leave a leaf's list unmade).
  const TList* ChildrenIfAny() const {
    const TList* l = FObjects.IfMade();
    return l && l->Count() > 0 ? l : nullptr;
  }
  // All descendants, each before its children, rebuilt by every call; don't keep it across
  // changes of the tree.
  TList* AllObjects() const;
  TfrxComponent* Parent() const { return FParent; }
  // Moves the object into P's Objects (appended); making it the parent of itself or of an
  // ancestor raises EInvalidOperation and leaves the tree unchanged.
  virtual void SetParent(TfrxComponent* AParent);
  TfrxPage* Page() const;
  TfrxReport* Report() const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* Value) override;

  // --- geometry (report units; non-finite values raise EInvalidOp)
  Extended Left() const { return FLeft; }
  Extended Top() const { return FTop; }
  Extended Width() const { return FWidth; }
  Extended Height() const { return FHeight; }
  virtual void SetLeft(Extended Value);
  virtual void SetTop(Extended Value);
  virtual void SetWidth(Extended Value);
  virtual void SetHeight(Extended Value);
  Extended AbsLeft() const;
  Extended AbsTop() const;

  // --- fonts
  TFont* Font() const { return FFont.get(); }
  // Copies the font and clears ParentFont.
  virtual void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  virtual void SetParentFont(bool Value);

  // --- names
  void SetName(const String& NewName) override;
  // The stem of generated names: set explicitly, else derived from the class name.
  String BaseName() const;
  void SetBaseName(const String& Value) { SetRareText(&TfrxRareTexts::BaseName, Value); }
  // The text set by SetBaseName, without a copy (empty when none was set).
  const String& StoredBaseName() const { return RareText(&TfrxRareTexts::BaseName); }
  const String& AliasName() const { return RareText(&TfrxRareTexts::AliasName); }
  void SetAliasName(const String& Value) { SetRareText(&TfrxRareTexts::AliasName, Value); }
  // The process's shared copy of AliasName for naming prepared elements (nullptr when there
  // is none), looked up again only when the alias has changed.
  const String* SharedAliasName() const;
  // Gives the text of a difference back once it has been written, for the next Diff to
  // write in its room.
  static void KeepDiffRoom(String&& Text);

  // --- state
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value) { FGroupIndex = Value; }
  const String& Description() const { return RareText(&TfrxRareTexts::Description); }
  void SetDescription(const String& Value) { SetRareText(&TfrxRareTexts::Description, Value); }
  TfrxRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxRestrictions Value) { FRestrictions = Value; }
  TfrxComponentStyle frComponentStyle() const { return FComponentStyle; }
  void SetfrComponentStyle(TfrxComponentStyle Value) { FComponentStyle = Value; }
  bool IsAncestor() const;
  void SetIsAncestor(bool Value) { FAncestor = Value; }
  bool IsDesigning() const { return FIsDesigning; }
  virtual void SetIsDesigning(bool Value) { FIsDesigning = Value; }
  bool IsLoading() const;
  void SetIsLoading(bool Value) { FIsLoading = Value; }
  bool IsPrinting() const { return FIsPrinting; }
  void SetIsPrinting(bool Value) { FIsPrinting = Value; }
  bool IsWriting() const { return FIsWriting; }
  void SetIsWriting(bool Value) { FIsWriting = Value; }
  TfrxComponent* OriginalComponent() const { return FOriginalComponent; }
  void SetOriginalComponent(TfrxComponent* Value) { FOriginalComponent = Value; }
  TfrxComponent* OriginalBand() const { return FOriginalBand; }
  void SetOriginalBand(TfrxComponent* Value) { FOriginalBand = Value; }

  // Bounds saved by BeforePrint (Left, Top, Width, Height in Left, Top, Right, Bottom); the
  // designer uses it as scratch space too.
  TfrxRect FOriginalRect;

 protected:
  // The font's change handler: clears ParentFont and passes the font to the children that
  // take their parent's font.
  virtual void FontChanged(TObject* Sender);
  // Keeps the report's index of names in step with the new name.
  void ChangeName(const String& NewName) override;
  // Receives the flags of DesignCreate (the shape kind, the line kind ...); nothing here.
  virtual void DesignCreated(Word Flags) {}
  // A text of the rarely set block: empty while the block is not made.
  const String& RareText(String TfrxRareTexts::*Field) const { return FRareTexts ? (*FRareTexts).*Field : FNoText; }
  // Sets a text of the block, making the block unless the text is empty.
  void SetRareText(String TfrxRareTexts::*Field, const String& Value) {
    if (!FRareTexts) {
      if (Value.empty()) return;
      FRareTexts = std::make_unique<TfrxRareTexts>();
    }
    (*FRareTexts).*Field = Value;
  }

  TfrxComponentFont FFont{this};
  TfrxChildren FObjects{this};
  mutable std::unique_ptr<TList> FAllObjects;
  TfrxComponent* FParent = nullptr;
  Extended FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FParentFont = true;
  Integer FGroupIndex = 0;
  bool FIsDesigning = false;
  bool FIsLoading = false, FIsPrinting = false, FIsWriting = false;
  TfrxRestrictions FRestrictions;
  bool FVisible = true;
  bool FAncestor = false;
  // Set by TfrxReport while it is one, so that finding an object's report is a walk up the
  // parents that asks no class chain.
  bool FIsReport = false;
  TfrxComponentStyle FComponentStyle;
  std::unique_ptr<TfrxRareTexts> FRareTexts;
  static inline const String FNoText;
  TfrxComponent* FOriginalComponent = nullptr;
  TfrxComponent* FOriginalBand = nullptr;

 private:
  friend class TfrxChildList;
  friend class TfrxComponentFont;
  friend struct TfrxNameIndex;
  void CollectAll(TList* List) const;
  // This report's index of the names below it, made ready for a look-up; nullptr when the
  // tree has to be walked instead.
  TfrxNameIndex* UsableNameIndex();
  bool FInFontChanged = false;
  // The report whose name index holds this object, and the links of that index's list.
  TfrxComponent* FIndexRoot = nullptr;
  TfrxComponent* FIndexPrev = nullptr;
  TfrxComponent* FIndexNext = nullptr;
  // A report's index of the names of the objects below it (made on first use).
  std::unique_ptr<TfrxNameIndex> FNameIndex;
};

// ---------------------------------------------------------------------------------------
// TfrxReportComponent: an object that takes part in printing

class TfrxReportComponent : public TfrxComponent {
  FENWIC_CLASS(TfrxReportComponent, TfrxComponent)
 public:
  explicit TfrxReportComponent(TComponent* AOwner);
  ~TfrxReportComponent() override;

  // Paints the object (abstract here).
  virtual void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  // Saves the bounds into FOriginalRect.
  virtual void BeforePrint();
  virtual void GetData() {}
  // Restores the bounds saved by BeforePrint (SetBounds).
  virtual void AfterPrint();
  virtual String GetComponentText() { return String(); }
  // AbsLeft, AbsTop, AbsLeft + Width, AbsTop + Height.
  virtual TfrxRect GetRealBounds();

  const String& OnAfterData() const { return RareText(&TfrxRareTexts::OnAfterData); }
  void SetOnAfterData(const String& V) { SetRareText(&TfrxRareTexts::OnAfterData, V); }
  const String& OnAfterPrint() const { return RareText(&TfrxRareTexts::OnAfterPrint); }
  void SetOnAfterPrint(const String& V) { SetRareText(&TfrxRareTexts::OnAfterPrint, V); }
  const String& OnBeforePrint() const { return RareText(&TfrxRareTexts::OnBeforePrint); }
  void SetOnBeforePrint(const String& V) { SetRareText(&TfrxRareTexts::OnBeforePrint, V); }
  const String& OnPreviewClick() const { return RareText(&TfrxRareTexts::OnPreviewClick); }
  void SetOnPreviewClick(const String& V) { SetRareText(&TfrxRareTexts::OnPreviewClick, V); }
  const String& OnPreviewDblClick() const { return RareText(&TfrxRareTexts::OnPreviewDblClick); }
  void SetOnPreviewDblClick(const String& V) { SetRareText(&TfrxRareTexts::OnPreviewDblClick, V); }
};
