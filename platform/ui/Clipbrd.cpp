// The clipboard over the toolkit's clipboard.
#include "platform/ui/Clipbrd.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <map>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/UIQt_p.h"

FENWIC_IMPLEMENT_CREATABLE(TClipboard, TPersistent)

namespace {
// A static inside a function is built at its first use, so formats may be registered from the
// initialisers of other files, whatever order those run in.
std::map<String, TClipboardFormat>& Formats() {
  static std::map<String, TClipboardFormat> m;
  return m;
}
// The MIME type carries the registered name, not the number, so another program using the same
// name finds the data even if its number differs. A number without a name falls back to a type
// made from the number itself.
QString MimeOf(TClipboardFormat f) {
  for (auto& [name, id] : Formats())
    if (id == f) return "application/x-fenwic-" + ToQ(name);
  return QString("application/x-fenwic-format-%1").arg(f);
}
QClipboard* Q() {
  EnsureQtApplication();
  return QGuiApplication::clipboard();
}
}  // namespace

TClipboardFormat RegisterClipboardFormat(const String& Name) {
  auto& m = Formats();
  auto it = m.find(Name);
  if (it != m.end()) return it->second;
  // Numbers follow the order of registration: the first name gets 0xC000, the second 0xC001.
  // Entries are not removed, so the map's size gives a number not yet in use.
  TClipboardFormat id = static_cast<TClipboardFormat>(0xC000 + m.size());
  m[Name] = id;
  return id;
}

TClipboard* Clipboard() {
  static TClipboard* c = new TClipboard;
  return c;
}

void TClipboard::Open() {
  // Calls nest: only the outermost Open creates the data object, and inner ones just raise the
  // count.
  if (FOpenCount++ == 0) FPending = new QMimeData;
}

void TClipboard::Close() {
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) {
    auto* md = static_cast<QMimeData*>(FPending);
    // Cleared before the hand-over because setMimeData takes ownership; from then on the clipboard
    // may delete the object.
    FPending = nullptr;
    Q()->setMimeData(md);
  }
}

namespace {
// Runs f on the mime data being built (inside Open/Close) or on a fresh one that replaces the
// clipboard's content.
template <class F>
void Write(TClipboard* c, void*& pending, F f) {
  if (pending) {
    f(static_cast<QMimeData*>(pending));
    return;
  }
  auto* md = new QMimeData;
  f(md);
  Q()->setMimeData(md);
}
}  // namespace

String TClipboard::AsText() const { return FromQ(Q()->text()); }

void TClipboard::SetAsText(const String& V) {
  Write(this, FPending, [&](QMimeData* md) { md->setText(ToQ(V)); });
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  // Reads what the clipboard holds now. Writes still collected between Open and Close don't show
  // here until the last Close.
  const QMimeData* md = Q()->mimeData();
  if (!md) return false;
  switch (Format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return md->hasText();
    case CF_BITMAP:
    case CF_PICTURE: return md->hasImage();
    default: return md->hasFormat(MimeOf(Format));
  }
}

void TClipboard::Clear() { Q()->clear(); }

TBytes TClipboard::GetAsBytes(TClipboardFormat Format) const {
  const QMimeData* md = Q()->mimeData();
  if (!md) return {};
  QByteArray a = md->data(MimeOf(Format));
  return TBytes(a.begin(), a.end());
}

void TClipboard::SetAsBytes(TClipboardFormat Format, const TBytes& Data) {
  QByteArray a(reinterpret_cast<const char*>(Data.data()), static_cast<qsizetype>(Data.size()));
  Write(this, FPending, [&](QMimeData* md) { md->setData(MimeOf(Format), a); });
}

void TClipboard::Assign(const TObject* Source) {
  // A picture is replaced by the graphic inside it; with no graphic to be had, the base class
  // decides about the source.
  const TGraphic* g = nullptr;
  if (auto* p = dynamic_cast<const TPicture*>(Source)) g = p->Graphic();
  else g = dynamic_cast<const TGraphic*>(Source);
  if (!g) {
    TPersistent::Assign(Source);
    return;
  }
  TBitmap bmp;
  bmp.Assign(g);
  QImage img = bmp.Image().Image;
  Write(this, FPending, [&](QMimeData* md) { md->setImageData(img); });
}

bool TClipboard::GetPicture(TPersistent* Dest) const {
  const QMimeData* md = Q()->mimeData();
  if (!md || !md->hasImage()) return false;
  // Four bytes per pixel, the row layout of the pf32bit bitmap below, so each row can be copied
  // whole: 10 pixels are 40 bytes.
  QImage img = qvariant_cast<QImage>(md->imageData()).convertToFormat(QImage::Format_ARGB32);
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(bmp.ScanLine(y), img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
  if (auto* p = dynamic_cast<TPicture*>(Dest)) p->Assign(&bmp);
  else if (auto* b = dynamic_cast<TBitmap*>(Dest)) b->Assign(&bmp);
  else return false;
  return true;
}
