#include "aboutbox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "partnames.h"
#include "product.h"

void OpenUrlOnDesktop(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void CentreOnScreen(QWidget& window) {
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
}

LinkLabel::LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
    : QLabel(text, parent), onClick_(std::move(onClick)) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        onClick_();
    }
}

namespace {
constexpr QSize kClientSize(426, 353);
constexpr int kTitleHeight = 33;
constexpr int kInfoHeight = 86;
}  // namespace

AboutBox::AboutBox(QWidget* parent, UrlOpener opener)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      urlOpener(std::move(opener)),
      titleBand_(new QLabel(Product::kName, this)),
      picture_(new QLabel(this)),
      versionLabel_(new QLabel(Product::version(), this)),
      makerLabel_(new QLabel(Product::kMaker, this)),
      webLink_(new LinkLabel(
          Product::kWebAddress, [this] { urlOpener(QUrl(Product::kWebAddress)); }, this)),
      mailLink_(new LinkLabel(
          "E-Mail: " + Product::kMailAddress,
          [this] { urlOpener(QUrl("mailto:" + Product::kMailAddress)); }, this)),
      okButton_(new QPushButton("OK", this)) {
    setWindowTitle("О программе");
    QFont big = titleBand_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    titleBand_->setFont(big);
    titleBand_->setAlignment(Qt::AlignCenter);
    titleBand_->setMinimumHeight(kTitleHeight);

    const int pictureHeight = kClientSize.height() - kTitleHeight - kInfoHeight;
    picture_->setPixmap(Product::picture().scaled(kClientSize.width(), pictureHeight,
                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumHeight(pictureHeight);
    webLink_->setCursor(Qt::PointingHandCursor);

    okButton_->setDefault(true);
    okButton_->setMinimumSize(75, 25);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel* l : {versionLabel_, makerLabel_, static_cast<QLabel*>(webLink_),
                      static_cast<QLabel*>(mailLink_)}) {
        texts->addWidget(l);
    }
    // The button sits at 287, 308 of the client area in the design size.
    constexpr int kMargin = 4;
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    buttonColumn->addWidget(okButton_);
    buttonColumn->addSpacing(kClientSize.height() - 308 - 25 - kMargin);
    auto* info = new QHBoxLayout;
    info->setContentsMargins(8, kMargin, kClientSize.width() - 287 - 75, kMargin);
    info->addLayout(texts, 1);
    info->addLayout(buttonColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBand_);
    layout->addWidget(picture_, 1);
    layout->addLayout(info);
    // The sizes are those of the design, grown where the texts need more room.
    setFixedSize(layout->sizeHint().expandedTo(kClientSize));
    NameParts({{titleBand_, "titleBand"},
               {picture_, "picture"},
               {versionLabel_, "versionLabel"},
               {makerLabel_, "makerLabel"},
               {webLink_, "webLink"},
               {mailLink_, "mailLink"},
               {okButton_, "okButton"}});
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}
