#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Database;

// Where a word of a row stands: its name, its notes, an exclusion note of another row that
// names it ("не включаются: свечи (товарная позиция 3406)" is a reference to 3406), or the
// names of its ancestors (what "- - прочие" is the rest of).
enum class TermField { Name = 0, Note = 1, Reference = 2, Path = 3 };
constexpr int kTermFields = 4;

// A row holding a term.
struct Posting {
    quint32 row = 0;    // the table's rowid
    quint16 words = 0;  // of the name, the notes or the referring phrase
    quint8 level = 0;
    bool head = false;  // the name's first word
};
using Postings = std::vector<Posting>;

// A phrase of a row's notes, and whether it tells what the row does not hold.
struct NotePhrase {
    QString text;
    bool excluded = false;
};
// Notes cut at their numbered notes, lettered items and semicolons; the items of a note saying
// what is not included, and what follows "кроме" or "за исключением", are exclusions, as is
// every phrase of an exclusions field (ExclusionField).
std::vector<NotePhrase> SplitNotes(const QString& notes, bool exclusions = false);
// A detail field telling what a row does not include ("Исключения", "Группировка не включает").
bool ExclusionField(const QString& field);
// The phrases of a row's detail fields, read in the order given.
std::vector<NotePhrase> DetailPhrases(const QStringList& fields, const QStringList& texts);
// The codes an exclusion phrase names, as their code keys (CodeKey), longest first for each
// run of digits: "позиции 0106 11" names "010611" or else "0106".
QList<QStringList> NamedCodes(const QString& phrase);

// The term index of a classifier table: the stems of the words of each row, with the rows
// holding each, built at import and kept beside the table (TermIndexTable), or built from the
// rows when a database has none.
inline QString TermIndexTable(const QString& key) {
    return key + QStringLiteral("_TERMS");
}
inline QString ReferenceTable(const QString& key) {
    return key + QStringLiteral("_REFERENCES");
}

// Builds the index from the table's rows and stores it; throws DbError.
void WriteTermIndex(Database& db, const QString& table, const QStringList& noteFields);

class TermIndex {
  public:
    // The stored index; throws DbError when it is damaged.
    static std::unique_ptr<TermIndex> open(Database& db, const QString& table);
    // Built from the rows, for a database without a stored index (or with a damaged one).
    static std::unique_ptr<TermIndex> build(Database& db, const QString& table,
                                            const QStringList& noteFields);
    ~TermIndex();

    // Read from the database, rather than built from the rows.
    bool stored() const { return db_ != nullptr; }
    // One more than the greatest rowid.
    quint32 rowLimit() const { return rowLimit_; }
    int rowCount() const { return rowCount_; }
    double averageWords(TermField f) const { return averageWords_[int(f)]; }
    // The number of rows holding the stem in the field; 0 for a stem the table does not use.
    int frequency(const QString& stem, TermField f) const;
    // Every stem, in order.
    const QStringList& stems() const { return stems_; }
    // The stems of a length, with the letters each holds (LetterSet), for finding the words
    // near a misspelt one.
    struct Lettered {
        QStringList stems;
        std::vector<quint64> letters;
    };
    const Lettered& stemsOfLength(qsizetype n) const;
    // The rows holding the stem in the field, in rowid order; throws DbError.
    std::shared_ptr<const Postings> postings(const QString& stem, TermField f);
    // The exclusion phrases of other rows naming a row; throws DbError.
    QStringList referencesTo(quint32 row);

  private:
    struct Built;
    TermIndex() = default;
    void setVocabulary(QHash<QString, std::array<int, kTermFields>> frequencies);

    Database* db_ = nullptr;  // of a stored index
    QString table_;
    std::unique_ptr<Built> built_;  // of an index built from the rows
    quint32 rowLimit_ = 0;
    int rowCount_ = 0;
    double averageWords_[kTermFields] = {1, 1, 1, 1};
    QHash<QString, std::array<int, kTermFields>> frequencies_;
    QStringList stems_;
    std::vector<Lettered> byLength_;
    QHash<QString, std::shared_ptr<const Postings>> cache_;
    size_t cached_ = 0;
};
