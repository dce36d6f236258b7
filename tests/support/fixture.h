#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A scratch installation with classifiers imported from CSV text written by the test.
class Fixture {
  public:
    Fixture();
    QString home() const { return dir_.path(); }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString writeFile(const QString& name, const QByteArray& text) const;
    // Imports KEY from CSV text (header included); returns the database path.
    QString import(const QString& key, const QByteArray& csv) const;
    QString errorLog() const { return path("Error.log"); }
    QString readErrorLog() const;

    // Path of a real classifier file from the shared data, or empty when it is not there.
    static QString sharedData(const QString& fileName);

  private:
    QTemporaryDir dir_;
};

// A small OKVED-shaped classifier: three sections, a few levels, a level-5 code.
extern const QByteArray kSmallOkved;
