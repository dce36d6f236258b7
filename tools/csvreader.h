#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads RFC 4180 CSV (comma separator, quoted fields with doubled quotes, CR LF or LF between
// records, bare line breaks inside quoted fields) one record at a time.
class CsvReader {
  public:
    explicit CsvReader(QByteArray data);

    // False at the end of the data; throws CsvError on a malformed record.
    bool next(QStringList& fields);
    // Line (from 1) on which the record last returned began.
    int recordLine() const { return recordLine_; }

  private:
    QByteArray data_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int recordLine_ = 0;
};

struct CsvError {
    int line;
    QString reason;
};
