#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include "mainwindow.h"
#include "paths.h"
#include "splashscreen.h"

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
                form->LogException(QString::fromStdString(e.what()));
            }
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName("morvel");
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtRussian);
    }
    StartupOptions options;
    options.configDir = ConfigDir();
    options.errorLogFile = QDir::current().filePath("Error.log");
    // Up before the start-up work and gone on its own timer once the event loop runs.
    QPointer<SplashScreen> splash = ShowSplash();
    MainWindow form(options);
    if (form.terminated()) {
        return 0;
    }
    app.form = &form;
    form.resize(form.screen()->availableGeometry().size());
    form.showMaximized();
    // Without a window manager the newer window would cover it: keep it on top explicitly.
    if (splash) {
        splash->raise();
    }
    return QApplication::exec();
}
