#include "report/model/frxChm.h"

#include "platform/rtl/FileUtils.h"
#include "platform/ui/ShellAPI.h"

void DisplayHelpTopic(void* Owner, const String& Path) {
  // The topic page cannot be handed to a viewer we do not know; the file itself is opened.
  String file = Path;
  size_t topic = file.find(u"::/");
  if (topic != String::npos) file.resize(topic);
  if (file.empty() || !FileExists(file)) return;
  try {
    OpenDocument(file);
  } catch (...) {
    // Help is a convenience: a desktop that cannot open the file is not an error.
  }
}
