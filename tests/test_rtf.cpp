// The RTF writer and reader: round trip of a report table, reader snippets, damaged and
// hostile input.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "rtfreader.h"
#include "rtfwriter.h"

namespace {

QTextTable* firstTable(QTextDocument& doc) {
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

QString cellText(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QString readText(const QByteArray& rtf) {
    QTextDocument doc;
    QString error;
    EXPECT_TRUE(ReadRtf(rtf, doc, &error)) << error.toStdString();
    // Block by block: toPlainText() would turn no-break spaces and line breaks into others.
    QStringList blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        blocks << block.text();
    }
    return blocks.join('\n');
}

// The character format at the first occurrence of text.
QTextCharFormat formatOf(QTextDocument& doc, const QString& text) {
    QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(&doc);
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

TEST(RtfWriter, TableReadsBack) {
    const QStringList header = {"Код", "Наименование", "Note {x}"};
    const std::vector<QStringList> rows = {
        {"01 1111", "Пшеница\tтвёрдая", "a\\b"},
        {"01 1112", "Рожь\nозимая\r\nи яровая", "€ 𝄞"},
        {"01 1113"},
    };
    const QByteArray rtf = WriteRtfTable("Отчет: список", header, rows, {60, 300, 80});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.contains("\\cellx900"));  // 60 px
    for (char byte : rtf) {
        EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    }

    QTextDocument doc;
    QString error;
    ASSERT_TRUE(ReadRtf(rtf, doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.firstBlock().text(), "Отчет: список");
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 4);
    ASSERT_EQ(table->columns(), 3);
    const std::vector<QStringList> expected = {
        header,
        {"01 1111", "Пшеница твёрдая", "a\\b"},
        {"01 1112", "Рожь озимая  и яровая", "€ 𝄞"},
        {"01 1113", "", ""},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(cellText(table, r, c), expected[r][c]) << r << ',' << c;
        }
    }
    QTextCursor headerCell = table->cellAt(0, 1).firstCursorPosition();
    headerCell.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(headerCell.charFormat().fontWeight(), QFont::Bold);
    QTextCursor bodyCell = table->cellAt(1, 1).firstCursorPosition();
    bodyCell.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(bodyCell.charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(bodyCell.charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
}

// A long table reads as tables of a few hundred rows one under another, every row kept in
// order with its columns, so that a view lays out only what it shows.
TEST(RtfWriter, LongTableReadsBackInParts) {
    std::vector<QStringList> rows;
    for (int n = 0; n < 450; ++n) {
        rows.push_back({QString::number(n), "имя " + QString::number(n)});
    }
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(WriteRtfTable("", {"Код", "Имя"}, rows, {60, 300}), doc));
    QStringList codes;
    int parts = 0;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->columns(), 2);
        ++parts;
        for (int r = 0; r < table->rows(); ++r) {
            codes << cellText(table, r, 0);
            EXPECT_EQ(cellText(table, r, 1), r == 0 && parts == 1 ? "Имя" : "имя " + codes.last());
        }
    }
    EXPECT_GT(parts, 1);
    ASSERT_EQ(codes.size(), 451);
    for (int n = 0; n < 450; ++n) {
        EXPECT_EQ(codes[n + 1], QString::number(n));
    }
}

// A paragraph far longer than any real one (a hostile file of format changes) is read in
// pieces, every character kept in order, so that showing it never lays out the whole of it.
TEST(RtfReader, AHugeParagraphIsCutIntoPieces) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    QString expected;
    for (int i = 0; i < 3000; ++i) {
        rtf += i % 2 ? "{\\b ab}" : "{\\i cd}";
        expected += i % 2 ? "ab" : "cd";
    }
    rtf += "\\par end}";
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    EXPECT_GT(doc.blockCount(), 3);
    int longest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        longest = std::max(longest, b.length());
    }
    EXPECT_LE(longest, 2001);
    EXPECT_EQ(doc.toPlainText().remove('\n'), expected + "end");
}

TEST(RtfWriter, FallbackIsTheCp1251Byte) {
    EXPECT_EQ(RtfEscape("Яа€∑"), "\\u1071\\'df\\u1072\\'e0\\u8364\\'88\\u8721?");
    EXPECT_EQ(RtfEscape(QString(QChar(0xF000))), "\\u-4096?");
    EXPECT_EQ(WriteRtfTable("", {"a"}, {}, {100}, RtfWidthUnit::Twips).count("\\cellx100"), 1);
}

TEST(RtfReader, Snippets) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"{\\rtf1\\ansi \\'e9t\\'e9}", "été"},  // 1252 without \ansicpg
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Times;}}\\f1 \\'df\\f0 \\'df}", "Яß"},
        {"{\\rtf1\\uc1 \\u1071?\\u1103\\'ff!}", "Яя!"},
        {"{\\rtf1\\uc0 \\u1071?}", "Я?"},
        {"{\\rtf1\\uc2 \\u1071??x{\\uc0\\u1103}y}", "Яxяy"},
        {"{\\rtf1 \\u-10179?\\u-8694?}", "😊"},
        {"{\\rtf1 a{\\*\\unknown skipped {nested}}b}", "ab"},
        {"{\\rtf1 a{\\info{\\title T}}{\\pict 0102}b\\~c}", "ab\u00A0c"},
        {"{\\rtf1 one\\par two\\line three\\tab four}", "one\ntwo\u2028three\tfour"},
        {"{\\rtf1 \\{x\\}\\\\ \\emdash\\bullet}", "{x}\\ \u2014\u2022"},
        {"{\\rtf1 x\\bin3 }}}y}", "xy"},
        {"{\\rtf1 a{\\v hidden}b}after", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readText(c.rtf), c.text) << c.rtf;
    }
}

TEST(RtfReader, CharacterFormats) {
    QTextDocument doc;
    ASSERT_TRUE(
        ReadRtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\fs20 n{\\b b{\\i bi}b2}"
                "n2\\ul u\\ulnone x\\strike s\\plain p\\cf1 r}",
                doc, nullptr));
    struct Case {
        QString text;
        bool bold, italic, underline, strike;
        double points;
    };
    const Case cases[] = {
        {"n", false, false, false, false, 10}, {"bi", true, true, false, false, 10},
        {"b2", true, false, false, false, 10}, {"n2", false, false, false, false, 10},
        {"u", false, false, true, false, 10},  {"x", false, false, false, false, 10},
        {"s", false, false, false, true, 10},  {"p", false, false, false, false, 12},
    };
    for (const Case& c : cases) {
        const QTextCharFormat f = formatOf(doc, c.text);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.text.toStdString();
        EXPECT_EQ(f.fontItalic(), c.italic) << c.text.toStdString();
        EXPECT_EQ(f.fontUnderline(), c.underline) << c.text.toStdString();
        EXPECT_EQ(f.fontStrikeOut(), c.strike) << c.text.toStdString();
        EXPECT_EQ(f.fontPointSize(), c.points) << c.text.toStdString();
    }
    EXPECT_EQ(formatOf(doc, "r").foreground().color(), QColor(255, 0, 0));
}

TEST(RtfReader, HandWrittenTable) {
    QTextDocument doc;
    ASSERT_TRUE(
        ReadRtf("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx3000\n"
                "\\pard\\intbl a\\cell b\\par c\\cell\\row\n"
                "\\trowd\\cellx1000\\cellx3000\\pard\\intbl d\\cell\\row\n"
                "\\pard after\\par}",
                doc, nullptr));
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(table, 0, 1), "b\u2029c");
    EXPECT_EQ(cellText(table, 1, 0), "d");
    EXPECT_EQ(cellText(table, 1, 1), "");
    const auto widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 2000 / 15.0);
    EXPECT_TRUE(doc.toPlainText().startsWith("before\n"));
    EXPECT_TRUE(doc.toPlainText().contains("after"));
}

// The paper a document names, as it lies, with its margins; none when it names none.
TEST(RtfReader, ThePaperOfTheDocument) {
    RtfPage a3;  // on its side
    a3.paperWidth = 16838;
    a3.paperHeight = 23811;
    a3.landscape = true;
    a3.marginLeft = 567;
    a3.marginRight = 1134;
    a3.marginTop = 284;
    a3.marginBottom = 851;
    const struct {
        const char* name;
        QByteArray rtf;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        QMarginsF margins;  // in twips
    } cases[] = {
        {"A4", WriteRtfTable("", {"a"}, {}, {}), QPageSize::A4, QPageLayout::Portrait,
         QMarginsF(1134, 1134, 851, 1134)},
        {"A3 on its side", WriteRtfTable("", {"a"}, {}, {}, RtfWidthUnit::Pixels, a3),
         QPageSize::A3, QPageLayout::Landscape, QMarginsF(567, 284, 1134, 851)},
        {"wider than high", "{\\rtf1\\paperw16838\\paperh11906 a}", QPageSize::A4,
         QPageLayout::Landscape, QMarginsF()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QPageLayout page;
        ASSERT_TRUE(ReadRtf(c.rtf, doc, nullptr, &page));
        ASSERT_TRUE(page.isValid());
        EXPECT_EQ(page.pageSize().id(), c.paper);
        EXPECT_EQ(page.orientation(), c.orientation);
        const QMarginsF margins = page.margins(QPageLayout::Point) * 20;
        EXPECT_NEAR(margins.left(), c.margins.left(), 1);
        EXPECT_NEAR(margins.top(), c.margins.top(), 1);
        EXPECT_NEAR(margins.right(), c.margins.right(), 1);
        EXPECT_NEAR(margins.bottom(), c.margins.bottom(), 1);
    }
    for (const QByteArray& rtf : {QByteArray("{\\rtf1 a}"), QByteArray("{\\rtf1\\paperw0 a}")}) {
        QTextDocument doc;
        QPageLayout page(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF());
        ASSERT_TRUE(ReadRtf(rtf, doc, nullptr, &page));
        EXPECT_FALSE(page.isValid()) << rtf.constData();
    }
}

TEST(RtfReader, DamagedFileGivesError) {
    for (const char* data :
         {"", "hello", "{\\rt", "PK\x03\x04", "{rtf1 x}", "{\\rtf1 \\'", "{\\rtf1{\\b"}) {
        QTextDocument doc;
        doc.setPlainText("old");
        QString error;
        EXPECT_FALSE(ReadRtf(data, doc, &error)) << data;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(RtfReader, HostileInputIsSafe) {
    const QByteArray deep =
        "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "b}";
    QByteArray manyColumns = "{\\rtf1\\trowd";
    for (int i = 0; i < 100000; ++i) {
        manyColumns += "\\cellx" + QByteArray::number(i) + "\\cell";
    }
    manyColumns += "\\row}";
    struct Case {
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {deep, "ab"},
        {"{\\rtf1 x\\bin999999999 abc", "x"},
        {"{\\rtf1 x\\bin-5 y}", "xy"},
        {"{\\rtf1 {\\b x{\\i y", "xy"},
        {"{\\rtf1 \\u99999999999999999999?a\\u-99999999?\\u1071}", "\uFFFDa\uFFFDЯ"},
        {"{\\rtf1\\fs999999999999 x\\uc99999999999\\u1071 abcdefghijklmnopqrstuvwxyz}",
         "xЯqrstuvwxyz"},
        {"{\\rtf1 \\u64976?\\u65532?\\u1?}", ""},
        {"{\\rtf1\\trowd\\cellx-2000000000\\cellx2000000000\\intbl a\\cell b\\cell\\row}",
         "\na\nb\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readText(c.rtf), c.text) << c.rtf.left(60).toStdString();
    }
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(manyColumns, doc, nullptr));
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 64);
}

}  // namespace
