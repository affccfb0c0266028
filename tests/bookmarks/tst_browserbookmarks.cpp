#include "BookmarkExport.h"
#include "BookmarkSources.h"
#include "ImportPlan.h"
#include "PinletError.h"
#include "ProcessGroup.h"
#include "Store.h"
#include "TestFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// A headless browser on its own home, in a process group of its own.
class Browser : public ProcessGroup {
public:
    bool start(const QString& program, const QStringList& args, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (::geteuid() == 0)
            env.insert(QStringLiteral("MOZ_DISABLE_CONTENT_SANDBOX"), QStringLiteral("1"));
        return ProcessGroup::start(program, args, env);
    }
};

void addFavorite(qint32 id, const QString& category, const QString& name, const QString& url) {
    FavoriteRecord r;
    r.setId(id);
    r.setCategory(category);
    r.setName(name);
    r.setUrl(url);
    AppendFavorite(r);
}

// "category | name | url" of every link a plan would add, in order.
QStringList planned(const ImportPlan& plan) {
    QStringList out;
    for (const PlannedCategory& c : plan.categories())
        for (const PlannedLink& l : c.links)
            out << c.name + " | " + l.name + " | " + l.url;
    return out;
}

// Reads the browser's profile again and again until it holds as many links as expected.
QStringList readWhileRunning(const QString& source, const QString& home, int expected, Browser& browser) {
    QStringList got;
    QString lastError;
    for (int i = 0; i < 120 && browser.running(); ++i) {
        QTest::qWait(500);
        try {
            const bookmarksources::SourceRead read = bookmarksources::readSource(source, home);
            got = planned(ImportPlan::make(read.tree, {}, {}));
            if (got.size() >= expected)
                break;
        } catch (const PinletError& e) {
            lastError = e.text();
        }
    }
    if (got.isEmpty())
        qWarning() << "last error:" << lastError;
    return got;
}

} // namespace

class TestBrowserBookmarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firefoxTakesTheExportAndGivesItBack();
    void chromiumTakesTheExportAndGivesItBack();

private:
    TestFolder m_pinlet;
    QString m_export;
    QStringList m_favorites;
};

void TestBrowserBookmarks::initTestCase() {
    m_pinlet.write("Fav.Dat", "");
    addFavorite(0, "Work", "Tracker & <Board>", "https://work.example/board?a=1&b=2");
    addFavorite(1, "Über uns", "Über \"uns\"", "https://xn--ber-goa.example/");
    addFavorite(2, "Work", "Docs", "https://docs.example/");
    addFavorite(-1, "Work", "Removed", "https://removed.example/");
    addFavorite(3, "Tools", "Tool's page", "http://tools.example:8080/x");
    const QStringList categories{"Work", "Über uns", "Tools"};
    m_export = m_pinlet.path("pinlet-export.html");
    QCOMPARE(bookmarkexport::exportFavorites(m_export, categories), 4);
    m_favorites = QStringList{
        "Work | Tracker & <Board> | https://work.example/board?a=1&b=2", "Work | Docs | https://docs.example/",
        "Über uns | Über \"uns\" | https://xn--ber-goa.example/", "Tools | Tool's page | http://tools.example:8080/x"};
}

void TestBrowserBookmarks::firefoxTakesTheExportAndGivesItBack() {
    if (QStandardPaths::findExecutable("firefox-esr").isEmpty())
        QSKIP("firefox-esr is not installed (scripts/deps.sh test installs it)");
    QTemporaryDir home;
    const QString profile = home.filePath(".mozilla/firefox/test.default-esr");
    QVERIFY(QDir().mkpath(profile));
    writeTestFile(home.filePath(".mozilla/firefox/profiles.ini"),
                  "[Profile0]\nName=default-esr\nIsRelative=1\nPath=test.default-esr\nDefault=1\n");
    writeTestFile(profile + "/user.js", "user_pref(\"browser.places.importBookmarksHTML\", true);\n"
                                        "user_pref(\"browser.bookmarks.file\", \"" +
                                            m_export.toUtf8() +
                                            "\");\n"
                                            "user_pref(\"browser.bookmarks.restore_default_bookmarks\", false);\n"
                                            "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                                            "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                                            "user_pref(\"app.update.enabled\", false);\n"
                                            "user_pref(\"browser.aboutwelcome.enabled\", false);\n");
    Browser firefox;
    QVERIFY(
        firefox.start("firefox-esr", {"--headless", "--no-remote", "-profile", profile, "about:blank"}, home.path()));
    const QStringList got = readWhileRunning("firefox", home.path(), m_favorites.size(), firefox);
    // Read while the browser still runs and holds its database.
    QVERIFY(firefox.running());
    QCOMPARE(got, m_favorites);
    // What was read lay (at least partly) in the browser's write-ahead log.
    QVERIFY(QFileInfo(profile + "/places.sqlite-wal").size() > 0);
}

void TestBrowserBookmarks::chromiumTakesTheExportAndGivesItBack() {
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        QSKIP("chromium is not installed (scripts/deps.sh test installs it)");
    if (::geteuid() != 0)
        QSKIP("Chromium's first-run file is replaced by a bind mount, which needs root");
    // Chromium imports the file named in /etc/chromium/master_preferences at its first run:
    // a private copy of that folder, seen by this process alone (its own mount namespace).
    QTemporaryDir etc;
    QJsonObject prefs;
    const QByteArray machine = readTestFile("/etc/chromium/master_preferences");
    if (!machine.isEmpty())
        prefs = QJsonDocument::fromJson(machine).object();
    QJsonObject distribution = prefs.value("distribution").toObject();
    distribution.insert("import_bookmarks_from_file", m_export);
    prefs.insert("distribution", distribution);
    writeTestFile(etc.filePath("master_preferences"), QJsonDocument(prefs).toJson());
    QDir().mkpath("/etc/chromium");
    if (QProcess::execute("mount", {"--bind", etc.path(), "/etc/chromium"}) != 0)
        QSKIP("no private mount of /etc/chromium");
    const auto unmount = qScopeGuard([] { QProcess::execute("umount", {"/etc/chromium"}); });

    QTemporaryDir home;
    Browser chromium;
    QVERIFY(chromium.start("chromium",
                           {"--headless=new", "--force-first-run", "--no-sandbox", "--disable-gpu",
                            "--no-default-browser-check", "--disable-background-networking", "--disable-sync",
                            "--password-store=basic", "--user-data-dir=" + home.filePath(".config/chromium"),
                            "about:blank"},
                           home.path()));
    const QStringList got = readWhileRunning("chromium", home.path(), m_favorites.size(), chromium);
    QVERIFY(chromium.running());
    QCOMPARE(got, m_favorites);
}

QTEST_GUILESS_MAIN(TestBrowserBookmarks)
#include "tst_browserbookmarks.moc"
