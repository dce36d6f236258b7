#include "rtfwriter.h"

#include <QStringEncoder>
#include <algorithm>

namespace {

constexpr int kTwipsPerPixel = 15;  // at 96 dpi
constexpr int kDefaultWidthTwips = 2000;
constexpr int kCellPadding = 108;  // \trgaph: half the space between cells

// The byte a reader without Unicode shows instead of the \u character.
char fallbackByte(QChar ch) {
    static QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    if (ch.isSurrogate() || !encoder.isValid()) {
        return '?';
    }
    const QByteArray bytes = encoder.encode(QString(ch));
    return bytes.size() == 1 && !encoder.hasError() ? bytes[0] : '?';
}

void appendFallback(QByteArray& out, char byte) {
    const auto u = static_cast<unsigned char>(byte);
    if (u < 0x80) {
        out += byte;
        return;
    }
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[u >> 4];
    out += digits[u & 0xF];
}

void appendRow(QByteArray& out, const QStringList& cells, const QList<int>& rightEdges,
               const RtfPage& page, bool header) {
    out += "\\trowd\\trgaph" + QByteArray::number(kCellPadding) + "\\trleft0";
    if (header && page.headerOnEveryPage) {
        out += "\\trhdr";
    }
    for (int edge : rightEdges) {
        if (page.borders) {
            out +=
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        }
        out += "\\cellx" + QByteArray::number(edge);
    }
    out += "\n\\pard\\intbl\\plain\\f0\\fs20";
    if (header) {
        out += "\\b";
    }
    for (qsizetype i = 0; i < rightEdges.size(); ++i) {
        out += ' ';
        out += RtfEscape(i < cells.size() ? cells[i] : QString());
        out += "\\cell";
    }
    out += "\\row\n";
}

}  // namespace

int RtfPage::textWidth() const {
    return (landscape ? paperHeight : paperWidth) - marginLeft - marginRight;
}

QByteArray RtfEscape(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\t' || u == '\n' || u == '\r') {
            out += ' ';
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            out += ' ';
        } else {
            // \u takes a signed 16-bit number; the space ends the number, not a character.
            out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(u)));
            appendFallback(out, fallbackByte(ch));
        }
    }
    return out;
}

QByteArray WriteRtfTable(const QString& title, const QStringList& header,
                         const std::vector<QStringList>& rows, const QList<int>& columnWidths,
                         RtfWidthUnit unit, const RtfPage& page) {
    qsizetype columns = header.size();
    for (const QStringList& row : rows) {
        columns = std::max(columns, row.size());
    }
    QList<int> rightEdges;
    int edge = 0;
    for (qsizetype i = 0; i < columns; ++i) {
        int width = i < columnWidths.size() ? columnWidths[i] : 0;
        if (width > 0 && unit == RtfWidthUnit::Pixels) {
            width = std::min(width, 100000) * kTwipsPerPixel;
        }
        edge += width > 0 ? std::min(width, 1000000) : kDefaultWidthTwips;
        rightEdges << edge;
    }

    auto number = [](int n) { return QByteArray::number(n); };
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n";
    // A turned page gives its sizes as it lies.
    out += "\\paperw" + number(page.landscape ? page.paperHeight : page.paperWidth) + "\\paperh" +
           number(page.landscape ? page.paperWidth : page.paperHeight) + "\\margl" +
           number(page.marginLeft) + "\\margr" + number(page.marginRight) + "\\margt" +
           number(page.marginTop) + "\\margb" + number(page.marginBottom);
    if (page.landscape) {
        out += "\\landscape";
    }
    out += '\n';
    if (page.pageNumbers) {
        out += "{\\footer\\pard\\qc\\plain\\f0\\fs20 \\chpgn\\par}\n";
    }
    if (!title.isEmpty()) {
        out += "\\pard\\plain\\f0\\fs28\\b " + RtfEscape(title) + "\\par\n";
        out += "\\pard\\plain\\f0\\fs20\\par\n";
    }
    if (columns > 0) {
        appendRow(out, header, rightEdges, page, true);
        for (const QStringList& row : rows) {
            appendRow(out, row, rightEdges, page, false);
        }
    }
    out += "\\pard\\plain\\f0\\fs20\\par\n}";
    return out;
}
