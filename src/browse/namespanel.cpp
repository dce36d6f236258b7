#include "namespanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "namespanelaccessible.h"
#include "printing.h"
#include "workinglist.h"

namespace {

const QString kBullet = QStringLiteral("  •  ");
const QString kNameIndent = QStringLiteral("   ");
constexpr int kMargin = 4;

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

NamesPanel::NamesPanel(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    InstallNamesPanelAccessibility();
}

int NamesPanel::entriesPerScreen() const {
    const int h = viewport()->height();
    const int f = std::max(1, std::abs(QFontInfo(font()).pixelSize()));
    const int k = int(std::lround(double(h) / f));
    return k / 2;
}

int NamesPanel::entryCount() const {
    if (!list_) {
        return 0;
    }
    const int rest = std::max(0, list_->count() - first_);
    return quick_ ? std::min(rest, entriesPerScreen()) : rest;
}

void NamesPanel::fill(const WorkingList& list, bool quick) {
    list_ = &list;
    quick_ = quick;
    first_ = quick ? std::max(0, list.current()) : 0;
    anchor_ = end_ = -1;
    updateRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void NamesPanel::scrollToRow(int row) {
    verticalScrollBar()->setValue(row - first_);  // clamped to how far the pane scrolls
    viewport()->update();
}

int NamesPanel::entryHeight(const QString& name) const {
    const QFontMetrics fm(font());
    const int indent = fm.horizontalAdvance(kNameIndent);
    const int width = std::max(1, viewport()->width() - 2 * kMargin - indent);
    const QRect r = fm.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, ShownName(name));
    return fm.height() + std::max(fm.height(), r.height());
}

QString NamesPanel::entryText(int row, const QString& name) const {
    return kBullet + list_->code(row) + '\n' + kNameIndent + ShownName(name);
}

std::vector<NamesPanel::Laid> NamesPanel::layOut(QStringList* names) const {
    std::vector<Laid> laid;
    const int count = entryCount();
    const int from = first_ + verticalScrollBar()->value();
    const int to = first_ + count;
    // Every entry is at least two lines high: read no more names than can show.
    const int fit = viewport()->height() / std::max(1, 2 * QFontMetrics(font()).height()) + 1;
    std::vector<int> rows;
    for (int r = from; r < to && int(rows.size()) < fit; ++r) {
        rows.push_back(r);
    }
    const QStringList read = list_ ? list_->names(rows) : QStringList();
    int y = kMargin;
    for (size_t i = 0; i < rows.size() && y < viewport()->height(); ++i) {
        const int h = entryHeight(read[qsizetype(i)]);
        laid.push_back({rows[i], y, h});
        if (names) {
            *names << read[qsizetype(i)];
        }
        y += h;
    }
    return laid;
}

void NamesPanel::updateRange() {
    // The last entries fill the pane when scrolled to the end, as a text pane scrolls.
    const int count = entryCount();
    int last = count;
    if (list_ && count > 0) {
        int room = viewport()->height() - 2 * kMargin;
        const int fit = room / std::max(1, 2 * QFontMetrics(font()).height()) + 1;
        std::vector<int> rows;
        for (int r = first_ + count - 1; r >= first_ && int(rows.size()) < fit; --r) {
            rows.push_back(r);
        }
        const QStringList names = list_->names(rows);
        for (qsizetype i = 0; i < names.size(); ++i) {
            room -= entryHeight(names[i]);
            if (room < 0) {
                break;
            }
            --last;
        }
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, std::min(last, count - 1)));
    bar->setPageStep(std::max(1, entriesPerScreen()));
}

void NamesPanel::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    QStringList names;
    const std::vector<Laid> laid = layOut(&names);
    const QFontMetrics fm(font());
    const int width = viewport()->width() - 2 * kMargin;
    const int low = std::min(anchor_, end_);
    const int high = std::max(anchor_, end_);
    for (size_t i = 0; i < laid.size(); ++i) {
        const Laid& e = laid[i];
        const bool chosen = anchor_ >= 0 && e.row >= low && e.row <= high;
        if (chosen) {
            p.fillRect(QRect(0, e.top, viewport()->width(), e.height),
                       palette().brush(QPalette::Highlight));
        }
        p.setPen(chosen ? palette().color(QPalette::HighlightedText) : QColor(Qt::red));
        p.drawText(QRect(kMargin, e.top, width, fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
                   kBullet + list_->code(e.row));
        p.setPen(palette().color(chosen ? QPalette::HighlightedText : QPalette::Text));
        // Every line of a wrapped name keeps the indent of its first.
        const int indent = fm.horizontalAdvance(kNameIndent);
        p.drawText(
            QRect(kMargin + indent, e.top + fm.height(), width - indent, e.height - fm.height()),
            Qt::TextWordWrap, ShownName(names[qsizetype(i)]));
    }
}

void NamesPanel::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void NamesPanel::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateRange();
        viewport()->update();
    }
}

void NamesPanel::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_Home:
            bar->setValue(0);
            return;
        case Qt::Key_End:
            bar->setValue(bar->maximum());
            return;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void NamesPanel::mousePressEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    for (const Laid& e : layOut()) {
        if (y >= e.top && y < e.top + e.height) {
            end_ = e.row;
            if (!(event->modifiers() & Qt::ShiftModifier) || anchor_ < 0) {
                anchor_ = e.row;
            }
            viewport()->update();
            return;
        }
    }
    anchor_ = end_ = -1;
    viewport()->update();
}

void NamesPanel::copySelection() const {
    if (anchor_ < 0 || !list_) {
        return;
    }
    std::vector<int> rows;
    for (int r = std::min(anchor_, end_); r <= std::max(anchor_, end_) && r < list_->count(); ++r) {
        rows.push_back(r);
    }
    const QStringList names = list_->names(rows);
    QStringList entries;
    for (size_t i = 0; i < rows.size(); ++i) {
        entries << entryText(rows[i], names[qsizetype(i)]);
    }
    QGuiApplication::clipboard()->setText(entries.join('\n'));
}

QString NamesPanel::toPlainText() const {
    std::vector<int> rows;
    for (int i = 0; i < entryCount(); ++i) {
        rows.push_back(first_ + i);
    }
    const QStringList names = list_ ? list_->names(rows) : QStringList();
    QStringList entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        entries << entryText(rows[i], names[qsizetype(i)]);
    }
    return entries.join('\n');
}

std::unique_ptr<QTextDocument> NamesPanel::toDocument() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(PointSizedFont(font(), *this));
    int from = 0;
    int to = list_ ? list_->count() - 1 : -1;
    if (anchor_ >= 0) {
        from = std::min(anchor_, end_);
        to = std::min(std::max(anchor_, end_), to);
    }
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    QTextBlockFormat codeLine;
    codeLine.setProperty(kKeepWithNext, true);
    // Every line of a wrapped name keeps the indent of its first, as on screen. An indent
    // follows the resolution of a printer, where a margin stays in its dots.
    doc->setIndentWidth(QFontMetrics(font()).horizontalAdvance(kNameIndent));
    QTextBlockFormat nameLines;
    nameLines.setIndent(1);
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    // The names are read a slice at a time: a list may hold hundreds of thousands.
    constexpr int kSlice = 4096;
    for (int first = from; first <= to; first += kSlice) {
        std::vector<int> rows;
        for (int r = first; r <= to && r < first + kSlice; ++r) {
            rows.push_back(r);
        }
        const QStringList names = list_->names(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] > from) {
                cursor.insertBlock();
            }
            cursor.setBlockFormat(codeLine);
            cursor.insertText(kBullet + list_->code(rows[i]), red);
            cursor.insertBlock(nameLines);
            cursor.insertText(ShownName(names[qsizetype(i)]), plain);
        }
    }
    cursor.endEditBlock();
    return doc;
}
