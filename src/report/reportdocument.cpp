#include "reportdocument.h"

#include <algorithm>

#include "rtfwriter.h"
#include "xlsxreport.h"

QList<int> ReportDocumentWidths(const QStringList& widths) {
    QList<qint64> parts;
    qint64 total = 0;
    for (const QString& w : widths) {
        parts << std::max(1, w.toInt());
        total += parts.last();
    }
    QList<int> twips;
    for (qint64 part : parts) {
        twips << int(std::max<qint64>(1, part * kReportPageTwips / total));
    }
    return twips;
}

QByteArray ReportDocument(const QString& title, const QString& text, const QStringList& widths) {
    std::vector<QStringList> rows = ReportCells(text);
    const QStringList header = rows.empty() ? QStringList() : rows.front();
    if (!rows.empty()) {
        rows.erase(rows.begin());
    }
    return WriteRtfTable(title, header, rows, ReportDocumentWidths(widths), RtfWidthUnit::Twips);
}
