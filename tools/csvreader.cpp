#include "csvreader.h"

CsvReader::CsvReader(QByteArray data) : data_(std::move(data)) {
    if (data_.startsWith("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    const qsizetype n = data_.size();
    if (pos_ >= n) {
        return false;
    }
    recordLine_ = line_;
    QByteArray field;
    bool quoted = false;      // inside quotes
    bool wasQuoted = false;   // current field started with a quote
    bool afterQuote = false;  // the closing quote was just read
    while (pos_ < n) {
        char c = data_[pos_++];
        if (quoted) {
            if (c == '"') {
                if (pos_ < n && data_[pos_] == '"') {
                    field += '"';
                    ++pos_;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n') {
                    ++line_;
                }
                field += c;
            }
            continue;
        }
        if (c == ',') {
            fields << QString::fromUtf8(field);
            field.clear();
            wasQuoted = afterQuote = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && pos_ < n && data_[pos_] == '\n') {
                ++pos_;
            }
            ++line_;
            fields << QString::fromUtf8(field);
            return true;
        }
        if (afterQuote) {
            throw CsvError{recordLine_, "text after a closing quote"};
        }
        if (c == '"') {
            if (!field.isEmpty() || wasQuoted) {
                throw CsvError{recordLine_, "a quote inside an unquoted field"};
            }
            quoted = wasQuoted = true;
            continue;
        }
        field += c;
    }
    if (quoted) {
        throw CsvError{recordLine_, "a quoted field is not closed"};
    }
    fields << QString::fromUtf8(field);
    return true;
}
