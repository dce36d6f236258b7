#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "classifiers.h"

class Database;

// The detail texts of a code as the description panel shows them, and the additional unit of
// measure of the two customs nomenclatures.
class Description {
  public:
    Description(Database& db, int classifierIndex, QString table);

    // One text per description row, for a record of the classifier table (all columns).
    QStringList texts(const QStringList& record) const;
    // The status bar text for a code of the given level: "Доп. ед. изм.: " and the unit, or
    // empty.
    QString extraUnit(const QString& code, int level) const;

    // The look-up key of an OK_P or OK_D code: the characters after its second blank, two for
    // an issue number and one for a category; empty when the code has fewer than two blanks.
    static QString lookUpKey(const QString& code, int length);
    // Leading and trailing blanks and control characters removed.
    static QString trimmed(const QString& text);

  private:
    QStringList lookUp(const QString& suffix, const QString& key) const;

    Database& db_;
    int index_;
    QString table_;
    QStringList lookUps_;  // suffixes of the look-up tables present
    std::optional<DescriptionLookUp> lookUp_;
};
