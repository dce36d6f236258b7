#pragma once

// Asking the word processor that shows a report document to close it, before the file is
// copied or the report view is left.
#include <QString>
#include <QStringList>

// The titles a word processor gives its window for the document fileName, in the order they
// are tried: MS Word's two forms (the file name without directory and extension), then
// LibreOffice Writer's (the file name with its extension).
QStringList WordWindowTitles(const QString& fileName);

// Asks the first top-level window titled as WordWindowTitles says to close, through the
// window manager (EWMH) or, without one, the window's own delete protocol. X11 only: does
// nothing on other platforms or when no such window exists. Does not wait.
void SendToWordWindow(const QString& fileName);
