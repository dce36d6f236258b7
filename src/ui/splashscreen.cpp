#include "splashscreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "aboutbox.h"
#include "partnames.h"
#include "product.h"

namespace {
constexpr QSize kSplashSize(648, 445);
constexpr QSize kPictureSize(648, 360);
constexpr int kMakerHeight = 41;
constexpr int kProductHeight = 45;
// The classic desktop background: white bold text reads well on it.
const QColor kDesktopColour(58, 110, 165);

QLabel* whiteBoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
}  // namespace

SplashScreen::SplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      makerBand_(whiteBoldLabel(Product::kMaker, this)),
      picture_(new QLabel(this)),
      productLabel_(whiteBoldLabel(Product::kName + "\n" + Product::kYears, this)),
      timer_(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the splash screen must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, kDesktopColour);
    setPalette(p);
    setAutoFillBackground(true);

    makerBand_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    makerBand_->setMinimumHeight(kMakerHeight);
    picture_->setPixmap(
        Product::picture().scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(kPictureSize);
    productLabel_->setMinimumHeight(kProductHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makerBand_);
    layout->addWidget(picture_, 1);
    layout->addWidget(productLabel_);
    setFixedSize(layout->sizeHint().expandedTo(kSplashSize));

    timer_->setSingleShot(true);
    timer_->setInterval(kInterval);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    timer_->start();
    NameParts({{makerBand_, "makerBand"},
               {picture_, "picture"},
               {productLabel_, "productLabel"},
               {timer_, "timer"}});
}

SplashScreen* ShowSplash() {
    auto* splash = new SplashScreen;
    CentreOnScreen(*splash);
    splash->show();
    // The event loop is not running yet: let the window appear, then paint it now.
    QElapsedTimer waited;
    waited.start();
    while (!splash->windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}
