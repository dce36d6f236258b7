#include "reportdocument.h"

#include <algorithm>

#include "rtfwriter.h"

RtfPage ReportRtfPage(const ReportPageLayout& layout) {
    RtfPage page;
    if (layout.a3) {
        page.paperWidth = 16838;
        page.paperHeight = 23811;
    }
    page.landscape = layout.landscape;
    const int margin = qRound(layout.marginMm * 1440 / 25.4);
    page.marginLeft = page.marginRight = page.marginTop = page.marginBottom = margin;
    page.borders = layout.borders;
    page.pageNumbers = layout.pageNumbers;
    page.headerOnEveryPage = layout.headerOnEveryPage;
    return page;
}

QList<int> ReportDocumentWidths(const QStringList& widths, int pageTwips,
                                const QList<int>& minimums) {
    QList<qint64> parts;
    qint64 total = 0;
    for (const QString& w : widths) {
        parts << std::max(1, w.toInt());
        total += parts.last();
    }
    auto minimum = [&minimums](qsizetype i) { return i < minimums.size() ? minimums[i] : 0; };
    qint64 taken = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        taken += minimum(i);
    }
    const qint64 spare = std::max<qint64>(0, pageTwips - taken);
    QList<int> twips;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        twips << int(std::max<qint64>(1, minimum(i) + parts[i] * spare / total));
    }
    return twips;
}

// 10 pt text averages about 110 twips a character; the cell padding comes on both sides.
QList<int> LongestWordWidths(const std::vector<QStringList>& rows, int columns, int pageTwips) {
    constexpr int kCharTwips = 110;
    constexpr int kPaddingTwips = 2 * 108;
    constexpr qsizetype kShortCell = 16;
    QList<qsizetype> longest(columns, 0);
    for (const QStringList& row : rows) {
        for (int c = 0; c < columns && c < row.size(); ++c) {
            // A short cell (a code, a number) stays on one line; a longer one breaks at blanks.
            if (row[c].size() <= kShortCell) {
                longest[c] = std::max(longest[c], row[c].size());
                continue;
            }
            for (const QStringView word : QStringView(row[c]).split(u' ', Qt::SkipEmptyParts)) {
                longest[c] = std::max(longest[c], word.size());
            }
        }
    }
    QList<int> twips;
    for (qsizetype chars : longest) {
        twips << int(std::min<qint64>(pageTwips / 2, chars * kCharTwips)) + kPaddingTwips;
    }
    return twips;
}

QByteArray ReportDocument(const QString& title, const ReportTable& table, const QStringList& widths,
                          const ReportPageLayout& layout) {
    const RtfPage page = ReportRtfPage(layout);
    const int pageTwips = page.textWidth();
    const QStringList header = table.empty() ? QStringList() : table.front();
    const std::vector<QStringList> rows(table.begin() + (table.empty() ? 0 : 1), table.end());
    const int columns = int(widths.size());
    QList<int> minimums = LongestWordWidths(rows, columns, pageTwips);
    const QList<int> titles = LongestWordWidths({header}, columns, pageTwips);
    for (int c = 0; c < columns; ++c) {
        minimums[c] = std::max(minimums[c], titles[c]);
    }
    return WriteRtfTable(title, header, rows, ReportDocumentWidths(widths, pageTwips, minimums),
                         RtfWidthUnit::Twips, page);
}
