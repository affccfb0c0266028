#include "Dialogs.h"
#include "FakeDialogs.h"
#include "FavButton.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "RecordBytes.h"
#include "Store.h"
#include "MainWindowFixture.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include <csignal>
#include <optional>
#include <cstdio>

// Pinlet's writes killed with SIGKILL at random moments, over and over: after each kill the
// settings file holds every section and key it had, each with its old or its new value, every
// favorite written before is still there, and the next start shows every live favorite.
class TestCrashWrites : public QObject {
    Q_OBJECT
private slots:
    void killsAtRandomMomentsLoseNothing();
};

namespace {

const QStringList kToggled = {"Alpha", "Beta"};

void seedFolder(const QString& folder) {
    writeTestFile(folder + "/Config.INI", "[Categories]\nAlpha=1\nWork=1\n\n[FavID]\nNewID=2\n");
    writeTestFile(folder + "/Fav.Dat", recordBytes(0, "Alpha", "first", "https://example.org/", "") +
                                           recordBytes(1, "Work", "second", "https://example.org/w", ""));
}

// Answers a rename with the other of the two names.
class RenameAnswers : public Dialogs {
public:
    int messageBox(QWidget*, const QString& text, const QString&, Icon, Buttons) override {
        std::fprintf(stdout, "M %s\n", qPrintable(text));
        std::fflush(stdout);
        return Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString& def) override {
        return def == kToggled[0] ? kToggled[1] : kToggled[0];
    }
};

// The process that is killed: a start, then appends, renames and closes until the end comes.
int runWriter(const QString& folder) {
    setProgramFolderForTesting(folder);
    RenameAnswers answers;
    Dialogs::setInstance(&answers);
    StandaloneMainWindow w;
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    QRandomGenerator rng(quint32(QCoreApplication::applicationPid()));
    const QStringList& categories = w.categoryList();
    for (;;) {
        const int op = int(rng.bounded(4));
        if (op <= 1) {
            const int page = int(rng.bounded(categories.size()));
            FavoriteRecord rec;
            rec.setId(w.store.NextFavoriteID());
            rec.setCategory(categories[page]);
            rec.setName(QStringLiteral("fav %1").arg(rec.id()));
            rec.setUrl(QStringLiteral("https://example.org/%1").arg(rec.id()));
            // Its button comes as the store announces it.
            w.store.AppendFavorite(rec);
            const qint32 id = rec.id();
            std::fprintf(stdout, "A %d\n", id);
        } else if (op == 2) {
            const int page = int(categories.indexOf(kToggled[0]) >= 0 ? categories.indexOf(kToggled[0])
                                                                      : categories.indexOf(kToggled[1]));
            w.pageControl()->setCurrentIndex(page);
            w.RenameCategory();
        } else {
            w.FormCloseQuery();
        }
        std::fflush(stdout);
    }
}

struct Outcome {
    bool killed = false;
    QList<qint32> appended;
};

Outcome runAndKill(const QString& folder, int delayMs) {
    QProcess p;
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({"--writer", folder});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    Outcome out;
    if (!p.waitForStarted(10000))
        return out;
    // Half of the kills land in the start (its counters), the others among the writes after it.
    if (delayMs >= 0) {
        QThread::msleep(ulong(delayMs));
    } else {
        p.waitForReadyRead(10000);
        QThread::msleep(ulong(-delayMs));
    }
    out.killed = p.state() == QProcess::Running;
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(10000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("A "))
            out.appended.append(line.mid(2).toInt());
        else if (line.startsWith("M "))
            qWarning("writer was told: %s", line.constData() + 2);
    }
    return out;
}

} // namespace

void TestCrashWrites::killsAtRandomMomentsLoseNothing() {
    const int wanted = qEnvironmentVariableIntValue("PINLET_CRASH_KILLS") > 0
                           ? qEnvironmentVariableIntValue("PINLET_CRASH_KILLS")
                           : 1000;
    QRandomGenerator rng(20261211);
    int kills = 0;
    int rounds = 0;
    std::optional<TestFolder> t;
    QSet<qint32> acknowledged;
    while (kills < wanted) {
        QVERIFY2(rounds < wanted * 3, "the writer was rarely alive when killed");
        // A fresh folder now and then keeps the files small.
        if (rounds % 25 == 0) {
            t.emplace();
            seedFolder(t->dir.path());
            acknowledged = {0, 1};
        }
        ++rounds;
        const QString folder = t->dir.path();
        const int delay = rng.bounded(2) ? int(rng.bounded(120)) : -int(rng.bounded(25));
        const Outcome out = runAndKill(folder, delay);
        kills += out.killed ? 1 : 0;
        for (qint32 id : out.appended)
            acknowledged.insert(id);

        // The settings file: every section and key, each with a value that reads.
        const IniDocument ini = IniDocument::load(folder + "/Config.INI");
        const QStringList keys = ini.keys("Categories");
        QCOMPARE(keys.size(), 2);
        QVERIFY2(keys.contains("Work") && (keys.contains("Alpha") || keys.contains("Beta")), qPrintable(keys.join(',')));
        for (const QString& k : keys)
            QVERIFY(parseIniInteger(ini.value("Categories", k).value_or(QString())));
        QVERIFY(parseIniInteger(ini.value("FavID", "NewID").value_or(QString())));
        if (ini.sectionExists("Size"))
            for (const char* k : {"Height", "Width", "CateID"})
                QVERIFY2(parseIniInteger(ini.value("Size", k).value_or(QString())), k);

        // The favorites file: every record that was written is whole.
        setProgramFolderForTesting(folder);
        QSet<qint32> stored;
        int live = 0;
        ForEachFavorite([&](const FavoriteRecord& rec) {
            const qint32 id = rec.id();
            stored.insert(id);
            live += id >= 0 ? 1 : 0;
        });
        for (qint32 id : std::as_const(acknowledged))
            QVERIFY2(stored.contains(id), qPrintable(QString::number(id)));

        // The next start shows every live favorite, with no repeated ID and nothing to report.
        FakeDialogs dialogs;
        StandaloneMainWindow w;
        QCOMPARE(w.pageControl()->count(), 2);
        QCOMPARE(int(w.favoriteButtons().size()), live);
        for (const auto& box : dialogs.boxes)
            QFAIL(qPrintable(box.text));
        QVERIFY(!IniDocument::load(folder + "/Config.INI").sectionExists("RenameCategory"));
    }
    qInfo("%d kills in %d runs", kills, rounds);
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestCrashWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashwrites.moc"
