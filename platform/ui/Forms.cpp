// TApplication, TScreen, TCustomForm and the scrolling containers.
#include "fenwic_build_paths.h"
#include "platform/ui/Forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QIcon>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/SysCommand_p.h"
#include "platform/ui/WindowPlacement_p.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

void HandleExceptionHook(TObject* Sender) {
  if (Application) Application->HandleException(Sender);
}

QWidget* ActiveWindowHook() {
  if (Screen && Screen->ActiveForm()) {
    QWidget* w = WidgetOf(Screen->ActiveForm());
    if (w && w->isVisible()) return w;
  }
  return QApplication::activeWindow();
}

String TitleHook() { return Application ? Application->Title() : String(); }

bool FormKeyHook(TWinControl* Control, Word& Key, TShiftState Shift, bool Down);
bool FormCharHook(TWinControl* Control, Char& Key);
bool OpenMenuBarOf(TCustomForm* Form);
void FocusChangedHook(TWinControl* Control);

// Creates the two process objects before main runs.
struct TGlobalsInit {
  TGlobalsInit() {
    GHandleExceptionHook = HandleExceptionHook;
    GActiveWindowHook = ActiveWindowHook;
    GApplicationTitleHook = TitleHook;
    GFormKeyHook = FormKeyHook;
    GFormCharHook = FormCharHook;
    GFocusChangedHook = FocusChangedHook;
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
} GGlobalsInit;

// The dialog-code bit a key needs for the focused control to receive it itself.
Integer DlgMaskOfKey(Word Key) {
  switch (Key) {
    case VK_TAB: return DLGC_WANTTAB;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return DLGC_WANTARROWS;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: return DLGC_WANTALLKEYS;
    default: return 0;
  }
}

// The nearest form around the control that is a window of its own or draws its own frame
// inside another control (the control itself when it is such a form).
TCustomForm* WindowFormOf(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (auto* f = ObjectAs<TCustomForm>(c))
      if (!f->Parent() || f->DrawsOwnFrame()) return f;
  return nullptr;
}

// The form whose KeyPreview sees the control's keys: the nearest window form when it previews,
// else the top-level form when it does.
TCustomForm* PreviewFormOf(TWinControl* Control, TCustomForm* Top) {
  TCustomForm* inner = WindowFormOf(Control);
  for (TCustomForm* f : {inner, Top})
    if (f && f != Control && f->KeyPreview()) return f;
  return nullptr;
}

bool FormKeyHook(TWinControl* Control, Word& Key, TShiftState Shift, bool Down) {
  TCustomForm* form = GetParentForm(Control);
  if (!form) return false;
  THandle32 h = Control->Handle();
  if (Down) {
    // Menu shortcuts and OnShortCut first: of a form inside the window, then of the window.
    TCustomForm* inner = WindowFormOf(Control);
    if (inner && inner != form) {
      if (inner->IsShortCut(Key, Shift)) return true;
      if (TObject::FromHandle(h) != Control) return true;
    }
    if (form->IsShortCut(Key, Shift)) return true;
    if (TObject::FromHandle(h) != Control) return true;
    // A floating tool window answers its owner's shortcuts as well (the commands of the window
    // it belongs to work while the keyboard is in it).
    if (TCustomForm* owner = ToolWindowOwnerOf(form); owner && owner->IsShortCut(Key, Shift)) return true;
    if (TObject::FromHandle(h) != Control) return true;
    if (Control->CMChildKey(Key, Shift, Control)) return true;
    if (Key == 0) return true;
    Integer mask = DlgMaskOfKey(Key);
    if (mask != 0 && (Control->WMGetDlgCode() & (mask | DLGC_WANTALLKEYS)) == 0) {
      if (form->CMDialogKey(Key, Shift)) return true;
    } else if (mask == DLGC_WANTALLKEYS && (Control->WMGetDlgCode() & DLGC_WANTALLKEYS) == 0) {
      if (form->CMDialogKey(Key, Shift)) return true;
    }
    if (TObject::FromHandle(h) != Control) return true;
    if (TCustomForm* preview = PreviewFormOf(Control, form)) {
      preview->KeyDown(Key, Shift);
      if (Key == 0) return true;
    }
    // F10 that nothing took opens the window's menu bar at its first menu, as Alt pressed
    // alone walks into it.
    if (Key == VK_F10 && Shift.Empty() && OpenMenuBarOf(form)) return true;
  } else {
    if (TCustomForm* preview = PreviewFormOf(Control, form)) {
      preview->KeyUp(Key, Shift);
      if (Key == 0) return true;
    }
  }
  return false;
}

bool FormCharHook(TWinControl* Control, Char& Key) {
  TCustomForm* form = GetParentForm(Control);
  if (!form) return false;
  TCustomForm* preview = PreviewFormOf(Control, form);
  if (!preview) return false;
  preview->KeyPress(Key);
  return Key == 0;
}

void FocusChangedHook(TWinControl* Control) {
  TCustomForm* form = GetParentForm(Control);
  if (form && form != Control) form->SetFocusedControl(Control);
  if (Screen) Screen->SetActiveControl(Control);
}

String ExePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return u"";
  buf[n] = 0;
  return Utf8ToString(buf);
}

// Custom cursors registered with the screen, by handle.
std::map<Integer, QCursor>& CursorHandles() {
  static std::map<Integer, QCursor> m;
  return m;
}

}  // namespace

QCursor CustomCursorFromHandle(Integer handle) {
  auto it = CursorHandles().find(handle);
  return it == CursorHandles().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

TCustomForm* GetParentForm(const TControl* Control, bool TopForm) {
  const TControl* c = Control;
  TCustomForm* found = nullptr;
  while (c) {
    if (auto* f = ObjectAs<TCustomForm>(const_cast<TControl*>(c))) {
      found = f;
      if (!TopForm) return f;
    }
    c = c->Parent();
  }
  return found;
}

void CheckCanFocus(TWinControl* Control) {
  if (!Control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
}

// ---------------------------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------------------------

namespace {
QTimer* GHintTimer = nullptr;
THandle32 GHintControl = 0;

String ShortHint(const String& hint) {
  auto p = hint.find(u'|');
  return p == String::npos ? hint : hint.substr(0, p);
}
String LongHint(const String& hint) {
  auto p = hint.find(u'|');
  return p == String::npos ? hint : hint.substr(p + 1);
}
}  // namespace

void HintMouseEnter(TControl* c) {
  if (!Application) return;
  Application->SetHint(LongHint(c->Hint()));
  if (!Application->ShowHint() || !c->ShowHint() || c->Hint().empty()) return;
  if (!GHintTimer) {
    GHintTimer = new QTimer;
    GHintTimer->setSingleShot(true);
    QObject::connect(GHintTimer, &QTimer::timeout, [] {
      auto* ctl = ObjectAs<TControl>(TObject::FromHandle(GHintControl));
      if (ctl && Application) SafeCall(ctl, [&] { Application->ActivateHint(Mouse_CursorPos()); });
    });
  }
  GHintControl = c->Handle();
  GHintTimer->start(Application->HintPause());
}

void HintMouseLeave(TControl* c) {
  if (GHintTimer) GHintTimer->stop();
  if (Application && GHintControl == c->Handle()) {
    Application->HideHint();
    GHintControl = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------------


TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { EnsureQtApplication(); }

void TApplication::CreateForm(TClass FormClass, TCustomForm** Reference) {
  if (!FormClass || !FormClass->Factory) throw EInvalidOperation("Cannot create a form of this class");
  auto* form = ObjectAs<TCustomForm>(FormClass->Factory(this));
  if (!form) throw EInvalidCast("The class is not a form");
  if (Reference) *Reference = form;
  FormCreated(form);
}

void TApplication::FormCreated(TCustomForm* Form) {
  if (!FMainForm) FMainForm = Form;
}

void TApplication::Run() {
  EnsureQtApplication();
  if (FMainForm && FShowMainForm) {
    try {
      FMainForm->Show();
    } catch (...) {
      HandleException(this);
    }
  }
  while (!FTerminated) {
    HandleMessage();
    if (FMainForm == nullptr && !FTerminated) break;
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  WakeUp();
}

void TApplication::WakeUp() {
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::ProcessMessages() {
  EnsureQtApplication();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() {
  EnsureQtApplication();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  if (OnIdle) {
    bool done = true;
    SafeCall(this, [&] { OnIdle(this, done); });
  }
}

void TApplication::QueueCall(std::function<void()> Call) {
  EnsureQtApplication();
  QTimer::singleShot(0, qApp, [this, Call = std::move(Call)] { SafeCall(this, Call); });
}

void TApplication::QueueCallFromThread(std::function<void()> Call) {
  // A queued invocation is posted to the application object's thread, whichever thread
  // posts it (a zero timer would need an event loop in the posting thread).
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [this, Call = std::move(Call)] { SafeCall(this, Call); }, Qt::QueuedConnection);
}

void TApplication::Minimize() {
  TOwnWindowStateChange own;
  if (QWidget* w = WidgetOf(FMainForm)) w->showMinimized();
}

void TApplication::Restore() {
  TOwnWindowStateChange own;
  if (QWidget* w = WidgetOf(FMainForm)) w->showNormal();
}

void TApplication::BringToFront() {
  if (QWidget* w = WidgetOf(FMainForm)) {
    RaiseWindow(w);
    ActivateWindow(w);
  }
}

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const Exception& e) {
    HandleException(Sender, e);
  } catch (const std::exception& e) {
    HandleException(Sender, Exception(std::string_view(e.what())));
  } catch (...) {
    HandleException(Sender, Exception("Unknown exception"));
  }
}

void TApplication::HandleException(TObject* Sender, const Exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  try {
    if (OnException) OnException(Sender, E);
    else ShowException(E);
  } catch (...) {
    // The handler itself failed: nothing may leave the event loop.
  }
}

void TApplication::ShowException(const Exception& E) {
  String msg = E.Message();
  if (!msg.empty() && msg.back() > u'.') msg += u'.';
  MessageBox(msg, Title(), MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, Integer Flags) {
  return MessageBoxFlags(Text, Caption, Flags);
}

String TApplication::Title() const {
  if (FTitleSet) return FTitle;
  String exe = ExeName();
  auto slash = exe.rfind(u'/');
  String name = slash == String::npos ? exe : exe.substr(slash + 1);
  auto dot = name.rfind(u'.');
  if (dot != String::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

String TApplication::ExeName() const { return ExePath(); }

// A window icon made of a bitmap (empty bitmap: no icon). A transparent bitmap drops its
// transparent colour (by default the bottom-left pixel).
static QIcon WindowIconOf(TBitmap* Bmp) {
  if (!Bmp || Bmp->Empty()) return QIcon();
  QImage img = Bmp->Image().Image.convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return QIcon();
  if (Bmp->Transparent()) {
    QRgb key = Bmp->TransparentColor() == clDefault || Bmp->TransparentMode() == tmAuto
                   ? img.pixel(0, img.height() - 1)
                   : (ToQColor(Bmp->TransparentColor()).rgb() | 0xFF000000u);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) | 0xFF000000u) == (key | 0xFF000000u)) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  return QIcon(QPixmap::fromImage(img));
}

TBitmap* TApplication::Icon() const {
  if (!FIcon) {
    FIcon = std::make_unique<TBitmap>();
    // Windows without an icon of their own show the application's.
    FIcon->OnChange = [this](TObject*) {
      if (qApp) QApplication::setWindowIcon(WindowIconOf(FIcon.get()));
      for (Integer i = 0; Screen && i < Screen->FormCount(); ++i) Screen->Forms(i)->UpdateWindowIcon();
    };
  }
  return FIcon.get();
}

void TApplication::SetShowHint(bool V) {
  FShowHint = V;
  if (!V) HideHint();
}

void TApplication::SetHint(const String& V) {
  if (FHint == V) return;
  FHint = V;
  if (OnHint) SafeCall(this, [&] { OnHint(this); });
}

THintWindow* TApplication::CreateHintWindow() {
  if (HintWindowClass) return HintWindowClass(this);
  return new THintWindow(this);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  auto* ctl = ObjectAs<TControl>(TObject::FromHandle(GHintControl));
  if (!ctl) return;
  THintInfo info;
  info.HintControl = ctl;
  info.HintPos = Point(CursorPos.X, CursorPos.Y + 20);
  info.HintMaxWidth = Screen ? Screen->Width() : 800;
  info.HintColor = FHintColor;
  info.CursorPos = ctl->ScreenToClient(CursorPos);
  info.HideTimeout = FHintHidePause;
  info.HintStr = ShortHint(ctl->Hint());
  bool canShow = true;
  ctl->CMHintShow(info.HintStr, canShow);
  bool cancel = !canShow;
  if (OnShowHint) {
    bool show = !cancel;
    OnShowHint(info.HintStr, show, info);
    cancel = !show;
  }
  if (cancel || info.HintStr.empty()) return;
  if (!FHintWindow) FHintWindow = CreateHintWindow();
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr);
  r = Bounds(info.HintPos.X, info.HintPos.Y, r.Width(), r.Height());
  FHintWindow->ActivateHint(r, info.HintStr);
  FHintControl = ctl;
  if (info.HideTimeout > 0) {
    THandle32 hw = FHintWindow->Handle();
    QTimer::singleShot(info.HideTimeout, qApp, [hw] {
      if (auto* w = ObjectAs<THintWindow>(TObject::FromHandle(hw))) w->ReleaseHandle();
    });
  }
}

void TApplication::CancelHint() {
  if (GHintTimer) GHintTimer->stop();
  HideHint();
}

void TApplication::HideHint() {
  if (FHintWindow) FHintWindow->ReleaseHandle();
  FHintControl = nullptr;
}

void TApplication::DoApplicationActivate(bool Active) {
  FActive = Active;
  if (Active && OnActivate) OnActivate(this);
  if (!Active && OnDeactivate) OnDeactivate(this);
}

// ---------------------------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TScreen, TComponent)

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  FHintFont = std::make_unique<TFont>();
  FMenuFont = std::make_unique<TFont>();
  FIconFont = std::make_unique<TFont>();
}

TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(Integer Index) const {
  if (Index < 0 || Index >= FormCount()) ListIndexError(Index);
  return FForms[static_cast<std::size_t>(Index)];
}

TCustomForm* TScreen::ActiveForm() const { return FActiveForm; }

TWinControl* TScreen::ActiveControl() const { return FActiveControl; }

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
  if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* Form) {
  if (FActiveForm == Form) return;
  FActiveForm = Form;
  if (Form) {
    // The most recently active form comes first.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    FForms.insert(FForms.begin(), Form);
  }
  if (OnActiveFormChange) SafeCall(this, [&] { OnActiveFormChange(this); });
}

void TScreen::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  if (OnActiveControlChange) SafeCall(this, [&] { OnActiveControlChange(this); });
}

void TScreen::SetCursor(TCursor V) {
  EnsureQtApplication();
  if (FCursor == V) return;
  if (FCursor != crDefault) QApplication::restoreOverrideCursor();
  FCursor = V;
  if (V != crDefault) QApplication::setOverrideCursor(CursorFromId(V));
}

void TScreen::SetCursors(TCursor Id, Integer CursorHandle) { FCursors[Id] = CursorHandle; }

Integer TScreen::Cursors(TCursor Id) const {
  auto it = FCursors.find(Id);
  return it == FCursors.end() ? 0 : it->second;
}

Integer TScreen::LoadCursorFromFile(const String& FileName, Integer HotX, Integer HotY) {
  EnsureQtApplication();
  QPixmap pm(ToQ(FileName));
  if (pm.isNull()) return 0;
  if (HotX < 0 || HotX >= pm.width()) HotX = pm.width() / 2;
  if (HotY < 0 || HotY >= pm.height()) HotY = pm.height() / 2;
  static Integer next = 5000;
  Integer handle = ++next;
  CursorHandles()[handle] = QCursor(pm, HotX, HotY);
  return handle;
}

static Integer LoadCursorPicture(const String& Name);

Integer TScreen::LoadCursorFromResource(const String& Name) {
  EnsureQtApplication();
  // The cursor pictures are installed files that do not change while the program runs: each
  // name is looked up and decoded once, and every later request gets the same handle (controls
  // register their cursors on every construction; without this each one added a new image).
  static std::map<String, Integer> loaded;
  if (auto it = loaded.find(Name); it != loaded.end()) return it->second;
  Integer& result = loaded[Name];
  result = LoadCursorPicture(Name);
  return result;
}

static Integer LoadCursorPicture(const String& Name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> dirs;
  String exe = ExePath();
  if (!exe.empty()) dirs.push_back(fs::path(StringToUtf8(exe)).parent_path() / "resources" / "cursors");
#ifdef FENWIC_SOURCE_DIR
  dirs.push_back(fs::path(FENWIC_SOURCE_DIR) / "resources" / "cursors");
#endif
  std::string base = StringToUtf8(Name);
  std::string lower = base;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const fs::path& d : dirs) {
    for (const std::string& n : {base, lower}) {
      for (const char* ext : {".png", ".cur", ".bmp"}) {
        fs::path p = d / (n + ext);
        std::error_code ec;
        if (!fs::exists(p, ec)) continue;
        QPixmap pm(QString::fromStdString(p.string()));
        if (pm.isNull()) continue;
        // The hot spot is the centre unless a "<name>.hotspot" file gives "x y".
        int hx = pm.width() / 2, hy = pm.height() / 2;
        fs::path hs = d / (n + ".hotspot");
        if (fs::exists(hs, ec)) {
          FILE* f = fopen(hs.string().c_str(), "r");
          if (f) {
            int x = 0, y = 0;
            if (fscanf(f, "%d %d", &x, &y) == 2 && x >= 0 && y >= 0 && x < pm.width() && y < pm.height()) {
              hx = x;
              hy = y;
            }
            fclose(f);
          }
        }
        static Integer next = 1000;
        Integer handle = ++next;
        CursorHandles()[handle] = QCursor(pm, hx, hy);
        return handle;
      }
    }
  }
  return 0;
}

TStrings* TScreen::Fonts() const {
  if (!FFonts) {
    EnsureQtApplication();
    FFonts = std::make_unique<TStringList>();
    QStringList fams = QFontDatabase::families();
    fams.sort(Qt::CaseInsensitive);
    for (const QString& f : fams) FFonts->Add(FromQ(f));
  }
  return FFonts.get();
}

namespace {
QScreen* PrimaryScreen() {
  EnsureQtApplication();
  return QGuiApplication::primaryScreen();
}
}  // namespace

namespace {
Integer GTestScreenWidth = 0, GTestScreenHeight = 0;
}  // namespace

void SetScreenSizeForTesting(Integer Width, Integer Height) {
  GTestScreenWidth = Width;
  GTestScreenHeight = Height;
}

Integer TScreen::Width() const {
  if (GTestScreenWidth > 0) return GTestScreenWidth;
  QScreen* s = PrimaryScreen();
  return s ? s->geometry().width() : 1024;
}

Integer TScreen::Height() const {
  if (GTestScreenHeight > 0) return GTestScreenHeight;
  QScreen* s = PrimaryScreen();
  return s ? s->geometry().height() : 768;
}

Integer TScreen::PixelsPerInch() const { return ScreenPixelsPerInch; }

TRect TScreen::WorkAreaRect() const {
  QScreen* s = PrimaryScreen();
  if (!s) return Rect(0, 0, 1024, 768);
  QRect r = s->availableGeometry();
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TRect TScreen::DesktopRect() const {
  QScreen* s = PrimaryScreen();
  if (!s) return Rect(0, 0, 1024, 768);
  QRect r = s->virtualGeometry();
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// ---------------------------------------------------------------------------------------------
// Scrolling containers
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TControlScrollBar, TPersistent)

TControlScrollBar::TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind)
    : FControl(Control), FKind(Kind) {}

namespace {
QScrollArea* ScrollAreaOf(const TScrollingWinControl* c) {
  return qobject_cast<QScrollArea*>(WidgetOf(c));
}
}  // namespace

Integer TControlScrollBar::Position() const {
  QScrollArea* a = ScrollAreaOf(FControl);
  if (!a) return 0;
  return FKind == sbHorizontal ? a->horizontalScrollBar()->value() : a->verticalScrollBar()->value();
}

void TControlScrollBar::SetPosition(Integer V) {
  QScrollArea* a = ScrollAreaOf(FControl);
  if (!a) return;
  (FKind == sbHorizontal ? a->horizontalScrollBar() : a->verticalScrollBar())->setValue(V);
}

void TControlScrollBar::SetRange(Integer V) {
  FRange = std::max(0, V);
  FControl->UpdateScrollRanges();
}

void TControlScrollBar::SetVisible(bool V) {
  FVisible = V;
  if (QScrollArea* a = ScrollAreaOf(FControl)) {
    auto policy = V ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (FKind == sbHorizontal) a->setHorizontalScrollBarPolicy(policy);
    else a->setVerticalScrollBarPolicy(policy);
  }
}

void TControlScrollBar::SetMargin(Integer V) {
  FMargin = std::max(0, V);
  FControl->UpdateScrollRanges();
}

bool TControlScrollBar::IsScrollBarVisible() const {
  QScrollArea* a = ScrollAreaOf(FControl);
  if (!a) return false;
  return FKind == sbHorizontal ? a->horizontalScrollBar()->isVisible() : a->verticalScrollBar()->isVisible();
}

FENWIC_IMPLEMENT_CREATABLE(TScrollingWinControl, TWinControl)

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
  FHorzScrollBar = std::make_unique<TControlScrollBar>(this, sbHorizontal);
  FVertScrollBar = std::make_unique<TControlScrollBar>(this, sbVertical);
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool V) {
  FAutoScroll = V;
  UpdateScrollRanges();
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  QScrollArea* a = ScrollAreaOf(this);
  QWidget* w = WidgetOf(AControl);
  if (a && w) a->ensureWidgetVisible(w, 0, 0);
}

void TScrollingWinControl::UpdateScrollRanges() {
  QScrollArea* a = ScrollAreaOf(this);
  if (!a || !a->widget()) return;
  Integer w = FHorzScrollBar->Range(), h = FVertScrollBar->Range();
  if (FAutoScroll) {
    for (TControl* c : FControls) {
      if (!c->Visible() || c->Align() != alNone) continue;
      w = std::max(w, c->Left() + c->Width() + FHorzScrollBar->Margin());
      h = std::max(h, c->Top() + c->Height() + FVertScrollBar->Margin());
    }
  }
  QSize viewport = a->viewport()->size();
  a->widget()->resize(std::max(w, viewport.width()), std::max(h, viewport.height()));
}

void TScrollingWinControl::ControlBoundsChanged(TControl* Child) {
  TWinControl::ControlBoundsChanged(Child);
  if (FAutoScroll && !IsDestroying()) UpdateScrollRanges();
}

void TScrollingWinControl::ControlListChanged(TControl* Child, bool Inserted) {
  TWinControl::ControlListChanged(Child, Inserted);
  if (FAutoScroll && !IsDestroying()) UpdateScrollRanges();
}

void TScrollingWinControl::ControlVisibleChanged(TControl* Child) {
  TWinControl::ControlVisibleChanged(Child);
  if (FAutoScroll && !IsDestroying()) UpdateScrollRanges();
}

FENWIC_IMPLEMENT_CREATABLE(TScrollBox, TScrollingWinControl)

namespace {
class TScrollAreaWidget : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  TScrollingWinControl* Owner = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    if (Owner && !Owner->IsDestroying()) Owner->UpdateScrollRanges();
  }
};
}  // namespace

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  EnsureQtApplication();
  auto* area = new TScrollAreaWidget;
  area->Owner = this;
  auto* content = new QWidget;
  area->setWidget(content);
  area->setWidgetResizable(false);
  area->setFrameShape(QFrame::StyledPanel);
  TControlAccess::Attach(this, area, false);
  FBridge->Container = content;
  FBridge->InstallOn(content);
  FControlStyle.Include(csAcceptsControls);
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle V) {
  FBorderStyle = V;
  if (auto* a = qobject_cast<QScrollArea*>(WidgetOf(this)))
    a->setFrameShape(V == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// ---------------------------------------------------------------------------------------------
// TCustomForm
// ---------------------------------------------------------------------------------------------

struct TFormWindow {
  QWidget* Outer = nullptr;
  QMenuBar* MenuBar = nullptr;
  TPaintWidget* Client = nullptr;
};

// What the form's outer widget needs of the form's private state: the mouse on a frame the
// form draws itself, and the tool-window state.
struct TFormAccess {
  static void FrameMouse(TCustomForm* F, QWidget* Outer, QMouseEvent* E);
  static void ApplyToolWindowState(TCustomForm* F) { F->ApplyToolWindowState(); }
  static QMenuBar* MenuBar(TCustomForm* F) { return F->FWindow ? F->FWindow->MenuBar : nullptr; }
};

namespace {
bool OpenMenuBarOf(TCustomForm* Form) {
  QMenuBar* bar = Form && Form->Menu() ? TFormAccess::MenuBar(Form) : nullptr;
  if (!bar || !bar->isVisible()) return false;
  for (QAction* a : bar->actions())
    if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
      bar->setActiveAction(a);
      return true;
    }
  return false;
}
}  // namespace

namespace {

// The window of a form (a top-level window, or a child widget while the form is placed inside
// another control). It paints the frame of a form that draws its own, takes the mouse on that
// frame, and tells the form when another window's modal loop blocks and releases it.
class TFormOuterWidget : public QWidget {
 public:
  TFormOuterWidget() : QWidget(nullptr, Qt::Window) {}
  THandle32 Form = 0;

  TCustomForm* FormObject() const {
    auto* f = ObjectAs<TCustomForm>(TObject::FromHandle(Form));
    return f && !f->IsDestroying() ? f : nullptr;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    TCustomForm* f = FormObject();
    if (!f || !f->DrawsOwnFrame()) return;
    QPainter p(this);
    TCanvas canvas;
    canvas.SetDevice(CreatePainterDevice(&p, ScreenPixelsPerInch, ScreenPixelsPerInch, {width(), height()}));
    SafeCall(f, [&] { f->WMNCPaint(&canvas); });
    canvas.ReleaseDevice();
  }

  // Installed on the widget itself after the form's event bridge, so it sees events first.
  bool eventFilter(QObject* Obj, QEvent* E) override {
    if (Obj != this) return false;
    TCustomForm* f = FormObject();
    if (!f) return false;
    switch (E->type()) {
      case QEvent::WindowBlocked:
      case QEvent::WindowUnblocked:
        if (isWindow()) {
          const bool enabled = E->type() == QEvent::WindowUnblocked;
          SafeCall(f, [&] { f->WMEnable(enabled); });
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        if (!f->DrawsOwnFrame()) return false;
        if (f->Enabled()) TFormAccess::FrameMouse(f, this, static_cast<QMouseEvent*>(E));
        return true;
      default:
        return false;
    }
  }
};

// The caption of a form that draws its own frame shows whether the focus is inside the form:
// the frames around the old and the new focus widget are painted again.
void WatchFocusForFrames() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
    for (QWidget* w : {old, now})
      for (; w; w = w->parentWidget())
        if (auto* outer = dynamic_cast<TFormOuterWidget*>(w))
          if (!outer->isWindow()) outer->update();
  });
}

bool FocusInside(const QWidget* W) {
  QWidget* focus = QApplication::focusWidget();
  return focus && W && (focus == W || W->isAncestorOf(focus));
}

TCursor FrameCursor(Integer Hit) {
  switch (Hit) {
    case HTLEFT: case HTRIGHT: return crSizeWE;
    case HTTOP: case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return crSizeNWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
  }
}

}  // namespace

void TFormAccess::FrameMouse(TCustomForm* F, QWidget* Outer, QMouseEvent* E) {
  const QPoint local = E->position().toPoint();
  const QPoint global = E->globalPosition().toPoint();
  THandle32 h = F->Handle();
  SafeCall(F, [&] {
    switch (E->type()) {
      case QEvent::MouseButtonPress: {
        if (E->button() != Qt::LeftButton) return;
        const Integer hit = F->WMNCHitTest(local.x(), local.y());
        if (hit == HTNOWHERE || hit == HTCLIENT || hit == HTBORDER) return;
        // A press on the frame brings the focus into the form, as activating a window does.
        if (!FocusInside(Outer)) {
          TWinControl* target = F->ActiveControl() && F->ActiveControl()->CanFocus() ? F->ActiveControl() : nullptr;
          if (!target) target = F->FindNextControl(nullptr, true, true, false);
          if (target)
            if (QWidget* w = WidgetOf(target)) w->setFocus(Qt::MouseFocusReason);
          if (TObject::FromHandle(h) != F) return;
          Outer->update();
        }
        F->FFrameDrag = hit;
        F->FFrameDragStart = Point(global.x(), global.y());
        F->FFrameDragBounds = Bounds(F->Left(), F->Top(), F->Width(), F->Height());
        F->FFrameDragMoved = false;
        return;
      }
      case QEvent::MouseMove: {
        const Integer drag = F->FFrameDrag;
        if (drag == HTNOWHERE) {
          const TCursor c = FrameCursor(F->WMNCHitTest(local.x(), local.y()));
          if (c == crDefault) Outer->unsetCursor();
          else Outer->setCursor(CursorFromId(c));
          return;
        }
        const Integer dx = global.x() - F->FFrameDragStart.X, dy = global.y() - F->FFrameDragStart.Y;
        const TRect b = F->FFrameDragBounds;
        Integer l = b.Left, t = b.Top, r = b.Right, btm = b.Bottom;
        // The smallest size: the frame and a little of the caption, or the constraints.
        const TRect m = F->FrameMargins();
        Integer minW = std::max<Integer>(m.Left + m.Right + 96, F->Constraints()->MinWidth());
        Integer minH = std::max<Integer>(m.Top + m.Bottom, F->Constraints()->MinHeight());
        const Integer maxW = F->Constraints()->MaxWidth() > 0 ? std::max(minW, F->Constraints()->MaxWidth()) : 0;
        const Integer maxH = F->Constraints()->MaxHeight() > 0 ? std::max(minH, F->Constraints()->MaxHeight()) : 0;
        auto clampSize = [](Integer v, Integer lo, Integer hi) { return std::max(lo, hi > 0 ? std::min(v, hi) : v); };
        if (drag == HTCAPTION) {
          l += dx;
          t += dy;
          r += dx;
          btm += dy;
        } else {
          if (drag == HTLEFT || drag == HTTOPLEFT || drag == HTBOTTOMLEFT) l = r - clampSize(r - (l + dx), minW, maxW);
          if (drag == HTRIGHT || drag == HTTOPRIGHT || drag == HTBOTTOMRIGHT) r = l + clampSize(r + dx - l, minW, maxW);
          if (drag == HTTOP || drag == HTTOPLEFT || drag == HTTOPRIGHT) t = btm - clampSize(btm - (t + dy), minH, maxH);
          if (drag == HTBOTTOM || drag == HTBOTTOMLEFT || drag == HTBOTTOMRIGHT) btm = t + clampSize(btm + dy - t, minH, maxH);
        }
        if (l == F->Left() && t == F->Top() && r - l == F->Width() && btm - t == F->Height()) return;
        F->SetBounds(l, t, r - l, btm - t);
        if (TObject::FromHandle(h) != F) return;
        F->FFrameDragMoved = F->Left() != b.Left || F->Top() != b.Top || F->Width() != b.Width() ||
                             F->Height() != b.Height() || F->FFrameDragMoved;
        return;
      }
      case QEvent::MouseButtonRelease: {
        if (E->button() != Qt::LeftButton || F->FFrameDrag == HTNOWHERE) return;
        const bool moved = F->FFrameDragMoved;
        F->FFrameDrag = HTNOWHERE;
        F->FFrameDragMoved = false;
        if (moved) F->WMExitSizeMove();
        return;
      }
      default:
        return;
    }
  });
}


namespace {
void BroadcastActivateApp(TWinControl* c, bool active) {
  c->WMActivateApp(active);
  for (Integer i = 0; i < c->ControlCount(); ++i)
    if (auto* w = ObjectAs<TWinControl>(c->Controls(i))) BroadcastActivateApp(w, active);
}

// The application's activation reaches the application and every window control.
void WatchApplicationState() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
    bool active = state == Qt::ApplicationActive;
    if (!Application || Application->Active() == active) return;
    SafeCall(Application, [&] {
      Application->DoApplicationActivate(active);
      for (Integer i = 0; Screen && i < Screen->FormCount(); ++i) BroadcastActivateApp(Screen->Forms(i), active);
    });
  });
}
}  // namespace

void AssignFormDefaultFont(TFont* Font) {
  Font->SetName(u"Tahoma");
  Font->SetHeight(-11);
}

void UseFormFontAsToolkitDefault() {
  const QFont previous[] = {QApplication::font("QDialog"), QApplication::font("QMenu"), QApplication::font("QTipLabel")};
  TFont form;
  AssignFormDefaultFont(&form);
  // Through the base class: the application's own setter would drop the fonts the platform
  // gave to widget classes.
  QGuiApplication::setFont(QFontFromTFont(&form));
  QApplication::setFont(previous[0], "QDialog");
  QApplication::setFont(previous[1], "QMenu");
  QApplication::setFont(previous[2], "QTipLabel");
}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  EnsureQtApplication();
  WatchApplicationState();
  FFormState.Include(fsCreating);
  FVisible = false;
  FParentFont = false;
  FColor = clBtnFace;
  FControlStyle.Include(csAcceptsControls);
  WatchFocusForFrames();
  FWindow = new TFormWindow;
  auto* outer = new TFormOuterWidget;
  outer->Form = Handle();
  outer->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* client = new TPaintWidget(nullptr, outer);
  FWindow->Outer = outer;
  FWindow->Client = client;
  TControlAccess::Attach(this, outer, false);
  outer->installEventFilter(outer);
  FBridge->CustomPaint = true;
  FBridge->PaintTarget = client;
  FBridge->Container = client;
  FBridge->Canvas = std::make_unique<TControlCanvas>(FBridge);
  FBridge->InstallOn(client);
  client->Bridge = FBridge;
  // The client widget covers its whole area with the form's colour, so the toolkit need not
  // fill the window's background under it first.
  client->setAttribute(Qt::WA_OpaquePaintEvent, true);
  client->setFocusPolicy(Qt::NoFocus);
  outer->setFocusPolicy(Qt::NoFocus);
  AssignFormDefaultFont(FFont.get());
  FParentFont = false;
  // An application icon set before the toolkit started reaches the toolkit now.
  if (Application && QApplication::windowIcon().isNull() && !Application->Icon()->Empty())
    QApplication::setWindowIcon(WindowIconOf(Application->Icon()));
  if (Screen) Screen->AddForm(this);
  FLeft = 0;
  FTop = 0;
  SetBounds(0, 0, 320 + NonClientWidth(), 240 + NonClientHeight());
  FConstraints->OnChange = [this](TObject*) { ApplyWindowSizeHints(); };
  FFormState.Exclude(fsCreating);
}

TCustomForm::~TCustomForm() {
  FDestroying = true;
  SysCommandFormDestroyed(this);
  SafeCall(this, [&] { DoDestroy(); });
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    if (Application) Application->WakeUp();
  }
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  if (FMenu) FMenu->DetachFromForm(this);
  if (FIcon) FIcon->OnChange = nullptr;
  // The children's widgets live in the client widget: free them before the window.
  while (!FControls.empty()) FControls.back()->Free();
  delete FWindow;
  FWindow = nullptr;
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == FMenu) {
      FMenu = nullptr;
      if (FWindow && FWindow->MenuBar) {
        FWindow->MenuBar->clear();
        FWindow->MenuBar->hide();
        UpdateWidgetGeometry();
      }
    }
    if (AComponent == FActiveControl) FActiveControl = nullptr;
  }
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

bool TCustomForm::DrawsOwnFrame() const {
  return FParent && !FPopupMode && FBorderStyle != bsNone && !FParent->DockSite() && !FHostDockSite;
}

Integer TCustomForm::NonClientWidth() const {
  // A docked form has no frame: it is a child of its dock site. A form inside another control
  // draws the frame the window manager draws around a window.
  if (FPopupMode || (FParent && !DrawsOwnFrame())) return 0;
  switch (FBorderStyle) {
    case bsNone: return 0;
    default: return 16;
  }
}

Integer TCustomForm::NonClientHeight() const {
  if (FPopupMode || (FParent && !DrawsOwnFrame())) return 0;
  switch (FBorderStyle) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 31;
    default: return 39;
  }
}

Integer TCustomForm::MenuHeight() const {
  if (!FWindow || !FWindow->MenuBar || FWindow->MenuBar->isHidden()) return 0;
  return FWindow->MenuBar->sizeHint().height();
}

TRect TCustomForm::ClientRect() const {
  return Rect(0, 0, std::max(0, FWidth - NonClientWidth()),
              std::max(0, FHeight - NonClientHeight() - MenuHeight()));
}

TPoint TCustomForm::ClientOrigin() const {
  if (FWindow && FWindow->Client) {
    QPoint g = FWindow->Client->mapToGlobal(QPoint(0, 0));
    return Point(g.x(), g.y());
  }
  return Point(FLeft, FTop);
}

TRect TCustomForm::FrameMargins() const {
  if (!DrawsOwnFrame()) return TRect{0, 0, 0, 0};
  const Integer side = NonClientWidth() / 2;
  return TRect{side, NonClientHeight() - side, side, side};
}

void TCustomForm::LayoutWindow() {
  if (!FWindow) return;
  TRect cr = ClientRect();
  Integer mh = MenuHeight();
  const TRect m = FrameMargins();
  if (FWindow->MenuBar) FWindow->MenuBar->setGeometry(m.Left, m.Top, cr.Width(), mh);
  FWindow->Client->setGeometry(m.Left, m.Top + mh, cr.Width(), cr.Height());
}

void TCustomForm::UpdateWidgetGeometry() {
  if (!FWindow) return;
  ApplyWindowSizeHints();
  if (DrawsOwnFrame()) {
    // The widget is the whole form, frame included.
    FWindow->Outer->setGeometry(FLeft, FTop, std::max(1, FWidth), std::max(1, FHeight));
    LayoutWindow();
    FWindow->Outer->update();
    return;
  }
  TRect cr = ClientRect();
  Integer mh = MenuHeight();
  FWindow->Outer->setGeometry(FLeft, FTop, std::max(1, cr.Width()), std::max(1, cr.Height() + mh));
  LayoutWindow();
}

Integer TCustomForm::WMNCHitTest(Integer X, Integer Y) {
  if (!DrawsOwnFrame()) return HTCLIENT;
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return HTNOWHERE;
  const TRect m = FrameMargins();
  if (X >= m.Left && X < FWidth - m.Right && Y >= m.Top && Y < FHeight - m.Bottom) return HTCLIENT;
  if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) {
    // The sizing edges: the frame's sides, a thin strip along the top, and corners that reach
    // a little along each side.
    const Integer corner = 2 * m.Left, topEdge = m.Left / 2;
    const bool left = X < m.Left, right = X >= FWidth - m.Right;
    const bool top = Y < topEdge, bottom = Y >= FHeight - m.Bottom;
    if (top || bottom) {
      if (X < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (X >= FWidth - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (left || right) {
      if (Y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (Y >= FHeight - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
    return HTCAPTION;
  }
  return Y < m.Top ? HTCAPTION : HTBORDER;
}

void TCustomForm::WMNCPaint(TCanvas* C) {
  if (!DrawsOwnFrame() || !FWindow) return;
  const TRect m = FrameMargins();
  const Integer w = FWidth, h = FHeight;
  auto fill = [&](TColor color, const TRect& r) {
    C->Brush()->SetColor(color);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(r);
  };
  // The frame: the face colour with a raised edge (light outside at the top and left, dark at
  // the bottom and right).
  fill(clBtnFace, Rect(0, 0, w, h));
  fill(clBtnHighlight, Rect(1, 1, w - 1, 2));
  fill(clBtnHighlight, Rect(1, 1, 2, h - 1));
  fill(cl3DDkShadow, Rect(0, h - 1, w, h));
  fill(cl3DDkShadow, Rect(w - 1, 0, w, h));
  fill(clBtnShadow, Rect(1, h - 2, w - 1, h - 1));
  fill(clBtnShadow, Rect(w - 2, 1, w - 1, h - 1));
  // The caption bar: the active colours while the focus is inside the form.
  const bool active = FocusInside(FWindow->Outer);
  const Integer inset = std::max<Integer>(2, m.Left / 2);
  const TRect bar = Rect(inset, inset, w - inset, std::max(inset, m.Top - inset));
  fill(active ? clActiveCaption : clInactiveCaption, bar);
  C->Font()->Assign(FFont.get());
  C->Font()->SetStyle(C->Font()->Style() + TFontStyles{fsBold});
  C->Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
  C->Brush()->SetStyle(bsClear);
  TRect text = Rect(bar.Left + 4, bar.Top, bar.Right - 4, bar.Bottom);
  String caption = Caption();
  C->DrawText(caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void TCustomForm::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  const bool framed = DrawsOwnFrame();
  // Leaving its parent, a form that drew its own frame is hidden first (as a child), so it
  // does not turn up as a window of its own.
  if (!AParent && framed && FVisible) SetVisible(false);
  FFrameDrag = HTNOWHERE;
  TScrollingWinControl::SetParent(AParent);
  if (!FParent && framed) {
    // The window flags went with the parent: the window gets its own back.
    SetBorderStyle(FBorderStyle);
  } else if (FParent && DrawsOwnFrame()) {
    UpdateWidgetGeometry();
  }
}

void TCustomForm::CMEnabledChanged() {
  // A window keeps its focused control while it is disabled (the toolkit would move the focus
  // elsewhere, and the window would come back with its keys in another control): the control
  // takes the focus again when the window is enabled, or once the window is active again.
  if (!Enabled()) {
    TWinControl* c = FindControlWithFocus();
    if (!c || ::GetParentForm(c, true) != this) c = FActiveControl;
    FFocusWhileDisabled = c ? c->Handle() : 0;
  }
  TScrollingWinControl::CMEnabledChanged();
  if (Enabled() && FFocusWhileDisabled) {
    auto* c = ObjectAs<TWinControl>(TObject::FromHandle(FFocusWhileDisabled));
    FFocusWhileDisabled = 0;
    if (c && !c->IsDestroying() && c->CanFocus() && ::GetParentForm(c, true) == this)
      if (QWidget* w = WidgetOf(c)) w->setFocus(Qt::OtherFocusReason);
  }
  WMEnable(Enabled());
}

void TCustomForm::WindowResized(Integer ClientW, Integer ClientH) {
  Integer w = ClientW + NonClientWidth();
  Integer h = ClientH + NonClientHeight();
  if (w == FWidth && h == FHeight) {
    LayoutWindow();
    return;
  }
  FWidth = w;
  FHeight = h;
  LayoutWindow();
  WMSize();
  WMExitSizeMove();
}

void TCustomForm::WindowMoved(Integer X, Integer Y) {
  if (X == FLeft && Y == FTop) return;  // the program's own move
  FLeft = X;
  FTop = Y;
  WMExitSizeMove();
}

void TCustomForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::Invalidate() {
  if (FBridge) FBridge->InvalidateClient(nullptr);
}

void TCustomForm::UpdateWidgetAppearance() {
  if (!FWindow) return;
  QFont f = QFontFromTFont(FFont.get());
  FWindow->Outer->setFont(f);
  Invalidate();
}

void TCustomForm::SetTextInWidget(const String& Value) {
  if (!FWindow) return;
  FWindow->Outer->setWindowTitle(ToQ(Value));
  if (DrawsOwnFrame()) FWindow->Outer->update();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

TCanvas* TCustomForm::Canvas() const { return FBridge ? FBridge->Canvas.get() : nullptr; }

TBitmap* TCustomForm::Icon() const {
  if (!FIcon) {
    FIcon = std::make_unique<TBitmap>();
    FIcon->OnChange = [this](TObject*) { const_cast<TCustomForm*>(this)->UpdateWindowIcon(); };
  }
  return FIcon.get();
}

void TCustomForm::UpdateWindowIcon() {
  // An empty icon falls back to the application's icon (once a window had an icon of its own
  // the toolkit no longer falls back by itself).
  if (!FWindow || !FWindow->Outer) return;
  QIcon icon = WindowIconOf(FIcon.get());
  FWindow->Outer->setWindowIcon(icon.isNull() ? QApplication::windowIcon() : icon);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle V) {
  FBorderStyle = V;
  if (!FWindow) return;
  if (FParent) {
    // Not a window now: the frame the form draws (if any) follows the style; the window flags
    // are set when the form leaves its parent.
    UpdateWidgetGeometry();
    Realign();
    FWindow->Outer->update();
    return;
  }
  Qt::WindowFlags flags = Qt::Window;
  switch (V) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
      flags |= Qt::WindowTitleHint;
      if (FBorderIcons.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biMaximize) && V == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
      // An X window manager takes a window that names none of these buttons for one that may do
      // everything, minimise and maximise included: the close button keeps those away.
      if (!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)))
        flags |= Qt::WindowCloseButtonHint;
      break;
  }
  if (FPopupMode) flags = Qt::Popup | Qt::FramelessWindowHint;
  if (StaysOnTopNow()) flags |= Qt::WindowStaysOnTopHint;
  bool visible = FWindow->Outer->isVisible();
  FWindow->Outer->setWindowFlags(flags);
  UpdateWidgetGeometry();
  if (visible) FWindow->Outer->show();
  // New flags may mean a new native window: the tool-window owner is set on it again.
  if (ToolWindowOwnerOf(this)) ApplyToolWindowState();
}

bool TCustomForm::StaysOnTopNow() const {
  if (TCustomForm* owner = ToolWindowOwnerOf(this)) return ToolWindowsOnTop(owner);
  return FFormStyle == fsStayOnTop;
}

void TCustomForm::ApplyToolWindowState() {
  if (!FWindow || FParent) return;
  QWidget* outer = FWindow->Outer;
  Qt::WindowFlags flags = outer->windowFlags();
  const bool onTop = StaysOnTopNow();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) != onTop) {
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* wh = outer->windowHandle()) {
      // Changed on the existing window: setting the widget's flags would hide it.
      outer->overrideWindowFlags(flags);
      wh->setFlags(flags);
    } else {
      outer->setWindowFlags(flags);
    }
  }
  TCustomForm* owner = ToolWindowOwnerOf(this);
  QWidget* ownerWindow = owner && owner != this && WidgetOf(owner) ? WidgetOf(owner)->window() : nullptr;
  QWindow* transient = nullptr;
  if (ownerWindow && ownerWindow != outer) {
    ownerWindow->winId();
    transient = ownerWindow->windowHandle();
  }
  if (transient) outer->winId();
  if (QWindow* wh = outer->windowHandle())
    if (wh->transientParent() != transient) wh->setTransientParent(transient);
}

void TCustomForm::SetBorderIcons(TBorderIcons V) {
  FBorderIcons = V;
  SetBorderStyle(FBorderStyle);
}

void TCustomForm::SetPopupMode(bool V) {
  if (FPopupMode == V) return;
  FPopupMode = V;
  SetBorderStyle(FBorderStyle);
}

void TCustomForm::EndPopup() {
  if (!FPopupMode || FPopupEnded || !FVisible) return;
  FPopupEnded = true;
  THandle32 self = Handle();
  Deactivate();
  // A handler that neither hid nor freed the form: the pop-up is over all the same.
  if (TObject::FromHandle(self) == this && FVisible) Hide();
}

void TCustomForm::SetFormStyle(TFormStyle V) {
  FFormStyle = V;
  SetBorderStyle(FBorderStyle);
}

TWindowState TCustomForm::WindowState() const {
  if (FWindow && FWindow->Outer->isVisible()) {
    if (FWindow->Outer->isMinimized()) return wsMinimized;
    if (FWindow->Outer->isMaximized()) return wsMaximized;
    return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState V) {
  FWindowState = V;
  ApplyWindowSizeHints();
  if (!FWindow || !FWindow->Outer->isVisible()) return;
  TOwnWindowStateChange own;
  switch (V) {
    case wsNormal: FWindow->Outer->showNormal(); break;
    case wsMinimized: FWindow->Outer->showMinimized(); break;
    case wsMaximized: FWindow->Outer->showMaximized(); break;
  }
}

void TCustomForm::SetMenu(TMainMenu* V) {
  if (FMenu == V) return;
  if (FMenu) FMenu->DetachFromForm(this);
  FMenu = V;
  if (V) {
    V->FreeNotification(this);
    if (!FWindow->MenuBar) {
      FWindow->MenuBar = new QMenuBar(FWindow->Outer);
      FWindow->MenuBar->setNativeMenuBar(false);
    }
    FWindow->MenuBar->show();
    V->AttachToForm(this, FWindow->MenuBar);
  } else if (FWindow->MenuBar) {
    FWindow->MenuBar->clear();
    FWindow->MenuBar->hide();
  }
  // As on the platform, the window keeps its size and the menu bar takes its height from
  // the client area.
  UpdateWidgetGeometry();
  Realign();
}

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetActiveControl(TWinControl* V) {
  if (V && V != this) {
    if (!ContainsControl(V) || !V->CanFocus())
      throw EInvalidOperation("Cannot focus a disabled or invisible window");
  }
  TWinControl* old = FActiveControl;
  FActiveControl = V;
  if (V && FWindow && FWindow->Outer->isVisible()) {
    QWidget* w = WidgetOf(V);
    if (w) {
      ActivateWindow(FWindow->Outer);
      w->setFocus(Qt::OtherFocusReason);
    }
  }
  if (old != V && FWindow && FWindow->Outer->isVisible()) {
    if (old && TObject::FromHandle(old->Handle()) == old) old->DoExit();
    if (V && FActiveControl == V) V->DoEnter();
  }
  if (Screen && V && Active()) Screen->SetActiveControl(V);
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  TWinControl* old = FActiveControl;
  FActiveControl = Control;
  if (old && TObject::FromHandle(old->Handle()) == old) old->DoExit();
  if (FActiveControl == Control && Control) Control->DoEnter();
}

void TCustomForm::SetFocus() {
  if (!FWindow) return;
  if (!FVisible || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  RaiseWindow(FWindow->Outer);
  ActivateWindow(FWindow->Outer);
  if (Screen) Screen->SetActiveForm(this);
}

void TCustomForm::BringToFront() {
  if (!FWindow) return;
  RaiseWindow(FWindow->Outer);
  ActivateWindow(FWindow->Outer);
}

TControl* TCustomForm::DefaultButton() const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* c : list)
    if (auto* b = ObjectAs<TButton>(c))
      if (b->Default()) return b;
  return nullptr;
}

TControl* TCustomForm::CancelButton() const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* c : list)
    if (auto* b = ObjectAs<TButton>(c))
      if (b->Cancel()) return b;
  return nullptr;
}

void TCustomForm::PlaceOnScreen() {
  TPosition pos = FPosition;
  TCustomForm* center = nullptr;
  if (pos == poMainFormCenter && Application && Application->MainForm() != this &&
      Application->MainForm() && Application->MainForm()->Visible())
    center = Application->MainForm();
  if (pos == poOwnerFormCenter) {
    if (auto* o = ObjectAs<TCustomForm>(Owner())) center = o;
  }
  if (center) {
    SetBounds(center->Left() + (center->Width() - FWidth) / 2,
              center->Top() + (center->Height() - FHeight) / 2, FWidth, FHeight);
  } else if (pos == poScreenCenter || pos == poDesktopCenter || pos == poMainFormCenter ||
             pos == poOwnerFormCenter) {
    TRect wa = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 1024, 768);
    SetBounds(wa.Left + (wa.Width() - FWidth) / 2, wa.Top + (wa.Height() - FHeight) / 2, FWidth, FHeight);
  }
}

// Once the keyboard moves the focus in a window, the window shows where the focus is, as the
// style draws it (focus frames of buttons, check boxes, lists): the toolkit's styles draw them
// only in a window whose focus the keyboard has moved. Kept for the life of the window.
void ShowKeyboardFocus(TCustomForm* Form) {
  QWidget* w = WidgetOf(Form);
  if (!w) return;
  w = w->window();
  if (w->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  w->setAttribute(Qt::WA_KeyboardFocusChange);
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == w) focus->update();
}

namespace {

// Whether the control can take the focus once its window shows: before it shows, a control on
// a page that is not the shown one still counts as focusable for CanFocus.
bool ShowsWithWindow(TWinControl* Control, QWidget* Window) {
  if (!Control->CanFocus()) return false;
  QWidget* w = WidgetOf(Control);
  return w && (w == Window || w->isVisibleTo(Window));
}

// A window shown while the active window shows the keyboard focus (its user works with the
// keyboard) shows it from the start. Asked before the window shows (and becomes the active
// one), applied after.
bool ActiveWindowShowsKeyboardFocus(const QWidget* Window) {
  QWidget* active = QApplication::activeWindow();
  return active && active != Window && active->testAttribute(Qt::WA_KeyboardFocusChange);
}
}  // namespace

void TCustomForm::CMVisibleChanged() {
  if (!FWindow) return;
  QWidget* outer = FWindow->Outer;
  if (FVisible) {
    FPopupEnded = false;
    FFormState.Include(fsShowing);
    try {
      if (!FShownOnce) {
        FShownOnce = true;
        PlaceOnScreen();
      }
      DoShow();
    } catch (...) {
      FFormState.Exclude(fsShowing);
      throw;
    }
    FFormState.Exclude(fsShowing);
    if (!FVisible) return;  // OnShow hid it again
    PrepareWindowForShow();
    UpdateWidgetGeometry();
    // The control to focus: the active control, or the first in tab order. The toolkit
    // remembers it for the window, so activation focuses it rather than its own first widget.
    TWinControl* target = FActiveControl && ShowsWithWindow(FActiveControl, outer) ? FActiveControl : nullptr;
    if (!target) {
      std::vector<TWinControl*> order;
      GetTabOrderList(order);
      for (TWinControl* c : order)
        if (c->TabStop() && ShowsWithWindow(c, outer)) {
          target = c;
          break;
        }
    }
    if (target)
      if (QWidget* w = WidgetOf(target)) w->setFocus(Qt::OtherFocusReason);
    if (ToolWindowOwnerOf(this)) ApplyToolWindowState();
    const bool keyboardUser = !DrawsOwnFrame() && ActiveWindowShowsKeyboardFocus(outer);
    {
      TOwnWindowStateChange own;
      switch (DrawsOwnFrame() ? wsNormal : FWindowState) {
        case wsMaximized: outer->showMaximized(); break;
        case wsMinimized: outer->showMinimized(); break;
        default: outer->show(); break;
      }
    }
    if (FFormState.Contains(fsModal)) HintWindowKeptWith(this);
    if (keyboardUser) {
      outer->setAttribute(Qt::WA_KeyboardFocusChange);
      if (QWidget* focus = outer->focusWidget()) focus->update();
    }
    RaiseWindow(outer);
    ActivateWindow(outer);
    // A form inside another control is part of that control's window, not a window the
    // screen lists as active.
    if (Screen && !DrawsOwnFrame()) Screen->SetActiveForm(this);
    FFormState.Include(fsVisible);
    if (target && FActiveControl != target) SetFocusedControl(target);
  } else {
    FFormState.Exclude(fsVisible);
    outer->hide();
    if (Screen && Screen->ActiveForm() == this) {
      Screen->SetActiveForm(nullptr);
      for (Integer i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f != this && f->Visible()) {
          Screen->SetActiveForm(f);
          break;
        }
      }
    }
    DoHide();
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
  if (Screen) Screen->SetActiveForm(this);
  FFormState.Include(fsActivated);
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    Hide();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Hide(); Release(); break;
    default: break;
  }
}

void TCustomForm::WMClose() { Close(); }

void TCustomForm::Release() {
  THandle32 h = Handle();
  EnsureQtApplication();
  QTimer::singleShot(0, qApp, [h] {
    if (auto* f = ObjectAs<TCustomForm>(TObject::FromHandle(h))) delete f;
  });
}

void TCustomForm::SetModalResult(TModalResult V) {
  FModalResult = V;
  if (V != mrNone && FFormState.Contains(fsModal) && Application) Application->WakeUp();
}

void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

// Hides the form that was shown modally and makes its window an ordinary one again. The toolkit
// releases the other windows only when a window that is still modal is hidden; clearing the
// modality first would leave it registered as the modal window, and every other window of the
// program would ignore the user's mouse and keyboard from then on.
void TCustomForm::EndModality() {
  Hide();
  FWindow->Outer->setWindowModality(Qt::NonModal);
  ReleaseFromBlockedWindow(this);
}

namespace {
// The form that was active when a modal form came up and the control that had its focus (the
// one that opened the modal form, as a rule), by handle: either may be gone when the modal form
// closes.
struct TFocusBeforeModal {
  THandle32 Form = 0, Control = 0;
  TFocusBeforeModal() {
    TCustomForm* f = Screen ? Screen->ActiveForm() : nullptr;
    if (!f) return;
    Form = f->Handle();
    TWinControl* c = FindControlWithFocus();
    if (!c || GetParentForm(c, true) != f) c = f->ActiveControl();
    if (c) Control = c->Handle();
  }
  // The form becomes the active window again and the control takes the focus back, so that
  // the window below shows where the keyboard works, as it did before.
  void Restore() const {
    auto* f = ObjectAs<TCustomForm>(TObject::FromHandle(Form));
    if (!f || !f->Visible() || f->IsDestroying()) return;
    QWidget* window = WidgetOf(f) ? WidgetOf(f)->window() : nullptr;
    if (!window || !window->isVisible() || WindowBlockedByModal(window)) return;
    auto* c = ObjectAs<TWinControl>(TObject::FromHandle(Control));
    if (c && !c->IsDestroying() && c->CanFocus() && GetParentForm(c, true) == f)
      if (QWidget* w = WidgetOf(c)) w->setFocus(Qt::ActiveWindowFocusReason);
    RaiseWindow(window);
    ActivateWindow(window);
  }
};
}  // namespace

TModalResult TCustomForm::ShowModal() {
  if (FVisible || !Enabled() || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  EnsureQtApplication();
  if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  const TFocusBeforeModal before;
  THandle32 self = Handle();
  FFormState.Include(fsModal);
  FWindow->Outer->setWindowModality(Qt::ApplicationModal);
  FModalResult = mrNone;
  Application->EnterModal();
  TModalResult result = mrNone;
  try {
    Show();
    do {
      Application->HandleMessage();
      if (TObject::FromHandle(self) != this) {
        Application->LeaveModal();
        before.Restore();
        return mrCancel;
      }
      if (Application->Terminated()) FModalResult = mrCancel;
      else if (FModalResult != mrNone) CloseModal();
    } while (FModalResult == mrNone);
    result = FModalResult;
  } catch (...) {
    Application->LeaveModal();
    if (TObject::FromHandle(self) == this) {
      FFormState.Exclude(fsModal);
      EndModality();
    }
    throw;
  }
  Application->LeaveModal();
  FFormState.Exclude(fsModal);
  EndModality();
  before.Restore();
  return result;
}

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift) {
  bool handled = false;
  if (OnShortCut) OnShortCut(this, Key, Shift, handled);
  if (handled) return true;
  if (FMenu && FMenu->IsShortCut(Key, Shift)) return true;
  return false;
}

bool TCustomForm::CMDialogKey(Word Key, TShiftState Shift) {
  if (FPopupMode && Key == VK_ESCAPE && Shift.Empty()) {
    EndPopup();
    return true;
  }
  switch (Key) {
    case VK_TAB:
      if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
      ShowKeyboardFocus(this);
      SelectNext(FActiveControl, !Shift.Contains(ssShift), true);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (FActiveControl && FActiveControl->Parent()) {
        ShowKeyboardFocus(this);
        const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
        // In a group of radio buttons the arrows go round the group's buttons, checking the
        // one they come to (Tab stops only at the checked one), past the other controls of
        // the group's parent.
        if (ObjectAs<TRadioButton>(FActiveControl)) {
          TWinControl* parent = FActiveControl->Parent();
          std::vector<TWinControl*> radios;
          for (Integer i = 0; i < parent->ControlCount(); ++i)
            if (auto* r = ObjectAs<TRadioButton>(parent->Controls(i)); r && (r == FActiveControl || r->CanFocus()))
              radios.push_back(r);
          std::sort(radios.begin(), radios.end(), [](TWinControl* A, TWinControl* B) { return A->TabOrder() < B->TabOrder(); });
          const auto at = std::find(radios.begin(), radios.end(), FActiveControl) - radios.begin();
          const auto n = static_cast<std::ptrdiff_t>(radios.size());
          if (n > 1) {
            auto* next = static_cast<TRadioButton*>(radios[static_cast<std::size_t>(((at + (forward ? 1 : -1)) % n + n) % n)]);
            next->SetFocus();
            if (TObject::FromHandle(next->Handle()) == next) next->SetChecked(true);
          }
          return true;
        }
        FActiveControl->Parent()->SelectNext(FActiveControl, forward, false);
        return true;
      }
      return false;
    default:
      return TScrollingWinControl::CMDialogKey(Key, Shift);
  }
}

// ---------------------------------------------------------------------------------------------
// Tool windows
// ---------------------------------------------------------------------------------------------

namespace {
// Tool window (control handle) -> owner form (handle); owner -> whether its tool windows are
// on top (absent: on top). Handles, so that a freed control or owner is simply not found.
std::map<THandle32, THandle32>& ToolWindowOwners() {
  static std::map<THandle32, THandle32> m;
  return m;
}
std::map<THandle32, bool>& OwnersOnTop() {
  static std::map<THandle32, bool> m;
  return m;
}

TCustomForm* RegisteredOwnerOf(const TControl* Control) {
  auto& m = ToolWindowOwners();
  auto it = m.find(Control->Handle());
  if (it == m.end()) return nullptr;
  return ObjectAs<TCustomForm>(TObject::FromHandle(it->second));
}

// The top-level window a tool window is in now: the form itself while it floats, the floating
// host of another control; nullptr while docked.
TCustomForm* CurrentWindowOf(TControl* ToolWindow) {
  if (auto* f = ObjectAs<TCustomForm>(ToolWindow); f && !f->Parent()) return f;
  if (auto* host = ObjectAs<TCustomDockForm>(ToolWindow->Parent()); host && !host->Parent()) return host;
  return nullptr;
}
}  // namespace

TCustomForm* ToolWindowOwnerOf(const TCustomForm* Window) {
  if (!Window || Window->Parent() || Window->IsDestroying()) return nullptr;
  if (TCustomForm* o = RegisteredOwnerOf(Window)) return o;
  if (auto* host = ObjectAs<TCustomDockForm>(const_cast<TCustomForm*>(Window)))
    for (Integer i = 0; i < host->ControlCount(); ++i)
      if (TCustomForm* o = RegisteredOwnerOf(host->Controls(i))) return o;
  return nullptr;
}

bool ToolWindowsOnTop(const TCustomForm* Owner) {
  if (!Owner) return false;
  auto it = OwnersOnTop().find(Owner->Handle());
  return it == OwnersOnTop().end() || it->second;
}

void SetToolWindowOwner(TControl* ToolWindow, TCustomForm* Owner) {
  if (!ToolWindow) return;
  // Entries of freed controls and owners go on the way.
  auto& m = ToolWindowOwners();
  for (auto it = m.begin(); it != m.end();)
    it = TObject::FromHandle(it->first) && TObject::FromHandle(it->second) ? std::next(it) : m.erase(it);
  if (Owner && Owner != ToolWindow) m[ToolWindow->Handle()] = Owner->Handle();
  else m.erase(ToolWindow->Handle());
  if (TCustomForm* window = CurrentWindowOf(ToolWindow)) TFormAccess::ApplyToolWindowState(window);
}

void SetToolWindowsOnTop(TCustomForm* Owner, bool OnTop) {
  if (!Owner) return;
  OwnersOnTop()[Owner->Handle()] = OnTop;
  for (Integer i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (ToolWindowOwnerOf(f) == Owner) TFormAccess::ApplyToolWindowState(f);
  }
}

FENWIC_IMPLEMENT_CREATABLE(TForm, TCustomForm)

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

FENWIC_IMPLEMENT_CREATABLE(TFrame, TScrollingWinControl)

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  EnsureQtApplication();
  auto* w = new QWidget;
  TControlAccess::Attach(this, w, false);
  FControlStyle.Include(csAcceptsControls);
  SetBounds(0, 0, 320, 240);
}

FENWIC_IMPLEMENT_CREATABLE(TDataModule, TComponent)

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

// ---------------------------------------------------------------------------------------------
// THintWindow
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(THintWindow, TCustomControl)

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  QWidget* w = WidgetOf(this);
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  FColor = clInfoBk;
  FVisible = false;
  FFont->SetColor(clInfoText);
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
  TCanvas* c = Canvas();
  c->Font()->Assign(FFont.get());
  TRect r = Rect(0, 0, MaxWidth, 0);
  String text = AHint;
  c->DrawText(text, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& R, const String& AHint) {
  SetCaption(AHint);
  SetBounds(R.Left, R.Top, R.Width(), R.Height());
  FVisible = true;
  if (QWidget* w = WidgetOf(this)) {
    w->setGeometry(R.Left, R.Top, R.Width(), R.Height());
    w->show();
    RaiseWindow(w);
  }
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  FVisible = false;
  if (QWidget* w = WidgetOf(this)) w->hide();
}

bool THintWindow::Showing() const {
  QWidget* w = WidgetOf(this);
  return w && w->isVisible();
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(clInfoText);
  c->Rectangle(r);
  c->Font()->Assign(FFont.get());
  c->Brush()->SetStyle(bsClear);
  TRect tr = Rect(r.Left + 3, r.Top + 1, r.Right - 3, r.Bottom - 1);
  String text = Caption();
  c->DrawText(text, tr, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
