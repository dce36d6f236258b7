#include "findcommand.h"

#include <QDir>

#include "classifiers.h"
#include "database.h"
#include "installation.h"
#include "registry.h"
#include "synonyms.h"

FindResults FindInInstallation(const QString& home, const QString& key, const QString& text,
                               bool withDetails, int limit) {
    const int index = ExactClassifierIndex(key);
    const Registry reg(QDir(home).filePath("registry.ini"));
    const QString path = reg.readString(Registry::classifierSection(key), "Path");
    if (index < 0 || path.isEmpty() || !QFileInfo::exists(path)) {
        throw SetupError{key + ": not installed in " + home};
    }
    try {
        Database db(path, Database::Mode::ReadOnly);
        FindEngine engine(db, Classifier(index).classifierKey, FindDetailFields(db, key),
                          Synonyms::load(home));
        return engine.find(text, withDetails, limit);
    } catch (const DbError& e) {
        throw SetupError{path + ": " + e.message()};
    }
}
