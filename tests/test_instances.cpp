// One running copy per installation.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "fixture.h"
#include "scratchmount.h"
#include "singleinstance.h"
#include "window.h"

using Claim = InstallationGuard::Claim;

TEST(InstallationGuard, ASecondCopyIsRefusedAndRaisesTheFirst) {
    QTemporaryDir dir;
    int raised = 0;
    {
        InstallationGuard first(dir.path());
        ASSERT_EQ(first.acquire(), Claim::Held);
        first.onRaiseRequest([&raised] { ++raised; });
        InstallationGuard second(dir.path());
        EXPECT_EQ(second.acquire(), Claim::RunningElsewhere);
        EXPECT_TRUE(InstallationGuard::askRunningCopyToRaise(dir.path()));
        EXPECT_TRUE(QTest::qWaitFor([&raised] { return raised == 1; }));
        QTemporaryDir other;  // another installation runs on its own
        EXPECT_EQ(InstallationGuard(other.path()).acquire(), Claim::Held);
    }
    EXPECT_EQ(InstallationGuard(dir.path()).acquire(), Claim::Held);  // free once the first is gone
    EXPECT_FALSE(InstallationGuard::askRunningCopyToRaise(dir.path()));
}

// A read-only installation and a full disk are not another copy: the lock says it cannot be
// written, and why.
TEST(InstallationGuard, AnUnwritableInstallationIsToldApartFromAnotherCopy) {
    ScratchMount readOnly("size=1m");
    ScratchMount full("size=64k");
    if (!readOnly.mounted() || !full.mounted() || !readOnly.setReadOnly(true)) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    full.fill();
    for (const ScratchMount* m : {&readOnly, &full}) {
        InstallationGuard guard(m->path());
        EXPECT_EQ(guard.acquire(), Claim::NotWritable) << m->path().toStdString();
        const QString question = NotWritableQuestion(m->path(), guard.failure());
        EXPECT_TRUE(question.contains(m->path())) << question.toStdString();
        EXPECT_FALSE(guard.failure().isEmpty());
    }
}

// Browsing an installation that cannot be written: the kept list shows, undo works beside it,
// and the exit asks nothing and writes nothing.
TEST(InstallationGuard, AReadOnlyInstallationIsBrowsedWithoutKeepingTheList) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    const QStringList kept = w.codes();
    const QStringList keptMarks = w.marked();
    ASSERT_FALSE(keptMarks.isEmpty());
    ASSERT_TRUE(w.exit(Prompts::Answer::Yes));
    auto snapshot = [&w] {
        QStringList files;
        QDirIterator it(w.fx.home(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            files << f.filePath() + " " + f.lastModified().toString(Qt::ISODateWithMs);
        }
        files.sort();
        return files;
    };
    const QStringList before = snapshot();
    UnwritableDir readOnly(w.fx.home());
    if (!readOnly.ok()) {
        GTEST_SKIP() << "the installation cannot be made unwritable here";
    }
    w.browseOnly = true;
    w.start();
    w.show();
    EXPECT_EQ(w.codes(), kept);
    EXPECT_EQ(w.marked(), keptMarks);
    EXPECT_TRUE(w.form->windowTitle().endsWith("(только просмотр)"));
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.codes().size(), kept.size() - 1);
    Command(*w.form, "undo")->trigger();
    EXPECT_EQ(w.codes(), kept);
    const int asked = int(w.prompts.questions.size());
    EXPECT_TRUE(w.form->close());
    EXPECT_EQ(w.prompts.questions.size(), asked);
    w.form.reset();
    EXPECT_EQ(snapshot(), before);
}

// Two real processes on one installation: the second says so and writes nothing.
TEST(InstallationGuard, TwoProcessesOnOneInstallation) {
    Fixture fx;
    fx.import("OKVED", kSmallOkved);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVEL_HOME", fx.home());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto run = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(fx.home());
        p.start(MORVEL_BINARY, {});
        return p.waitForStarted(10000);
    };
    QProcess first;
    ASSERT_TRUE(run(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return InstallationGuard::askRunningCopyToRaise(fx.home()); },
                                20000));
    const QStringList before = QDir(fx.home()).entryList(QDir::Files);
    QProcess second;
    ASSERT_TRUE(run(second));
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += second.readAllStandardError();
            return said.contains(kAlreadyRunning.toUtf8());
        },
        20000))
        << said.toStdString();
    // The second copy waits on its message box; the first still runs.
    second.kill();
    second.waitForFinished(5000);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(QDir(fx.home()).entryList(QDir::Files), before);
    first.kill();
    first.waitForFinished(5000);
}
