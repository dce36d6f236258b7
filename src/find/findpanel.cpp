/*
 * Builds the find panel: a search field and a three-column list of matches. Each change of the
 * field's text, and each toggle of the details box, raises a generation number and queues a search
 * on a FindWorker that runs on the panel's own thread. Results and failures come back through
 * signals and are used only when their generation is still the newest, so answers to older texts
 * are dropped. The name column is painted from HTML that `highlighted` and `described` build. Key
 * presses on both the field and the list are filtered: Esc closes, while Return, Enter and Insert
 * emit bringIn with the chosen codes.
 */
#include "findpanel.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "findworker.h"
#include "helpcontext.h"

namespace {

// Item data role for the name column's HTML: showResults sets it, and the delegate reads it both
// to paint and to size the row.
constexpr int kHtmlRole = Qt::UserRole + 1;

// Draws the name with the words that matched in bold.
class HighlightDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the cell's background, selection and focus, then the HTML is laid out in a
    // QTextDocument moved to the cell's top-left corner; the text is cleared first so the style
    // does not also paint the plain name under it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString html = index.data(kHtmlRole).toString();
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        QTextDocument doc;
        doc.setDefaultFont(o.font);
        doc.setDocumentMargin(1);
        doc.setHtml(html);
        // A name wider than its column ends in an ellipsis, as plain items do.
        const QString ellipsis = QStringLiteral("…");
        const int ellipsisWidth = QFontMetrics(o.font).horizontalAdvance(ellipsis) + 2;
        // For a 200-pixel cell and an ellipsis whose advance is 10, ellipsisWidth is 12, so the
        // text is clipped at x = 199 - 12 = 187 and the ellipsis is drawn from there.
        const bool cut = doc.idealWidth() > o.rect.width();
        painter->save();
        painter->translate(o.rect.topLeft());
        QRect shown = o.rect.translated(-o.rect.topLeft());
        if (cut) {
            shown.setRight(shown.right() - ellipsisWidth);
        }
        painter->setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = o.palette;
        // On a selected row the document's text takes the palette's highlighted-text colour, as
        // plain selected items do.
        if (o.state & QStyle::State_Selected) {
            context.palette.setColor(QPalette::Text, o.palette.highlightedText().color());
        }
        doc.documentLayout()->draw(painter, context);
        if (cut) {
            painter->setClipping(false);
            painter->setFont(o.font);
            painter->setPen(context.palette.color(QPalette::Text));
            // Drawn just past the clip edge with clipping off, one pixel down to match the
            // document's margin of 1.
            painter->drawText(QRect(shown.right(), 1, ellipsisWidth, shown.height()),
                              Qt::AlignLeft | Qt::AlignTop, ellipsis);
        }
        painter->restore();
    }
    // A row showing a note's phrase under the name is two lines high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only `described` adds "<br>", and only when there is a phrase; a "<br>" inside a name is
        // escaped, so it cannot double a row.
        if (index.data(kHtmlRole).toString().contains("<br>")) {
            size.setHeight(size.height() * 2);
        }
        return size;
    }
};

// A text with its matching spans in bold, overlapping spans joined.
QString highlighted(const QString& text, const std::vector<std::pair<int, int>>& matched) {
    // Converts (start, length) pairs to (from, to) ranges and drops empty ones or any that leave
    // the text. The ranges are sorted and merged wherever they overlap or touch. For "abcdefgh"
    // with (0,3) and (2,4), the ranges are (0,3) and (2,6), merged into 0..6, giving
    // "<b>abcdef</b>gh". Each piece is escaped on its own, so markup in the text stays literal.
    std::vector<std::pair<int, int>> spans;  // from, to
    for (const auto& [from, length] : matched) {
        if (from >= 0 && length > 0 && from + length <= text.size()) {
            spans.emplace_back(from, from + length);
        }
    }
    std::sort(spans.begin(), spans.end());
    QString html;
    int at = 0;
    for (size_t i = 0; i < spans.size();) {
        const int from = spans[i].first;
        int to = spans[i].second;
        for (++i; i < spans.size() && spans[i].first <= to; ++i) {
            to = std::max(to, spans[i].second);
        }
        html += text.mid(at, from - at).toHtmlEscaped() + "<b>" +
                text.mid(from, to - from).toHtmlEscaped() + "</b>";
        at = to;
    }
    return html + text.mid(at).toHtmlEscaped();
}

// The name, and under it in grey the part of the note's phrase around its first match.
QString described(const FindMatch& m) {
    QString html = highlighted(m.name, m.spans);
    if (m.phrase.isEmpty()) {
        return html;
    }
    constexpr int kAround = 60;
    const int first = m.phraseSpans.empty() ? 0 : m.phraseSpans.front().first;
    const int from = std::max(0, first - kAround);
    const int to = std::min(int(m.phrase.size()), first + 2 * kAround);
    std::vector<std::pair<int, int>> spans;
    for (const auto& [at, length] : m.phraseSpans) {
        if (at >= from && at + length <= to) {
            spans.emplace_back(at - from, length);
        }
    }
    const QString part = highlighted(m.phrase.mid(from, to - from), spans);
    return html + "<br><span style=\"color:gray\">" + (from > 0 ? "…" : "") + part +
           (to < m.phrase.size() ? "…" : "") + "</span>";
}

}  // namespace

// The field has no parent here; the window is to place it. The event filter is installed on both
// the field and the list so that the panel's keys work from either. The panel starts hidden.
FindPanel::FindPanel(const QString& databasePath, const QString& table,
                     const QStringList& detailFields, QStringList levelNames,
                     const QString& installationDir, QWidget* parent)
    : QWidget(parent),
      field_(new QLineEdit),
      details_(new QCheckBox("Искать и в описаниях", this)),
      count_(new QLabel(this)),
      results_(new QTreeWidget(this)),
      levelNames_(std::move(levelNames)),
      worker_(new FindWorker(databasePath, table, detailFields, installationDir)) {
    field_->setPlaceholderText("Найти код или слова (Ctrl+K)");
    SetHelpContext(this, "find");
    SetHelpContext(field_, "find");  // it stands in the window's toolbar, away from the panel
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    results_->installEventFilter(this);
    results_->setColumnCount(3);
    results_->setHeaderLabels({"Код", "Наименование", "Уровень"});
    results_->setRootIsDecorated(false);
    results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_->setItemDelegateForColumn(1, new HighlightDelegate(results_));
    results_->header()->setStretchLastSection(false);
    results_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    results_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    results_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    details_->setVisible(!detailFields.isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(count_, 1);
    top->addWidget(details_);
    layout->addLayout(top);
    layout->addWidget(results_);
    QWidget::hide();

    // The worker lives on thread_ from here on, so its signals reach the panel queued on the
    // panel's thread, and it is deleted once the thread finishes.
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &FindWorker::found, this, &FindPanel::showResults);
    // A failure is shown only for the newest request; an older one has already been replaced by a
    // newer search.
    connect(worker_, &FindWorker::failed, this, [this](quint64 generation, const QString& why) {
        if (generation == generation_) {
            searching_ = false;
            count_->setText("Поиск не удался: " + why);
        }
    });
    connect(worker_, &FindWorker::indexGivenUp, this, &FindPanel::failureToLog);
    thread_.start();
    connect(field_, &QLineEdit::textChanged, this, &FindPanel::requestSearch);
    connect(details_, &QCheckBox::toggled, this, &FindPanel::requestSearch);
    connect(results_, &QTreeWidget::itemActivated, this, [this] { bringChosen(false); });
}

// The generation is raised and the worker is told of it, so no running search's result matches any
// more. The thread is then stopped and waited for before the panel's members go away.
FindPanel::~FindPanel() {
    worker_->supersede(++generation_);
    thread_.quit();
    thread_.wait();
}

void FindPanel::activate() {
    QWidget::show();
    field_->setFocus();
    field_->selectAll();
}

// supersede is called directly, not queued, so the worker can learn of the newer generation while
// it is still busy. The search itself is queued with the text as it is now, and searching_ stays
// true until a result or failure of this generation arrives.
void FindPanel::requestSearch() {
    QWidget::show();
    const quint64 generation = ++generation_;
    searching_ = true;
    worker_->supersede(generation);
    QMetaObject::invokeMethod(worker_, "search", Qt::QueuedConnection, Q_ARG(quint64, generation),
                              Q_ARG(QString, field_->text()), Q_ARG(bool, details_->isChecked()));
}

// Levels are 1-based into levelNames_: with names {"Раздел", "Класс"}, level 2 shows "Класс",
// while level 0 or 3 shows the number itself.
void FindPanel::showResults(quint64 generation, const FindResults& r) {
    if (generation != generation_) {
        return;
    }
    searching_ = false;
    results_->clear();
    QList<QTreeWidgetItem*> items;
    for (const FindMatch& m : r.shown) {
        const QString level = m.level >= 1 && m.level <= levelNames_.size()
                                  ? levelNames_[m.level - 1]
                                  : QString::number(m.level);
        auto* item = new QTreeWidgetItem({m.code, m.name, level});
        item->setData(1, kHtmlRole, described(m));
        // The tooltip is the ancestors, one per line, then "code name", then a blank line and the
        // phrase when there is one.
        QString tip = m.ancestors.join("\n");
        tip += (tip.isEmpty() ? "" : "\n") + m.code + " " + m.name;
        if (!m.phrase.isEmpty()) {
            tip += "\n\n" + m.phrase;
        }
        for (int c = 0; c < 3; ++c) {
            item->setToolTip(c, tip);
        }
        items << item;
    }
    results_->addTopLevelItems(items);
    if (!items.isEmpty()) {
        // The first row becomes current without being selected, so Enter with nothing chosen still
        // brings it, through bringChosen's fallback.
        results_->setCurrentItem(items.first(), 0, QItemSelectionModel::NoUpdate);
    }
    // The count text is chosen in order: too short (empty while the field is blank), nothing
    // found, more codes (the total is then a lower bound), a cut list, and finally everything
    // shown.
    if (r.tooShort) {
        count_->setText(field_->text().trimmed().isEmpty()
                            ? QString()
                            : "Введите код или слово не короче трех букв");
    } else if (r.total == 0) {
        count_->setText("Ничего не найдено");
    } else if (r.moreCodes) {
        count_->setText(
            QString("Показаны первые %1 из более чем %2").arg(r.shown.size()).arg(r.total));
    } else if (r.total > int(r.shown.size())) {
        count_->setText(QString("Показаны первые %1 из %2").arg(r.shown.size()).arg(r.total));
    } else {
        count_->setText(QString("Найдено: %1").arg(r.total));
    }
}

QStringList FindPanel::shownCodes() const {
    QStringList codes;
    for (int i = 0; i < results_->topLevelItemCount(); ++i) {
        codes << results_->topLevelItem(i)->text(0);
    }
    return codes;
}

QString FindPanel::countText() const {
    return count_->text();
}

// Rows out of range are skipped, because topLevelItem gives null for them; the current item ends
// on the last valid row given.
void FindPanel::choose(const QList<int>& rows) {
    results_->clearSelection();
    for (int r : rows) {
        if (QTreeWidgetItem* item = results_->topLevelItem(r)) {
            item->setSelected(true);
            results_->setCurrentItem(item, 0, QItemSelectionModel::Select);
        }
    }
}

// The chosen matches, in the order shown; the current one when none is chosen.
void FindPanel::bringChosen(bool mark) {
    // Codes are collected in list order, whatever the order in which they were selected.
    QStringList codes;
    for (int i = 0; i < results_->topLevelItemCount(); ++i) {
        if (results_->topLevelItem(i)->isSelected()) {
            codes << results_->topLevelItem(i)->text(0);
        }
    }
    if (codes.isEmpty() && results_->currentItem()) {
        codes << results_->currentItem()->text(0);
    }
    if (!codes.isEmpty()) {
        emit bringIn(codes, mark);
    }
}

void FindPanel::closePanel() {
    QWidget::hide();
    emit closed();
}

// Only key presses are handled. Esc, Return, Enter and Insert are consumed whether they come from
// the field or the list; Insert brings with mark set.
bool FindPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
        case Qt::Key_Escape:
            closePanel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
            bringChosen(key == Qt::Key_Insert);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // From the field, Up or Down moves focus to the list when it has rows; the key is not
            // consumed and goes on to the field.
            if (watched == field_ && results_->topLevelItemCount() > 0) {
                results_->setFocus();
                return QWidget::eventFilter(watched, event);
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}
