#pragma once

#include <QTextBrowser>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

// The help viewer: HTML pages of the installed help, opened at a topic (an anchor of the page),
// with back and forward through the pages visited and a search within the page on view.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows helpFile scrolled to the anchor (empty: the top of the page) and brings the window
    // up.
    void showTopic(const QString& helpFile, const QString& anchor);
    // Finds the next match of the find field's text after the cursor, from the top again
    // at the end of the page; false when the page holds none.
    bool findNext();

  private:
    QAction *backAction_, *forwardAction_, *contentsAction_;
    QTextBrowser* browser_;
    QLineEdit* findField_;
    QLabel* findStatus_;
    void placeCursorAtAnchor(const QString& anchor);

    QString helpFile_;  // the file last opened by showTopic: "Содержание" goes back to it
};

// Loads pages for the help window and answers a page that cannot be read with a message, so a
// broken link or a missing file never leaves a blank page.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

// The page shown instead of a help file that is not there.
QString MissingHelpPage(const QString& helpFile);
