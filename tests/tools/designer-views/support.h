#pragma once
// What the modes of designer-views share: the message for a wrong command line, numbers and
// lists as the dumps write and read them, and a report's page by name.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

// Tells what is wrong with the command line and ends the program with code 3.
[[noreturn]] inline void Usage(const std::string& Why) {
  std::fprintf(stderr, "designer-views: %s\n", Why.c_str());
  std::exit(3);
}

// A measure as the dumps write it.
inline std::string Num(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(v));
  return buf;
}

// S cut at every Sep, empty parts included.
inline std::vector<std::string> Split(const std::string& S, char Sep) {
  std::vector<std::string> r;
  std::stringstream in(S);
  std::string part;
  while (std::getline(in, part, Sep)) r.push_back(part);
  return r;
}

// The page of that name (any case), or the first report page when Name is empty; null when
// there is none.
inline TfrxPage* FindPage(TfrxReport& R, const std::string& Name) {
  for (Integer i = 0; i < R.PagesCount(); ++i) {
    TfrxPage* p = R.Pages(i);
    if (Name.empty() ? p->Is<TfrxReportPage>() : SameText(p->Name(), Utf8ToString(Name))) return p;
  }
  return nullptr;
}
