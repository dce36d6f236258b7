#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

InstallationGuard::InstallationGuard(const QString& configDir, QObject* parent)
    : QObject(parent),
      configDir_(QDir(configDir).absolutePath()),
      lock_(QDir(configDir_).filePath("morvel.lock")) {
    lock_.setStaleLockTime(0);  // a lock is stale only when its process is gone
}

InstallationGuard::~InstallationGuard() = default;

QString InstallationGuard::serverName(const QString& configDir) {
    const QByteArray path = QDir(configDir).absolutePath().toUtf8();
    return QString("morvel-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16)));
}

InstallationGuard::Claim InstallationGuard::lock() {
    if (lock_.tryLock(0)) {
        return Claim::Held;
    }
    switch (lock_.error()) {
        case QLockFile::LockFailedError:
            return Claim::RunningElsewhere;
        case QLockFile::PermissionError:
            failure_ = QStringLiteral("нет прав на запись или папка только для чтения");
            return Claim::NotWritable;
        default:
            failure_ = QStringLiteral("файл записать не удалось (возможно, диск заполнен)");
            return Claim::NotWritable;
    }
}

InstallationGuard::Claim InstallationGuard::acquire() {
    if (const Claim claim = lock(); claim != Claim::Held) {
        return claim;
    }
    server_ = std::make_unique<QLocalServer>();
    const QString name = serverName(configDir_);
    QLocalServer::removeServer(name);  // left by a copy that was killed
    if (server_->listen(name)) {
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                peer->deleteLater();
                if (raise_) {
                    raise_();
                }
            }
        });
    }
    return Claim::Held;
}

QString NotWritableQuestion(const QString& dir, const QString& why) {
    return "В папку установки Морвел нельзя записать:\n" + QDir::toNativeSeparators(dir) + "\n(" +
           why +
           ").\n\nОткрыть классификатор только для просмотра? Список, настройки и отчеты "
           "не будут сохранены.";
}

bool InstallationGuard::askRunningCopyToRaise(const QString& configDir) {
    QLocalSocket socket;
    socket.connectToServer(serverName(configDir));
    const bool connected = socket.waitForConnected(1000);
    socket.disconnectFromServer();
    return connected;
}
