#include "catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

#include "database.h"
#include "inifile.h"

QString ShortDate(const QDateTime& when) {
    return QLocale::system().toString(when.date(), QLocale::ShortFormat);
}

QString LongTime(const QDateTime& when) {
    return QLocale::system().toString(when.time(), QLocale::LongFormat);
}

RegisterResult RegisterEntry(Database& catalogue, const CatalogueEntry& e, const QDateTime& now) {
    const QString where = "WHERE Keyword = ? and Path = ? and Name = ? and Ext = ?";
    bool exists = false;
    {
        Statement lookUp(catalogue, "SELECT * FROM Catalogue " + where);
        lookUp.bind(1, e.keyword).bind(2, e.path).bind(3, e.name).bind(4, e.ext);
        exists = lookUp.next();
    }
    const QString comment = e.comment.trimmed();
    if (!exists) {
        try {
            Statement insert(catalogue,
                             "INSERT INTO Catalogue (Keyword, Name, Ext, Path, CreateDate, "
                             "CreateTime, Comment, CodeNum, SelCodeNum, Type) VALUES (?, ?, ?, ?, "
                             "?, ?, ?, ?, ?, ?)");
            insert.bind(1, e.keyword).bind(2, e.name).bind(3, e.ext).bind(4, e.path);
            insert.bind(5, ShortDate(now)).bind(6, LongTime(now)).bind(7, comment);
            insert.bind(8, qint64(qint32(e.codeNum))).bind(9, qint64(qint32(e.selCodeNum)));
            insert.bind(10, e.type);
            insert.run();
            return RegisterResult::Inserted;
        } catch (const DbError&) {
            return RegisterResult::InsertFailed;
        }
    }
    try {
        Statement update(
            catalogue,
            "UPDATE Catalogue SET CreateDate = ?, CreateTime = ?, Comment = ?\n" + where);
        update.bind(1, ShortDate(now)).bind(2, LongTime(now)).bind(3, comment);
        update.bind(4, e.keyword).bind(5, e.path).bind(6, e.name).bind(7, e.ext);
        update.run();
        return RegisterResult::Updated;
    } catch (const DbError&) {
        return RegisterResult::UpdateFailed;
    }
}

void WriteListFile(const QString& fileName, const QString& base, const QString& comment,
                   const QString& unselect, const QString& select, const QDateTime& now) {
    IniFile ini;
    ini.load(fileName);
    ini.setValue("List", "Base", base);
    ini.setValue("List", "Date", ShortDate(now));
    ini.setValue("List", "Comment", comment);
    ini.setValue("List", "Unselect", unselect);
    ini.setValue("List", "Select", select);
    QString error;
    if (!ini.save(fileName, &error)) {
        throw std::runtime_error(error.toStdString());
    }
}

FileNameParts SplitFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    QString dir = QDir::cleanPath(info.absolutePath());
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf('.');
    FileNameParts parts;
    parts.path = dir;
    parts.name = dot < 0 ? file : file.left(dot);
    parts.ext = dot < 0 ? QString() : file.mid(dot + 1);
    return parts;
}
