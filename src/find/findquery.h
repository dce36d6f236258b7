#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the find panel looks for in a typed text: words in any order and any of their forms, or
// a code.
struct FindQuery {
    // The words, folded (see FindFold), each cut to its stem: "хлеба" looks for "хлеб".
    QStringList stems;
    // The text as a code without its blanks and dots, in capitals (CodeKey); empty unless the
    // text looks like a code (digits, dots, blanks, or a Roman numeral of a section).
    QString codeKey;

    bool isEmpty() const { return stems.isEmpty() && codeKey.isEmpty(); }
};

// Case folded, with "ё" read as "е".
QString FindFold(const QString& text);
FindQuery ParseFindText(const QString& text);

// Where the stems of a query stand in a text: none when some stem is missing.
struct WordMatch {
    bool found = false;
    bool atWordStarts = false;  // every stem begins a word of the text
    // Spans of the text (start, length) that matched, for highlighting.
    std::vector<std::pair<int, int>> spans;
};
// A stem of three letters or more may stand inside a word; a shorter one only at a word's start.
WordMatch MatchStems(const QStringList& stems, const QString& text);
