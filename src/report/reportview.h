#pragma once

// The report document on view inside the main window, and printing rich text.
#include <QTextEdit>
#include <memory>

class QPrinter;
class QTextDocument;

// Shows a report document read-only, always as its file now is. A right button press asks to
// leave the view; a left click only places the cursor.
class ReportView : public QTextEdit {
    Q_OBJECT
  public:
    explicit ReportView(QWidget* parent = nullptr);

    // Shows the RTF document in fileName. A file that cannot be read or is no readable RTF
    // document shows a message saying so instead; false then.
    bool load(const QString& fileName);
    // Drops the document shown.
    void discard();

  signals:
    void leaveRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void showDocument(QTextDocument* doc);
    QTextDocument* own_ = nullptr;  // the document on view, once one was loaded
};

class Prompts;

// Prints doc as one job named title through the print dialog and preview of prompts; false
// when the chosen printer failed (a cancelled print is no failure).
bool PrintDocument(const QTextDocument& doc, const QString& title, Prompts& prompts);
