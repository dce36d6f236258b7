#include "settings.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <stdexcept>

#include "codelist.h"
#include "inifile.h"
#include "registry.h"

InstalledSet DetectInstalledClassifiers(const Registry& registry) {
    InstalledSet installed{};
    for (int i = 0; i < kClassifierCount; ++i) {
        installed[size_t(i)] =
            registry.keyExists(Registry::classifierSection(Classifier(i).classifierKey));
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
        log(iniFileName + ": значение " + key + " не является списком кодов; взят пустой список");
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
        s.classifierKey = ini.value("Work", "Base");
        s.listCodes = readCodeList(ini, iniFileName, "List", log);
        s.markedCodes = readCodeList(ini, iniFileName, "Select", log);
        const int index = ExactClassifierIndex(s.classifierKey);
        if (index >= 0 && installed[size_t(index)]) {
            s.databasePath =
                registry.readString(Registry::classifierSection(s.classifierKey), "Path");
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
                ": называет неустановленный классификатор и не может быть удален; взят первый "
                "установленный классификатор");
        }
    }
    // The code lists read above stay: the fallback does not touch them.
    s.classifierKey.clear();
    s.databasePath.clear();
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).classifierKey;
        const QString path = registry.readString(Registry::classifierSection(key), "Path");
        if (installed[size_t(i)] && !path.isEmpty()) {
            s.classifierKey = key;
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

QString KeptSnapshotFile(const QString& workDir, const QString& key) {
    return workDir + "Exit." + key + ".db";
}

namespace {

QString KeptSection(const QString& key) {
    return "Kept " + key;
}

// Renames done so far, undone in reverse order when a later step fails.
class Renames {
  public:
    ~Renames() {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            std::error_code ec;
            std::filesystem::rename(it->second, it->first, ec);
        }
    }
    void move(const QString& from, const QString& to) {
        std::error_code ec;
        std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
        if (ec) {
            throw std::runtime_error(from.toStdString() + ": " +
                                     ec.message());  // the system's text
        }
        done_.emplace_back(from.toStdString(), to.toStdString());
    }
    void keep() { done_.clear(); }

  private:
    std::vector<std::pair<std::string, std::string>> done_;
};

}  // namespace

void MakeCurrentClassifier(const QString& iniFileName, const QString& workDir, const QString& key) {
    IniFile ini;
    ini.load(iniFileName);
    const QString current = ini.value("Work", "Base");
    if (current == key) {
        return;
    }
    const QString main = workDir + "Exit.db";
    Renames renames;
    if (QFile::exists(main)) {
        if (current.isEmpty()) {
            // A snapshot no settings name belongs to nobody.
            if (!QFile::remove(main)) {
                throw std::runtime_error(main.toStdString() + ": удалить файл не удалось");
            }
        } else {
            renames.move(main, KeptSnapshotFile(workDir, current));
        }
    }
    if (QFile::exists(KeptSnapshotFile(workDir, key))) {
        renames.move(KeptSnapshotFile(workDir, key), main);
    }
    if (!current.isEmpty()) {
        ini.setValue(KeptSection(current), "List", ini.value("Work", "List"));
        ini.setValue(KeptSection(current), "Select", ini.value("Work", "Select"));
    }
    const QString list = ini.value(KeptSection(key), "List");
    const QString select = ini.value(KeptSection(key), "Select");
    ini.removeSection("Work");
    ini.setValue("Work", "Base", key);
    ini.setValue("Work", "List", list);
    ini.setValue("Work", "Select", select);
    ini.removeSection(KeptSection(key));
    QString error;
    if (!ini.save(iniFileName, &error)) {
        throw std::runtime_error(error.toStdString());
    }
    renames.keep();
}

bool WriteSettings(const QString& iniFileName, const WorkSettings& settings, QString* error) {
    IniFile ini;
    ini.load(iniFileName);
    ini.removeSection("Work");
    ini.setValue("Work", "Base", settings.classifierKey);
    const bool fits =
        settings.listCodes.size() + settings.markedCodes.size() <= kListInSettingsLimit;
    ini.setValue("Work", "List", fits ? settings.listCodes : QString());
    ini.setValue("Work", "Select", fits ? settings.markedCodes : QString());
    return ini.save(iniFileName, error);
}

bool WriteFirstSettings(const QString& iniFileName, const QString& workDir,
                        const WorkSettings& settings, QString* error) {
    const QDir dir(workDir.isEmpty() ? QStringLiteral(".") : workDir);
    const QStringList kept =
        dir.entryList({"Exit.db", KeptSnapshotFile({}, "*")}, QDir::Files | QDir::CaseSensitive);
    for (const QString& name : kept) {
        if (!QFile::remove(dir.filePath(name))) {
            if (error) {
                *error = dir.filePath(name) + ": список прежних настроек удалить не удалось";
            }
            return false;
        }
    }
    return WriteSettings(iniFileName, settings, error);
}
