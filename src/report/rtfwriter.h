#pragma once

// Writes a report table as an RTF document that word processors open with a real table.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

enum class RtfWidthUnit { Pixels, Twips };

// A title paragraph (left out when empty), then a table: the header row in bold and one row
// per record. Column i is columnWidths[i] wide (a default width where missing or not
// positive). Every non-ASCII character goes out as \uN with its windows-1251 byte (or '?') as
// the fallback; a TAB, CR or LF inside a value becomes a blank.
QByteArray WriteRtfTable(const QString& title, const QStringList& header,
                         const std::vector<QStringList>& rows, const QList<int>& columnWidths,
                         RtfWidthUnit unit = RtfWidthUnit::Pixels);

// The RTF form of text: specials escaped, non-ASCII as \uN? escapes.
QByteArray RtfEscape(const QString& text);
