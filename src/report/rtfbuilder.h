#pragma once

// The output half of the RTF reader: gathers text runs, cells and rows and puts them into a
// QTextDocument as paragraphs and QTextTables.
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <vector>

class QTextDocument;

struct RtfCharProps {
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int halfPoints = 24;
    int font = 0;
    int color = 0;
    bool operator==(const RtfCharProps&) const = default;
};

struct RtfFont {
    QString name;
    int codepage = 0;  // 0: the document's
};

class RtfBuilder {
  public:
    // A table holds at most this many columns; the document at most this many table cells.
    static constexpr int kMaxColumns = 64;
    static constexpr qsizetype kMaxTableCells = 1'000'000;

    explicit RtfBuilder(QTextDocument& doc) : cursor_(&doc) {}

    // Filled by the reader from the font and colour tables.
    QHash<int, RtfFont> fonts;
    QList<QColor> colors;

    // '\n' in text ends a paragraph.
    void text(const QString& text, const RtfCharProps& props, bool inTable);
    void endCell();
    void endRow();
    void startRowDefinition() { rowEdges_.clear(); }
    void cellRightEdge(int twips);
    void finish();
    // Writes the text read so far outside tables (a paragraph may go on later).
    void flushText() { writeRuns(cursor_, mainRuns_); }
    // Characters of text read outside tables and not yet written.
    qsizetype pendingText() const;

  private:
    struct Run {
        QString text;
        RtfCharProps props;
    };
    using Runs = std::vector<Run>;

    void appendRun(Runs& runs, const QString& text, const RtfCharProps& props);
    void flushTable();
    void writeTablePart();
    void writeRuns(QTextCursor& cursor, Runs& runs);
    QTextCharFormat format(const RtfCharProps& props);

    QTextCursor cursor_;
    Runs mainRuns_;
    Runs cell_;
    std::vector<Runs> row_;
    std::vector<std::vector<Runs>> rows_;
    QList<int> rowEdges_, tableEdges_;
    qsizetype tableColumns_ = 0;
    int partsInTable_ = 0;  // of kRowsPerPart rows, written of the table being read
    qsizetype cellsWritten_ = 0;
    qsizetype runsMade_ = 0;

    bool haveFormat_ = false;
    RtfCharProps formatProps_;
    QTextCharFormat format_;
};
