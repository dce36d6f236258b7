// One running copy per installation.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "fixture.h"
#include "singleinstance.h"

TEST(InstallationGuard, ASecondCopyIsRefusedAndRaisesTheFirst) {
    QTemporaryDir dir;
    int raised = 0;
    {
        InstallationGuard first(dir.path());
        ASSERT_TRUE(first.acquire());
        first.onRaiseRequest([&raised] { ++raised; });
        InstallationGuard second(dir.path());
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(InstallationGuard::askRunningCopyToRaise(dir.path()));
        EXPECT_TRUE(QTest::qWaitFor([&raised] { return raised == 1; }));
        QTemporaryDir other;  // another installation runs on its own
        EXPECT_TRUE(InstallationGuard(other.path()).acquire());
    }
    EXPECT_TRUE(InstallationGuard(dir.path()).acquire());  // free once the first is gone
    EXPECT_FALSE(InstallationGuard::askRunningCopyToRaise(dir.path()));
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
