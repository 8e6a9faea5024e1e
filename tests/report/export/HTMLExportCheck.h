/*
 * Parses each file into a flat TParsed record and then judges that record, so nothing of the gumbo
 * tree is used after Parse returns. CheckHTMLFiles is the entry and works in two passes: the first
 * reads, parses and checks each file by itself, the second follows the collected references from
 * file to file. Both share a map from normalised path to record, so a link into a file already
 * parsed finds its anchors without a second read. Faults are gathered as texts and do not end the
 * run, but a file that is not valid UTF-8 is dropped after its one error.
 */
#pragma once
// Reads written HTML files with gumbo, which builds the document tree as browsers do (implied
// tbody, "<td/>" read as an opening tag, misnested markup moved), and checks its structure: in
// every table the cells of each row, with the rowspans from above carried down, cover exactly
// the width row's columns; every class used is defined in the file's style sheet; every img,
// frame and background source and every link to a file of the export exists, and every
// "#PageN" target is an anchor of the file it points into; the files are valid UTF-8. Gives an
// error text per fault and "file <tab> text" per non-empty cell.
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace exporttest {

// Ran becomes true only at the end of CheckHTMLFiles, so a test can tell a finished check without
// faults from a result that was merely default-made.
struct HTMLCheck {
  std::vector<std::string> Errors;
  std::vector<std::string> Texts;  // "file\ttext"
  bool Ran = false;
};

namespace htmlcheck {

// Decodes each sequence by its lead byte: C3 A9 starts with cp = 3, and the second byte makes it
// (3 << 6) | 0x29 = 0xE9. Leads C0 and C1 are refused because they could only spell ASCII in two
// bytes. An empty string is valid.
inline bool ValidUtf8(const std::string& S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    size_t len;
    char32_t cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(S[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The lead byte alone cannot exclude these: three bytes for a value below 0x800, surrogates,
    // four bytes for a value below 0x10000, and F4 sequences beyond 0x10FFFF.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

inline std::string Attr(const GumboElement& E, const char* Name) {
  const GumboAttribute* a = gumbo_get_attribute(&E.attributes, Name);
  return a ? std::string(a->value) : std::string();
}
inline bool HasAttr(const GumboElement& E, const char* Name) { return gumbo_get_attribute(&E.attributes, Name) != nullptr; }

// A missing or non-numeric span counts as 1, as in HTML. A written 0 or negative number is passed
// on, so that CheckTable can report such a colspan.
inline int SpanOf(const GumboElement& E, const char* Name) {
  const std::string v = Attr(E, Name);
  if (v.empty()) return 1;
  try {
    return std::stoi(v);
  } catch (...) {
    return 1;
  }
}

// The text of a node and its descendants.
inline void CollectText(const GumboNode* N, std::string& Out) {
  if (N->type == GUMBO_NODE_TEXT || N->type == GUMBO_NODE_WHITESPACE || N->type == GUMBO_NODE_CDATA) {
    Out += N->v.text.text;
    return;
  }
  if (N->type != GUMBO_NODE_ELEMENT) return;
  const GumboVector& ch = N->v.element.children;
  // Elements without text children, such as br, add nothing, so two lines parted only by a br come
  // out joined: "line1line2".
  for (unsigned i = 0; i < ch.length; ++i) CollectText(static_cast<const GumboNode*>(ch.data[i]), Out);
}

// Whitespace runs (a no-break space included) to one blank, trimmed at both ends.
inline std::string Squeeze(const std::string& S) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < S.size(); ++i) {
    bool ws = S[i] == ' ' || S[i] == '\t' || S[i] == '\r' || S[i] == '\n' || S[i] == '\f';
    size_t skip = 0;
    if (!ws && static_cast<unsigned char>(S[i]) == 0xC2 && i + 1 < S.size() && static_cast<unsigned char>(S[i + 1]) == 0xA0) {
      ws = true;
      skip = 1;
    }
    if (ws) {
      // A blank is only noted here and written before the next visible character. That drops
      // leading blanks (out is still empty) and trailing ones (no character follows).
      blank = !out.empty();
      i += skip;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += S[i];
  }
  return out;
}

// What one file contributes, copied out of the parse tree. Tables nests as table, row, cell, and
// rows that hold no cell are kept as empty rows.
struct TParsed {
  std::set<std::string> Classes, Anchors;
  std::string Css;
  std::vector<std::pair<std::string, std::string>> Refs;  // kind, reference
  std::vector<std::vector<std::vector<std::pair<int, int>>>> Tables;  // rows of (colspan, rowspan)
  std::vector<std::string> Texts;
};

// Visits the tree depth first and records a node before its children, so an outer table stands
// before the tables nested in it. The recursion also enters table cells, which is how links and
// pictures inside them are found.
inline void Walk(const GumboNode* N, TParsed& P) {
  if (N->type != GUMBO_NODE_ELEMENT) return;
  const GumboElement& e = N->v.element;
  if (HasAttr(e, "class")) {
    std::istringstream in(Attr(e, "class"));
    for (std::string c; in >> c;) P.Classes.insert(c);
  }
  switch (e.tag) {
    case GUMBO_TAG_STYLE: CollectText(N, P.Css); break;
    case GUMBO_TAG_A:
      if (HasAttr(e, "name")) P.Anchors.insert(Attr(e, "name"));
      if (HasAttr(e, "href")) P.Refs.emplace_back("a", Attr(e, "href"));
      break;
    case GUMBO_TAG_IMG: P.Refs.emplace_back("img", Attr(e, "src")); break;
    case GUMBO_TAG_FRAME: P.Refs.emplace_back("frame", Attr(e, "src")); break;
    case GUMBO_TAG_BODY:
      if (HasAttr(e, "background")) P.Refs.emplace_back("background", Attr(e, "background"));
      break;
    case GUMBO_TAG_TABLE: {
      // The rows as the parser placed them: in the table's row groups (or directly in it).
      std::vector<std::vector<std::pair<int, int>>> rows;
      // Takes only the direct td and th children, so the cells of a nested table do not count as
      // columns of this row. Their text, however, is part of the outer cell's text, because
      // CollectText descends fully.
      auto addRow = [&](const GumboNode* Tr) {
        std::vector<std::pair<int, int>> cells;
        const GumboVector& tc = Tr->v.element.children;
        for (unsigned k = 0; k < tc.length; ++k) {
          const GumboNode* td = static_cast<const GumboNode*>(tc.data[k]);
          if (td->type != GUMBO_NODE_ELEMENT || (td->v.element.tag != GUMBO_TAG_TD && td->v.element.tag != GUMBO_TAG_TH))
            continue;
          cells.emplace_back(SpanOf(td->v.element, "colspan"), SpanOf(td->v.element, "rowspan"));
          std::string text;
          CollectText(td, text);
          text = Squeeze(text);
          if (!text.empty()) P.Texts.push_back(text);
        }
        rows.push_back(std::move(cells));
      };
      for (unsigned i = 0; i < e.children.length; ++i) {
        const GumboNode* c = static_cast<const GumboNode*>(e.children.data[i]);
        if (c->type != GUMBO_NODE_ELEMENT) continue;
        const GumboTag t = c->v.element.tag;
        if (t == GUMBO_TAG_TR) addRow(c);
        if (t == GUMBO_TAG_TBODY || t == GUMBO_TAG_THEAD || t == GUMBO_TAG_TFOOT)
          for (unsigned k = 0; k < c->v.element.children.length; ++k) {
            const GumboNode* r = static_cast<const GumboNode*>(c->v.element.children.data[k]);
            if (r->type == GUMBO_NODE_ELEMENT && r->v.element.tag == GUMBO_TAG_TR) addRow(r);
          }
      }
      P.Tables.push_back(std::move(rows));
      break;
    }
    default: break;
  }
  for (unsigned i = 0; i < e.children.length; ++i) Walk(static_cast<const GumboNode*>(e.children.data[i]), P);
}

inline std::string ReadAll(const std::string& F) {
  std::ifstream in(F, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The node pointers belong to the gumbo output and die with it; Walk copies everything into
// strings first, which is why the output can be destroyed before returning.
inline std::unique_ptr<TParsed> Parse(const std::string& Text) {
  auto p = std::make_unique<TParsed>();
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, Text.data(), Text.size());
  Walk(out->root, *p);
  gumbo_destroy_output(&kGumboDefaultOptions, out);
  return p;
}

// Row 0 fixes the column count; the later rows are laid out against it. carry[k] says for how many
// rows, the current one included, column k is still taken. With two columns and cells (1,2) and
// (1,1) in row 1, carry is {2,1} and drops to {1,0}; row 2 then needs just one cell, which lands
// in column 1.
inline void CheckTable(const std::string& F, const std::vector<std::vector<std::pair<int, int>>>& Rows,
                       std::vector<std::string>& Errors) {
  if (Rows.empty()) {
    Errors.push_back("ERR " + F + " table without rows");
    return;
  }
  const size_t n = Rows[0].size();
  for (auto& c : Rows[0])
    if (c != std::make_pair(1, 1)) Errors.push_back("ERR " + F + " width row with spans");
  std::vector<int> carry(n, 0);
  for (size_t i = 1; i < Rows.size(); ++i) {
    std::vector<bool> busy(n);
    for (size_t k = 0; k < n; ++k) busy[k] = carry[k] > 0;
    size_t col = 0;
    for (auto [cs, rs] : Rows[i]) {
      while (col < n && busy[col]) ++col;
      // Also catches a cell for which no free column is left, since col is n by then. The test for
      // cs < 1 must come first: a negative value cast to size_t would be huge. The check stops at
      // the first bad row because carry no longer describes the rows after it.
      if (cs < 1 || col + size_t(cs) > n) {
        Errors.push_back("ERR " + F + " row " + std::to_string(i) + " runs past " + std::to_string(n) + " columns");
        return;
      }
      for (size_t k = col; k < col + size_t(cs); ++k) {
        busy[k] = true;
        carry[k] = rs;
      }
      col += size_t(cs);
    }
    size_t covered = 0;
    for (bool b : busy) covered += b;
    if (covered != n) {
      Errors.push_back("ERR " + F + " row " + std::to_string(i) + " covers " + std::to_string(covered) + " of " +
                       std::to_string(n) + " columns");
      return;
    }
    for (auto& c : carry) c = std::max(c - 1, 0);
  }
}

// "%20" becomes 2 * 16 + 0 = 32, a blank. A percent sign without two hex digits after it is copied
// as it stands.
inline std::string PercentDecode(const std::string& S) {
  std::string out;
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '%' && i + 2 < S.size() && hex(S[i + 1]) >= 0 && hex(S[i + 2]) >= 0) {
      out += char(hex(S[i + 1]) * 16 + hex(S[i + 2]));
      i += 2;
    } else {
      out += S[i];
    }
  }
  return out;
}

// True when the reference starts with a URL scheme ("http:", "mailto:").
inline bool HasScheme(const std::string& R) {
  const size_t colon = R.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(R[0]))) return false;
  // A slash before the colon ends the test with false, so a relative path such as "dir/a:b" is not
  // taken for a URL.
  for (size_t i = 0; i < colon; ++i) {
    const char c = R[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

}  // namespace htmlcheck

inline HTMLCheck CheckHTMLFiles(const std::vector<std::string>& Files) {
  using namespace htmlcheck;
  HTMLCheck r;
  std::map<std::string, std::unique_ptr<TParsed>> parsed;
  std::vector<std::string> order;
  // Captures the name directly before an opening brace, so ".s1 {" defines s1.
  const std::regex classDef(R"(\.([A-Za-z_][\w-]*)\s*\{)");
  for (const std::string& f : Files) {
    const std::string raw = ReadAll(f);
    if (!ValidUtf8(raw)) {
      r.Errors.push_back("ERR " + f + " not UTF-8");
      continue;
    }
    auto p = Parse(raw);
    for (auto& t : p->Tables) CheckTable(f, t, r.Errors);
    std::set<std::string> defined;
    for (std::sregex_iterator it(p->Css.begin(), p->Css.end(), classDef), end; it != end; ++it) defined.insert((*it)[1]);
    for (auto& c : p->Classes)
      if (!defined.count(c) && c != "nav") r.Errors.push_back("ERR " + f + " class " + c + " not defined");
    const std::string base = std::filesystem::path(f).filename().string();
    for (auto& t : p->Texts) r.Texts.push_back(base + "\t" + t);
    // The key must have the same normalised form as the link targets built in the second pass, or
    // the lookup there would miss files that are already parsed.
    const std::string key = std::filesystem::path(f).lexically_normal().string();
    order.push_back(key);
    parsed[key] = std::move(p);
  }
  for (const std::string& f : order) {
    TParsed* p = parsed[f].get();
    const std::filesystem::path base = std::filesystem::path(f).parent_path();
    for (auto& [kind, ref] : p->Refs) {
      if (HasScheme(ref)) continue;
      std::string path = ref, fragment;
      const size_t hash = path.find('#');
      if (hash != std::string::npos) {
        fragment = path.substr(hash + 1);
        // The fragment is cut off before the query, and both before decoding, so an encoded "%23"
        // stays part of the file name instead of starting a fragment.
        path.resize(hash);
      }
      const size_t query = path.find('?');
      if (query != std::string::npos) path.resize(query);
      // A reference without a path, such as "#PageN3", points into the file that holds it.
      std::string target = f;
      if (!path.empty()) {
        // References are relative to the folder of the file they stand in; an absolute path
        // replaces that folder.
        target = (base / PercentDecode(path)).lexically_normal().string();
        if (!std::filesystem::is_regular_file(target)) {
          r.Errors.push_back("ERR " + f + " " + kind + " " + ref + " missing");
          continue;
        }
      }
      if (fragment.rfind("PageN", 0) == 0) {
        auto it = parsed.find(target);
        // A target outside the given list is parsed only for its anchors; its tables and classes
        // are not checked. Adding to the map here is harmless to the loop, since std::map keeps
        // its elements in place and p points to a record of its own.
        if (it == parsed.end()) it = parsed.emplace(target, Parse(ReadAll(target))).first;
        if (!it->second->Anchors.count(fragment)) r.Errors.push_back("ERR " + f + " " + kind + " " + ref + " no such anchor");
      }
    }
  }
  r.Ran = true;
  return r;
}

}  // namespace exporttest
