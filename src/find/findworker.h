#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

#include "findengine.h"

class Database;

// Runs the find panel's searches on a thread of its own, over a connection of its own: a
// search asked for while another runs stops that one, and only the newest is answered.
class FindWorker : public QObject {
    Q_OBJECT
  public:
    // installationDir: where the installation's own words are (see Synonyms::load).
    FindWorker(QString databasePath, QString table, QStringList detailFields,
               QString installationDir);
    ~FindWorker() override;

    // Called from any thread: the searches older than generation are no longer wanted.
    void supersede(quint64 generation);

  public slots:
    void search(quint64 generation, const QString& text, bool withDetails);

  signals:
    void found(quint64 generation, const FindResults& results);
    void failed(quint64 generation, const QString& message);
    // The word index was found damaged and given up; the search answered from the names.
    void indexGivenUp(const QString& message);

  private:
    QString path_;
    QString table_;
    QStringList detailFields_;
    QString installationDir_;
    std::unique_ptr<Database> db_;  // opened on the worker's thread
    std::unique_ptr<FindEngine> engine_;
    std::atomic<quint64> newest_{0};
    std::atomic<void*> handle_{nullptr};  // the connection, for interrupting it
};
