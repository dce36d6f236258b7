#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

#include "mainwindow.h"
#include "numericlocale.h"
#include "paths.h"
#include "prompts.h"
#include "singleinstance.h"
#include "splashscreen.h"
#include "translations.h"

namespace {

// A backstop for failures escaping event handlers: logged, never shown.
class GuardedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    MainWindow* form = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            if (form) {
                form->logException(QString::fromStdString(e.what()));
            }
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    UseCNumericConvention();
    QApplication::setApplicationName("morvel");
    QApplication::setWindowIcon(QIcon(":/images/icon.svg"));
    QGuiApplication::setDesktopFileName("ru.vesk.Morvel");
    InstallQtTranslations();
    StartupOptions options;
    options.configDir = ConfigDir();
    // Two copies on one installation would write its settings, snapshots and lists at once.
    QDir().mkpath(options.configDir);
    InstallationGuard guard(options.configDir);
    switch (guard.acquire()) {
        case InstallationGuard::Claim::Held:
            break;
        case InstallationGuard::Claim::RunningElsewhere:
            InstallationGuard::askRunningCopyToRaise(options.configDir);
            QTextStream(stderr) << kAlreadyRunning << '\n';
            WidgetPrompts(nullptr).message(kAlreadyRunning);
            return 1;
        case InstallationGuard::Claim::NotWritable: {
            const QString question = NotWritableQuestion(options.configDir, guard.failure());
            QTextStream(stderr) << question << '\n';
            if (WidgetPrompts(nullptr).confirm(question, false) != Prompts::Answer::Yes) {
                return 1;
            }
            options.browseOnly = true;
            break;
        }
    }
    options.errorLogFile = QDir::current().filePath("Error.log");
    // Up before the start-up work and gone on its own timer once the event loop runs.
    QPointer<SplashScreen> splash = ShowSplash();
    std::unique_ptr<MainWindow> form;
    // A window on the classifier of the settings file; after a switch its successor takes the
    // place of the one before, as a new start would, and shows the codes the switch was for.
    std::function<void(const QStringList&)> open = [&](const QStringList& codesToShow) {
        std::unique_ptr<MainWindow> before = std::move(form);
        auto next = std::make_unique<MainWindow>(options);
        if (next->terminated()) {
            QApplication::quit();
            return;
        }
        app.form = next.get();
        QObject::connect(
            next.get(), &MainWindow::classifierSwitched, &app,
            [&open, &app](const QStringList& codes) {
                QTimer::singleShot(0, &app, [&open, codes] { open(codes); });
            },
            Qt::QueuedConnection);
        if (before && !before->isMaximized()) {
            next->setGeometry(before->geometry());
            next->show();
        } else {
            next->resize(next->screen()->availableGeometry().size());
            next->showMaximized();
        }
        form = std::move(next);
        if (before) {
            before->close();  // asks nothing: the switch dealt with its list
        }
        if (!codesToShow.isEmpty()) {
            form->runCommand([&form, codesToShow] { form->showLinkedCodes(codesToShow); });
        }
    };
    guard.onRaiseRequest([&form] {
        if (form) {
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
            form->raise();
            form->activateWindow();
        }
    });
    open({});
    if (!form) {
        return 0;
    }
    // Without a window manager the newer window would cover it: keep it on top explicitly.
    if (splash) {
        splash->raise();
    }
    return QApplication::exec();
}
