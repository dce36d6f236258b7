#pragma once

#include <QString>
#include <optional>

#include "inifile.h"

// The machine-wide registry of the installation: "registry.ini" in the configuration
// directory, one section per key named by its path (e.g. "SOFTWARE\VESK\MORVEL\OKP").
// A key exists when its section exists. A malformed file reads as an empty registry.
class Registry {
  public:
    explicit Registry(QString fileName);

    static QString productKey() { return QStringLiteral("SOFTWARE\\VESK\\MORVEL"); }
    static QString classifierSection(const QString& classifierKey) {
        return productKey() + "\\" + classifierKey;
    }

    bool keyExists(const QString& key) const;
    QString readString(const QString& key, const QString& name) const;
    std::optional<int> readInt(const QString& key, const QString& name) const;

    // Writes go straight to the file; false when it cannot be written.
    bool createKey(const QString& key);
    bool writeString(const QString& key, const QString& name, const QString& value);
    bool writeInt(const QString& key, const QString& name, int value);

    QString fileName() const { return fileName_; }

  private:
    void reload() const;
    QString fileName_;
    mutable IniFile ini_;
};
