#include "findworker.h"

#include <sqlite3.h>

#include "database.h"
#include "synonyms.h"

FindWorker::FindWorker(QString databasePath, QString table, QStringList detailFields,
                       QString installationDir)
    : path_(std::move(databasePath)),
      table_(std::move(table)),
      detailFields_(std::move(detailFields)),
      installationDir_(std::move(installationDir)) {}

FindWorker::~FindWorker() = default;

void FindWorker::supersede(quint64 generation) {
    newest_ = generation;
    if (void* h = handle_.load()) {
        sqlite3_interrupt(static_cast<sqlite3*>(h));
    }
}

void FindWorker::search(quint64 generation, const QString& text, bool withDetails) {
    if (generation < newest_) {
        return;  // a newer text is on its way
    }
    try {
        if (!engine_) {
            db_ = std::make_unique<Database>(path_, Database::Mode::ReadOnly);
            // The index and the dictionary are read here, at the first search, not at start-up.
            engine_ = std::make_unique<FindEngine>(*db_, table_, detailFields_,
                                                   Synonyms::load(installationDir_));
            handle_ = db_->handle();
        }
        const FindResults results = engine_->find(text, withDetails);
        if (const QString failure = engine_->takeIndexFailure(); !failure.isEmpty()) {
            emit indexGivenUp(failure);
        }
        if (generation >= newest_) {
            emit found(generation, results);
        }
    } catch (const DbError& e) {
        // An interrupted search was superseded; anything else is the panel's to report.
        if (generation >= newest_) {
            emit failed(generation, e.message());
        }
    }
}
