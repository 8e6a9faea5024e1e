// Scripts of the four languages: the first byte chooses the language, the rest is the
// program text, compiled and run. A watchdog terminates a run that lasts too long, as the
// report's cancel would: the program must stop, whatever loop it is in.
// fuzz-libs: script
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "script/fs_iinterpreter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char16_t* const languages[] = {u"PascalScript", u"C++Script", u"BasicScript",
                                              u"JScript"};
  const char16_t* lang = languages[data[0] % 4];
  const String text = fuzz::Text(data + 1, size - 1);
  TfsScript script;
  script.AddRTTI();
  script.SetSyntaxType(lang);
  script.Lines()->SetText(text);
  bool compiled = false;
  fuzz::Guard([&] { compiled = script.Compile(); });
  if (!compiled) return 0;

  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) script.Terminate();
  });
  fuzz::Guard([&] { script.Execute(); });
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  return 0;
}
