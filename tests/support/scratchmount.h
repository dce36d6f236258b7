#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of the test's own, for real full-disk and read-only file-system states.
// Mounting needs root; mounted() says whether it worked.
class ScratchMount {
  public:
    explicit ScratchMount(const QString& options);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Fills the file system to the last byte with a file named "filler".
    void fill() const;
    // Remounts it read-only (true) or writable again.
    bool setReadOnly(bool readOnly) const;

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Makes a directory unwritable for this process: a read-only bind mount over it as root,
// its permission bits otherwise. Undone when the object goes.
class UnwritableDir {
  public:
    explicit UnwritableDir(QString path);
    ~UnwritableDir();
    UnwritableDir(const UnwritableDir&) = delete;
    UnwritableDir& operator=(const UnwritableDir&) = delete;

    bool ok() const { return ok_; }

  private:
    QString path_;
    bool bound_ = false;
    bool ok_ = false;
};
