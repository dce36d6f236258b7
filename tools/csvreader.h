#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Reads RFC 4180 CSV (comma separator, quoted fields with doubled quotes, CR LF or LF between
// records, bare line breaks inside quoted fields) one record at a time. The text must be UTF-8;
// a leading byte order mark is skipped.
class CsvReader {
  public:
    // Throws CsvError naming the line of the first byte sequence that is not UTF-8.
    explicit CsvReader(QByteArray data);

    // False at the end of the data; throws CsvError on a malformed record.
    bool next(QStringList& fields);
    // Line (from 1) on which the record last returned began.
    int recordLine() const { return recordLine_; }

  private:
    QString decode(const QByteArray& field);

    QByteArray data_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int recordLine_ = 0;
    // A U+FEFF at the start of a field is data, not a byte order mark, so it is kept.
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom};
};

struct CsvError {
    int line;
    QString reason;
};
