#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "reporttext.h"

// The spreadsheet output of a report: its table becomes a workbook of text-formatted cells.

// Writes the workbook into dir under a new name; returns its path, or an empty string and
// the reason in *error. widths[i] is the width of column i (missing ones keep the default).
QString WriteReportWorkbook(const QString& dir, const ReportTable& table,
                            const std::vector<double>& widths, QString* error = nullptr);

// The reports the program wrote into dir, newest first, beyond the newest keep are removed.
constexpr int kKeptWorkbooks = 20;
void PruneReportWorkbooks(const QString& dir, int keep = kKeptWorkbooks);

// Hands the workbook to the desktop's spreadsheet program. False when the desktop names no
// program for workbooks (xdg-mime) or no launcher starts; true does not prove the file opened.
bool OpenReportWorkbook(const QString& path);
