// Adding, editing and removing one favorite, and Ctrl+D to the editor, with an empty Fav.Dat and
// with 100,000 favorites over 100 categories: each the first of 20 repetitions and their median,
// in ms, with the median processor time beside it. A whole run in this process (windows,
// editors, files), driven through the program's own entry points; the editor is found as the
// modal widget, since its opener runs exec().
//
// Each size runs in a process of its own (this program started again with --favorites N), so
// that the first figures of each size start as cold as a fresh start. In that process, in order:
//   Ctrl+D    addFrontPage() from the call to the editor shown (visible on the first pass of its
//             own event loop); the editor is cancelled each time. The first press is the first
//             after start.
//   add       Return on the filled Name field of a Ctrl+D editor until Fav.Dat is one record
//             longer.
//   edit      EditFavorite(id of a record in the middle of the file) to the editor shown
//             ("open"), then Return on a changed Name until that record on disk holds the new
//             name ("save").
//   remove    RemoveFavorite(id of a record near the middle) until its ID on disk is negative;
//             a different record each time.
// The file is looked at as soon as the key or call returns, and again while the event loop runs,
// for a write that comes later. Edit and remove take favorites of the page shown (see
// middleRecords); with the empty file, those the adds wrote.
// No browser runs: the editor opens without a page. Needs an X display (bench/edits/run.sh).
// Usage: bench_edits [--favorites N]  (PINLET_BENCH_REPEATS changes the 20)
#include "FavoritesFolder.h"
#include "PinletApp.h"
#include "ProgramFolder.h"
#include "TFrmFav.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>

namespace {

using benchfiles::kNameAt;
using benchfiles::kRecord;
// A user reads the editor before pressing a key: what the editor starts on showing is over.
constexpr int kSettleMs = 300;
// Between two repetitions, so that whatever one left behind (deferred deletes, writes) is done.
constexpr int kGapMs = 100;
// A step that takes longer has stalled; its figure is -1.
constexpr int kStallMs = 60000;

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

// The record at 0-based index as it lies on disk now.
QByteArray recordOnDisk(const QString& path, qint64 index) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(index * kRecord))
        return {};
    return f.read(kRecord);
}

qint32 idOf(const QByteArray& rec) {
    return rec.size() == kRecord ? qFromLittleEndian<qint32>(rec.constData()) : 0;
}

QByteArray nameOf(const QByteArray& rec) {
    return rec.size() == kRecord ? rec.mid(kNameAt + 1, quint8(rec[kNameAt])) : QByteArray();
}

struct Live {
    qint32 id;
    qint64 index;
};

// Live records near the middle of the file, nearest first (read outside any timing). Those of
// the first page come first: it is the page shown, so their buttons exist, as for a favorite
// the user right-clicks; one of a page never shown would add the making of that page's buttons.
std::vector<Live> middleRecords(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("%s: %s", qPrintable(path), qPrintable(f.errorString()));
    const QByteArray all = f.readAll();
    const qint64 count = all.size() / kRecord;
    std::vector<Live> shownPage, other;
    for (qint64 i = 0; i < count; ++i) {
        const char* rec = all.constData() + i * kRecord;
        const qint32 id = qFromLittleEndian<qint32>(rec);
        if (id < 0)
            continue;
        const bool first = QByteArrayView(rec + 5, quint8(rec[4])) == "Cat0";
        (first ? shownPage : other).push_back({id, i});
    }
    std::vector<Live>& out = shownPage.empty() ? other : shownPage;
    std::stable_sort(out.begin(), out.end(), [&](const Live& a, const Live& b) {
        return std::abs(2 * a.index - count) < std::abs(2 * b.index - count);
    });
    return out;
}

// ms of the clock on the wall and of processor time (all threads of this process): the second
// leaves out waiting for the disk and for a machine that others share.
struct Sample {
    double wall = -1;
    double cpu = -1;
};

class Stopwatch {
public:
    void start() {
        m_wall.start();
        m_cpu = cpuMs();
    }
    Sample read() const { return {double(m_wall.nsecsElapsed()) / 1e6, cpuMs() - m_cpu}; }
    qint64 elapsed() const { return m_wall.elapsed(); }

private:
    static double cpuMs() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// From the stopwatch's start until done() holds, letting the program's event loop run
// meanwhile; -1 when it does not come.
Sample until(const Stopwatch& clock, const std::function<bool()>& done) {
    while (!done()) {
        if (clock.elapsed() > kStallMs)
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return clock.read();
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool isEditor(const QWidget* w) {
    return w && qstrcmp(w->metaObject()->className(), "TFrmEdtFav") == 0;
}

// Calls open, which shows the editor and returns when it closes; returns the time from the call
// to the editor shown, and hands the editor to onShown once it has settled.
Sample openEditor(const std::function<void()>& open, const std::function<void(QDialog*)>& onShown) {
    Stopwatch clock;
    Sample shown;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!isEditor(w) || !w->isVisible())
            return;
        poll.stop();
        shown = clock.read();
        auto* editor = static_cast<QDialog*>(w);
        QTimer::singleShot(kSettleMs, editor, [editor, onShown] { onShown(editor); });
    });
    poll.start();
    clock.start();
    open();
    poll.stop();
    return shown;
}

// Any other modal window (a message the program did not expect to give) is printed and closed,
// so that the run goes on and shows the step's figure as -1.
void closeUnexpectedDialogs(QObject* owner) {
    auto* t = new QTimer(owner);
    QObject::connect(t, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || isEditor(w))
            return;
        const auto* box = qobject_cast<QMessageBox*>(w);
        std::fprintf(stderr, "closed an unexpected window \"%s\": %s\n", qPrintable(w->windowTitle()),
                     box ? qPrintable(box->text()) : "");
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    });
    t->start(200);
}

template <typename T> T* field(QDialog* editor, const char* name) {
    T* w = editor->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("the editor has no %s", name);
    return w;
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    std::vector<Sample> ctrlD, add, editOpen, editSave, remove;
};

Figures measure(PinletApp& app, const QString& favData, int repeats) {
    Figures f;
    TFrmFav* main = app.mainWindow();

    for (int i = 0; i < repeats; ++i) {
        f.ctrlD.push_back(openEditor([&] { app.addFrontPage(); }, [](QDialog* editor) { editor->reject(); }));
        pause(kGapMs);
    }

    for (int i = 0; i < repeats; ++i) {
        Sample ms;
        openEditor(
            [&] { app.addFrontPage(); },
            [&](QDialog* editor) {
                auto* name = field<QLineEdit>(editor, "EdtName");
                name->setText(QStringLiteral("Bench add %1").arg(i));
                field<QLineEdit>(editor, "EdtUrl")->setText(QStringLiteral("https://bench.example/add/%1").arg(i));
                field<QLineEdit>(editor, "EdtComment")->setText(QStringLiteral("added by the bench"));
                auto* category = field<QComboBox>(editor, "CmbCate");
                category->setCurrentIndex(category->findText(QStringLiteral("Cat1")));
                category->setEditText(QStringLiteral("Cat1"));
                editor->activateWindow();
                name->setFocus();
                const qint64 before = fileSize(favData);
                Stopwatch clock;
                clock.start();
                QTest::keyClick(name, Qt::Key_Return);
                ms = until(clock, [&] { return fileSize(favData) >= before + kRecord; });
                // Still open: the key did not add; the editor goes so that the run goes on.
                if (editor->isVisible())
                    editor->reject();
            });
        f.add.push_back(ms);
        pause(kGapMs);
    }

    const std::vector<Live> targets = middleRecords(favData);
    if (targets.empty())
        qFatal("no favorite to edit or remove");
    const Live middle = targets.front();
    std::fprintf(stderr, "edited: ID %d, record %lld; removed: %zu records from there outwards\n", middle.id,
                 middle.index + 1, std::min<size_t>(repeats, targets.size()));
    for (int i = 0; i < repeats; ++i) {
        Sample save;
        const QByteArray newName = "Edited " + QByteArray::number(i);
        f.editOpen.push_back(
            openEditor([&] { main->EditFavorite(middle.id); },
                       [&](QDialog* editor) {
                           auto* name = field<QLineEdit>(editor, "EdtName");
                           name->setText(QString::fromLatin1(newName));
                           editor->activateWindow();
                           name->setFocus();
                           Stopwatch clock;
                           clock.start();
                           QTest::keyClick(name, Qt::Key_Return);
                           save = until(clock, [&] { return nameOf(recordOnDisk(favData, middle.index)) == newName; });
                           if (editor->isVisible())
                               editor->reject();
                       }));
        f.editSave.push_back(save);
        pause(kGapMs);
    }

    const std::vector<Live> victims(targets.begin(), targets.begin() + std::min<size_t>(repeats, targets.size()));
    for (const Live& victim : victims) {
        Stopwatch clock;
        clock.start();
        main->RemoveFavorite(victim.id);
        f.remove.push_back(until(clock, [&] { return idOf(recordOnDisk(favData, victim.index)) < 0; }));
        pause(kGapMs);
    }
    return f;
}

void printRuns(const char* what, const std::vector<Sample>& v) {
    std::fprintf(stderr, "  %-10s", what);
    for (const Sample& ms : v)
        std::fprintf(stderr, " %.1f", ms.wall);
    std::fprintf(stderr, "\n  %-10s", "processor");
    for (const Sample& ms : v)
        std::fprintf(stderr, " %.1f", ms.cpu);
    std::fprintf(stderr, "\n");
}

// One size in this process: prints "figures N" and, for each step, the first time, the median
// and the median processor time on stdout; every repetition on stderr.
int runSize(int argc, char** argv, int favorites) {
    // Qt wants a runtime folder of the user's; a bare virtual display has none.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication qapp(argc, argv);
    const int repeats = qEnvironmentVariableIsSet("PINLET_BENCH_REPEATS")
                            ? std::max(1, qEnvironmentVariableIntValue("PINLET_BENCH_REPEATS"))
                            : 20;
    QTemporaryDir folder;
    benchfiles::writeFolder(folder.path(), favorites);
    setProgramFolderForTesting(folder.path());
    const QString favData = folder.path() + QStringLiteral("/Fav.Dat");
    closeUnexpectedDialogs(&qapp);
    Figures f;
    {
        PinletApp app;
        app.start(true);
        // Whatever the start left to the event loop is done before the first key.
        pause(1000);
        f = measure(app, favData, repeats);
    }
    setProgramFolderForTesting(QString());
    std::fprintf(stderr, "favorites %d, each repetition in ms:\n", favorites);
    printRuns("Ctrl+D", f.ctrlD);
    printRuns("add", f.add);
    printRuns("edit open", f.editOpen);
    printRuns("edit save", f.editSave);
    printRuns("remove", f.remove);
    std::printf("figures %d", favorites);
    for (const auto* v : {&f.add, &f.editOpen, &f.editSave, &f.remove, &f.ctrlD}) {
        std::vector<double> wall, cpu;
        for (const Sample& ms : *v) {
            wall.push_back(ms.wall);
            cpu.push_back(ms.cpu);
        }
        std::printf(" %.2f %.2f %.2f", wall.empty() ? -1.0 : wall.front(), median(wall), median(cpu));
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--favorites") == 0)
            return runSize(argc, argv, QByteArray(argv[i + 1]).toInt());

    QCoreApplication app(argc, argv);
    const std::vector<int> sizes{0, 100000};
    std::vector<QList<double>> rows;
    for (int favorites : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--favorites", QString::number(favorites)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            qFatal("the run with %d favorites failed", favorites);
        QList<double> row;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("figures "))
                for (const QByteArray& v : line.split(' ').mid(2))
                    row << v.toDouble();
        if (row.size() != 15)
            qFatal("the run with %d favorites printed no figures", favorites);
        rows.push_back(row);
    }

    // Columns of a row: first, median, median processor time of each step, in this order.
    const char* steps[] = {"add", "edit open", "edit save", "remove", "Ctrl+D"};
    std::printf("\nms, first / median of the repetitions (processor ms, median)\n%-10s", "favorites");
    for (const char* step : steps)
        std::printf(" %24s", step);
    std::printf("\n");
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::printf("%-10d", sizes[k]);
        for (int c = 0; c < 15; c += 3)
            std::printf(" %7.1f / %6.1f (%6.1f)", rows[k][c], rows[k][c + 1], rows[k][c + 2]);
        std::printf("\n");
    }
    auto ratio = [](double big, double empty) { return empty > 0 ? big / empty : 0.0; };
    std::printf("\n100,000 / empty, medians (processor):");
    for (int c = 0; c < 4; ++c)
        std::printf("  %s %.1fx (%.1fx)", steps[c], ratio(rows[1][3 * c + 1], rows[0][3 * c + 1]),
                    ratio(rows[1][3 * c + 2], rows[0][3 * c + 2]));
    std::printf("\n");
    return 0;
}
