#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class QIODevice;

// Reads RFC 4180 CSV (comma separator, quoted fields with doubled quotes, CR LF or LF between
// records, bare line breaks inside quoted fields) one record at a time, from a device read a
// block at a time: memory stays bounded by the longest record, whatever the size of the file.
// The text must be UTF-8; a leading byte order mark is skipped.
class CsvReader {
  public:
    // The device stays open while the reader is used.
    explicit CsvReader(QIODevice& in);

    // False at the end of the data; throws CsvError on a malformed record, on a record longer
    // than kMaxRecordBytes, on a read error, and naming the line of the first byte sequence that
    // is not UTF-8 (found as the reading reaches it).
    bool next(QStringList& fields);
    // Line (from 1) on which the record last returned began.
    int recordLine() const { return recordLine_; }

    static constexpr qsizetype kMaxRecordBytes = 16 << 20;

  private:
    // Reads the next block and checks its text; false when nothing more is left to parse.
    bool fill();
    // The next byte of the checked text, or -1 at the end of the data.
    int peek() { return pos_ < checked_ || fill() ? uchar(buffer_[pos_]) : -1; }

    QIODevice& in_;
    QByteArray buffer_;
    qsizetype pos_ = 0;      // next byte to parse
    qsizetype checked_ = 0;  // end of the bytes known to be UTF-8
    qint64 consumed_ = 0;    // bytes of the file dropped before buffer_
    qint64 recordStart_ = 0;
    int checkedLine_ = 1;  // line at checked_, counting line feeds
    int line_ = 1;
    int recordLine_ = 0;
    bool atEnd_ = false;
    // A U+FEFF at the start of a field is data, not a byte order mark, so it is kept.
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom};
};

struct CsvError {
    int line;
    QString reason;
};
