// The help commands and the about box.
#include <QApplication>

#include "aboutbox.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "prompts.h"
#include "registry.h"
#include "traits.h"

// Help does not need a classifier: its commands bypass runCommand, which stays idle until the
// working list exists, and log a failure themselves.
void MainWindow::wireHelp() {
    const std::array<std::pair<QAction*, std::function<void()>>, 4> commands{{
        {helpContentsAction_, [this] { showHelp(helpPath_, 0); }},
        {helpKeysAction_, [this] { showHelp(helpPath_, 1); }},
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
}

QWidget* MainWindow::showHelp(const QString& helpFile, int topic, const QString& prefaceHtml) {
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
    helpWindow_->showTopic(helpFile, topic, prefaceHtml);
    return helpWindow_;
}

namespace {

// What is installed: the edition's names and the levels of its data, above the general page.
QString InstalledEditionHtml(const ClassifierTraits& traits) {
    QString html = "<p><b>Установлено:</b> " + traits.title().toHtmlEscaped() + " — " +
                   traits.fullName().toHtmlEscaped() +
                   "</p><table border=\"1\" cellspacing=\"0\" "
                   "cellpadding=\"4\"><tr><th>Уровень</th><th>Название</th><th>Кодов</th></tr>";
    for (const ClassifierFacts::Level& l : traits.facts().levels) {
        html += QString("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(l.level)
                    .arg(l.name.toHtmlEscaped())
                    .arg(l.count);
    }
    return html + "</table>";
}

}  // namespace

// The classifier's own documentation; an empty name (no key, no value) is said so in the window.
void MainWindow::showDocumentation() {
    const QString key = Registry::classifierKey(baseName_);
    const bool known = registry_ && !baseName_.isEmpty() && registry_->keyExists(key);
    showHelp(known ? registry_->readString(key, "Help") : QString(), 1,
             known && traits_ ? InstalledEditionHtml(*traits_) : QString());
}

void MainWindow::showAboutBox() {
    AboutBox box(this);
    prompts_->runDialog(box);
}
