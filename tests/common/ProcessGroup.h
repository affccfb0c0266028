#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <unistd.h>

// A program in a process group of its own, so that its helper processes (a browser's content
// processes, a bus's activated services) end with it.
class ProcessGroup {
public:
    ~ProcessGroup() { stop(); }
    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               bool keepOutput = false) {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessEnvironment(env);
        m_process.setChildProcessModifier([] { ::setsid(); });
        if (!keepOutput)
            m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        return m_process.waitForStarted(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }
    // SIGTERM to the whole group, then SIGKILL when it does not end.
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) {
            ::kill(-pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};
