#include "csvreader.h"

#include <QByteArrayView>

namespace {

// Line (from 1) of the first invalid sequence in text, which is known to be invalid. No UTF-8
// sequence holds a line feed byte, so the text is valid exactly when each of its lines is.
int firstInvalidLine(QByteArrayView text) {
    int line = 1;
    for (;;) {
        const qsizetype end = text.indexOf('\n');
        if (end < 0 || !text.first(end).isValidUtf8()) {
            return line;
        }
        text = text.sliced(end + 1);
        ++line;
    }
}

}  // namespace

CsvReader::CsvReader(QByteArray data) : data_(std::move(data)) {
    if (data_.startsWith("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
    const QByteArrayView text = QByteArrayView(data_).sliced(pos_);
    if (!text.isValidUtf8()) {
        throw CsvError{firstInvalidLine(text), "not valid UTF-8 text"};
    }
}

QString CsvReader::decode(const QByteArray& field) {
    return decoder_.decode(field);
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
            fields << decode(field);
            field.clear();
            wasQuoted = afterQuote = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && pos_ < n && data_[pos_] == '\n') {
                ++pos_;
            }
            ++line_;
            fields << decode(field);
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
    fields << decode(field);
    return true;
}
