#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// An INI file held in memory. Reading goes through SimpleIni. Saving rewrites only the keys
// and sections changed through this object: every other line of a loaded file (comments,
// repeated keys, blanks around values, CR LF line ends) is written back byte for byte.
// Values are written unquoted on one line of any length. Text is UTF-8 without BOM.
class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Loads a file; a missing or unreadable file leaves the object empty and answers false.
    bool load(const QString& path);
    // The loaded file holds a NUL byte: reading stopped there, the rest of it is not read.
    bool cutShort() const;

    bool hasSection(const QString& section) const;
    bool isEmpty() const;  // no section holds a key
    bool hasValue(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const;

    void addSection(const QString& section);
    // Line breaks cannot be stored in one INI line; they are replaced by blanks.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeSection(const QString& section);

    // Replaces the file whole (see WriteFileWhole); false, with the reason in error, on failure.
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    bool readsBackAsSet(const QByteArray& text) const;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The value of the first line of a text file that mentions key anywhere: everything after the
// first "=" of that line; empty when no line mentions key or the file cannot be read.
QString ReadLongIniValue(const QString& fileName, const QString& key);
