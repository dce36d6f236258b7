// Choosing the classifier: once at a first start, and from the menu "Классификатор" later.
#include <QActionGroup>
#include <QFile>
#include <QMenu>

#include "database.h"
#include "facts.h"
#include "listsession.h"
#include "mainwindow.h"
#include "prompts.h"
#include "registry.h"
#include "settings.h"
#include "traits.h"

namespace {
// Passed to saveOnExit in switchClassifier, so this question is asked when a switch would leave
// the working list unsaved.
const QString kSwitchAnyway = QStringLiteral("\n\nСменить классификатор без сохранения списка?");
// Put in front of the exception text when MakeCurrentClassifier throws, with the line break
// separating the two.
const QString kNotSwitched = QStringLiteral("Сменить классификатор не удалось:\n");
// The title an installed classifier's edition was given at import, else the fixed table's.
QString installedTitle(const QString& databasePath, int index) {
    // Any DbError, whether from opening the file read-only or from reading the stored title, falls
    // back to the fixed table's entry for the same index, so a missing or damaged database still
    // yields a title.
    try {
        Database db(databasePath, Database::Mode::ReadOnly);
        return StoredTitle(db, index);
    } catch (const DbError&) {
        return Classifier(index).title;
    }
}
}  // namespace

// A first start with several classifiers installed offers them once; the choice is the
// classifier of the next starts too.
void MainWindow::offerClassifierChoice(WorkSettings& settings) {
    // Only a very first start asks: settings read from a file, or an ini file already on disk,
    // mean that a classifier was chosen before.
    if (settings.fromFile || QFile::exists(iniFileName_)) {
        return;
    }
    QStringList keys;
    QStringList titles;
    // A classifier is offered only when installed_ marks it and the registry gives it a non-empty
    // Path; keys and titles stay parallel, so the index of the chosen title also picks its key.
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).classifierKey;
        const QString path = registry_->readString(Registry::classifierSection(key), "Path");
        if (installed_[size_t(i)] && !path.isEmpty()) {
            keys << key;
            titles << installedTitle(path, i);
        }
    }
    // With no candidate or only one, there is nothing to choose, and the settings stay as they
    // were.
    if (keys.size() < 2) {
        return;
    }
    // The current key is preselected; when it is not among the candidates, indexOf gives -1 and
    // the first item is offered instead (keys [A, B] with current key C offer 0).
    const int offered = std::max<int>(0, int(keys.indexOf(settings.classifierKey)));
    const int chosen =
        prompts_->chooseItem("Выбор классификатора", "Классификатор:", titles, offered);
    // A negative answer from the dialog keeps the offered item, so a key is always chosen.
    settings.classifierKey = keys[chosen < 0 ? offered : chosen];
    settings.databasePath =
        registry_->readString(Registry::classifierSection(settings.classifierKey), "Path");
    QString error;
    // A failed write is only logged; settings still carry the choice for this run.
    if (!WriteFirstSettings(iniFileName_, workDir_,
                            {settings.classifierKey, settings.databasePath, {}, {}}, &error)) {
        logException(error);
    }
}

void MainWindow::fillClassifierMenu() {
    auto* group = new QActionGroup(classifierMenu_);
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!installed_[size_t(i)]) {
            continue;
        }
        const QString key = Classifier(i).classifierKey;
        // The current classifier reuses the title its traits hold; every other item opens its own
        // database for the stored title.
        QAction* a = classifierMenu_->addAction(
            i == classifierIndex_
                ? traits_->title()
                : installedTitle(registry_->readString(Registry::classifierSection(key), "Path"),
                                 i));
        a->setCheckable(true);
        // The key kept in the item's data is what the check loop below compares with
        // classifierKey_.
        a->setData(key);
        a->setChecked(i == classifierIndex_);
        group->addAction(a);
        // The group checks the clicked item before the command runs; after runCommand returns,
        // every item is checked again against the key that is actually current.
        connect(a, &QAction::triggered, this, [this, key, group] {
            runCommand([this, key] { switchClassifier(key); });
            // Still on this classifier (cancelled or refused): its item stays checked.
            for (QAction* item : group->actions()) {
                item->setChecked(item->data().toString() == classifierKey_);
            }
        });
    }
}

bool MainWindow::switchClassifier(const QString& key, const QStringList& codesToShow) {
    // Refused for the current key, when there is no list session, or once switched_ is set, so a
    // window switches at most once.
    if (key == classifierKey_ || !session_ || switched_) {
        return false;
    }
    // A false result from saveOnExit means the switch was declined; nothing has been changed yet.
    if (!saveOnExit(kSwitchAnyway)) {
        return false;
    }
    try {
        // When this throws, the steps below are skipped: switched_ stays false, no signal is sent,
        // and the window stays on the old classifier.
        MakeCurrentClassifier(iniFileName_, session_->workDir(), key);
    } catch (const std::exception& e) {
        logException(QString::fromStdString(e.what()));
        prompts_->error(kNotSwitched + QString::fromStdString(e.what()));
        return false;
    }
    // Set before the signal is emitted, so a switch requested while the signal is handled is
    // refused.
    switched_ = true;
    // codesToShow carries the linked codes from followLink to be shown after the switch; otherwise
    // it is empty.
    emit classifierSwitched(codesToShow);
    return true;
}
