/*
 * Checks how the Work section of the settings file is read and written, using a scratch registry
 * in a temporary directory. ReadSettings keeps the classifier named by Base only when it is
 * installed with a path. Otherwise it falls back to an installed classifier that has one, and
 * drops the unusable Work section or logs why it could not. Env gives each case its own directory,
 * registry file and settings path. Its read() always passes the classifiers detected in that
 * registry and collects every logged message.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "registry.h"
#include "scratchmount.h"
#include "settings.h"

namespace {

// Members are built in declaration order, so dir must stay first: reg and ini take their paths
// from it.
struct Env {
    QTemporaryDir dir;
    Registry reg{dir.filePath("registry.ini")};
    QString ini = dir.filePath("Morvel.ini");
    QStringList logged;

    // An empty path creates the section with no Path value, which makes a classifier that is
    // installed but cannot be chosen.
    void install(const QString& key, const QString& path) {
        reg.createKey(Registry::classifierSection(key));
        if (!path.isEmpty()) {
            reg.writeString(Registry::classifierSection(key), "Path", path);
        }
    }
    // Replaces the settings file with exactly these bytes, so a case can feed any Work section,
    // well-formed or not.
    void writeIni(const QByteArray& text) {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // Detects classifiers afresh on every call, so install() calls made before it are seen; log
    // messages are appended to logged in order.
    WorkSettings read() {
        return ReadSettings(ini, reg, DetectInstalledClassifiers(reg),
                            [this](const QString& m) { logged << m; });
    }
};

}  // namespace

// With no settings file the choice comes from the registry alone, and reading must not create the
// file.
TEST(Settings, FirstStartTakesTheFirstInstalledClassifierWithAPath) {
    Env env;
    env.install("OKOF", "/data/okof.db");
    env.install("OKONX", "/data/okonx.db");
    env.install("OKDP_VD", "");  // a key without a path does not qualify
    WorkSettings s = env.read();
    EXPECT_EQ(s.classifierKey, "OKONX");
    EXPECT_EQ(s.databasePath, "/data/okonx.db");
    EXPECT_FALSE(QFile::exists(env.ini));
}

TEST(Settings, UnusableBaseDeletesTheFileAndFallsBack) {
    // Each Base is unusable in its own way: an uninstalled key, wrong case, quotes with SQL, an
    // empty value, and a key installed without a path.
    for (const char* base : {"OKP", "okved", "OKVED' OR 1=1 --", "", "OKDP_VD"}) {
        Env env;
        env.install("OKVED", "/data/okved.db");
        env.install("OKDP_VD", "");
        env.writeIni(QByteArray("[Work]\nBase=") + base + "\nList=('A')\nSelect=\n");
        WorkSettings s = env.read();
        EXPECT_EQ(s.classifierKey, "OKVED") << base;
        EXPECT_EQ(s.databasePath, "/data/okved.db") << base;
        EXPECT_FALSE(QFile::exists(env.ini)) << base;
    }
}

// The rest of the file (the font chosen) is not lost with the unusable Work section.
TEST(Settings, UnusableBaseKeepsTheRestOfTheFile) {
    Env env;
    env.install("OKVED", "/data/okved.db");
    env.writeIni("[Work]\nBase=NOPE\nList=('A')\n[View]\nFont=Serif,12\n");
    EXPECT_EQ(env.read().classifierKey, "OKVED");
    EXPECT_EQ(ReadPanelFont(env.ini), "Serif,12");
    QFile f(env.ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the Work section is removed: the View font is still read back, and no Work text remains
    // in the file.
    EXPECT_FALSE(f.readAll().contains("Work"));
}

TEST(Settings, AnUndeletableFileStillFallsBackAndIsLogged) {
    Env env;
    env.install("OKVED", "/data/okved.db");
    env.writeIni("[Work]\nBase=OKZ\nList=('A')\n");
    // The lock must take effect, or the deletion would succeed and the logging path would go
    // unchecked.
    UnwritableDir locked(env.dir.path());
    ASSERT_TRUE(locked.ok());
    WorkSettings s = env.read();
    EXPECT_EQ(s.classifierKey, "OKVED");
    EXPECT_EQ(s.databasePath, "/data/okved.db");
    EXPECT_FALSE(s.fromFile);  // an exit snapshot beside it is not this classifier's
    // The file survives, and exactly one message reports that it could not be deleted.
    EXPECT_TRUE(QFile::exists(env.ini));
    ASSERT_EQ(env.logged.size(), 1);
    EXPECT_TRUE(env.logged[0].contains("не может быть удален"));
}

// With nothing installed, the Base text must not be carried into the key, so both key and path
// stay empty.
TEST(Settings, NothingInstalledLeavesNoTableName) {
    Env env;
    env.writeIni("[Work]\nBase=OKVED;DROP TABLE OKVED\n");
    WorkSettings s = env.read();
    EXPECT_TRUE(s.classifierKey.isEmpty());
    EXPECT_TRUE(s.databasePath.isEmpty());
}

TEST(Settings, CodeListsAreReadWholeAndStrictly) {
    Env env;
    env.install("OKP", "/data/okp.db");
    // Each entry pads i to two digits and i*7 to four, e.g. i = 3 gives '03 0021',; 800 of them go
    // far past 2047 characters.
    QString longList = "(";
    for (int i = 0; i < 800; ++i) {
        longList += QString("'%1 %2',").arg(i, 2, 10, QChar('0')).arg(i * 7, 4, 10, QChar('0'));
    }
    // The trailing comma becomes the closing parenthesis.
    longList.back() = ')';
    ASSERT_GT(longList.size(), 2047);
    // Select holds two parenthesised groups, which reading refuses: markedCodes comes back empty,
    // and one message names Select.
    env.writeIni("[Work]\nBase=OKP\nList=" + longList.toUtf8() + "\nSelect=('a'),('b')\n");
    WorkSettings s = env.read();
    EXPECT_EQ(s.classifierKey, "OKP");
    EXPECT_EQ(s.listCodes, longList);
    EXPECT_EQ(s.markedCodes, "");
    ASSERT_EQ(env.logged.size(), 1);
    EXPECT_TRUE(env.logged[0].contains("Select"));
}

TEST(Settings, WriteKeepsOtherSectionsAndRewritesWork) {
    Env env;
    env.writeIni("[Mine]\nkeep=1\n[Work]\nBase=OLD\nStale=x\n");
    // The fields fill key, path, list and marked codes; [Mine] must survive while the old Work
    // keys, Stale included, are replaced by Base, List and Select in that order.
    ASSERT_TRUE(WriteSettings(env.ini, {"OKP", "/x", "('a')", ""}));
    QFile f(env.ini);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("keep=1"));
    EXPECT_FALSE(text.contains("Stale"));
    EXPECT_TRUE(text.contains("Base=OKP\nList=('a')\nSelect=\n")) << text.toStdString();
}
