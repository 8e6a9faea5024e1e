/*
 * Turns the designer's selection into text and back into objects on the current page. Copying
 * writes a header line, then one XML element per object, with positions measured from the
 * selection's top-left corner and no nesting, so a band and its children are siblings in the text.
 * Pasting rebuilds the nesting from geometry: an object goes into the pasted band whose vertical
 * span holds it, which requires bands to come before their contents. Objects are first all created
 * off the page and only then placed, so text that fails to read leaves the page as it was. On
 * failure the earlier selection comes back.
 */
#include "report/designer/frxClipboard.h"

#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/Utf8.h"
#include "platform/ui/Clipbrd.h"
#include "report/engine/frxPictureCache.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxXML.h"
#include "report/model/frxXMLSerializer.h"

const Char* const frxClipboardHeader = u"#DO3 clipboard#";

FENWIC_IMPLEMENT_CLASS(TfrxClipboard, TObject)

namespace {

// Must equal the length of frxClipboardHeader, since PasteAvailable compares exactly this many
// characters.
constexpr size_t HeaderLength = 15;

bool IsDMPObject(TClass Cls) {
  return Cls->InheritsFrom(TfrxDMPMemoView::StaticClass()) || Cls->InheritsFrom(TfrxDMPLineView::StaticClass()) ||
         Cls->InheritsFrom(TfrxDMPCommand::StaticClass());
}

// Bands of which a page holds one at most.
// Bands of which a page holds one at most (a class derived from one counts as it).
bool IsUniqueBandClass(TfrxComponent* c, TClass& Which) {
  for (TClass u : {TfrxReportTitle::StaticClass(), TfrxReportSummary::StaticClass(), TfrxPageHeader::StaticClass(),
                   TfrxPageFooter::StaticClass(), TfrxColumnHeader::StaticClass(), TfrxColumnFooter::StaticClass()})
    if (c->InheritsFrom(u)) {
      Which = c->ClassType();
      return true;
    }
  return false;
}

// The element of one object: a temporary copy owned by the current page, rebased on the
// selection's top-left corner, written by the serializer.
void AppendElement(String& Out, TfrxComponent* O, TfrxPage* Page, TfrxReport* Report, Extended MinLeft,
                   Extended MinTop) {
  // The copy is freed on leaving the function, so the page owns it only while its element is
  // written.
  std::unique_ptr<TfrxComponent> T(static_cast<TfrxComponent*>(O->ClassType()->Create(Page)));
  // The flags are switched on the source just for the Assign and put back on both the normal and
  // the exception path. The copy then gets them too, because it is the object being serialized:
  // the element carries the image index instead of the picture, and PasteText fetches the picture
  // through FPictureCache.
  auto* pic = ObjectAs<TfrxPictureView>(O);
  if (pic) {
    pic->FIsPictureStored = false;
    pic->FIsImageIndexStored = true;
  }
  try {
    T->Assign(O);
  } catch (...) {
    if (pic) {
      pic->FIsPictureStored = true;
      pic->FIsImageIndexStored = false;
    }
    throw;
  }
  if (pic) {
    pic->FIsPictureStored = true;
    pic->FIsImageIndexStored = false;
    auto* tp = static_cast<TfrxPictureView*>(T.get());
    tp->FIsPictureStored = false;
    tp->FIsImageIndexStored = true;
  }
  // Absolute positions drop the parent's offset. With a band at 100, its child at Top 5 and a
  // selection corner at 100, the band is written with Top 0 and the child with Top 5.
  T->SetTop(O->AbsTop() - MinTop);
  T->SetLeft(O->AbsLeft() - MinLeft);
  TfrxXMLSerializer ser(nullptr);
  ser.SetOwner(T->Report() ? T->Report() : Report);
  String attrs = ser.ObjToXML(T.get());
  Out += u'<';
  Out += T->ClassName();
  Out += u" Name=\"";
  Out += O->Name();
  Out += u'"';
  Out += attrs;
  Out += u"/>";
}

}  // namespace

// Each test rejects one mismatch between class and page kind, and whatever passes them all is
// accepted. PasteText skips rejected classes before creating anything.
bool frxPageCanHold(TfrxPage* Page, TClass Cls) {
  if (!Cls->InheritsFrom(TfrxReportComponent::StaticClass())) return false;
  const bool dialogControl = Cls->InheritsFrom(TfrxDialogControl::StaticClass());
  const bool dialogComponent = Cls->InheritsFrom(TfrxDialogComponent::StaticClass());
  const bool dmp = IsDMPObject(Cls);
  if (dialogControl && Page->InheritsFrom(TfrxReportPage::StaticClass())) return false;
  if (!dialogComponent && !dialogControl && Page->InheritsFrom(TfrxDialogPage::StaticClass())) return false;
  if (dmp && !Page->InheritsFrom(TfrxDMPPage::StaticClass())) return false;
  if (!Cls->InheritsFrom(TfrxBand::StaticClass()) && !dmp && Page->InheritsFrom(TfrxDMPPage::StaticClass())) return false;
  // A data page takes only lines, memos, shapes and dialog components, so bands are refused there.
  if (!Cls->InheritsFrom(TfrxCustomLineView::StaticClass()) && !Cls->InheritsFrom(TfrxCustomMemoView::StaticClass()) &&
      !Cls->InheritsFrom(TfrxShapeView::StaticClass()) && !dialogComponent &&
      Page->InheritsFrom(TfrxDataPage::StaticClass()))
    return false;
  return true;
}

// Without a page the result is the header line alone, and likewise with nothing selected.
String TfrxClipboard::CopyText() const {
  String text = frxClipboardHeader;
  text += u"\n\r";
  TList* sel = FDesigner->SelectedObjects();
  TfrxPage* page = FDesigner->Page();
  if (!page) return text;
  Extended minLeft = 100000, minTop = 100000;
  std::vector<TfrxComponent*> selected;
  for (Integer i = 0; i < sel->Count(); ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(sel->Items(i)));
    if (!c) continue;
    selected.push_back(c);
    if (c->AbsLeft() < minLeft) minLeft = c->AbsLeft();
    if (c->AbsTop() < minTop) minTop = c->AbsTop();
  }
  auto isSelected = [&](TfrxComponent* c) { return sel->IndexOf(c) >= 0; };
  // Walking the page's objects rather than the selection writes the elements in page order,
  // whatever order they were selected in. The loop runs over a copy of the list because
  // AppendElement creates temporary components owned by the page.
  for (TfrxComponent* o : frxListCopy<TfrxComponent>(page->AllObjects())) {
    if (!isSelected(o)) continue;
    AppendElement(text, o, page, FDesigner->Report(), minLeft, minTop);
    if (o->Is<TfrxBand>()) {
      const TList* kids = o->ChildrenIfAny();
      if (!kids) continue;
      bool anySelected = false;
      for (Integer k = 0; k < kids->Count() && !anySelected; ++k)
        anySelected = isSelected(static_cast<TfrxComponent*>(kids->Items(k)));
      // A band selected by itself brings all its direct children. If at least one child is
      // selected too, only the selected ones go, each written by its own turn of the outer loop.
      if (anySelected) continue;
      for (Integer k = 0; k < kids->Count(); ++k)
        AppendElement(text, static_cast<TfrxComponent*>(kids->Items(k)), page, FDesigner->Report(), minLeft, minTop);
    }
  }
  return text;
}

void TfrxClipboard::Copy() { Clipboard()->SetAsText(CopyText()); }

// An exception while reading the clipboard counts as nothing to paste.
bool TfrxClipboard::PasteAvailable() const {
  try {
    TClipboard* cb = Clipboard();
    if (!cb->HasFormat(CF_TEXT)) return false;
    const String text = cb->AsText();
    return text.size() >= HeaderLength && text.compare(0, HeaderLength, frxClipboardHeader) == 0;
  } catch (...) {
    return false;
  }
}

void TfrxClipboard::Paste() { PasteText(Clipboard()->AsText()); }

// The first line is skipped without being compared, so callers should ask PasteAvailable first.
void TfrxClipboard::PasteText(const String& Text) {
  TfrxPage* page = FDesigner->Page();
  TfrxReport* report = FDesigner->Report();
  TList* sel = FDesigner->SelectedObjects();
  TList* designerObjects = FDesigner->Objects();
  std::vector<void*> previousSelection;
  for (Integer i = 0; i < sel->Count(); ++i) previousSelection.push_back(sel->Items(i));
  sel->Clear();
  // Falls back to selecting the page when nothing was selected before.
  auto restoreSelection = [&] {
    sel->Clear();
    for (void* p : previousSelection) sel->Add(p);
    if (sel->Count() == 0 && page) sel->Add(page);
  };
  if (!page || !report) {
    restoreSelection();
    return;
  }

  // The lines after the header, each ended by CR LF, as UTF-8 behind its preamble.
  std::string utf8 = "\xEF\xBB\xBF";
  {
    // A CR LF pair counts as one line end, a lone CR or LF as one each. The LF CR that CopyText
    // writes after the header therefore ends the header line and then yields one empty line before
    // the elements.
    size_t i = 0;
    const size_t n = Text.size();
    bool first = true;
    while (i < n) {
      size_t j = i;
      while (j < n && Text[j] != u'\r' && Text[j] != u'\n') ++j;
      if (!first) {
        utf8 += StringToUtf8(StringView(Text).substr(i, j - i));
        utf8 += "\r\n";
      }
      first = false;
      if (j < n && Text[j] == u'\r' && j + 1 < n && Text[j + 1] == u'\n') j += 2;
      else if (j < n) ++j;
      i = j;
    }
  }
  TMemoryStream stream;
  stream.Write(utf8.data(), static_cast<Int64>(utf8.size()));
  stream.SetPosition(0);

  // Every element becomes an object owned by the report, none on the page yet.
  struct TPasted {
    TfrxComponent* Obj;
    String Name;
  };
  std::vector<TPasted> made;
  auto freeMade = [&] {
    // Backwards, so that an object is deleted before the band that may have become its parent,
    // which always stands earlier in the list.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      designerObjects->Remove(it->Obj);
      delete it->Obj;
    }
    made.clear();
  };
  try {
    TfrxXMLReader reader(&stream);
    TfrxXMLSerializer ser(nullptr);
    ser.SetOwner(report);
    while (reader.Position() < reader.Size()) {
      TfrxXMLItem item;
      if (!reader.ReadRootItem(&item, false)) break;
      // An unnamed item ends the reading without an error, and the objects made so far are still
      // pasted.
      if (Trim(item.Name()).empty()) break;
      const TClass cls = FindClass(item.Name());
      if (!cls->InheritsFrom(TfrxComponent::StaticClass()))
        throw EClassNotFound(u"Class " + item.Name() + u" not found");
      // Objects that no page holds (pages, reports, datasets) are not made at all.
      if (!frxPageCanHold(page, cls)) continue;
      const String name = item.GetProp(u"Name");
      TfrxComponent* c = ser.ReadComponentStr(report, item.Name() + u" " + item.Text(), true);
      if (!c) break;
      // Made as the report's last child: it leaves the report's list now, at no cost, rather
      // than from the middle of a long list when it goes onto the page.
      c->SetParent(nullptr);
      made.push_back({c, name});
    }
  } catch (...) {
    freeMade();
    restoreSelection();
    throw;
  }

  // Then onto the page, in order.
  std::vector<TfrxComponent*> pastedBands;
  try {
    size_t next = 0;
    for (; next < made.size(); ++next) {
      TfrxComponent* c = made[next].Obj;
      const String& n = made[next].Name;
      bool drop = false;
      TClass unique = nullptr;
      // A band of a unique kind is discarded if the page already has a child of its class,
      // including one placed earlier in this loop. It never enters pastedBands, so its former
      // contents land in another pasted band or on the page.
      if (IsUniqueBandClass(c, unique)) {
        const TList* kids = page->ChildrenIfAny();
        for (Integer k = 0; kids && k < kids->Count() && !drop; ++k)
          drop = static_cast<TfrxComponent*>(kids->Items(k))->InheritsFrom(unique);
      }
      if (drop) {
        delete c;
        // Cleared so that freeMade does not delete the object a second time after a later failure.
        made[next].Obj = nullptr;
        continue;
      }
      if (auto* pv = ObjectAs<TfrxPictureView>(c))
        if (FPictureCache) FPictureCache->GetPicture(pv);
      if (c->Is<TfrxBand>()) {
        pastedBands.push_back(c);
        c->SetParent(page);
      } else {
        // The last pasted band whose span holds the object's Top takes it.
        TfrxComponent* parent = page;
        // The span includes the band's top but not its bottom: a band at Top 100 with Height 50
        // takes Top 100 but not 150. An object at Top 120 then gets Top 20 within the band. With
        // no match the object stays on the page at its position as read.
        for (auto it = pastedBands.rbegin(); it != pastedBands.rend(); ++it) {
          TfrxComponent* b = *it;
          if (b->Top() <= c->Top() && c->Top() < b->Top() + b->Height()) {
            parent = b;
            c->SetTop(c->Top() - b->Top());
            c->SetLeft(c->Left() - b->Left());
            break;
          }
        }
        c->SetParent(parent);
      }
      TfrxComponent* found = nullptr;
      if (!n.empty()) {
        if (FDesigner->IsPreviewDesigner()) found = report->FindObject(n);
        else found = ObjectAs<TfrxComponent>(report->FindComponent(n));
      }
      // The old name is kept only if it is a valid identifier that no other component holds.
      // Pasting Memo1 beside its original gives the new object a generated name, while pasting it
      // after the original was deleted keeps Memo1.
      if (n.empty() || (found && found != c) || !IsValidIdent(n)) c->CreateUniqueName();
      else c->SetName(n);
      // Keeps the pasted object out of the group its source belonged to.
      c->SetGroupIndex(0);
      designerObjects->Add(c);
      // Objects placed inside a pasted band are left out of the selection; the band stands for
      // them.
      if (c->Parent() == page) sel->Add(c);
      // Called last, when the object already has its parent, its name and its place in the
      // designer's list.
      c->OnPaste();
    }
  } catch (...) {
    freeMade();
    restoreSelection();
    throw;
  }
  // Nothing landed directly on the page, for example because each element was skipped or dropped.
  if (sel->Count() == 0) restoreSelection();
}
