#include "optionsdialog.h"
#include "helpcontext.h"
#include "partnames.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QSize kLeastClientSize(349, 246);

const QString kQuickText = QStringLiteral(
    "В панель 'Наименования группировок'\nпомещается информация всего о\n"
    "нескольких кодах списка, начиная с\nтекущего (по умолчанию)");
const QString kFullText = QStringLiteral(
    "В панель 'Наименования группировок'\nпомещается информация о всех кодах\n"
    "текущего списка");

}  // namespace

OptionsDialog::OptionsDialog(const OptionChoices& current, int classifierIndex,
                             const QString& descriptionCaption,
                             std::function<void(const QString&)> help, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      tabs_(new QTabWidget(this)),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Отмена", this)),
      helpButton_(new QPushButton("&Справка", this)),
      help_(std::move(help)) {
    setWindowTitle("Настройки");
    tabs_->addTab(namesTab(), "Наименования группировок");
    tabs_->addTab(panelsTab(classifierIndex, descriptionCaption), "Панели");
    tabs_->addTab(speedTab(), "Быстродействие");
    tabs_->setUsesScrollButtons(false);  // every tab caption shows whole
    // The speed tab has a topic of its own; the names and panels tabs share one.
    auto topic = [this](int tab) { SetHelpContext(this, tab == 2 ? "topic6" : "topic5"); };
    topic(tabs_->currentIndex());
    connect(tabs_, &QTabWidget::currentChanged, this, topic);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {okButton_, cancelButton_, helpButton_}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QPushButton::clicked, this, [this] { help_(HelpContext(this)); });

    showChoices(current);
    // The design size, or more when the texts need it in the font in use.
    adjustSize();
    setFixedSize(size().expandedTo(kLeastClientSize));
    NameParts({{tabs_, "tabs"},
               {quickRadio_, "quickRadio"},
               {fullRadio_, "fullRadio"},
               {hierarchyBox_, "hierarchyBox"},
               {namesBox_, "namesBox"},
               {descriptionBox_, "descriptionBox"},
               {treeBox_, "treeBox"},
               {undoBox_, "undoBox"},
               {reportAllBox_, "reportAllBox"},
               {okButton_, "okButton"},
               {cancelButton_, "cancelButton"},
               {helpButton_, "helpButton"}});
}

QWidget* OptionsDialog::namesTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    quickRadio_ = new QRadioButton(tab);
    fullRadio_ = new QRadioButton(tab);
    quickLabel_ = new QLabel(kQuickText, tab);
    fullLabel_ = new QLabel(kFullText, tab);
    int row = 0;
    for (auto [radio, label] :
         {std::pair{quickRadio_, quickLabel_}, std::pair{fullRadio_, fullLabel_}}) {
        label->setBuddy(radio);
        label->installEventFilter(this);
        grid->addWidget(radio, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return tab;
}

QWidget* OptionsDialog::panelsTab(int classifierIndex, const QString& descriptionCaption) {
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    hierarchyBox_ = new QCheckBox("Иерархия", tab);
    namesBox_ = new QCheckBox("Наименования группировок", tab);
    descriptionBox_ = new QCheckBox(descriptionCaption, tab);
    treeBox_ = new QCheckBox("Дерево иерархии кодов", tab);
    for (QCheckBox* box : {hierarchyBox_, namesBox_, descriptionBox_, treeBox_}) {
        column->addWidget(box);
    }
    column->addStretch();
    descriptionBox_->setVisible(DescriptionBoxOffered(classifierIndex));
    treeBox_->setVisible(TreeBoxOffered(classifierIndex));
    return tab;
}

QWidget* OptionsDialog::speedTab() {
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    undoBox_ = new QCheckBox("Откат списка", tab);
    reportAllBox_ = new QCheckBox("Отчет по всем кодам списка", tab);
    column->addWidget(undoBox_);
    column->addWidget(reportAllBox_);
    column->addStretch();
    return tab;
}

void OptionsDialog::showChoices(const OptionChoices& c) {
    (c.namesQuickMode ? quickRadio_ : fullRadio_)->setChecked(true);
    hierarchyBox_->setChecked(c.hierarchy);
    namesBox_->setChecked(c.names);
    descriptionBox_->setChecked(c.description);
    treeBox_->setChecked(c.tree);
    undoBox_->setChecked(c.undo);
    reportAllBox_->setChecked(c.reportAllCodes);
}

OptionChoices OptionsDialog::choices() const {
    OptionChoices c;
    c.namesQuickMode = quickRadio_->isChecked();
    c.hierarchy = hierarchyBox_->isChecked();
    c.names = namesBox_->isChecked();
    c.description = descriptionBox_->isChecked();
    c.tree = treeBox_->isChecked();
    c.undo = undoBox_->isChecked();
    c.reportAllCodes = reportAllBox_->isChecked();
    return c;
}

void OptionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// A click on the text beside a radio button selects it, as a click on the button does.
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == quickLabel_ || watched == fullLabel_)) {
        (watched == quickLabel_ ? quickRadio_ : fullRadio_)->setChecked(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
