#pragma once

#include <QString>

#include "findengine.h"

// The find panel's search over a classifier of an installation, for scripts and for measuring
// what it finds. Throws SetupError when the classifier is not installed.
FindResults FindInInstallation(const QString& home, const QString& key, const QString& text,
                               bool withDetails, int limit);
