#include "desktopopen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

// xdg-open hands a file without a program silently to nothing: ask the desktop first. An
// answer that cannot be had (no xdg-mime) leaves the decision to the launcher.
bool NoProgramFor(const QString& mimeType) {
    QProcess query;
    query.start("xdg-mime", {"query", "default", mimeType});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        return false;
    }
    return query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool OpenWithDesktopProgram(const QString& path, const QString& mimeType) {
    return !NoProgramFor(mimeType) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
