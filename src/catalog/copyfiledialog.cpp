#include "copyfiledialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>
#include <algorithm>

#include "guards.h"
#include "prompts.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRight = 279;  // right edge of the two lines of text

void setElided(QLabel* label, const QString& text) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
}

bool within(const QString& dir, const QString& root) {
    return root == "/" || dir == root || dir.startsWith(root + '/');
}

}  // namespace

CopyFileDialog::CopyFileDialog(Database& catalogue, Prompts& prompts, CatalogueEntry entry,
                               QString fileName, bool isMove, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      actionLabel_(new QLabel(isMove ? "Переместить файл " : "Копировать файл ", this)),
      fileLabel_(new QLabel(this)),
      directoryLabel_(new QLabel(this)),
      directoryTree_(new QTreeView(this)),
      driveChooser_(new QComboBox(this)),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Отмена", this)),
      catalogue_(catalogue),
      prompts_(prompts),
      entry_(std::move(entry)),
      fileName_(std::move(fileName)),
      isMove_(isMove),
      model_(new QFileSystemModel(this)) {
    setWindowTitle(isMove ? "Перемещение файла" : "Копирование файла");
    setFixedSize(287, 220);

    // The label keeps its trailing blank, so the file name follows it as one line of text.
    actionLabel_->setGeometry(kMargin, kMargin, actionLabel_->sizeHint().width(), 17);
    const int fileLeft = kMargin + actionLabel_->width();
    fileLabel_->setGeometry(fileLeft, kMargin, kRight - fileLeft, 17);
    setElided(fileLabel_, fileName_);
    auto* into = new QLabel("в", this);
    into->setGeometry(kMargin, 30, into->sizeHint().width() + 4, 17);
    const int dirLeft = kMargin + into->width();
    directoryLabel_->setGeometry(dirLeft, 30, kRight - dirLeft, 17);

    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    directoryTree_->setModel(model_);
    for (int col = 1; col < model_->columnCount(); ++col) {
        directoryTree_->hideColumn(col);
    }
    directoryTree_->setHeaderHidden(true);
    directoryTree_->setGeometry(kMargin, 56, 145, 97);
    driveChooser_->setGeometry(kMargin, 161, 145, 24);
    okButton_->setGeometry(200, 56, 75, 25);
    cancelButton_->setGeometry(200, 90, 75, 25);
    okButton_->setDefault(true);

    fillDrives();
    setDirectory(QDir::currentPath());

    connect(directoryTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CopyFileDialog::followTree);
    // The model reads and sorts directories in the background, moving the chosen one down as
    // rows arrive: it is brought back into view until the user takes the tree in hand.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (revealPending_ && within(directory_, loaded)) {
            revealDirectory();
        }
    });
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] {
        if (revealPending_) {
            revealDirectory();
        }
    });
    for (QWidget* part : {static_cast<QWidget*>(directoryTree_), directoryTree_->viewport(),
                          static_cast<QWidget*>(directoryTree_->verticalScrollBar())}) {
        part->installEventFilter(this);
    }
    connect(driveChooser_, &QComboBox::activated, this, &CopyFileDialog::chooseDrive);
    connect(okButton_, &QPushButton::clicked, this, &CopyFileDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyFileDialog::fillDrives() {
    QStringList roots{"/"};  // always offered, even where its file system is not listed
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && QFileInfo(root).isDir() &&
            !roots.contains(root)) {
            roots << root;
        }
    }
    std::sort(roots.begin() + 1, roots.end());
    driveChooser_->addItems(roots);
}

int CopyFileDialog::driveOf(const QString& dir) const {
    int best = 0;
    for (int i = 1; i < driveChooser_->count(); ++i) {
        const QString root = driveChooser_->itemText(i);
        if (within(dir, root) && root.size() > driveChooser_->itemText(best).size()) {
            best = i;
        }
    }
    return best;
}

void CopyFileDialog::setDirectory(const QString& dir) {
    directory_ = QDir::cleanPath(QDir(dir).absolutePath());
    const int drive = driveOf(directory_);
    const QString root = driveChooser_->itemText(drive);
    driveChooser_->setCurrentIndex(drive);
    model_->setRootPath(root);
    directoryTree_->setRootIndex(model_->index(root));
    directoryTree_->collapseAll();
    revealPending_ = true;
    revealDirectory();
    showDirectory();
}

void CopyFileDialog::revealDirectory() {
    const QModelIndex current = model_->index(directory_);
    if (directoryTree_->currentIndex() != current) {
        directoryTree_->setCurrentIndex(current);
    }
    directoryTree_->scrollTo(current);  // opens the branches above it
}

bool CopyFileDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel) {
        revealPending_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

void CopyFileDialog::showDirectory() {
    setElided(directoryLabel_, directory_);
}

void CopyFileDialog::chooseDrive(int index) {
    setDirectory(driveChooser_->itemText(index));
}

void CopyFileDialog::followTree(const QModelIndex& current) {
    if (current.isValid()) {
        directory_ = model_->filePath(current);
        showDirectory();
    }
}

void CopyFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
}

void CopyFileDialog::confirm() {
    {
        const WaitCursor wait;
        outcome_ = CopyOrMove(catalogue_, entry_, fileName_, directory_, isMove_);
    }
    for (const QString& error : CopyMoveErrors(*outcome_)) {
        prompts_.error(error);
    }
    accept();
}
