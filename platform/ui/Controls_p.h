#pragma once
// Private: the toolkit side of a control. Only .cpp files of platform/ui include this.
//
// Every TControl owns one TWidgetBridge, created by the concrete class with the widget that
// shows it. The bridge filters the widget's events and turns them into the control's message
// methods (MouseDown, KeyDown, WMSize ...), catching every exception on the way out so that
// none crosses into the toolkit. Custom-drawn controls get a TPaintWidget whose pixels live in
// a back buffer that the control's canvas draws on; Paint runs for the invalidated region.
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UIQt_p.h"

// The style keeps the pieces it draws (bevels, frames, arrows) in a cache under the identity
// of the palette in the drawing options. A control with colours of its own has a palette of its
// own, so equal pieces would be drawn again for every such control: this replaces the options'
// palette by an equal one (same brushes, same explicitly set roles, same colour group) shared by
// every widget drawn with it.
void ShareStylePalette(QPalette& Palette);

// A toolkit widget whose drawing options carry the shared palette of its colours.
template <class W, class Option>
class TSharedPaletteWidget : public W {
 public:
  using W::W;

 protected:
  void initStyleOption(Option* O) const override {
    W::initStyleOption(O);
    ShareStylePalette(O->palette);
  }
};

class QTabBar;
class TControlStrings;
// The tab bar widget of a tab control or tab set (nullptr for other controls).
QTabBar* TabBarOf(const TControl* Control);
// Replaces the tabs of a tab bar by the texts of a list (signals of the bar are not blocked).
void RefillTabBar(QTabBar* Bar, const TControlStrings* Tabs);

// The scroll code of a Qt slider action; false for actions without one.
bool ScrollCodeOfSliderAction(int action, TScrollCode& code);

class QScrollBar;
class QKeyEvent;
class QMouseEvent;

// Fills R top to bottom from Start (first row) to End (last row), row by row.
void FillVerticalGradient(TCanvas* Canvas, const TRect& R, TColor Start, TColor End);

// Calls f; an exception goes to the application's exception handler.
void SafeCall(TObject* Sender, const std::function<void()>& f);

// A canvas drawing on a control's back buffer (opened on demand, closed before the buffer is
// shown).
class TControlCanvas : public TCanvas {
  FENWIC_CLASS(TControlCanvas, TCanvas)
 public:
  explicit TControlCanvas(TWidgetBridge* Bridge) : FBridge(Bridge) {}
  void Close() {
    if (Device()) ReleaseDevice();
  }

 protected:
  void CreateHandle() override;

 private:
  TWidgetBridge* FBridge;
};

// The widget of custom-drawn controls (and of form client areas): shows the back buffer.
class TPaintWidget : public QWidget {
 public:
  explicit TPaintWidget(TWidgetBridge* Bridge, QWidget* Parent = nullptr);
  TWidgetBridge* Bridge;

 protected:
  void paintEvent(QPaintEvent* E) override;
};

struct TWidgetBridge : public QObject {
  TWidgetBridge(TControl* AControl, QWidget* AWidget, bool ACustomPaint);
  ~TWidgetBridge() override;

  TControl* Control;          // nullptr once the control is being destroyed
  QPointer<QWidget> Widget;   // the outer widget, placed in the parent's container
  // The widget the control is linked to in the widget-to-control table: kept when the widget
  // is deleted before the control, so that the control's entry is still found by it.
  const QWidget* Linked = nullptr;
  QWidget* Container;         // where child controls' widgets go
  QWidget* PaintTarget;       // the widget showing the back buffer (custom paint), or nullptr
  bool CustomPaint;
  bool Opaque = true;         // the back buffer covers the whole area (else cleared)
  // The back buffer covers only the visible part of the client area (BufferRect, in client
  // coordinates): very large controls inside a scroll box keep a buffer of the viewport's size.
  bool VisiblePartOnly = false;
  QRect BufferRect;           // the client rectangle the buffer holds (at (0, 0) otherwise)
  bool GeometryManaged = false;  // the parent widget lays this widget out (tab sheets)
  bool NativeClick = false;   // the widget reports clicks itself (buttons, check boxes)
  bool InPaint = false;
  bool MouseInside = false;
  bool ClickPending = false;  // left button went down on the control (csClicked)
  Integer IgnoreKeys = 0;     // re-sent key events pass through
  std::unique_ptr<TControlCanvas> Canvas;
  QImage Buffer;
  QRegion Invalid;            // client region to repaint by Paint
  bool PaintedDirect = false;  // a form painted straight onto its widget (no back buffer yet)
  // Window scroll bars of custom controls.
  QScrollBar* Bars[2] = {nullptr, nullptr};
  bool BarShown[2] = {false, false};
  bool BarDisableNoScroll[2] = {false, false};
  TScrollInfo BarInfo[2];
  bool SettingBar = false;
  std::map<Integer, int> Timers;  // window timer id -> toolkit timer id
  bool Composing = false;         // an input-method composition is in progress
  // What UpdateWidgetAppearance gave the widget last, and the font and palette the widget had
  // right after: a control's font and colours are applied several times while a form is built
  // (parent font, then each font property), and a repeated call with the same values and an
  // untouched widget is skipped instead of going through the toolkit's resolution again.
  bool AppearanceApplied = false;
  // Set while a control made without a parent has not yet given its widget a font and colours:
  // they are applied when it is placed on a parent (before its widget joins the parent's, so
  // the widget takes its font once instead of a default first and the parent's right after),
  // on any change, or when the widget is polished for showing on its own.
  bool AppearancePending = false;
  // The widget a control's widget is about to join when it is placed (only while it is placed
  // for the first time): its font is the one the widget will inherit there.
  QWidget* JoiningParent = nullptr;
  QFont AppliedFont;
  QFont WidgetFont;
  TColor AppliedColor = 0;
  TColor AppliedFontColor = 0;
  QPalette WidgetPalette;

  // Sizes the back buffer to the paint target and marks everything invalid.
  void EnsureBuffer();
  // Follows a change of the client size: marks everything invalid and resizes a back buffer
  // only while the control is on the screen. Before the first paint, or while hidden, no
  // buffer is kept (the next paint or canvas use allocates one of the then current size), so
  // building a form that sets bounds several times per control allocates nothing.
  void ResizeBuffer();
  // Runs Paint for the invalid region (the back buffer is then current).
  void PaintInvalid();
  // A form without an OnPaint handler, and a control of class DirectPaintClass (one whose
  // painting depends on its properties only), paints straight onto its widget until its
  // canvas is wanted outside a paint: the toolkit's backing store already keeps the pixels,
  // and a back buffer of the control's size would be allocated, filled and copied for nothing
  // (and painted whole where children cover most of it).
  bool CanPaintDirect() const;
  TClass DirectPaintClass = nullptr;
  void PaintDirect(QWidget* W, const QRegion& Exposed);
  // The first canvas use outside a paint of a control painted directly: the back buffer gets
  // the pixels the widget shows (a form's colour; another control paints itself into it) and
  // only what was invalidated since stays invalid, as if the buffer had been kept all along.
  void StartBufferAfterDirectPaint();
  // Shows the buffer on the widget.
  void Blit(QPainter& P, const QRect& R);
  void InvalidateClient(const QRect* R);
  // The rectangle of the client area inside the paint target (less scroll bars).
  QRect ClientQRect() const;
  // The back buffer's size for the client area: at least one pixel each way.
  QSize BufferSize() const;
  // The client rectangle the back buffer should hold: the whole client area, or with
  // VisiblePartOnly the part not clipped by the ancestors' areas (at least one pixel).
  QRect WantedBufferRect() const;
  void LayoutScrollBars();
  void InstallOn(QWidget* W);

  bool eventFilter(QObject* Obj, QEvent* E) override;
  void timerEvent(QTimerEvent* E) override;

  bool HandleMouse(QMouseEvent* E, QEvent::Type Type);
  bool HandleKey(QKeyEvent* E, bool Down);
};

// Access to the protected parts of controls for the toolkit code.
struct TControlAccess {
  static void Attach(TControl* Control, QWidget* Widget, bool CustomPaint);
  static TWidgetBridge* Bridge(const TControl* C) { return C->FBridge; }
};

// Widget of a control (nullptr when none).
inline QWidget* WidgetOf(const TControl* C) {
  TWidgetBridge* b = C ? C->Bridge() : nullptr;
  return b ? b->Widget.data() : nullptr;
}
inline QWidget* ContainerOf(const TWinControl* C) {
  TWidgetBridge* b = C ? C->Bridge() : nullptr;
  return b ? b->Container : nullptr;
}
// The control whose widget (or a child widget of it) is W.
TControl* ControlOfWidget(QWidget* W);
// The control W was attached to and still stands for (W itself, no ancestors), or nullptr.
// Only compared: the control may be gone when its widget was deleted before it.
TControl* LinkedControl(const QWidget* W);

class QDate;
class QDateTime;
// Date-times and the toolkit's (day zero is 30 December 1899). Values beyond the years 1 to
// 9999 stand for the nearest day of that range, values that are not numbers for day zero.
QDate DateOfDays(TDateTime V);
TDateTime DaysOfDate(QDate D);
QDateTime ToQDateTime(TDateTime V);
TDateTime FromQDateTime(const QDateTime& DT);

// Key and shift conversions.
Word QtKeyToVK(int QtKey, bool Keypad);
int VKToQtKey(Word VK);
TShiftState ShiftFromQt(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons);
// The toolkit's modifiers of the Shift, Ctrl and Alt keys of Shift (its mouse buttons left out).
Qt::KeyboardModifiers QtModifiers(TShiftState Shift);
// The toolkit's key, modifiers and text of a key press (VK code and shift state), as the
// keyboard reports them.
struct TQtKey {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  QString Text;
};
TQtKey QtKeyOf(Word Key, TShiftState Shift);
QFont QFontFromTFont(const TFont* Font);
// The font every form starts with (and so every control that follows its form's font).
void AssignFormDefaultFont(TFont* Font);
// Makes the forms' default font the toolkit's default once its application object exists,
// before any widget: widgets are made before their controls are placed, and are then born in
// the font nearly every control takes, instead of each one (and every widget inside it)
// changing font when placed. Windows that are not controls keep the font they had: dialogs,
// menus and tool tips get the toolkit's previous default as the font of their class.
void UseFormFontAsToolkitDefault();
QCursor CursorFromId(TCursor Id);
// Set by Forms.cpp: the exception handler of the application.
extern void (*GHandleExceptionHook)(TObject* Sender);
// Set by Menus.cpp: shows a pop-up menu at a screen point.
extern void (*GPopupMenuHook)(TPopupMenu* Menu, TPoint ScreenPos, TControl* Owner);
// Set by Forms.cpp: keys reach the form before the focused control (shortcuts, key
// preview, dialog keys); answers true when the key was consumed.
extern bool (*GFormKeyHook)(TWinControl* Control, Word& Key, TShiftState Shift, bool Down);
extern bool (*GFormCharHook)(TWinControl* Control, Char& Key);
// Set by Forms.cpp: called when a control got the focus.
extern void (*GFocusChangedHook)(TWinControl* Control);

// Image Index of an image list as a bitmap (false: none).
bool ImageListBitmap(TImageList* Images, Integer Index, TBitmap* Target);
// The same as a toolkit icon (empty when there is none), or as its one pixmap (null when
// there is none).
class QIcon;
class QPixmap;
QIcon ImageListIcon(TImageList* Images, Integer Index);
QPixmap ImageListPixmap(TImageList* Images, Integer Index);
