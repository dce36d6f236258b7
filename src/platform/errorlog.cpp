#include "errorlog.h"

#include <QFile>
#include <QLocale>

bool AppendErrorLog(const QString& fileName, const QString& message, const QDateTime& when) {
    try {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return false;
        }
        QLocale locale = QLocale::system();
        QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + ' ' +
                        locale.toString(when.time(), QLocale::LongFormat);
        QString flat = message;
        flat.replace("\r\n", " ").replace('\n', ' ');
        QByteArray text = (stamp + "\r\n" + flat + "\r\n").toUtf8();
        return f.write(text) == text.size() && f.flush();
    } catch (...) {
        return false;
    }
}
