#include "reportview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <limits>

#include "guards.h"
#include "helpcontext.h"
#include "printing.h"
#include "rtfreader.h"

namespace {
// Documents up to this size are read before they are shown; a larger one is shown as it is
// read: its first kFirstBytes at once, then the rest in slices of kSliceTime, each slice's part
// laid out as it joins the document on view.
constexpr qsizetype kReadAtOnce = 2 << 20;
constexpr qsizetype kFirstBytes = 64 << 10;
// The beginning shown at once: more paragraphs and table cells than a screen holds, or as much
// text as a few screens, whichever comes first.
constexpr int kFirstBlocks = 200;
constexpr int kFirstCharacters = 64 << 10;
constexpr qsizetype kMostTextAtEnd = 256 << 10;  // characters appended at the end of a reading
constexpr int kSliceTime = 40;                   // milliseconds
constexpr qsizetype kSliceStep = 16 << 10;       // bytes read between looks at the clock
}  // namespace

// The reading of the document on view.
struct ReportView::Reading {
    Reading(const QByteArray& data, QTextDocument& doc) : bytes(data), rtf(data, doc) {}
    QByteArray bytes;
    RtfReading rtf;
};

ReportView::ReportView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    SetHelpContext(this, "reportview");
    // The right button belongs to leaving: no context menu here, nor the main window's.
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setUndoRedoEnabled(false);
    slices_ = new QTimer(this);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &ReportView::readSlice);
    progressRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel("Документ отчета читается (Esc — остановить):", progressRow_));
    progress_ = new QProgressBar(progressRow_);
    progress_->setRange(0, 100);
    row->addWidget(progress_, 1);
    progressRow_->hide();
}

ReportView::~ReportView() = default;

std::unique_ptr<QTextDocument> ReportView::newDocument() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(font());
    doc->setUndoRedoEnabled(false);
    return doc;
}

bool ReportView::load(const QString& fileName) {
    discard();
    const WaitCursor wait;
    QString reason;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = "файл не открывается (" + file.errorString() + ")";
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            reason = "файл не читается (" + file.errorString() + ")";
        } else {
            auto doc = newDocument();
            if (bytes.size() <= kReadAtOnce) {
                // Built apart and then put on view: a document on view lays a table out again
                // on every insertion.
                if (ReadRtf(bytes, *doc, &reason, &page_)) {
                    showDocument(doc.release());
                    return true;
                }
            } else {
                showDocument(doc.release());
                reading_ = std::make_unique<Reading>(bytes, *own_);
                // The beginning at once.
                bool more = reading_->rtf.step(kFirstBytes);
                reading_->rtf.show(true);
                page_ = reading_->rtf.page();
                while (more && own_->blockCount() < kFirstBlocks &&
                       own_->characterCount() < kFirstCharacters) {
                    more = reading_->rtf.step(kSliceStep);
                    reading_->rtf.show(true);
                }
                if (more) {
                    progress_->setValue(reading_->rtf.percent());
                    progressRow_->show();
                    placeProgress();
                    slices_->start();
                    return true;
                }
                const bool read = reading_->rtf.finish(&reason);
                reading_.reset();
                if (read) {
                    return true;
                }
            }
        }
    }
    // A blank view would look like an empty report: say what went wrong instead.
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText("Документ отчета " + fileName + " показать нельзя:\n" + reason);
    showDocument(doc.release());
    return false;
}

void ReportView::readSlice() {
    if (!reading_) {
        slices_->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    // Laying out what was read costs several times the reading: each piece is handed to the
    // layout at once, so that the slice ends in time whatever the mix.
    while (more && clock.elapsed() < kSliceTime) {
        more = reading_->rtf.step(kSliceStep);
        reading_->rtf.show();
    }
    progress_->setValue(reading_->rtf.percent());
    if (!more) {
        endReading(true);
    }
}

void ReportView::finishReading() {
    if (reading_) {
        readApart();
    }
}

std::unique_ptr<QTextDocument> ReportView::copyForPrinting() {
    finishReading();
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(PointSizedFont(font(), *this));
    return copy;
}

// The whole document read apart and put on view: the rest appended to the document on view
// would be laid out at once, all of it, where a document put on view is laid out as it is seen.
void ReportView::readApart() {
    slices_->stop();
    progressRow_->hide();
    setViewportMargins(0, 0, 0, 0);
    const WaitCursor wait;
    auto doc = newDocument();
    ReadRtf(reading_->bytes, *doc, nullptr, &page_);
    reading_.reset();
    const int at = verticalScrollBar()->value();
    showDocument(doc.release());
    verticalScrollBar()->setValue(at);
}

void ReportView::stopReading() {
    if (reading_) {
        endReading(false);
    }
}

void ReportView::endReading(bool whole) {
    if (whole && reading_->rtf.pendingText() > kMostTextAtEnd) {
        readApart();  // much text outside tables, not yet on view
        return;
    }
    slices_->stop();
    progressRow_->hide();
    setViewportMargins(0, 0, 0, 0);
    const WaitCursor wait;
    reading_->rtf.finish();
    reading_.reset();
    if (!whole) {
        QTextCursor end(own_);
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText("Чтение документа остановлено: показана его часть.");
    }
}

void ReportView::discard() {
    slices_->stop();
    reading_.reset();  // before the document it reads into goes
    page_ = QPageLayout();
    progressRow_->hide();
    setViewportMargins(0, 0, 0, 0);
    showDocument(new QTextDocument);
}

void ReportView::showDocument(QTextDocument* doc) {
    doc->setParent(this);
    setDocument(doc);
    delete own_;
    own_ = doc;
    moveCursor(QTextCursor::Start);
}

void ReportView::placeProgress() {
    if (!progressRow_->isVisible()) {
        return;
    }
    const int h = progressRow_->sizeHint().height();
    setViewportMargins(0, 0, 0, h);
    // Under the text, beside the scroll bar.
    const QRect text = viewport()->geometry();
    progressRow_->setGeometry(text.left(), text.bottom() + 1, text.width(), h);
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    placeProgress();
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && reading_) {
        stopReading();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit leaveRequested();
        return;
    }
    QTextEdit::mousePressEvent(event);
}
