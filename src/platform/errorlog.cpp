#include "errorlog.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

QString ShortDate(const QDateTime& when) {
    return QLocale::system().toString(when.date(), QLocale::ShortFormat);
}

QString LongTime(const QDateTime& when) {
    // The regional long time without the zone Qt's long format appends ("21:16:49 UTC").
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return QLocale::system().toString(when.time(), format.trimmed());
}

bool AppendErrorLog(const QString& fileName, const QString& message, const QDateTime& when) {
    try {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return false;
        }
        const QString stamp = ShortDate(when) + ' ' + LongTime(when);
        QString flat = message;
        flat.replace("\r\n", " ").replace('\n', ' ');
        QByteArray text = (stamp + "\r\n" + flat + "\r\n").toUtf8();
        return f.write(text) == text.size() && f.flush();
    } catch (...) {
        return false;
    }
}
