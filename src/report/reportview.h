#pragma once

// The report document on view inside the main window.
#include <QPageLayout>
#include <QTextEdit>
#include <memory>

class QLabel;
class QProgressBar;
class QTextDocument;
class QTimer;
class RtfReading;

// Shows a report document read-only, always as its file now is. A right button press asks to
// leave the view; a left click only places the cursor. A large document shows its beginning at
// once and is read whole in slices while the window stays responsive, with a progress bar at
// the bottom; Esc stops the reading and shows what was read.
class ReportView : public QTextEdit {
    Q_OBJECT
  public:
    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    // Shows the RTF document in fileName. A file that cannot be read or is no readable RTF
    // document shows a message saying so instead; false then.
    bool load(const QString& fileName);
    // Drops the document shown, and stops a reading.
    void discard();
    bool reading() const { return reading_ != nullptr; }
    // Stops a reading: the part read so far is shown, with a line saying so.
    void stopReading();
    // Reads the rest of a document being read, without returning to the event loop.
    void finishReading();
    // The whole document, read to its end, as a copy to lay out on paper: sizes the view's
    // font in points.
    std::unique_ptr<QTextDocument> copyForPrinting();
    // The paper the document on view was made for; invalid when it names none.
    const QPageLayout& pageLayout() const { return page_; }

  signals:
    void leaveRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Reading;
    std::unique_ptr<QTextDocument> newDocument() const;
    void showDocument(QTextDocument* doc);
    void readSlice();
    void endReading(bool whole);
    void readApart();
    void placeProgress();

    QTextDocument* own_ = nullptr;  // the document on view, once one was loaded
    QPageLayout page_;
    std::unique_ptr<Reading> reading_;
    QTimer* slices_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QProgressBar* progress_ = nullptr;
};
