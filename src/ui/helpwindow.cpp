#include "helpwindow.h"
#include "helpcontext.h"
#include "partnames.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

QString MissingHelpPage(const QString& helpFile) {
    const QString text =
        helpFile.isEmpty()
            ? QStringLiteral("Файл справки не указан в настройках установки.")
            : QStringLiteral("Файл справки не найден:<br>%1").arg(helpFile.toHtmlEscaped());
    return QStringLiteral("<h3>Справка недоступна</h3><p>%1</p>").arg(text);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::HtmlResource && name.isLocalFile() &&
        !QFileInfo(name.toLocalFile()).isFile()) {
        return MissingHelpPage(name.toLocalFile());
    }
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      browser_(new HelpBrowser(this)),
      findField_(new QLineEdit(this)),
      findStatus_(new QLabel(this)) {
    // An open help window must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Справка");
    SetHelpContext(this, "contents");
    browser_->setOpenExternalLinks(true);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backAction_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Назад");
    forwardAction_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Вперед");
    contentsAction_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "Содержание");
    backAction_->setShortcut(QKeySequence::Back);
    forwardAction_->setShortcut(QKeySequence::Forward);
    backAction_->setEnabled(false);
    forwardAction_->setEnabled(false);
    bar->addSeparator();
    bar->addWidget(new QLabel("Найти: ", this));
    findField_->setClearButtonEnabled(true);
    findField_->setMaximumWidth(240);
    bar->addWidget(findField_);
    auto* findNextAction = bar->addAction("Далее");
    findNextAction->setToolTip("Найти далее (F3)");
    bar->addWidget(findStatus_);

    connect(backAction_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forwardAction_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, backAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardAction_, &QAction::setEnabled);
    connect(contentsAction_, &QAction::triggered, this, [this] { showTopic(helpFile_, {}); });
    connect(findField_, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    connect(findNextAction, &QAction::triggered, this, &HelpWindow::findNext);
    connect(findField_, &QLineEdit::textChanged, findStatus_, &QLabel::clear);
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &HelpWindow::findNext);
    // Without a window manager there is no title bar to close it with.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(720, 560);
    NameParts({{browser_, "browser"},
               {findField_, "findField"},
               {findStatus_, "findStatus"},
               {backAction_, "back"},
               {forwardAction_, "forward"},
               {contentsAction_, "contents"}});
}

void HelpWindow::showTopic(const QString& helpFile, const QString& anchor) {
    helpFile_ = helpFile;
    // Shown first: an anchor can only be scrolled to in a laid-out page.
    show();
    raise();
    activateWindow();
    if (helpFile.isEmpty()) {
        browser_->setHtml(MissingHelpPage(helpFile));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    if (!anchor.isEmpty()) {
        url.setFragment(anchor);
    }
    browser_->setSource(url);
    if (!anchor.isEmpty()) {
        placeCursorAtAnchor(anchor);
    } else {
        // The same page opened again keeps its scroll position unless told otherwise.
        browser_->verticalScrollBar()->setValue(0);
        browser_->moveCursor(QTextCursor::Start);
    }
}

// Puts the text cursor at the anchor, so that a search starts from the topic on view.
void HelpWindow::placeCursorAtAnchor(const QString& anchor) {
    for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                QTextCursor c(browser_->document());
                c.setPosition(it.fragment().position());
                browser_->setTextCursor(c);
                browser_->scrollToAnchor(anchor);  // setting the cursor scrolled to it
                return;
            }
        }
    }
}

bool HelpWindow::findNext() {
    const QString text = findField_->text();
    if (text.isEmpty()) {
        findStatus_->clear();
        return false;
    }
    bool found = browser_->find(text);
    if (!found) {
        browser_->moveCursor(QTextCursor::Start);
        found = browser_->find(text);
    }
    findStatus_->setText(found ? QString() : QStringLiteral("  Не найдено"));
    return found;
}
