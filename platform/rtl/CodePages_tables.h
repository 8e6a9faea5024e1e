#pragma once
// Internal: the code page tables (CodePages_tables.cpp).
namespace rtl_detail {
struct TCodePageTable {
  unsigned short CodePage;
  const char16_t* High;  // 128 characters for bytes 0x80-0xFF
};
extern const TCodePageTable kCodePageTables[];
extern const unsigned kCodePageTableCount;
}  // namespace rtl_detail
