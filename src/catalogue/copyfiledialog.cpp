/*
 * Shows a dialog that lets the user choose a target directory in a tree of one mounted volume at a
 * time, picked from a drive chooser; its OK passes the file to CopyOrMove and reports its errors.
 * directory_ holds the choice. setDirectory picks the volume whose root is the longest one
 * containing the directory, roots the tree there and reveals the directory, and followTree copies
 * the user's later tree selections into directory_. The file system model loads directories in the
 * background, so revealPending_ keeps bringing the choice back into view until mouse, key or wheel
 * input on the tree clears it. Both name labels are elided to their width and elided again in
 * showEvent, once the widths are final.
 */
#include "copyfiledialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>
#include <algorithm>

#include "guards.h"
#include "helpcontext.h"
#include "partnames.h"
#include "prompts.h"

namespace {

constexpr int kMargin = 8;

// Cuts the middle of the text to fit the label's current width. Before the dialog is shown that
// width is not final, so showEvent repeats the call.
void setElided(QLabel* label, const QString& text) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
}

// Tests whether dir is root or lies below it. The added '/' stops a sibling matching by prefix:
// "/mnt/usb2" is not within "/mnt/usb", while "/mnt/usb/a" is. Every path is within "/".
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
    SetHelpContext(this, "copymove");
    // The labels show as much of the long names as their width allows.
    for (QLabel* label : {fileLabel_, directoryLabel_}) {
        // Ignored horizontally, so a long name cannot widen the fixed-size dialog; the text is
        // elided instead.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    auto* into = new QLabel("в", this);

    // Lists only directories and drives, and leaves out the "." and ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    directoryTree_->setModel(model_);
    // Only the name column stays; the model's other columns are hidden.
    for (int col = 1; col < model_->columnCount(); ++col) {
        directoryTree_->hideColumn(col);
    }
    directoryTree_->setHeaderHidden(true);
    // 145 by 97 pixels at the usual font, more at a larger one.
    directoryTree_->setFixedSize(std::max(145, fontMetrics().averageCharWidth() * 20),
                                 std::max(97, fontMetrics().height() * 6));

    auto* text = new QGridLayout;
    text->setHorizontalSpacing(0);
    text->addWidget(actionLabel_, 0, 0);  // its trailing blank runs on into the file name
    text->addWidget(fileLabel_, 0, 1);
    text->addWidget(into, 1, 0);
    text->addWidget(directoryLabel_, 1, 1);
    text->setColumnStretch(1, 1);
    auto* choice = new QVBoxLayout;
    choice->addWidget(directoryTree_);
    choice->addWidget(driveChooser_);
    choice->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(choice);
    body->addStretch();
    body->addSpacing(kMargin * 4);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addLayout(text);
    layout->addSpacing(kMargin);
    layout->addLayout(body);
    layout->addStretch();
    // Its usual size, or larger when a larger font needs more.
    setFixedSize(QSize(287, 220).expandedTo(minimumSizeHint()));
    // A first elision at the size before showing; showEvent redoes it at the final width.
    setElided(fileLabel_, fileName_);
    okButton_->setDefault(true);

    // The drives must be filled before setDirectory, because driveOf searches the chooser's items.
    fillDrives();
    setDirectory(QDir::currentPath());

    // Connected after the first setDirectory, so only later changes of the current row reach
    // followTree.
    connect(directoryTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CopyFileDialog::followTree);
    // The model reads and sorts directories in the background, moving the chosen one down as
    // rows arrive: it is brought back into view until the user takes the tree in hand.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // loaded is the directory itself or an ancestor of it, so its rows may have moved the
        // chosen one.
        if (revealPending_ && within(directory_, loaded)) {
            revealDirectory();
        }
    });
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] {
        if (revealPending_) {
            revealDirectory();
        }
    });
    // Mouse and wheel input go to the viewport and the scroll bar rather than to the tree widget,
    // so all three are watched.
    for (QWidget* part : {static_cast<QWidget*>(directoryTree_), directoryTree_->viewport(),
                          static_cast<QWidget*>(directoryTree_->verticalScrollBar())}) {
        part->installEventFilter(this);
    }
    // activated comes only from the user's own choice, not from setCurrentIndex in setDirectory,
    // so choosing a drive does not loop back here.
    connect(driveChooser_, &QComboBox::activated, this, &CopyFileDialog::chooseDrive);
    connect(okButton_, &QPushButton::clicked, this, &CopyFileDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    NameParts({{actionLabel_, "actionLabel"},
               {fileLabel_, "fileLabel"},
               {directoryLabel_, "directoryLabel"},
               {directoryTree_, "directoryTree"},
               {driveChooser_, "driveChooser"},
               {okButton_, "okButton"},
               {cancelButton_, "cancelButton"}});
}

void CopyFileDialog::fillDrives() {
    QStringList roots{"/"};  // always offered, even where its file system is not listed
    // Volumes that are invalid, not ready or whose root is not a directory are left out, and so is
    // a root that is already listed.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && QFileInfo(root).isDir() &&
            !roots.contains(root)) {
            roots << root;
        }
    }
    // The sort starts after the first item, so "/" keeps index 0, where driveOf falls back.
    std::sort(roots.begin() + 1, roots.end());
    driveChooser_->addItems(roots);
}

int CopyFileDialog::driveOf(const QString& dir) const {
    // Starts at "/", which holds every path, and keeps the longest root that holds dir. With roots
    // "/", "/home" and "/mnt", "/home/user/x" gives the index of "/home".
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
    // An absolute path with no trailing separator or "." parts, so within and driveOf compare like
    // with like; a relative dir is taken from the current directory of the process.
    directory_ = QDir::cleanPath(QDir(dir).absolutePath());
    const int drive = driveOf(directory_);
    const QString root = driveChooser_->itemText(drive);
    driveChooser_->setCurrentIndex(drive);
    model_->setRootPath(root);
    directoryTree_->setRootIndex(model_->index(root));
    // Collapsed first, so only the branches above the new choice are opened by revealDirectory.
    directoryTree_->collapseAll();
    revealPending_ = true;
    revealDirectory();
    showDirectory();
}

void CopyFileDialog::revealDirectory() {
    const QModelIndex current = model_->index(directory_);
    // Set only when it differs, which avoids a needless currentChanged and followTree on each load
    // signal.
    if (directoryTree_->currentIndex() != current) {
        directoryTree_->setCurrentIndex(current);
    }
    directoryTree_->scrollTo(current);  // opens the branches above it
}

bool CopyFileDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Any press, key or wheel on the tree means the user is steering it, so the automatic reveal
    // stops for good.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel) {
        revealPending_ = false;
    }
    // The event is only observed; it is never consumed here.
    return QDialog::eventFilter(watched, event);
}

void CopyFileDialog::showDirectory() {
    setElided(directoryLabel_, directory_);
}

void CopyFileDialog::chooseDrive(int index) {
    // Goes to the chosen volume's root; driveOf then finds that same item, since it is the longest
    // root holding itself.
    setDirectory(driveChooser_->itemText(index));
}

void CopyFileDialog::followTree(const QModelIndex& current) {
    // An invalid index, such as one met while the model changes, leaves the choice as it was.
    if (current.isValid()) {
        directory_ = model_->filePath(current);
        showDirectory();
    }
}

void CopyFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The labels have their widths now: the names are cut to them.
    layout()->activate();
    // Both names are cut again now that the labels have their final widths.
    setElided(fileLabel_, fileName_);
    setElided(directoryLabel_, directory_);
    // Centred on the screen's available area; without a screen the dialog stays where it was
    // placed.
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
}

void CopyFileDialog::confirm() {
    {
        // The wait cursor is limited to the copy itself, so it is restored before any error prompt
        // appears.
        const WaitCursor wait;
        outcome_ = CopyOrMove(catalogue_, entry_, fileName_, directory_, isMove_);
    }
    // Errors are shown in the order the steps ran; the dialog closes whatever the outcome, and the
    // outcome stays readable through outcome().
    for (const QString& error : CopyMoveErrors(*outcome_)) {
        prompts_.error(error);
    }
    // Accepted even when the copy failed; callers look at outcome() to tell what happened.
    accept();
}
