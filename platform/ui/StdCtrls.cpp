// The standard controls over the toolkit's widgets.
#include "platform/ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <algorithm>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIStrings_p.h"

namespace {

// Gives s in the case an edit or combo box asks for. ecNormal falls to the default and returns the
// text as it is.
String ApplyCase(const String& s, TEditCharCase c) {
  switch (c) {
    case ecUpperCase: return AnsiUpperCase(s);
    case ecLowerCase: return AnsiLowerCase(s);
    default: return s;
  }
}

// Both conversions write their result in one pass into a buffer of the final size: a memo's
// text may be megabytes, and each intermediate copy costs as much as the conversion.
String LfToCrLf(const QString& q) {
  const char16_t* src = reinterpret_cast<const char16_t*>(q.constData());
  const std::size_t n = static_cast<std::size_t>(q.size());
  // Counting the line feeds first gives the exact final size: "a\nb" has 3 characters and 1 break,
  // and the result "a\r\nb" has 4. Every line feed gets a carriage return in front, so the input
  // must not hold CR LF pairs already.
  const std::size_t breaks = static_cast<std::size_t>(std::count(src, src + n, u'\n'));
  String r(n + breaks, u'\0');
  Char* out = r.data();
  for (std::size_t i = 0; i < n; ++i) {
    if (src[i] == u'\n') *out++ = u'\r';
    *out++ = src[i];
  }
  return r;
}

// A carriage return with a line feed behind it becomes one line feed, and so does a lone carriage
// return, while a lone line feed is kept. "a\r\n\rb" (5 characters) becomes "a\n\nb" (4). The
// output cannot outgrow the input, so a buffer of the input's length is enough and truncate cuts
// off the unused end.
QString CrLfToLf(const String& s) {
  QString r(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
  QChar* out = r.data();
  qsizetype len = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      out[len++] = u'\n';
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else {
      out[len++] = s[i];
    }
  }
  r.truncate(len);
  return r;
}

// A canvas over a painter for owner drawing inside a toolkit paint.
struct TPainterCanvasScope {
  TCanvas* Canvas;
  TPainterCanvasScope(TCanvas* c, QPainter* p, QSize size) : Canvas(c) {
    Canvas->SetDevice(CreatePainterDevice(p, ScreenPixelsPerInch, ScreenPixelsPerInch, {size.width(), size.height()}));
  }
  // Detaches the canvas from the painter at the end of the block, because the canvas belongs to
  // the control and outlives the painter.
  ~TPainterCanvasScope() { Canvas->ReleaseDevice(); }
};

// Item delegate that hands drawing to the control's DrawItem.
class TOwnerDrawDelegate : public QStyledItemDelegate {
 public:
  TOwnerDrawDelegate(QObject* parent, std::function<void(QPainter*, const QStyleOptionViewItem&, int)> draw,
                     std::function<int(int)> height)
      : QStyledItemDelegate(parent), FDraw(std::move(draw)), FHeight(std::move(height)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    FDraw(p, opt, index.row());
  }
  // Only the height comes from the control. The width stays the one the base class works out for
  // the item.
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(opt, index);
    s.setHeight(FHeight(index.row()));
    return s;
  }

 private:
  std::function<void(QPainter*, const QStyleOptionViewItem&, int)> FDraw;
  std::function<int(int)> FHeight;
};

// Translates the toolkit's flags into the set that OnDrawItem and DrawItem receive. The disabled
// mark is the reverse of the toolkit's enabled flag, so it is set when that flag is absent.
TOwnerDrawState StateOf(const QStyleOptionViewItem& opt) {
  TOwnerDrawState s;
  if (opt.state & QStyle::State_Selected) s.Include(odSelected);
  if (opt.state & QStyle::State_HasFocus) s.Include(odFocused);
  if (!(opt.state & QStyle::State_Enabled)) s.Include(odDisabled);
  return s;
}

// The delegate of an owner-drawn combo box or list box (handle h): items are painted by the
// control's OnDrawItem or DrawItem on its canvas, and measured by OnMeasureItem when
// isVariable says the items have their own heights.
template <class TOwnerDrawn>
TOwnerDrawDelegate* NewOwnerDrawDelegate(QObject* parent, THandle32 h,
                                         bool (*isVariable)(TOwnerDrawn*)) {
  return new TOwnerDrawDelegate(
      parent,
      [h](QPainter* p, const QStyleOptionViewItem& opt, int row) {
        // The delegate holds a handle and looks the control up at each paint, so it keeps no
        // pointer that could go stale. When no control is found, the item is left undrawn.
        auto* c = ObjectAs<TOwnerDrawn>(TObject::FromHandle(h));
        if (!c) return;
        p->save();
        // Moves the origin to the item's corner, so drawing code works in a rectangle that starts
        // at 0,0: an item at y 32 that is 100 wide and 16 high gets the rectangle 0, 0, 100, 16.
        p->translate(opt.rect.topLeft());
        {
          // The inner block exists to end this scope, and with it the canvas's hold on the
          // painter, before the painter's state is restored.
          TPainterCanvasScope scope(c->Canvas(), p, opt.rect.size());
          TRect r = Rect(0, 0, opt.rect.width(), opt.rect.height());
          SafeCall(c, [&] {
            if (c->OnDrawItem) c->OnDrawItem(c, row, r, StateOf(opt));
            else c->DrawItem(row, r, StateOf(opt));
          });
        }
        p->restore();
      },
      [h, isVariable](int row) {
        auto* c = ObjectAs<TOwnerDrawn>(TObject::FromHandle(h));
        // 16 is used when the control is gone. ItemHeight is handed to OnMeasureItem as the
        // starting height, and what the variable holds after that call is the item's height.
        Integer height = c ? c->ItemHeight() : 16;
        if (c && isVariable(c) && c->OnMeasureItem) c->OnMeasureItem(c, row, height);
        return height;
      });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomLabel
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TLabel, TCustomLabel)

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FColor = clBtnFace;
  FParentColor = true;
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 65, 17);
  FBridge->Opaque = false;
}

// Clears the link when the focus control is removed, so no pointer to a freed control stays
// behind. SetFocusControl asks for this notice through FreeNotification.
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetFocusControl(TWinControl* V) {
  FFocusControl = V;
  if (V) V->FreeNotification(this);
}

// Alignment and layout only move the text inside the label, so a repaint is enough. The setters
// below that can change the measured size call AdjustBounds.
void TCustomLabel::SetAlignment(TAlignment V) { FAlignment = V; Invalidate(); }
void TCustomLabel::SetLayout(TTextLayout V) { FLayout = V; Invalidate(); }
void TCustomLabel::SetAutoSize(bool V) { FAutoSize = V; AdjustBounds(); }
void TCustomLabel::SetWordWrap(bool V) { FWordWrap = V; AdjustBounds(); Invalidate(); }
void TCustomLabel::SetShowAccelChar(bool V) { FShowAccelChar = V; AdjustBounds(); Invalidate(); }

void TCustomLabel::SetTransparent(bool V) {
  FTransparent = V;
  Invalidate();
}

// The same flags serve measuring and drawing, so both break lines and treat & alike. Without word
// wrap the text is kept on one line, and without ShowAccelChar an & is shown as itself instead of
// underlining the next letter.
Cardinal TCustomLabel::DrawTextFlags() const {
  Cardinal f = DT_EXPANDTABS;
  if (FWordWrap) f |= DT_WORDBREAK;
  else f |= DT_SINGLELINE;
  if (!FShowAccelChar) f |= DT_NOPREFIX;
  if (FAlignment == taRightJustify) f |= DT_RIGHT;
  else if (FAlignment == taCenter) f |= DT_CENTER;
  if (FEllipsis) f |= DT_END_ELLIPSIS;
  return f;
}

// Fits the label to its text. Nothing happens with AutoSize off, while FAligning is set, or
// without a canvas to measure with. With word wrap the width is kept and the height follows the
// text; otherwise both follow it.
void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || FAligning) return;
  TCanvas* c = Canvas();
  if (!c) return;
  c->Font()->Assign(FFont.get());
  String text = GetText();
  // An empty text is measured as one space, so the label keeps the height of a line instead of
  // collapsing.
  if (text.empty()) text = u" ";
  TRect r = Rect(0, 0, FWordWrap ? FWidth : 0x7FFF, 0);
  // Alignment and ellipsis are left out for measuring, since the size of the whole text is wanted
  // here and not its place in the rectangle.
  c->DrawText(text, r, (DrawTextFlags() & ~(DT_RIGHT | DT_CENTER | DT_END_ELLIPSIS)) | DT_CALCRECT);
  Integer w = FWordWrap ? FWidth : r.Right;
  Integer h = r.Bottom;
  Integer left = FLeft;
  // Keeps the edge or middle the text is aligned to in place. With Left 100 and Width 65, a text
  // 40 wide moves Left to 125 when right-aligned, so the right edge stays at 165, and to 112 when
  // centred (25 / 2 gives 12).
  if (FAlignment == taRightJustify && !FWordWrap) left = FLeft + FWidth - w;
  else if (FAlignment == taCenter && !FWordWrap) left = FLeft + (FWidth - w) / 2;
  if (w != FWidth || h != FHeight || left != FLeft) SetBounds(left, FTop, w, h);
}

void TCustomLabel::CMTextChanged() {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged() {
  TGraphicControl::CMFontChanged();
  AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // With a clear brush DrawText does not fill behind the letters, so a transparent label lets what
  // is under it show through.
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(FFont.get());
  Cardinal flags = DrawTextFlags();
  String text = GetText();
  if (FLayout != tlTop) {
    // The height is measured on a copy, because DT_CALCRECT writes its result into the rectangle.
    // In a label 40 high, a text 16 high starts at 24 for tlBottom and at 12 for the centred
    // layout.
    TRect calc = r;
    c->DrawText(text, calc, flags | DT_CALCRECT);
    Integer h = calc.Height();
    if (FLayout == tlBottom) r.Top = r.Bottom - h;
    else r.Top = (r.Top + r.Bottom - h) / 2;
  }
  if (!FEnabled) {
    // Has to come after the font was assigned from FFont, which would overwrite the colour. The
    // next paint assigns the font anew, so the gray does not outlast the disabled state.
    c->Font()->SetColor(clGrayText);
  }
  c->DrawText(text, r, flags);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TEdit, TCustomEdit)

namespace {
// These casts give null when the control has another kind of widget or none. The edit's methods
// therefore try one after the other, and do nothing or give a default when neither fits.
QLineEdit* LineEditOf(const TControl* c) { return qobject_cast<QLineEdit*>(WidgetOf(c)); }
QPlainTextEdit* MemoOf(const TControl* c) { return qobject_cast<QPlainTextEdit*>(WidgetOf(c)); }
}  // namespace

// Gives code outside the edit classes, such as signal handlers and the memo's line list, a way to
// the edit's flags, stored text and TextEdited.
struct TEditAccess {
  static void Edited(TCustomEdit* e) { e->TextEdited(); }
  static void SetMemoLines(TCustomEdit* e, QPlainTextEdit* m, const TStrings* Lines);
};

// A memo given a list of lines gets the text the list's Text is, each line followed by CR LF,
// streamed into the document in pieces: no copy of the whole text is made beside the
// document's (a memo's text may be megabytes, and a buffer of that size taken and given back
// costs the fresh memory pages it touches).
void TEditAccess::SetMemoLines(TCustomEdit* e, QPlainTextEdit* m, const TStrings* Lines) {
  // The length in UTF-16 units at which a piece stops taking lines. It is tested before each line,
  // so the last line may carry a piece past it: a single line of 20000 characters still goes in
  // whole.
  constexpr qsizetype PieceLength = 16384;
  const Integer n = Lines ? Lines->Count() : 0;
  // As SetText with the text the memo already has.
  if (n == 0 && m->document()->isEmpty()) return;
  // Swapping with an empty temporary gives the string's memory back at once, where clearing it
  // could keep the buffer.
  String().swap(e->FText);
  Integer next = 0;
  QString piece;
  auto takePiece = [&] {
    piece.resize(0);
    for (; next < n && piece.size() < PieceLength; ++next) {
      const String line = Lines->Strings(next);
      piece.append(ViewQ(line));
      piece.append(u"\r\n");
    }
  };
  // While this is set, the widget's change signals end at once in TextEdited, so the pieces do not
  // count as typing and OnChange runs once, from the Change at the end. The former value is put
  // back instead of false, so that an outer call which set the flag keeps it.
  const bool was = e->FSettingText;
  e->FSettingText = true;
  // The first piece as SetText puts a text in (caret at the start, no undo, not modified); the
  // rest appended behind it (whole lines each, so no CR LF pair is split between two pieces).
  takePiece();
  m->setPlainText(piece);
  if (next < n) {
    QTextDocument* doc = m->document();
    const bool undo = doc->isUndoRedoEnabled();
    // With undo left on, the appended pieces would become a step that the user could undo, leaving
    // only the first piece of the text.
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    // One edit block around all insertions lets the document handle them as a single change when
    // the block ends.
    c.beginEditBlock();
    while (next < n) {
      takePiece();
      c.insertText(piece);
    }
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    // Inserting through a cursor marks the document as modified, which setPlainText does not, so
    // the mark is taken off again.
    doc->setModified(false);
  }
  e->FSettingText = was;
  e->FModified = false;
  e->Change();
}

namespace {
// The single-line edit's widget: after the toolkit's own paint the edit's paint hook and its
// border paint run on a canvas over the whole window.
class TLineEditWidget : public TSharedPaletteWidget<QLineEdit, QStyleOptionFrame> {
 public:
  explicit TLineEditWidget(THandle32 AEdit) : Edit(AEdit) {}
  THandle32 Edit;  // the edit's handle: a freed edit is not reached

 protected:
  void paintEvent(QPaintEvent* E) override {
    QLineEdit::paintEvent(E);
    auto* e = ObjectAs<TCustomEdit>(TObject::FromHandle(Edit));
    // A paint can arrive while the edit is being destroyed. The toolkit's own drawing is then all
    // that is shown.
    if (!e || e->IsDestroying()) return;
    QPainter p(this);
    TCanvas canvas;
    canvas.SetDevice(CreatePainterDevice(&p, ScreenPixelsPerInch, ScreenPixelsPerInch, {width(), height()}));
    SafeCall(e, [&] {
      e->PaintAfterEdit(&canvas);
      // PaintAfterEdit can run code that starts destroying the edit, so the state is asked again
      // before the second hook.
      if (!e->IsDestroying()) e->WMNCPaint(&canvas);
    });
    // The local canvas has to let go of the painter before the two go out of scope.
    canvas.ReleaseDevice();
  }
};
}  // namespace

// Makes the widget for a single-line edit only. With AMemo set, the constructor of TCustomMemo
// attaches its own text widget afterwards and sets its own size and signals.
TCustomEdit::TCustomEdit(TComponent* AOwner, bool AMemo) : TWinControl(AOwner) {
  EnsureQtApplication();
  FIsMemo = AMemo;
  FColor = clWindow;
  FTabStop = true;
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  if (!FIsMemo) {
    auto* le = new TLineEditWidget(Handle());
    TControlAccess::Attach(this, le, false);
    THandle32 h = Handle();
    // The handler holds the handle and not this, so a signal that comes when the edit is gone
    // finds no object. The widget as context object ends the connection together with the widget.
    QObject::connect(le, &QLineEdit::textChanged, le, [h](const QString&) {
      if (auto* e = ObjectAs<TCustomEdit>(TObject::FromHandle(h))) {
        if (!e->IsDestroying()) SafeCall(e, [&] { TEditAccess::Edited(e); });
      }
    });
    SetBounds(0, 0, 121, 21);
  }
  SetTabStop(true);
}

// Takes in changes the control did not make under FSettingText, such as typing, paste, undo and
// SetSelText. They mark the edit as modified and call Change.
void TCustomEdit::TextEdited() {
  if (FSettingText) return;
  if (FCharCase != ecNormal) {
    if (QLineEdit* le = LineEditOf(this)) {
      String t = FromQ(le->text());
      String c = ApplyCase(t, FCharCase);
      if (c != t) {
        // Setting the text puts the caret at its end, so the position is saved and restored: when
        // "abC" becomes "ABC" with the caret after the b, it stays there. FSettingText stops the
        // signal of this second change, so one key press calls Change once.
        int pos = le->cursorPosition();
        FSettingText = true;
        le->setText(ToQ(c));
        le->setCursorPosition(pos);
        FSettingText = false;
      }
    }
  }
  FModified = true;
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

namespace {
// A memo's text with CR LF line breaks, read block by block into one buffer (the document's
// whole plain text is not copied out first). As the document's plain text reads, a no-break
// space is a space, and the line separator and frame marks break the line as a block end does.
String MemoText(const QTextDocument* Doc) {
  String r;
  // characterCount counts the end of each block as one character, and blockCount adds the second
  // one that CR LF needs. Two lines "ab" and "cd" give 6 + 2 = 8, enough for the 6 characters of
  // the result.
  r.reserve(static_cast<std::size_t>(Doc->characterCount()) + static_cast<std::size_t>(Doc->blockCount()));
  for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
    if (b != Doc->begin()) r += u"\r\n";
    const QString t = b.text();
    for (QChar qc : t) {
      const char16_t c = qc.unicode();
      switch (c) {
        case 0x2028: case 0x2029: case 0xFDD0: case 0xFDD1: r += u"\r\n"; break;
        case 0x00A0: r += u' '; break;
        default: r += c;
      }
    }
  }
  return r;
}
}  // namespace

// The widget is the source of the text, so what the user typed is seen without any copying back.
// FText answers while no edit widget is attached.
String TCustomEdit::GetText() const {
  if (QLineEdit* le = LineEditOf(this)) return FromQ(le->text());
  if (QPlainTextEdit* m = MemoOf(this)) return MemoText(m->document());
  return FText;
}

void TCustomEdit::SetTextInWidget(const String& Value) {
  String cased;
  if (FCharCase != ecNormal) cased = ApplyCase(Value, FCharCase);
  // Refers to the caller's string when no case is to be changed, so a large text is not copied
  // just to be passed on.
  const String& v0 = FCharCase != ecNormal ? cased : Value;
  if (QLineEdit* le = LineEditOf(this)) {
    String v = v0;
    // The limit also cuts text set by the program: with MaxLength 3, "abcd" becomes "abc". 0 means
    // no limit. A memo's text is not cut here.
    if (FMaxLength > 0 && static_cast<Integer>(v.size()) > FMaxLength) v.resize(static_cast<std::size_t>(FMaxLength));
    bool was = FSettingText;
    FSettingText = true;
    le->setText(ToQ(v));
    FSettingText = was;
    // Text set by the program counts as unmodified, yet Change is still called, once, because the
    // signal itself was held back by FSettingText.
    FModified = false;
    Change();
  } else if (QPlainTextEdit* m = MemoOf(this)) {
    // The widget holds a memo's text (GetText reads it there): the control keeps no copy, and
    // a stored text other than the one given goes before the widget's is made (a memo's text
    // may be megabytes). The document reads CR LF and a lone CR as one line break each, as
    // CrLfToLf would write them, so the text goes in without a converted copy.
    if (&v0 != &FText) String().swap(FText);
    bool was = FSettingText;
    FSettingText = true;
    // fromRawData uses v0's characters in place, so v0 must live and stay unchanged until
    // setPlainText returns. That is why FText is not freed before this call when it is itself the
    // text being set, but only after it.
    m->setPlainText(QString::fromRawData(reinterpret_cast<const QChar*>(v0.data()), static_cast<qsizetype>(v0.size())));
    FSettingText = was;
    String().swap(FText);
    FModified = false;
    Change();
  }
}

void TCustomEdit::SetReadOnly(bool V) {
  FReadOnly = V;
  if (QLineEdit* le = LineEditOf(this)) le->setReadOnly(V);
  if (QPlainTextEdit* m = MemoOf(this)) m->setReadOnly(V);
}

// A limit of 0 means none, and the widget then gets 32767, the toolkit's own default. Negative
// values count as 0.
void TCustomEdit::SetMaxLength(Integer V) {
  FMaxLength = std::max(0, V);
  if (QLineEdit* le = LineEditOf(this)) le->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomEdit::SetCharCase(TEditCharCase V) {
  FCharCase = V;
  // Choosing a case also converts the text already there; going back to ecNormal does not restore
  // the former letters. The text is set only when the conversion altered it, since setting it
  // clears the modified state and calls Change.
  if (V != ecNormal) {
    String t = GetText();
    String c = ApplyCase(t, V);
    if (c != t) SetTextInWidget(c);
  }
}

void TCustomEdit::SetPasswordChar(Char V) {
  FPasswordChar = V;
  // Any character other than zero turns masking on, but the widget masks with the character of its
  // style, not with V. Zero shows the text again.
  if (QLineEdit* le = LineEditOf(this)) le->setEchoMode(V ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetBorderStyle(TBorderStyle V) {
  FBorderStyle = V;
  if (QLineEdit* le = LineEditOf(this)) le->setFrame(V != bsNone);
  if (QPlainTextEdit* m = MemoOf(this)) m->setFrameShape(V == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomEdit::SetAlignment(TAlignment V) {
  FAlignment = V;
  if (QLineEdit* le = LineEditOf(this))
    le->setAlignment(V == taRightJustify ? Qt::AlignRight : V == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TCustomEdit::SetTextMargins(Integer Left, Integer Right) {
  // Negative margins count as 0. The values are kept for both kinds of edit, but only the
  // single-line widget is given them.
  FTextMarginLeft = std::max(0, Left);
  FTextMarginRight = std::max(0, Right);
  if (QLineEdit* le = LineEditOf(this)) le->setTextMargins(FTextMarginLeft, 0, FTextMarginRight, 0);
}

void TCustomEdit::SetTextHint(const String& V) {
  FTextHint = V;
  if (QLineEdit* le = LineEditOf(this)) le->setPlaceholderText(ToQ(V));
  if (QPlainTextEdit* m = MemoOf(this)) m->setPlaceholderText(ToQ(V));
}

Integer TCustomEdit::SelStart() const {
  if (QLineEdit* le = LineEditOf(this)) return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
  if (QPlainTextEdit* m = MemoOf(this)) {
    // Line breaks count two characters, as in Text.
    QTextCursor c = m->textCursor();
    // The document counts a line break as one position, while Text holds CR LF. Adding the number
    // of blocks before the position makes up the difference: in "ab\r\ncd" the caret before c is
    // at 3 in the document, and 3 + 1 gives 4.
    int pos = c.selectionStart();
    return pos + m->document()->findBlock(pos).blockNumber();
  }
  return 0;
}

void TCustomEdit::SetSelStart(Integer V) {
  if (QLineEdit* le = LineEditOf(this)) {
    le->deselect();
    le->setCursorPosition(std::clamp(V, 0, static_cast<Integer>(le->text().size())));
  } else if (QPlainTextEdit* m = MemoOf(this)) {
    String text = GetText();
    V = std::clamp(V, 0, static_cast<Integer>(text.size()));
    // Reverses the sum in SelStart by taking off one for each carriage return before V. In
    // "ab\r\ncd" 4 becomes 4 - 1 = 3, the place before c, and 3, which lies between CR and LF,
    // becomes 2, the end of the first line.
    int breaks = 0;
    for (Integer i = 0; i < V; ++i)
      if (text[i] == u'\r') ++breaks;
    QTextCursor c = m->textCursor();
    c.setPosition(V - breaks);
    m->setTextCursor(c);
  }
}

Integer TCustomEdit::SelLength() const {
  if (QLineEdit* le = LineEditOf(this)) return static_cast<Integer>(le->selectedText().size());
  if (QPlainTextEdit* m = MemoOf(this)) {
    // selectedText gives each line break as the single character U+2029, so these are counted a
    // second time to match CR LF. A selection of b, a break and c is 3 + 1 = 4 long.
    QString s = m->textCursor().selectedText();
    return static_cast<Integer>(s.size() + s.count(QChar(0x2029)));
  }
  return 0;
}

void TCustomEdit::SetSelLength(Integer V) {
  if (QLineEdit* le = LineEditOf(this)) {
    int start = SelStart();
    le->setSelection(start, std::max(0, V));
  } else if (QPlainTextEdit* m = MemoOf(this)) {
    QTextCursor c = m->textCursor();
    int start = c.selectionStart();
    c.setPosition(start);
    // characterCount includes the end mark of the last block, so the last position is one less:
    // "abc" counts 4 and ends at 3. KeepAnchor holds the start in place and leaves the caret at
    // the far end.
    c.setPosition(std::min(start + std::max(0, V), m->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}

String TCustomEdit::SelText() const {
  if (QLineEdit* le = LineEditOf(this)) return FromQ(le->selectedText());
  if (QPlainTextEdit* m = MemoOf(this)) {
    // The break marks become line feeds and then CR LF, so the selection reads like a part of Text
    // and has the length that SelLength gives.
    QString s = m->textCursor().selectedText();
    s.replace(QChar(0x2029), "\n");
    return LfToCrLf(s);
  }
  return u"";
}

// Replaces the selection, or inserts at the caret when nothing is selected. FSettingText is not
// raised, so this counts as an edit by the user: TextEdited marks the edit as modified and calls
// Change. Unlike text set through SetTextInWidget, the change can be undone.
void TCustomEdit::SetSelText(const String& V) {
  if (QLineEdit* le = LineEditOf(this)) le->insert(ToQ(V));
  else if (QPlainTextEdit* m = MemoOf(this)) m->insertPlainText(CrLfToLf(V));
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* le = LineEditOf(this)) le->selectAll();
  else if (QPlainTextEdit* m = MemoOf(this)) m->selectAll();
}

// Putting an empty text in place of the selection removes it. With nothing selected the text stays
// as it is.
void TCustomEdit::ClearSelection() { SetSelText(u""); }
void TCustomEdit::Clear() { SetText(u""); }

void TCustomEdit::CopyToClipboard() {
  if (QLineEdit* le = LineEditOf(this)) le->copy();
  else if (QPlainTextEdit* m = MemoOf(this)) m->copy();
}

void TCustomEdit::CutToClipboard() {
  if (QLineEdit* le = LineEditOf(this)) le->cut();
  else if (QPlainTextEdit* m = MemoOf(this)) m->cut();
}

void TCustomEdit::PasteFromClipboard() {
  if (QLineEdit* le = LineEditOf(this)) le->paste();
  else if (QPlainTextEdit* m = MemoOf(this)) m->paste();
}

void TCustomEdit::Undo() {
  if (QLineEdit* le = LineEditOf(this)) le->undo();
  else if (QPlainTextEdit* m = MemoOf(this)) m->undo();
}

bool TCustomEdit::CanUndo() const {
  if (QLineEdit* le = LineEditOf(this)) return le->isUndoAvailable();
  if (QPlainTextEdit* m = MemoOf(this)) return m->document()->isUndoAvailable();
  return false;
}

// Claims arrow keys and characters but not all keys, so Enter and Escape are left to the dialog
// handling around the edit.
Integer TCustomEdit::WMGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

void TCustomEdit::DoEnter() {
  // The text is selected before the inherited DoEnter, so code run from there finds the selection
  // and can still change it. A memo keeps its caret and selection even with AutoSelect on.
  if (FAutoSelect && !FIsMemo) {
    if (QLineEdit* le = LineEditOf(this)) le->selectAll();
  }
  TWinControl::DoEnter();
}

// ---------------------------------------------------------------------------------------------
// TCustomMemo
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TMemo, TCustomMemo)

namespace {
// The lines of a memo, read from and written to the widget. The text is split into lines once
// and kept until the document changes (typing, SetText, line edits, paste, undo all change it),
// so walking the lines by index costs one split, not one per access.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}
  void Clear() override { FMemo->SetText(u""); }
  // Edits a copy of the lines and writes the whole text back. A reference to the cache would not
  // do, because storing changes the document and that empties the cache. ListIndexError has to
  // leave by an exception, as the code behind it uses the index without a further test.
  void Delete(Integer Index) override {
    auto l = Lines();
    if (Index < 0 || Index >= static_cast<Integer>(l.size())) ListIndexError(Index);
    l.erase(l.begin() + Index);
    Store(l);
  }
  void Insert(Integer Index, const String& S) override {
    auto l = Lines();
    // An Index equal to the number of lines is allowed and appends the line.
    if (Index < 0 || Index > static_cast<Integer>(l.size())) ListIndexError(Index);
    l.insert(l.begin() + Index, S);
    Store(l);
  }
  // The document changed: the next access splits the text again.
  void TextChanged() {
    FValid = false;
    FCache.clear();
  }

 protected:
  String Get(Integer Index) const override {
    const auto& l = Lines();
    if (Index < 0 || Index >= static_cast<Integer>(l.size())) ListIndexError(Index);
    return l[Index];
  }
  Integer GetCount() const override { return static_cast<Integer>(Lines().size()); }
  void Put(Integer Index, const String& S) override {
    auto l = Lines();
    if (Index < 0 || Index >= static_cast<Integer>(l.size())) ListIndexError(Index);
    l[Index] = S;
    Store(l);
  }
  void SetTextStr(const String& Value) override { FMemo->SetText(Value); }

 public:
  using TStrings::Assign;
  // The memo's text becomes Source's text, with the list's settings taken over.
  void Assign(const TStrings* Source) override {
    // Assigning the list to itself would read its lines from the very document that is being
    // replaced.
    if (Source == this) return;
    if (Source) {
      SetNameValueSeparator(Source->NameValueSeparator());
      SetQuoteChar(Source->QuoteChar());
      SetDelimiter(Source->Delimiter());
      SetLineBreak(Source->LineBreak());
      SetStrictDelimiter(Source->StrictDelimiter());
    }
    // With a widget attached, the lines go in piece by piece without one large string. A null
    // Source counts as no lines and empties the memo.
    if (QPlainTextEdit* m = MemoOf(FMemo)) TEditAccess::SetMemoLines(FMemo, m, Source);
    else TStrings::Assign(Source);
  }

 private:
  // Gives the cached lines, or splits the widget's text and keeps the result. The reference is
  // good only until the document changes next. Without a widget the result is empty and FValid
  // stays false, so a later call tries again.
  const std::vector<String>& Lines() const {
    if (FValid) return FCache;
    FCache.clear();
    QPlainTextEdit* m = MemoOf(FMemo);
    if (!m) return FCache;
    QString t = m->toPlainText();
    // Splitting an empty text would give one empty line, but an empty memo has no lines.
    if (!t.isEmpty()) {
      // At most one empty entry is dropped from the end. "a\nb\n" splits into a, b and an empty
      // entry and counts 2 lines; "a\n\n" leaves a and one empty line.
      for (const QString& s : t.split('\n')) FCache.push_back(FromQ(s));
      // A final line break does not start another line.
      if (!FCache.empty() && FCache.back().empty()) FCache.pop_back();
    }
    FValid = true;
    return FCache;
  }
  // Ends every line with CR LF, the last one too. Lines drops the empty entry this produces at the
  // end, so a stored list reads back with the same count, even one that holds a single empty line.
  void Store(const std::vector<String>& l) {
    String t;
    for (const String& s : l) {
      t += s;
      t += u"\r\n";
    }
    FMemo->SetText(t);
    TextChanged();
  }
  TCustomMemo* FMemo;
  mutable std::vector<String> FCache;
  mutable bool FValid = false;
};
}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner, true) {
  auto* m = new QPlainTextEdit;
  // Tab moves on to the next control, as it does after SetWantTabs(false).
  m->setTabChangesFocus(true);
  m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TControlAccess::Attach(this, m, false);
  // The line list is in place before the signals are connected, because their handlers reach it
  // through Lines.
  FLines = std::make_unique<TMemoStrings>(this);
  THandle32 h = Handle();
  // The line list is dropped as soon as the document changes, before any change handler runs
  // (the document reports the change before the widget reports its new text).
  auto dropLines = [h] {
    if (auto* memo = ObjectAs<TCustomMemo>(TObject::FromHandle(h)))
      if (auto* lines = dynamic_cast<TMemoStrings*>(memo->Lines())) lines->TextChanged();
  };
  QObject::connect(m->document(), &QTextDocument::contentsChange, m, [dropLines](int, int, int) { dropLines(); });
  QObject::connect(m->document(), &QTextDocument::contentsChanged, m, dropLines);
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [h, dropLines] {
    dropLines();
    if (auto* e = ObjectAs<TCustomEdit>(TObject::FromHandle(h)))
      if (!e->IsDestroying()) SafeCall(e, [&] { TEditAccess::Edited(e); });
  });
  // Replaces the style from the base constructor and leaves out csFixedHeight, which is meant for
  // the single-line edit.
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
}

TCustomMemo::~TCustomMemo() = default;

// Copies the lines into the memo's own list and takes no ownership of V. Null leaves the memo as
// it is.
void TCustomMemo::SetLines(TStrings* V) {
  if (V) FLines->Assign(V);
}

void TCustomMemo::SetScrollBars(TScrollStyle V) {
  FScrollBars = V;
  if (QPlainTextEdit* m = MemoOf(this)) {
    // Each bar is either permanently shown or permanently hidden. A text that outgrows the memo
    // does not bring one up.
    m->setHorizontalScrollBarPolicy(V == ssHorizontal || V == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(V == ssVertical || V == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool V) {
  FWordWrap = V;
  if (QPlainTextEdit* m = MemoOf(this)) m->setLineWrapMode(V ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetWantTabs(bool V) {
  FWantTabs = V;
  if (QPlainTextEdit* m = MemoOf(this)) m->setTabChangesFocus(!V);
}

// X is the column and Y the line, both counted from 0. Y counts lines of the text and not the rows
// word wrap makes of them, so a long wrapped line is still one. Without a widget the result is an
// empty point.
TPoint TCustomMemo::CaretPos() const {
  QPlainTextEdit* m = MemoOf(this);
  if (!m) return {};
  QTextCursor c = m->textCursor();
  return Point(c.positionInBlock(), c.blockNumber());
}

void TCustomMemo::SetCaretPos(const TPoint& V) {
  QPlainTextEdit* m = MemoOf(this);
  if (!m) return;
  QTextBlock b = m->document()->findBlockByNumber(std::max(0, V.Y));
  if (!b.isValid()) b = m->document()->lastBlock();
  QTextCursor c(b);
  // A block's length includes its end mark, so length - 1 is the place behind the last character:
  // in a line "abc", X 10 becomes 3. A Y below 0 has already become the first line and a Y past
  // the end the last one.
  c.setPosition(b.position() + std::clamp(V.X, 0, b.length() - 1));
  m->setTextCursor(c);
}

Integer TCustomMemo::WMGetDlgCode() {
  Integer r = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  // Claiming all keys is what lets Enter reach the memo as a line break instead of going to the
  // default button. Tab is claimed separately.
  if (FWantReturns) r |= DLGC_WANTALLKEYS;
  if (FWantTabs) r |= DLGC_WANTTAB;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TButtonControl, TWinControl)

namespace {
// A push button that shows the keyboard focus with a dotted frame inside its edge once the
// window shows the keyboard focus: the toolkit's style marks a focused button only by the
// outline it also gives the default button, so the default button looked the same with the
// focus and without it.
class TPushButtonWidget : public TSharedPaletteWidget<QPushButton, QStyleOptionButton> {
 protected:
  void paintEvent(QPaintEvent* E) override {
    TSharedPaletteWidget::paintEvent(E);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    // Keeps the frame 4 pixels inside each edge. drawRect puts its right and bottom lines at left
    // + width and top + height, hence 5 on those sides: in a button 75 wide the rectangle is 66
    // wide, the lines run from 4 to 70, and 71 to 74 stay free.
    const QRect r = rect().adjusted(4, 4, -5, -5);
    if (r.width() < 2 || r.height() < 2) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(r);
  }
};
}  // namespace

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  EnsureQtApplication();
  auto* b = new TPushButtonWidget;
  // Keeps the toolkit from treating a focused button as the default one on its own. SetDefault and
  // CMDialogKey settle what Enter does.
  b->setAutoDefault(false);
  TControlAccess::Attach(this, b, false);
  FBridge->NativeClick = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
  THandle32 h = Handle();
  // A click the widget notices itself arrives here. Enter and Escape handled by CMDialogKey call
  // Click directly, so both ways run the same code.
  QObject::connect(b, &QPushButton::clicked, b, [h] {
    if (auto* btn = ObjectAs<TButton>(TObject::FromHandle(h))) SafeCall(btn, [&] { btn->Click(); });
  });
  FColor = clBtnFace;
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetTextInWidget(const String& Value) {
  if (auto* b = qobject_cast<QPushButton*>(WidgetOf(this))) b->setText(ToQ(Value));
}

void TButton::SetDefault(bool V) {
  FDefault = V;
  if (auto* b = qobject_cast<QPushButton*>(WidgetOf(this))) b->setDefault(V);
}

void TButton::SetImages(TImageList* V) {
  if (FImages == V) return;
  // The old list's notice is given up and the new list's requested, so Notification hears about
  // the list in use. Setting the same list again has returned before this.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = V;
  if (V) V->FreeNotification(this);
  UpdateImage();
}

void TButton::SetImageIndex(Integer V) {
  FImageIndex = V;
  UpdateImage();
}

void TButton::SetImageMargins(const TRect& V) {
  FImageMargins = V;
  UpdateImage();
}

void TButton::Notification(TComponent* AComponent, TOperation Operation) {
  TButtonControl::Notification(AComponent, Operation);
  // The image list is about to go. The pointer is cleared first, so UpdateImage builds the icon
  // without reaching the list.
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    UpdateImage();
  }
}

void TButton::UpdateImage() {
  auto* b = qobject_cast<QPushButton*>(WidgetOf(this));
  if (!b) return;
  QIcon icon = ImageListIcon(FImages, FImageIndex);
  b->setIcon(icon);
  // FImages is read only when there is an icon, so this depends on ImageListIcon giving a null
  // icon for a null list.
  if (!icon.isNull()) b->setIconSize(QSize(FImages->Width(), FImages->Height()));
}

void TButton::Click() {
  // The form's result is set before the inherited Click, so code run by the click can still change
  // it, for example to keep a dialog open. A button that has no form skips this step.
  if (TCustomForm* f = ::GetParentForm(this)) f->SetModalResult(FModalResult);
  TButtonControl::Click();
}

// Answers whether the button used the key. With any shift state present it declines at once, so a
// combination such as Ctrl+Enter does not press it.
bool TButton::CMDialogKey(Word Key, TShiftState Shift) {
  if (!Shift.Empty()) return false;
  bool active = false;
  if (Key == VK_RETURN) {
    TWinControl* focused = FindControlWithFocus();
    // Enter presses the button that has the focus. A default button takes it only while the focus
    // is not on a button, so Enter on a focused Cancel button does not press the default OK
    // button.
    if (focused == this) active = true;
    else if (FDefault && !ObjectAs<TButton>(focused)) active = true;
  }
  // A button that cannot take the focus does not react to either key, and false leaves the key to
  // others.
  if ((active || (Key == VK_ESCAPE && FCancel)) && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

FENWIC_IMPLEMENT_CREATABLE(TCheckBox, TCustomCheckBox)

struct TCheckAccess {
  // When the click arrives, the toolkit has already changed the box by its own rule. Toggle goes
  // by FState instead, and SetState writes the outcome back into the widget.
  static void Clicked(TCustomCheckBox* c) {
    c->Toggle();
  }
  static void Clicked(TRadioButton* r) {
    // The widget is not auto-exclusive, so the toolkit has just unchecked it on this click. Only
    // the widget is corrected; FChecked did not change, so Click is not called.
    if (r->FChecked) {
      // A click on a checked radio button keeps it checked.
      if (auto* w = qobject_cast<QRadioButton*>(WidgetOf(r))) w->setChecked(true);
      return;
    }
    r->SetChecked(true);
  }
};

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  EnsureQtApplication();
  auto* cb = new TSharedPaletteWidget<QCheckBox, QStyleOptionButton>;
  TControlAccess::Attach(this, cb, false);
  FBridge->NativeClick = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
  THandle32 h = Handle();
  QObject::connect(cb, &QCheckBox::clicked, cb, [h] {
    if (auto* c = ObjectAs<TCustomCheckBox>(TObject::FromHandle(h))) SafeCall(c, [&] { TCheckAccess::Clicked(c); });
  });
  FColor = clBtnFace;
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::SetTextInWidget(const String& Value) {
  if (auto* b = qobject_cast<QCheckBox*>(WidgetOf(this))) b->setText(ToQ(Value));
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the order is unchecked, grayed, checked and back to unchecked. Without it,
  // unchecked and checked take turns, and a box grayed by the program goes to checked.
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetState(TCheckBoxState V) {
  if (auto* b = qobject_cast<QCheckBox*>(WidgetOf(this))) {
    // The widget is written even when FState already equals V, because a click may have moved it.
    // Three-state mode is also turned on for cbGrayed with AllowGrayed off, so the program can
    // show that state. Neither call raises clicked, so this does not lead back here.
    b->setTristate(FAllowGrayed || V == cbGrayed);
    b->setCheckState(V == cbChecked ? Qt::Checked : V == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  // Only a real change goes on to Click, and it does so for changes made by the program as well as
  // for those made by the user.
  if (FState == V) return;
  FState = V;
  Click();
}

void TCustomCheckBox::SetAllowGrayed(bool V) {
  FAllowGrayed = V;
  // A grayed box goes to unchecked before three-state mode is turned off. That is a change of
  // state like any other, so Click is called.
  if (!V && FState == cbGrayed) SetState(cbUnchecked);
  if (auto* b = qobject_cast<QCheckBox*>(WidgetOf(this))) b->setTristate(V);
}

void TCustomCheckBox::SetAlignment(TLeftRight V) {
  FAlignment = V;
  // A right-to-left layout places the box to the right of its text, so lrLeft puts the text on the
  // left.
  if (auto* b = qobject_cast<QCheckBox*>(WidgetOf(this))) b->setLayoutDirection(V == lrLeft ? Qt::RightToLeft : Qt::LeftToRight);
}


TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  EnsureQtApplication();
  auto* rb = new QRadioButton;
  // The toolkit would group radio buttons by their parent widget. SetChecked does the grouping
  // instead, over the controls of FParent.
  rb->setAutoExclusive(false);
  TControlAccess::Attach(this, rb, false);
  FBridge->NativeClick = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
  THandle32 h = Handle();
  QObject::connect(rb, &QRadioButton::clicked, rb, [h] {
    if (auto* r = ObjectAs<TRadioButton>(TObject::FromHandle(h))) SafeCall(r, [&] { TCheckAccess::Clicked(r); });
  });
  FColor = clBtnFace;
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetTextInWidget(const String& Value) {
  if (auto* b = qobject_cast<QRadioButton*>(WidgetOf(this))) b->setText(ToQ(Value));
}

void TRadioButton::SetChecked(bool V) {
  if (auto* b = qobject_cast<QRadioButton*>(WidgetOf(this))) b->setChecked(V);
  // The tab stop follows the check, so Tab halts at the checked button of a group and not at each
  // one. It is set before the early return, so it is brought into line even when the state stays
  // the same.
  SetTabStop(V);
  if (FChecked == V) return;
  FChecked = V;
  if (V) {
    if (FParent) {
      // The siblings are turned off before Click, so code run by it finds one checked button.
      // FChecked is already set at this point, and a sibling that is turned off skips this whole
      // branch, so the calls do not go round in circles and the siblings raise no Click.
      for (Integer i = 0; i < FParent->ControlCount(); ++i) {
        auto* sib = ObjectAs<TRadioButton>(FParent->Controls(i));
        if (sib && sib != this && sib->FChecked) sib->SetChecked(false);
      }
    }
    Click();
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TCustomGroupBox, TCustomControl)
FENWIC_IMPLEMENT_CREATABLE(TGroupBox, TCustomGroupBox)

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  FParentColor = true;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                   csReplicatable, csParentBackground};
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& R) const {
  TWinControl::AdjustClientRect(R);
  TCanvas* c = Canvas();
  // Caption height used when there is no canvas to measure the font with.
  Integer h = 13;
  if (c) {
    c->Font()->Assign(FFont.get());
    h = c->TextHeight(u"0");
  }
  // Keeps the caption line and 2 pixels on the other sides free of child controls. With a text
  // height of 13, the rectangle 0, 0, 185, 105 becomes 2, 13, 183, 103.
  R.Top += h;
  R.Left += 2;
  R.Right -= 2;
  R.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(FFont.get());
  Integer h = c->TextHeight(u"0");
  // Lets the top line of the frame run through the middle of the caption: for a text height of 13
  // it is at 13 / 2 - 1 = 5.
  TRect r = Rect(0, h / 2 - 1, FWidth, FHeight);
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBtnShadow);
  // The shadow rectangle and a highlight one shifted a pixel right and down together look like an
  // engraved line. The clear brush keeps both from filling the inside.
  c->Rectangle(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
  c->Pen()->SetColor(clBtnHighlight);
  c->Rectangle(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  String text = GetText();
  if (!text.empty()) {
    TRect tr = Rect(8, 0, 0, h);
    c->DrawText(text, tr, DT_CALCRECT | DT_SINGLELINE);
    // A solid brush in the box's own colour makes DrawText cover the frame line behind the
    // caption, which is why the frame is drawn first. The caption's width was measured just
    // before, so no more of the line is covered than needed.
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    if (!FEnabled) c->Font()->SetColor(clGrayText);
    c->DrawText(text, tr, DT_SINGLELINE);
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TCustomListControl, TWinControl)
FENWIC_IMPLEMENT_CREATABLE(TComboBox, TCustomComboBox)

namespace {
class TComboWidget : public TSharedPaletteWidget<QComboBox, QStyleOptionComboBox> {
 public:
  // The handle of the control this widget belongs to, stored by the constructor after the widget
  // is attached.
  THandle32 Owner = 0;
  void showPopup() override {
    auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(Owner));
    // DropDown runs before the list opens, so its handler can still fill or change the items. The
    // entry is marked last, after the toolkit has set its own mark while opening the list.
    if (c) SafeCall(c, [&] { c->DropDown(); });
    QComboBox::showPopup();
    MarkEntryOfText();
  }
  // The open list of an editable box marks the entry its text names, and none when the text
  // names none: the box keeps the index of the entry chosen last while other text is typed or
  // set into it, which the list would otherwise show as if it were still chosen.
  void MarkEntryOfText() {
    if (!isEditable() || !view() || !view()->selectionModel()) return;
    // This match ignores case, so the text "red" marks the entry "Red".
    const int match = findText(currentText(), Qt::MatchFixedString);
    // The toolkit has marked the current index already. When that is the match, or both are -1,
    // nothing is left to do.
    if (match == currentIndex()) return;
    if (match >= 0) {
      const QModelIndex at = model()->index(match, modelColumn(), rootModelIndex());
      view()->setCurrentIndex(at);
      view()->scrollTo(at);
    } else {
      // Removes the mark in the list's own selection model. The current index of the box stays as
      // it was.
      view()->selectionModel()->clear();
    }
  }
  void hidePopup() override {
    // The list is closed before CloseUp runs, so a handler that asks DroppedDown gets false.
    QComboBox::hidePopup();
    auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(Owner));
    if (c) SafeCall(c, [&] { c->CloseUp(); });
  }

 protected:
  // The drop-down list is made on first use and takes the box's font then: a font given
  // before that (every box gets its control's font while its form is built) does not make the
  // list, its view and scrollers ahead of time.
  void changeEvent(QEvent* E) override {
    if (E->type() == QEvent::FontChange && !HasPopupList()) {
      // Goes past QComboBox's own handling, which would make the list. The size the box asks for
      // depends on the font, so the layout is still told.
      QWidget::changeEvent(E);
      updateGeometry();
      return;
    }
    QComboBox::changeEvent(E);
  }

 private:
  bool HasPopupList() const {
    // The list sits in a child widget that is a window of its own, which tells it from the edit
    // field, a plain child. Asking view() instead would create the list this is meant to avoid.
    for (QObject* o : children())
      if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) return true;
    return false;
  }
};
QComboBox* ComboOf(const TControl* c) { return qobject_cast<QComboBox*>(WidgetOf(c)); }
}  // namespace

struct TComboAccess {
  static void Activated(TCustomComboBox* c, int index) {
    if (c->FUpdating) return;
    // The toolkit reports each pick by the user, even of the entry already chosen. Click comes
    // first, then Select.
    c->Click();
    c->Select();
  }
  static void Edited(TCustomComboBox* c) {
    if (c->FUpdating) return;
    if (c->FCharCase != ecNormal) {
      QComboBox* cb = ComboOf(c);
      if (cb && cb->lineEdit()) {
        QLineEdit* le = cb->lineEdit();
        String t = FromQ(le->text());
        String u = ApplyCase(t, c->FCharCase);
        if (u != t) {
          // As in TCustomEdit::TextEdited, the caret is saved because setText moves it to the end,
          // and the guard flag is up while the converted text is written back.
          int pos = le->cursorPosition();
          c->FUpdating = true;
          le->setText(ToQ(u));
          le->setCursorPosition(pos);
          c->FUpdating = false;
        }
      }
    }
    c->Change();
  }
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner, csDropDown) {}

TCustomComboBox::TCustomComboBox(TComponent* AOwner, TComboBoxStyle Style) : TCustomListControl(AOwner) {
  EnsureQtApplication();
  auto* cb = new TComboWidget;
  FStyle = Style;
  cb->setEditable(Style == csDropDown || Style == csSimple);
  // Otherwise Enter in the edit field would add the typed text to the widget's items, which would
  // then differ from FItems.
  cb->setInsertPolicy(QComboBox::NoInsert);
  cb->setMaxVisibleItems(FDropDownCount);
  TControlAccess::Attach(this, cb, false);
  cb->Owner = Handle();
  auto* items = new TControlStrings;
  // FItems is the master list and the widget shows a copy: a reported change makes ItemsChanged
  // rebuild that copy. Through IsSorted the list reads FSorted when it needs it, so SetSorted has
  // nothing to pass on.
  items->OnChanged = [this] { ItemsChanged(); };
  items->IsSorted = [this] { return FSorted; };
  FItems.reset(items);
  THandle32 h = Handle();
  QObject::connect(cb, &QComboBox::activated, cb, [h](int index) {
    if (auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(h))) SafeCall(c, [&] { TComboAccess::Activated(c, index); });
  });
  if (cb->lineEdit()) {
    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [h](const QString&) {
      if (auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(h))) SafeCall(c, [&] { TComboAccess::Edited(c); });
    });
    if (cb->completer()) cb->completer()->setCompletionMode(QCompleter::InlineCompletion);
  }
  FColor = clWindow;
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  // Owner drawing needs a canvas and an item delegate, and SetStyle is the place that makes them.
  if (Style == csOwnerDrawFixed || Style == csOwnerDrawVariable) SetStyle(Style);
}

TCustomComboBox::~TCustomComboBox() {
  // FItems is destroyed after this body has run, when the box is already partly gone. With the
  // callback removed, a change reported that late cannot call ItemsChanged.
  if (auto* items = static_cast<TControlStrings*>(FItems.get())) items->OnChanged = nullptr;
}

void TCustomComboBox::SetItems(TStrings* V) {
  if (V) FItems->Assign(V);
}

void TCustomComboBox::ItemsChanged() {
  QComboBox* cb = ComboOf(this);
  if (!cb) return;
  FUpdating = true;
  // Text and index are read before clear() loses them. An editable box gets its text back, the
  // others the same position if it still exists: with index 2, a list that shrinks to 2 items ends
  // with nothing chosen.
  String text = GetText();
  int idx = cb->currentIndex();
  cb->clear();
  // All items in one insertion: the model then announces one range instead of one per item.
  const std::vector<String>& raw = static_cast<TControlStrings*>(FItems.get())->Raw();
  QStringList list;
  list.reserve(static_cast<qsizetype>(raw.size()));
  for (const String& s : raw) list.append(ToQ(s));
  cb->addItems(list);
  if (cb->isEditable()) {
    // The toolkit chooses the first item when an empty box is filled. That choice is undone here
    // before the old text is put back.
    cb->setCurrentIndex(-1);
    cb->setEditText(ToQ(text));
  } else {
    cb->setCurrentIndex(idx < cb->count() ? idx : -1);
  }
  FUpdating = false;
}

Integer TCustomComboBox::ItemIndex() const {
  QComboBox* cb = ComboOf(this);
  if (!cb) return -1;
  int i = cb->currentIndex();
  if (i < 0) return -1;
  // In an editable box the index counts only while the text still equals that entry. After
  // choosing "Red" and typing on to "Redder" the answer is -1.
  if (cb->isEditable() && cb->currentText() != cb->itemText(i)) return -1;
  return i;
}

void TCustomComboBox::SetItemIndex(Integer V) {
  QComboBox* cb = ComboOf(this);
  if (!cb) return;
  // Any index outside the list means no choice, so callers need not test the range themselves.
  if (V < -1 || V >= cb->count()) V = -1;
  FUpdating = true;
  cb->setCurrentIndex(V);
  // When the index was -1 already, setting it again changes nothing in the widget and typed text
  // would stay, so the text is emptied explicitly.
  if (V < 0 && cb->isEditable()) cb->setEditText(QString());
  FUpdating = false;
}

String TCustomComboBox::GetText() const {
  QComboBox* cb = ComboOf(this);
  return cb ? FromQ(cb->currentText()) : FText;
}

bool TCustomComboBox::TextIs(const String& V) const {
  QComboBox* cb = ComboOf(this);
  return cb ? cb->currentText() == ViewQ(V) : FText == V;
}

void TCustomComboBox::SetTextInWidget(const String& Value) {
  QComboBox* cb = ComboOf(this);
  if (!cb) return;
  FUpdating = true;
  if (cb->isEditable()) {
    // An exact match also makes that entry the current one. The text is set in either case, so
    // text that is not in the list is shown as given.
    int i = cb->findText(ToQ(Value), Qt::MatchExactly);
    if (i >= 0) cb->setCurrentIndex(i);
    cb->setEditText(ToQ(Value));
  } else {
    // A drop-down list shows only its items: the text selects the matching one.
    int i = cb->findText(ToQ(Value), Qt::MatchFixedString);
    // Without a match the index is -1 and the box shows nothing chosen. Case is ignored here, so
    // "red" chooses the entry "Red".
    cb->setCurrentIndex(i);
  }
  FUpdating = false;
}

void TCustomComboBox::SetStyle(TComboBoxStyle V) {
  FStyle = V;
  QComboBox* cb = ComboOf(this);
  if (!cb) return;
  // The index is read before the change of mode and set again after it, with FUpdating raised, so
  // the switch keeps the choice and calls no handler.
  int idx = cb->currentIndex();
  bool editable = V == csDropDown || V == csSimple;
  const bool wasEditable = cb->isEditable();
  FUpdating = true;
  cb->setEditable(editable);
  cb->setCurrentIndex(idx);
  FUpdating = false;
  // A box made editable gets a new edit field, whose typing must reach OnChange as the first
  // one's did (the toolkit cannot make a connection to a lambda unique, so it is made once, for
  // the new field only).
  if (editable && !wasEditable && cb->lineEdit()) {
    THandle32 h = Handle();
    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [h](const QString&) {
      if (auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(h))) SafeCall(c, [&] { TComboAccess::Edited(c); });
    });
    if (cb->completer()) cb->completer()->setCompletionMode(QCompleter::InlineCompletion);
  }
  if (V == csOwnerDrawFixed || V == csOwnerDrawVariable) {
    if (!FDrawCanvas) FDrawCanvas = std::make_unique<TCanvas>();
    THandle32 h = Handle();
    // The delegate gets the box as its parent and is freed with it. The variable style is asked
    // for at each measurement, so a later change between the two owner-drawn styles is noticed.
    cb->setItemDelegate(NewOwnerDrawDelegate<TCustomComboBox>(
        cb, h, [](TCustomComboBox* c) { return c->Style() == csOwnerDrawVariable; }));
  }
}

TCanvas* TCustomComboBox::Canvas() const {
  // The canvas is made on the first request. The const_cast is there because this const method has
  // to store it.
  if (!FDrawCanvas) const_cast<TCustomComboBox*>(this)->FDrawCanvas = std::make_unique<TCanvas>();
  return FDrawCanvas.get();
}

// Draws an item when OnDrawItem is not set. The font is assigned before the highlight colour, as
// the other order would lose that colour. An index outside the list, such as -1, gets the
// background and no text.
void TCustomComboBox::DrawItem(Integer Index, const TRect& R, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(R);
  c->Font()->Assign(FFont.get());
  if (State.Contains(odSelected)) c->Font()->SetColor(clHighlightText);
  if (Index >= 0 && Index < FItems->Count()) c->TextOut(R.Left + 2, R.Top, FItems->Strings(Index));
}

bool TCustomComboBox::DroppedDown() const {
  QComboBox* cb = ComboOf(this);
  return cb && cb->view() && cb->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool V) {
  QComboBox* cb = ComboOf(this);
  if (!cb) return;
  // Both calls reach the overrides in TComboWidget, so DropDown and CloseUp run just as when the
  // user opens or closes the list.
  if (V) cb->showPopup();
  else cb->hidePopup();
}

void TCustomComboBox::SetDropDownCount(Integer V) {
  FDropDownCount = V;
  // The widget is given at least one visible row, while the property keeps V as it was set.
  if (QComboBox* cb = ComboOf(this)) cb->setMaxVisibleItems(std::max(1, V));
}

void TCustomComboBox::SetDropDownWidth(Integer V) {
  FDropDownWidth = std::max(0, V);
  if (QComboBox* cb = ComboOf(this))
    if (QAbstractItemView* view = cb->view()) view->setMinimumWidth(FDropDownWidth);
}

void TCustomComboBox::SetSorted(bool V) {
  FSorted = V;
  // Turning sorting on sorts the present items at once. Turning it off does not bring back an
  // earlier order.
  if (V) static_cast<TControlStrings*>(FItems.get())->SortNow();
}

void TCustomComboBox::SetMaxLength(Integer V) {
  FMaxLength = std::max(0, V);
  if (QComboBox* cb = ComboOf(this))
    if (cb->lineEdit()) cb->lineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomComboBox::SetItemHeight(Integer V) { FItemHeight = std::max(1, V); }

void TCustomComboBox::SetAutoComplete(bool V) {
  FAutoComplete = V;
  if (QComboBox* cb = ComboOf(this))
    if (cb->isEditable()) cb->setCompleter(V ? new QCompleter(cb->model(), cb) : nullptr);
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  // Needed besides clearing the items, because ItemsChanged carries the text of an editable box
  // over to the new list.
  SetText(u"");
}

void TCustomComboBox::SelectAll() {
  if (QComboBox* cb = ComboOf(this))
    if (cb->lineEdit()) cb->lineEdit()->selectAll();
}

Integer TCustomComboBox::SelStart() const {
  QComboBox* cb = ComboOf(this);
  if (!cb || !cb->lineEdit()) return 0;
  QLineEdit* le = cb->lineEdit();
  // With a selection the answer is where it begins, since the caret may stand at either end of it.
  return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

void TCustomComboBox::SetSelStart(Integer V) {
  QComboBox* cb = ComboOf(this);
  if (cb && cb->lineEdit()) cb->lineEdit()->setCursorPosition(V);
}

Integer TCustomComboBox::SelLength() const {
  QComboBox* cb = ComboOf(this);
  return cb && cb->lineEdit() ? static_cast<Integer>(cb->lineEdit()->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(Integer V) {
  QComboBox* cb = ComboOf(this);
  if (cb && cb->lineEdit()) cb->lineEdit()->setSelection(SelStart(), V);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // One pick calls one of the two: OnSelect when it is set, otherwise OnChange through Change.
  // Typing goes to Change directly.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

Integer TCustomComboBox::WMGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---------------------------------------------------------------------------------------------
// TCustomListBox
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TListBox, TCustomListBox)

namespace {
QListWidget* ListOf(const TControl* c) { return qobject_cast<QListWidget*>(WidgetOf(c)); }
}  // namespace

struct TListAccess {
  static void SelectionChanged(TCustomListBox* l) {
    // Changes made while FUpdating is set stop here, so rebuilding the items or setting ItemIndex
    // calls no handler. All others call Click first and then OnChange.
    if (l->FUpdating) return;
    l->Click();
    if (l->OnChange) l->OnChange(l);
  }
};

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListControl(AOwner) {
  EnsureQtApplication();
  auto* lw = new QListWidget;
  lw->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure one item and use its size for all, which is quick with many items. It
  // requires equal heights, so SetStyle turns it off for lbOwnerDrawVariable.
  lw->setUniformItemSizes(true);
  TControlAccess::Attach(this, lw, false);
  auto* items = new TControlStrings;
  items->OnChanged = [this] { ItemsChanged(); };
  items->IsSorted = [this] { return FSorted; };
  FItems.reset(items);
  THandle32 h = Handle();
  QObject::connect(lw, &QListWidget::itemSelectionChanged, lw, [h] {
    if (auto* l = ObjectAs<TCustomListBox>(TObject::FromHandle(h))) SafeCall(l, [&] { TListAccess::SelectionChanged(l); });
  });
  FColor = clWindow;
  FBridge->NativeClick = true;
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

TCustomListBox::~TCustomListBox() {
  // As in the combo box, the item list is destroyed after this body and must not call into a list
  // box that is partly gone.
  if (auto* items = static_cast<TControlStrings*>(FItems.get())) items->OnChanged = nullptr;
}

void TCustomListBox::SetItems(TStrings* V) {
  if (V) FItems->Assign(V);
}

void TCustomListBox::ItemsChanged() {
  QListWidget* lw = ListOf(this);
  if (!lw) return;
  FUpdating = true;
  // The row is remembered because clearing loses it. A single-selection list gets it back if it
  // still exists; with MultiSelect the list ends with nothing selected, since only this one row is
  // known.
  int cur = lw->currentRow();
  lw->clear();
  for (const String& s : static_cast<TControlStrings*>(FItems.get())->Raw()) lw->addItem(ToQ(s));
  if (cur >= 0 && cur < lw->count() && !FMultiSelect) lw->setCurrentRow(cur);
  else lw->setCurrentRow(-1);
  FUpdating = false;
}

Integer TCustomListBox::ItemIndex() const {
  QListWidget* lw = ListOf(this);
  if (!lw) return -1;
  // In a single-selection list the selection decides, because a row can be current without being
  // selected, as after ClearSelection. With MultiSelect the current row is the answer, whether
  // selected or not.
  if (!FMultiSelect) {
    auto sel = lw->selectedItems();
    return sel.isEmpty() ? -1 : lw->row(sel.front());
  }
  return lw->currentRow();
}

void TCustomListBox::SetItemIndex(Integer V) {
  QListWidget* lw = ListOf(this);
  if (!lw) return;
  if (V < -1 || V >= lw->count()) V = -1;
  FUpdating = true;
  if (V < 0) {
    lw->clearSelection();
    // Clearing the selection leaves the current row in place, and with MultiSelect ItemIndex would
    // still report it.
    lw->setCurrentRow(-1);
  } else if (FMultiSelect) {
    // NoUpdate moves the current row without touching which items are selected.
    lw->setCurrentRow(V, QItemSelectionModel::NoUpdate);
  } else {
    lw->setCurrentRow(V);
    lw->scrollToItem(lw->item(V));
  }
  FUpdating = false;
}

void TCustomListBox::SetMultiSelect(bool V) {
  FMultiSelect = V;
  if (QListWidget* lw = ListOf(this))
    lw->setSelectionMode(V ? (FExtendedSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection)
                           : QAbstractItemView::SingleSelection);
}

void TCustomListBox::SetExtendedSelect(bool V) {
  FExtendedSelect = V;
  // SetMultiSelect works out the widget's mode from both flags, so ExtendedSelect shows its effect
  // only with MultiSelect on.
  SetMultiSelect(FMultiSelect);
}

Integer TCustomListBox::SelCount() const {
  QListWidget* lw = ListOf(this);
  if (!lw) return 0;
  // The platform answers -1 for a single-selection list.
  if (!FMultiSelect) return -1;
  return static_cast<Integer>(lw->selectedItems().size());
}

bool TCustomListBox::Selected(Integer Index) const {
  QListWidget* lw = ListOf(this);
  // The widget gives a null item for a row it does not have, so the index is tested before the
  // item is used.
  if (!lw || Index < 0 || Index >= lw->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return lw->item(Index)->isSelected();
}

void TCustomListBox::SetSelected(Integer Index, bool V) {
  QListWidget* lw = ListOf(this);
  if (!lw || Index < 0 || Index >= lw->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  FUpdating = true;
  // In a single-selection list, selecting also makes the item current, so the keyboard goes on
  // from there. Taking a selection away leaves the current row alone.
  if (!FMultiSelect && V) lw->setCurrentRow(Index);
  else lw->item(Index)->setSelected(V);
  FUpdating = false;
}

void TCustomListBox::SetSorted(bool V) {
  FSorted = V;
  if (V) static_cast<TControlStrings*>(FItems.get())->SortNow();
}

void TCustomListBox::SetStyle(TListBoxStyle V) {
  FStyle = V;
  QListWidget* lw = ListOf(this);
  if (!lw || (V != lbOwnerDrawFixed && V != lbOwnerDrawVariable)) return;
  // Items of the fixed style share one height, so measuring one is enough. Those of the variable
  // style have to be measured one by one.
  lw->setUniformItemSizes(V == lbOwnerDrawFixed);
  THandle32 h = Handle();
  lw->setItemDelegate(NewOwnerDrawDelegate<TCustomListBox>(
      lw, h, [](TCustomListBox* l) { return l->Style() == lbOwnerDrawVariable; }));
}

void TCustomListBox::SetItemHeight(Integer V) { FItemHeight = std::max(1, V); }

Integer TCustomListBox::TopIndex() const {
  QListWidget* lw = ListOf(this);
  if (!lw) return 0;
  // The item under a point just inside the viewport's corner is the top one, even when it is
  // partly scrolled out. An empty list gives 0.
  QListWidgetItem* it = lw->itemAt(2, 2);
  return it ? lw->row(it) : 0;
}

void TCustomListBox::SetTopIndex(Integer V) {
  QListWidget* lw = ListOf(this);
  if (lw && V >= 0 && V < lw->count()) lw->scrollToItem(lw->item(V), QAbstractItemView::PositionAtTop);
}

void TCustomListBox::SetBorderStyle(TBorderStyle V) {
  FBorderStyle = V;
  if (QListWidget* lw = ListOf(this)) lw->setFrameShape(V == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

TCanvas* TCustomListBox::Canvas() const {
  if (!FDrawCanvas) const_cast<TCustomListBox*>(this)->FDrawCanvas = std::make_unique<TCanvas>();
  return FDrawCanvas.get();
}

Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  QListWidget* lw = ListOf(this);
  if (!lw) return -1;
  // Pos counts from the corner of the control, frame included, while itemAt expects viewport
  // coordinates. ItemRect converts the other way.
  QPoint vp = lw->viewport()->mapFrom(lw, QPoint(Pos.X, Pos.Y));
  QListWidgetItem* it = lw->itemAt(vp);
  if (it) return lw->row(it);
  // Beyond the items, Existing decides: true gives -1, false gives the item count, which is the
  // index a new item at the end would get.
  return Existing ? -1 : lw->count();
}

TRect TCustomListBox::ItemRect(Integer Index) const {
  QListWidget* lw = ListOf(this);
  if (!lw || Index < 0 || Index >= lw->count()) return {};
  QRect r = lw->visualItemRect(lw->item(Index));
  // With a frame 1 pixel wide, an item at 0,16 in the viewport is at 1,17 in the control. An index
  // outside the list has already given an empty rectangle.
  QPoint tl = lw->viewport()->mapTo(lw, r.topLeft());
  return Bounds(tl.x(), tl.y(), r.width(), r.height());
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
  if (QListWidget* lw = ListOf(this)) {
    // Raised so that the cleared selection calls neither Click nor OnChange.
    FUpdating = true;
    lw->clearSelection();
    FUpdating = false;
  }
}

void TCustomListBox::SelectAll() {
  if (QListWidget* lw = ListOf(this))
    if (FMultiSelect) lw->selectAll();
}

// Stands in when an owner-drawn list has no OnDrawItem. R starts at 0,0, because the delegate has
// moved the painter to the item, and the text begins 2 pixels in from the left.
void TCustomListBox::DrawItem(Integer Index, const TRect& R, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(R);
  c->Font()->Assign(FFont.get());
  if (State.Contains(odSelected)) c->Font()->SetColor(clHighlightText);
  if (Index >= 0 && Index < FItems->Count()) c->TextOut(R.Left + 2, R.Top, FItems->Strings(Index));
}

Integer TCustomListBox::WMGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---------------------------------------------------------------------------------------------
// TScrollBar
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TScrollBar, TWinControl)

namespace {
QScrollBar* BarOf(const TControl* c) { return qobject_cast<QScrollBar*>(WidgetOf(c)); }
}  // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* sb = new QScrollBar(Qt::Horizontal);
  TControlAccess::Attach(this, sb, false);
  THandle32 h = Handle();
  // The toolkit raises this for a user's action when sliderPosition has moved but the value has
  // not followed yet. DoScroll can therefore still decide where the thumb ends up.
  QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [h, sb](int action) {
    auto* c = ObjectAs<TScrollBar>(TObject::FromHandle(h));
    if (!c || c->FUpdating) return;
    TScrollCode code;
    if (!ScrollCodeOfSliderAction(action, code)) return;
    int track = sb->sliderPosition();
    SafeCall(c, [&] { c->DoScroll(code, track); });
  });
  FTabStop = true;
  SetBounds(0, 0, 121, 17);
  UpdateWidget();
}

void TScrollBar::UpdateWidget() {
  QScrollBar* sb = BarOf(this);
  if (!sb) return;
  FUpdating = true;
  // The page takes up room at the end of the range: with Min 0, Max 100 and PageSize 10 the last
  // position is 91, so the page covers 91 to 100. Without a page size Max itself can be reached.
  // The inner max keeps the end from falling below Min.
  Integer maxPos = FPageSize > 0 ? std::max(FMin, FMax - FPageSize + 1) : FMax;
  sb->setRange(FMin, maxPos);
  // A page size, when set, is also the widget's page step and so the length of its thumb.
  // Otherwise LargeChange is used. Both steps are kept at 1 or more.
  sb->setPageStep(std::max(1, FPageSize > 0 ? FPageSize : FLargeChange));
  sb->setSingleStep(std::max(1, FSmallChange));
  sb->setValue(FPosition);
  sb->setOrientation(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  FUpdating = false;
}

void TScrollBar::SetKind(TScrollBarKind V) {
  if (FKind == V) return;
  FKind = V;
  // Width and height change places, so a bar of 121 by 17 becomes 17 by 121.
  SetBounds(FLeft, FTop, FHeight, FWidth);
  UpdateWidget();
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  // Tested before any field is written, so a refused call leaves limits and position as they were.
  if (AMax < AMin || AMax < FPageSize) throw EInvalidOperation("Scroll bar property out of range");
  Integer maxPos = FPageSize > 0 ? std::max(AMin, AMax - FPageSize + 1) : AMax;
  // A position outside the limits moves to the nearest end without an error. With limits 0 to 100
  // and no page size, 150 becomes 100.
  APosition = std::clamp(APosition, AMin, maxPos);
  bool changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  UpdateWidget();
  // Comes last, so a handler finds the fields and the widget already in agreement. New limits
  // alone call it too when they push the position to another value.
  if (changed) Change();
}

void TScrollBar::SetPosition(Integer V) { SetParams(V, FMin, FMax); }

void TScrollBar::SetPageSize(Integer V) {
  if (V == FPageSize) return;
  if (V < 0 || V > FMax - FMin + 1) throw EInvalidOperation("Scroll bar property out of range");
  FPageSize = V;
  // A larger page lowers the last position allowed, so the present one is checked again: with Max
  // 100 and position 95, a page of 10 moves it to 91 and Change is called.
  SetParams(FPosition, FMin, FMax);
  UpdateWidget();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

// Turns a scroll action into a position. The line and page steps start from FPosition, while
// dragging takes the place the widget reports. Codes without a case leave the position as it is
// but still reach Scroll.
void TScrollBar::DoScroll(TScrollCode Code, Integer TrackPos) {
  Integer pos = FPosition;
  switch (Code) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scPosition:
    case scTrack: pos = TrackPos; break;
    case scTop: pos = FMin; break;
    // Max may lie beyond the last position allowed; the clamp below brings it back.
    case scBottom: pos = FMax; break;
    default: break;
  }
  // The thumb reaches Max - PageSize + 1 at most.
  Integer maxPos = FPageSize > 0 ? std::max(FMin, FMax - FPageSize + 1) : FMax;
  pos = std::clamp(pos, FMin, maxPos);
  // pos is passed by reference, so Scroll can put another position in its place. SetPosition then
  // clamps whatever comes back, updates the widget, and calls Change if the position is a new one.
  Scroll(Code, pos);
  SetPosition(pos);
  if (BarOf(this)) UpdateWidget();
}

// ---------------------------------------------------------------------------------------------
// TStaticText
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TStaticText, TWinControl)

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* l = new QLabel;
  TControlAccess::Attach(this, l, false);
  FColor = clBtnFace;
  SetBounds(0, 0, 65, 17);
}

void TStaticText::SetTextInWidget(const String& Value) {
  if (auto* l = qobject_cast<QLabel*>(WidgetOf(this))) l->setText(ToQ(Value));
}

void TStaticText::SetAlignment(TAlignment V) {
  FAlignment = V;
  if (auto* l = qobject_cast<QLabel*>(WidgetOf(this)))
    l->setAlignment(V == taRightJustify ? Qt::AlignRight : V == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
}
