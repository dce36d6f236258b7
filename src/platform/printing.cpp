#include "printing.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <optional>

#include "guards.h"
#include "prompts.h"

namespace {

// A vertical extent that a page should not end inside, in the document's coordinates.
struct Span {
    double top;
    double bottom;
};

constexpr double kLeastMargin = 20;  // millimetres

// Lines that overlap by less than this only touch: a page may end between them.
constexpr double kTouch = 0.1;

// Sorted by top, overlapping ones joined: a page may end only outside them.
std::vector<Span> Merged(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.top < b.top; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.top < merged.back().bottom - kTouch) {
            merged.back().bottom = std::max(merged.back().bottom, s.bottom);
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

// Where a page should end: the lines, and the groups of lines that belong together (a block
// kept with the next one, a table row), each group with its lines.
struct Unbreakable {
    std::vector<Span> lines;
    std::vector<Span> groups;
};

Unbreakable UnbreakableSpans(const QTextDocument& doc) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::vector<Span> lines;
    std::vector<Span> groups;
    double keptTop = NAN;                  // the first line of a block kept with the next one
    const QTextTable* rowTable = nullptr;  // the table row being read, and its lines
    int row = -1;
    std::optional<Span> rowSpan;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Asked first: the layout goes on lazily, and lays the block out now.
        const double top = layout->blockBoundingRect(b).top();
        const QTextLayout* laid = b.layout();
        if (!b.isVisible() || !laid || laid->lineCount() == 0) {
            continue;
        }
        const size_t from = lines.size();
        for (int i = 0; i < laid->lineCount(); ++i) {
            const QTextLine line = laid->lineAt(i);
            lines.push_back({top + line.y(), top + line.y() + line.height()});
        }
        const Span first = lines[from];
        if (!std::isnan(keptTop)) {
            groups.push_back({keptTop, first.bottom});
        }
        keptTop = b.blockFormat().boolProperty(kKeepWithNext) ? first.top : NAN;
        // The cells of a row come one after another, row by row.
        const auto* table = qobject_cast<const QTextTable*>(doc.frameAt(b.position()));
        const int cellRow = table ? table->cellAt(b.position()).row() : -1;
        if (table != rowTable || cellRow != row) {
            if (rowSpan) {
                groups.push_back(*rowSpan);
            }
            rowSpan.reset();
            rowTable = table;
            row = cellRow;
        }
        if (table) {
            if (!rowSpan) {
                rowSpan = first;
            }
            rowSpan->top = std::min(rowSpan->top, first.top);
            rowSpan->bottom = std::max(rowSpan->bottom, lines.back().bottom);
        }
    }
    if (rowSpan) {
        groups.push_back(*rowSpan);
    }
    groups.insert(groups.end(), lines.begin(), lines.end());
    return {Merged(std::move(lines)), Merged(std::move(groups))};
}

// Where a page from top that would end at limit ends above the span holding limit; nothing
// when that span begins at the page's top, taller than a page.
std::optional<double> EndBefore(const std::vector<Span>& spans, double top, double limit) {
    auto at = std::upper_bound(spans.begin(), spans.end(), limit,
                               [](double y, const Span& s) { return y < s.top; });
    if (at == spans.begin() || (--at)->bottom <= limit) {
        return limit;
    }
    if (at->top > top) {
        return at->top;
    }
    return std::nullopt;
}

// A device of 72 dots an inch, on which a document is laid out in points.
QPaintDevice& PointDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    return device;
}

void DrawHeader(QPainter& p, const QFont& font, const QString& title, int page, int pages,
                double width) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF fm(bold, p.device());
    const QString number = QString("Страница %1 из %2").arg(page).arg(pages);
    const double numberWidth = fm.horizontalAdvance(number);
    const double gap = fm.averageCharWidth() * 2;
    p.save();
    p.setPen(Qt::black);
    p.setFont(bold);
    p.drawText(QPointF(0, fm.ascent()),
               fm.elidedText(title, Qt::ElideRight, std::max(0.0, width - numberWidth - gap)));
    p.drawText(QPointF(width - numberWidth, fm.ascent()), number);
    const double rule = fm.height() + fm.descent();
    p.setPen(QPen(Qt::black, p.device()->logicalDpiY() / 144.0));  // half a point
    p.drawLine(QPointF(0, rule), QPointF(width, rule));
    p.restore();
}

double HeaderHeight(const QFont& font, const QPaintDevice& device) {
    const QFontMetricsF fm(font, &device);
    return fm.height() * 2;
}

}  // namespace

QFont PointSizedFont(const QFont& font, const QPaintDevice& screen) {
    if (font.pixelSize() <= 0) {
        return font;
    }
    QFont f(font);
    f.setPointSizeF(font.pixelSize() * 72.0 / screen.logicalDpiY());
    return f;
}

std::vector<PageBand> PageBands(const QTextDocument& doc, double pageHeight) {
    const Unbreakable spans = UnbreakableSpans(doc);  // lays the document out whole
    const double end = doc.documentLayout()->documentSize().height();
    pageHeight = std::max(pageHeight, 1.0);
    std::vector<PageBand> bands;
    double top = 0;
    for (;;) {
        const double limit = top + pageHeight;
        if (limit >= end) {
            bands.push_back({top, end});
            return bands;
        }
        // Between groups; else between lines; else a line taller than a page is cut.
        const double cut = EndBefore(spans.groups, top, limit)
                               .value_or(EndBefore(spans.lines, top, limit).value_or(limit));
        bands.push_back({top, cut});
        // The next page begins where the text above the cut ends: what lies between, the
        // borders of table rows, shows on both pages.
        const auto after = std::upper_bound(spans.lines.begin(), spans.lines.end(), cut,
                                            [](double y, const Span& s) { return y < s.bottom; });
        const bool between = after != spans.lines.begin() && std::prev(after)->bottom > top;
        top = between ? std::prev(after)->bottom : cut;
    }
}

int PaintPages(QTextDocument& doc, QPrinter& printer, const QString& title) {
    const WaitCursor wait;
    // Laid out in points and drawn scaled to the printer's dots: sizes in points come out in
    // points, and a list of hundreds of thousands of lines stays within the layout's
    // coordinates, which dots of a printer would overflow. Advances of the font's design
    // scale without the rounding of hinted ones. The paper's margins take the place of the
    // document's.
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    layout->setPaintDevice(&PointDevice());
    doc.setUseDesignMetrics(true);
    doc.setDocumentMargin(0);
    double dots = printer.logicalDpiY() / 72.0;  // per point
    doc.setTextWidth(printer.width() / dots);
    // A table wider than the paper is made smaller, not cut.
    const double wide = layout->documentSize().width();
    if (wide > doc.textWidth() + kTouch) {
        dots *= doc.textWidth() / wide;
        doc.setTextWidth(wide);
    }
    const double header = HeaderHeight(doc.defaultFont(), printer);  // in dots
    const std::vector<PageBand> bands = PageBands(doc, (printer.height() - header) / dots);
    const int pages = int(bands.size());

    QPainter p(&printer);
    if (!p.isActive()) {
        return pages;
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);  // paper, whatever the screen's colours
    const QPageRanges wanted = printer.pageRanges();
    bool first = true;
    for (int page = 1; page <= pages; ++page) {
        if (!wanted.isEmpty() && !wanted.contains(page)) {
            continue;
        }
        if (!first && !printer.newPage()) {
            break;
        }
        first = false;
        DrawHeader(p, doc.defaultFont(), title, page, pages, printer.width());
        const PageBand& shown = bands[size_t(page - 1)];
        const QRectF band(0, shown.top, doc.textWidth(), shown.bottom - shown.top);
        p.save();
        p.translate(0, header);
        p.scale(dots, dots);
        p.translate(0, -band.top());
        p.setClipRect(band);
        // A line that only touches the band belongs to the other page: drawn clipped away,
        // its text would still be in the file, twice.
        context.clip = band.adjusted(0, kTouch, 0, -kTouch);
        layout->draw(&p, context);
        p.restore();
    }
    return pages;
}

bool PrintDocument(QTextDocument& doc, const QString& title, Prompts& prompts,
                   const QPageLayout& page) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (page.isValid()) {
        printer.setPageLayout(page);
    } else {
        // Printers and PDF files offer margins of a few millimetres; paper to be read and
        // kept in a file wants more.
        const QMarginsF given = printer.pageLayout().margins(QPageLayout::Millimeter);
        printer.setPageMargins(
            QMarginsF(std::max(given.left(), kLeastMargin), std::max(given.top(), kLeastMargin),
                      std::max(given.right(), kLeastMargin),
                      std::max(given.bottom(), kLeastMargin)),
            QPageLayout::Millimeter);
    }
    if (!prompts.print(printer,
                       [&doc, &title](QPrinter* target) { PaintPages(doc, *target, title); })) {
        return true;
    }
    return printer.isValid() && printer.printerState() != QPrinter::Error;
}
