#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "findengine.h"

class Database;

// Everyday queries with the codes a careful reader would pick for them (queries.tsv).
struct JudgedQuery {
    QString key;  // the classifier's table key
    QString text;
    QStringList right;  // a match is right when it is one of these or lies in one's branch
};

std::vector<JudgedQuery> ReadJudgedSet(const QString& path);
QString JudgedSetPath();

// The position of the first right match among the shown ones; -1 when none is right.
int FirstRight(Database& db, const QString& table, const FindResults& results,
               const QStringList& right);

struct Judgement {
    int queries = 0;
    int first = 0;                               // the right code shown first
    int topFive = 0;                             // among the first five
    int nothing = 0;                             // nothing shown at all
    std::vector<const JudgedQuery*> unanswered;  // those queries
    QStringList misses;  // "KEY query: shown codes" of the queries not right in the first five

    double firstShare() const { return queries ? double(first) / queries : 0; }
    double topFiveShare() const { return queries ? double(topFive) / queries : 0; }
};

// Judges the queries of the classifiers find answers for (an absent classifier's are skipped):
// find gives the database, the table and the results of one query, or false to skip it.
using JudgedFind =
    std::function<bool(const JudgedQuery& q, Database*& db, QString& table, FindResults& r)>;
Judgement Judge(const std::vector<JudgedQuery>& set, const JudgedFind& find);
