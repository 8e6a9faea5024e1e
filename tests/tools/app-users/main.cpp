// app-users: one user of the sample application in a process of its own (AppUsers.h), or a
// start of the application, or saves of settings.ini, for the multi-user tests.
//   app-users writer <folder> <name> <seconds>    new persons and edits; prints the counts
//   app-users reader <folder> <seconds>           searches and queries; prints the counts
//   app-users start <folder> [<statement start>]  starts the application and prints
//       "controls=<n>" (components of the main form) and the messages told; with a statement
//       start, the process kills itself as a statement starting so begins to run
//   app-users settings <folder> <key> <count>     saves settings.ini count times: key
//       "server" writes [Options] server, another key "<key>.<i>" in [Grids]
//   app-users change <folder> <change...>        one change through the forms (RunAppChange);
//       prints "message=<text>" per message shown, then "done"
//   app-users lock <database> <ms> [exclusive]    holds the file's write lock (with
//       "exclusive" its lock against readers too) for ms milliseconds; prints "locked" once
//       it holds it
//   app-users sql <database> <statements>        runs the statements (waiting up to ten
//       seconds for a lock) with foreign keys on, as another user's program changes the
//       file; prints "done"
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/dbModul.h"
#include "app/main.h"
#include "app/uSaveSettings.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "tests/tools/app-users/AppUsers.h"

namespace {

int Start(const std::string& Folder, const std::string& KillAt) {
  SetAppFolder(Utf8ToString(Folder));
  Application->Initialize();
  TTestDialogResponder dialogs;
  CreateFixedForms();
  if (!KillAt.empty()) {
    const String prefix = Utf8ToString(KillAt);
    frmMainFenwic->SQLConnection->OnTrace = [prefix](const String& Sql) {
      if (Sql.compare(0, prefix.size(), prefix) == 0) ::kill(::getpid(), SIGKILL);
    };
  }
  frmMainFenwic->Show();
  Application->ProcessMessages();
  std::cout << "controls=" << frmMainFenwic->ComponentCount() << "\n";
  for (const TDialogRequest& r : dialogs.Shown()) std::cout << "message=" << StringToUtf8(r.Text) << "\n";
  FreeFixedForms();
  return 0;
}

int SaveSettings(const std::string& Folder, const std::string& Key, int Count) {
  SetAppFolder(Utf8ToString(Folder));
  for (int i = 0; i < Count; ++i) {
    UpdateSettings([&](TCustomIniFile* ini) {
      if (Key == "server") ini->WriteString(u"Options", u"server", Utf8ToString(Folder + "sqlite.db"));
      else ini->WriteInteger(u"Grids", Utf8ToString(Key + "." + std::to_string(i)), i);
    });
  }
  return 0;
}

int HoldLock(const std::string& File, int Ms, bool Exclusive) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Utf8ToString(File));
  db.Open();
  db.ExecuteDirect(Exclusive ? u"BEGIN EXCLUSIVE" : u"BEGIN IMMEDIATE");
  std::cout << "locked" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
  db.ExecuteDirect(u"COMMIT");
  return 0;
}

int RunSql(const std::string& File, const std::string& Sql) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Utf8ToString(File));
  db.Open();
  db.SetBusyTimeout(10000);
  db.ExecuteDirect(u"PRAGMA foreign_keys=ON");
  db.ExecuteDirect(Utf8ToString(Sql));
  std::cout << "done" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "writer" && argc == 5) {
      std::cout << CountsText(RunAppUser(argv[2], true, argv[3], std::atof(argv[4])), false);
      return 0;
    }
    if (mode == "reader" && argc == 4) {
      std::cout << CountsText(RunAppUser(argv[2], false, std::string(), std::atof(argv[3])), false);
      return 0;
    }
    if (mode == "start" && (argc == 3 || argc == 4)) return Start(argv[2], argc == 4 ? argv[3] : "");
    if (mode == "change" && argc >= 4) {
      for (const std::string& m : RunAppChange(argv[2], std::vector<std::string>(argv + 3, argv + argc)))
        std::cout << "message=" << m << "\n";
      std::cout << "done" << std::endl;
      return 0;
    }
    if (mode == "lock" && (argc == 4 || argc == 5))
      return HoldLock(argv[2], std::atoi(argv[3]), argc == 5 && std::string(argv[4]) == "exclusive");
    if (mode == "settings" && argc == 5) return SaveSettings(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "sql" && argc == 4) return RunSql(argv[2], argv[3]);
  } catch (const Exception& e) {
    std::cerr << "app-users: " << StringToUtf8(e.Message()) << "\n";
    return 1;
  }
  std::cerr << "usage: app-users writer|reader|start|change|settings|lock|sql ...\n";
  return 2;
}
