#include "findengine.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>

#include <sqlite3.h>

#include "classifiers.h"
#include "database.h"
#include "synonyms.h"
#include "termindex.h"
#include "traits.h"
#include "workinglist.h"

namespace {

constexpr int kMostCodes = 5000;
constexpr int kShortest = 3;          // letters of a word looked for on its own
constexpr int kShortestMisspelt = 5;  // letters of the shortest word read as misspelt
constexpr int kTwoEditsFrom = 10;     // ... with two edits
constexpr int kRoot = 5;              // letters of the shortest root of a word family
constexpr int kMostVariants = 16;     // readings of one query
constexpr int kMostBeginnings = 16;   // words a beginning stands for
constexpr int kMostReranked = 300;    // rows whose texts are read to rank them finely

// How much a kind of match counts against the word itself.
constexpr double kBeginningTyped = 0.65;  // the beginning of the word being typed
constexpr double kBeginning = 0.45;       // a complete word beginning a longer one
constexpr double kFamily = 0.5;           // a word of the same root
constexpr double kOneEdit = 0.6;
constexpr double kTwoEdits = 0.45;
constexpr double kSynonym = 0.9;
constexpr double kCompound = 0.8;
constexpr double kPathWeight = 0.3;     // a word of an ancestor's name
constexpr double kContinuedPath = 0.6;  // ... of a name that is the rest of it ("- - прочие")
constexpr double kNoteWeight = 0.4;     // a word of the notes against one of the name
constexpr double kHeadBonus = 1.3;      // the query's first word begins the name
constexpr double kSameKind = 0.9;       // a word of the stem typed in another form of its kind
constexpr double kOtherKind = 0.6;      // ... of another kind (an adjective for a noun)
constexpr double kDependent = 0.75;     // found only where the name says what the thing is for
constexpr double kCloseTogether = 1.1;  // the words found standing together

// BM25's saturation and length normalisation.
constexpr double kK1 = 1.2;
constexpr double kB = 0.5;

double rarity(int rows, int frequency) {
    return std::log(1.0 + (rows - frequency + 0.5) / (frequency + 0.5));
}

double fieldWeight(TermField f) {
    return f == TermField::Name ? 1.0 : f == TermField::Path ? kPathWeight : kNoteWeight;
}

// Sections and classes are rarely the answer to a concrete query.
double levelFactor(int level) {
    return level == 1 ? 0.7 : level == 2 ? 0.85 : 1.0;
}

// Scores within a few hundredths of each other are as good: a class and its only subclass of
// the same name differ by no more.
int scoreStep(double score) {
    constexpr double kStep = 0.02;
    return score > 0 ? int(std::floor(std::log(score) / kStep)) : INT_MIN;
}

// Codes by their rank; words by how well they answer, the deeper of two as good rows first
// (the more exact code), then in code order.
bool rankedBefore(const FindMatch& a, const FindMatch& b) {
    if (a.rank != b.rank) {
        return a.rank < b.rank;
    }
    if (a.rank == FindMatch::Words) {
        if (const int sa = scoreStep(a.score), sb = scoreStep(b.score); sa != sb) {
            return sa > sb;
        }
        if (a.level != b.level) {
            return a.level > b.level;
        }
    } else if (a.level != b.level) {
        return a.level < b.level;
    }
    return CodeLess(a.code, b.code);
}

}  // namespace

// A word of the query as the index is asked for it: its stem and the stems standing in for it.
struct FindEngine::Slot {
    struct Alternative {
        QString stem;
        double weight;
    };
    std::vector<Alternative> alternatives;
    double weight = 1;  // of the word against the query's own words
    double rarity = 0;
    FindWord typed;  // as typed, for the form; empty for a word standing in
};

struct FindEngine::Variant {
    std::vector<Slot> parts;
};

// Per-row accumulators over the whole table, reused from search to search.
struct FindEngine::Scratch {
    explicit Scratch(quint32 n)
        : slotBest(n),
          sum(n),
          covered(n),
          best(n),
          slotStamp(n),
          variantStamp(n),
          seen(n),
          variant(n),
          level(n) {}
    std::vector<float> slotBest, sum, covered, best;
    std::vector<quint32> slotStamp, variantStamp, seen;
    std::vector<quint8> variant, level;
    std::vector<quint32> slotRows, variantRows, rows;
    QHash<QString, std::vector<std::pair<quint32, float>>> wordRows;  // of this search, by word
    quint32 stamp = 0;
    quint32 search = 0;
};

FindEngine::FindEngine(Database& db, QString table, QStringList detailFields,
                       std::shared_ptr<const Synonyms> synonyms)
    : db_(db), table_(std::move(table)), synonyms_(std::move(synonyms)) {
    if (!synonyms_) {
        synonyms_ = std::make_shared<Synonyms>();
    }
    const QStringList columns = db_.columnNames(table_);
    for (const QString& f : detailFields) {
        if (columns.contains(f)) {
            detailFields_ << f;
        }
    }
    try {
        if (db_.hasTable(TermIndexTable(table_))) {
            index_ = TermIndex::open(db_, table_);
        }
    } catch (const DbError& e) {
        indexFailure_ = e.message();
    }
    if (!index_) {
        index_ = TermIndex::build(db_, table_, detailFields_);
    }
    scratch_ = std::make_unique<Scratch>(index_->rowLimit());
}

FindEngine::~FindEngine() = default;

namespace {

// One read transaction over a search: the database is locked once, not at every row read.
class Reading {
  public:
    explicit Reading(Database& db) : db_(db) {
        if (!sqlite3_get_autocommit(db_.handle())) {
            db_.exec("ROLLBACK");  // left open by a search that failed to end it
        }
        db_.exec("BEGIN");
    }
    ~Reading() {
        try {
            db_.exec("COMMIT");
        } catch (const DbError&) {
            // The next search ends it.
        }
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

  private:
    Database& db_;
};

}  // namespace

FindResults FindEngine::find(const QString& text, bool withDetails, int limit) {
    const FindQuery q = ParseFindText(text);
    const Reading reading(db_);
    FindResults results;
    std::vector<FindMatch> all;
    if (!q.codeKey.isEmpty()) {
        results.moreCodes = findCodes(q.codeKey, all);
    }
    try {
        findWords(q, withDetails, limit, results, all);
    } catch (const DbError& e) {
        // A damaged stored index is given up and built from the rows; a search stopped because
        // a newer text came is no failure of the index.
        if (!index_->stored() || sqlite3_errcode(db_.handle()) == SQLITE_INTERRUPT) {
            throw;
        }
        indexFailure_ = e.message();
        index_ = TermIndex::build(db_, table_, detailFields_);
        scratch_ = std::make_unique<Scratch>(index_->rowLimit());
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](const FindMatch& m) { return m.rank == FindMatch::Words; }),
                  all.end());
        findWords(q, withDetails, limit, results, all);
    }
    if (q.codeKey.isEmpty() && results.tooShort) {
        return results;
    }
    results.tooShort = false;
    // A row found both ways keeps its best rank.
    std::sort(all.begin(), all.end(), [](const FindMatch& a, const FindMatch& b) {
        return a.code != b.code ? a.code < b.code : a.rank < b.rank;
    });
    const auto words = std::count_if(all.begin(), all.end(),
                                     [](const FindMatch& m) { return m.rank == FindMatch::Words; });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const FindMatch& a, const FindMatch& b) { return a.code == b.code; }),
              all.end());
    // The rows beyond those ranked finely count too.
    results.total += int(all.size()) - int(words);
    const size_t shown = std::min(all.size(), size_t(std::max(limit, 0)));
    std::partial_sort(all.begin(), all.begin() + qsizetype(shown), all.end(), rankedBefore);
    all.resize(shown);
    FindAncestry ancestry(db_, table_);
    for (FindMatch& m : all) {
        m.ancestors = ancestry.of(m.code);
    }
    results.shown = std::move(all);
    return results;
}

bool FindEngine::findCodes(const QString& key, std::vector<FindMatch>& out) {
    // The exact code in any case, then the codes beginning with it in code order.
    Statement q(db_, "SELECT K_O_D, INTERPRET, NUM_UR FROM " + table_ + " WHERE " + kCodeKeyColumn +
                         " >= ? AND " + kCodeKeyColumn + " < ? ORDER BY " + kCodeKeyColumn +
                         " LIMIT ?");
    q.bind(1, key).bind(2, key + QChar(0xFFFF)).bind(3, qint64(kMostCodes + 1));
    int read = 0;
    while (q.next()) {
        if (++read > kMostCodes) {
            return true;
        }
        FindMatch m;
        m.code = q.text(0);
        m.name = q.text(1);
        m.level = int(q.integer(2));
        m.rank = CodeKey(m.code) == key ? FindMatch::ExactCode : FindMatch::CodePrefix;
        out.push_back(std::move(m));
    }
    return false;
}

FindEngine::Slot FindEngine::slotOf(const FindWord& w, bool typing, double weight) const {
    Slot s;
    s.weight = weight;
    auto known = [this](const QString& stem) {
        return index_->frequency(stem, TermField::Name) + index_->frequency(stem, TermField::Note) +
               index_->frequency(stem, TermField::Reference);
    };
    if (known(w.stem) > 0) {
        s.alternatives.push_back({w.stem, 1.0});
    }
    // Longer words beginning with it, the most used first; and the words of its family, sharing
    // its root ("складские", "складирование"): its beginning but for an ending of up to three
    // letters, and at least five letters.
    const QStringList& stems = index_->stems();
    auto beginning = [&](const QString& root, double kind, bool family) {
        std::vector<std::pair<int, QString>> longer;
        for (auto it = std::upper_bound(stems.begin(), stems.end(), root);
             it != stems.end() && it->startsWith(root); ++it) {
            if (!family || !it->startsWith(w.stem)) {
                longer.emplace_back(known(*it), *it);
            }
        }
        std::sort(longer.begin(), longer.end(), std::greater<>());
        for (size_t i = 0; i < longer.size() && i < size_t(kMostBeginnings); ++i) {
            if (longer[i].second != w.stem) {
                s.alternatives.push_back({longer[i].second, kind});
            }
        }
    };
    if (w.stem.size() >= kShortest) {
        beginning(w.stem, typing ? kBeginningTyped : kBeginning, false);
    }
    if (const qsizetype root = std::max<qsizetype>(kRoot, w.stem.size() - 3);
        !typing && root < w.stem.size()) {
        beginning(w.stem.left(root), kFamily, true);
    }
    // A word found nowhere may be misspelt: the classifier's words within an edit or two.
    if (s.alternatives.empty() && w.form.size() >= kShortestMisspelt) {
        const int most = w.form.size() >= kTwoEditsFrom ? 2 : 1;
        int nearest = most + 1;
        std::vector<QString> found;
        const quint64 letters = LetterSet(w.stem);
        for (qsizetype n = w.stem.size() - most; n <= w.stem.size() + most; ++n) {
            const TermIndex::Lettered& same = index_->stemsOfLength(n);
            for (size_t i = 0; i < same.letters.size(); ++i) {
                if (std::popcount(letters ^ same.letters[i]) > 2 * most) {
                    continue;
                }
                const QString& stem = same.stems[qsizetype(i)];
                const int d = EditDistance(w.stem, stem, std::min(most, nearest));
                if (d < nearest) {
                    nearest = d;
                    found.clear();
                }
                if (d == nearest && d <= most) {
                    found.push_back(stem);
                }
            }
        }
        for (const QString& stem : found) {
            s.alternatives.push_back({stem, nearest == 1 ? kOneEdit : kTwoEdits});
        }
    }
    const int rows = std::max(index_->rowCount(), 1);
    int frequency = 0;
    for (const Slot::Alternative& a : s.alternatives) {
        frequency = std::max(frequency, index_->frequency(a.stem, TermField::Name));
        if (a.weight == 1.0) {
            break;  // the word itself says how rare it is
        }
    }
    s.rarity = rarity(rows, frequency);
    s.typed = w;
    return s;
}

std::vector<FindEngine::Variant> FindEngine::variantsOf(const FindQuery& q) const {
    std::vector<Variant> out(1);
    std::vector<QString> stems;  // of the query's own reading, by slot
    for (size_t i = 0; i < q.words.size(); ++i) {
        const bool typing = q.typingLastWord && i + 1 == q.words.size();
        out[0].parts.push_back(slotOf(q.words[i], typing, 1.0));
        stems.push_back(q.words[i].stem);
    }
    // A compound word the classifier does not use, read as its two halves where both are its
    // words ("грузоперевозки": "груз" and "перевозки"), a joining "о" or "е" left out.
    for (size_t i = 0; i < q.words.size() && out.size() < kMostVariants; ++i) {
        const FindWord& w = q.words[i];
        if (!out[0].parts[i].alternatives.empty() &&
            out[0].parts[i].alternatives[0].weight == 1.0) {
            continue;
        }
        int best = 0;
        std::pair<QString, QString> halves;
        for (qsizetype cut = kShortest; cut + kShortest <= w.form.size(); ++cut) {
            const QString second = FindStem(w.form.mid(cut));
            const int f2 = index_->frequency(second, TermField::Name);
            if (f2 == 0) {
                continue;
            }
            QString first = w.form.left(cut);
            for (int drop : {0, 1}) {
                if (drop && !(first.endsWith(u'о') || first.endsWith(u'е'))) {
                    continue;
                }
                const QString stem = FindStem(first.left(first.size() - drop));
                const int f1 = index_->frequency(stem, TermField::Name);
                if (stem.size() >= kShortest && std::min(f1, f2) > best) {
                    best = std::min(f1, f2);
                    halves = {stem, second};
                }
            }
        }
        if (best > 0) {
            Variant v = out[0];
            v.parts.erase(v.parts.begin() + qsizetype(i));
            for (const QString& half : {halves.first, halves.second}) {
                v.parts.push_back(slotOf({0, 0, QString(), half}, false, kCompound));
                v.parts.back().typed = {};
            }
            out.push_back(std::move(v));
        }
    }
    // The words people use read as the classifier's wording, and back; a word of neither
    // misspelt, read as the dictionary's word it is nearest to.
    for (size_t i = 0; i < stems.size(); ++i) {
        const FindWord& w = q.words[i];
        const bool known =
            !out[0].parts[i].alternatives.empty() && out[0].parts[i].alternatives[0].weight == 1.0;
        if (known || w.form.size() < kShortestMisspelt) {
            continue;
        }
        const QStringList& words = synonyms_->stems();
        if (std::any_of(words.begin(), words.end(),
                        [&](const QString& s) { return SameWord(s, w.stem); })) {
            continue;
        }
        const int most = w.form.size() >= kTwoEditsFrom ? 2 : 1;
        int nearest = most + 1;
        for (const QString& s : words) {
            if (const int d = EditDistance(w.stem, s, std::min(most, nearest)); d < nearest) {
                nearest = d;
                stems[i] = s;
            }
        }
    }
    for (const auto& group : synonyms_->groups()) {
        for (const Synonyms::Member& member : group) {
            std::vector<size_t> at;
            for (const QString& stem : member) {
                // The word being typed is not yet the word it looks like.
                const auto it = std::find_if(stems.begin(), stems.end(), [&](const QString& s) {
                    const bool typing = q.typingLastWord && &s == &stems.back();
                    return typing ? s == stem : SameWord(s, stem);
                });
                if (it == stems.end()) {
                    break;
                }
                at.push_back(size_t(it - stems.begin()));
            }
            if (at.size() != size_t(member.size())) {
                continue;
            }
            for (const Synonyms::Member& other : group) {
                if (&other == &member || out.size() >= kMostVariants) {
                    continue;
                }
                Variant v;
                for (size_t i = 0; i < out[0].parts.size(); ++i) {
                    if (std::find(at.begin(), at.end(), i) == at.end()) {
                        v.parts.push_back(out[0].parts[i]);
                    }
                }
                for (const QString& stem : other) {
                    v.parts.push_back(slotOf({0, 0, QString(), stem}, false, kSynonym));
                    v.parts.back().typed = {};
                }
                out.push_back(std::move(v));
            }
        }
    }
    return out;
}

const std::vector<std::pair<quint32, float>>& FindEngine::rowsOf(const Slot& slot, bool first,
                                                                 bool withDetails) {
    Scratch& s = *scratch_;
    // Readings share most of their words: each word's rows are read once a search.
    QString key =
        QString::number(slot.weight) + ' ' + QString::number(slot.rarity) + (first ? " h" : " -");
    for (const Slot::Alternative& a : slot.alternatives) {
        key += ' ' + a.stem + ':' + QString::number(a.weight);
    }
    if (const auto known = s.wordRows.constFind(key); known != s.wordRows.constEnd()) {
        return *known;
    }
    const quint32 slotStamp = ++s.stamp;
    s.slotRows.clear();
    for (const Slot::Alternative& a : slot.alternatives) {
        for (TermField f :
             {TermField::Name, TermField::Path, TermField::Note, TermField::Reference}) {
            if (f != TermField::Name && f != TermField::Path && !withDetails) {
                break;
            }
            if (index_->frequency(a.stem, f) == 0) {
                continue;
            }
            const double average = index_->averageWords(f);
            // A word standing in for the one typed tells as much as that one.
            const double base = slot.weight * a.weight * slot.rarity * fieldWeight(f);
            const bool head = first;
            for (const Posting& p : *index_->postings(a.stem, f)) {
                if (p.row >= s.slotBest.size()) {
                    continue;
                }
                const double norm = (kK1 + 1) / (1 + kK1 * (1 - kB + kB * p.words / average));
                double c = base * norm;
                if (p.head && f == TermField::Name) {
                    c *= head ? kHeadBonus : 1.0;
                } else if (p.head && f == TermField::Path) {
                    c *= kContinuedPath / kPathWeight;
                }
                if (s.slotStamp[p.row] != slotStamp) {
                    s.slotStamp[p.row] = slotStamp;
                    s.slotBest[p.row] = float(c);
                    s.slotRows.push_back(p.row);
                    s.level[p.row] = p.level;
                } else if (c > s.slotBest[p.row]) {
                    s.slotBest[p.row] = float(c);
                }
            }
        }
    }
    std::vector<std::pair<quint32, float>> rows;
    rows.reserve(s.slotRows.size());
    for (quint32 row : s.slotRows) {
        rows.emplace_back(row, s.slotBest[row]);
    }
    return *s.wordRows.insert(key, std::move(rows));
}

void FindEngine::score(const Variant& v, int variant, bool withDetails) {
    Scratch& s = *scratch_;
    double whole = 0;
    for (const Slot& slot : v.parts) {
        whole += slot.rarity;
    }
    if (whole <= 0) {
        return;
    }
    const quint32 variantStamp = ++s.stamp;
    s.variantRows.clear();
    for (size_t i = 0; i < v.parts.size(); ++i) {
        const Slot& slot = v.parts[i];
        const float covered = float(slot.rarity);
        const bool first = i == 0 && slot.weight == 1.0;
        for (const auto& [row, best] : rowsOf(slot, first, withDetails)) {
            if (s.variantStamp[row] != variantStamp) {
                s.variantStamp[row] = variantStamp;
                s.sum[row] = 0;
                s.covered[row] = 0;
                s.variantRows.push_back(row);
            }
            s.sum[row] += best;
            s.covered[row] += covered;
        }
    }
    for (quint32 row : s.variantRows) {
        // Readings of different words compare by how much of what they ask for a row says.
        const double share = s.covered[row] / whole;
        const float total = float(s.sum[row] / whole * share * share * levelFactor(s.level[row]));
        if (s.seen[row] != s.search) {
            s.seen[row] = s.search;
            s.best[row] = total;
            s.variant[row] = quint8(variant);
            s.rows.push_back(row);
        } else if (total > s.best[row]) {
            s.best[row] = total;
            s.variant[row] = quint8(variant);
        }
    }
}

void FindEngine::findWords(const FindQuery& q, bool withDetails, int limit, FindResults& results,
                           std::vector<FindMatch>& out) {
    const std::vector<Variant> variants = variantsOf(q);
    const bool anyLong = std::any_of(q.words.begin(), q.words.end(),
                                     [](const FindWord& w) { return w.form.size() >= kShortest; });
    if (!anyLong && variants.size() == 1) {
        results.tooShort = true;
        return;
    }
    Scratch& s = *scratch_;
    s.rows.clear();
    s.wordRows.clear();
    if (++s.search == 0) {  // the stamps wrapped: every row is unseen again
        std::fill(s.seen.begin(), s.seen.end(), 0);
        s.search = 1;
    }
    for (size_t v = 0; v < variants.size(); ++v) {
        score(variants[v], int(v), withDetails);
    }
    results.total = int(s.rows.size());
    const size_t reranked = std::min(s.rows.size(), size_t(std::max(limit, kMostReranked)));
    std::partial_sort(s.rows.begin(), s.rows.begin() + qsizetype(reranked), s.rows.end(),
                      [&s](quint32 a, quint32 b) {
                          return s.best[a] != s.best[b] ? s.best[a] > s.best[b] : a < b;
                      });
    QString sql = "SELECT K_O_D, INTERPRET, NUM_UR";
    for (const QString& d : detailFields_) {
        sql += ", " + d;
    }
    Statement read(db_, sql + " FROM " + table_ + " WHERE rowid = ?");
    for (size_t i = 0; i < reranked; ++i) {
        const quint32 row = s.rows[i];
        read.reset();
        read.bind(1, qint64(row));
        if (read.next()) {
            out.push_back(describe(read, row, variants[s.variant[row]], withDetails));
        }
    }
}

FindMatch FindEngine::describe(Statement& read, quint32 row, const Variant& v, bool withDetails) {
    FindMatch m;
    m.rank = FindMatch::Words;
    m.score = scratch_->best[row];
    m.code = read.text(0);
    m.name = read.text(1);
    m.level = int(read.integer(2));
    // Which of the query's words each word of a text stands for.
    auto matched = [&v](const std::vector<FindWord>& words, std::vector<int>& slotOf) {
        slotOf.assign(words.size(), -1);
        int count = 0;
        std::vector<bool> found(v.parts.size());
        for (size_t w = 0; w < words.size(); ++w) {
            for (size_t i = 0; i < v.parts.size() && slotOf[w] < 0; ++i) {
                for (const Slot::Alternative& a : v.parts[i].alternatives) {
                    if (words[w].stem == a.stem) {
                        slotOf[w] = int(i);
                        count += found[i] ? 0 : 1;
                        found[i] = true;
                        break;
                    }
                }
            }
        }
        return count;
    };
    const std::vector<FindWord> words = FindWords(m.name);
    std::vector<int> slotOf;
    const int inName = matched(words, slotOf);
    // A word of the same stem as one typed agrees with it best in the very form typed, then in
    // a form of the same kind: "сыры" answers "сыр", "сырые" hardly.
    std::vector<double> agreement(v.parts.size(), 0);
    int first = -1;
    int last = -1;
    for (size_t w = 0; w < words.size(); ++w) {
        if (slotOf[w] < 0) {
            continue;
        }
        m.spans.emplace_back(words[w].start, words[w].length);
        first = first < 0 ? int(w) : first;
        last = int(w);
        const size_t slot = size_t(slotOf[w]);
        const FindWord& typed = v.parts[slot].typed;
        double a = 1;
        if (!typed.form.isEmpty() && typed.stem == words[w].stem) {
            a = typed.form == words[w].form                           ? 1.0
                : AdjectiveEnding(typed) == AdjectiveEnding(words[w]) ? kSameKind
                                                                      : kOtherKind;
        }
        if (words[w].dependent && !typed.dependent) {
            a *= kDependent;
        }
        agreement[slot] = std::max(agreement[slot], a);
    }
    double bonus = 1;
    for (double a : agreement) {
        bonus *= a > 0 ? a : 1;
    }
    // The words found standing together ("бумага для печати", not "бумага ... печати").
    if (inName > 1 && last - first + 1 <= inName + 1) {
        bonus *= kCloseTogether;
    }
    m.score *= bonus;
    if (!withDetails || inName == int(v.parts.size())) {
        return m;
    }
    // The phrase of the notes saying most of what the name does not.
    int best = 0;
    auto consider = [&](const QString& phrase) {
        const std::vector<FindWord> pw = FindWords(phrase);
        std::vector<int> parts;
        const int count = matched(pw, parts);
        if (count > best) {
            best = count;
            m.phrase = phrase;
            m.phraseSpans.clear();
            for (size_t w = 0; w < pw.size(); ++w) {
                if (parts[w] >= 0) {
                    m.phraseSpans.emplace_back(pw[w].start, pw[w].length);
                }
            }
        }
    };
    QStringList notes;
    for (int d = 0; d < detailFields_.size(); ++d) {
        notes << read.text(3 + d);
    }
    for (const NotePhrase& p : DetailPhrases(detailFields_, notes)) {
        if (!p.excluded) {
            consider(p.text);
        }
    }
    for (const QString& phrase : index_->referencesTo(row)) {
        consider(phrase);
    }
    if (best <= inName) {
        m.phrase.clear();
        m.phraseSpans.clear();
    }
    return m;
}

QStringList FindDetailFields(Database& db, const QString& table) {
    const int index = ExactClassifierIndex(table);
    QStringList fields = index >= 0 ? WordIndexFields(index) : QStringList();
    fields.removeAll("INTERPRET");
    // The explanatory notes of a classifier whose context search does not read them.
    if (!fields.contains("NOTE")) {
        fields << "NOTE";
    }
    const QStringList columns = db.columnNames(table);
    fields.removeIf([&](const QString& f) { return !columns.contains(f); });
    return fields;
}

FindAncestry::FindAncestry(Database& db, const QString& table)
    : parent_(db, "SELECT REL_KOD FROM " + table + " WHERE K_O_D = ?"),
      named_(db, "SELECT K_O_D, INTERPRET, REL_KOD FROM " + table + " WHERE K_O_D = ?") {}

QStringList FindAncestry::of(const QString& code) {
    parent_.reset();
    parent_.bind(1, code);
    QString parent = parent_.next() ? parent_.text(0) : QString();
    if (const auto known = chains_.constFind(parent); known != chains_.constEnd()) {
        return *known;  // a sibling's
    }
    const QString first = parent;
    QStringList chain;
    // A cycle in a damaged table ends the walk.
    for (int depth = 0; !parent.trimmed().isEmpty() && depth < 64; ++depth) {
        named_.reset();
        named_.bind(1, parent);
        if (!named_.next()) {
            break;
        }
        chain.prepend(named_.text(0) + " " + named_.text(1));
        parent = named_.text(2);
    }
    chains_.insert(first, chain);
    return chain;
}

QStringList FindAncestors(Database& db, const QString& table, const QString& code) {
    return FindAncestry(db, table).of(code);
}
