// The help commands and the about box.
#include <QApplication>

#include "aboutbox.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "prompts.h"
#include "registry.h"

// Help does not need a classifier: its commands bypass runCommand, which stays idle until the
// working list exists, and log a failure themselves.
void MainWindow::WireHelp() {
    const std::array<std::pair<QAction*, std::function<void()>>, 4> commands{{
        {MContent, [this] { ShowHelp(HelpPath, 0); }},
        {MKeyboard, [this] { ShowHelp(HelpPath, 1); }},
        {MDoc, [this] { ShowDocumentation(); }},
        {MAbout, [this] { ShowAboutBox(); }},
    }};
    for (const auto& [action, routine] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, routine] {
            try {
                routine();
            } catch (const std::exception& e) {
                LogException(QString::fromStdString(e.what()));
            }
        });
    }
}

QWidget* MainWindow::ShowHelp(const QString& helpFile, int topic) {
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
        helpWindow_->move(geometry().center() - helpWindow_->rect().center());
    }
    // Asked from a modal dialog, the help must be modal itself, or the dialog blocks it.
    QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality =
        modal && modal != helpWindow_ ? Qt::ApplicationModal : Qt::NonModal;
    if (helpWindow_->windowModality() != modality) {
        helpWindow_->hide();
        helpWindow_->setWindowModality(modality);
    }
    helpWindow_->showTopic(helpFile, topic);
    return helpWindow_;
}

// The classifier's own documentation; an empty name (no key, no value) is said so in the window.
void MainWindow::ShowDocumentation() {
    const QString key = Registry::classifierKey(BaseName);
    const bool known = registry_ && !BaseName.isEmpty() && registry_->keyExists(key);
    ShowHelp(known ? registry_->readString(key, "Help") : QString(), 1);
}

void MainWindow::ShowAboutBox() {
    AboutBox box(this);
    prompts_->runDialog(box);
}
