#pragma once

#include <QString>
#include <array>
#include <functional>

#include "classifiers.h"

class Registry;

using InstalledSet = std::array<bool, kClassifierCount>;

InstalledSet DetectInstalledClassifiers(const Registry& registry);

// What the settings file and the registry say the run should work on.
struct WorkSettings {
    QString classifierKey;
    QString databasePath;
    QString listCodes;    // unmarked codes of the kept list
    QString markedCodes;  // its marked codes
    // The classifier came from the settings file (so an exit snapshot beside it is its own).
    bool fromFile = false;
};

// Reads the settings file "Morvel.ini" (section Work). A file that names no installed
// classifier, or one without a database path, is deleted and the first installed classifier
// with a path is taken instead, also when the file cannot be deleted (that is logged).
// Code lists are checked strictly: a malformed one reads as empty and is reported through log.
WorkSettings ReadSettings(const QString& iniFileName, const Registry& registry,
                          const InstalledSet& installed,
                          const std::function<void(const QString&)>& log);

// The font the user chose for the panels (section View), as QFont::toString gives it; empty when
// none was chosen.
QString ReadPanelFont(const QString& iniFileName);
// Keeps the font for the next start; false, with the reason in error, when the file cannot be
// written.
bool WritePanelFont(const QString& iniFileName, const QString& font, QString* error = nullptr);

// Each classifier keeps its own list. The list of the classifier named by Base stays where it
// always was (section Work, work/Exit.db); the lists of the others stand beside it, in the
// section "Kept KEY" and work/Exit.KEY.db.
QString KeptSnapshotFile(const QString& workDir, const QString& key);

// Makes key the classifier of the next start: the list of the classifier named by Base goes
// beside it, and key's own kept list, if any, comes to its place. Throws std::runtime_error
// saying why; the files are then as they were.
void MakeCurrentClassifier(const QString& iniFileName, const QString& workDir, const QString& key);

// The longest code lists (in characters, both together) the section Work keeps. The exit
// snapshot holds the list whatever its size; the values are for older versions, which read
// ordinary lists from them, and are left empty for a bigger list rather than making the file
// megabytes long.
constexpr qsizetype kListInSettingsLimit = 200000;

// Writes the settings of a start that had none (the first start's choice): the kept lists
// left in the work directory belong to no settings, and go first so that the next start does
// not take one of them as its own. False, with the reason in error, when one cannot be removed
// or the file cannot be written; the settings are then not written.
bool WriteFirstSettings(const QString& iniFileName, const QString& workDir,
                        const WorkSettings& settings, QString* error = nullptr);

// Rewrites the section Work; other content of the file is kept (the code lists only up to the
// limit above). False, with the reason in error, when it cannot be written; the file is then
// as it was.
bool WriteSettings(const QString& iniFileName, const WorkSettings& settings,
                   QString* error = nullptr);
