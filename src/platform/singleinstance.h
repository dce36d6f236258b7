#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One running copy of the program per installation: the first takes the installation's lock
// and listens for later copies, which ask it to come to the front instead of running.
class InstallationGuard : public QObject {
    Q_OBJECT
  public:
    explicit InstallationGuard(const QString& configDir, QObject* parent = nullptr);
    ~InstallationGuard() override;

    // True when this copy holds the installation; false when another copy runs on it.
    bool acquire();
    // Called in the running copy when a later one asked it to come to the front.
    void onRaiseRequest(std::function<void()> raise) { raise_ = std::move(raise); }
    // Asks the copy running on configDir to come to the front; false when none answered.
    static bool askRunningCopyToRaise(const QString& configDir);

  private:
    static QString serverName(const QString& configDir);

    QString configDir_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
};

inline const QString kAlreadyRunning = QStringLiteral("Морвел уже запущен с этой установкой");
