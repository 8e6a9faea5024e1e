// TdbImageDataBase: a picture kept in a BLOB column, with its hover tool bar and commands.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/dbControls.h"
#include "app/frm_FenwicImageViewer.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace {

// Pictures bigger than this are refused before they are read into memory.
constexpr Int64 kMaxPictureStreamBytes = Int64(256) << 20;

// A new graphic of the format that the extension names (nullptr: none of the five).
std::unique_ptr<TGraphic> GraphicForExtension(const String& FileName) {
  const String ext = LowerCase(ExtractFileExt(FileName));
  if (ext == u".bmp") return std::make_unique<TBitmap>();
  if (ext == u".png") return std::make_unique<TPngImage>();
  if (ext == u".gif") return std::make_unique<TGIFImage>();
  if (ext == u".jpg" || ext == u".jpeg") return std::make_unique<TJPEGImage>();
  return nullptr;
}

TBytes ReadPictureBytes(TStream* Stream) {
  const Int64 left = Stream->Size() - Stream->Position();
  if (left > kMaxPictureStreamBytes) throw EInvalidGraphic(u"Picture data is too large");
  TBytes data(static_cast<std::size_t>(std::max<Int64>(left, 0)));
  if (!data.empty()) Stream->ReadBuffer(data.data(), static_cast<Int64>(data.size()));
  return data;
}

}  // namespace

TdbImageDataBase::TdbImageDataBase(TComponent* AOwner) : TImage(AOwner) {
  SetCenter(true);
  SetCursor(crHandPoint);

  ToolBar = new TToolBar(AOwner);
  ToolBar->SetVisible(false);
  ToolBar->SetAlign(alNone);
  ToolBar->SetWrapable(false);
  ToolBar->SetAutoSize(true);
  ToolBar->SetShowHint(true);
  if (frmMainFenwic) ToolBar->SetImages(frmMainFenwic->ImageListImageDataBase);
  if (auto* owner = ObjectAs<TWinControl>(AOwner)) ToolBar->SetParent(owner);
  ToolBar->FreeNotification(this);

  auto addButton = [this](Integer image, const String& hint, void (TdbImageDataBase::*handler)(TObject*)) {
    auto* b = new TToolButton(ToolBar);
    b->SetImageIndex(image);
    b->SetHint(hint);
    b->SetParent(ToolBar);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return b;
  };
  ToolButtonOpen = addButton(0, u"Select image to be save in the database", &TdbImageDataBase::OpenImageClick);
  ToolButtonSave = addButton(1, u"Save image from the database", &TdbImageDataBase::SaveImageClick);
  ToolButtonDelete = addButton(2, u"Delete the image from the database", &TdbImageDataBase::DeleteImageClick);

  OnResize = [this](TObject* s) { ImageResize(s); };
  OnMouseEnter = [this](TObject* s) { ImageMouseEnter(s); };
  OnMouseLeave = [this](TObject* s) { ImageMouseLeave(s); };
  OnClick = [this](TObject* s) { ImageClick(s); };
}

TdbImageDataBase::~TdbImageDataBase() {
  // The tool bar belongs to the form and may outlive the control: its buttons must not call
  // back into it.
  if (ToolBar) {
    ToolBar->RemoveFreeNotification(this);
    for (TToolButton* b : {ToolButtonOpen, ToolButtonSave, ToolButtonDelete})
      if (b) b->OnClick = nullptr;
    ToolBar->SetVisible(false);
  }
}

void TdbImageDataBase::Notification(TComponent* AComponent, TOperation Operation) {
  TImage::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == ToolBar) {
    ToolBar = nullptr;
    ToolButtonOpen = ToolButtonSave = ToolButtonDelete = nullptr;
  }
}

void TdbImageDataBase::LoadPictureFromFile(const String& Path) {
  if (!FileExists(Path)) return;
  TFileStream f(Path, fmOpenRead | fmShareDenyWrite);
  LoadPictureFromStream(&f, Path);
}

void TdbImageDataBase::LoadPictureFromStream(TStream* Stream, const String& FileName) {
  std::unique_ptr<TGraphic> graphic = GraphicForExtension(FileName);
  if (!graphic) return;
  TBytes data = ReadPictureBytes(Stream);
  {
    TBytesStream s(data);
    graphic->LoadFromStream(&s);  // raises EInvalidGraphic; the picture is not touched yet
  }
  if (graphic->Empty()) throw EInvalidGraphic(u"The picture is empty");
  Picture()->TakeGraphic(std::move(graphic));
  FPictureData = std::move(data);
  Invalidate();
}

void TdbImageDataBase::SavePictureToStream(TStream* Stream) {
  if (!FPictureData.empty()) {
    Stream->WriteBuffer(FPictureData.data(), static_cast<Int64>(FPictureData.size()));
    return;
  }
  if (TGraphic* g = Picture()->Graphic()) g->SaveToStream(Stream);
}

void TdbImageDataBase::DrawPlaceholder() {
  const Integer w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // The placeholder of a size is the same for every control: the last few drawn are kept
  // (with the face colour they were drawn in) and each control gets a copy of its own.
  struct TDrawn {
    Integer Width, Height;
    TColorRef Face;
    std::unique_ptr<TBitmap> Bitmap;
  };
  static auto* drawn = new std::vector<TDrawn>;  // the most recent last; left to the end of the process
  constexpr std::size_t kKept = 4;
  const TColorRef face = ColorToRGB(clBtnFace);
  auto found = std::find_if(drawn->begin(), drawn->end(),
                            [&](const TDrawn& d) { return d.Width == w && d.Height == h && d.Face == face; });
  if (found == drawn->end()) {
    auto bitmap = std::make_unique<TBitmap>(w, h, pf24bit);
    TCanvas* c = bitmap->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, w, h));
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psDot);
    c->Brush()->SetStyle(bsClear);
    c->Polyline({Point(0, 0), Point(w - 1, 0), Point(w - 1, h - 1), Point(0, h - 1), Point(0, 0)});
    if (drawn->size() >= kKept) drawn->erase(drawn->begin());
    drawn->push_back({w, h, face, std::move(bitmap)});
  } else {
    std::rotate(found, found + 1, drawn->end());
  }
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(drawn->back().Bitmap.get());
  Picture()->TakeGraphic(std::move(copy));
  Invalidate();
}

void TdbImageDataBase::Clear() {
  Picture()->SetGraphic(nullptr);
  FPictureData.clear();
  dbFileName.clear();
  DrawPlaceholder();
}

void TdbImageDataBase::ImageResize(TObject*) {
  if (ToolBar && Parent() && ToolBar->Parent() != Parent()) ToolBar->SetParent(Parent());
  if (Width() > 0 && Height() > 0 && dbFileName.empty()) DrawPlaceholder();
}

void TdbImageDataBase::ImageMouseEnter(TObject*) {
  if (!ToolBar) return;
  const bool hasPicture = !dbFileName.empty();
  ToolButtonSave->SetEnabled(hasPicture);
  ToolButtonDelete->SetEnabled(hasPicture);
  ToolBar->SetLeft(Left() + Width() / 2 - ToolBar->Width() / 2);
  ToolBar->SetTop(Top() + 1);
  ToolBar->SetVisible(true);
  ToolBar->BringToFront();
}

void TdbImageDataBase::ImageMouseLeave(TObject*) {
  if (!ToolBar) return;
  const TPoint p = ScreenToClient(Mouse_CursorPos());
  // The bar lies over the picture: moving onto it leaves the picture's window but keeps the
  // cursor well inside, so only a cursor near an edge or outside hides it.
  if (p.X < 5 || p.Y < 5 || p.X > Width() - 5 || p.Y > Height() - 5) ToolBar->SetVisible(false);
}

void TdbImageDataBase::ImageClick(TObject*) {
  if (dbFileName.empty() || !frmFenwicImageViewer) return;
  frmFenwicImageViewer->ShowImageViewer(Picture());
}

void TdbImageDataBase::OpenImageClick(TObject*) {
  if (!frmMainFenwic) return;
  TOpenPictureDialog* dialog = frmMainFenwic->OpenPictureDialog;
  dialog->SetFileName(String());
  if (!dialog->Execute(GetParentForm())) return;
  const String path = dialog->FileName();
  if (!FileExists(path)) return;
  // A file of another format, or one that does not decode, changes nothing: the name and the
  // change flag are recorded only with the picture.
  if (!GraphicForExtension(path)) return;
  LoadPictureFromFile(path);
  dbFileName = path;
  dbImageIsChanged = true;
}

void TdbImageDataBase::SaveImageClick(TObject*) {
  if (dbFileName.empty() || !frmMainFenwic) return;
  TSavePictureDialog* dialog = frmMainFenwic->SavePictureDialog;
  const String ext = ExtractFileExt(dbFileName);
  dialog->SetFileName(ExtractFileName(dbFileName));
  dialog->SetDefaultExt(ext.empty() ? String() : ext.substr(1));
  if (!dialog->Execute(GetParentForm())) return;
  WriteWholeFile(dialog->FileName(), [this](TStream* S) { SavePictureToStream(S); });
}

void TdbImageDataBase::DeleteImageClick(TObject*) {
  if (dbFileName.empty()) return;
  if (MessageBoxFlags(TLang.Are_you_sure_you_want_to_delete_the_image_from_the_database, TLang.Confirm,
                      MB_ICONINFORMATION | MB_YESNO) != IDYES)
    return;
  Clear();
  dbImageIsChanged = true;
}
