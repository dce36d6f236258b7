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

    enum class Claim {
        Held,              // this copy holds the installation
        RunningElsewhere,  // another copy runs on it
        NotWritable,       // the lock cannot be written: a read-only installation, a full disk
    };
    Claim acquire();
    // Takes the installation's lock alone, without listening for later copies: for work on its
    // files that a running copy must not see (it holds the lock as long as it runs).
    Claim lock();
    // Why the lock could not be written, after acquire() or lock() said NotWritable.
    QString failure() const { return failure_; }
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
    QString failure_;
};

inline const QString kAlreadyRunning = QStringLiteral("Морвел уже запущен с этой установкой");

// The question asked when the installation in dir cannot be written, saying why.
QString NotWritableQuestion(const QString& dir, const QString& why);
