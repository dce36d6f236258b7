/*
 * Builds and serves the term index that search reads. Builder reads a table's rows in rowid order
 * and, per field and stem, codes the rows holding it as varint gaps with packed word counts,
 * levels and head flags; exclusion phrases naming codes become references on the rows they name.
 * WriteTermIndex stores this in two tables, open reads only the frequencies back and fetches
 * postings per term, and build keeps Builder's postings in memory; both end in setVocabulary.
 */
#include "termindex.h"

#include <QRegularExpression>
#include <algorithm>

#include "database.h"
#include "findquery.h"
#include "traits.h"

namespace {

// Counted in Posting entries over every cached list; passing it clears the whole cache (see
// postings).
constexpr size_t kMostCached = 4'000'000;  // postings kept decoded between searches

// Writes v seven bits at a time, lowest first, setting the high bit on every byte but the last:
// 300 becomes 0xAC, 0x02.
void putNumber(QByteArray& out, quint32 v) {
    while (v >= 0x80) {
        out.append(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Reads what putNumber wrote and advances p past it; stops after five bytes or at end, so a
// cut-off number yields the bits read so far.
quint32 takeNumber(const uchar*& p, const uchar* end) {
    quint32 v = 0;
    for (int shift = 0; p < end && shift < 35; shift += 7) {
        const uchar b = *p++;
        v |= quint32(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            break;
        }
    }
    return v;
}

// Word count above bit 5, level in bits 1 to 4 (only its low four bits) and head in bit 0: 3
// words, level 2, head gives 96 + 4 + 1 = 101.
quint32 packed(const Posting& p) {
    return quint32(p.words) << 5 | quint32(p.level & 15) << 1 | (p.head ? 1 : 0);
}

// Each posting is two numbers: the row's gap from the previous posting, counting from 0, and the
// packed value; summing the gaps restores the rowids.
Postings decode(const QByteArray& bytes) {
    Postings out;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* end = p + bytes.size();
    quint32 row = 0;
    while (p < end) {
        row += takeNumber(p, end);
        const quint32 v = takeNumber(p, end);
        out.push_back(
            {row, quint16(std::min<quint32>(v >> 5, 0xFFFF)), quint8((v >> 1) & 15), (v & 1) != 0});
    }
    return out;
}

// The field's digit before the stem, so one stem has one key per field: abc in the name field is
// "0abc".
QString keyOf(const QString& stem, TermField f) {
    return QChar(u'0' + int(f)) + stem;
}

// What a note says is not included, and where: "не включаются", "кроме", "за исключением".
const QRegularExpression kNotIncluded(
    R"(не\s+включа|не\s+относ|не\s+распростран|не\s+входит|не\s+охватыва)",
    QRegularExpression::CaseInsensitiveOption);
// Unicode properties make \b treat Cyrillic letters as word characters, so these cues match only
// as whole words.
const QRegularExpression kExcept(R"(\b(?:кроме|за\s+исключением|исключая)\b)",
                                 QRegularExpression::CaseInsensitiveOption |
                                     QRegularExpression::UseUnicodePropertiesOption);

// The part of an exclusion that names where the thing excluded is: after the words excluding
// it ("В товарную позицию 1005 не включается кукуруза (группа 07)" names 07, not 1005).
QString namingPart(const QString& phrase) {
    // The later end of either cue wins; with no cue the whole phrase is kept.
    qsizetype from = 0;
    for (const QRegularExpression* r : {&kNotIncluded, &kExcept}) {
        if (const auto m = r->match(phrase); m.hasMatch()) {
            from = std::max(from, m.capturedEnd());
        }
    }
    return phrase.mid(from);
}

// A reference waiting for its codes to be found: an exclusion phrase of one row naming others.
struct Pending {
    // The row holding the exclusion, the candidate code keys of each run of digits, and the phrase
    // that becomes the reference's words.
    quint32 from;
    QList<QStringList> codes;
    QString phrase;
};

// A resolved reference: the row named, that row's level, and the phrase naming it.
struct Reference {
    quint32 target;
    int level;
    QString phrase;
};

// The index made from a table's rows.
class Builder {
  public:
    Builder(Database& db, const QString& table, const QStringList& noteFields)
        : db_(db), table_(table) {
        // Parents are read first, since addPath looks up each row's ancestors while the rows are
        // read.
        readParents();
        QString sql = "SELECT rowid, NUM_UR, INTERPRET, REL_KOD";
        for (const QString& f : noteFields) {
            sql += ", " + f;
        }
        // Rows come in rowid order because add codes each posting as the gap from the term's
        // previous row, an unsigned difference that must not go below zero.
        Statement q(db, sql + " FROM " + table + " ORDER BY rowid");
        QStringList notes;
        while (q.next()) {
            notes.clear();
            for (int f = 0; f < noteFields.size(); ++f) {
                notes << q.text(4 + f);
            }
            const quint32 row = quint32(q.integer(0));
            const int level = int(q.integer(1));
            addRow(row, level, q.text(2), DetailPhrases(noteFields, notes));
            addPath(row, level, q.text(3), continues(q.text(2)));
        }
        // References go last: they can name rows read before or after the row holding them.
        resolveReferences();
    }

    // By keyOf(stem, field): the postings, and how many rows they name.
    struct Term {
        QByteArray postings;
        quint32 last = 0;  // the row of the latest posting, which the next is coded against
        int frequency = 0;
    };
    QHash<QString, Term> terms;
    qint64 words[kTermFields] = {};  // of each field, over the rows
    std::vector<Reference> references;

    // The rows each stem is found in, by field; the empty stem holds the words of each field.
    QHash<QString, std::array<int, kTermFields>> frequencies() const {
        QHash<QString, std::array<int, kTermFields>> result;
        result.reserve(terms.size());
        for (auto it = terms.cbegin(); it != terms.cend(); ++it) {
            // A key's first character is its field digit and the rest its stem, so "0abc" sets the
            // Name count of abc.
            result[it.key().mid(1)][it.key().front().unicode() - u'0'] = it->frequency;
        }
        for (int f = 0; f < kTermFields; ++f) {
            result[QString("")][f] = int(std::min<qint64>(words[f], INT_MAX));
        }
        return result;
    }

  private:
    // One look-up per posting: the builder's time goes here.
    void add(TermField f, const QString& stem, const Posting& p) {
        Term& t = terms[keyOf(stem, f)];
        // Postings of one key must arrive in nondecreasing row order; Reference postings are
        // sorted by target before being added for that reason.
        putNumber(t.postings, p.row - t.last);
        putNumber(t.postings, packed(p));
        t.last = p.row;
        ++t.frequency;
    }

    // Each stem once per row and field.
    void addWords(TermField f, const std::vector<FindWord>& found, quint32 row, int level) {
        QStringList stems;
        for (const FindWord& w : found) {
            stems << w.stem;
        }
        addStems(f, stems, row, level);
    }

    // head: of a name, marks its first word; of a path, that the name is the rest of it.
    void addStems(TermField f, const QStringList& stems, quint32 row, int level,
                  bool head = false) {
        QSet<QString> seen;
        // Every posting of the call records the call's whole stem count, repeats included, capped
        // at 0xFFFF to fit Posting::words.
        const auto count = quint16(std::min<qsizetype>(stems.size(), 0xFFFF));
        for (const QString& stem : stems) {
            // A stem repeated within the call gives one posting; a row's Note words are pooled
            // into one call, so a stem in several notes counts once.
            if (!seen.contains(stem)) {
                seen.insert(stem);
                add(f, stem,
                    {row, count, quint8(level),
                     f == TermField::Name ? stem == stems.front() : head});
            }
        }
        // The field total grows by the stem count with repeats, which setVocabulary averages over
        // the rows.
        words[int(f)] += stems.size();
    }

    // The names of the rows that have children, and their parents.
    void readParents() {
        // Only codes that appear as some row's REL_KOD are read, each with its own parent code and
        // the stems of its name.
        Statement q(db_, "SELECT K_O_D, REL_KOD, INTERPRET FROM " + table_ +
                             " WHERE K_O_D IN (SELECT REL_KOD FROM " + table_ + ")");
        while (q.next()) {
            QStringList stems;
            for (const FindWord& w : FindWords(q.text(2))) {
                stems << w.stem;
            }
            parents_.insert(q.text(0), {q.text(1), stems});
        }
    }

    // A name beginning with dashes ("- - прочие") is the rest of its parent's.
    static bool continues(const QString& name) {
        const QString trimmed = name.trimmed();
        return trimmed.startsWith(u'-') || trimmed.startsWith(u'\u2013');
    }

    void addPath(quint32 row, int level, QString parent, bool continued) {
        QStringList stems;
        // A cycle in a damaged table ends the walk.
        for (int depth = 0; depth < 16; ++depth) {
            // Starting at the row's parent code, each step adds that ancestor's stems and moves to
            // its parent, nearest ancestor first, until a code not in parents_ or the sixteenth
            // step.
            const auto it = parents_.constFind(parent);
            if (it == parents_.constEnd()) {
                break;
            }
            stems << it->stems;
            parent = it->parent;
        }
        if (!stems.isEmpty()) {
            addStems(TermField::Path, stems, row, level, continued);
        }
    }

    void addRow(quint32 row, int level, const QString& name,
                const std::vector<NotePhrase>& phrases) {
        addWords(TermField::Name, FindWords(name), row, level);
        std::vector<FindWord> own;
        for (const NotePhrase& p : phrases) {
            // Included phrases are pooled into one Note entry per row; an excluded phrase is
            // indexed only as a reference, and only when its naming part names a code.
            if (!p.excluded) {
                std::vector<FindWord> w = FindWords(p.text);
                own.insert(own.end(), w.begin(), w.end());
            } else if (QList<QStringList> codes = NamedCodes(namingPart(p.text));
                       !codes.isEmpty()) {
                pending_.push_back({row, std::move(codes), p.text});
            }
        }
        if (!own.empty()) {
            addWords(TermField::Note, own, row, level);
        }
    }

    void resolveReferences() {
        if (pending_.empty()) {
            return;
        }
        Statement q(db_,
                    "SELECT rowid, NUM_UR FROM " + table_ + " WHERE " + kCodeKeyColumn + " = ?");
        for (const Pending& p : pending_) {
            for (const QStringList& candidates : p.codes) {
                // Candidates are tried longest first and only the first row with a key is read;
                // the first key found ends the run, even when it is the exclusion's own row, which
                // gets no reference.
                for (const QString& key : candidates) {
                    q.reset();
                    q.bind(1, key);
                    if (q.next()) {
                        if (quint32(q.integer(0)) != p.from) {
                            references.push_back(
                                {quint32(q.integer(0)), int(q.integer(1)), p.phrase});
                        }
                        break;
                    }
                }
            }
        }
        // Sorted by target so the Reference postings arrive in row order; stable, so references to
        // one row keep their found order.
        std::stable_sort(
            references.begin(), references.end(),
            [](const Reference& a, const Reference& b) { return a.target < b.target; });
        for (const Reference& r : references) {
            addWords(TermField::Reference, FindWords(r.phrase), r.target, r.level);
        }
    }

    Database& db_;
    QString table_;
    struct Parent {
        QString parent;
        QStringList stems;
    };
    QHash<QString, Parent> parents_;
    std::vector<Pending> pending_;
};

}  // namespace

bool ExclusionField(const QString& field) {
    return field == QLatin1String("ISKL") || field.compare("Exclude", Qt::CaseInsensitive) == 0;
}

std::vector<NotePhrase> DetailPhrases(const QStringList& fields, const QStringList& texts) {
    std::vector<NotePhrase> out;
    // Fields and texts pair by position, up to the shorter list; blank texts give no phrases.
    for (qsizetype f = 0; f < fields.size() && f < texts.size(); ++f) {
        if (!texts[f].trimmed().isEmpty()) {
            std::vector<NotePhrase> p = SplitNotes(texts[f], ExclusionField(fields[f]));
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

std::vector<NotePhrase> SplitNotes(const QString& notes, bool exclusions) {
    std::vector<NotePhrase> out;
    // Numbered notes ("1. В данную группу не включаются: (а) ...; (б) ...") and sentences: an
    // exclusion's lead rules the items of its own sentence.
    static const QRegularExpression numbered(
        R"((?:^|\s)(?=\d{1,2}\.\s+\p{Lu})|(?<!\s\d\.)(?<!\s\d\d\.)(?<!^\d\.)(?<!^\d\d\.)(?<=[.!?])\s+(?=\p{Lu}))");
    // Items are also cut at semicolons, newlines and lettered markers such as " (а) " or " б) "
    // with spaces round them.
    static const QRegularExpression pieces(R"(;|\s\(?[а-я]\)\s|\n)");
    QStringList notesOf;
    qsizetype from = 0;
    // Pieces start at a one- or two-digit number, dot and capital, or at the spaces after a
    // sentence's end before a capital; a note number's own dot is not taken as a sentence end, so
    // "1. В" is not cut.
    for (auto it = numbered.globalMatch(notes); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > from) {
            notesOf << notes.mid(from, m.capturedStart() - from);
        }
        from = m.capturedStart();
    }
    notesOf << notes.mid(from);
    for (const QString& note : notesOf) {
        const QStringList parts = note.split(pieces, Qt::SkipEmptyParts);
        // The lead of a note ("В данную группу не включаются:") rules its items.
        const bool allExcluded =
            exclusions || (!parts.isEmpty() && kNotIncluded.match(parts.front()).hasMatch());
        for (const QString& part : parts) {
            const QString text = part.simplified();
            if (text.isEmpty()) {
                continue;
            }
            // Outside a wholly excluded note, a part from кроме onward is an exclusion and the
            // text before it is not: "масло, кроме оливкового" gives "масло," included and "кроме
            // оливкового" excluded.
            const auto m = kExcept.match(text);
            if (allExcluded || !m.hasMatch()) {
                out.push_back({text, allExcluded});
                continue;
            }
            if (m.capturedStart() > 0) {
                out.push_back({text.left(m.capturedStart()).trimmed(), false});
            }
            out.push_back({text.mid(m.capturedStart()), true});
        }
    }
    return out;
}

QList<QStringList> NamedCodes(const QString& phrase) {
    // Numbers named as codes ("товарной позиции 3406", "группы 03 или 04", "см. 45.20"), not
    // quantities ("более 10 мас.%"): the numbers right after such a word, joined by "и", "или",
    // commas and dashes.
    static const QRegularExpression named(
        R"((?:позици|групп|раздел|код|см\.)\S*((?:\s+или\s+|\s+и\s+|[\s,\-–]+|\d+(?:[ .]\d+)*)+))",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A run starts with two digits or more not following a digit or dot, and may go on in space-
    // or dot-separated groups; a lone digit after a cue is not taken.
    static const QRegularExpression runs(R"((?<![\d.])\d{2,}(?:[ .]\d+)*)");
    static const QRegularExpression apart("[ .]");
    QList<QStringList> out;
    for (auto cue = named.globalMatch(phrase); cue.hasNext();) {
        // Group 1 is the digits and separators after the cue word, where the runs are looked for.
        const QString numbers = cue.next().captured(1);
        for (auto it = runs.globalMatch(numbers); it.hasNext();) {
            QStringList groups = it.next().captured().split(apart, Qt::SkipEmptyParts);
            QStringList keys;
            // Each key drops one more trailing group: "45.20" gives CodeKey of "4520" and then of
            // "45".
            while (!groups.isEmpty()) {
                keys << CodeKey(groups.join(""));
                groups.removeLast();
            }
            out << keys;
        }
    }
    return out;
}

struct TermIndex::Built {
    QHash<QString, QByteArray> terms;
    QHash<quint32, QStringList> references;
};

TermIndex::~TermIndex() = default;

void WriteTermIndex(Database& db, const QString& table, const QStringList& noteFields) {
    Builder b(db, table, noteFields);
    const QString terms = TermIndexTable(table);
    db.exec("CREATE TABLE " + terms +
            " (term TEXT NOT NULL, field INTEGER NOT NULL, frequency INTEGER NOT NULL, "
            "postings BLOB NOT NULL, PRIMARY KEY (term, field)) WITHOUT ROWID");
    Statement put(db, "INSERT INTO " + terms + " VALUES (?, ?, ?, ?)");
    // The empty term holds each field's count of words.
    for (int f = 0; f < kTermFields; ++f) {
        put.reset();
        // The empty-term rows, with an empty blob, carry each field's word total, which open reads
        // back as the empty stem's frequencies.
        put.bind(1, QString("")).bind(2, qint64(f)).bind(3, b.words[f]).bindBlob(4, {});
        put.run();
    }
    // In key order, so that the table's tree is written from left to right.
    QStringList keys = b.terms.keys();
    // Sorted by stem, then by field digit, matching the table's (term, field) key; the empty-term
    // rows written above sort before every stem.
    std::sort(keys.begin(), keys.end(), [](const QString& x, const QString& y) {
        const int byStem = QStringView(x).mid(1).compare(QStringView(y).mid(1));
        return byStem != 0 ? byStem < 0 : x.front() < y.front();
    });
    for (const QString& key : keys) {
        const Builder::Term& t = b.terms[key];
        put.reset();
        put.bind(1, key.mid(1)).bind(2, qint64(key.front().unicode() - u'0'));
        put.bind(3, qint64(t.frequency)).bindBlob(4, t.postings);
        put.run();
    }
    const QString refs = ReferenceTable(table);
    db.exec("CREATE TABLE " + refs + " (target INTEGER NOT NULL, phrase TEXT NOT NULL)");
    db.exec("CREATE INDEX " + refs + "_target ON " + refs + " (target)");
    Statement ref(db, "INSERT INTO " + refs + " VALUES (?, ?)");
    for (const Reference& r : b.references) {
        ref.reset();
        ref.bind(1, qint64(r.target)).bind(2, r.phrase);
        ref.run();
    }
}

std::unique_ptr<TermIndex> TermIndex::open(Database& db, const QString& table) {
    std::unique_ptr<TermIndex> index(new TermIndex);
    index->db_ = &db;
    index->table_ = table;
    Statement rows(db, "SELECT ifnull(max(rowid), 0) + 1, count(*) FROM " + table);
    rows.next();
    index->rowLimit_ = quint32(rows.integer(0));
    index->rowCount_ = int(rows.integer(1));
    QHash<QString, std::array<int, kTermFields>> frequencies;
    // Only frequencies are read here; postings are fetched per term on demand.
    Statement q(db, "SELECT term, field, frequency FROM " + TermIndexTable(table));
    while (q.next()) {
        const int f = int(q.integer(1));
        if (f >= 0 && f < kTermFields) {
            frequencies[q.text(0)][f] = int(q.integer(2));
        }
    }
    index->setVocabulary(std::move(frequencies));
    return index;
}

std::unique_ptr<TermIndex> TermIndex::build(Database& db, const QString& table,
                                            const QStringList& noteFields) {
    Builder b(db, table, noteFields);
    std::unique_ptr<TermIndex> index(new TermIndex);
    // No db_ is set, so stored() is false and postings and references come from built_.
    index->built_ = std::make_unique<Built>();
    for (auto it = b.terms.begin(); it != b.terms.end(); ++it) {
        index->built_->terms.insert(it.key(), std::move(it->postings));
    }
    for (const Reference& r : b.references) {
        index->built_->references[r.target] << r.phrase;
    }
    Statement rows(db, "SELECT ifnull(max(rowid), 0) + 1, count(*) FROM " + table);
    rows.next();
    index->rowLimit_ = quint32(rows.integer(0));
    index->rowCount_ = int(rows.integer(1));
    index->setVocabulary(b.frequencies());
    return index;
}

void TermIndex::setVocabulary(QHash<QString, std::array<int, kTermFields>> frequencies) {
    // The empty term holds the count of words of each field.
    const std::array<int, kTermFields> words = frequencies.take(QString(""));
    for (int f = 0; f < kTermFields; ++f) {
        // Averages are at least 1, and 1 for an empty table: 1200 words over 400 rows give 3.0,
        // 100 over 400 give 1.0.
        averageWords_[f] = rowCount_ > 0 ? std::max(1.0, double(words[f]) / rowCount_) : 1.0;
    }
    frequencies_ = std::move(frequencies);
    stems_ = frequencies_.keys();
    std::sort(stems_.begin(), stems_.end());
    for (const QString& stem : stems_) {
        // Buckets are indexed by stem length, grown as longer stems appear; within each, stems
        // keep sorted order and letters runs parallel to them.
        if (byLength_.size() <= size_t(stem.size())) {
            byLength_.resize(size_t(stem.size()) + 1);
        }
        Lettered& l = byLength_[size_t(stem.size())];
        l.stems << stem;
        l.letters.push_back(LetterSet(stem));
    }
}

const TermIndex::Lettered& TermIndex::stemsOfLength(qsizetype n) const {
    static const Lettered none;
    return n >= 0 && size_t(n) < byLength_.size() ? byLength_[size_t(n)] : none;
}

int TermIndex::frequency(const QString& stem, TermField f) const {
    const auto it = frequencies_.constFind(stem);
    return it == frequencies_.constEnd() ? 0 : (*it)[int(f)];
}

std::shared_ptr<const Postings> TermIndex::postings(const QString& stem, TermField f) {
    const QString key = keyOf(stem, f);
    if (auto it = cache_.constFind(key); it != cache_.constEnd()) {
        return *it;
    }
    QByteArray bytes;
    if (built_) {
        bytes = built_->terms.value(key);
    } else if (frequency(stem, f) > 0) {
        Statement q(*db_, "SELECT postings FROM " + TermIndexTable(table_) +
                              " WHERE term = ? AND field = ?");
        q.bind(1, stem).bind(2, qint64(f));
        if (q.next()) {
            bytes = q.blob(0);
        }
    }
    auto decoded = std::make_shared<const Postings>(decode(bytes));
    // When the new list would pass kMostCached the whole cache is dropped before it is added, so
    // one list above the limit is still cached alone.
    if (cached_ + decoded->size() > kMostCached) {
        cache_.clear();
        cached_ = 0;
    }
    cached_ += decoded->size();
    cache_.insert(key, decoded);
    return decoded;
}

QStringList TermIndex::referencesTo(quint32 row) {
    if (built_) {
        return built_->references.value(row);
    }
    QStringList out;
    Statement q(*db_, "SELECT phrase FROM " + ReferenceTable(table_) + " WHERE target = ?");
    q.bind(1, qint64(row));
    while (q.next()) {
        out << q.text(0);
    }
    return out;
}
