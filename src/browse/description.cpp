/*
 * Builds the texts the description panel shows for a code. Classifiers with a look-up descriptor
 * take them from rows of companion tables whose keys come from the code. The others take them from
 * chosen columns of the code's own record. The constructor notes which companion tables exist, so
 * `lookUp` and `extraUnit` return empty for a missing table instead of querying it.
 */
#include "description.h"

#include "classifiers.h"
#include "database.h"

Description::Description(Database& db, int classifierIndex, QString table)
    : db_(db),
      index_(classifierIndex),
      table_(std::move(table)),
      lookUp_(DescriptionLookUpOf(classifierIndex)) {
    // A classifier imported without its look-ups has no such tables: nothing to look up.
    for (const char* suffix : {"_ETKC", "_KT", "_OKZ", "_UNIT"}) {
        if (db_.hasTable(table_ + suffix)) {
            lookUps_ << suffix;
        }
    }
}

// Trims from both ends only, so blanks inside the text stay: "\t ab c \x01" gives "ab c", and an
// all-blank text gives an empty string.
QString Description::trimmed(const QString& text) {
    auto blank = [](QChar c) {
        return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
    };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && blank(text[b])) {
        ++b;
    }
    while (e > b && blank(text[e - 1])) {
        --e;
    }
    return text.mid(b, e - b);
}

// The key is taken after the second blank, up to length characters: "12 34 5678" with length 2
// gives "56", and with length 1 gives "5".
QString Description::lookUpKey(const QString& code, int length) {
    const qsizetype first = code.indexOf(' ');
    if (first < 0) {
        return {};
    }
    const qsizetype second = code.indexOf(' ', first + 1);
    if (second < 0) {
        return {};
    }
    return code.mid(second + 1, length);
}

// Only the first matching row is read, all its columns in order. With no row or no table the list
// is empty, so callers' value() calls yield empty strings.
QStringList Description::lookUp(const QString& suffix, const QString& key) const {
    if (!lookUps_.contains(suffix)) {
        return {};
    }
    Statement q(db_, "SELECT * FROM " + table_ + suffix + " WHERE " + lookUp_->keyColumn + " = ?");
    q.bind(1, key);
    QStringList values;
    if (q.next()) {
        for (int c = 0; c < q.columnCount(); ++c) {
            values << q.text(c);
        }
    }
    return values;
}

QStringList Description::texts(const QStringList& record) const {
    QStringList out;
    const ClassifierDescriptor& d = Classifier(index_);
    if (lookUp_) {
        const QString code = record.value(0);
        const QStringList first = lookUp(lookUp_->firstSuffix, lookUpKey(code, lookUp_->keyLength));
        const QStringList okz = lookUp("_OKZ", code);
        // A look-up classifier gets exactly two texts: column 1 of its first table's row, and OKZ
        // columns 1 and 2 joined by " - " (the dash appears even when both are empty).
        out << first.value(1) << okz.value(1) + " - " + okz.value(2);
        return out;
    }
    for (const DetailRow& row : d.detailRows) {
        // row.column counts from 1, so column 1 is record.value(0); a missing column reads as
        // empty.
        const QString text = record.value(row.column - 1);
        out << (row.trimmed ? trimmed(text) : text);
    }
    return out;
}

// A unitLevel of 0 means the classifier has no additional unit. Otherwise only codes of exactly
// that level are looked up, and column 1 of the unit row is shown.
QString Description::extraUnit(const QString& code, int level) const {
    const int unitLevel = ExtraUnitLevel(index_);
    if (unitLevel == 0 || level != unitLevel || !lookUps_.contains("_UNIT")) {
        return {};
    }
    Statement q(db_, "SELECT * FROM " + table_ + "_UNIT \nWHERE K_O_D = ?");
    q.bind(1, code);
    return q.next() ? "Доп. ед. изм.: " + q.text(1) : QString();
}
