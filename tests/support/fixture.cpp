#include "fixture.h"

#include <QFile>

#include "installation.h"

const QByteArray kSmallOkved =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "A,СЕЛЬСКОЕ ХОЗЯЙСТВО,,1,Описание A,\r\n"
    "A 01,Растениеводство,A,2,,\r\n"
    "A 01.1,Зерновые,A 01,3,,\r\n"
    "A 01.11,Пшеница,A 01.1,4,,\r\n"
    "A 01.12,Рожь,A 01.1,4,,\r\n"
    "A 01.13,Ячмень,A 01.1,4,,\r\n"
    "A 02,Лесное хозяйство,A,2,,\r\n"
    "B,РЫБОЛОВСТВО,,1,,\r\n"
    "B 05,Рыбоводство,B,2,,\r\n"
    "C,ДОБЫЧА,,1,,\r\n";

Fixture::Fixture() {
    InstallHome(dir_.path(), {});
}

QString Fixture::writeFile(const QString& name, const QByteArray& text) const {
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

QString Fixture::import(const QString& key, const QByteArray& csv) const {
    return ImportClassifier(home(), key, writeFile(key + ".csv", csv)).databasePath;
}

QString Fixture::readErrorLog() const {
    QFile f(errorLog());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Fixture::sharedData(const QString& fileName) {
    const QString path = QDir(MORVEL_SHARED_DATA).filePath(fileName);
    return QFile::exists(path) ? path : QString();
}
