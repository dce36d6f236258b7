// Copying and moving catalogued files: the files on disk and the catalogue entries after it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

#include "catalogue.h"
#include "copyfiledialog.h"
#include "copymove.h"
#include "database.h"
#include "errorlog.h"
#include "fixture.h"
#include "parts.h"
#include "scratchmount.h"
#include "scriptedprompts.h"

namespace {

const QDateTime kThen(QDate(2001, 2, 3), QTime(4, 5, 6));
const QDateTime kNow(QDate(2024, 11, 12), QTime(13, 14, 15));

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

CatalogueEntry listEntry(const QString& keyword, const QString& name, const QString& path,
                         const QString& comment, int codes, int marked) {
    CatalogueEntry e;
    e.keyword = keyword;
    e.name = name;
    e.ext = "lst";
    e.path = path;
    e.comment = comment;
    e.codeNum = codes;
    e.selCodeNum = marked;
    e.type = "List";
    return e;
}

// A list test.lst of OKVED registered in Lists, an Archive beside it, and an entry of another
// classifier for the same name in Archive that nothing may touch.
struct Scene {
    Fixture fx;
    Database cat{fx.path("Catalog.db"), Database::Mode::ReadWrite};
    QString lists = fx.path("Lists");
    QString archive = fx.path("Archive");
    CatalogueEntry entry = listEntry("OKVED", "test", lists, "мой список", 12, 3);
    QByteArray content = "[List]\nBase=OKVED\n";

    explicit Scene(const QString& name = "test") {
        entry.name = name;
        QDir(fx.home()).mkpath("Lists");
        QDir(fx.home()).mkpath("Archive");
        writeAll(source(), content);
        RegisterEntry(cat, entry, kThen);
        RegisterEntry(cat, listEntry("OKP", name, archive, "чужой", 7, 7), kThen);
    }
    QString source() const { return TargetFileName(lists, entry.name, entry.ext); }
    QString target() const { return TargetFileName(archive, entry.name, entry.ext); }

    // An older file of the same name in Archive, registered or not.
    void oldTarget(bool listed) {
        writeAll(target(), "old file");
        if (listed) {
            RegisterEntry(cat, listEntry("OKVED", entry.name, archive, "old", 1, 0), kThen);
        }
    }

    // The OKVED entries of the file's name as "path|comment|counts|type|date|time", sorted.
    QStringList rows() {
        Statement q(cat,
                    "SELECT Path, Comment, CodeNum, SelCodeNum, Type, CreateDate, CreateTime FROM "
                    "Catalogue WHERE Keyword = 'OKVED' AND Name = ? AND Ext = 'lst'");
        q.bind(1, entry.name);
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int c = 0; c < q.columnCount(); ++c) {
                cols << q.text(c);
            }
            out << cols.join('|');
        }
        out.sort();
        return out;
    }
    // "L:src" the entry in Lists, "A:src" it moved to Archive, "A:new" its copy made at kNow,
    // "A:old" the older entry in Archive.
    QString row(const QString& token) const {
        const QString path = token.startsWith('L') ? lists : archive;
        const QString data = token.endsWith("old") ? "old|1|0|List" : "мой список|12|3|List";
        const QDateTime when = token.endsWith("new") ? kNow : kThen;
        return QStringList{path, data, ShortDate(when), LongTime(when)}.join('|');
    }
    QStringList expected(const QStringList& tokens) const {
        QStringList out;
        for (const QString& t : tokens) {
            out << row(t);
        }
        out.sort();
        return out;
    }
    QStringList otherClassifier() {
        Statement q(cat, "SELECT Path || '|' || Comment FROM Catalogue WHERE Keyword = 'OKP'");
        QStringList out;
        while (q.next()) {
            out << q.text(0);
        }
        return out;
    }
};

enum class Before { Nothing, UnlistedFile, ListedFile, IsTheSource, IsTheSourceByALink };

struct Case {
    const char* what;
    bool isMove;
    Before target;
    QStringList entries;
    bool sourceStays;
    QString name = "test";
};

}  // namespace

TEST(CopyOrMove, FilesAndEntriesAfterEachKindOfTarget) {
    const QString quoted = "it's \"q\"";
    const Case cases[] = {
        {"copy", false, Before::Nothing, {"L:src", "A:new"}, true},
        {"copy over an unlisted file", false, Before::UnlistedFile, {"L:src", "A:new"}, true},
        {"copy again", false, Before::ListedFile, {"L:src", "A:old"}, true},
        {"copy onto itself", false, Before::IsTheSource, {"L:src"}, true},
        {"move", true, Before::Nothing, {"A:src"}, false},
        {"move over an unlisted file", true, Before::UnlistedFile, {"A:src"}, false},
        {"move onto a listed file", true, Before::ListedFile, {"A:old"}, false},
        {"move into its own directory", true, Before::IsTheSource, {"L:src"}, true},
        {"move into a link to its directory", true, Before::IsTheSourceByALink, {"L:src"}, true},
        {"copy of a quoted name", false, Before::Nothing, {"L:src", "A:new"}, true, quoted},
        {"move of a quoted name", true, Before::ListedFile, {"A:old"}, false, quoted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(c.name);
        if (c.target == Before::UnlistedFile || c.target == Before::ListedFile) {
            s.oldTarget(c.target == Before::ListedFile);
        }
        QString dir = c.target == Before::IsTheSource ? s.lists : s.archive;
        if (c.target == Before::IsTheSourceByALink) {
            dir = s.fx.path("Link");
            ASSERT_TRUE(QFile::link(s.lists, dir));
        }
        const long long statements = s.cat.statementCount();

        const CopyMoveOutcome out = CopyOrMove(s.cat, s.entry, s.source(), dir, c.isMove, kNow);
        const long long ran = s.cat.statementCount() - statements;

        EXPECT_EQ(CopyMoveErrors(out), QStringList());
        EXPECT_EQ(QFile::exists(s.source()), c.sourceStays);
        EXPECT_EQ(readAll(TargetFileName(dir, s.entry.name, s.entry.ext)), s.content);
        EXPECT_EQ(s.rows(), s.expected(c.entries));
        EXPECT_EQ(s.otherClassifier(), QStringList({s.archive + "|чужой"}));
        // Nothing to copy means nothing to register either.
        EXPECT_EQ(ran == 0, dir != s.archive);
    }
}

TEST(CopyOrMove, AFailedCopyDeletesNothingAndRunsNoStatement) {
    for (const bool isMove : {false, true}) {
        SCOPED_TRACE(isMove ? "move" : "copy");
        Scene s;
        s.oldTarget(true);
        const QStringList before = s.rows();
        const long long statements = s.cat.statementCount();
        CopyMoveOutcome out;
        {
            UnwritableDir locked(s.archive);
            ASSERT_TRUE(locked.ok());
            out = CopyOrMove(s.cat, s.entry, s.source(), s.archive, isMove, kNow);
        }
        const QStringList errors = CopyMoveErrors(out);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Скопировать файл не удалось:\n" + s.target() + ": "))
            << errors[0].toStdString();
        EXPECT_EQ(readAll(s.source()), s.content);
        EXPECT_EQ(readAll(s.target()), "old file");
        EXPECT_EQ(s.cat.statementCount(), statements);
        EXPECT_EQ(s.rows(), before);
    }
}

// The copy is made whole before it replaces anything: a full disk keeps the older file.
TEST(CopyOrMove, AFullDiskKeepsTheOlderTargetAndTheSource) {
    ScratchMount disk("size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    Scene s;
    s.content = QByteArray(256 * 1024, 'x');
    ASSERT_TRUE(writeAll(s.source(), s.content));
    ASSERT_TRUE(writeAll(disk.filePath("test.lst"), "old file"));
    disk.fill();

    const CopyMoveOutcome out = CopyOrMove(s.cat, s.entry, s.source(), disk.path(), true, kNow);

    EXPECT_EQ(out.file, CopyMoveOutcome::File::CopyFailed);
    EXPECT_EQ(readAll(disk.filePath("test.lst")), "old file");
    EXPECT_EQ(readAll(s.source()), s.content);
    EXPECT_EQ(s.rows(), s.expected({"L:src"}));
}

TEST(CopyOrMove, AMoveWhoseSourceCannotBeDeletedSaysSoAndKeepsTheCopy) {
    Scene s;
    CopyMoveOutcome out;
    {
        UnwritableDir locked(s.lists);
        ASSERT_TRUE(locked.ok());
        out = CopyOrMove(s.cat, s.entry, s.source(), s.archive, true, kNow);
    }
    const QStringList errors = CopyMoveErrors(out);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Удалить исходный файл не удалось:\n" + s.source() + ": "))
        << errors[0].toStdString();
    EXPECT_EQ(readAll(s.source()), s.content);
    EXPECT_EQ(readAll(s.target()), s.content);
    EXPECT_EQ(s.rows(), s.expected({"A:src"}));
}

TEST(CopyOrMove, RefusedStatementsAreReportedWithTheirMessages) {
    const QString added = "Добавить запись в каталог не удалось :(";
    const QString changed = "Изменить запись в каталоге не удалось :(";
    const struct {
        const char* what;
        bool isMove;
        Before target;
        QString error;
        QStringList entries;
    } cases[] = {
        {"copy", false, Before::Nothing, added, {"L:src"}},
        {"move", true, Before::Nothing, changed, {"L:src"}},
        {"move onto a listed file", true, Before::ListedFile, changed, {"L:src", "A:old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        if (c.target == Before::ListedFile) {
            s.oldTarget(true);
        }
        for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
            s.cat.exec(QString("CREATE TRIGGER refuse%1 BEFORE %1 ON Catalogue BEGIN SELECT "
                               "RAISE(ABORT, 'no'); END")
                           .arg(change));
        }
        const CopyMoveOutcome out =
            CopyOrMove(s.cat, s.entry, s.source(), s.archive, c.isMove, kNow);
        EXPECT_EQ(CopyMoveErrors(out), QStringList(c.error));
        // A move still ends with the file in one place only: the copy is there.
        EXPECT_EQ(QFile::exists(s.source()), !c.isMove);
        EXPECT_EQ(readAll(s.target()), s.content);
        EXPECT_EQ(s.rows(), s.expected(c.entries));
    }
}

TEST(CopyOrMove, TheRootKeepsItsSingleSeparator) {
    EXPECT_EQ(TargetFileName("/", "a", "lst"), "/a.lst");
    EXPECT_EQ(TargetFileName("/tmp", "a", "rtf"), "/tmp/a.rtf");
}

TEST(CopyFileDialog, OkCopiesIntoTheDirectoryChosenInTheTree) {
    Scene s;
    // Longer than the label is wide: shown shortened, used in full.
    const QString deep = s.archive + "/" + QString(60, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(s.fx.home()));
    ScriptedPrompts prompts;
    CopyFileDialog dialog(s.cat, prompts, s.entry, s.source(), false);
    QDir::setCurrent(cwd);

    EXPECT_EQ(dialog.directory(), s.fx.home());
    EXPECT_EQ(dialog.windowTitle(), "Копирование файла");
    EXPECT_EQ(Part<QLabel>(dialog, "actionLabel")->text(), "Копировать файл ");
    EXPECT_EQ(Part<QLabel>(dialog, "fileLabel")->toolTip(), s.source());
    EXPECT_EQ(dialog.size(), QSize(287, 220));
    EXPECT_EQ(Part<QTreeView>(dialog, "directoryTree")->size(), QSize(145, 97));
    EXPECT_EQ(Part<QComboBox>(dialog, "driveChooser")->itemText(0), "/");
    dialog.show();

    auto* model = static_cast<QFileSystemModel*>(Part<QTreeView>(dialog, "directoryTree")->model());
    Part<QTreeView>(dialog, "directoryTree")->setCurrentIndex(model->index(deep));
    EXPECT_EQ(dialog.directory(), deep);
    EXPECT_EQ(Part<QLabel>(dialog, "directoryLabel")->toolTip(), deep);
    EXPECT_NE(Part<QLabel>(dialog, "directoryLabel")->text(), deep);
    Part<QPushButton>(dialog, "okButton")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.errors, QStringList());
    EXPECT_EQ(readAll(s.source()), s.content);
    EXPECT_EQ(readAll(TargetFileName(deep, "test", "lst")), s.content);
    const QDateTime today = QDateTime::currentDateTime();
    Statement q(s.cat, "SELECT CreateDate FROM Catalogue WHERE Keyword = 'OKVED' AND Path = ?");
    q.bind(1, deep);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), ShortDate(today));
}

TEST(CopyFileDialog, CancelChangesNothingAndTheDriveChooserReRootsTheTree) {
    Scene s;
    ScriptedPrompts prompts;
    CopyFileDialog dialog(s.cat, prompts, s.entry, s.source(), true);
    EXPECT_EQ(dialog.windowTitle(), "Перемещение файла");
    EXPECT_EQ(Part<QLabel>(dialog, "actionLabel")->text(), "Переместить файл ");
    dialog.show();
    dialog.setDirectory(s.archive);
    EXPECT_EQ(dialog.directory(), s.archive);
    emit Part<QComboBox>(dialog, "driveChooser")->activated(0);
    EXPECT_EQ(dialog.directory(), "/");
    auto* model = static_cast<QFileSystemModel*>(Part<QTreeView>(dialog, "directoryTree")->model());
    EXPECT_EQ(model->filePath(Part<QTreeView>(dialog, "directoryTree")->rootIndex()), "/");
    dialog.setDirectory(s.archive);
    const long long statements = s.cat.statementCount();

    Part<QPushButton>(dialog, "cancelButton")->click();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.outcome().has_value());
    EXPECT_EQ(s.cat.statementCount(), statements);
    EXPECT_EQ(readAll(s.source()), s.content);
    EXPECT_FALSE(QFile::exists(s.target()));
    EXPECT_EQ(s.rows(), s.expected({"L:src"}));
}
