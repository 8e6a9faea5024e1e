#pragma once
// Helpers of the printing tests: shell commands, the GUI application for painting, the CUPS
// test queue "fenwic-pdf" and what cups-pdf writes for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace printtest {

inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

#if __has_include(<QGuiApplication>)
}  // namespace printtest
#include <QGuiApplication>
namespace printtest {
// Painting needs the GUI application (the user-interface layer makes its own).
inline void EnsureApp() {
  static int argc = 1;
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}
#endif

constexpr const char* TestQueue = "fenwic-pdf";

// Why the CUPS test queue cannot be used, "" when it can.
inline std::string CupsUnavailable() {
  if (Shell("lpstat -r 2>&1").find("is running") == std::string::npos)
    return "the CUPS scheduler is not running (scripts/test.sh starts it as root)";
  if (Shell("lpstat -p fenwic-pdf 2>&1").find("printer fenwic-pdf") == std::string::npos)
    return "the CUPS queue fenwic-pdf does not exist (scripts/test.sh creates it as root)";
  return "";
}

// Skips the test with the reason when CUPS cannot be used, except under CI=true, where the
// test fails instead.
#define REQUIRE_CUPS()                                                    \
  do {                                                                    \
    std::string why_ = printtest::CupsUnavailable();                      \
    if (!why_.empty()) {                                                  \
      const char* ci_ = std::getenv("CI");                                \
      if (ci_ && std::string(ci_) == "true") FAIL() << why_;              \
      GTEST_SKIP() << why_;                                               \
    }                                                                     \
  } while (0)

// The folder cups-pdf writes into: FENWIC_CUPS_PDF_OUT, else its configured Out folder.
inline std::string CupsPdfOut() {
  if (const char* e = std::getenv("FENWIC_CUPS_PDF_OUT"); e && *e) return e;
  std::ifstream conf("/etc/cups/cups-pdf.conf");
  std::string line, out;
  while (std::getline(conf, line))
    if (line.rfind("Out ", 0) == 0) out = line.substr(4);
  return out;
}

// The attributes of a job as the scheduler reports them ("name" -> "value").
inline std::map<std::string, std::string> JobAttributes(int job) {
  std::map<std::string, std::string> attrs;
  // As the job's owner, so that the scheduler shows its private attributes (job-name).
  std::string test = "/tmp/fenwic-get-job-" + std::to_string(getpid()) + ".test";
  {
    std::ofstream f(test);
    f << "{\n OPERATION get-job-attributes\n GROUP operation\n ATTR charset attributes-charset utf-8\n"
         " ATTR language attributes-natural-language en\n ATTR uri job-uri $uri\n"
         " ATTR name requesting-user-name $user\n}\n";
  }
  std::istringstream in(Shell("ipptool -tv ipp://localhost/jobs/" + std::to_string(job) + " '" + test + "' 2>&1"));
  std::remove(test.c_str());
  std::string line;
  while (std::getline(in, line)) {
    size_t open = line.find(" ("), eq = line.find(") = ");
    if (open == std::string::npos || eq == std::string::npos || eq < open) continue;
    size_t start = line.find_first_not_of(' ');
    attrs[line.substr(start, open - start)] = line.substr(eq + 4);
  }
  return attrs;
}

// Waits (at most Seconds) until the job has reached one of the final states; its state.
inline std::string WaitForJob(int job, int seconds = 60) {
  std::string state;
  for (int i = 0; i < seconds * 4; ++i) {
    state = JobAttributes(job)["job-state"];
    if (state == "completed" || state == "canceled" || state == "aborted") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return state;
}

// The PDF cups-pdf wrote for the job ("job_<id>-..." in its output folder), "" when none
// came within Seconds.
inline std::string CupsPdfFile(int job, int seconds = 60) {
  namespace fs = std::filesystem;
  std::string prefix = "job_" + std::to_string(job) + "-";
  for (int i = 0; i < seconds * 4; ++i) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(CupsPdfOut(), ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".pdf") {
        // cups-pdf writes the file in place; wait until its size settles.
        auto size = fs::file_size(e.path(), ec);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!ec && size > 0 && size == fs::file_size(e.path(), ec)) return e.path().string();
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return "";
}

// The text pdftotext reads from Pdf (UTF-8), without white space.
inline std::string PdfTextWithoutSpace(const std::string& Pdf) {
  std::string t = Shell("pdftotext -enc UTF-8 '" + Pdf + "' - 2>&1"), clean;
  for (char c : t)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  return clean;
}

// Expects every font pdffonts lists in Pdf to be embedded (its column "emb" says yes);
// answers how many it lists.
inline int ExpectFontsEmbedded(const std::string& Pdf) {
  std::istringstream in(Shell("pdffonts '" + Pdf + "' 2>&1"));
  std::string line;
  int listed = 0;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i < 2 || line.empty()) continue;
    ++listed;
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
  }
  return listed;
}

}  // namespace printtest
