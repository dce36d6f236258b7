#include "links.h"

#include "classifiers.h"
#include "database.h"
#include "facts.h"
#include "traits.h"

// Another classifier's database, opened the first time a code of it is shown.
struct ClassifierLinks::Target {
    QString key;
    QString title;
    std::unique_ptr<Database> db;
};

ClassifierLinks::ClassifierLinks(Database& db, const QString& table,
                                 std::function<QString(const QString& key)> databaseOf)
    : db_(db), table_(table), databaseOf_(std::move(databaseOf)) {
    if (!db_.hasTable(LinksTable(table_))) {
        return;
    }
    Statement q(db_, "SELECT DISTINCT Target FROM " + LinksTable(table_) + " ORDER BY Target");
    while (q.next()) {
        // Only keys of the fixed classifier table ever name a table.
        const QString key = q.text(0);
        if (ExactClassifierIndex(key) >= 0) {
            targets_[key] = nullptr;
            targetKeys_ << key;
        }
    }
}

ClassifierLinks::~ClassifierLinks() = default;

ClassifierLinks::Target* ClassifierLinks::target(const QString& key) {
    auto it = targets_.find(key);
    if (it == targets_.end()) {
        return nullptr;
    }
    if (!it->second) {
        auto t = std::make_unique<Target>();
        t->key = key;
        t->title = Classifier(ExactClassifierIndex(key)).title;
        const QString path = databaseOf_(key);
        if (!path.isEmpty()) {
            try {
                t->db = std::make_unique<Database>(path, Database::Mode::ReadOnly);
                t->title = StoredTitle(*t->db, ExactClassifierIndex(key));
            } catch (const DbError&) {
                t->db.reset();  // shown as not installed
            }
        }
        it->second = std::move(t);
    }
    return it->second.get();
}

QString ClassifierLinks::title(const QString& key) {
    const Target* t = target(key);
    return t ? t->title : key;
}

bool ClassifierLinks::installed(const QString& key) {
    const Target* t = target(key);
    return t && t->db;
}

QString ClassifierLinks::label() {
    QStringList titles;
    for (const QString& key : targetKeys_) {
        titles << title(key);
    }
    return titles.join(", ");
}

std::vector<LinkedCode> ClassifierLinks::of(const QString& code) {
    std::vector<LinkedCode> out;
    if (targets_.empty()) {
        return out;
    }
    Statement q(db_, "SELECT Target, TargetCode FROM " + LinksTable(table_) +
                         " WHERE K_O_D = ? ORDER BY rowid");
    q.bind(1, code);
    while (q.next()) {
        LinkedCode link{q.text(0), q.text(1), {}, false};
        Target* t = target(link.target);
        if (!t) {
            continue;
        }
        if (t->db) {
            Statement name(*t->db, "SELECT INTERPRET FROM " + t->key + " WHERE K_O_D = ?");
            name.bind(1, link.code);
            if (name.next()) {
                link.name = name.text(0);
                link.known = true;
            }
        }
        out.push_back(std::move(link));
    }
    return out;
}

QString ClassifierLinks::text(const std::vector<LinkedCode>& codes) {
    QStringList parts;
    for (const LinkedCode& c : codes) {
        if (c.known) {
            parts << c.code + " " + c.name;
        } else if (installed(c.target)) {
            parts << c.code + " (нет в " + title(c.target) + ")";
        } else {
            parts << c.code;
        }
    }
    return parts.join("; ");
}
