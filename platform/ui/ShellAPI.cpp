// Opening files and links with the desktop's default application.
#include "platform/ui/ShellAPI.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <filesystem>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIQt_p.h"

namespace {
TShellOpenHandler& Handler() {
  static TShellOpenHandler h;
  return h;
}

// Tells the user that the desktop could not open the file, with its full path, so that the
// file (often a new export in the temporary folder) can still be found.
void ReportNotOpened(const String& Path) {
  try {
    MessageDlg(u"The desktop has no program to open this file:\n" + Path, mtWarning, {mbOK}, 0);
  } catch (...) {
    // Nothing more to tell.
  }
}

// Opens a local file with the desktop's opener (xdg-open, which hands it to the desktop's
// own tool where there is one). The opener may wait for the program it started, so it is
// not waited for: when it ends with failure (no program for the file's type) or does not
// start, the user is told from the event loop.
bool DesktopOpenFile(const QString& AbsolutePath) {
  const String path = FromQ(AbsolutePath);
  // Owned by the application object until it ends (then deleted from the event loop).
  auto* opener = new QProcess(qApp);
  opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  opener->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::finished, [opener, path](int Code, QProcess::ExitStatus Status) {
    opener->deleteLater();
    if (Status != QProcess::NormalExit || Code != 0) Application->QueueCall([path] { ReportNotOpened(path); });
  });
  QObject::connect(opener, &QProcess::errorOccurred, [opener, path](QProcess::ProcessError Error) {
    if (Error != QProcess::FailedToStart) return;
    opener->deleteLater();
    Application->QueueCall([path] { ReportNotOpened(path); });
  });
  opener->start(QStringLiteral("xdg-open"), {AbsolutePath});
  return true;
}

bool IsUrl(const String& t) {
  auto colon = t.find(u':');
  if (colon == String::npos || colon < 2) return false;  // "C:" is no scheme
  for (std::size_t i = 0; i < colon; ++i) {
    Char c = t[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return true;
}

bool DesktopOpen(const String& target, const String& params, const String& dir) {
  EnsureQtApplication();
  if (IsUrl(target)) return QDesktopServices::openUrl(QUrl(ToQ(target)));
  QFileInfo fi(ToQ(target));
  if (fi.isFile() && fi.isExecutable() && !params.empty()) {
    return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(ToQ(params)),
                                   dir.empty() ? fi.absolutePath() : ToQ(dir));
  }
  return DesktopOpenFile(fi.absoluteFilePath());
}
}  // namespace

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler H) {
  TShellOpenHandler old = std::move(Handler());
  Handler() = std::move(H);
  return old;
}

Integer ShellExecute(void*, const String& Operation, const String& Target, const String& Parameters,
                     const String& Directory, Integer) {
  if (Target.empty()) return SE_ERR_FNF;
  if (!IsUrl(Target)) {
    std::error_code ec;
    std::filesystem::path p(StringToUtf8(Target));
    if (p.is_relative() && !Directory.empty()) p = std::filesystem::path(StringToUtf8(Directory)) / p;
    if (!std::filesystem::exists(p, ec)) return SE_ERR_FNF;
  }
  (void)Operation;
  bool ok = Handler() ? Handler()(Target, Parameters) : DesktopOpen(Target, Parameters, Directory);
  if (ok) return 42;
  if (!IsUrl(Target)) ReportNotOpened(Target);
  return SE_ERR_NOASSOC;
}

bool OpenDocument(const String& Target) { return ShellExecute(nullptr, u"open", Target, u"", u"", SW_SHOWNORMAL) > 32; }

namespace {
// The file manager's ShowItems call on the session bus (through the bus's command-line
// client, which answers with exit code 0 when a file manager took the call).
bool FileManagerShowItems(const QString& FileUrl) {
  QProcess p;
  p.start(QStringLiteral("dbus-send"),
          {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--reply-timeout=3000"),
           QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
           QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + FileUrl,
           QStringLiteral("string:")});
  if (!p.waitForStarted(2000)) return false;
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}  // namespace

bool ShowFileInFolder(const String& Path) {
  if (Path.empty()) return false;
  EnsureQtApplication();
  QFileInfo fi(ToQ(Path));
  const QString url = QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded);
  const QString folder = fi.absolutePath();
  if (Handler()) {
    if (Handler()(FromQ(url), u"ShowItems")) return true;
    return Handler()(FromQ(folder), String());
  }
  if (FileManagerShowItems(url)) return true;
  if (!QDir(folder).exists()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
