// Writing the stand-in's workbook as an Office Open XML file through libxlsxwriter.
#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <unistd.h>

#include "platform/automation/SpreadsheetModel.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

namespace {

// 0xBBGGRR as the spreadsheet's colours come, to the file's 0xRRGGBB.
lxw_color_t FileColor(Integer Bgr) {
  const uint32_t v = uint32_t(Bgr) & 0xFFFFFF;
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

uint8_t HorizontalAlign(Integer A) {
  switch (A) {
    case xlLeft: return LXW_ALIGN_LEFT;
    case xlRight: return LXW_ALIGN_RIGHT;
    case xlCenter: return LXW_ALIGN_CENTER;
    case xlJustify: return LXW_ALIGN_JUSTIFY;
    default: return LXW_ALIGN_NONE;
  }
}

uint8_t VerticalAlign(Integer A) {
  switch (A) {
    case xlTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

// A cell format is made once for each combination the cells use.
using TFormatKey = std::tuple<Integer, Integer, uint8_t, bool, bool, Integer, bool>;

class TFormats {
 public:
  TFormats(lxw_workbook* Book, const TSpreadsheetBook& Sheet) : FBook(Book), FSheet(Sheet) {}

  lxw_format* Get(const TSheetCell& C) {
    const TFormatKey key{C.Style, C.Format, C.Borders, C.Wrap || FSheet.WrapAll, C.Shrink, C.Fill, C.RightToLeft};
    auto it = FCache.find(key);
    if (it != FCache.end()) return it->second;
    lxw_format* f = Make(key);
    FCache.emplace(key, f);
    return f;
  }

 private:
  lxw_format* Make(const TFormatKey& K) {
    const auto& [style, format, borders, wrap, shrink, fill, rtl] = K;
    lxw_format* f = workbook_add_format(FBook);
    if (!f) throw ESpreadsheetError(u"Out of memory while writing the workbook");
    Integer background = -1;
    if (style >= 0 && size_t(style) < FSheet.Styles().size()) {
      const TSheetStyle& s = FSheet.Styles()[size_t(style)];
      if (s.Bold) format_set_bold(f);
      if (s.Italic) format_set_italic(f);
      if (s.Underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
      const std::string name = StringToUtf8(s.FontName);
      if (!name.empty()) format_set_font_name(f, name.c_str());
      if (s.FontSize > 0 && s.FontSize < 410) format_set_font_size(f, s.FontSize);
      if (s.FontColor != 0) format_set_font_color(f, FileColor(s.FontColor));
      background = s.Fill;
      if (s.Orientation != 0) format_set_rotation(f, int16_t(s.Orientation));
      const uint8_t h = HorizontalAlign(s.HAlign);
      if (h != LXW_ALIGN_NONE) format_set_align(f, h);
      format_set_align(f, VerticalAlign(s.VAlign));
    }
    if (fill >= 0) background = fill;
    if (background >= 0) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, FileColor(background));
    }
    if (format >= 0 && size_t(format) < FSheet.Formats().size()) {
      const std::string nf = StringToUtf8(SheetFileNumberFormat(FSheet.Formats()[size_t(format)]));
      format_set_num_format(f, nf.c_str());
    }
    if (borders & sbLeft) format_set_left(f, LXW_BORDER_THIN);
    if (borders & sbRight) format_set_right(f, LXW_BORDER_THIN);
    if (borders & sbTop) format_set_top(f, LXW_BORDER_THIN);
    if (borders & sbBottom) format_set_bottom(f, LXW_BORDER_THIN);
    if (wrap) format_set_text_wrap(f);
    if (shrink) format_set_shrink(f);
    if (rtl) format_set_reading_order(f, 2);
    return f;
  }

  lxw_workbook* FBook;
  const TSpreadsheetBook& FSheet;
  std::map<TFormatKey, lxw_format*> FCache;
};

// A failure of the writer itself (in the temporary folder, before the workbook goes to its place).
[[noreturn]] void WriteError(const String& FileName, lxw_error E) {
  if (E == LXW_ERROR_CREATING_XLSX_FILE || E == LXW_ERROR_CREATING_TMPFILE || E == LXW_ERROR_ZIP_FILE_OPERATION)
    throw ESpreadsheetError(EFileWriteError(FileName, errno ? errno : EIO).Message());
  throw ESpreadsheetError(u"Cannot write the workbook " + FileName + u": " + Utf8ToString(lxw_strerror(E)));
}

// Closes the workbook on every way out (a workbook never closed leaks its memory).
struct TBookCloser {
  lxw_workbook* Book;
  ~TBookCloser() {
    if (Book) workbook_close(Book);
  }
};

}  // namespace

void TSpreadsheetBook::SaveToFile(const String& FileName) const {
  namespace fs = std::filesystem;
  const fs::path target(StringToUtf8(FileName));
  if (target.filename().empty()) throw ESpreadsheetError(EFileWriteError(FileName, EISDIR, u"it names no file").Message());
  // The workbook is put together in the temporary folder and then written to its place whole
  // (WriteWholeFile), which says in words why it could not be written there.
  const String workName = GetTempFileName(String(), u"book", u".xlsx");
  const fs::path temp(StringToUtf8(workName));
  struct TRemove {
    fs::path Path;
    ~TRemove() {
      std::error_code e;
      fs::remove(Path, e);
    }
  } removeTemp{temp};
  // The file's own numbers (row heights, margins, widths) are written with a point whatever
  // the user's locale: the writer formats them with the C library, which follows LC_NUMERIC.
  struct TCNumbers {
    locale_t C = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t Previous = C ? uselocale(C) : nullptr;
    ~TCNumbers() {
      if (!C) return;
      uselocale(Previous);
      freelocale(C);
    }
  } cNumbers;

  lxw_workbook_options options = {};
  options.constant_memory = LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
  if (!book) throw ESpreadsheetError(u"Cannot write the workbook " + FileName);
  TBookCloser closer{book};
  lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
  if (!ws) throw ESpreadsheetError(u"Cannot write the workbook " + FileName);
  // The workbook's default face, in which the readers count the column widths.
  if (lxw_format* normal = STAILQ_FIRST(book->formats)) {
    const std::string name = StringToUtf8(ssDefaultFontName);
    format_set_font_name(normal, name.c_str());
    format_set_font_size(normal, ssDefaultFontSize);
  }
  TFormats formats(book, *this);

  for (const auto& [col, width] : FColumnWidths)
    worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr);
  for (const auto& [row, height] : FRowHeights)
    worksheet_set_row(ws, lxw_row_t(row - 1), std::min<double>(height, ssMaxRowHeight), nullptr);

  for (const TSheetArea& m : FMerges) {
    const TSheetCell* first = FindCell(m.Col1, m.Row1);
    TSheetCell plain;
    lxw_error e = worksheet_merge_range(ws, lxw_row_t(m.Row1 - 1), lxw_col_t(m.Col1 - 1), lxw_row_t(m.Row2 - 1),
                                        lxw_col_t(m.Col2 - 1), "", formats.Get(first ? *first : plain));
    if (e != LXW_NO_ERROR) WriteError(FileName, e);
  }

  // Cells in row order, so the file is written the same way every time.
  std::vector<std::pair<Int64, const TSheetCell*>> cells;
  cells.reserve(FCells.size());
  for (const auto& [key, cell] : FCells) cells.emplace_back(key, &cell);
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The format keeps this many links on a sheet; cells past them keep their text.
  constexpr size_t kMaxLinks = 65530;
  size_t links = 0;
  for (const auto& [key, c] : cells) {
    const lxw_row_t row = lxw_row_t(key / ssMaxColumns - 1);
    const lxw_col_t col = lxw_col_t(key % ssMaxColumns);
    lxw_format* f = formats.Get(*c);
    lxw_error e = LXW_NO_ERROR;
    if (c->Kind == TSheetCell::ckNumber) {
      e = worksheet_write_number(ws, row, col, c->Number, f);
    } else if (!c->Link.empty() && links < kMaxLinks &&
               worksheet_write_url_opt(ws, row, col, StringToUtf8(c->Link).c_str(), f,
                                       StringToUtf8(c->Kind == TSheetCell::ckText ? c->Text : c->Link).c_str(),
                                       nullptr) == LXW_NO_ERROR) {
      // A link shows the cell's text (or the address when it has none); an address the
      // format cannot take leaves the cell its text. A number keeps its value, without a link.
      ++links;
    } else if (c->Kind == TSheetCell::ckText) {
      const std::string text = StringToUtf8(c->Text);
      e = worksheet_write_string(ws, row, col, text.c_str(), f);
    } else {
      e = worksheet_write_blank(ws, row, col, f);
    }
    if (e != LXW_NO_ERROR) WriteError(FileName, e);
  }

  if (!FPageBreaks.empty()) {
    std::vector<lxw_row_t> breaks;
    for (Integer r : FPageBreaks) {
      if (breaks.size() == LXW_BREAKS_MAX) break;
      breaks.push_back(lxw_row_t(r - 1));
    }
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(ws, breaks.data());
  }
  worksheet_set_margins(ws, LeftMargin / 72, RightMargin / 72, TopMargin / 72, BottomMargin / 72);
  worksheet_set_paper(ws, uint8_t(std::clamp<Integer>(PaperSize, 1, 41)));
  if (Orientation == xlLandscape) worksheet_set_landscape(ws);
  else worksheet_set_portrait(ws);
  if (!Zoom) worksheet_fit_to_pages(ws, uint16_t(FitToPagesWide), uint16_t(FitToPagesTall));
  worksheet_gridlines(ws, DisplayGridlines ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);

  for (const TSheetPicture& p : FPictures) {
    if (p.Png.empty() || p.PixelWidth <= 0 || p.PixelHeight <= 0) continue;
    Integer col, row;
    double dx, dy;
    ColumnAt(p.Left, col, dx);
    RowAt(p.Top, row, dy);
    lxw_image_options o = {};
    o.x_offset = int32_t(std::lround(dx / 0.75));
    o.y_offset = int32_t(std::lround(dy / 0.75));
    o.x_scale = p.Width > 0 ? p.Width / 0.75 / p.PixelWidth : 1;
    o.y_scale = p.Height > 0 ? p.Height / 0.75 / p.PixelHeight : 1;
    o.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    lxw_error e = worksheet_insert_image_buffer_opt(ws, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                                    reinterpret_cast<const unsigned char*>(p.Png.data()),
                                                    p.Png.size(), &o);
    if (e != LXW_NO_ERROR) WriteError(FileName, e);
  }

  closer.Book = nullptr;
  const lxw_error e = workbook_close(book);
  if (e != LXW_NO_ERROR) WriteError(workName, e);
  std::string bytes;
  try {
    bytes = ReadFileBytes(workName);
    WriteWholeFileBytes(FileName, bytes);
  } catch (const Exception& x) {
    throw ESpreadsheetError(x.Message());
  }
}
