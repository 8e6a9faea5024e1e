#include "report/model/frxChm.h"

#include "platform/rtl/FileUtils.h"

std::function<void(const String& File)> frxOpenHelpFile;

void DisplayHelpTopic(void* Owner, const String& Path) {
  // The topic page cannot be handed to a viewer we do not know; the file itself is opened.
  String file = Path;
  size_t topic = file.find(u"::/");
  if (topic != String::npos) file.resize(topic);
  if (file.empty() || !FileExists(file) || !frxOpenHelpFile) return;
  try {
    frxOpenHelpFile(file);
  } catch (...) {
    // Help is a convenience: a desktop that cannot open the file is not an error.
  }
}
