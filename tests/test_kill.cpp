// A program killed (SIGKILL) at any moment of keeping a big list at exit leaves an installation
// that starts, with the list of the last completed exit and no half-written file; an import
// killed midway leaves the database it was to replace, and the next import clears what it left.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "database.h"
#include "fixture.h"
#include "listsession.h"
#include "mainwindow.h"
#include "scriptedprompts.h"
#include "workinglist.h"

namespace {

constexpr int kCodes = 60000;
constexpr int kRounds = 12;
const char* const kHomeVariable = "MORVEL_KILL_HOME";

QString codeOf(int i) {
    return QString("%1").arg(i, 6, 10, QChar('0'));
}

// The two lists kept in turn: every code, every second one marked; every third code, none
// marked. Either is told apart from the other and from any mixture of the two.
struct KeptList {
    std::vector<QString> codes;
    std::vector<char> marks;
};

KeptList keptList(int which) {
    KeptList l;
    for (int i = 0; i < kCodes; i += which == 0 ? 1 : 3) {
        l.codes.push_back(codeOf(i));
        l.marks.push_back(which == 0 && i % 2 == 0);
    }
    return l;
}

std::unique_ptr<MainWindow> startOn(const QString& home, ScriptedPrompts& prompts) {
    StartupOptions o;
    o.configDir = home;
    o.errorLogFile = home + "/Error.log";
    o.prompts = &prompts;
    return std::make_unique<MainWindow>(o);
}

// The files of an installation that are not its own: what a killed write left behind.
QStringList strayFiles(const QString& home) {
    static const QStringList own = {"registry.ini", "Morvel.ini", "Catalog.db", "Error.log",
                                    "morvel.lock",  "OKVED.csv",  "OKVED.db",   "Exit.db"};
    QStringList stray;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!own.contains(it.fileName()) && !path.contains("/help/")) {
            stray << path;
        }
    }
    return stray;
}

}  // namespace

// The child the test below runs and kills (disabled as a test of its own): it starts on the
// installation and exits keeping the two lists in turn, for ever, saying "kept N" after each
// completed exit.
TEST(KillDuringExit, DISABLED_Child) {
    const QString home = qEnvironmentVariable(kHomeVariable);
    ASSERT_FALSE(home.isEmpty()) << "run by KillDuringExit.TheNextStartFindsTheLastKeptList";
    const KeptList lists[] = {keptList(0), keptList(1)};
    for (int i = 0;; ++i) {
        ScriptedPrompts prompts;
        auto form = startOn(home, prompts);
        const KeptList& l = lists[i % 2];
        form->workingList()->replace(l.codes, l.marks);
        prompts.answers.push_back(Prompts::Answer::Yes);
        std::printf("exiting %d\n", i);
        std::fflush(stdout);
        ASSERT_TRUE(form->close());
        std::printf("kept %d\n", i);
        std::fflush(stdout);
    }
}

TEST(KillDuringExit, TheNextStartFindsTheLastKeptList) {
    Fixture fx;
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 0; i < kCodes; ++i) {
        csv += (codeOf(i) + ",Наименование " + codeOf(i) + ",,1\r\n").toUtf8();
    }
    fx.import("OKVED", csv);
    const KeptList lists[] = {keptList(0), keptList(1)};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHomeVariable, fx.home());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=KillDuringExit.DISABLED_Child"});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The first exit is timed; the second is killed at a moment spread over its length
        // from round to round.
        QByteArray said;
        QElapsedTimer clock;
        auto waitFor = [&](const QByteArray& line) {
            while (!said.contains(line)) {
                if (!child.waitForReadyRead(60000)) {
                    return false;
                }
                said += child.readAllStandardOutput();
            }
            return true;
        };
        ASSERT_TRUE(waitFor("exiting 0\n")) << said.toStdString();
        clock.start();
        ASSERT_TRUE(waitFor("kept 0\n")) << said.toStdString();
        const qint64 exitTime = clock.nsecsElapsed() / 1000;
        ASSERT_TRUE(waitFor("exiting 1\n")) << said.toStdString();
        QThread::usleep(exitTime * round / (kRounds - 1));
        child.kill();
        child.waitForFinished(10000);
        said += child.readAllStandardOutput();
        // The last exit the child finished, and the one under way, which may have finished
        // without saying so.
        int lastKept = 0;
        for (const QString& line : QString::fromUtf8(said).split('\n')) {
            if (line.startsWith("kept ")) {
                lastKept = line.mid(5).toInt();
            }
        }
        ScriptedPrompts prompts;
        auto form = startOn(fx.home(), prompts);
        const WorkingList& list = *form->workingList();
        const KeptList& underWay = lists[(lastKept + 1) % 2];
        const KeptList& expected = list.codes() == underWay.codes ? underWay : lists[lastKept % 2];
        EXPECT_EQ(list.codes(), expected.codes);
        EXPECT_EQ(list.marks(), expected.marks);
        EXPECT_EQ(form->session()->markedCount(),
                  std::count(expected.marks.begin(), expected.marks.end(), 1));
        EXPECT_EQ(strayFiles(fx.home()), QStringList());
        EXPECT_EQ(prompts.errors, QStringList());
    }
}

TEST(KillDuringImport, TheOldDatabaseStaysAndTheNextImportClearsTheHalfBuiltOne) {
    Fixture fx;
    const QString db = fx.import("OKVED", kSmallOkved);
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 0; i < 300000; ++i) {
        csv += (codeOf(i) + ",Наименование " + codeOf(i) + ",,1\r\n").toUtf8();
    }
    const QString big = fx.writeFile("big.csv", csv);
    const QStringList own{"OKVED.db.bak", "mine.db.a1B2c3"};  // a user's files, kept
    for (const QString& name : own) {
        fx.writeFile("data/" + name, "x");
    }
    auto halfBuilt = [&fx] {
        return QDir(fx.path("data")).entryList({"OKVED.db.??????"}, QDir::Files);
    };
    QProcess setup;
    setup.start(MORVEL_SETUP_BINARY,
                {"import", "--home", fx.home(), "--classifier", "OKVED", "--csv", big});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !halfBuilt().isEmpty(); }, 20000));
    setup.kill();
    setup.waitForFinished(10000);
    ASSERT_EQ(halfBuilt().size(), 1);
    {
        Database old(db, Database::Mode::ReadOnly);
        Statement q(old, "SELECT count(*) FROM OKVED");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer(0), 10);
    }
    fx.import("OKVED", kSmallOkved);
    EXPECT_EQ(QDir(fx.path("data")).entryList(QDir::Files, QDir::Name),
              QStringList({"OKVED.db", "OKVED.db.bak", "mine.db.a1B2c3"}));
}
