#include "namespanel.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "guards.h"
#include "workinglist.h"

namespace {

const QString kBullet = QStringLiteral("  •  ");

QString codeLine(const QString& code) {
    return kBullet + code;
}

// The block index of the code line of an entry; -1 when the pane shows none.
int codeLineOf(const QTextDocument* doc, const QString& code) {
    const QString line = codeLine(code);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text() == line) {
            return b.blockNumber();
        }
        b = b.next();  // skip the name line
        if (!b.isValid()) {
            break;
        }
    }
    return -1;
}

}  // namespace

QString ShownName(const QString& name) {
    if (name.size() <= kShownNameLength) {
        return name;
    }
    qsizetype n = kShownNameLength;
    if (name[n - 1].isHighSurrogate()) {
        --n;
    }
    return name.left(n) + QStringLiteral("…");
}

NamesPanel::NamesPanel(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    setFont(f);
}

int NamesPanel::entriesPerScreen() const {
    const int h = viewport()->height();
    const int f = std::max(1, std::abs(QFontInfo(font()).pixelSize()));
    const int k = int(std::lround(double(h) / f));
    return k / 2;
}

void NamesPanel::fill(const WorkingList& list, bool quick,
                      const std::function<void(int)>& progress) {
    RepaintSuspended still(this);
    clear();
    int first = 0;
    int count = list.count();
    if (quick) {
        first = std::max(0, list.current());
        count = std::min(list.count() - first, entriesPerScreen());
    }
    first_ = first;
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::Text));
    std::vector<int> rows(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        rows[size_t(i)] = first + i;
    }
    const QStringList names = list.names(rows);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    int lastPercent = -1;
    for (int i = 0; i < count; ++i) {
        const int r = first + i;
        if (i > 0) {
            cursor.insertBlock();
        }
        cursor.insertText(codeLine(list.code(r)), red);
        cursor.insertBlock();
        cursor.insertText("   " + ShownName(names[i]), plain);
        if (progress && !quick) {
            const int percent = int(qint64(i + 1) * 100 / count);
            if (percent != lastPercent) {
                progress(percent);
                lastPercent = percent;
            }
        }
    }
    cursor.endEditBlock();
    setTextCursor(QTextCursor(document()));
}

void NamesPanel::scrollToRow(int row, const QString& code) {
    const QTextBlock entry = document()->findBlockByNumber(2 * (row - first_));
    if (row >= first_ && entry.isValid() && entry.text() == codeLine(code)) {
        scrollToBlock(entry.blockNumber());
        return;
    }
    const QTextCursor found = document()->find(
        code, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    scrollToBlock(found.isNull() ? textCursor().blockNumber() : found.block().blockNumber());
}

void NamesPanel::scrollToBlock(int block) {
    QTextCursor caret(document()->findBlockByNumber(block));
    setTextCursor(caret);
    // A plain text pane scrolls by blocks: the block goes to the top as far as it can.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::min(block, bar->maximum()));
}

void NamesPanel::removeEntry(const QString& deleted, const QString& current) {
    const int a = codeLineOf(document(), deleted);
    if (a < 0) {
        return;
    }
    int b = codeLineOf(document(), current);
    if (b < a) {
        b = document()->blockCount();
    }
    QTextCursor c(document()->findBlockByNumber(a));
    if (b >= document()->blockCount()) {
        // Removing through the end also takes the line break before the entry.
        if (a > 0) {
            c.setPosition(document()->findBlockByNumber(a - 1).position() +
                          document()->findBlockByNumber(a - 1).length() - 1);
        }
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        c.setPosition(document()->findBlockByNumber(b).position(), QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}
