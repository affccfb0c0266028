// Typing-to-find and the link check at scale: 100,000 favorites in 100 categories.
// Usage: bench_find [--links BASE-URL] | bench_find --dead-server
//   Prints the time of each keystroke in the find box (median and worst over typed words),
//   the index's first read, the editor's look-up of a repeated link, the editor's opening, the
//   time a fixed piece of work takes on this machine (how much it stalls), and, with --links, the
//   time to check 1,000 links of BASE-URL (900 under /ok/, 100 under /gone/). With --dead-server
//   alone: the time to check 1,000 links to a server that never answers.
#include "FavoriteStore.h"
#include "FavoriteCatalog.h"
#include "FavoriteIndex.h"
#include "FavoriteRecord.h"
#include "FavoriteSearch.h"
#include "FindBox.h"
#include "LinkChecker.h"
#include "ProgramFolder.h"
#include "SavedLinks.h"
#include "Store.h"
#include "TFrmEdtFav.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kFavorites = 100000;
constexpr int kCategories = 100;

const QStringList kWords = {
    "news",   "linux",  "debian", "kernel", "python",  "recipe", "garden", "travel", "music",   "video",
    "paris",  "london", "berlin", "tokyo",  "weather", "bank",   "shop",   "forum",  "wiki",    "docs",
    "manual", "guide",  "blog",   "photo",  "map",     "train",  "hotel",  "school", "library", "market",
};
const QStringList kAccented = {"caf\u00E9",      "cr\u00E8me", "r\u00E9sum\u00E9",   "Z\u00FCrich",
                               "S\u00E3o Paulo", "na\u00EFve", "\u00C5ngstr\u00F6m", "Espa\u00F1a"};
const QStringList kCjk = {"\u65B0\u95FB", "\u4E2D\u6587", "\u5929\u6C14", "\u97F3\u4E50"};

QString word(QRandomGenerator& r) {
    const int k = r.bounded(100);
    if (k < 10)
        return kAccented[r.bounded(kAccented.size())];
    if (k < 14)
        return kCjk[r.bounded(kCjk.size())];
    return kWords[r.bounded(kWords.size())];
}

QStringList makeFiles(const QString& folder) {
    QRandomGenerator r(12345);
    QStringList categories;
    QByteArray ini = "[Categories]\n";
    for (int c = 0; c < kCategories; ++c) {
        categories << QStringLiteral("Cat%1").arg(c, 3, 10, QLatin1Char('0'));
        ini += categories.last().toUtf8() + "=1\n";
    }
    QFile config(folder + "/Config.INI");
    if (!config.open(QIODevice::WriteOnly))
        qFatal("%s: %s", qPrintable(config.fileName()), qPrintable(config.errorString()));
    config.write(ini);
    QFile fav(folder + "/Fav.Dat");
    if (!fav.open(QIODevice::WriteOnly))
        qFatal("%s: %s", qPrintable(fav.fileName()), qPrintable(fav.errorString()));
    FavoriteRecord rec;
    for (int i = 0; i < kFavorites; ++i) {
        rec.clear();
        rec.setId(i);
        rec.setCategory(categories[r.bounded(kCategories)]);
        rec.setName(word(r) + ' ' + word(r) + ' ' + QString::number(i));
        rec.setUrl(QStringLiteral("https://www.%1%2.example/%3/%4")
                       .arg(kWords[r.bounded(kWords.size())])
                       .arg(i % 977)
                       .arg(kWords[r.bounded(kWords.size())])
                       .arg(i));
        rec.setComment(r.bounded(3) == 0 ? word(r) + ' ' + word(r) : QString());
        fav.write(rec.data(), FavoriteRecord::Size);
    }
    return categories;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// One typed character, as the keyboard sends it (any script).
void typeChar(QWidget* target, QChar c) {
    QKeyEvent press(QEvent::KeyPress,
                    c.isLetterOrNumber() && c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// The processor time this thread has used, in ms: what a keystroke costs, whatever other
// programs of a busy machine take meanwhile.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void timed(const char* what, const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    const double c0 = cpuMs();
    run();
    std::printf("%-40s %9.2f ms (processor %.2f ms)\n", what, ms(clock.nsecsElapsed()), cpuMs() - c0);
}

// The worst keystroke when each one counts with its best round: what the keystroke itself costs,
// without the moments the machine stalls whatever runs (see machineStalls).
double worstOfBest(const std::vector<double>& times, int rounds) {
    const size_t keys = times.size() / size_t(rounds);
    double result = 0;
    for (size_t k = 0; k < keys; ++k) {
        double best = times[k];
        for (int round = 1; round < rounds; ++round)
            best = std::min(best, times[size_t(round) * keys + k]);
        result = std::max(result, best);
    }
    return result;
}

// Each word is typed kRounds times; every keystroke is timed from the key to the painted list.
void typing(QWidget& host, FindBox& box, const FavoriteIndex& index) {
    constexpr int kRounds = 5;
    const QStringList typed = {"cafe", "news 1", "linux", "https", "zzqx", "resume", "\u65B0\u95FB", "tokyo hotel"};
    std::vector<double> allWall, allCpu;
    double allSteady = 0;
    std::printf("per keystroke, ms, %d rounds of each word (cpu:steady: the worst keystroke in its best round; "
                "search: the look-up alone, processor time)\n",
                kRounds);
    std::printf("%-12s %9s %9s %9s %9s %10s %9s\n", "typed", "wall:med", "wall:max", "cpu:med", "cpu:max", "cpu:steady",
                "search");
    for (const QString& text : typed) {
        std::vector<double> wall, cpu, search;
        QElapsedTimer clock;
        for (int round = 0; round < kRounds; ++round) {
            FavoriteSearch alone(index);
            for (int k = 0; k < text.size(); ++k) {
                const double c0 = cpuMs();
                alone.find(text.left(k + 1), FindBox::kShown);
                search.push_back(cpuMs() - c0);
            }
            for (int k = 0; k < text.size(); ++k) {
                const double c0 = cpuMs();
                clock.start();
                if (k == 0)
                    box.open(text.left(1));
                else
                    typeChar(box.edit(), text.at(k));
                // The list as the screen shows it: laid out and painted.
                QApplication::processEvents();
                host.repaint();
                wall.push_back(ms(clock.nsecsElapsed()));
                cpu.push_back(cpuMs() - c0);
            }
            QTest::keyClick(box.edit(), Qt::Key_Escape);
        }
        const double steady = worstOfBest(cpu, kRounds);
        allSteady = std::max(allSteady, steady);
        std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %10.2f %9.2f   %s\n", qPrintable(text), median(wall), worst(wall),
                    median(cpu), worst(cpu), steady, worst(search),
                    qPrintable(box.findChild<QWidget*>("LblFindCount")->property("text").toString()));
        allWall.insert(allWall.end(), wall.begin(), wall.end());
        allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
    }
    std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %10.2f   over %zu keystrokes (target: 16 ms)\n", "all", median(allWall),
                worst(allWall), median(allCpu), worst(allCpu), allSteady, allWall.size());
}

// The editor as Edit opens it on a favorite in the middle of the file: made, shown with its
// duplicate line worked out, closed; then once after a favorite is saved in place, and once after
// one is added, as Ctrl+D after Ctrl+D opens it.
void editorOpening(FavoriteStore& store, FavoriteCatalog& favorites) {
    constexpr int kOpens = 5;
    const FavoriteIndex& index = favorites.index();
    const int i = kFavorites / 2;
    FavoriteRecord rec;
    rec.setId(index.id(i));
    rec.setCategory(index.category(i));
    rec.setName(index.name(i));
    rec.setUrl(index.url(i));
    std::vector<double> wall, cpu;
    for (int k = 0; k < kOpens + 2; ++k) {
        if (k == kOpens) {
            // The favorite saved as it is: a write all the same.
            store.OverwriteFavorite(index.recordNo(i), store.FindFavoriteById(rec.id()).CurrentFavorite);
        } else if (k == kOpens + 1) {
            FavoriteRecord added = rec;
            added.setId(kFavorites);
            added.setUrl(QStringLiteral("https://added.example/"));
            store.AppendFavorite(added);
        }
        QElapsedTimer clock;
        clock.start();
        const double c0 = cpuMs();
        {
            TFrmEdtFav editor(nullptr, store, favorites, nullptr);
            editor.EditMode = true;
            editor.RecordNo = index.recordNo(i);
            editor.FavID = index.id(i);
            editor.show();
            QApplication::processEvents();
            editor.hide();
        }
        wall.push_back(ms(clock.nsecsElapsed()));
        cpu.push_back(cpuMs() - c0);
    }
    std::printf("editor: opened %d times, ms: first %.2f (processor %.2f), then median %.2f, worst %.2f "
                "(processor %.2f, %.2f)\n",
                kOpens, wall[0], cpu[0], median({wall.begin() + 1, wall.begin() + kOpens}),
                worst({wall.begin() + 1, wall.begin() + kOpens}), median({cpu.begin() + 1, cpu.begin() + kOpens}),
                worst({cpu.begin() + 1, cpu.begin() + kOpens}));
    std::printf("editor: opened after a favorite was saved in place %.2f ms (processor %.2f), after one was added "
                "%.2f ms (processor %.2f)\n",
                wall[kOpens], cpu[kOpens], wall[kOpens + 1], cpu[kOpens + 1]);
}

// The same arithmetic timed again and again: what the machine itself adds to a keystroke's worst.
void machineStalls() {
    std::vector<double> cpu;
    volatile quint32 sink = 0;
    for (int k = 0; k < 1000; ++k) {
        const double c0 = cpuMs();
        quint32 x = sink;
        for (quint32 n = 0; n < 2000000; ++n)
            x = x * 1664525u + 1013904223u;
        sink = x;
        cpu.push_back(cpuMs() - c0);
    }
    std::sort(cpu.begin(), cpu.end());
    std::printf("machine: the same work 1000 times, processor ms: median %.2f, 99th %.2f, worst %.2f\n",
                cpu[cpu.size() / 2], cpu[cpu.size() * 99 / 100], cpu.back());
}

void linkCheck(const QString& base) {
    QStringList links;
    for (int i = 0; i < 1000; ++i)
        links << base + (i % 10 == 9 ? QStringLiteral("gone/%1").arg(i) : QStringLiteral("ok/%1").arg(i));
    LinkChecker checker;
    int alive = 0, dead = 0;
    bool ended = false;
    QObject::connect(&checker, &LinkChecker::checked, [&](int, const LinkCheckResult& r) {
        (r.state == LinkCheckResult::State::Alive ? alive : dead)++;
    });
    QObject::connect(&checker, &LinkChecker::finished, [&] { ended = true; });
    QElapsedTimer clock;
    clock.start();
    checker.start(links);
    while (!ended)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("link check: 1000 links in %.2f s, %d alive, %d dead, %d at a time (target: 10 s)\n",
                double(clock.nsecsElapsed()) / 1e9, alive, dead, LinkChecker::kParallel);
}

// 1,000 links to a server that takes each connection and never answers: the total time, and
// the longest the event loop went without turning meanwhile (a 10 ms timer's longest gap).
void deadServerCheck() {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held << s;
    });
    QStringList links;
    for (int i = 0; i < 1000; ++i)
        links << QStringLiteral("http://127.0.0.1:%1/page/%2").arg(silent.serverPort()).arg(i);
    LinkChecker checker;
    int dead = 0;
    bool ended = false;
    QObject::connect(&checker, &LinkChecker::checked, [&](int, const LinkCheckResult& r) {
        dead += r.state == LinkCheckResult::State::Dead;
    });
    QObject::connect(&checker, &LinkChecker::finished, [&] { ended = true; });
    QElapsedTimer clock;
    QElapsedTimer tick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, tick.restart());
    });
    ticker.start(10);
    clock.start();
    tick.start();
    checker.start(links);
    while (!ended)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("link check: 1000 links to a server that never answers in %.2f s, %d dead, %d connections; "
                "longest time between turns of the event loop %lld ms (target: under a minute)\n",
                double(clock.nsecsElapsed()) / 1e9, dead, int(held.size()), static_cast<long long>(longestGap));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--dead-server"))) {
        deadServerCheck();
        return 0;
    }
    QTemporaryDir dir;
    setProgramFolderForTesting(dir.path());
    std::printf("making %d favorites in %d categories...\n", kFavorites, kCategories);
    const QStringList categories = makeFiles(dir.path());

    FavoriteStore store;
    store.load();
    FavoriteCatalog favorites(store);
    const FavoriteIndex& index = favorites.index();
    // In a run the store reads them on a worker after the start.
    timed("store: the live IDs of Fav.Dat", [&] { store.checkFiles(); });
    timed("index: first read of Fav.Dat", [&] { favorites.refresh(); });
    timed("index: read again, unchanged", [&] { favorites.refresh(); });
    SavedLinks links;
    timed("editor: the links of all favorites", [&] { links = SavedLinks(index); });
    timed("editor: one look-up", [&] { links.favoritesWith(index.url(kFavorites / 2)); });
    QWidget host;
    host.resize(800, 600);
    QWidget pages(&host);
    pages.setGeometry(0, 40, 800, 540);
    FindBox box(favorites, &pages, &host);
    host.show();
    timed("find box: first opening", [&] { box.open(QStringLiteral("x")); });
    box.dismiss();
    typing(host, box, index);
    editorOpening(store, favorites);
    machineStalls();

    const int at = int(args.indexOf(QStringLiteral("--links")));
    if (at > 0 && at + 1 < args.size())
        linkCheck(args.at(at + 1));
    return 0;
}
