#pragma once
// The designer's clipboard: the selected report objects travel as text of the form
//   "#DO3 clipboard#" LF CR, then one element per object with no separator:
//   <ClassName Name="ObjectName" Attr="value" .../>
// The attributes are what the template serializer writes for the object (no default values);
// Left and Top are relative to the selection's top-left corner, in absolute page positions,
// so the pasted group can be dropped anywhere. A picture view carries its ImageIndex in the
// designer's picture cache, never its picture.
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

class TfrxCustomDesigner;
class TfrxPictureCache;

// The header that starts every clipboard text of the designer.
extern const Char* const frxClipboardHeader;

class TfrxClipboard : public TObject {
  FENWIC_CLASS(TfrxClipboard, TObject)
 public:
  explicit TfrxClipboard(TfrxCustomDesigner* ADesigner) : FDesigner(ADesigner) {}

  // Puts the designer's selection on the clipboard (replacing its content). A band whose
  // children are all unselected carries its direct children.
  void Copy();
  // Adds the clipboard's objects to the designer's current page and selects those whose
  // parent is the page. All objects are made before any reaches the page: an element of an
  // unknown class raises EClassNotFound "Class %s not found" and adds nothing; any other
  // failure also leaves the page and the selection as they were. Objects the page cannot
  // hold, and a second unique band (title, summary, headers, footers), are dropped silently.
  // A paste that adds nothing selects what was selected before, or else the page.
  void Paste();
  // Whether the clipboard holds text that starts with the header (any failure: false).
  bool PasteAvailable() const;

  // The element text Copy writes, without touching the clipboard.
  String CopyText() const;
  // Paste from a text instead of the clipboard.
  void PasteText(const String& Text);

  TfrxPictureCache* PictureCache() const { return FPictureCache; }
  void SetPictureCache(TfrxPictureCache* Value) { FPictureCache = Value; }

 private:
  TfrxCustomDesigner* FDesigner;
  TfrxPictureCache* FPictureCache = nullptr;
};

// Whether the page can hold an object of class Cls pasted onto it (the designer's page-kind
// rules; objects that are no report components, such as pages and reports, never).
class TfrxPage;
bool frxPageCanHold(TfrxPage* Page, TClass Cls);
