#pragma once

// Printing rich text on numbered pages, through the print dialog or straight onto a printer.
#include <QFont>
#include <QPageLayout>
#include <QTextFormat>
#include <vector>

class Prompts;
class QPaintDevice;
class QPrinter;
class QTextDocument;

// A block format property: a page break never comes between this block and the first line of
// the next one.
constexpr int kKeepWithNext = QTextFormat::UserProperty + 1;

// The font at the size a reader sees on screen, in points: a font sized in pixels is taken at
// screen's resolution, so that paper shows it as large as the screen does.
QFont PointSizedFont(const QFont& font, const QPaintDevice& screen);

// The part of a document a page shows, in the document's coordinates.
struct PageBand {
    double top;
    double bottom;
};

// The pages of a document laid out for them, pageHeight high: pages end between lines, table
// rows and kept-together blocks wherever they can. A page begins where the text of the one
// before ends, so the borders between two table rows show on both.
std::vector<PageBand> PageBands(const QTextDocument& doc, double pageHeight);

// Lays doc out for printer's pages and paints them, each under a header with title and
// "Страница N из M", the pages the printer asks for only; a document wider than the page is
// made smaller to fit it. doc is laid out anew for the printer, so print a copy of a document
// on view. Returns the number of pages of the document.
int PaintPages(QTextDocument& doc, QPrinter& printer, const QString& title);

// Prints doc as one job named title through the print dialog and preview of prompts, on the
// paper page when valid (the paper the document was made for), else on the printer's with
// margins of 2 cm at least; false when the chosen printer failed (a cancelled print is no
// failure).
bool PrintDocument(QTextDocument& doc, const QString& title, Prompts& prompts,
                   const QPageLayout& page = QPageLayout());
