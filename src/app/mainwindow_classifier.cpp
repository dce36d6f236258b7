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
const QString kSwitchAnyway = QStringLiteral("\n\nСменить классификатор без сохранения списка?");
const QString kNotSwitched = QStringLiteral("Сменить классификатор не удалось:\n");
// The title an installed classifier's edition was given at import, else the fixed table's.
QString installedTitle(const QString& databasePath, int index) {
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
    if (settings.fromFile || QFile::exists(iniFileName_)) {
        return;
    }
    QStringList keys;
    QStringList titles;
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).tableKey;
        const QString path = registry_->readString(Registry::classifierKey(key), "Path");
        if (installed_[size_t(i)] && !path.isEmpty()) {
            keys << key;
            titles << installedTitle(path, i);
        }
    }
    if (keys.size() < 2) {
        return;
    }
    const int offered = std::max<int>(0, int(keys.indexOf(settings.baseName)));
    const int chosen =
        prompts_->chooseItem("Выбор классификатора", "Классификатор:", titles, offered);
    settings.baseName = keys[chosen < 0 ? offered : chosen];
    settings.databasePath =
        registry_->readString(Registry::classifierKey(settings.baseName), "Path");
    QString error;
    if (!WriteFirstSettings(iniFileName_, workDir_,
                            {settings.baseName, settings.databasePath, {}, {}}, &error)) {
        logException(error);
    }
}

void MainWindow::fillClassifierMenu() {
    auto* group = new QActionGroup(classifierMenu_);
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!installed_[size_t(i)]) {
            continue;
        }
        const QString key = Classifier(i).tableKey;
        QAction* a = classifierMenu_->addAction(
            i == classifierIndex_
                ? traits_->title()
                : installedTitle(registry_->readString(Registry::classifierKey(key), "Path"), i));
        a->setCheckable(true);
        a->setData(key);
        a->setChecked(i == classifierIndex_);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, key, group] {
            runCommand([this, key] { switchClassifier(key); });
            // Still on this classifier (cancelled or refused): its item stays checked.
            for (QAction* item : group->actions()) {
                item->setChecked(item->data().toString() == baseName_);
            }
        });
    }
}

bool MainWindow::switchClassifier(const QString& key, const QStringList& codesToShow) {
    if (key == baseName_ || !session_ || switched_) {
        return false;
    }
    if (!saveOnExit(kSwitchAnyway)) {
        return false;
    }
    try {
        MakeCurrentClassifier(iniFileName_, session_->workDir, key);
    } catch (const std::exception& e) {
        logException(QString::fromStdString(e.what()));
        prompts_->error(kNotSwitched + QString::fromStdString(e.what()));
        return false;
    }
    switched_ = true;
    emit classifierSwitched(codesToShow);
    return true;
}
