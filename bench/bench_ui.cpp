// Start-up of an empty application: a new process that initialises the user-interface layer,
// creates its main form, shows it, handles the first events (the first paint included) and
// ends; and, in process, creating, showing and freeing a form with a few controls.
// Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

extern char** environ;

namespace {

// The child process: the whole start-up of an empty application, then exit.
int RunEmptyApplication() {
  Application->Initialize();
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->SetCaption(u"Empty");
  Application->QueueCall([main] { main->Close(); });
  Application->Run();
  return 0;
}

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

void BM_EmptyApplicationStartup(benchmark::State& state) {
  std::string self = SelfPath();
  char arg0[] = "bench_ui";
  char arg1[] = "--empty-application";
  char* argv[] = {arg0, arg1, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the child process");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child process failed");
      break;
    }
  }
}
BENCHMARK(BM_EmptyApplicationStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FormWithControlsCreateShowFree(benchmark::State& state) {
  Application->Initialize();
  for (auto _ : state) {
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    for (int i = 0; i < 10; ++i) {
      auto* l = new TLabel(&form);
      l->SetParent(&form);
      l->SetBounds(8, 8 + i * 26, 80, 17);
      l->SetCaption(u"Field");
      auto* e = new TEdit(&form);
      e->SetParent(&form);
      e->SetBounds(100, 8 + i * 26, 200, 21);
    }
    form.Show();
    Application->ProcessMessages();
    form.Hide();
  }
}
BENCHMARK(BM_FormWithControlsCreateShowFree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--empty-application") == 0) return RunEmptyApplication();
  setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
