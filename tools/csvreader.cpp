#include "csvreader.h"

#include <QByteArrayView>
#include <QIODevice>
#include <algorithm>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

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

CsvReader::CsvReader(QIODevice& in) : in_(in) {
    // A byte order mark is checked text too: it is skipped whole or not at all.
    if (peek() == 0xEF && buffer_.startsWith("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
}

bool CsvReader::fill() {
    // What is parsed is already in the fields of the record being read.
    buffer_.remove(0, pos_);
    consumed_ += pos_;
    checked_ -= pos_;
    pos_ = 0;
    while (checked_ == 0) {
        if (consumed_ - recordStart_ > kMaxRecordBytes) {
            throw CsvError{recordLine_, QString("a record longer than %1 MB (a quote not closed?)")
                                            .arg(kMaxRecordBytes >> 20)};
        }
        if (atEnd_) {
            return false;
        }
        const qsizetype had = buffer_.size();
        buffer_.resize(had + kBlockBytes);
        const qint64 n = in_.read(buffer_.data() + had, kBlockBytes);
        if (n < 0) {
            throw CsvError{checkedLine_, "cannot read the file: " + in_.errorString()};
        }
        buffer_.resize(had + n);
        atEnd_ = n == 0;
        // The text is checked up to the last sequence that may still be cut by the block's end.
        qsizetype cut = buffer_.size();
        for (qsizetype i = cut - 1; !atEnd_ && i >= std::max<qsizetype>(0, cut - 4); --i) {
            const uchar b = uchar(buffer_[i]);
            if (b < 0x80) {
                break;
            }
            if (b >= 0xC0) {
                cut = i;
                break;
            }
        }
        const QByteArrayView text = QByteArrayView(buffer_).sliced(checked_, cut - checked_);
        if (!text.isValidUtf8()) {
            throw CsvError{checkedLine_ + firstInvalidLine(text) - 1, "not valid UTF-8 text"};
        }
        checkedLine_ += int(text.count('\n'));
        checked_ = cut;
    }
    return true;
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    recordLine_ = line_;
    recordStart_ = consumed_ + pos_;
    if (peek() < 0) {
        return false;
    }
    QByteArray field;
    bool quoted = false;      // inside quotes
    bool wasQuoted = false;   // current field started with a quote
    bool afterQuote = false;  // the closing quote was just read
    for (int c = peek(); c >= 0; c = peek()) {
        ++pos_;
        if (quoted) {
            if (c == '"') {
                if (peek() == '"') {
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
                field += char(c);
            }
            continue;
        }
        if (c == ',') {
            fields << decoder_.decode(field);
            field.clear();
            wasQuoted = afterQuote = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && peek() == '\n') {
                ++pos_;
            }
            ++line_;
            fields << decoder_.decode(field);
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
        field += char(c);
    }
    if (quoted) {
        throw CsvError{recordLine_, "a quoted field is not closed"};
    }
    fields << decoder_.decode(field);
    return true;
}
