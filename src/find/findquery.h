#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A word of a text as the find panel compares words: where it stands, folded (see FindFold),
// and cut to its stem ("хлеба" → "хлеб").
struct FindWord {
    int start = 0;
    int length = 0;
    QString form;
    QString stem;
    // Right after a preposition other than "по": a word saying what the thing is for or made
    // of ("шины для автобусов"), not the thing itself.
    bool dependent = false;
};

// Whether a word's ending is an adjective's ("сырые", "детский"), telling it from a noun of the
// same stem ("сыр", "сыры").
bool AdjectiveEnding(const FindWord& w);

// Whether two stems are of one word though the stemmer cut them apart ("перевозк",
// "перевозок"; "автомоб", "автомобил"): equal, or of four letters or more and alike but for
// their last letter or two.
bool SameWord(const QString& a, const QString& b);

// Case folded, with "ё" read as "е".
QString FindFold(const QString& text);
// The words of a text (runs of letters and digits) that carry meaning: prepositions,
// conjunctions and the like are left out.
std::vector<FindWord> FindWords(const QString& text);
// The Snowball stem of a folded word.
QString FindStem(const QString& form);

// What the find panel looks for in a typed text: words in any order and any of their forms, or
// a code.
struct FindQuery {
    std::vector<FindWord> words;
    // The text as a code without its blanks and dots, in capitals (CodeKey); empty unless the
    // text looks like a code (digits, dots, blanks, or a Roman numeral of a section).
    QString codeKey;
    // The last word is still being typed (nothing follows it): it is looked for as a word's
    // beginning as much as a word.
    bool typingLastWord = false;
};
FindQuery ParseFindText(const QString& text);

// The letters a word holds, as bits: each edit of a word changes at most two of them, so words
// whose sets differ in more than 2k bits are more than k edits apart.
quint64 LetterSet(const QString& word);
// The number of edits (a letter added, dropped, changed, or two neighbours swapped) between two
// words, or most + 1 when it is more than most.
int EditDistance(const QString& a, const QString& b, int most);
