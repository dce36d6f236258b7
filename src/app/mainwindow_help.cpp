// The help commands, F1 and the about box.
#include <QApplication>

#include "aboutbox.h"
#include "helpcontext.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "prompts.h"
#include "registry.h"

// Help does not need a classifier: its commands bypass runCommand, which stays idle until the
// working list exists, and log a failure themselves.
void MainWindow::wireHelp() {
    const std::array<std::pair<QAction*, std::function<void()>>, 4> commands{{
        {helpContentsAction_, [this] { showHelp(helpPath_, {}); }},
        {helpKeysAction_, [this] { showHelp(helpPath_, "topic1"); }},
        {helpDocumentationAction_, [this] { showDocumentation(); }},
        {aboutAction_, [this] { showAboutBox(); }},
    }};
    for (const auto& [action, routine] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, routine = routine] {
            try {
                routine();
            } catch (const std::exception& e) {
                logException(QString::fromStdString(e.what()));
            }
        });
    }
    // Every window and dialog names its topic; the list, the panels and the menus are the main
    // window's.
    SetHelpContext(this, "window");
    new HelpKey(
        [this](const QString& anchor) {
            try {
                showHelp(helpPath_, anchor);
            } catch (const std::exception& e) {
                logException(QString::fromStdString(e.what()));
            }
        },
        this);
}

void MainWindow::showHelp(const QString& helpFile, const QString& anchor) {
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
        helpWindow_->move(geometry().center() - helpWindow_->rect().center());
    }
    // Over a modal dialog the help must be modal itself, or the dialog blocks it.
    bool overModal = false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        overModal = overModal || (w != helpWindow_ && w->isVisible() && w->isModal());
    }
    const Qt::WindowModality modality = overModal ? Qt::ApplicationModal : Qt::NonModal;
    if (helpWindow_->windowModality() != modality) {
        helpWindow_->hide();
        helpWindow_->setWindowModality(modality);
    }
    helpWindow_->showTopic(helpFile, anchor);
}

// The classifier's own page, which the installation wrote for the edition installed; an empty
// name (no key, no value) is said so in the window.
void MainWindow::showDocumentation() {
    const QString key = Registry::classifierSection(classifierKey_);
    const bool known = registry_ && !classifierKey_.isEmpty() && registry_->keyExists(key);
    showHelp(known ? registry_->readString(key, "Help") : QString(), "topic1");
}

void MainWindow::showAboutBox() {
    AboutBox box(this);
    prompts_->runDialog(box);
}
