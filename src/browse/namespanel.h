#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <memory>
#include <vector>

class QTextDocument;
class WorkingList;

// A name as the panel shows it: one far longer than any real name (a damaged or hostile file)
// is cut, since laying out an unbroken text costs the square of its length. The text viewers
// show it whole.
constexpr qsizetype kShownNameLength = 4000;
QString ShownName(const QString& name);

// The names of the codes of the working list: for each code a red code line and the name
// below it, wrapped to the pane. Quick mode shows a screenful from the current code; full mode
// every code of the list. The pane is a view over the list: it lays out and reads the names of
// only the entries on screen, so a list of any length is shown at once and scrolled in constant
// time. Entries are chosen with the mouse (Shift extends) and copied with Ctrl+C.
class NamesPanel : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit NamesPanel(QWidget* parent = nullptr);

    // Entries that fit the pane in quick mode: half the text lines of its height.
    int entriesPerScreen() const;

    // Shows the list: from its current row (quick) or whole.
    void fill(const WorkingList& list, bool quick);
    // Entries the pane holds, and the list's row of the first one on screen.
    int entryCount() const;
    int topRow() const { return first_ + verticalScrollBar()->value(); }
    // Brings the entry of the list's row to the top of the pane, as far as the pane can scroll.
    void scrollToRow(int row);

    // Every entry the pane holds as text (for the clipboard); it reads every name, so it is
    // made only when asked for.
    QString toPlainText() const;
    // The chosen entries, or else every entry of the list, as a document for paper: the pane's
    // font in points, the code lines in red, each kept with its name.
    std::unique_ptr<QTextDocument> toDocument() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class NamesPanelAccessible;  // reads the entries on screen for screen readers
    struct Laid {
        int row;     // the list's row
        int top;     // in viewport pixels
        int height;  // code line and name
    };
    // The entries on screen from the top one, with their names.
    std::vector<Laid> layOut(QStringList* names = nullptr) const;
    int entryHeight(const QString& name) const;
    QString entryText(int row, const QString& name) const;
    void updateRange();
    void copySelection() const;

    const WorkingList* list_ = nullptr;
    bool quick_ = true;
    int first_ = 0;  // the list's row of the first entry
    // The chosen entries, as list rows from anchor to end; none while anchor is -1.
    int anchor_ = -1;
    int end_ = -1;
};
