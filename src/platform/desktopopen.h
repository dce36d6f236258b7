#pragma once

#include <QString>

// Hands a file to the desktop's program for its type (mimeType). False when the desktop names
// no program for the type (xdg-mime) or no launcher starts; true does not prove the file opened.
bool OpenWithDesktopProgram(const QString& path, const QString& mimeType);
