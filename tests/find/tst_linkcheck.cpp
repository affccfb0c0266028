#include "EditorDriver.h"
#include "FakeDialogs.h"
#include "FakeShell.h"
#include "FavButton.h"
#include "LinkCheckWindow.h"
#include "LinkChecker.h"
#include "LinkServer.h"
#include "ProgramWindows.h"
#include "RecordBytes.h"
#include "TFrmEdtFav.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Registers State with Qt's meta-type system so it can be a column of test data.
Q_DECLARE_METATYPE(LinkCheckResult::State)

// The link check against a server on 127.0.0.1, and its window wired into the program.
class TestLinkCheck : public QObject {
    Q_OBJECT
private slots:
    void oneLink_data();
    void oneLink();
    void oneDeadlinePerLink_data();
    void oneDeadlinePerLink();
    void silentServerIsNotWaitedForAgain();
    void eachLinkOnceEveryKind();
    void stopEndsEverything();
    void windowActsThroughTheMainWindow();
};

namespace {

using State = LinkCheckResult::State;

// results is keyed by link position, so a link reported twice keeps only its last result, and one
// never reported shows up as a smaller size().
struct Outcome {
    QHash<int, LinkCheckResult> results;
    bool stopped = false;
    bool ended = false;
};

// Runs a check to its end (or a minute) and gathers what it said.
Outcome runCheck(LinkChecker& checker, const QStringList& links) {
    Outcome out;
    QObject::connect(&checker, &LinkChecker::checked, &checker,
                     [&](int i, const LinkCheckResult& r) { out.results.insert(i, r); });
    QObject::connect(&checker, &LinkChecker::finished, &checker, [&](bool stopped) {
        out.ended = true;
        out.stopped = stopped;
    });
    checker.start(links);
    // qWaitFor keeps the event loop running, which both the server and the checker need. After 60
    // s it only warns, and the caller's check of ended fails.
    if (!QTest::qWaitFor([&] { return out.ended; }, 60000))
        qWarning("the check did not end");
    // The lambdas capture the local out by reference, so their connections are removed before it
    // is returned, and no later signal writes to it.
    QObject::disconnect(&checker, nullptr, &checker, nullptr);
    return out;
}

// Routes shared by several cases. /nohead and /getmissing refuse HEAD with 405 so their GET route
// decides, /loop and /loop2 redirect to each other, /nowhere redirects with no Location, and
// /silent never answers. Any path not routed gets 404.
void serveTheRoutes(LinkServer& server) {
    server.route("/ok", {});
    server.route("/missing", {404});
    server.head.insert("/nohead", {405});
    server.get.insert("/nohead", {200});
    server.head.insert("/getmissing", {405});
    server.get.insert("/getmissing", {404});
    server.route("/moved", {301, "/ok"});
    server.route("/loop", {302, "/loop2"});
    server.route("/loop2", {302, "/loop"});
    server.route("/nowhere", {302});
    server.route("/silent", {0, {}, true});
}

} // namespace

void TestLinkCheck::oneLink_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::newRow("200") << "/ok" << State::Alive << QString() << QList<QByteArray>{"HEAD /ok"};
    // A 404 to HEAD is asked again with GET before the link is called dead.
    QTest::newRow("404, confirmed by GET")
        << "/missing" << State::Dead << "Not found (HTTP 404)" << QList<QByteArray>{"HEAD /missing", "GET /missing"};
    QTest::newRow("405, then GET") << "/nohead" << State::Alive << QString()
                                   << QList<QByteArray>{"HEAD /nohead", "GET /nohead"};
    QTest::newRow("405, then GET finds nothing") << "/getmissing" << State::Dead << "Not found (HTTP 404)"
                                                 << QList<QByteArray>{"HEAD /getmissing", "GET /getmissing"};
    QTest::newRow("redirect followed") << "/moved" << State::Alive << QString()
                                       << QList<QByteArray>{"HEAD /moved", "HEAD /ok"};
    // With at most 3 redirects, the first HEAD plus three followed redirects makes four requests
    // before the link is dead.
    QTest::newRow("redirect loop") << "/loop" << State::Dead << "Too many redirects"
                                   << QList<QByteArray>{"HEAD /loop", "HEAD /loop2", "HEAD /loop", "HEAD /loop2"};
    QTest::newRow("redirect without a target")
        << "/nowhere" << State::Dead << "Redirect without a target (HTTP 302)" << QList<QByteArray>{"HEAD /nowhere"};
    QTest::newRow("silent server") << "/silent" << State::Dead << "No answer within 1 s"
                                   << QList<QByteArray>{"HEAD /silent"};
}

// One link with a 1 s time-out and 3 redirects. The check must end by itself well within 10 s,
// report only index 0, and have sent exactly the listed requests.
void TestLinkCheck::oneLink() {
    QFETCH(QString, path);
    QFETCH(State, state);
    QFETCH(QString, reason);
    QFETCH(QList<QByteArray>, requests);
    LinkServer server;
    serveTheRoutes(server);
    LinkChecker checker;
    checker.setTimeoutMs(1000);
    checker.setMaxRedirects(3);
    QElapsedTimer clock;
    clock.start();
    const Outcome out = runCheck(checker, {server.url(path.toLatin1())});
    QVERIFY(out.ended);
    QVERIFY(!out.stopped);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(out.results.size(), 1);
    QCOMPARE(out.results[0].state, state);
    QCOMPARE(out.results[0].reason, reason);
    QCOMPARE(server.requests, requests);
    QCOMPARE(checker.done(), 1);
    QVERIFY(!checker.isRunning());
}

// The time-out bounds a link, not each of its requests: answers that each come in time but
// together do not leave the link dead.
void TestLinkCheck::oneDeadlinePerLink_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::newRow("slow redirects") << "/slow1"
                                    << QList<QByteArray>{"HEAD /slow1", "HEAD /slow2", "HEAD /slow3"};
    QTest::newRow("slow HEAD refused, then slow GET")
        << "/slowhead" << QList<QByteArray>{"HEAD /slowhead", "GET /slowhead"};
}

// Every request in the chain reaches the server, yet the link is reported dead by time.
void TestLinkCheck::oneDeadlinePerLink() {
    QFETCH(QString, path);
    QFETCH(QList<QByteArray>, requests);
    LinkServer server;
    server.route("/ok", {});
    // Each answer well within the time-out, 0.4 s apart: the third comes after it.
    server.route("/slow1", {302, "/slow2", false, 400});
    server.route("/slow2", {302, "/slow3", false, 400});
    server.route("/slow3", {302, "/ok", false, 400});
    // HEAD is refused after 0.7 s and GET answers 0.7 s later, about 1.4 s in, past the link's 1 s
    // though each answer alone is within it.
    server.head.insert("/slowhead", {405, {}, false, 700});
    server.get.insert("/slowhead", {200, {}, false, 700});
    LinkChecker checker;
    checker.setTimeoutMs(1000);
    const Outcome out = runCheck(checker, {server.url(path.toLatin1())});
    QVERIFY(out.ended && !out.stopped);
    QCOMPARE(out.results[0].state, State::Dead);
    QCOMPARE(out.results[0].reason, QString("No answer within 1 s"));
    QCOMPARE(server.requests, requests);
}

// A server that left two links without an answer gets no more requests: its other links are
// dead at once, those under way included; other servers are checked as before.
void TestLinkCheck::silentServerIsNotWaitedForAgain() {
    LinkServer silent;
    LinkServer other;
    other.route("/ok", {});
    QStringList links;
    // Builds 40 silent links, and after every tenth one a distinct /ok?i link on the other server,
    // 44 links in all.
    for (int i = 0; i < 40; ++i) {
        const QByteArray path = "/silent" + QByteArray::number(i);
        silent.route(path, {0, {}, true});
        links << silent.url(path.constData());
        if (i % 10 == 0) {
            other.route("/ok?" + QByteArray::number(i), {});
            links << other.url("/ok") + "?" + QString::number(i);
        }
    }
    LinkChecker checker;
    checker.setTimeoutMs(1000);
    const Outcome out = runCheck(checker, links);
    QVERIFY(out.ended && !out.stopped);
    QCOMPARE(out.results.size(), links.size());
    QStringList reasons;
    for (int i = 0; i < links.size(); ++i) {
        const LinkCheckResult r = out.results.value(i);
        if (links[i].contains("/ok"))
            QCOMPARE(r.state, State::Alive);
        else
            reasons << r.reason;
    }
    // Two silent links time out with the plain reason. The other 38, whether already sent or still
    // waiting, take the second reason, so the silent server saw only kParallel requests while the
    // other server got all four.
    QCOMPARE(reasons.count("No answer within 1 s"), 2);
    QCOMPARE(reasons.count("No answer: the server did not answer 2 other links within 1 s"), 38);
    QCOMPARE(silent.requests.size(), LinkChecker::kParallel);
    QCOMPARE(other.requests.size(), 4);
}

void TestLinkCheck::eachLinkOnceEveryKind() {
    LinkServer server;
    serveTheRoutes(server);
    QTemporaryDir dir;
    LinkChecker checker;
    const QStringList links = {server.url("/ok"),
                               "mailto:someone@example.org",
                               dir.path(),
                               dir.path() + "/gone.txt",
                               server.url("/%6Fk/"), // the same page, written otherwise
                               "file://" + dir.path(),
                               "C:\\Users\\me\\notes.txt",
                               "ftp://ftp.example.org/"};
    const Outcome out = runCheck(checker, links);
    QVERIFY(out.ended && !out.stopped);
    QList<State> states;
    for (int i = 0; i < links.size(); ++i)
        states << out.results.value(i).state;
    QCOMPARE(states, (QList<State>{State::Alive, State::NotChecked, State::Alive, State::Dead, State::Alive,
                                   State::Alive, State::NotChecked, State::NotChecked}));
    QCOMPARE(out.results[3].reason, QString("No such file or folder"));
    // The same page is asked for once; nothing but the web links went out.
    QCOMPARE(server.requests, QList<QByteArray>{"HEAD /ok"});
    // total() is 4, though five links got a checked state.
    QCOMPARE(checker.total(), 4);
}

void TestLinkCheck::stopEndsEverything() {
    LinkServer server;
    serveTheRoutes(server);
    LinkChecker checker;
    // Three at a time with a 60 s time-out, so no link can end by itself during the test.
    checker.setParallel(3);
    checker.setTimeoutMs(60000);
    QStringList links;
    for (int i = 0; i < 10; ++i)
        links << server.url("/silent") + "?" + QString::number(i);
    server.route("/silent", {0, {}, true});
    for (int i = 0; i < 10; ++i)
        server.route("/silent?" + QByteArray::number(i), {0, {}, true});
    int results = 0;
    QList<bool> finished;
    connect(&checker, &LinkChecker::checked, this, [&] { ++results; });
    connect(&checker, &LinkChecker::finished, this, [&](bool stopped) { finished << stopped; });
    checker.start(links);
    // A few at a time: three requests wait, the others are not sent.
    QVERIFY(QTest::qWaitFor([&] { return server.requests.size() == 3; }, 10000));
    // Waiting another 300 ms shows that no fourth request goes out while the three wait.
    QTest::qWait(300);
    QCOMPARE(server.requests.size(), 3);
    // stop must emit finished(true) before it returns, with no checked signal for any link, and
    // nothing may be sent after it.
    checker.stop();
    QCOMPARE(finished, QList<bool>{true});
    QVERIFY(!checker.isRunning());
    QTest::qWait(300);
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(results, 0);
    QCOMPARE(finished.size(), 1);
}

// Started from the Help menu, the check lists what is dead; open, edit and delete are the main
// window's own.
void TestLinkCheck::windowActsThroughTheMainWindow() {
    TestFolder t;
    LinkServer server;
    serveTheRoutes(server);
    t.write("Config.INI", "[Categories]\nNews=1\nWork=1\n[FavID]\nNewID=9\n");
    const QByteArray missing = server.url("/missing").toUtf8();
    t.write("Fav.Dat", recordBytes(0, "News", "Alive", server.url("/ok").toUtf8(), "") +
                           recordBytes(1, "News", "Dead link", missing, "") +
                           recordBytes(2, "Work", "Lost file", t.path("lost.txt").toUtf8(), "") +
                           recordBytes(3, "Work", "Mail", "mailto:someone@example.org", "") +
                           recordBytes(4, "Gone", "No page", server.url("/loop").toUtf8(), ""));
    // The shell and dialog fakes record what the program asks of them, and the main window starts
    // hidden.
    FakeShell shell;
    FakeDialogs dialogs;
    PinletApp run;
    TFrmFav& main = startHidden(run);
    // The Help menu is raised by its signal and hidden again, so its action can be triggered
    // without a popup left open.
    emit main.helpMenuRequested(QPoint(0, 0));
    auto* menu = main.findChild<QMenu*>("PopupHelp");
    menu->hide();
    menu->findChild<QAction*>("CheckLinks1")->trigger();
    LinkCheckWindow* window = run.linkCheck();
    QVERIFY(window && window->isVisible());
    QTest::qWait(200);
    QVERIFY(server.requests.isEmpty()); // nothing before Start
    // The summary expected below counts three checked links and one mail link not checked. The No
    // page favorite, whose category Gone has no page, is left out.
    window->checker()->setTimeoutMs(5000);
    QSignalSpy ended(window->checker(), &LinkChecker::finished);
    QTest::mouseClick(window->findChild<QPushButton*>("BtnStart"), Qt::LeftButton);
    QVERIFY(ended.wait(30000));
    QTreeWidget* list = window->deadList();
    QCOMPARE(list->accessibleName(), QString("Dead links"));
    auto rows = [&] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list->topLevelItem(i);
            out << QStringList{r->text(0), r->text(1), r->text(2), r->text(3)}.join(" | ");
        }
        return out;
    };
    QCOMPARE(rows(), (QStringList{"Dead link | News | " + missing + " | Not found (HTTP 404)",
                                  "Lost file | Work | " + t.path("lost.txt") + " | No such file or folder"}));
    QCOMPARE(window->findChild<QLabel*>("LblSummary")->text(),
             QString("Checked 3 links: 2 dead. 1 not checked (neither web links nor local paths)."));
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(),
             "Dead link, in News, " + missing + ": Not found (HTTP 404)");

    // Open: as the favorite's button does.
    list->setCurrentItem(list->topLevelItem(0));
    // Open goes through the shell, which FakeShell records as "open" followed by the link.
    QTest::mouseClick(window->findChild<QPushButton*>("BtnOpen"), Qt::LeftButton);
    QCOMPARE(shell.calls, QStringList{"open " + missing});

    // Edit: the favorite editor on that favorite; the row shows what was saved.
    const QString fixed = server.url("/ok") + "/fixed";
    // EditorDriver runs the callback on the editor it sees open: check the name, put in the new
    // link, save. opened and leftOpen then show that one editor came and went.
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(e->findChild<QLineEdit*>("EdtName")->text(), QString("Dead link"));
        e->findChild<QLineEdit*>("EdtUrl")->setText(fixed);
        QTest::mouseClick(e->findChild<QPushButton*>("BtnEdt"), Qt::LeftButton);
    }});
    QTest::mouseClick(window->findChild<QPushButton*>("BtnEdit"), Qt::LeftButton);
    QCOMPARE(driver.opened, 1);
    QCOMPARE(driver.leftOpen, 0);
    // The second record, at byte 628 by this file's layout, must hold the new link. The main
    // window's button follows it, and the row's reason becomes a note that the link changed.
    QCOMPARE(t.read("Fav.Dat").mid(628, 628), recordBytes(1, "News", "Dead link", fixed.toUtf8(), ""));
    QCOMPARE(main.favoriteButton(1)->link(), fixed);
    QCOMPARE(rows().value(0), "Dead link | News | " + fixed + " | Link changed since the check");

    // Delete: at once, four bytes of the file, and the button goes.
    const QByteArray before = t.read("Fav.Dat");
    // Deleting Lost file, the third record, must set only its first four bytes to 0xFF, remove its
    // button and the row, and show no dialog.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(window->findChild<QPushButton*>("BtnDelete"), Qt::LeftButton);
    QByteArray expected = before;
    expected.replace(2 * 628, 4, QByteArray(4, '\xFF'));
    QCOMPARE(t.read("Fav.Dat"), expected);
    QVERIFY(!main.favoriteButton(2));
    QCOMPARE(rows().size(), 1);
    QVERIFY(dialogs.boxes.isEmpty());

    // Closing the window stops a check under way.
    server.route("/ok", {0, {}, true});
    // /ok now never answers, so the second check is still running when the window closes.
    QTest::mouseClick(window->findChild<QPushButton*>("BtnStart"), Qt::LeftButton);
    QVERIFY(window->checker()->isRunning());
    window->close();
    QVERIFY(!window->checker()->isRunning());
}

QTEST_MAIN(TestLinkCheck)
#include "tst_linkcheck.moc"
