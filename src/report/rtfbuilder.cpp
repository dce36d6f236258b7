#include "rtfbuilder.h"

#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

namespace {

// Each table also costs a frame; counted as this many cells against kMaxTableCells.
constexpr qsizetype kTableCost = 100;
// A long table goes into the document as tables of this many rows one under another: a view
// lays out a table whole, but a run of tables only as far as it is scrolled, so a report of
// 65 000 rows shows at once instead of after minutes.
constexpr size_t kRowsPerPart = 200;
// A paragraph goes into the document in pieces of at most this many characters: laying out a
// paragraph of many format changes costs far more than its length (a hostile 1 MB paragraph
// took over a minute in a view), and no real paragraph comes near it.
constexpr qsizetype kLongestParagraph = 2000;
// And the document holds at most about this many paragraphs: each costs the document some
// microseconds, and a report of 65 534 rows needs a few hundred thousand.
constexpr int kMostParagraphs = 2'000'000;
// Likewise runs of one format (a cell of a report is one or two).
constexpr qsizetype kMostRuns = 2'000'000;

// Drops what QTextDocument reserves for itself (frame marks, object replacement) and control
// characters, and unpaired surrogates.
QString clean(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
        } else if (ch.isSurrogate() || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC ||
                   (u < 0x20 && u != '\t' && u != '\n')) {
            continue;
        } else {
            out += u == 0x2029 ? QChar('\n') : ch;
        }
    }
    return out;
}

}  // namespace

void RtfBuilder::appendRun(Runs& runs, const QString& text, const RtfCharProps& props) {
    // Beyond what any real document holds, format changes are ignored: each run costs the
    // document some microseconds.
    if (!runs.empty() && (runs.back().props == props || runsMade_ >= kMostRuns)) {
        runs.back().text += text;
    } else {
        runs.push_back({text, props});
        ++runsMade_;
    }
}

void RtfBuilder::text(const QString& text, const RtfCharProps& props, bool inTable) {
    if (inTable) {
        appendRun(cell_, text, props);
        return;
    }
    const bool pendingTable = !rows_.empty() || !row_.empty() || !cell_.empty();
    if (pendingTable && text.trimmed().isEmpty() && text != "\n") {
        return;  // blanks between rows do not end a table
    }
    flushTable();
    appendRun(mainRuns_, text, props);
}

void RtfBuilder::cellRightEdge(int twips) {
    if (rowEdges_.size() < kMaxColumns) {
        rowEdges_ << twips;
    }
}

void RtfBuilder::finish() {
    flushTable();
    writeRuns(cursor_, mainRuns_);
}

qsizetype RtfBuilder::pendingText() const {
    qsizetype n = 0;
    for (const Run& run : mainRuns_) {
        n += run.text.size();
    }
    return n;
}

void RtfBuilder::endCell() {
    if (row_.size() < kMaxColumns) {
        row_.push_back(std::move(cell_));
    }
    cell_.clear();
}

void RtfBuilder::endRow() {
    if (!cell_.empty()) {
        endCell();
    }
    if (row_.empty()) {
        return;
    }
    const qsizetype columns = std::max<qsizetype>(tableColumns_, row_.size());
    const qsizetype tableCost = partsInTable_ == 0 ? kTableCost : 0;
    if (cellsWritten_ + tableCost + qsizetype(rows_.size() + 1) * columns <= kMaxTableCells) {
        if (rows_.empty() && partsInTable_ == 0) {
            tableEdges_ = rowEdges_;
        }
        tableColumns_ = columns;
        rows_.push_back(std::move(row_));
    }
    row_.clear();
    // Written a part at a time as it fills, so that a document on view grows as it is read.
    if (rows_.size() == kRowsPerPart) {
        writeTablePart();
    }
}

void RtfBuilder::flushTable() {
    endRow();
    if (!rows_.empty()) {
        writeTablePart();
    }
    tableEdges_.clear();
    tableColumns_ = 0;
    partsInTable_ = 0;
}

void RtfBuilder::writeTablePart() {
    const int columns = static_cast<int>(tableColumns_);
    if (partsInTable_ == 0) {
        writeRuns(cursor_, mainRuns_);
        cellsWritten_ += kTableCost;
    } else {
        // The paragraph between two parts as low as it can be.
        cursor_.movePosition(QTextCursor::End);
        QTextBlockFormat seam;
        seam.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor_.setBlockFormat(seam);
    }
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(3);
    tableFormat.setMargin(0);
    if (tableEdges_.size() == columns) {
        QList<QTextLength> widths;
        long long left = 0;  // edges may be anything; their difference must not overflow
        for (int edge : tableEdges_) {
            // Twips to pixels at 96 dpi.
            widths << QTextLength(QTextLength::FixedLength,
                                  std::clamp(edge - left, 15LL, 150000LL) / 15.0);
            left = edge;
        }
        tableFormat.setColumnWidthConstraints(widths);
    }
    QTextTable* table = cursor_.insertTable(static_cast<int>(rows_.size()), columns, tableFormat);
    for (size_t r = 0; r < rows_.size(); ++r) {
        for (size_t c = 0; c < rows_[r].size(); ++c) {
            QTextCursor cell =
                table->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition();
            writeRuns(cell, rows_[r][c]);
        }
    }
    cellsWritten_ += qsizetype(rows_.size()) * columns;
    rows_.clear();
    ++partsInTable_;
    cursor_.movePosition(QTextCursor::End);
}

QTextCharFormat RtfBuilder::format(const RtfCharProps& props) {
    if (haveFormat_ && props == formatProps_) {
        return format_;
    }
    QTextCharFormat f;
    f.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(props.italic);
    f.setFontUnderline(props.underline);
    f.setFontStrikeOut(props.strike);
    f.setFontPointSize(props.halfPoints / 2.0);
    const auto font = fonts.constFind(props.font);
    if (font != fonts.cend() && !font->name.isEmpty()) {
        f.setFontFamilies({font->name});
    }
    if (props.color > 0 && props.color < colors.size() && colors[props.color].isValid()) {
        f.setForeground(colors[props.color]);
    }
    haveFormat_ = true;
    formatProps_ = props;
    format_ = f;
    return f;
}

void RtfBuilder::writeRuns(QTextCursor& cursor, Runs& runs) {
    qsizetype length = cursor.positionInBlock();  // of the paragraph being written
    for (const Run& run : runs) {
        QString text = clean(run.text);
        const QTextCharFormat f = format(run.props);
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype room = std::max<qsizetype>(0, kLongestParagraph - length);
            // Only as far as the paragraph may reach: a long text is looked at once, not again
            // for every piece.
            const qsizetype rest = text.size() - from;
            const qsizetype lineEnd =
                QStringView(text).mid(from, std::min(rest, room + 1)).indexOf('\n');
            if (lineEnd >= 0 && cursor.document()->blockCount() >= kMostParagraphs) {
                // Beyond what any real document holds, paragraph ends join the text as blanks.
                text = text.mid(from).replace('\n', ' ');
                from = 0;
                continue;
            }
            if (lineEnd >= 0) {
                cursor.insertText(text.mid(from, lineEnd + 1), f);
                from += lineEnd + 1;
                length = 0;
            } else if (rest > room) {
                // A paragraph no real document has: cut, so that no layout holds it whole.
                if (room > 0 && text[from + room - 1].isHighSurrogate()) {
                    --room;
                }
                cursor.insertText(text.mid(from, room), f);
                cursor.insertBlock();
                from += room;
                length = 0;
            } else {
                cursor.insertText(text.mid(from), f);
                length += rest;
                from = text.size();
            }
        }
    }
    runs.clear();
}
