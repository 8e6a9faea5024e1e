/*
 * Walks a list of property names and adds the matching entry to a class's published description,
 * pairing getter and setter member pointers with a default or a stored test. The accessors come
 * from TfrxCustomMemoView, TfrxView and TfrxComponent, while the stored tests run on the concrete
 * class C. Entries are added in the order of the names, and an unknown name ends the walk with an
 * exception.
 */
#pragma once
// The published properties of text objects, by name, so that each text class (the ordinary
// and the system text object, the dot-matrix text object) lists its own set in its own order
// with one definition of each property's accessors, default and stored rule.
#include <initializer_list>

#include "report/model/frxClass.h"

// C must offer the accessors of TfrxCustomMemoView: the whole chain is compiled for each C,
// including branches whose names its list leaves out. An empty list adds nothing.
template <class C>
void frxPublishMemoProps(TPublishedOf<C>& P, std::initializer_list<const char16_t*> Names) {
  using M = TfrxCustomMemoView;
  for (const char16_t* n : Names) {
    // The view makes the tests below compare characters; comparing n itself with a literal would
    // compare addresses. Matching is exact, so "gapx" does not find GapX.
    const StringView name(n);
    if (name == u"AllowExpressions") {
      // Each Default for a text property has to agree with the member initialiser in
      // TfrxCustomMemoView, here FAllowExpressions = true, so that a value left out as default is
      // what a new object starts with.
      P.Prop(n, &M::AllowExpressions, &M::SetAllowExpressions).Default(true);
    } else if (name == u"AllowHTMLTags") {
      P.Prop(n, &M::AllowHTMLTags, &M::SetAllowHTMLTags).Default(false);
    } else if (name == u"AutoWidth") {
      P.Prop(n, &M::AutoWidth, &M::SetAutoWidth).Default(false);
    } else if (name == u"CharSpacing") {
      // The Extended properties use a stored test against the initial value instead of Default: 0
      // here, 2 for GapX and LineSpacing, 1 for GapY. Changing an initialiser means changing its
      // test too.
      P.Prop(n, &M::CharSpacing, &M::SetCharSpacing)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->CharSpacing() != 0; }));
    } else if (name == u"Clipped") {
      P.Prop(n, &M::Clipped, &M::SetClipped).Default(true);
    } else if (name == u"DisplayFormat") {
      // The setter copies the given format into the object's own one, so the caller keeps its
      // format. Highlight works the same way.
      P.Prop(n, &M::DisplayFormat, &M::SetDisplayFormat);
    } else if (name == u"ExpressionDelimiters") {
      P.Prop(n, &M::ExpressionDelimiters, &M::SetExpressionDelimiters)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->ExpressionDelimiters() != u"[,]"; }));
    } else if (name == u"FlowTo") {
      P.Prop(n, &M::FlowTo, &M::SetFlowTo);
    } else if (name == u"FirstParaBreak") {
      P.Prop(n, &M::FirstParaBreak, &M::SetFirstParaBreak).Default(false);
    } else if (name == u"GapX") {
      // SetGapX, SetGapY and SetLineSpacing are virtual, so a call through these base-class
      // pointers still reaches an override in C.
      P.Prop(n, &M::GapX, &M::SetGapX)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->GapX() != 2; }));
    } else if (name == u"GapY") {
      P.Prop(n, &M::GapY, &M::SetGapY)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->GapY() != 1; }));
    } else if (name == u"HAlign") {
      P.Prop(n, &M::HAlign, &M::SetHAlign).Default(haLeft);
    } else if (name == u"HideZeros") {
      P.Prop(n, &M::HideZeros, &M::SetHideZeros).Default(false);
    } else if (name == u"Highlight") {
      // The condition alone decides: a highlight whose condition is empty or only blanks is not
      // stored, whatever its other settings are.
      P.Prop(n, &M::Highlight, &M::SetHighlight).Stored(std::function<bool(const C*)>([](const C* m) {
        return !Trim(m->Highlight()->Condition()).empty();
      }));
    } else if (name == u"LastParaBreak") {
      P.Prop(n, &M::LastParaBreak, &M::SetLastParaBreak).Default(false);
    } else if (name == u"LineSpacing") {
      P.Prop(n, &M::LineSpacing, &M::SetLineSpacing)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->LineSpacing() != 2; }));
    } else if (name == u"Memo") {
      P.Prop(n, &M::Memo, &M::SetMemo);
    } else if (name == u"ParagraphGap") {
      P.Prop(n, &M::ParagraphGap, &M::SetParagraphGap)
          .Stored(std::function<bool(const C*)>([](const C* m) { return m->ParagraphGap() != 0; }));
    } else if (name == u"Rotation") {
      // The setter reduces the value first, so 360 becomes 0 and equals the default, while -450
      // becomes -90.
      P.Prop(n, &M::Rotation, &M::SetRotation).Default(0);
    } else if (name == u"RTLReading") {
      P.Prop(n, &M::RTLReading, &M::SetRTLReading).Default(false);
    } else if (name == u"Style") {
      P.Prop(n, &M::Style, &M::SetStyle);
    } else if (name == u"SuppressRepeated") {
      P.Prop(n, &M::SuppressRepeated, &M::SetSuppressRepeated).Default(false);
    } else if (name == u"Underlines") {
      P.Prop(n, &M::Underlines, &M::SetUnderlines).Default(false);
    } else if (name == u"VAlign") {
      P.Prop(n, &M::VAlign, &M::SetVAlign).Default(vaTop);
    } else if (name == u"WordBreak") {
      P.Prop(n, &M::WordBreak, &M::SetWordBreak).Default(false);
    } else if (name == u"WordWrap") {
      P.Prop(n, &M::WordWrap, &M::SetWordWrap).Default(true);
    } else if (name == u"Wysiwyg") {
      P.Prop(n, &M::Wysiwyg, &M::SetWysiwyg).Default(true);
    } else if (name == u"UseDefaultCharset") {
      P.Prop(n, &M::UseDefaultCharset, &M::SetUseDefaultCharset).Default(false);
    } else if (name == u"BrushStyle") {
      P.Prop(n, &TfrxView::BrushStyle, &TfrxView::SetBrushStyle).Default(bsSolid);
    } else if (name == u"Color") {
      P.Prop(n, &TfrxView::Color, &TfrxView::SetColor).Type(TypeInfo_TColor()).Default(clNone);
    } else if (name == u"DataField") {
      P.Prop(n, &TfrxView::DataField, &TfrxView::SetDataField);
    } else if (name == u"DataSet") {
      P.Prop(n, &TfrxView::DataSet, &TfrxView::SetDataSet);
    } else if (name == u"DataSetName") {
      P.Prop(n, &TfrxView::DataSetName, &TfrxView::SetDataSetName);
    } else if (name == u"Font") {
      // A font is stored only when the object does not take its parent's; ParentFont itself
      // defaults to true.
      P.Prop(n, &TfrxComponent::Font, &TfrxComponent::SetFont)
          .Stored(std::function<bool(const C*)>([](const C* m) { return !m->ParentFont(); }));
    } else if (name == u"Frame") {
      P.Prop(n, &TfrxView::Frame, &TfrxView::SetFrame);
    } else if (name == u"ParentFont") {
      P.Prop(n, &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(true);
    } else {
      // A misspelt name in a class's list fails here instead of silently losing a property. The
      // names before it have already been added to P.
      throw EInvalidOperation(u"No text object property " + String(name));
    }
  }
}
