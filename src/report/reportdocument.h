#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "reporttext.h"
#include "rtfwriter.h"

// The page layout group of the report window.
struct ReportPageLayout {
    bool a3 = false;  // else A4
    bool landscape = false;
    int marginMm = 10;  // on every side
    bool borders = true;
    bool pageNumbers = true;
    bool headerOnEveryPage = false;
};
RtfPage ReportRtfPage(const ReportPageLayout& layout);

// Column widths in twips: each column at least as wide as minimums says (none: no minimum),
// and what is left of the page's text width shared in the proportions of widths (whole
// numbers as text; one that is not positive counts as 1). Minimums that take more than the
// page widen the table past it rather than break words.
QList<int> ReportDocumentWidths(const QStringList& widths, int pageTwips,
                                const QList<int>& minimums = {});

// The width in twips the longest word of each column needs in the table's font, at most half
// the page; a short cell counts as one word.
QList<int> LongestWordWidths(const std::vector<QStringList>& rows, int columns, int pageTwips);

// The report table (the header first) as an RTF document on the given page: the title, then a
// table whose first row is the header.
QByteArray ReportDocument(const QString& title, const ReportTable& table, const QStringList& widths,
                          const ReportPageLayout& layout = {});
