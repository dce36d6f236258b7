// Codes of other classifiers that the current code names: a row of the description panel, and
// a command that follows them into that classifier.
#include <QAction>
#include <QMenu>

#include "classifiers.h"
#include "database.h"
#include "descriptionmodel.h"
#include "links.h"
#include "mainwindow.h"
#include "prompts.h"
#include "registry.h"
#include "search.h"
#include "traits.h"
#include "workinglist.h"

void MainWindow::loadLinks() {
    // The path lookup answers with an empty string for a key that matches no classifier index or
    // whose classifier is not installed; otherwise it gives the registry's Path for that key.
    links_ = std::make_unique<ClassifierLinks>(
        *classifierDb_, classifierKey_, [this](const QString& key) {
            const int index = ExactClassifierIndex(key);
            return index >= 0 && installed_[size_t(index)]
                       ? registry_->readString(Registry::classifierSection(key), "Path")
                       : QString();
        });
}

void MainWindow::wireLinks() {
    followLinkAction_ = new QAction("Перейти к связанному коду " + links_->label(), this);
    followLinkAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    followLinkAction_->setShortcutContext(Qt::WindowShortcut);
    // linkRow() gives a negative value when the description panel has no link row, and the command
    // is then hidden.
    followLinkAction_->setVisible(description_->linkRow() >= 0);
    runMenu_->insertAction(contextSearchAction_, followLinkAction_);
    onCommand(followLinkAction_, [this] { followLink(); });
}

void MainWindow::followLink() {
    const QString code = workingList_->currentCode();
    // With no links for this classifier or no current code, the command does nothing and shows no
    // message.
    if (!links_->any() || code.isEmpty()) {
        return;
    }
    const std::vector<LinkedCode> linked = links_->of(code);
    if (linked.empty()) {
        prompts_->message("Код " + code + " не связан с кодами " + links_->label());
        return;
    }
    // Only the classifier of the first linked code is followed; linked codes that point to other
    // classifiers are skipped below.
    const QString target = linked.front().target;
    const QString title = links_->title(target);
    if (!links_->installed(target)) {
        prompts_->message("Классификатор " + title + " не установлен");
        return;
    }
    QStringList codes;
    QStringList missing;
    for (const LinkedCode& c : linked) {
        // The target's codes split into known and missing ones; the missing ones are named only
        // when none is known, so known X with missing Y shows X and says nothing of Y.
        if (c.target == target) {
            (c.known ? codes : missing) << c.code;
        }
    }
    if (codes.isEmpty()) {
        prompts_->message("В классификаторе " + title + " нет кодов " + missing.join("; "));
    } else if (target == classifierKey_) {
        showLinkedCodes(codes);
    } else {
        switchClassifier(target, codes);
    }
}

void MainWindow::showLinkedCodes(const QStringList& codes) {
    QStringList held;
    // One statement is prepared and then rebound for each code; the classifier key itself serves
    // as the table name.
    Statement q(*classifierDb_, "SELECT 1 FROM " + classifierKey_ + " WHERE K_O_D = ?");
    for (const QString& code : codes) {
        q.bind(1, code);
        if (q.next()) {
            held << code;
        }
        // The reset is needed before the next code can be bound and stepped.
        q.reset();
    }
    if (held.isEmpty()) {
        if (!codes.isEmpty()) {
            prompts_->message("В классификаторе " + traits_->title() + " нет кодов " +
                              codes.join("; "));
        }
        return;
    }
    // The codes are brought in unmarked.
    search_->bringCodesIn(held, false);
}
