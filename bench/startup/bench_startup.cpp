// Start-up benchmark: time from process start to the main window mapped, and resident memory
// once idle, for 0, 1,000, 10,000 and 100,000 favorites over 100 categories; then how often the
// idle program wakes up (context switches of all its threads over PINLET_BENCH_IDLE_SECONDS,
// 60 by default). Needs an X display (bench/startup.sh starts Xvfb).
#include "FavoritesFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void makeFolder(const QString& dir, int favorites) {
    benchfiles::writeFolder(dir, favorites);
    QFile::copy(PINLET_BIN_DIR "/Pinlet", dir + "/Pinlet");
}

bool isPinletWindow(Display* dpy, Window w) {
    char* name = nullptr;
    bool match = false;
    if (XFetchName(dpy, w, &name) && name) {
        match = QByteArray(name) == "Pinlet";
        XFree(name);
    }
    return match;
}

long rssKiB(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Voluntary context switches of every thread of pid, by thread name: each is one wake-up.
QMap<QString, long> wakeUps(qint64 pid) {
    QMap<QString, long> out;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + "/" + tid + "/status");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString name;
        long switches = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:"))
                switches = line.mid(24).trimmed().toLong();
        }
        out[name + " " + tid] = switches;
    }
    return out;
}

void idleWakeUps(const QString& dir, const QString& runtime, int seconds) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    p.setProcessEnvironment(env);
    p.start(dir + "/Pinlet");
    p.waitForStarted();
    QThread::sleep(5); // settled
    const QMap<QString, long> before = wakeUps(p.processId());
    QThread::sleep(seconds);
    const QMap<QString, long> after = wakeUps(p.processId());
    long total = 0;
    printf("\nwake-ups over %d s idle (voluntary context switches per thread):\n", seconds);
    for (auto it = after.begin(); it != after.end(); ++it) {
        const long n = it.value() - before.value(it.key(), 0);
        total += n;
        printf("  %-28s %6ld\n", qPrintable(it.key()), n);
    }
    printf("  %-28s %6ld  (%.2f per second)\n", "all threads", total, double(total) / seconds);
    p.kill();
    p.waitForFinished();
}

// Processor time (user and system, all threads) the process has used so far, in ms.
double cpuMs(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which may hold blanks, start after its ")".
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

struct Result {
    double ms;
    long rss;
    double cpu;
};

Result runOnce(Display* dpy, const QString& dir, const QString& runtime) {
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    p.setProcessEnvironment(env);
    // Pinlet yields to this observer and to the X server: what it does after its window is up
    // (the rest of a long page, painting) must not hold back the moment the map is seen.
    p.setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, 10); });
    QElapsedTimer t;
    t.start();
    p.start(dir + "/Pinlet");
    double ms = -1;
    double cpu = -1;
    while (t.elapsed() < 60000 && ms < 0) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && isPinletWindow(dpy, ev.xmap.window)) {
                ms = t.nsecsElapsed() / 1e6;
                cpu = cpuMs(p.processId());
            }
        }
        if (ms < 0)
            QThread::usleep(500);
    }
    QThread::sleep(3); // idle
    const long rss = rssKiB(p.processId());
    p.kill();
    p.waitForFinished();
    return {ms, rss, cpu};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    // More runs make the median robust against a single slow start.
    const int runs = qEnvironmentVariableIsSet("PINLET_BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("PINLET_BENCH_RUNS")) : 3;
    const std::vector<int> sizes{0, 1000, 10000, 100000};
    struct Size {
        QTemporaryDir dir, runtime;
        std::vector<double> times;
        std::vector<double> cpu;
        long rss = 0;
    };
    std::vector<std::unique_ptr<Size>> results;
    for (int favorites : sizes) {
        results.push_back(std::make_unique<Size>());
        makeFolder(results.back()->dir.path(), favorites);
    }
    // The sizes take turns, so that a slow spell of the machine falls on all of them alike.
    for (int i = 0; i < runs; ++i)
        for (auto& size : results) {
            const Result r = runOnce(dpy, size->dir.path(), size->runtime.path());
            size->times.push_back(r.ms);
            size->cpu.push_back(r.cpu);
            size->rss = std::max(size->rss, r.rss);
        }
    printf("%-10s %12s %12s %14s\n", "favorites", "median ms", "best ms", "idle RSS MiB");
    double emptyMs = 0;
    double emptyCpu = 0;
    long emptyRss = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::vector<double>& times = results[k]->times;
        std::vector<double>& cpu = results[k]->cpu;
        std::sort(cpu.begin(), cpu.end());
        const long rss = results[k]->rss;
        std::sort(times.begin(), times.end());
        const double median = times[runs / 2];
        if (sizes[k] == 0) {
            emptyMs = median;
            emptyCpu = cpu[runs / 2];
            emptyRss = rss;
        }
        printf("%-10d %12.1f %12.1f %14.1f", sizes[k], median, times.front(), rss / 1024.0);
        if (sizes[k] > 0)
            printf("   (%.2fx time, %.2fx memory of the empty start)", median / emptyMs, double(rss) / emptyRss);
        printf("\n");
        // Every run, so that a stall of the machine shows as what it is.
        printf("%-10s", "");
        for (double t : times)
            printf(" %.0f", t);
        printf("\n");
        // Processor time up to the window (all threads): the program's own work, whatever the
        // machine's stalls; the clock's resolution is the kernel's tick.
        printf("%-10s processor ms, median %.0f", "", cpu[runs / 2]);
        if (sizes[k] > 0)
            printf(" (%.2fx the empty start)", cpu[runs / 2] / emptyCpu);
        printf("\n");
        fflush(stdout);
    }
    {
        QTemporaryDir dir, runtime;
        makeFolder(dir.path(), 10000);
        const int seconds = qEnvironmentVariableIsSet("PINLET_BENCH_IDLE_SECONDS")
                                ? qEnvironmentVariableIntValue("PINLET_BENCH_IDLE_SECONDS")
                                : 60;
        idleWakeUps(dir.path(), runtime.path(), seconds);
    }
    XCloseDisplay(dpy);
    return 0;
}
