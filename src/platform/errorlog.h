#pragma once

#include <QDateTime>
#include <QString>

// The system's short date and long time, as the catalogue and the error log write them.
QString ShortDate(const QDateTime& when);
QString LongTime(const QDateTime& when);

// Appends a failure to the error log: the date and time in the system's short date and long
// time format, then the message, each line ended by CR LF. Never throws; false when the log
// cannot be written.
bool AppendErrorLog(const QString& fileName, const QString& message,
                    const QDateTime& when = QDateTime::currentDateTime());
