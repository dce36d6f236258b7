#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The text width of an A4 portrait page with the margins the RTF writer sets, in twips.
constexpr int kReportPageTwips = 11906 - 1134 - 851;

// Column widths in twips: each column at least as wide as minimums says (none: no minimum),
// and what is left of the page shared in the proportions of widths (whole numbers as text;
// one that is not positive counts as 1). Minimums that take more than the page widen the
// table past it rather than break words.
QList<int> ReportDocumentWidths(const QStringList& widths, const QList<int>& minimums = {});

// The width in twips the longest word of each column needs in the table's font; a short cell
// counts as one word.
QList<int> LongestWordWidths(const std::vector<QStringList>& rows, int columns);

// The report text (TAB-separated lines ending with CR LF, the header first) as an RTF
// document: the title, then a table whose first row is the header.
QByteArray ReportDocument(const QString& title, const QString& text, const QStringList& widths);
