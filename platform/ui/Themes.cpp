/*
 * Paints header sections, check boxes and frames onto a canvas by running the application's QStyle
 * over a copy of the pixels already there. OpenThemeData turns a class name into a numeric handle
 * while the toolkit kind is selected, and the drawing and size calls look that handle up in one
 * shared table until CloseThemeData removes it. Switching the kind runs the registered handlers
 * but leaves the table alone, so handles opened earlier still draw after a switch to tskNone.
 * Owners should close and reopen their handles when notified.
 */
#include "platform/ui/Themes.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <map>

#include "platform/ui/UIQt_p.h"

namespace {
TThemeServiceKind gKind = tskNone;
// A function-local static is built on first use, so a static initialiser in another file can
// already register a handler.
std::map<Integer, std::function<void()>>& Handlers() {
  static std::map<Integer, std::function<void()>> m;
  return m;
}
Integer gNextHandler = 0;

enum ThemeClass { tcNone, tcHeader, tcButton, tcListView, tcEdit };
std::map<HTHEME, ThemeClass>& Open() {
  static std::map<HTHEME, ThemeClass> m;
  return m;
}
HTHEME gNextTheme = 0;

QRgb ToQRgbColor(TColorRef c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

void SetThemeServiceKind(TThemeServiceKind Kind) {
  if (gKind == Kind) return;
  gKind = Kind;
  // The loop runs over a copy because a handler may add or remove handlers. One removed during the
  // round is still called in that round, so what it captures must outlive it.
  auto copy = Handlers();
  for (auto& [id, h] : copy)
    if (h) h();
}

// Read by IsThemeActive and IsAppThemed alone; opening and drawing go on as before. It stays set
// until false is passed.
bool gFail = false;

TThemeServiceKind GetThemeServiceKind() { return gKind; }
void SetThemeServiceFailureForTesting(bool Fail) { gFail = Fail; }
bool IsThemeActive() {
  if (gFail) throw EOSError(u"The theme service does not answer");
  return gKind == tskToolkit;
}
bool IsAppThemed() {
  if (gFail) throw EOSError(u"The theme service does not answer");
  return gKind == tskToolkit;
}

Integer AddThemeChangedHandler(std::function<void()> Handler) {
  // Ids start at 1 and grow, so the map calls handlers in the order they were added.
  Integer id = ++gNextHandler;
  Handlers()[id] = std::move(Handler);
  return id;
}

void RemoveThemeChangedHandler(Integer Id) { Handlers().erase(Id); }

HTHEME OpenThemeData(TWinControl*, const String& ClassList) {
  if (gKind != tskToolkit) return 0;
  String n = ClassList;
  // Lowers ASCII letters only, so "Header" matches "header". The whole string is compared: a list
  // of several names matches none and gives 0.
  for (auto& ch : n) ch = static_cast<Char>(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch);
  ThemeClass tc = n == u"header" ? tcHeader : n == u"button" ? tcButton : n == u"listview" ? tcListView
                  : n == u"edit" ? tcEdit : tcNone;
  if (tc == tcNone) return 0;
  HTHEME h = ++gNextTheme;
  Open()[h] = tc;
  return h;
}

void CloseThemeData(HTHEME Theme) { Open().erase(Theme); }

bool DrawThemeBackground(HTHEME Theme, TCanvas* Canvas, int Part, int State, const TRect& Rect, const TRect* Clip) {
  auto it = Open().find(Theme);
  if (it == Open().end() || !Canvas) return false;
  TRect clip = Clip ? *Clip : Rect;
  TRect r{std::max(Rect.Left, clip.Left), std::max(Rect.Top, clip.Top), std::min(Rect.Right, clip.Right),
          std::min(Rect.Bottom, clip.Bottom)};
  Integer w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
  // A non-empty r lies inside Rect, so w and h are above zero from here on. The upper limit bounds
  // the bitmap and image allocated below.
  if (r.Right <= r.Left || r.Bottom <= r.Top || w > 16384 || h > 16384) return false;
  EnsureQtApplication();
  // The canvas pixels under the part, the part painted over them by the style, and back.
  TBitmap under(w, h, pf24bit);
  bool readable = true;
  try {
    under.Canvas()->CopyRect(TRect{0, 0, w, h}, Canvas, Rect);
  } catch (const Exception&) {
    readable = false;  // a window's canvas: the part is painted over the owner's colour
    under.Canvas()->Brush()->SetColor(clBtnFace);
    under.Canvas()->FillRect(TRect{0, 0, w, h});
  }
  (void)readable;
  QImage img(w, h, QImage::Format_RGB32);
  for (Integer y = 0; y < h; ++y) {
    const Byte* s = under.ScanLine(y);
    auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
    // A pf24bit row holds blue, green, red in that order, so pixel x = 2 is read from bytes 8, 7
    // and 6.
    for (Integer x = 0; x < w; ++x) d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
  }
  {
    // The inner block ends the painter before the image's pixels are read back below.
    QPainter p(&img);
    // The image's origin is Rect's corner, so the clip is shifted: Rect.Left 100 and r.Left 110
    // give 10.
    p.setClipRect(QRect(r.Left - Rect.Left, r.Top - Rect.Top, r.Right - r.Left, r.Bottom - r.Top));
    QStyle* style = QApplication::style();
    QRect qr(0, 0, w, h);
    switch (it->second) {
      case tcHeader: {
        QStyleOptionHeader opt;
        opt.rect = qr;
        opt.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        if (State == HIS_HOT) opt.state |= QStyle::State_MouseOver;
        if (State == HIS_PRESSED) opt.state |= QStyle::State_Sunken;
        else opt.state |= QStyle::State_Raised;
        opt.position = Part == HP_HEADERITEMLEFT ? QStyleOptionHeader::Beginning : QStyleOptionHeader::Middle;
        style->drawControl(QStyle::CE_HeaderSection, &opt, &p);
        // Pressed and hot sections differ from normal ones whatever the style does.
        if (State == HIS_PRESSED) p.fillRect(qr, QColor(0, 0, 0, 40));
        else if (State == HIS_HOT) p.fillRect(qr, QColor(255, 255, 255, 60));
        break;
      }
      case tcButton: {
        // Leaving here is harmless to the caller's canvas, which is written only after the switch.
        if (Part != BP_CHECKBOX) return false;
        QStyleOptionButton opt;
        opt.rect = qr;
        opt.state = QStyle::State_Enabled;
        if (State == CBS_CHECKEDNORMAL || State == CBS_CHECKEDHOT) opt.state |= QStyle::State_On;
        else if (State == CBS_MIXEDNORMAL || State == CBS_MIXEDHOT) opt.state |= QStyle::State_NoChange;
        else opt.state |= QStyle::State_Off;
        if (State == CBS_UNCHECKEDHOT || State == CBS_CHECKEDHOT || State == CBS_MIXEDHOT)
          opt.state |= QStyle::State_MouseOver;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p);
        break;
      }
      case tcListView: {
        QStyleOptionFrame opt;
        opt.rect = qr;
        opt.state = QStyle::State_Enabled | QStyle::State_Sunken;
        opt.lineWidth = 1;
        opt.frameShape = QFrame::StyledPanel;
        style->drawPrimitive(QStyle::PE_Frame, &opt, &p);
        break;
      }
      case tcEdit: {
        QStyleOptionFrame opt;
        opt.rect = qr;
        opt.state = QStyle::State_Enabled | QStyle::State_Sunken;
        opt.lineWidth = 1;
        style->drawPrimitive(QStyle::PE_FrameLineEdit, &opt, &p);
        break;
      }
      default:
        return false;
    }
  }
  for (Integer y = 0; y < h; ++y) {
    Byte* d = under.ScanLine(y);
    auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (Integer x = 0; x < w; ++x) {
      d[3 * x] = static_cast<Byte>(qBlue(s[x]));
      d[3 * x + 1] = static_cast<Byte>(qGreen(s[x]));
      d[3 * x + 2] = static_cast<Byte>(qRed(s[x]));
    }
  }
  Integer saved = Canvas->SaveDC();
  // The bitmap covers all of Rect, so without this clip the pixels outside Clip would be
  // overwritten too, with the button-face colour when the canvas could not be read.
  Canvas->IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
  Canvas->Draw(Rect.Left, Rect.Top, &under);
  Canvas->RestoreDC(saved);
  (void)ToQRgbColor;
  return true;
}

bool DrawThemeEdge(HTHEME Theme, TCanvas* Canvas, int, int, const TRect& Rect, Cardinal Edge, Cardinal Flags) {
  if (Open().find(Theme) == Open().end() || !Canvas) return false;
  TRect r = Rect;
  Canvas->DrawEdge(r, Edge, Flags);
  return true;
}

int GetThemeSysSize(HTHEME Theme, int) {
  if (Open().find(Theme) == Open().end()) return 0;
  EnsureQtApplication();
  // The size id is ignored: each valid handle gets the style's scroll bar extent.
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
