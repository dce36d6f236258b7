#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A code list string: empty, or "(" + codes in single quotes separated by commas + ")",
// e.g. ('01','011'). Codes hold neither quotes nor commas, so a quoted code is never found
// inside a longer one.

// Removes one occurrence of code; false (and no change) when it is not there.
bool RemoveCodeFromList(QString& list, const QString& code);
// Appends code unless it is already there.
void AddCodeToList(QString& list, const QString& code);

// Strict reading of a code list string that came from outside (a file); false when malformed.
bool ParseCodeList(const QString& list, QStringList* codes = nullptr);
// The codes of a string the program built itself (well formed by construction).
QStringList CodesOf(const QString& list);
QSet<QString> CodeSetOf(const QString& list);

// The code list string of codes, in their order.
QString CodeListOf(const QStringList& codes);

// Builds a code list string code by code in linear time.
class CodeListBuilder {
  public:
    void add(const QString& code);
    QString finish();  // empty string when no code was added
    bool empty() const { return text_.isEmpty(); }

  private:
    QString text_;
};
