#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text width of an A4 portrait page with the margins the RTF writer sets, in twips.
constexpr int kReportPageTwips = 11906 - 1134 - 851;

// Column widths in twips that share the page width in the proportions of widths (whole
// numbers as text; one that is not positive counts as 1).
QList<int> ReportDocumentWidths(const QStringList& widths);

// The report text (TAB-separated lines ending with CR LF, the header first) as an RTF
// document: the title, then a table whose first row is the header.
QByteArray ReportDocument(const QString& title, const QString& text, const QStringList& widths);
