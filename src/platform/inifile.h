#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// An INI file held in memory: values are written unquoted on one line of any length, and
// the rest of a loaded file is kept when it is saved again. Text is UTF-8 without BOM.
class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Loads a file; a missing or unreadable file leaves the object empty and answers false.
    bool load(const QString& path);

    bool hasSection(const QString& section) const;
    bool hasValue(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const;

    void addSection(const QString& section);
    // Line breaks cannot be stored in one INI line; they are replaced by blanks.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeSection(const QString& section);

    // Writes to a temporary file beside the target and renames it into place; false on failure.
    bool save(const QString& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The value of the first line of a text file that mentions key anywhere: everything after the
// first "=" of that line; empty when no line mentions key or the file cannot be read.
QString ReadLongIniValue(const QString& fileName, const QString& key);
