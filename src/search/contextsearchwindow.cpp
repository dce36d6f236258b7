#include "contextsearchwindow.h"

#include <algorithm>

#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "database.h"
#include "guards.h"
#include "helpcontext.h"
#include "listsession.h"
#include "operation.h"
#include "partnames.h"
#include "prompts.h"
#include "workinglist.h"

namespace {
const QString kEmptyText = QStringLiteral("Строка поиска пуста...");
const QString kNothingFound = QStringLiteral("Нет кодов, соответствующих заданным условиям поиска");
const QString kEmptyResult =
    QStringLiteral("Результирующий список пуст.\nБудет восстановлен текущий");
constexpr int kColumns = 5;

// The found codes in five columns filled top to bottom, scrolled sideways like a multi-column
// list box.
class ColumnList : public QListWidget {
  public:
    explicit ColumnList(QWidget* parent) : QListWidget(parent) {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::ClickFocus);  // out of the Tab order
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QListWidget::resizeEvent(event);
        setGridSize(QSize(std::max(1, viewport()->width() / kColumns), fontMetrics().height() + 2));
    }
};
}  // namespace

ContextSearchWindow::ContextSearchWindow(ListSession& session, int classifierIndex,
                                         SaveListAsFn saveListAs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      contextString_(new QLineEdit(this)),
      searchButton_(new QPushButton("Искать", this)),
      foundList_(new ColumnList(this)),
      countLabel_(new QLabel("0", this)),
      menuBar_(new QMenuBar(this)),
      regionMenu_(menuBar_->addMenu("Область поиска")),
      methodMenu_(menuBar_->addMenu("Метод поиска")),
      executeMenu_(menuBar_->addMenu("Выполнить")),
      session_(session),
      classifierIndex_(classifierIndex),
      saveListAs_(std::move(saveListAs)) {
    resize(360, 640);
    SetHelpContext(this, "contextwindow");

    regionItems_[GroupRegion] = regionMenu_->addAction("Наименования группировок");
    regionItems_[DescriptionRegion] = regionMenu_->addAction("Описание группировки");
    regionItems_[ExclRegion] = regionMenu_->addAction("Исключения");
    regionItems_[InclRegion] = regionMenu_->addAction("Группировка включает");
    regionItems_[PostRegion] = regionMenu_->addAction(QString());
    for (QAction* item : regionItems_) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { regionClicked(item); });
    }
    regionItems_[GroupRegion]->setChecked(true);

    auto* methods = new QActionGroup(this);
    unionMethod_ = methodMenu_->addAction("Объединение");
    intersectMethod_ = methodMenu_->addAction("Пересечение");
    for (QAction* method : {unionMethod_, intersectMethod_}) {
        method->setCheckable(true);
        methods->addAction(method);
    }
    unionMethod_->setChecked(true);

    replaceCommand_ = executeMenu_->addAction("Заменить");
    unionCommand_ = executeMenu_->addAction("Объединить");
    intersectCommand_ = executeMenu_->addAction("Пересечь");
    excludeCommand_ = executeMenu_->addAction("Исключить");
    saveCommand_ = executeMenu_->addAction("Записать на диск");
    executeMenu_->menuAction()->setEnabled(false);
    exitCommand_ = menuBar_->addAction("Выход");

    connect(replaceCommand_, &QAction::triggered, this, [this] { apply(Combine::Replace); });
    connect(unionCommand_, &QAction::triggered, this, [this] { apply(Combine::Union); });
    connect(intersectCommand_, &QAction::triggered, this, [this] { apply(Combine::Intersect); });
    connect(excludeCommand_, &QAction::triggered, this, [this] { apply(Combine::Exclude); });
    connect(saveCommand_, &QAction::triggered, this, &ContextSearchWindow::saveFound);
    connect(exitCommand_, &QAction::triggered, this, &QDialog::reject);

    // Enter in the text box must not start the search.
    searchButton_->setAutoDefault(false);
    searchButton_->setDefault(false);
    connect(searchButton_, &QPushButton::clicked, this, &ContextSearchWindow::search);
    connect(contextString_, &QLineEdit::textChanged, this,
            &ContextSearchWindow::updateSearchButton);

    auto* top = new QHBoxLayout;
    top->addWidget(contextString_, 1);
    top->addWidget(searchButton_);

    auto* group = new QGroupBox("Список найденных кодов", this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(foundList_);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Кодов:", this));
    bottom->addWidget(countLabel_);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);
    NameParts({{contextString_, "contextString"},
               {searchButton_, "searchButton"},
               {foundList_, "foundList"},
               {countLabel_, "countLabel"},
               {menuBar_, "menuBar"},
               {regionMenu_, "regionMenu"},
               {methodMenu_, "methodMenu"},
               {executeMenu_, "executeMenu"},
               {unionMethod_, "unionMethod"},
               {intersectMethod_, "intersectMethod"},
               {replaceCommand_, "replaceCommand"},
               {unionCommand_, "unionCommand"},
               {intersectCommand_, "intersectCommand"},
               {excludeCommand_, "excludeCommand"},
               {saveCommand_, "saveCommand"},
               {exitCommand_, "exitCommand"}});
}

int ContextSearchWindow::showModal(bool wholeClassifier) {
    wholeClassifier_ = wholeClassifier;
    setWindowTitle(wholeClassifier ? "Контекстный поиск" : "Поиск в найденном");
    return session_.prompts().runDialog(*this);
}

void ContextSearchWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    updateSearchButton();
    executeMenu_->menuAction()->setEnabled(false);
    const SearchRegions regions = ContextSearchRegions(classifierIndex_);
    for (int i = 0; i < kSearchRegionCount; ++i) {
        QAction* item = regionItems_[size_t(i)];
        const SearchRegion& region = regions[size_t(i)];
        item->setChecked(i == GroupRegion);
        item->setVisible(region.offered());
        if (region.offered()) {
            item->setText(region.caption);
        }
    }
    foundList_->clear();
    countLabel_->setText("0");
    contextString_->setFocus();
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void ContextSearchWindow::updateSearchButton() {
    searchButton_->setEnabled(ContextSearchTextAccepted(contextString_->text()));
}

int ContextSearchWindow::checkedRegionCount() const {
    int count = 0;
    for (const QAction* item : regionItems_) {
        count += item->isChecked() ? 1 : 0;
    }
    return count;
}

void ContextSearchWindow::regionClicked(QAction* item) {
    // The click has already toggled the item: one region at least stays checked.
    if (!item->isChecked() && checkedRegionCount() == 0) {
        item->setChecked(true);
    }
}

ContextSearchRequest ContextSearchWindow::request() const {
    ContextSearchRequest r;
    r.table = session_.list().table();
    r.text = contextString_->text().trimmed();
    for (int i = 0; i < kSearchRegionCount; ++i) {
        r.checked[size_t(i)] = regionItems_[size_t(i)]->isChecked();
    }
    r.method = intersectMethod_->isChecked() ? SearchMethod::Intersection : SearchMethod::Union;
    r.wholeClassifier = wholeClassifier_;
    r.unmarkedCodes = session_.unmarkedCodes();
    return r;
}

void ContextSearchWindow::search() {
    const ContextSearchRequest r = request();
    if (r.text.isEmpty()) {
        session_.prompts().message(kEmptyText);
        contextString_->setFocus();
        return;
    }
    QStringList codes;
    WaitCursor wait;
    if (find(r, codes)) {
        showFound(codes);
    }
}

bool ContextSearchWindow::find(const ContextSearchRequest& r, QStringList& codes) {
    if (!wordIndex_) {
        wordIndex_.emplace(session_.list().database(), r.table);
    }
    QString failed;
    const WordIndex* const tries[] = {&*wordIndex_, nullptr};
    for (const WordIndex* index : tries) {
        const std::optional<BoundStatement> statement =
            BuildContextStatement(classifierIndex_, r, index);
        if (!statement) {
            return true;  // within a list without unmarked codes there is nothing to look at
        }
        if (statement->sql() == failed) {
            return false;
        }
        try {
            codes = RunContextSearch(session_.list().database(), *statement);
            return true;
        } catch (const DbError& e) {
            // Unexpected: logged, and the codes found before stay listed. A damaged word index
            // is given up and the rows are read instead.
            session_.logFailure(e.message());
            failed = statement->sql();
            wordIndex_->disable();
        }
    }
    return false;
}

void ContextSearchWindow::showFound(const QStringList& codes) {
    foundList_->clear();
    countLabel_->setText(QString::number(codes.size()));
    if (codes.isEmpty()) {
        session_.prompts().message(kNothingFound);
        executeMenu_->menuAction()->setEnabled(false);
        return;
    }
    executeMenu_->menuAction()->setEnabled(true);
    RepaintSuspended still(foundList_);
    foundList_->addItems(codes);
}

QStringList ContextSearchWindow::foundCodes() const {
    QStringList codes;
    codes.reserve(foundList_->count());
    for (int i = 0; i < foundList_->count(); ++i) {
        codes << foundList_->item(i)->text();
    }
    return codes;
}

void ContextSearchWindow::apply(Combine how) {
    session_.saveListSnapshot(session_.undoFile());
    finishApply(session_.combine(how, foundCodes(), {}));
}

void ContextSearchWindow::saveFound() {
    const QStringList codes = foundCodes();
    if (saveListAs_) {
        saveListAs_(BuildFoundList(codes), 0, int(codes.size()), QString());
    }
    // The window closes whether or not a file was written.
    session_.refresh();
    finishApply(true);
}

void ContextSearchWindow::finishApply(bool resultNotEmpty) {
    foundList_->clear();
    countLabel_->setText("0");
    executeMenu_->menuAction()->setEnabled(false);
    if (resultNotEmpty) {
        accept();
    } else {
        session_.prompts().message(kEmptyResult);
    }
}
