#include "settings.h"

#include <QFile>

#include "codelist.h"
#include "inifile.h"
#include "registry.h"

InstalledSet DetectInstalledClassifiers(const Registry& registry) {
    InstalledSet installed{};
    for (int i = 0; i < kClassifierCount; ++i) {
        installed[size_t(i)] = registry.keyExists(Registry::classifierKey(Classifier(i).tableKey));
    }
    return installed;
}

namespace {

QString readCodeList(const IniFile& ini, const QString& iniFileName, const QString& key,
                     const std::function<void(const QString&)>& log) {
    QString value = ini.value("Work", key);
    if (!value.isEmpty() && !value.endsWith(')')) {
        value = ReadLongIniValue(iniFileName, key);
    }
    if (!ParseCodeList(value)) {
        log(iniFileName + ": the value " + key + " is not a list of codes; taken as empty");
        return {};
    }
    return value;
}

}  // namespace

WorkSettings ReadSettings(const QString& iniFileName, const Registry& registry,
                          const InstalledSet& installed,
                          const std::function<void(const QString&)>& log) {
    WorkSettings s;
    if (QFile::exists(iniFileName)) {
        IniFile ini;
        ini.load(iniFileName);
        s.baseName = ini.value("Work", "Base");
        s.listCodes = readCodeList(ini, iniFileName, "List", log);
        s.markedCodes = readCodeList(ini, iniFileName, "Select", log);
        const int index = ExactClassifierIndex(s.baseName);
        if (index >= 0 && installed[size_t(index)]) {
            s.databasePath = registry.readString(Registry::classifierKey(s.baseName), "Path");
            if (!s.databasePath.isEmpty()) {
                s.fromFile = true;
                return s;
            }
        }
        // What else the file keeps (the font, the lists of other classifiers) stays.
        ini.removeSection("Work");
        const bool gone = ini.isEmpty() ? QFile::remove(iniFileName) : ini.save(iniFileName);
        if (!gone) {
            log(iniFileName +
                ": names no installed classifier and cannot be deleted; the first "
                "installed classifier is used");
        }
    }
    // The code lists read above stay: the fallback does not touch them.
    s.baseName.clear();
    s.databasePath.clear();
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).tableKey;
        const QString path = registry.readString(Registry::classifierKey(key), "Path");
        if (installed[size_t(i)] && !path.isEmpty()) {
            s.baseName = key;
            s.databasePath = path;
            break;
        }
    }
    return s;
}

QString ReadPanelFont(const QString& iniFileName) {
    IniFile ini;
    ini.load(iniFileName);
    return ini.value("View", "Font");
}

bool WritePanelFont(const QString& iniFileName, const QString& font, QString* error) {
    IniFile ini;
    ini.load(iniFileName);
    ini.setValue("View", "Font", font);
    return ini.save(iniFileName, error);
}

bool WriteSettings(const QString& iniFileName, const WorkSettings& settings, QString* error) {
    IniFile ini;
    ini.load(iniFileName);
    ini.removeSection("Work");
    ini.setValue("Work", "Base", settings.baseName);
    ini.setValue("Work", "List", settings.listCodes);
    ini.setValue("Work", "Select", settings.markedCodes);
    return ini.save(iniFileName, error);
}
