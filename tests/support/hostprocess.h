#pragma once
// A real marrowby-host for tests: started as a process on a port the kernel picks (or a given
// one), its log lines collected, stopped by a signal.
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include "tests/support/rawpeer.h"

namespace mbtest {

// The program beside the test's build tree (MARROWBY_BINARY_DIR, set for every test).
inline QString builtProgram(const QString& name) {
    return QDir(qEnvironmentVariable("MARROWBY_BINARY_DIR")).filePath(name);
}

inline QString hostBinary() {
#ifdef MARROWBY_HOST_BINARY
    if (qEnvironmentVariableIsEmpty("MARROWBY_BINARY_DIR"))
        return QStringLiteral(MARROWBY_HOST_BINARY);
#endif
    return builtProgram(QStringLiteral("marrowby-host"));
}

inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class HostProcess {
public:
    // The host asks for port 0 unless `fixedPort` is given and reports the one it got: a port
    // probed free here and handed over could be taken by a parallel test in between.
    bool start(const QStringList& extraArgs = {}, quint16 fixedPort = 0) {
        process.setProgram(hostBinary());
        process.setArguments(QStringList{"--port", QString::number(fixedPort)} + extraArgs);
        process.start();
        if (!process.waitForStarted(kNetWaitMs)) return false;
        static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)\n"));
        QRegularExpressionMatch m;
        const bool logged = QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(process.readAllStandardOutput());
                m = listening.match(log);
                return m.hasMatch();
            },
            kNetWaitMs);
        port = logged ? quint16(m.captured(1).toUInt()) : 0;
        return port != 0 && (fixedPort == 0 || port == fixedPort);
    }
    bool waitLog(const QString& text) {
        return QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(process.readAllStandardOutput());
                return log.contains(text);
            },
            kNetWaitMs);
    }
    bool stop(int signalNumber) {
        ::kill(pid_t(process.processId()), signalNumber);
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                               kNetWaitMs) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    ~HostProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcess process;
    quint16 port = 0;
    QString log;
};

}  // namespace mbtest
