// Printing through the CUPS scheduler to the test queue "fenwic-pdf" (cups-pdf), whose
// output is read back with pdftotext and pdfinfo, and whose jobs are read back through IPP.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/print/Printers.h"
#include "tests/platform/print/PrintTestUtil.h"

namespace {

using namespace printtest;

// Sends real jobs through a TPrintDevice to the test queue, then checks them from outside the
// device. The ids from JobIds() lead to the scheduler's attributes and to the PDF in the output
// folder, whose text and page sizes are compared. Every test starts with REQUIRE_CUPS, and those
// that paint call EnsureApp before they draw. TextPage paints one complete page and belongs
// between BeginDoc and EndDoc or Abort. The last test puts TSchedulerProxy between the CUPS client
// and the scheduler, so that the connection can be cut at a chosen moment.
void TextPage(TPrintDevice& d, const String& text) {
  d.BeginPage();
  TPrinterCanvas* c = d.Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(14);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(200, 200, text);
  d.EndPage();
}

TEST(CupsQueue, TheTestQueueIsListedAndBecomesTheDefault) {
  REQUIRE_CUPS();
  // Read before the next command replaces the default, since afterwards the old name could no
  // longer be asked for.
  std::string before = Shell("lpstat -d 2>&1");
  Shell("lpoptions -d fenwic-pdf >/dev/null 2>&1");
  bool found = false;
  for (const TSystemPrinter& p : SystemPrinters())
    if (p.Name == u"fenwic-pdf") {
      found = true;
      EXPECT_EQ(p.Port, u"Test queue");  // the location, never the device URI
    }
  // The checks up to the restoring of the default are EXPECTs, which let the test run on, so a
  // failure here does not leave the machine with a changed default.
  EXPECT_TRUE(found);
  EXPECT_EQ(SystemDefaultPrinterName(), u"fenwic-pdf");
  // Put back another default the machine had.
  size_t colon = before.find("destination: ");
  if (colon != std::string::npos) {
    // "destination: " has 13 characters, so "system default destination: office" followed by a
    // newline gives "office" once the loop below has trimmed the end.
    std::string prev = before.substr(colon + 13);
    while (!prev.empty() && (prev.back() == '\n' || prev.back() == ' ')) prev.pop_back();
    if (!prev.empty() && prev != TestQueue) Shell("lpoptions -d '" + prev + "' >/dev/null 2>&1");
  }

  TPrintDevice d(u"fenwic-pdf");
  EXPECT_GT(d.DpiX(), 0);
  bool a4 = false;
  for (const TPrinterPaper& p : d.Papers())
    if (p.Media == "iso_a4_210x297mm") {
      a4 = true;
      EXPECT_EQ(p.Number, DMPAPER_A4);
      EXPECT_NEAR(p.Width, 210, 0.5);
      EXPECT_FALSE(p.Name.empty());
    }
  // Collected only for the failure messages: a missing A4 then shows every medium the device
  // offered with its number.
  std::string listed;
  for (const TPrinterPaper& p : d.Papers()) listed += p.Media + "=" + std::to_string(p.Number) + " ";
  EXPECT_TRUE(a4) << listed;
  EXPECT_EQ(d.DefaultPaper(), DMPAPER_A4) << listed;  // the queue's default medium is A4
}

TEST(CupsQueue, TwoPagesComeOutAsOnePdfWithTheAskedSettings) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  d.SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d.SetDuplex(DMDUP_VERTICAL);
  d.SetCopies(2);
  d.BeginDoc(u"Two pages");
  TextPage(d, u"Alpha page text");
  TextPage(d, u"Omega page text");
  d.EndDoc();
  // Both pages share one set of settings, so they form one job. ASSERT, because the next line
  // indexes the list.
  ASSERT_EQ(d.JobIds().size(), 1u);
  int job = d.JobIds()[0];
  EXPECT_EQ(WaitForJob(job), "completed");
  auto attrs = JobAttributes(job);
  EXPECT_EQ(attrs["job-name"], "Two pages");
  EXPECT_EQ(attrs["copies"], "2");
  EXPECT_EQ(attrs["sides"], "two-sided-long-edge");
  EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
  std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty()) << "no output of job " << job << " in " << CupsPdfOut();
  std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
  // find gives the first occurrence, so the page order can be compared even if the two copies
  // repeat the text.
  size_t alpha = text.find("Alpha page text"), omega = text.find("Omega page text");
  ASSERT_NE(alpha, std::string::npos) << text;
  ASSERT_NE(omega, std::string::npos) << text;
  EXPECT_LT(alpha, omega);
  std::string info = Shell("pdfinfo -f 1 -l 99 '" + pdf + "' 2>&1");
  // A4 in points is 210 / 25.4 * 72 = 595.3 by 297 / 25.4 * 72 = 841.9. The width is matched as a
  // prefix, so decimals after 595 do not matter.
  EXPECT_NE(info.find("Page    1 size:  595"), std::string::npos) << info;
  EXPECT_NE(info.find("x 842"), std::string::npos) << info;
  std::remove(pdf.c_str());
}

TEST(CupsQueue, ASettingsChangeBetweenPagesMakesTwoJobs) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  d.SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d.BeginDoc(u"Mixed sheets");
  TextPage(d, u"Portrait sheet");
  // Media and orientation are options of a whole job, so this change after a finished page has to
  // close the first job and open a second one.
  d.SetPaper(DMPAPER_USER, 100, 150, poLandscape);
  TextPage(d, u"Card sheet");
  d.EndDoc();
  ASSERT_EQ(d.JobIds().size(), 2u);
  // The custom name keeps the size as it was given, 100 x 150, although the page is landscape; the
  // turn appears only in orientation-requested.
  std::string media[2] = {"iso_a4_210x297mm", "custom_100x150mm_100x150mm"};
  std::string orientation[2] = {"portrait", "landscape"};
  std::string texts[2] = {"Portrait sheet", "Card sheet"};
  for (int i = 0; i < 2; ++i) {
    int job = d.JobIds()[i];
    EXPECT_EQ(WaitForJob(job), "completed");
    auto attrs = JobAttributes(job);
    EXPECT_EQ(attrs["job-name"], "Mixed sheets");
    EXPECT_EQ(attrs["media"], media[i]);
    EXPECT_EQ(attrs["orientation-requested"], orientation[i]);
    std::string pdf = CupsPdfFile(job);
    ASSERT_FALSE(pdf.empty()) << "no output of job " << job;
    std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find(texts[i]), std::string::npos) << text;
    // The other job's text must be absent, which shows that the pages were divided between the
    // jobs and not sent twice.
    EXPECT_EQ(text.find(texts[1 - i]), std::string::npos) << text;
    if (i == 1) {
      // The card (100 x 150 mm, 283 x 425 points) is fed portrait, the landscape page
      // turned onto it.
      std::string info = Shell("pdfinfo '" + pdf + "' 2>&1");
      EXPECT_NE(info.find("Page size:       283 x 425"), std::string::npos) << info;
    }
    std::remove(pdf.c_str());
  }
}

TEST(CupsQueue, RawJobsCompleteAndAbortCancels) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  // Raw bytes reach the queue unchanged: cups-pdf turns this PostScript into a PDF.
  d.BeginRawDoc(u"Raw job");
  d.WriteRaw("%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n");
  d.WriteRaw("72 700 moveto (Raw bytes arrived) show showpage\n");
  d.EndRawDoc();
  ASSERT_EQ(d.JobIds().size(), 1u);
  int raw = d.JobIds()[0];
  EXPECT_EQ(WaitForJob(raw), "completed");
  EXPECT_EQ(JobAttributes(raw)["document-format-supplied"], "application/vnd.cups-raw");
  std::string pdf = CupsPdfFile(raw);
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(Shell("pdftotext '" + pdf + "' - 2>&1").find("Raw bytes arrived"), std::string::npos);
  std::remove(pdf.c_str());

  d.BeginDoc(u"Aborted job");
  TextPage(d, u"Never printed");
  d.Abort();
  // The raw job's id is gone from the list: JobIds covers the latest document only, even when the
  // device is used again.
  ASSERT_EQ(d.JobIds().size(), 1u);
  EXPECT_EQ(WaitForJob(d.JobIds()[0]), "canceled");
  EXPECT_FALSE(d.Printing());
}

// A pass-through to the scheduler's local socket that the test cuts, so that the printer
// sees its scheduler go away in the middle of a job.
class TSchedulerProxy {
 public:
  // Listens on a socket named after the process id, removing a leftover of that name first because
  // bind fails on an existing path. If bind or listen fails, no thread starts, and Cut copes with
  // that.
  explicit TSchedulerProxy(std::string target) : FTarget(std::move(target)) {
    Path = "/tmp/fenwic-cups-proxy-" + std::to_string(getpid()) + ".sock";
    ::unlink(Path.c_str());
    FListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, Path.c_str(), sizeof a.sun_path - 1);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListener, 8) != 0) return;
    FThread = std::thread([this] { Run(); });
  }
  ~TSchedulerProxy() { Cut(); }
  // Closes every connection and the socket itself.
  void Cut() {
    // The order matters: FFds has no lock and belongs to the thread until join returns, so the
    // descriptors are closed only after that. A second call, from the destructor, finds nothing
    // left to close.
    FStop = true;
    if (FThread.joinable()) FThread.join();
    for (int fd : FFds) ::close(fd);
    FFds.clear();
    if (FListener >= 0) ::close(FListener);
    FListener = -1;
    ::unlink(Path.c_str());
  }
  std::string Path;

 private:
  // Opens a separate scheduler connection for each accepted client; on -1 the caller closes the
  // client instead of storing half a pair.
  int Connect() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, FTarget.c_str(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  // FFds holds pairs: client, scheduler.
  void Run() {
    while (!FStop) {
      // Rebuilt each round because FFds grows. Entry 0 is the listener and entry i stands for
      // FFds[i - 1].
      std::vector<pollfd> p{{FListener, POLLIN, 0}};
      for (int fd : FFds) p.push_back({fd, POLLIN, 0});
      // The 50 ms limit brings an idle thread back to the FStop test, so that Cut does not wait
      // for traffic.
      if (::poll(p.data(), p.size(), 50) <= 0) continue;
      if (p[0].revents & POLLIN) {
        int c = ::accept(FListener, nullptr, nullptr), s = c >= 0 ? Connect() : -1;
        if (c >= 0 && s >= 0) {
          FFds.push_back(c);
          FFds.push_back(s);
        } else if (c >= 0) {
          ::close(c);
        }
      }
      for (size_t i = 1; i < p.size(); ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
        // Even indexes are clients and odd ones their schedulers: i = 3 gives k = 2 and peer 3, i
        // = 4 gives k = 3 and peer 2.
        size_t k = i - 1, peer = k % 2 ? k - 1 : k + 1;
        char buf[65536];
        ssize_t n = ::read(FFds[k], buf, sizeof buf);
        if (n > 0 && FFds[peer] >= 0) {
          ssize_t done = 0;
          // write may take fewer bytes than offered, so the rest is sent from where it stopped.
          while (done < n) {
            ssize_t w = ::write(FFds[peer], buf + done, size_t(n - done));
            if (w <= 0) break;
            done += w;
          }
        }
      }
    }
  }
  std::string FTarget;
  int FListener = -1;
  std::vector<int> FFds;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

TEST(CupsQueue, ASchedulerThatGoesAwayMidJobRaisesAndLeavesNoFile) {
  REQUIRE_CUPS();
  EnsureApp();
  std::string server = cupsServer();
  // The proxy speaks only to local sockets, which libcups names by an absolute path; a host name
  // cannot be passed on.
  if (server.empty() || server[0] != '/') GTEST_SKIP() << "the scheduler is not reached through a local socket";
  char tmpl[] = "/tmp/fenwic_cupstmp_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied because setenv below may invalidate the pointer getenv returned.
  std::string old = oldTmp ? oldTmp : "";
  setenv("TMPDIR", tmpl, 1);
  TSchedulerProxy proxy(server);
  cupsSetServer(proxy.Path.c_str());
  int job = 0;
  {
    // The inner scope destroys the device before the server and TMPDIR are put back and the folder
    // is checked for leftovers.
    TPrintDevice d(u"fenwic-pdf");
    d.BeginDoc(u"Interrupted job");
    TextPage(d, u"Never arrives");
    ASSERT_EQ(d.JobIds().size(), 1u);
    job = d.JobIds()[0];
    EXPECT_FALSE(std::filesystem::is_empty(tmpl));  // the job's PDF is being written
    proxy.Cut();
    try {
      d.EndDoc();
      ADD_FAILURE() << "a job that never reached the scheduler counted as printed";
    } catch (const EPrinter& e) {
      EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_FALSE(d.Printing());
  }
  cupsSetServer(nullptr);
  if (old.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", old.c_str(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(tmpl));
  std::filesystem::remove_all(tmpl);
  Shell("cancel " + std::to_string(job) + " >/dev/null 2>&1");  // the job the scheduler waits for
}

}  // namespace
