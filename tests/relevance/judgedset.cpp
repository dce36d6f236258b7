#include "judgedset.h"

#include <QFile>
#include <QTextStream>

#include "database.h"

std::vector<JudgedQuery> ReadJudgedSet(const QString& path) {
    std::vector<JudgedQuery> set;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return set;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QStringList columns = line.split('\t');
        if (columns.size() < 3) {
            continue;
        }
        set.push_back({columns[0].trimmed(), columns[1].trimmed(),
                       columns[2].split(", ", Qt::SkipEmptyParts)});
    }
    return set;
}

QString JudgedSetPath() {
    return QStringLiteral(MORVEL_SOURCE_DIR "/tests/relevance/queries.tsv");
}

int FirstRight(Database& db, const QString& table, const FindResults& results,
               const QStringList& right) {
    Statement parent(db, "SELECT REL_KOD FROM " + table + " WHERE K_O_D = ?");
    for (size_t i = 0; i < results.shown.size(); ++i) {
        QString code = results.shown[i].code;
        // Up the branch; a cycle in a damaged table ends the walk.
        for (int depth = 0; !code.trimmed().isEmpty() && depth < 16; ++depth) {
            if (right.contains(code)) {
                return int(i);
            }
            parent.reset();
            parent.bind(1, code);
            code = parent.next() ? parent.text(0) : QString();
        }
    }
    return -1;
}

Judgement Judge(const std::vector<JudgedQuery>& set, const JudgedFind& find) {
    Judgement j;
    for (const JudgedQuery& q : set) {
        Database* db = nullptr;
        QString table;
        FindResults r;
        if (!find(q, db, table, r)) {
            continue;
        }
        ++j.queries;
        const int at = FirstRight(*db, table, r, q.right);
        j.first += at == 0;
        j.topFive += at >= 0 && at < 5;
        if (r.shown.empty()) {
            ++j.nothing;
            j.unanswered.push_back(&q);
        }
        if (at < 0 || at >= 5) {
            QStringList shown;
            for (size_t i = 0; i < r.shown.size() && i < 5; ++i) {
                shown << r.shown[i].code;
            }
            j.misses << q.key + " " + q.text + " (" + q.right.join(' ') + "): " + shown.join(' ');
        }
    }
    return j;
}
