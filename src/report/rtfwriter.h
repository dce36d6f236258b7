#pragma once

// Writes a report table as an RTF document that word processors open with a real table.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

enum class RtfWidthUnit { Pixels, Twips };

// The page the document is laid out on, in twips, and how its table is drawn.
struct RtfPage {
    int paperWidth = 11906;  // A4, as it stands upright
    int paperHeight = 16838;
    bool landscape = false;  // the paper turned on its side
    int marginLeft = 1134;
    int marginRight = 851;
    int marginTop = 1134;
    int marginBottom = 1134;
    bool borders = true;
    bool pageNumbers = false;        // centred in the footer
    bool headerOnEveryPage = false;  // the table's first row repeats at the top of every page

    // The width between the margins across the page as it lies.
    int textWidth() const;
};

// A title paragraph (left out when empty), then a table: the header row in bold and one row
// per record. Column i is columnWidths[i] wide (a default width where missing or not
// positive). Every non-ASCII character goes out as \uN with its windows-1251 byte (or '?') as
// the fallback; a TAB, CR or LF inside a value becomes a blank.
QByteArray WriteRtfTable(const QString& title, const QStringList& header,
                         const std::vector<QStringList>& rows, const QList<int>& columnWidths,
                         RtfWidthUnit unit = RtfWidthUnit::Pixels, const RtfPage& page = {});

// The RTF form of text: specials escaped, non-ASCII as \uN? escapes.
QByteArray RtfEscape(const QString& text);
