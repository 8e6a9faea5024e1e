// The preview control: page geometry, the workspaces (painting, scrolling, mouse, text
// search) and the control with its commands.
#include "report/engine/frxPreview.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UITypeInfo.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPreviewPageSettings.h"
#include "report/engine/frxSearchDialog.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXML.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxPageItem, TCollectionItem)
FENWIC_IMPLEMENT_CLASS(TfrxPageList, TCollection)
FENWIC_PUBLISHED(TfrxPreviewWorkspace, TfrxScrollWin) {
  using W = TfrxPreviewWorkspace;
  P.Prop(u"ActiveFrameColor", &W::ActiveFrameColor, &W::SetActiveFrameColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"BackColor", &W::BackColor, &W::SetBackColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"FrameColor", &W::FrameColor, &W::SetFrameColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"IsThumbnail", &W::IsThumbnail, &W::SetIsThumbnail).Default(false);
  P.Prop(u"Locked", &W::Locked, &W::SetLocked).Default(false);
  P.Prop(u"PageNo", &W::PageNo, &W::SetPageNo).NoDefault();
  P.Prop(u"RTLLanguage", &W::RTLLanguage, &W::SetRTLLanguage).Default(false);
}

FENWIC_PUBLISHED(TfrxPreview, TfrxCustomPreview) {
  using V = TfrxPreview;
  P.Prop(u"ActiveFrameColor", &V::ActiveFrameColor, &V::SetActiveFrameColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"BackColor", &V::BackColor, &V::SetBackColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"FrameColor", &V::FrameColor, &V::SetFrameColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"BevelEdges", &V::BevelEdges, &V::SetBevelEdges).Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
  P.Prop(u"BevelInner", &V::BevelInner, &V::SetBevelInner).Default(bvRaised);
  P.Prop(u"BevelKind", &V::BevelKind, &V::SetBevelKind).Default(bkNone);
  P.Prop(u"BevelOuter", &V::BevelOuter, &V::SetBevelOuter).Default(bvLowered);
  P.Prop(u"BorderStyle", &V::BorderStyle, &V::SetBorderStyle).Default(bsSingle);
  P.Prop(u"BorderWidth", &V::BorderWidth, &V::SetBorderWidth).Default(0);
  P.Prop(u"OutlineColor", &V::OutlineColor, &V::SetOutlineColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"OutlineVisible", &V::OutlineVisible, &V::SetOutlineVisible).NoDefault();
  P.Prop(u"OutlineWidth", &V::OutlineWidth, &V::SetOutlineWidth).NoDefault();
  P.Prop(u"ThumbnailVisible", &V::ThumbnailVisible, &V::SetThumbnailVisible).NoDefault();
  P.Prop(u"UseReportHints", &V::UseReportHints, &V::SetUseReportHints).Default(true);
  P.Field(u"OnPageChanged", &V::OnPageChanged);
}

namespace {

// Bounds of a 64-bit value to 32 bits: sums of absurd page sizes are laid out without overflow.
Integer Clip32(Int64 V) {
  // The lower bound is one above the smallest 32-bit value, so a clipped result can also be
  // negated without overflow.
  return static_cast<Integer>(std::clamp<Int64>(V, -2147483647LL, 2147483647LL));
}

Integer RoundI(Extended V) {
  // Only a value that is not a number differs from itself. It becomes 0 here because clamping
  // would let it through to the integer conversion.
  if (!(V == V)) return 0;
  return Clip32(static_cast<Int64>(Round(std::clamp<Extended>(V, -2147483647.0L, 2147483647.0L))));
}

String PreparedFilter() { return GetResourceTable()->Get(u"clFP3files") + u" (*.fp3)|*.fp3"; }

// Marks the preview busy with a command for the command's life.
struct TBusy {
  // The flag is cleared at the end, not put back to its former value. A command must therefore
  // test it before making a TBusy; a nested one would end the busy state too early.
  bool& Flag;
  explicit TBusy(bool& F) : Flag(F) { Flag = true; }
  ~TBusy() { Flag = false; }
};

// Prepared page Index kept alive while a command uses it across a dialog or other work that
// may empty the page cache; a document of another kind hands its page out as it is.
std::shared_ptr<TfrxReportPage> HeldPreviewPage(TfrxCustomPreviewPages* Pages, Integer Index) {
  if (auto* p = ObjectAs<TfrxPreviewPages>(Pages)) return p->HoldPage(Index);
  // The empty deleter leaves the page with its document: this pointer only borrows it and does not
  // keep it alive.
  return std::shared_ptr<TfrxReportPage>(Pages->GetPage(Index), [](TfrxReportPage*) {});
}

// The count of the document's page edits (-1 for a document of another kind, which has none).
Int64 PreviewEditCount(TfrxCustomPreviewPages* Pages) {
  auto* p = ObjectAs<TfrxPreviewPages>(Pages);
  return p ? p->EditCount() : -1;
}

}  // namespace

TfrxPreviewSearch& frxPreviewSearch() {
  // One search state serves every preview: text, case, record and found rectangle are shared,
  // while the page reached and the picture searched belong to the workspace.
  static TfrxPreviewSearch search;
  return search;
}

// The clock for search progress, double clicks and the report's progress, held in a variable so
// that it can be replaced. The milliseconds wrap around, so callers compare unsigned differences
// and not the times themselves.
std::function<Cardinal()> TfrxPreview::TickCount = [] { return GetTickCount(); };

// ---- the page list

TfrxPageList::TfrxPageList() : TCollection(TfrxPageItem::StaticClass()) {}

void TfrxPageList::AddPage(Integer AWidth, Integer AHeight, Extended Zoom) {
  // Sizes are stored already scaled. A new zoom therefore needs the list cleared and filled again,
  // which LayoutPages does.
  auto* item = static_cast<TfrxPageItem*>(Add());
  item->Width = RoundI(Zoom * AWidth);
  item->Height = RoundI(Zoom * AHeight);
}

// Lays the pages out in centred rows with gaps of 10. With a width of 1000 and pages 400 wide, two
// fit: they start at 0 and 410, the row counts 820 with its last gap, and the shift of 95 + 10
// puts them at 105 and 515. Sums are kept in 64 bits and clipped when stored.
void TfrxPageList::CalcBounds(Integer ClientWidth) {
  FMaxWidth = 0;
  Int64 y = 10;
  Integer i = 0;
  const Integer n = Count();
  while (i < n) {
    Int64 w = 0, h = 0;
    const Integer rowStart = i;
    for (; i < n; ++i) {
      TfrxPageItem* p = Items(i);
      // The first page of a row is taken even when it is wider than the window; without the test
      // for w the row would stay empty and the outer loop would not advance.
      if (w > 0 && w + p->Width > ClientWidth) break;
      p->OffsetX = Clip32(w);
      p->OffsetY = Clip32(y);
      h = std::max<Int64>(h, p->Height);
      w += Int64(p->Width) + 10;
    }
    FMaxWidth = std::max(FMaxWidth, Clip32(w));
    // The row width still holds the gap behind its last page, which is added back here. A row
    // wider than the window is not shifted to the left but starts at 10.
    const Int64 shift = std::max<Int64>(0, (Int64(ClientWidth) - w + 10) / 2) + 10;
    for (Integer k = rowStart; k < i; ++k) Items(k)->OffsetX = Clip32(Items(k)->OffsetX + shift);
    y += h + 10;
  }
}

// A binary search for the last page whose top is not below the given height; it relies on the tops
// rising in page order, as CalcBounds sets them. The result is -1 for an empty list or a point
// above the first page, so callers must bear that value.
Integer TfrxPageList::FindPage(Integer OffsetY, Integer OffsetX) const {
  Integer lo = 0, hi = Count() - 1;
  while (hi >= lo) {
    const Integer mid = (lo + hi) / 2;
    TfrxPageItem* p = Items(mid);
    // An OffsetX of 0 asks for the page a scroll position belongs to. A page then counts once its
    // top is within a fifth of its height below that position: one 1000 high with its top at 1020
    // is found from 820 on.
    const Integer t = OffsetX == 0 ? RoundI(p->Height / 5.0L) : 0;
    if (Int64(p->OffsetY) > Int64(OffsetY) + t)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  // Pages in a row share one top, so the search above ends at the last of them. The neighbours are
  // tested for the one that holds the point; a point in a gap keeps the page found by height.
  if (OffsetX != 0) {
    for (Integer i = hi - 20; i <= hi + 20; ++i) {
      if (i < 0 || i >= Count()) continue;
      TfrxPageItem* p = Items(i);
      if (OffsetX >= p->OffsetX && Int64(OffsetX) <= Int64(p->OffsetX) + p->Width && OffsetY >= p->OffsetY &&
          Int64(OffsetY) <= Int64(p->OffsetY) + p->Height)
        return i;
    }
  }
  return hi;
}

TRect TfrxPageList::GetPageBounds(Integer Index, Integer ClientWidth, Extended Scale, bool RTL) const {
  if (Index >= 0 && Index < Count()) {
    TfrxPageItem* p = Items(Index);
    // Offsets are stored for left-to-right reading and mirrored only here: in a window 1000 wide,
    // a page 400 wide at offset 105 is shown from 495 to 895.
    const Integer left = RTL ? Clip32(Int64(ClientWidth) - p->Width - p->OffsetX) : p->OffsetX;
    return Rect(left, p->OffsetY, Clip32(Int64(left) + p->Width), Clip32(Int64(p->OffsetY) + p->Height));
  }
  // An index outside the list, such as FindPage's -1, still gets a rectangle: 794 by 1123 at the
  // scale, centred when the window is wide enough and otherwise 10 from the left.
  const Extended b = Scale * 794;
  const Integer left = ClientWidth >= b ? RoundI((ClientWidth - b) / 2) : 10;
  const Integer top = RoundI(Scale * 10);
  return Rect(left, top, Clip32(Int64(RoundI(b)) + left), Clip32(Int64(RoundI(Scale * 1123)) + top));
}

TPoint TfrxPageList::GetMaxBounds() const {
  if (Count() == 0) return TPoint{0, 0};
  TfrxPageItem* last = Items(Count() - 1);
  return TPoint{FMaxWidth, Clip32(Int64(last->OffsetY) + last->Height)};
}

// ---- the workspace

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TComponent* AOwner)
    : TfrxScrollWin(AOwner),
      FActiveFrameColor(RGB(32, 64, 128)),
      FBackColor(RGB(128, 128, 128)),
      FDefaultCursor(crHand),
      FPageList(std::make_unique<TfrxPageList>()) {
  SetSmallChange(8);
  SetLargeChange(300);
  SetColor(FBackColor);
}

TfrxPreviewWorkspace::~TfrxPreviewWorkspace() = default;

void TfrxPreviewWorkspace::Resize() {
  TfrxScrollWin::Resize();
  SetHorzPage(ClientWidth());
  SetVertPage(ClientHeight());
}

void TfrxPreviewWorkspace::UpdateScrollRanges() {
  const TPoint m = FPageList->GetMaxBounds();
  SetHorzRange(Clip32(Int64(m.X) + 10));
  SetVertRange(Clip32(Int64(m.Y) + 10));
}

// PageN counts from 1. Top is measured below the page's top margin in pixels at zoom 1, but 0
// stands for the edge of the paper itself, so that a jump to a page also shows its margin.
void TfrxPreviewWorkspace::SetPosition(Integer PageN, Integer Top) {
  if (!FPreviewPages || PageN < 1 || PageN > FPreviewPages->Count()) return;
  TfrxReportPage* page = FPreviewPages->GetPage(PageN - 1);
  if (!page) return;
  // A margin of 10 is 37.8 pixels, so Top 100 at zoom 2 gives an offset of 276. The 10 taken off
  // below leaves the gap above the page in view.
  const Integer offset = Top == 0 ? 0 : RoundI((page->TopMargin() * 3.77953L + Top) * FZoom);
  const TRect r = FPageList->GetPageBounds(PageN - 1, ClientWidth(), FZoom, FRTLLanguage);
  SetVertPosition(Clip32(Int64(r.Top) + offset - 10));
}

Integer TfrxPreviewWorkspace::GetTopPosition() {
  if (!FPreviewPages || FPageNo < 1 || FPageNo > FPreviewPages->Count() || FZoom <= 0) return 0;
  TfrxReportPage* page = FPreviewPages->GetPage(FPageNo - 1);
  if (!page) return 0;
  const TRect r = FPageList->GetPageBounds(FPageNo - 1, ClientWidth(), FZoom, FRTLLanguage);
  // The reverse of SetPosition: with the page top at 10, zoom 2 and a margin of 10, the scroll
  // position 276 gives 138 less 37.8, rounded to 100.
  return RoundI((VertPosition() - r.Top + 10) / FZoom - page->TopMargin() * 3.77953L);
}

void TfrxPreviewWorkspace::ScrollToPage(Integer PageN) {
  // While the flag is set, the page number was derived from the view's own place or a click, and
  // scrolling to the page's top would pull the view away from there.
  if (FDisableUpdate || PageN < 1 || PageN > FPageList->Count()) return;
  SetVertPosition(FPageList->Items(PageN - 1)->OffsetY - 10);
}

void TfrxPreviewWorkspace::HorzPositionChanged() {
  // Old minus new, because the picture moves against the scroll position: 20 further right moves
  // it 20 to the left. The offset is stored before the window scrolls, since painting reads it.
  const Integer dx = FOffset.X - HorzPosition();
  FOffset.X = HorzPosition();
  ScrollWindow(dx, 0);
}

void TfrxPreviewWorkspace::VertPositionChanged() {
  const Integer dy = FOffset.Y - VertPosition();
  FOffset.Y = VertPosition();
  ScrollWindow(0, dy);
  if (!FIsThumbnail && FPreview) {
    // SetPageNo would scroll this workspace to the top of the page just found and so fight the
    // user's scrolling. The thumbnails have a flag of their own and still follow.
    FDisableUpdate = true;
    try {
      FPreview->SetPageNo(FPageList->FindPage(FOffset.Y, 0) + 1);
    } catch (...) {
      FDisableUpdate = false;
      throw;
    }
    FDisableUpdate = false;
  }
}

void TfrxPreviewWorkspace::Paint() { PaintPages(false); }

// With BorderOnly the background and the current page's frame are renewed and the page contents
// stay untouched, which makes a change of page number cheap. A locked view shows plain background,
// so the pages are not read while a command replaces them.
void TfrxPreviewWorkspace::PaintPages(bool BorderOnly) {
  if (!Visible()) return;
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  if (FLocked || FPageList->Count() == 0) {
    c->Brush()->SetColor(FBackColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(client);
    return;
  }
  if (!FPreviewPages) return;
  const Integer cw = ClientWidth(), ch = ClientHeight();
  auto bounds = [&](Integer i) {
    TRect r = FPageList->GetPageBounds(i, cw, FZoom, FRTLLanguage);
    return Rect(r.Left - FOffset.X, r.Top - FOffset.Y, r.Right - FOffset.X, r.Bottom - FOffset.Y);
  };
  const Integer first = FPageList->FindPage(FOffset.Y, 0);
  // Only pages up to 40 before and after the one at the top are considered; the loops then skip
  // those outside the window.
  const Integer from = std::max<Integer>(0, first - 40), to = std::min<Integer>(FPageList->Count() - 1, first + 40);
  // The background around the visible pages.
  const Integer saved = c->SaveDC();
  // The page areas are cut out of the clipping region before the background is filled. Pages
  // already on the screen do not flicker, and the old frame, which lies outside its page, is wiped
  // away. RestoreDC lifts the clipping before anything is drawn on the pages.
  for (Integer i = from; i <= to; ++i) {
    const TRect r = bounds(i);
    if (r.Top <= ch && r.Bottom >= 0) c->ExcludeClipRect(r.Left, r.Top, r.Right, r.Bottom);
  }
  c->Brush()->SetColor(FBackColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(client);
  c->RestoreDC(saved);

  // The current page's frame.
  if (FPageNo >= 1 && FPageNo <= FPageList->Count()) {
    const TRect r = bounds(FPageNo - 1);
    c->Pen()->SetColor(FActiveFrameColor);
    c->Pen()->SetWidth(2);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    // The frame runs one pixel outside the page, where drawing the page does not cover it.
    const TPoint pts[] = {{r.Left - 1, r.Top - 1},
                          {r.Right + 1, r.Top - 1},
                          {r.Right + 1, r.Bottom + 1},
                          {r.Left - 1, r.Bottom + 1},
                          {r.Left - 1, r.Top - 2}};
    c->Polyline(pts, 5);
  }
  if (BorderOnly) return;

  const TfrxPreviewSearch& search = frxPreviewSearch();
  for (Integer i = from; i <= to; ++i) {
    const TRect r = bounds(i);
    if (!(r.Top <= ch && r.Bottom + 1 >= 0)) continue;
    c->Pen()->SetColor(FFrameColor);
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    FPreviewPages->DrawPage(i, c, FZoom, FZoom, r.Left, r.Top);
    if (FIsThumbnail) {
      c->Font()->SetName(u"Arial");
      c->Font()->SetSize(8);
      c->Font()->SetColor(clWhite);
      c->Font()->SetStyle({});
      c->Brush()->SetColor(FBackColor);
      c->Brush()->SetStyle(bsSolid);
      c->TextOut(r.Left + 1, r.Top + 1, u" " + IntToStr(i + 1) + u" ");
    }
    if (search.Found && i == FLastFoundPage) {
      // The found text inverted row by row.
      const TRect a = Rect(RoundI(search.FoundRect.Left * FZoom), RoundI(search.FoundRect.Top * FZoom),
                           RoundI(search.FoundRect.Right * FZoom), RoundI(search.FoundRect.Bottom * FZoom));
      // The rectangle was taken at zoom 1 and is scaled to the current zoom. Drawing white in xor
      // mode flips the colours, so the text stays readable on any background; a second pass over
      // the same pixels would undo it.
      c->Pen()->SetColor(clWhite);
      c->Pen()->SetWidth(1);
      c->Pen()->SetMode(pmXor);
      for (Integer y = 0; y < a.Bottom - a.Top; ++y) {
        c->MoveTo(r.Left + a.Left - 1, r.Top + a.Top + y);
        c->LineTo(r.Left + a.Right + 1, r.Top + a.Top + y);
      }
      c->Pen()->SetMode(pmCopy);
    }
  }
}

namespace {

// A search through the pages as the user sees it: the busy cursor, "Searching page n of N" in
// the preview window's status bar (renewed every 100 ms), the events handled meanwhile so that
// the window stays alive and Esc can stop the search. Everything is put back at the end.
class TSearchProgress {
 public:
  explicit TSearchProgress(TfrxPreview* Preview) : FPreview(Preview) {
    FCursor = Screen ? Screen->Cursor() : crDefault;
    if (Screen) Screen->SetCursor(crHourGlass);
    if (FPreview) FPreview->BeginSearch();
    // Both times start one display interval in the past, so the first call of Stopped shows the
    // status and handles events at once, even when the search then ends quickly.
    FShown = FEvents = TfrxPreview::TickCount() - kShowEvery;
  }
  ~TSearchProgress() { Finish(); }
  // The cursor and the status bar as they were.
  void Finish() {
    // Runs once only: FindNextMatch ends the progress before its message, and the destructor calls
    // this again on every way out.
    if (FFinished) return;
    FFinished = true;
    if (Screen) Screen->SetCursor(FCursor);
    if (FPreview) FPreview->EndSearch();
  }
  // Before the search looks at page Page (0-based) of Count: true when the user stopped it.
  bool Stopped(Integer Page, Integer Count) {
    const Cardinal now = TfrxPreview::TickCount();
    if (now - FShown >= kShowEvery) {
      FShown = now;
      if (FPreview) FPreview->ShowSearchProgress(Page + 1, Count);
    }
    if (now - FEvents >= kEventsEvery) {
      FEvents = now;
      // Key presses arrive here, so Esc can reach StopSearch while the loop runs. Other commands
      // can be started too; they are held off by the preview's busy flag.
      Application->ProcessMessages();
    }
    return FPreview && FPreview->SearchStopped();
  }

 private:
  static constexpr Cardinal kShowEvery = 100, kEventsEvery = 40;
  TfrxPreview* FPreview;
  TCursor FCursor;
  Cardinal FShown = 0, FEvents = 0;
  bool FFinished = false;
};

}  // namespace

// Goes on from the page and text record of the last match. The result is false only when the user
// stopped the search; reaching the end without a match also returns true, with Found left false.
bool TfrxPreviewWorkspace::FindNextMatch() {
  TfrxPreviewSearch& s = frxPreviewSearch();
  s.Found = false;
  if (!FPreviewPages) return true;
  const String needle = s.CaseSensitive ? s.Text : AnsiUpperCase(s.Text);
  TSearchProgress progress(FPreview);
  while (FLastFoundPage < FPreviewPages->Count()) {
    if (progress.Stopped(FLastFoundPage, FPreviewPages->Count())) return false;
    // The page is drawn into a metafile at zoom 1 and kept, so further matches on the same page
    // need no new drawing. LayoutPages marks the picture stale when the pages may have changed.
    if (FEMFImagePage != FLastFoundPage || !FEMFImage) {
      FEMFImage = std::make_unique<TMetafile>();
      {
        // The canvas has its own block because a metafile receives what was drawn when its canvas
        // is destroyed; the text runs are read after that.
        TMetafileCanvas mc(FEMFImage.get());
        FPreviewPages->DrawPage(FLastFoundPage, &mc, 1, 1, 0, 0);
      }
      FEMFImagePage = FLastFoundPage;
    }
    s.RecordNo = 0;
    bool matched = false;
    if (!needle.empty())
      for (const TMetafileTextRun& run : FEMFImage->TextRuns()) {
        const String text = s.CaseSensitive ? run.Text : AnsiUpperCase(run.Text);
        // Records number the text runs of the page from 0. With matches in runs 3 and 7, the first
        // search starts after -1 and stops at 3, the next skips up to 3 and stops at 7, and a
        // third finds nothing more here and goes to the following page.
        if (text.find(needle) != String::npos && s.RecordNo > s.LastFoundRecord) {
          s.Found = true;
          s.FoundRect = run.Bounds;
          s.LastFoundRecord = s.RecordNo;
          matched = true;
          break;
        }
        ++s.RecordNo;
      }
    if (matched) {
      const TRect r = FPageList->GetPageBounds(FLastFoundPage, ClientWidth(), FZoom, FRTLLanguage);
      const TRect a = Rect(RoundI(s.FoundRect.Left * FZoom), RoundI(s.FoundRect.Top * FZoom),
                           RoundI(s.FoundRect.Right * FZoom), RoundI(s.FoundRect.Bottom * FZoom));
      // The view moves only when the match is not wholly visible, and then puts its lower edge 20
      // pixels above the window's: a bottom at 1500 in a window 600 high gives position 920.
      if (r.Top + a.Top < FOffset.Y || r.Top + a.Bottom > FOffset.Y + ClientHeight())
        SetVertPosition(r.Top + a.Bottom - ClientHeight() + 20);
      if (r.Left + a.Left < FOffset.X || r.Left + a.Right > FOffset.X + ClientWidth())
        SetHorzPosition(r.Left + a.Right - ClientWidth() + 20);
      Repaint();
      return true;
    }
    // The record belongs to one page; the next page is searched from its first run.
    s.LastFoundRecord = -1;
    ++FLastFoundPage;
  }
  // The cursor and the status bar are put back before the message waits for the user.
  progress.Finish();
  ShowMessage(GetResourceTable()->Get(u"clStrNotFound"));
  return true;
}

void TfrxPreviewWorkspace::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseDown(Button, Shift, X, Y);
  // While a command works through the pages, a click on a page does nothing.
  if (FPreview && FPreview->Busy()) return;
  if (FPageList->Count() > 0 && !FLocked && Button == mbLeft) {
    // A press starts a drag; MouseMove then works from the last point and not from the first, so
    // it can apply small differences.
    FDown = true;
    FLastPoint = Point(X, Y);
  }
}

void TfrxPreviewWorkspace::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseMove(Shift, X, Y);
  if (FPageList->Count() == 0 || FLocked || FIsThumbnail) return;
  if (FDown) {
    // The page follows the hand: moving the mouse 15 to the right lowers the scroll position by
    // 15.
    SetHorzPosition(HorzPosition() - (X - FLastPoint.X));
    SetVertPosition(VertPosition() - (Y - FLastPoint.Y));
    FLastPoint = Point(X, Y);
    return;
  }
  if (!FPreviewPages) return;
  const Integer i = FPageList->FindPage(Y + FOffset.Y, X + FOffset.X);
  const TRect r = FPageList->GetPageBounds(i, ClientWidth(), FZoom, FRTLLanguage);
  // The default cursor is set before each test, so the cursor of a link or other object goes away
  // once the mouse has left it.
  TCursor cursor = FDefaultCursor;
  FPreviewPages->ObjectOver(i, X, Y, mbLeft, {}, FZoom, r.Left - FOffset.X, r.Top - FOffset.Y, false, cursor, false);
  SetCursor(cursor);
}

void TfrxPreviewWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseUp(Button, Shift, X, Y);
  if (FPreview && FPreview->Busy()) return;
  if (!FIsThumbnail && FPreview && FPreview->OnClick) FPreview->OnClick(FPreview);
  if (FPageList->Count() == 0 || FLocked) return;
  FDown = false;
  // Pages are mirrored on the screen while FindPage compares the stored offsets, so the point is
  // mirrored back. In a window 1000 wide, a click at 600 on a page shown from 495 to 895 becomes
  // 400, inside its stored 105 to 505.
  const Integer px = FRTLLanguage ? ClientWidth() - FOffset.X - X : X + FOffset.X;
  const Integer i = FPageList->FindPage(Y + FOffset.Y, px);
  if (FPreview) {
    // The clicked page becomes the current one without the workspace jumping to its top.
    FDisableUpdate = true;
    try {
      FPreview->SetPageNo(i + 1);
    } catch (...) {
      FDisableUpdate = false;
      throw;
    }
    FDisableUpdate = false;
  }
  if (FIsThumbnail || Button == mbRight || !FPreviewPages) return;
  const TRect r = FPageList->GetPageBounds(i, ClientWidth(), FZoom, FRTLLanguage);
  TCursor cursor = FDefaultCursor;
  const Cardinal now = TfrxPreview::TickCount();
  // A double click is recognised here by time between two releases; 0 means that no first click is
  // waiting. After a double click the time is cleared, so a quick third click counts as a first
  // one again.
  const bool dbl = FTimeOffset != 0 && now - FTimeOffset <= GetDoubleClickTime();
  FTimeOffset = dbl ? 0 : now;
  FPreviewPages->ObjectOver(i, X, Y, Button, Shift, FZoom, r.Left - FOffset.X, r.Top - FOffset.Y, true, cursor, dbl);
}

void TfrxPreviewWorkspace::KeyDown(Word& Key, TShiftState Shift) {
  TfrxScrollWin::KeyDown(Key, Shift);
  // A click on a page focuses the workspace: the keys that page, scroll and search are the
  // preview control's, whichever of its parts has the focus.
  if (Key != 0 && FPreview) FPreview->KeyDown(Key, Shift);
}

void TfrxPreviewWorkspace::DblClick() {
  TfrxScrollWin::DblClick();
  if (!FIsThumbnail && FPreview && FPreview->OnDblClick) FPreview->OnDblClick(FPreview);
}

// ---- the control

TfrxPreview::TfrxPreview(TComponent* AOwner) : TfrxCustomPreview(AOwner), FOutlineColor(clWindow) {
  SetUseReportHints(true);
  TfrxResources* res = GetResourceTable();
  FOutlinePopup = new TPopupMenu(this);
  FOutlinePopup->SetImages(res->PreviewButtonImages());
  auto* collapse = new TMenuItem(FOutlinePopup);
  collapse->SetCaption(res->GetTextById(601));
  collapse->SetImageIndex(13);
  collapse->OnClick = [this](TObject*) {
    FOutline->FullCollapse();
    if (FWorkspace->CanFocus()) FWorkspace->SetFocus();
  };
  auto* expand = new TMenuItem(FOutlinePopup);
  expand->SetCaption(res->GetTextById(600));
  expand->SetImageIndex(14);
  expand->OnClick = [this](TObject*) {
    FOutline->FullExpand();
    if (TTreeNode* first = FOutline->Items()->GetFirstNode()) first->MakeVisible();
    if (FWorkspace->CanFocus()) FWorkspace->SetFocus();
  };
  FOutlinePopup->Items()->Add(collapse);
  FOutlinePopup->Items()->Add(expand);

  // The child controls are owned by the preview through their constructor argument and go with it.
  // The panels and the splitter claim the left side, and the workspace takes what remains.
  FOutline = new TTreeView(this);
  FOutline->SetParent(this);
  FOutline->SetAlign(alLeft);
  FOutline->SetHideSelection(false);
  FOutline->SetPopupMenu(FOutlinePopup);
  FOutline->OnChange = [this](TObject* S, TTreeNode*) { OutlineClick(S); };

  FThumbnail = new TfrxPreviewWorkspace(this);
  FThumbnail->SetParent(this);
  FThumbnail->SetAlign(alLeft);
  FThumbnail->SetVisible(false);
  FThumbnail->SetZoom(0.1);
  FThumbnail->SetIsThumbnail(true);
  FThumbnail->SetPreview(this);

  FSplitter = new TSplitter(this);
  FSplitter->SetParent(this);
  FSplitter->SetAlign(alLeft);
  FSplitter->SetWidth(4);
  // Aligned controls line up by their places, so the splitter is put just right of the outline to
  // end up between it and the workspace.
  FSplitter->SetLeft(FOutline->Width() + 1);
  // Moving the splitter changes the workspace's width, on which both the rows and the fitted zoom
  // depend.
  FSplitter->OnMoved = [this](TObject*) { LayoutPages(); };

  FWorkspace = new TfrxPreviewWorkspace(this);
  FWorkspace->SetParent(this);
  FWorkspace->SetAlign(alClient);
  FWorkspace->SetPreview(this);

  FMessagePanel = new TPanel(this);
  FMessagePanel->SetParent(this);
  FMessagePanel->SetVisible(false);
  FMessagePanel->SetBounds(0, 0, 0, 0);
  FMessageLabel = new TLabel(this);
  FMessageLabel->SetParent(FMessagePanel);
  FMessageLabel->SetAutoSize(false);
  FMessageLabel->SetAlignment(taCenter);
  FMessageLabel->SetBounds(4, 20, 255, 20);
  FCancelButton = new TButton(this);
  FCancelButton->SetParent(FMessagePanel);
  FCancelButton->SetBounds(92, 44, 75, 25);
  FCancelButton->SetCaption(res->Get(u"clCancel"));
  FCancelButton->SetVisible(false);
  // This only asks the report to stop; the run ends when the engine next looks at the flag.
  FCancelButton->OnClick = [this](TObject*) {
    if (FReport) FReport->SetTerminated(true);
  };
  // The default single border.
  SetNonClientMargins(Rect(1, 1, 1, 1));
  SetBounds(Left(), Top(), 100, 100);
}

TfrxPreview::~TfrxPreview() {
  // The tree may report selection changes while it is taken down, and the handler would then reach
  // into a preview already half destroyed.
  FOutline->OnChange = nullptr;
  // The report may show itself in another preview by now; only a link to this one is cut.
  if (FReport && FReport->Preview() == this) FReport->SetPreview(nullptr);
}

void TfrxPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxCustomPreview::Notification(AComponent, Operation);
  // The report is being deleted: the pointers to it and to its pages are dropped together, and the
  // page lists are emptied so that painting finds nothing to ask the pages for.
  if (Operation == opRemove && AComponent == FReport) {
    FReport = nullptr;
    FPreviewPages = nullptr;
    FWorkspace->SetPreviewPages(nullptr);
    FThumbnail->SetPreviewPages(nullptr);
    FWorkspace->ClearPageList();
    FThumbnail->ClearPageList();
  }
}

// Null when the preview sits on an ordinary form; each use tests for that, so the window's buttons
// and status bar are optional.
TfrxPreviewOwner* TfrxPreview::PreviewOwner() const { return dynamic_cast<TfrxPreviewOwner*>(Owner()); }

Integer TfrxPreview::PageCount() { return FPreviewPages ? FPreviewPages->Count() : 0; }

void TfrxPreview::Init() {
  FWorkspace->SetPreviewPages(FPreviewPages);
  FThumbnail->SetPreviewPages(FPreviewPages);
  TfrxPreviewSearch& s = frxPreviewSearch();
  s.Found = false;
  s.LastFoundRecord = -1;
  FWorkspace->SetLastFoundPage(0);
  FAllowF3 = false;
  FWorkspace->SetDoubleBuffered(true);
  if (FReport) {
    TfrxPreviewOptions* o = FReport->PreviewOptions();
    SetOutlineWidth(o->FOutlineWidth);
    SetOutlineVisible(o->FOutlineVisible);
    SetThumbnailVisible(o->FThumbnailVisible);
    // The fields are set directly because SetZoom would switch the mode to zmDefault and lose the
    // fitting mode from the options.
    FZoomMode = o->FZoomMode;
    FZoom = std::max<Extended>(o->FZoom, 0.25L);
    FWorkspace->SetRTLLanguage(o->FRTLPreview);
    FThumbnail->SetRTLLanguage(o->FRTLPreview);
  }
  // A preview window places the panels itself. The placement follows the reading order,
  // so a second Init does not flip them back.
  if (UseRightToLeftAlignment() && !PreviewOwner()) PlaceSidePanels();
  // The layout comes before the outline and the first page, since jumping to a page needs the page
  // places.
  LayoutPages();
  BuildOutlineTree();
  First();
}

void TfrxPreview::SetPageNo(Integer Value) {
  // ScrollToPage below moves the workspace, whose position change calls this method again with a
  // page found from the view. That inner call is ignored, or it could replace the page asked for.
  if (FScrollingToPage) return;
  if (Value > PageCount()) Value = PageCount();
  if (Value <= 0 && PageCount() > 0) Value = 1;
  // Without pages the number is 0 whatever was asked for.
  if (PageCount() == 0) Value = std::min<Integer>(std::max<Integer>(Value, 1), 0);
  const bool changed = Value != FPageNo;
  FPageNo = Value;
  FWorkspace->SetPageNo(Value);
  FThumbnail->SetPageNo(Value);
  if (changed) {
    // A new current page changes only the frame, so the page contents are not drawn again.
    FWorkspace->PaintPages(true);
    FThumbnail->PaintPages(true);
  }
  FScrollingToPage = true;
  try {
    FWorkspace->ScrollToPage(Value);
    FThumbnail->ScrollToPage(Value);
  } catch (...) {
    FScrollingToPage = false;
    throw;
  }
  FScrollingToPage = false;
  // The event is sent also when the number stayed the same; the progress handlers use it in the
  // same way to renew the display.
  DoPageChanged();
}

void TfrxPreview::DoPageChanged() {
  if (OnPageChanged) OnPageChanged(this, FPageNo);
}

void TfrxPreview::SetPosition(Integer PageN, Integer Top) {
  if (PageN > PageCount()) PageN = PageCount();
  if (PageN <= 0) PageN = 1;
  FWorkspace->SetPosition(PageN, Top);
}

void TfrxPreview::SetZoom(Extended Value) {
  // A zoom chosen by hand ends the fitting modes: in zmDefault LayoutPages keeps FZoom as it is.
  // The limit of 0.25 applies here, while fitting may go down to 0.05.
  FZoom = Value < 0.25L ? 0.25L : Value;
  FZoomMode = zmDefault;
  LayoutPages();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode Value) {
  FZoomMode = Value;
  LayoutPages();
}

// Rebuilds both page lists at the current zoom and puts the view back where it was. It must run
// after each change of zoom, window size, panel width or document. A locked preview skips it and
// relies on Unlock, which calls it again.
void TfrxPreview::LayoutPages() {
  if (FLocked || PageCount() == 0) return;
  // Going on with F3 is off after a layout until Find or FindText has run again; the page picture
  // kept for searching is no longer trusted either.
  FAllowF3 = false;
  FWorkspace->MarkSearchPictureStale();
  // The fitted zoom is taken from the current page's size, so in a document of mixed sizes other
  // pages may be larger than the window.
  const TPoint size = FPreviewPages->GetPageSize(std::max<Integer>(0, FPageNo - 1));
  const Integer w = size.X, h = size.Y;
  if (h == 0 || w == 0) return;
  const Integer sb = GetSystemMetrics(SM_CXVSCROLL);
  // A tiny window would give a zoom of 0 or below; every division by the zoom needs more.
  auto atLeast = [](Extended z) { return std::max<Extended>(z, 0.05L); };
  switch (FZoomMode) {
    case zmWholePage:
      // The side with the larger ratio limits the zoom. A page of 794 by 1123 in a window 1000
      // wide and 700 high gives 0.79 and 1.60, so the height decides: (700 - 26) / 1123 is 0.60.
      if (Extended(h) / std::max<Integer>(1, ClientHeight()) >= Extended(w) / std::max<Integer>(1, ClientWidth()))
        FZoom = atLeast(Extended(FWorkspace->Height() - 26) / h);
      else
        FZoom = atLeast(Extended(FWorkspace->Width() - sb - 26) / w);
      break;
    case zmPageWidth: FZoom = atLeast(Extended(FWorkspace->Width() - sb - 26) / w); break;
    default: break;
  }
  // While a report is being built only the workspace list is filled. The thumbnails follow in the
  // layout at the end of the run.
  const bool building = FRunning;
  // The view keeps the current page: where the view stands against that page's corner, in
  // the page's own pixels (zoom 1), is taken back after the layout at the new zoom.
  const Integer keep = FPageNo;
  TfrxPageList* list = FWorkspace->PageList();
  const bool anchored = keep >= 1 && keep <= list->Count() && FWorkspace->Zoom() > 0;
  Extended relX = 0, relY = 0;
  if (anchored) {
    const Integer cw = FWorkspace->ClientWidth();
    const TRect r = list->GetPageBounds(keep - 1, cw, FWorkspace->Zoom(), FWorkspace->RTLLanguage());
    // With the page top at 1000, zoom 1 and the view at 1490, relY is 500. If the top lies at 2000
    // after the change to zoom 2, the view goes to 2000 - 10 + 1000 = 2990, the same spot of the
    // page.
    relX = (FWorkspace->HorzPosition() - r.Left + 10) / FWorkspace->Zoom();
    relY = (FWorkspace->VertPosition() - r.Top + 10) / FWorkspace->Zoom();
  }
  FThumbnail->SetDoubleBuffered(true);
  FWorkspace->SetZoom(FZoom);
  FThumbnail->SetZoom(0.1);
  // The lists must be emptied because their items hold sizes at the old zoom, and so that pages
  // added one by one during a run are not listed twice.
  FWorkspace->ClearPageList();
  FThumbnail->ClearPageList();
  for (Integer i = 0; i < PageCount(); ++i) {
    const TPoint s = FPreviewPages->GetPageSize(i);
    FWorkspace->AddPage(s.X, s.Y);
    if (!building) FThumbnail->AddPage(s.X, s.Y);
  }
  // The same width as in the fitting above, so a page fitted to the width just fills a row of its
  // own.
  FWorkspace->CalcPageBounds(FWorkspace->Width() - sb - 26);
  if (!building) FThumbnail->CalcPageBounds(FThumbnail->Width() - sb - 26);
  // The ranges are renewed before the positions, which have to lie within them.
  FWorkspace->UpdateScrollRanges();
  FThumbnail->UpdateScrollRanges();
  if (anchored && keep <= list->Count()) {
    const TRect r = list->GetPageBounds(keep - 1, FWorkspace->ClientWidth(), FZoom, FWorkspace->RTLLanguage());
    FWorkspace->SetHorzPosition(RoundI(r.Left - 10 + relX * FZoom));
    FWorkspace->SetVertPosition(RoundI(r.Top - 10 + relY * FZoom));
  } else {
    // Setting a position to its own value applies it again under the new ranges.
    FWorkspace->SetHorzPosition(FWorkspace->HorzPosition());
    FWorkspace->SetVertPosition(FWorkspace->VertPosition());
  }
  // A whole page is shown from its top edge, so the place kept within the page is given up in this
  // mode.
  if (FZoomMode == zmWholePage) SetPosition(keep, 0);
  // The page box and "Current page" name the page kept, also where the view could not go as
  // far as it (near the end of the document) or a page below already counts as at the top.
  if (anchored && FPageNo != keep && keep <= PageCount()) {
    // The flag keeps SetPageNo from moving the workspace, whose place was just restored; only the
    // number, the frames and the thumbnails change.
    FWorkspace->SetDisableUpdate(true);
    SetPageNo(keep);
    FWorkspace->SetDisableUpdate(false);
  }
  // RefreshReport has its own scroll position to restore first and paints afterwards.
  if (!FRefreshing) {
    FWorkspace->Repaint();
    FThumbnail->Repaint();
  }
  // The window is told the zoom in effect, which in a fitting mode was worked out here.
  if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewZoomChanged(FZoom);
  FThumbnail->SetDoubleBuffered(false);
}

void TfrxPreview::Resize() {
  TfrxCustomPreview::Resize();
  LayoutPages();
}

bool TfrxPreview::OutlineVisible() const { return FOutline->Visible(); }
bool TfrxPreview::ThumbnailVisible() const { return FThumbnail->Visible(); }

void TfrxPreview::SetOutlineVisible(bool Value) {
  const bool changed = FOutline->Visible() != Value;
  FOutline->SetVisible(Value);
  // The outline and the thumbnails share one place, so showing one hides the other; the splitter
  // is needed with either.
  if (Value) FThumbnail->SetVisible(false);
  FSplitter->SetVisible(FOutline->Visible() || FThumbnail->Visible());
  PlaceSidePanels();
  if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewOutlineDown(Value);
  // A panel that comes or goes changes the workspace's width. Without a change the costly layout
  // is left out.
  if (changed) LayoutPages();
}

void TfrxPreview::SetThumbnailVisible(bool Value) {
  const bool changed = FThumbnail->Visible() != Value;
  FThumbnail->SetVisible(Value);
  if (Value) {
    FOutline->SetVisible(false);
    FThumbnail->SetHorzPosition(FThumbnail->HorzPosition());
    FThumbnail->SetVertPosition(FThumbnail->VertPosition());
  }
  FSplitter->SetVisible(FOutline->Visible() || FThumbnail->Visible());
  PlaceSidePanels();
  if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewThumbnailDown(Value);
  if (changed) LayoutPages();
}

Integer TfrxPreview::OutlineWidth() const { return FOutline->Width(); }

void TfrxPreview::SetOutlineWidth(Integer Value) {
  FOutline->SetWidth(Value);
  // Both panels get the same width, so switching between them does not move the workspace.
  FThumbnail->SetWidth(Value);
}

void TfrxPreview::SetOutlineColor(TColor Value) {
  FOutlineColor = Value;
  FOutline->SetColor(Value);
}

void TfrxPreview::SetBorderStyle(TBorderStyle V) {
  if (FBorderStyle == V) return;
  FBorderStyle = V;
  SetNonClientMargins(V == bsSingle ? Rect(1, 1, 1, 1) : Rect(0, 0, 0, 0));
  Invalidate();
}

void TfrxPreview::PlaceSidePanels() {
  const bool rtl = UseRightToLeftAlignment();
  const TAlign side = rtl ? alRight : alLeft;
  FOutline->SetAlign(side);
  FThumbnail->SetAlign(side);
  FSplitter->SetAlign(side);
  // The shown panel at the edge, the splitter between it and the workspace (aligned
  // controls keep the order of their places).
  TControl* panel = FThumbnail->Visible() ? static_cast<TControl*>(FThumbnail) : FOutline;
  // Minus its own width places the panel before everything else on the left, and ClientWidth
  // places it behind everything on the right; alignment then settles the exact spot.
  panel->SetLeft(rtl ? ClientWidth() : -panel->Width());
  FSplitter->SetLeft(rtl ? panel->Left() - FSplitter->Width() : panel->Left() + panel->Width() + 1);
}

// While locked, both views paint only background and LayoutPages does nothing, so the pages can be
// replaced underneath. Locks are not counted: one Unlock ends them, however often Lock was called.
void TfrxPreview::Lock() {
  FLocked = true;
  FWorkspace->SetLocked(true);
  FThumbnail->SetLocked(true);
}

void TfrxPreview::Unlock() {
  HideMessage();
  // The flag has to fall before LayoutPages, which would otherwise return at once. The repaints
  // below serve an empty document, for which the layout stops before its own.
  FLocked = false;
  FWorkspace->SetLocked(false);
  FThumbnail->SetLocked(false);
  LayoutPages();
  FWorkspace->Repaint();
  FThumbnail->Repaint();
}

void TfrxPreview::ShowMessage(const String& S) {
  FMessagePanel->SetBounds((Width() - 260) / 2, (Height() - 75) / 3, 260, 75);
  FMessageLabel->SetCaption(S);
  FMessagePanel->SetVisible(true);
  // The panel is painted immediately, because the work announced by the message keeps the event
  // loop from running.
  FMessagePanel->Update();
}

void TfrxPreview::HideMessage() {
  FMessagePanel->SetVisible(false);
  FCancelButton->SetVisible(false);
}

void TfrxPreview::Cancel() {
  if (FRunning && FReport) FReport->SetTerminated(true);
}

void TfrxPreview::Print() {
  if (FRunning || FBusy || !FPreviewPages) return;
  TBusy busy(FBusy);
  try {
    // The current page is passed on first, so that printing can offer it as a choice.
    FPreviewPages->SetCurPreviewPage(FPageNo);
    FPreviewPages->Print();
  } catch (...) {
    // Nothing was locked here; Unlock is used on both ways out because it hides a message left by
    // the work and lays the pages out again.
    Unlock();
    throw;
  }
  Unlock();
}

void TfrxPreview::Export(TfrxCustomExportFilter* Filter) {
  if (FRunning || FBusy || !FPreviewPages) return;
  TBusy busy(FBusy);
  try {
    FPreviewPages->SetCurPreviewPage(FPageNo);
    FPreviewPages->Export(Filter);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TfrxPreview::SaveToFile() {
  if (FRunning || FBusy || !FPreviewPages) return;
  TBusy busy(FBusy);
  TSaveDialog dialog(nullptr);
  dialog.SetFilter(PreparedFilter());
  if (!dialog.Execute()) return;
  FWorkspace->Repaint();
  // The extension is set whatever the user typed: report.txt is saved as report.fp3.
  SaveToFile(ChangeFileExt(dialog.FileName(), u".fp3"));
}

void TfrxPreview::SaveToFile(const String& FileName) {
  // The busy flag is not tested, because the version with the dialog calls this method while
  // holding it.
  if (FRunning || !FPreviewPages) return;
  Lock();
  try {
    ShowMessage(GetResourceTable()->Get(u"clSaving"));
    FPreviewPages->SaveToFile(FileName);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TfrxPreview::LoadFromFile() {
  if (FRunning || FBusy || !FPreviewPages) return;
  TBusy busy(FBusy);
  TOpenDialog dialog(nullptr);
  dialog.SetFilter(PreparedFilter());
  if (!dialog.Execute()) return;
  FWorkspace->Repaint();
  LoadFromFile(dialog.FileName());
}

void TfrxPreview::LoadFromFile(const String& FileName) {
  if (FRunning || !FPreviewPages) return;
  Lock();
  // Runs after success and after failure alike. A failed load may leave other pages or none, so
  // the count is asked anew and the outline rebuilt in both cases.
  auto finish = [&] {
    FLocked = false;
    // Set directly, since the old number may lie beyond the new document. SetPageNo then sees no
    // change and paints no frame from the old layout.
    FPageNo = PageCount() > 0 ? 1 : 0;
    SetPageNo(1);
    BuildOutlineTree();
    Unlock();
  };
  try {
    ShowMessage(GetResourceTable()->Get(u"clLoading"));
    FPreviewPages->LoadFromFile(FileName, false);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TfrxPreview::Find() {
  if (FBusy) return;
  TBusy busy(FBusy);
  TfrxSearchDialog dialog(Application);
  if (dialog.ShowModal() == mrOk)
    SearchFrom(dialog.TextE->Text(), dialog.CaseCB->Checked(), dialog.TopCB->Checked() ? 0 : std::max<Integer>(0, FPageNo - 1));
  FAllowF3 = true;
}

bool TfrxPreview::FindText(const String& SearchString, bool FromTop, bool IsCaseSensitive) {
  TfrxPreviewSearch& s = frxPreviewSearch();
  // A call that arrives during another command starts nothing and answers with the state of the
  // last search.
  if (FBusy) return s.Found;
  TBusy busy(FBusy);
  SearchFrom(SearchString, IsCaseSensitive, FromTop ? 0 : std::max<Integer>(0, FPageNo - 1));
  FAllowF3 = true;
  return s.Found;
}

void TfrxPreview::FindNext() {
  if (!FAllowF3 || FBusy) return;
  TBusy busy(FBusy);
  // The page -1 means going on: the last page and record are kept, so the search resumes behind
  // the last match.
  SearchFrom(frxPreviewSearch().Text, frxPreviewSearch().CaseSensitive, -1);
}

void TfrxPreview::SearchFrom(const String& Text, bool CaseSensitive, Integer Page) {
  TfrxPreviewSearch& s = frxPreviewSearch();
  // A search the user stops leaves the last match as it was: shown, and where the next search
  // goes on from.
  const TfrxPreviewSearch before = s;
  const Integer pageBefore = FWorkspace->LastFoundPage();
  s.Text = Text;
  s.CaseSensitive = CaseSensitive;
  // A new search starts at its page before the first record; -1 for the record lets the run
  // numbered 0 match.
  if (Page >= 0) {
    FWorkspace->SetLastFoundPage(std::max<Integer>(0, Page));
    s.LastFoundRecord = -1;
  }
  if (FWorkspace->FindNextMatch()) return;
  // The place of the last match is restored field by field, and the new text and case setting
  // stay. A following FindNext therefore looks for the new text from the old place.
  s.Found = before.Found;
  s.FoundRect = before.FoundRect;
  s.RecordNo = before.RecordNo;
  s.LastFoundRecord = before.LastFoundRecord;
  FWorkspace->SetLastFoundPage(pageBefore);
  FWorkspace->Repaint();
}

void TfrxPreview::BeginSearch() {
  FSearching = true;
  FSearchStopped = false;
}

void TfrxPreview::EndSearch() {
  // Without a running search the status bar is left alone, as it may show something else.
  if (!FSearching) return;
  FSearching = false;
  FSearchStopped = false;
  if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewClearStatus();
}

void TfrxPreview::ShowSearchProgress(Integer Page, Integer Count) {
  if (TfrxPreviewOwner* owner = PreviewOwner())
    owner->PreviewShowStatus(Format(GetResourceTable()->Get(u"clSearchingPage"), {Page, Count}));
}

void TfrxPreview::StopSearch() {
  // Only a mark: the search loop tests it before it looks at the next page.
  if (FSearching) FSearchStopped = true;
}

bool TfrxPreview::FindTextFound() const { return frxPreviewSearch().Found; }

void TfrxPreview::FindTextClear() {
  TfrxPreviewSearch& s = frxPreviewSearch();
  s.LastFoundRecord = -1;
  // With page 0 and record -1 the next search that goes on starts at the beginning of the
  // document.
  FWorkspace->SetLastFoundPage(0);
  s.Found = false;
  FWorkspace->Repaint();
}

void TfrxPreview::PageSetupDlg() {
  if (FRunning || FBusy || !FPreviewPages || !FReport || FPageNo < 1 || FPageNo > PageCount()) return;
  TBusy busy(FBusy);
  const Integer index = FPageNo - 1;
  // The page is held through the dialog, because events handled meanwhile may empty the page cache
  // and free it.
  const std::shared_ptr<TfrxReportPage> held = HeldPreviewPage(FPreviewPages, index);
  TfrxReportPage* page = held.get();
  if (!page) return;
  // Remembered before the dialog opens and compared afterwards, to notice a document that changed
  // in between.
  const Int64 edits = PreviewEditCount(FPreviewPages);
  auto dialog = std::make_unique<TfrxPageSettingsForm>(Application);
  dialog->SetPage(page);
  dialog->SetReport(FReport);
  if (dialog->ShowModal() != mrOk) return;
  // In this case the settings go to every report page of the template and the whole report is
  // built again, so the prepared page needs no change of its own.
  if (dialog->NeedRebuild()) {
    for (Integer i = 0; i < FReport->PagesCount(); ++i)
      if (auto* p = ObjectAs<TfrxReportPage>(FReport->Pages(i))) {
        p->SetOrientation(page->Orientation());
        p->SetPaperWidth(page->PaperWidth());
        p->SetPaperHeight(page->PaperHeight());
        p->SetPaperSize(page->PaperSize());
        p->SetLeftMargin(page->LeftMargin());
        p->SetRightMargin(page->RightMargin());
        p->SetTopMargin(page->TopMargin());
        p->SetBottomMargin(page->BottomMargin());
      }
    FReport->PrepareReport(true);
    return;
  }
  // A document changed while the dialog was open (pages added, deleted or built anew) keeps
  // its pages: the settings were made for a page that is no longer there.
  if (PreviewEditCount(FPreviewPages) != edits || index >= PageCount()) return;
  Lock();
  try {
    FPreviewPages->ModifyPage(index, page);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TfrxPreview::AddPage() {
  if (FRunning || FBusy || !FPreviewPages) return;
  FPreviewPages->AddEmptyPage(FPageNo - 1);
  LayoutPages();
  // The number stays; the call scrolls to that page, which the layout alone would not do.
  SetPageNo(FPageNo);
}

void TfrxPreview::DeletePage() {
  if (FRunning || FBusy || !FPreviewPages || PageCount() == 0) return;
  FPreviewPages->DeletePage(FPageNo - 1);
  // Deleting page 5 of 5 leaves 4 pages and makes page 4 current. Deleting page 2 of 5 keeps the
  // number 2, now the following page. When the only page goes, the number becomes 0.
  if (FPageNo >= PageCount()) FPageNo = std::max<Integer>(PageCount() > 0 ? 1 : 0, FPageNo - 1);
  FWorkspace->SetPageNo(FPageNo);
  FThumbnail->SetPageNo(FPageNo);
  LayoutPages();
  // LayoutPages returns at once for an empty document, so the last page's entry has to be removed
  // here.
  if (PageCount() == 0) {
    FWorkspace->ClearPageList();
    FThumbnail->ClearPageList();
    FWorkspace->Repaint();
  }
  DoPageChanged();
}

void TfrxPreview::Clear() {
  if (FRunning || !FPreviewPages) return;
  Lock();
  try {
    FPreviewPages->Clear();
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  // Unlock did no layout because no pages are left, so the lists and ranges are emptied by hand;
  // otherwise the views would keep the places of deleted pages and could still be scrolled.
  FWorkspace->ClearPageList();
  FThumbnail->ClearPageList();
  BuildOutlineTree();
  SetPageNo(1);
  FWorkspace->SetHorzRange(0);
  FWorkspace->SetVertRange(0);
  if (FThumbnail->Visible()) {
    FThumbnail->SetHorzRange(0);
    FThumbnail->SetVertRange(0);
  }
  FWorkspace->Repaint();
}

void TfrxPreview::MouseWheelScroll(Integer Delta, bool Horz, bool Zoom) {
  if (Delta == 0) return;
  // Only the direction counts: one call is one step, however large Delta is.
  const Integer sign = Delta > 0 ? 1 : -1;
  if (Zoom) {
    // Steps of 0.1 with a lower limit of 0.3, slightly above that of SetZoom. The fitting mode
    // ends as with any zoom set by hand.
    SetZoom(std::max<Extended>(0.3L, FZoom + sign / 10.0L));
    return;
  }
  if (Horz)
    FWorkspace->SetHorzPosition(FWorkspace->HorzPosition() - sign * 20);
  else
    FWorkspace->SetVertPosition(FWorkspace->VertPosition() - sign * 20);
}

void TfrxPreview::KeyDown(Word& Key, TShiftState Shift) {
  TfrxCustomPreview::KeyDown(Key, Shift);
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_ESCAPE:
      // Esc is used up only while a search runs. Otherwise the key stays set, so that the window
      // around the preview can react to it, for instance by closing.
      if (FSearching) {
        StopSearch();
        Key = 0;
      }
      break;
    case VK_UP: FWorkspace->SetVertPosition(FWorkspace->VertPosition() - 8); break;
    case VK_DOWN: FWorkspace->SetVertPosition(FWorkspace->VertPosition() + 8); break;
    case VK_LEFT: FWorkspace->SetHorzPosition(FWorkspace->HorzPosition() - 8); break;
    case VK_RIGHT: FWorkspace->SetHorzPosition(FWorkspace->HorzPosition() + 8); break;
    case VK_PRIOR:
      // With Ctrl the paging keys go by whole pages, without it by 300 pixels.
      if (ctrl)
        Prior();
      else
        FWorkspace->SetVertPosition(FWorkspace->VertPosition() - 300);
      break;
    case VK_NEXT:
      if (ctrl)
        Next();
      else
        FWorkspace->SetVertPosition(FWorkspace->VertPosition() + 300);
      break;
    case VK_HOME: First(); break;
    case VK_END: Last(); break;
    default: DoShortCut(Key, Shift); break;
  }
}

bool TfrxPreview::DoShortCut(Word& Key, TShiftState Shift) {
  // A shortcut works only when its button is among the report's preview options, so hiding a
  // button also disables its key. Without a report there are no shortcuts.
  auto has = [&](TfrxPreviewButton b) { return FReport && FReport->PreviewOptions()->FButtons.Contains(b); };
  // Ctrl together with Alt is left out because the AltGr key arrives as that pair and serves for
  // typing characters.
  const bool ctrl = Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  std::function<void()> command;
  if (Key == VK_F3 && Shift.Empty() && has(pbFind)) command = [this] { FindNext(); };
  if (ctrl && Key == Word('P') && has(pbPrint)) command = [this] { Print(); };
  if (ctrl && Key == Word('S') && has(pbSave)) command = [this] { SaveToFile(); };
  if (ctrl && Key == Word('O') && has(pbLoad)) command = [this] { LoadFromFile(); };
  if (ctrl && Key == Word('F') && has(pbFind)) command = [this] { Find(); };
  // The key is left as it was, so others can still handle it.
  if (!command) return false;
  // The key ends here: passed on, it would reach the controls around the preview once the
  // command's dialog has closed, and one of them could run the command again.
  Key = 0;
  command();
  return true;
}

// Copies one level of the outline into the tree and calls itself for the levels below. The outline
// has a current level that LevelDown and LevelUp move, so the count and the indices here are valid
// only while that level is current.
TTreeNode* TfrxPreview::AddOutlineItems(TTreeNode* Parent, Integer Depth) {
  TfrxCustomOutline* outline = FPreviewPages->Outline();
  TTreeNode* first = nullptr;
  const Integer n = outline->Count();
  for (Integer i = 0; i < n; ++i) {
    String text;
    Integer page = 0, top = 0;
    outline->GetItem(i, text, page, top);
    // Entries that point past the last page go to it.
    page = std::clamp<Integer>(page, 0, std::max<Integer>(0, PageCount() - 1));
    TTreeNode* node = FOutline->Items()->AddChild(Parent, text);
    // The node carries its target in two numbers not meant for it: the image index holds the page
    // counted from 1 and the state index the height on the page. OutlineClick reads both back.
    node->SetImageIndex(page + 1);
    node->SetStateIndex(top);
    if (!first) first = node;
    if (Depth < frxMaxOutlineDepth) {
      outline->LevelDown(i);
      AddOutlineItems(node, Depth + 1);
      // Every step down is matched by a step up; without it the next index would be looked up
      // among the children.
      outline->LevelUp();
    }
  }
  return first;
}

void TfrxPreview::BuildOutlineTree() {
  // The tree's selection changes while it is refilled: no jumps then.
  auto onChange = std::move(FOutline->OnChange);
  FOutline->OnChange = nullptr;
  // Puts the handler back when the method ends, also after an exception. Its destructor runs after
  // EndUpdate, so changes reported there still cause no jump.
  struct TRestore {
    TTreeView* Tree;
    TTVChangedEvent& Saved;
    ~TRestore() { Tree->OnChange = std::move(Saved); }
  } restore{FOutline, onChange};
  FOutline->Items()->BeginUpdate();
  try {
    // The old entries go first, also when there are no prepared pages, so the tree does not point
    // into a document that is gone.
    FOutline->Items()->Clear();
    if (FPreviewPages) {
      // The outline may have been left at another level; the copy has to start from the top.
      FPreviewPages->Outline()->LevelRoot();
      AddOutlineItems(nullptr, 0);
      if (FReport && FReport->PreviewOptions()->FOutlineExpand) FOutline->FullExpand();
    }
  } catch (...) {
    FOutline->Items()->EndUpdate();
    throw;
  }
  FOutline->Items()->EndUpdate();
}

void TfrxPreview::OutlineClick(TObject*) {
  TTreeNode* node = FOutline->Selected();
  if (!node) return;
  // A node made for page 3 with height 120 scrolls to that place on page 3. The selection alone is
  // enough, so the arrow keys in the tree jump as well.
  SetPosition(node->ImageIndex(), node->StateIndex());
  if (CanFocus()) SetFocus();
}

void TfrxPreview::ShowSourcePages() {
  auto* pages = ObjectAs<TfrxPreviewPages>(FPreviewPages);
  if (!frxDesignerClass || !pages || FRunning) return;
  TfrxReport temp(nullptr);
  TList* objects = temp.Objects();
  // The template pages are only lent to the temporary report. They must leave its list before it
  // is destroyed, on the failing way too, because it deletes the pages it still lists.
  for (Integer i = 0; i < pages->SourcePageCount(); ++i) objects->Add(pages->SourcePages(i));
  // Only the borrowed pages are taken back: a page the designer added (its data page) is the
  // temporary report's own and goes with it.
  auto giveBack = [&] {
    for (Integer i = 0; i < pages->SourcePageCount(); ++i) objects->Remove(pages->SourcePages(i));
  };
  try {
    temp.DesignReport(true, false);
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
}

namespace {

// The names in Item and the items under it: a name that came before (in NamesSeen) is taken
// away, so that the object is read as an object of its own.
void DropRepeatedNames(TfrxXMLItem* Item, std::unordered_set<String>& NamesSeen, Integer Depth) {
  // Bounds the recursion for deeply nested content; items below that depth keep their names.
  if (Depth > 256) return;
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfrxXMLItem* child = Item->Items(i);
    const String name = child->GetProp(u"Name");
    // The insertion fails for a name already seen. Of three items called Memo1 the first keeps the
    // name and two lose it. A parent is looked at before its children, so the outermost use wins.
    if (!name.empty() && !NamesSeen.insert(name).second) child->DeleteProp(u"Name");
    DropRepeatedNames(child, NamesSeen, Depth + 1);
  }
}

// Target becomes a copy of a prepared page with every object on it. A prepared page holds
// a band's objects once for each time the band was printed, all under the template's names;
// a copy read by name would keep only the first of each. Repeated names are dropped before
// the copy is read, and the objects without a name then get names of their own.
void CopyPreparedPage(TfrxReportPage* Source, TfrxReportPage* Target) {
  TMemoryStream saved;
  Source->SaveToStream(&saved, true, true);
  // Writing left the stream at its end; reading starts from the position.
  saved.SetPosition(0);
  TfrxXMLDocument doc;
  doc.LoadFromStream(&saved);
  std::unordered_set<String> names;
  if (TfrxXMLItem* root = doc.Root()) DropRepeatedNames(root, names, 0);
  TMemoryStream unique;
  doc.SaveToStream(&unique);
  unique.SetPosition(0);
  Target->LoadFromStream(&unique);
  TList* list = Target->AllObjects();
  std::vector<TfrxComponent*> all;
  // The objects are gathered first, so that the list the page hands out is not walked while the
  // names change.
  for (Integer i = 0; i < list->Count(); ++i) all.push_back(static_cast<TfrxComponent*>(list->Items(i)));
  // New names are given only after everything has been read, when the names already in use are
  // known.
  for (TfrxComponent* c : all)
    if (c->Name().empty()) c->CreateUniqueName();
}

// Every view loses its bindings; every object inside another is moved onto the page at its
// absolute place with its own font; views stretched to the bottom or the client area keep
// their place; then the bands, now empty, go.
void FlattenPage(TfrxReportPage* Page) {
  TList* list = Page->AllObjects();
  std::vector<TfrxComponent*> all;
  // The loop below moves objects to another parent, so it works on a copy of the list.
  for (Integer i = 0; i < list->Count(); ++i) all.push_back(static_cast<TfrxComponent*>(list->Items(i)));
  for (TfrxComponent* c : all) {
    if (auto* v = ObjectAs<TfrxView>(c)) {
      v->SetDataField(String());
      v->SetDataSet(nullptr);
      v->SetRestrictions({});
    }
    if (c->Parent() != Page) {
      // The place is read before the parent changes, since it is the sum over the parents: an
      // object 20 down in a band at 100 lies at 120 and gets 120 as its place on the page.
      const Extended left = c->AbsLeft(), top = c->AbsTop();
      c->SetParentFont(false);
      c->SetParent(Page);
      c->SetLeft(left);
      c->SetTop(top);
    }
    if (auto* v = ObjectAs<TfrxView>(c))
      if (v->Align() == baBottom || v->Align() == baClient) v->SetAlign(baNone);
  }
  // The bands go last: deleted earlier, they would take the objects still inside them along.
  for (TfrxComponent* c : all)
    if (ObjectAs<TfrxBand>(c)) delete c;
}

}  // namespace

void TfrxPreview::Edit() {
  if (!frxDesignerClass || FRunning || FBusy || !FPreviewPages || FPageNo < 1 || FPageNo > PageCount()) return;
  try {
    const Integer index = FPageNo - 1;
    // The page is held while the designer is open, because the page cache may be emptied
    // meanwhile.
    const std::shared_ptr<TfrxReportPage> held = HeldPreviewPage(FPreviewPages, index);
    TfrxReportPage* source = held.get();
    if (!source) return;
    const Int64 edits = PreviewEditCount(FPreviewPages);
    TfrxReport temp(nullptr);
    // The copy is made of the same kind of page as its source, so it is read back and edited as
    // that kind. It is owned by the temporary report.
    TfrxReportPage* page = ObjectAs<TfrxDMPPage>(source) ? new TfrxDMPPage(&temp) : new TfrxReportPage(&temp);
    CopyPreparedPage(source, page);
    FlattenPage(page);
    // Only what the designer changes counts as an edit.
    temp.SetModified(false);
    if (!temp.DesignPreviewPage() || temp.PagesCount() == 0) return;
    // The page is fetched from the report again, since the designer may have put another in the
    // place of the one made above.
    auto* edited = ObjectAs<TfrxReportPage>(temp.Pages(0));
    // If the document changed while the designer was open, the index may name another page now and
    // the edit is dropped.
    if (!edited || PreviewEditCount(FPreviewPages) != edits || index >= PageCount()) return;
    Lock();
    try {
      FPreviewPages->ModifyPage(index, edited);
    } catch (...) {
      Unlock();
      throw;
    }
    Unlock();
  } catch (...) {
    // An edit that fails leaves the prepared page as it was.
  }
}

void TfrxPreview::RefreshReport() {
  if (!FReport) return;
  // The view's place is noted before the run, which replaces the pages and with them the layout.
  const TPoint offset = FWorkspace->Offset();
  const Integer page = FPageNo;
  Lock();
  // Tells the progress handlers that the document on the screen is being renewed: they do not
  // clear it or mark a run as started, and LayoutPages leaves out its painting.
  FRefreshing = true;
  try {
    FReport->PrepareReport(true);
  } catch (...) {
    FRefreshing = false;
    // The locks are lifted one by one, since Unlock would also lay out and paint pages that a
    // failed run may have left unfinished.
    FLocked = false;
    FThumbnail->SetLocked(false);
    FWorkspace->SetLocked(false);
    throw;
  }
  FRefreshing = false;
  // The preview's own flag falls so that LayoutPages works, but the workspace stays locked until
  // its old position is back. The user therefore does not see the steps between.
  FLocked = false;
  FThumbnail->SetLocked(false);
  // Set directly, so the layout starts from a page that exists.
  FPageNo = page <= PageCount() ? page : 1;
  LayoutPages();
  BuildOutlineTree();
  // After the layout the exact old offset is applied again, in place of the one computed from the
  // page's corner.
  FWorkspace->SetHorzPosition(offset.X);
  FWorkspace->SetVertPosition(offset.Y);
  FWorkspace->SetLocked(false);
  FWorkspace->Repaint();
  FThumbnail->Repaint();
  // The old page no longer exists, so the view goes to the start and the page number is announced.
  if (PageCount() < page) SetPageNo(1);
}

void TfrxPreview::InternalOnProgressStart(TfrxReport*, TfrxProgressType, Integer) {
  if (!FRefreshing) {
    // Has to come before FRunning is set, because Clear does nothing during a run.
    Clear();
    // A new run starts with no groups opened by the user; a refresh keeps them, since it skips
    // this part.
    if (FReport) FReport->DrillState()->Clear();
    FRunning = true;
    if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewRefreshButtonStates();
  }
  Application->ProcessMessages();
}

void TfrxPreview::InternalOnProgress(TfrxReport*, TfrxProgressType, Integer Progress) {
  if (FRefreshing) {
    // A refresh shows only its progress; the pages appear when RefreshReport is done.
    DoPageChanged();
    Application->ProcessMessages();
    return;
  }
  // A report may take several passes, and only the last one makes the pages to be shown. Without a
  // report or an engine the pass counts as the last.
  const bool finalPass = !FReport || !FReport->Engine() || FReport->Engine()->FinalPass();
  // Up to 50 pages are added to the view as they are made, so that reading can begin early; later
  // ones appear with the layout at the end of the run.
  if (finalPass && Progress < 50 && FPreviewPages && Progress >= 0 && Progress < PageCount()) {
    const TPoint s = FPreviewPages->GetPageSize(Progress);
    FWorkspace->AddPage(s.X, s.Y);
    FWorkspace->CalcPageBounds(FWorkspace->Width() - GetSystemMetrics(SM_CXVSCROLL) - 26);
  }
  if (Progress == 0) {
    SetPageNo(1);
    if (finalPass) LayoutPages();
    if (TfrxPreviewOwner* owner = PreviewOwner()) owner->PreviewSetCloseCaption(GetResourceTable()->Get(u"clCancel"));
    FTick = TickCount();
  } else if (Progress == 1) {
    const Cardinal ms = TickCount() - FTick;
    // The time between the first two progress steps decides how often the display is renewed: 3 ms
    // gives every 50 pages, 7 ms every 20 and 40 ms every 5, so fast reports are not slowed down
    // by painting.
    FRefreshInterval = ms < 5 ? 50 : ms < 10 ? 20 : 5;
    SetPageNo(1);
    // The full layout replaces the entries added one by one, so the page added above is not
    // counted twice.
    if (finalPass) LayoutPages();
  } else if (FRefreshInterval > 0 && Progress % FRefreshInterval == 0) {
    DoPageChanged();
    if (finalPass) FWorkspace->UpdateScrollRanges();
  }
  Application->ProcessMessages();
}

void TfrxPreview::InternalOnProgressStop(TfrxReport*, TfrxProgressType, Integer) {
  if (!FRefreshing) {
    // Cleared before LayoutPages, which leaves the thumbnails empty while a report is running.
    FRunning = false;
    DoPageChanged();
    FWorkspace->UpdateScrollRanges();
    FThumbnail->UpdateScrollRanges();
    LayoutPages();
    BuildOutlineTree();
    if (TfrxPreviewOwner* owner = PreviewOwner()) {
      owner->PreviewSetCloseCaption(GetResourceTable()->Get(u"clClose"));
      owner->PreviewClearStatus();
      // The buttons are renewed after the run has ended, since their state depends on whether a
      // report is being built.
      owner->PreviewRefreshButtonStates();
    }
  }
  Application->ProcessMessages();
}
