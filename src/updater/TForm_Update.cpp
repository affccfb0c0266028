/*
 * The update wizard window: it fetches the update list named in Update.ini, checks its minisign
 * signature when a publisher key is configured, saves it, then goes through the listed files one
 * at a time and hands each download to an UpdateWorker running on its own thread. m_step carries
 * the pass through its stages: runPass, DownloadUpdateList, fetchForList, updateListFetched,
 * acceptList, startFiles, then nextFile and fileDownloaded in turn, endOfFiles, finishStep and
 * placeFiles. The worker's answers arrive as queued signals and pass through workerAnswered, which
 * holds an answer back while the "Stop updating?" question is open. announceRest emits passEnded
 * once no list fetch, no worker job and no step is still under way.
 */
#include "TForm_Update.h"

#include "Dialogs.h"
#include "ErrorReport.h"
#include "FileCopy.h"
#include "HttpFetch.h"
#include "IniFile.h"
#include "LocaleDate.h"
#include "PinletError.h"
#include "ProgramFolder.h"
#include "SafeWrite.h"
#include "StartProgram.h"
#include "StatusImages.h"
#include "UpdateLogic.h"
#include "UpdateSignature.h"
#include "UpdateWorker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>

#include <cstdlib>

#ifndef PINLET_SITE_URL
#define PINLET_SITE_URL "http://www.pinlet.example/"
#endif

namespace {
// Used as the silence time-out for both the update list fetch and its signature fetch.
constexpr int kListTimeoutMs = 5000;
// The row's status image index is stored on column 0. It is -1 until the row is processed; 0 means
// processing, 1 downloaded, 2 failed or refused, 3 no update needed. finishStep chooses what to
// install from it.
constexpr int kImageRole = Qt::UserRole + 1;
// A minisign signature file is a few hundred bytes.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;

// The PINLET_SITE environment variable overrides the built-in address; a variable that is set but
// empty counts as unset.
QString siteUrl() {
    const QString env = qEnvironmentVariable("PINLET_SITE");
    return env.isEmpty() ? QStringLiteral(PINLET_SITE_URL) : env;
}

// Every widget handler below runs through this wrapper, either directly or through runStep.
template <class F> void guarded(F&& f) {
    runGuarded(std::forward<F>(f));
}
} // namespace

// The worker has no parent so that it can be moved to m_thread, and it is deleted on that thread
// once the thread finishes. Its signals cross threads, so their handlers run queued on this
// window's thread.
TForm_Update::TForm_Update(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form_Update"));
    m_worker = new UpdateWorker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &UpdateWorker::progress, this, &TForm_Update::showProgress);
    connect(m_worker, &UpdateWorker::downloaded, this, [this](bool ok, const QString& error) {
        workerAnswered([this, ok, error] { fileDownloaded(ok, error); });
    });
    connect(m_worker, &UpdateWorker::mainProgramEnded, this, [this] {
        workerAnswered([this] {
            // The answer counts only while finishing; one that arrives after the pass was stopped
            // or moved on does nothing.
            if (m_step == Step::Finishing)
                placeFiles(true);
        });
    });
    m_thread.setObjectName(QStringLiteral("UpdateWorker"));
    m_thread.start();

    // With atOnce, std::_Exit skips destructors, atexit handlers and the event loop, so the
    // destructor's stop-and-wait never runs. flushPending is therefore the only thing that saves
    // the bytes buffered so far. Without atOnce the window hides and the event loop returns code.
    endProgram = [this](int code, bool atOnce) {
        if (atOnce) {
            // What has arrived goes to its file; nothing else needs saving.
            m_worker->downloader().flushPending();
            std::_Exit(code);
        }
        hide();
        QCoreApplication::exit(code);
    };
    openUrl = [](const QString& url) { return openLink(url); };
    startExe = [](const QString& program, const QString& folder) { return startProgram(program, folder); };
    buildControls();
    // FormCreate fills the controls, so it must run after buildControls.
    guarded([this] { FormCreate(); });
}

// quit takes effect only once the worker's current job returns, so StopRequested has to be set
// first; otherwise wait could block for the whole download.
TForm_Update::~TForm_Update() {
    // A download running now ends within a moment; the worker goes with its thread.
    m_worker->downloader().StopRequested = true;
    m_thread.quit();
    m_thread.wait();
}

HttpDownloader& TForm_Update::downloader() {
    return m_worker->downloader();
}

void TForm_Update::buildControls() {
    setWindowTitle(QStringLiteral("Pinlet Update"));
    // All controls below are placed at absolute positions inside this fixed size.
    setFixedSize(542, 251);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 115, 229);
    Image1->setPixmap(sidePicture(115, 229));
    Image1->setAccessibleName(QStringLiteral("Pinlet Update"));

    Notebook_step = new QStackedWidget(this);
    Notebook_step->setObjectName(QStringLiteral("Notebook_step"));
    Notebook_step->setGeometry(141, 4, 401, 213);

    pageDefault = new QWidget;
    pageDefault->setObjectName(QStringLiteral("Default"));
    Notebook_step->addWidget(pageDefault);
    ListBox_servers = new QListWidget(pageDefault);
    ListBox_servers->setObjectName(QStringLiteral("ListBox_servers"));
    ListBox_servers->setGeometry(10, 24, 380, 134);
    ListBox_servers->setAccessibleName(QStringLiteral("Update servers"));
    {
        // The server list uses the tool-tip colours for its background and text.
        QPalette pal = ListBox_servers->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
        ListBox_servers->setPalette(pal);
    }
    GroupBox1 = new QGroupBox(pageDefault);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(2, 168, 396, 41);
    auto* urlLabel = new QLabel(QStringLiteral("Server URL"), GroupBox1);
    urlLabel->setObjectName(QStringLiteral("Label1"));
    urlLabel->setGeometry(8, 13, 70, 18);
    Edt_url = new QLineEdit(GroupBox1);
    Edt_url->setObjectName(QStringLiteral("Edt_url"));
    Edt_url->setGeometry(80, 13, 300, 18);
    urlLabel->setBuddy(Edt_url);

    pageNext = new QWidget;
    pageNext->setObjectName(QStringLiteral("nextpage"));
    Notebook_step->addWidget(pageNext);
    auto* heading = new QLabel(QStringLiteral("Update Progress"), pageNext);
    heading->setObjectName(QStringLiteral("Label3"));
    heading->move(16, 8);
    ListView_files = new QTreeWidget(pageNext);
    ListView_files->setObjectName(QStringLiteral("ListView_files"));
    ListView_files->setGeometry(16, 26, 369, 139);
    ListView_files->setRootIsDecorated(false);
    ListView_files->setUniformRowHeights(true);
    ListView_files->setAllColumnsShowFocus(true);
    ListView_files->setHeaderLabels(
        {QStringLiteral("File Name"), QStringLiteral("Modified"), QStringLiteral("Status")});
    ListView_files->setColumnWidth(1, 130);
    ListView_files->setColumnWidth(2, 88);
    ListView_files->header()->setStretchLastSection(false);
    ListView_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView_files->setAccessibleName(QStringLiteral("Files"));
    heading->setBuddy(ListView_files);
    Label4 = new QLabel(QStringLiteral("All files"), pageNext);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(18, 171, 367, 16);
    Gauge_process = new QProgressBar(pageNext);
    Gauge_process->setObjectName(QStringLiteral("Gauge_process"));
    Gauge_process->setGeometry(16, 190, 369, 17);
    Gauge_process->setAccessibleName(QStringLiteral("Download progress"));

    btn_pre = new QPushButton(QStringLiteral("&< Back"), this);
    btn_pre->setObjectName(QStringLiteral("btn_pre"));
    btn_pre->setGeometry(181, 224, 87, 23);
    btn_pre->setEnabled(false);
    btn_pre->setVisible(false);
    btn_next = new QPushButton(QStringLiteral("Start"), this);
    btn_next->setObjectName(QStringLiteral("btn_next"));
    btn_next->setGeometry(176, 224, 129, 23);
    btn_next->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("What's new"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(379, 224, 118, 23);
    // Lies beyond the window's right edge: closing the window is the visible way to stop.
    Button2 = new QPushButton(QStringLiteral("中断下载"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(618, 224, 87, 23);
    Button2->setAccessibleName(QStringLiteral("Stop download"));
    Button2->setEnabled(false);

    // A click and a change of current row both refill the URL. Row -1, which comes from clear or
    // setCurrentRow(-1), is skipped; FormCreate also blocks signals while it fills the list.
    connect(ListBox_servers, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox_serversClick(); }); });
    connect(ListBox_servers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            guarded([this] { ListBox_serversClick(); });
    });
    // Only Next goes through runStep, so a step that throws puts m_step back to Idle and
    // announceRest still gets its check.
    connect(btn_next, &QPushButton::clicked, this, [this] { runStep([this] { btn_nextClick(); }); });
    connect(btn_pre, &QPushButton::clicked, this, [this] { guarded([this] { btn_preClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(Notebook_step, &QStackedWidget::currentChanged, this,
            [this] { guarded([this] { Notebook_stepPageChanged(); }); });

    // The window is centred on the primary screen's available area; rect() is relative to the
    // window, so its centre is half the size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// In the [update] section each key is the name shown in the list and each value is its URL. The
// first URL is preselected, although no row is selected. chis/SubSys names the list file that
// DownloadUpdateList fetches.
void TForm_Update::FormCreate() {
    CanFinish = true;
    FileList.clear();
    Notebook_step->setCurrentIndex(0);
    ListBox_servers->clear();
    ProgramFolder = programFolder();
    const IniFile settings(ProgramFolder + QStringLiteral("Update.ini"));
    ListName = settings.readString(QStringLiteral("chis"), QStringLiteral("SubSys"), QString());
    const auto servers = settings.readSectionValues(QStringLiteral("update"));
    {
        const QSignalBlocker block(ListBox_servers);
        for (const auto& entry : servers)
            ListBox_servers->addItem(entry.first);
        // Done under the blocker, so ListBox_serversClick does not run and clear the URL that is
        // set just below.
        ListBox_servers->setCurrentRow(-1);
    }
    if (!servers.isEmpty())
        Edt_url->setText(servers.first().second);
}

void TForm_Update::FormShow() {
    btn_next->setFocus();
}

void TForm_Update::FormActivate() {
    // The window keeps its fixed size; nothing to restore here on this desktop.
}

void TForm_Update::ListBox_serversClick() {
    Edt_url->clear();
    const int row = ListBox_servers->currentRow();
    if (row < 0)
        return;
    const auto servers =
        IniFile(ProgramFolder + QStringLiteral("Update.ini")).readSectionValues(QStringLiteral("update"));
    Edt_url->setText(row < servers.size() ? servers.at(row).second : QStringLiteral("http://"));
}

// The caption is the state here: endOfFiles sets "Finish" once a pass may install its files; any
// other caption starts a new pass.
void TForm_Update::btn_nextClick() {
    if (btn_next->text() == u"Finish")
        finishStep();
    else
        runPass();
}

// A row that does not exist also gives -1, the same as a row not yet processed.
int TForm_Update::imageIndex(int row) const {
    const QTreeWidgetItem* item = ListView_files->topLevelItem(row);
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void TForm_Update::setRowImage(int row, int index) {
    QTreeWidgetItem* item = ListView_files->topLevelItem(row);
    if (!item)
        return;
    item->setData(0, kImageRole, index);
    item->setIcon(0, statusImage(index));
    // The image alone tells the outcome; screen readers and tool tips get it in words.
    static const char* const words[] = {"Being processed", "Downloaded", "Download failed", "No update needed"};
    // The words follow the image indices 0 to 3; any other index gets no description and no tool
    // tip.
    const QString word = index >= 0 && index < 4 ? QString::fromLatin1(words[index]) : QString();
    item->setData(0, Qt::AccessibleDescriptionRole, word);
    item->setToolTip(0, word);
}

// Worked example: remaining = 5,000,000,000 is above 2,147,483,647, and so is 2,500,000,000 at
// shift 1; shift 2 gives 1,250,000,000, which fits. received is shifted by the same amount, so the
// bar keeps the true ratio.
void TForm_Update::showProgress(qint64 received, qint64 remaining) {
    // The gauge counts in int; large files are scaled down to fit.
    int shift = 0;
    while ((remaining >> shift) > 0x7fffffff)
        ++shift;
    Gauge_process->setMaximum(int(remaining >> shift));
    Gauge_process->setValue(int(received >> shift));
    Label4->setText(progressText(received, remaining));
    emit progressShown(received, remaining);
}

// If the step throws, the stop button is disabled and m_step goes back to Idle, unless the window
// is already ending. The exception is then rethrown to guarded.
void TForm_Update::runStep(const std::function<void()>& step) {
    guarded([&] {
        try {
            step();
        } catch (...) {
            Button2->setEnabled(false);
            if (m_step != Step::Ended)
                m_step = Step::Idle;
            throw;
        }
    });
    announceRest();
}

// The worker is free again at once. While the close question is open, its answer is kept, and a
// later one replaces it. FormCloseQuery reposts the kept answer if the user chooses not to stop.
void TForm_Update::workerAnswered(std::function<void()> step) {
    m_workerBusy = false;
    if (m_asking) {
        m_heldAnswer = std::move(step);
        return;
    }
    runStep(step);
}

// passEnded is emitted once per pass: runPass sets m_passOpen, and only the first call that finds
// nothing in flight clears it.
void TForm_Update::announceRest() {
    if (m_passOpen && !m_workerBusy && !m_fetch && (m_step == Step::Idle || m_step == Step::Ended)) {
        m_passOpen = false;
        emit passEnded();
    }
}

// A second click while a step or a worker job is running is ignored. The page moves forward one,
// but never past the last page.
void TForm_Update::runPass() {
    if (m_step != Step::Idle || m_workerBusy)
        return;
    Notebook_step->setCurrentIndex(std::min(Notebook_step->currentIndex() + 1, Notebook_step->count() - 1));
    Gauge_process->setMaximum(100);
    Gauge_process->setValue(0);
    ListView_files->clear();
    m_names.clear();
    ListView_files->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Connecting...")}));
    setRowImage(0, 0);

    m_passOpen = true;
    m_step = Step::List;
    // A stop or Back of an earlier step is not meant for this pass.
    downloader().StopRequested = false;
    DownloadUpdateList();
}

void TForm_Update::DownloadUpdateList() {
    FileList.clear();
    QString text = Edt_url->text();
    if (!text.endsWith(u'/')) {
        text += u'/';
        Edt_url->setText(text);
    }
    m_listUrl = text + ListName + QStringLiteral(".htm");
    // The publisher's key, when the installation wrote one: then nothing unsigned is taken.
    const QString keyText = IniFile(ProgramFolder + QStringLiteral("Update.ini"))
                                .readString(QStringLiteral("chis"), QStringLiteral("PublicKey"), QString());
    // A key that cannot be parsed leaves m_key empty and its reason in m_keyProblem;
    // updateListFetched then refuses the list.
    m_keyed = !keyText.trimmed().isEmpty();
    m_key.reset();
    m_keyProblem.clear();
    if (m_keyed)
        m_key = parseMinisignKey(keyText.toUtf8(), &m_keyProblem);
    fetchForList(m_listUrl, 0, [this](const HttpFetchResult& answer) { updateListFetched(answer); });
}

// A maxBytes of 0 leaves the request's own limit in place. Only one fetch is tracked at a time.
// m_fetch is cleared before `then` runs, so `then` can start the signature fetch, and announceRest
// sees no fetch once the chain ends.
void TForm_Update::fetchForList(const QString& url, qint64 maxBytes, std::function<void(const HttpFetchResult&)> then) {
    HttpFetchRequest request;
    request.url = url;
    request.headers = {{"Accept", "text/html, */*"}, {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
    request.silenceTimeoutMs = kListTimeoutMs;
    if (maxBytes > 0)
        request.maxBytes = maxBytes;
    m_fetch = new HttpFetch(request, this);
    connect(m_fetch, &HttpFetch::finished, this, [this, then = std::move(then)](const HttpFetchResult& answer) {
        m_fetch->deleteLater();
        m_fetch = nullptr;
        runStep([&] { then(answer); });
    });
    m_fetch->start();
}

// When the fetch fails, listFailed runs. With no key configured the list is taken unverified. With
// a key that could not be parsed the list is refused. Otherwise the signature at the list URL plus
// ".minisig", limited to kMaxSignatureBytes, is checked against the exact list bytes; an empty
// reason from verifyMinisign means it matched.
void TForm_Update::updateListFetched(const HttpFetchResult& answer) {
    if (!answer.ok) {
        listFailed();
        return;
    }
    if (!m_keyed) {
        acceptList(answer.body);
        return;
    }
    if (!m_key) {
        refuseList(m_keyProblem + QStringLiteral(" (\"PublicKey\" in Update.ini)."));
        return;
    }
    fetchForList(m_listUrl + QStringLiteral(".minisig"), kMaxSignatureBytes,
                 [this, list = answer.body](const HttpFetchResult& signature) {
                     if (!signature.ok) {
                         refuseList(QStringLiteral("Its signature %1 could not be fetched: %2.")
                                        .arg(ListName + QStringLiteral(".htm.minisig"), signature.error));
                         return;
                     }
                     if (const QString why = verifyMinisign(*m_key, signature.body, list); !why.isEmpty()) {
                         refuseList(why + u'.');
                         return;
                     }
                     acceptList(list);
                 });
}

void TForm_Update::acceptList(const QByteArray& body) {
    // A list cut short by a full disk must not replace the last one.
    if (!saveFileAtomic(updateFolder() + QStringLiteral("update.ini"), body + '\n')) {
        listFailed();
        return;
    }
    // Each section of the saved list names one file; FileList keeps their order, and the row
    // numbers follow it.
    FileList = IniDocument::load(updateFolder() + QStringLiteral("update.ini")).sections();
    startFiles();
}

// Both failure paths go back to Idle and then through btn_preClick, which sets StopRequested,
// clears CanFinish and steps back one page.
void TForm_Update::listFailed() {
    m_step = Step::Idle;
    Dialogs::instance().messageBox(this, QStringLiteral("Updating Error! Please try again."), QStringLiteral("Error"),
                                   Dialogs::Icon::Error, Dialogs::Buttons::Ok);
    btn_preClick();
}

void TForm_Update::refuseList(const QString& why) {
    m_step = Step::Idle;
    Dialogs::instance().messageBox(
        this,
        QStringLiteral("The update list is not signed by the publisher of this installation, so nothing was "
                       "updated.\n\n%1")
            .arg(why),
        QStringLiteral("Error"), Dialogs::Icon::Error, Dialogs::Buttons::Ok);
    // Same return path as listFailed, with the reason shown to the user.
    btn_preClick();
}

void TForm_Update::startFiles() {
    UpdateFound = false;
    ListView_files->clear();
    Gauge_process->setValue(0);
    // m_names runs parallel to FileList and holds an empty string where safeUpdateName rejects the
    // name; nextFile refuses those rows.
    for (const QString& name : FileList) {
        auto* item = new QTreeWidgetItem({name});
        item->setData(0, kImageRole, -1);
        ListView_files->addTopLevelItem(item);
        m_names.append(safeUpdateName(name).value_or(QString()));
    }
    btn_next->setEnabled(false);
    btn_next->setText(QStringLiteral("Downloading files.."));
    btn_pre->setVisible(false);
    // The button is widened to fit the longer caption.
    btn_next->setGeometry(160, btn_next->y(), 179, btn_next->height());
    Button2->setEnabled(true);

    // m_list is kept so nextFile can read each file's datetime and sha256 keys.
    m_list = IniDocument::load(updateFolder() + QStringLiteral("update.ini"));
    if (!m_keyed)
        Label4->setText(QStringLiteral("All files (not verified: Update.ini holds no publisher key)"));
    m_row = 0;
    m_lastResult = false;
    m_step = Step::Files;
    nextFile();
}

// Goes down the list from the current row until a file is to be downloaded (the worker then
// fetches it and the pass goes on in fileDownloaded) or the list ends.
void TForm_Update::nextFile() {
    for (; m_row < FileList.size(); ++m_row) {
        const int row = int(m_row);
        QTreeWidgetItem* item = ListView_files->topLevelItem(row);
        setRowImage(row, 0);
        const QString date = m_list.readString(FileList.at(m_row), QStringLiteral("datetime"), QString());
        item->setText(1, date);
        ListView_files->scrollToItem(item);
        const QString name = m_names.at(m_row);
        if (name.isEmpty()) {
            // A name that leads outside the program folder: nothing is fetched or written.
            item->setText(2, QStringLiteral("Refused"));
            UpdateFound = true;
            setRowImage(row, 2);
            m_lastResult = false;
            continue;
        }
        // A file is fetched when it is not installed, or when the list's date is later than the
        // installed file's date.
        const auto installed = GetFileDate(ProgramFolder + name);
        if (!installed || listDateIsLater(date, *installed)) {
            UpdateFound = true;
            // A signed list vouches for a file only through its hash.
            const QString hashText = m_list.readString(FileList.at(m_row), QStringLiteral("sha256"), QString());
            const std::optional<QByteArray> sha256 = parseSha256(hashText);
            // With a key, a valid sha256 is required. Without one, a missing hash is allowed and
            // the worker gets an empty hash, but a hash that is given must parse.
            if (!sha256 && (m_keyed || !hashText.isEmpty())) {
                item->setText(2, QStringLiteral("Refused"));
                item->setToolTip(2, hashText.isEmpty()
                                        ? QStringLiteral("The signed update list gives no sha256 for this file")
                                        : QStringLiteral("The update list's sha256 for this file is not valid"));
                setRowImage(row, 2);
                m_lastResult = false;
                continue;
            }
            item->setText(2, QStringLiteral("Downloading"));
            QDateTime releasedAt;
            try {
                // If the date cannot be parsed, releasedAt stays a default, invalid QDateTime.
                releasedAt = parseLocaleDateTime(date);
            } catch (const PinletError&) {
                // Unknown release: a part already there cannot be shown to belong to it.
            }
            const QString dest = updateFolder() + name;
            // Names may contain subfolders, so the folder is created before the worker writes into
            // it.
            QDir().mkpath(QFileInfo(dest).absolutePath());
            const QString url = Edt_url->text() + name;
            // Set before the job is queued, so that runPass and announceRest wait for the worker's
            // answer.
            m_workerBusy = true;
            // Queued to the worker's thread with every value captured by copy. The loop stops here
            // and continues from fileDownloaded, which moves m_row on by one.
            QMetaObject::invokeMethod(
                m_worker,
                [worker = m_worker, url, dest, releasedAt, hash = sha256.value_or(QByteArray())] {
                    worker->download(url, dest, releasedAt, hash);
                },
                Qt::QueuedConnection);
            return;
        }
        item->setText(2, QStringLiteral("Needn't Update"));
        setRowImage(row, 3);
        // m_lastResult reflects only the most recent row; endOfFiles uses it to decide whether the
        // pass can still finish.
        m_lastResult = true;
    }
    endOfFiles();
}

// An answer that comes after a stop or a Back has moved m_step away from Files is dropped, and the
// row stays as it was.
void TForm_Update::fileDownloaded(bool ok, const QString& error) {
    if (m_step != Step::Files)
        return;
    if (!ok && !error.isEmpty())
        ListView_files->topLevelItem(int(m_row))->setToolTip(2, error);
    setRowImage(int(m_row), ok ? 1 : 2);
    m_lastResult = ok;
    ++m_row;
    nextFile();
}

// CanFinish is set by FormCreate and cleared by stopAction; a last row that succeeded sets it
// again. The pass finishes by itself only on the last page, and otherwise the user can run another
// pass.
void TForm_Update::endOfFiles() {
    Button2->setEnabled(false);
    m_step = Step::Idle;
    btn_next->setEnabled(true);
    CanFinish = CanFinish || m_lastResult;
    if (!UpdateFound)
        Dialogs::instance().messageBox(nullptr, QStringLiteral("This is the latest version"), QString(),
                                       Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    if (Notebook_step->currentIndex() == Notebook_step->count() - 1 && CanFinish) {
        btn_next->setText(QStringLiteral("Finish"));
        finishStep();
    } else {
        btn_next->setText(QStringLiteral("Continue to Download"));
    }
}

// Rows showing image 1 are installed and rows showing 3 are skipped; any other row (failed,
// refused, or never reached) is reported as failed. When there is something to install, the worker
// first ends the main program and its answer leads to placeFiles(true); otherwise the files are
// placed at once.
void TForm_Update::finishStep() {
    try {
        btn_next->setEnabled(false);
        btn_next->setText(QStringLiteral("Copying files.."));
        m_toCopy.clear();
        m_failed.clear();
        for (qsizetype i = 0; i < FileList.size(); ++i) {
            if (imageIndex(int(i)) == 1)
                m_toCopy.append(m_names.at(i));
            else if (imageIndex(int(i)) != 3)
                m_failed.append(FileList.at(i));
        }
        // The main program holds its files while it runs; it is stopped only when something
        // is to be put in place. Only this folder's copy: another user's, or a copy installed
        // elsewhere, is not being updated.
        if (UpdateFound && !m_toCopy.isEmpty()) {
            m_step = Step::Finishing;
            m_workerBusy = true;
            const QString exe = IniFile(ProgramFolder + QStringLiteral("Update.ini"))
                                    .readString(QStringLiteral("chis"), QStringLiteral("exe"), QString());
            // What is started again afterwards is what must be stopped now.
            const QString file = programToStop(ProgramFolder, exe).value_or(ProgramFolder + mainProgramName);
            QMetaObject::invokeMethod(
                m_worker,
                [worker = m_worker, name = QFileInfo(file).fileName(), file, waitMs = endProcessWaitMs] {
                    worker->endMainProgram(name, file, waitMs);
                },
                Qt::QueuedConnection);
            return;
        }
        placeFiles(false);
    } catch (...) {
        m_step = Step::Ended;
        endProgram(0, true);
    }
}

// Each downloaded file is copied from the update folder into the program folder. Its downloaded
// copy is removed only after the copy succeeds. A summary is shown only when the pass found
// updates, and the main program is started again only if it was stopped and chis/exe names it.
void TForm_Update::placeFiles(bool mainStopped) {
    try {
        Button2->setEnabled(false);
        for (const QString& name : std::as_const(m_toCopy)) {
            const QString source = updateFolder() + name;
            const QString target = ProgramFolder + name;
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (copyFileAtomic(source, target))
                QFile::remove(source);
            else
                m_failed.append(name); // the downloaded copy stays for the next pass
        }
        const QString exe = IniFile(ProgramFolder + QStringLiteral("Update.ini"))
                                .readString(QStringLiteral("chis"), QStringLiteral("exe"), QString());
        if (UpdateFound) {
            if (m_failed.isEmpty())
                Dialogs::instance().messageBox(nullptr, QStringLiteral("Update completed!"), QString(),
                                               Dialogs::Icon::Information, Dialogs::Buttons::Ok);
            else
                Dialogs::instance().messageBox(
                    nullptr,
                    QStringLiteral("The update is not complete. These files could not be updated:\n%1\n\n"
                                   "Run the update again to retry them.")
                        .arg(m_failed.join(u'\n')),
                    QString(), Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        }
        if (mainStopped && !exe.isEmpty())
            startExe(exe, ProgramFolder);
        m_step = Step::Ended;
        // A normal end: the window hides and the event loop returns 0.
        endProgram(0, false);
    } catch (...) {
        m_step = Step::Ended;
        endProgram(0, true);
    }
}

// Clearing CanFinish keeps the current pass from finishing by itself in endOfFiles.
void TForm_Update::stopAction() {
    CanFinish = false;
    downloader().StopRequested = true;
}

void TForm_Update::Button2Click() {
    stopAction();
}

void TForm_Update::btn_preClick() {
    stopAction();
    // The page moves back one, but never below the first.
    Notebook_step->setCurrentIndex(std::max(Notebook_step->currentIndex() - 1, 0));
    btn_next->setText(QStringLiteral("Start Updating"));
    btn_next->setEnabled(true);
}

void TForm_Update::Button1Click() {
    openUrl(siteUrl());
}

void TForm_Update::Notebook_stepPageChanged() {
    // On the first page Back is disabled and Next enabled; on any later page Back is enabled.
    if (Notebook_step->currentIndex() == 0) {
        btn_pre->setEnabled(false);
        btn_next->setEnabled(true);
    } else {
        btn_pre->setEnabled(true);
    }
}

// m_asking also refuses a second close that arrives while the question is still open.
bool TForm_Update::FormCloseQuery() {
    // While the main program is stopped and the files put in place (moments), the window
    // stays: ending then would leave the main program stopped and not started again.
    if (m_step == Step::Finishing || m_asking)
        return false;
    if (!passRunning())
        return true;
    m_asking = true;
    const int answer = Dialogs::instance().messageBox(this, QStringLiteral("Stop updating?"), QString(),
                                                      Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    m_asking = false;
    // A worker answer that came in while the question was open is taken out. On No it is reposted,
    // so it runs after the dialog has returned.
    std::function<void()> held = std::exchange(m_heldAnswer, nullptr);
    if (answer != Dialogs::Yes) {
        if (held)
            QMetaObject::invokeMethod(
                this, [this, held] { runStep(held); }, Qt::QueuedConnection);
        return false;
    }
    // On Yes, the download and any list fetch are stopped. With the endProgram set in the
    // constructor, the process ends at once here, after the buffered bytes are flushed.
    downloader().StopRequested = true;
    if (m_fetch) {
        m_fetch->abort();
        m_fetch->deleteLater();
        m_fetch = nullptr;
    }
    m_step = Step::Ended;
    endProgram(0, true);
    return true;
}

void TForm_Update::FormClose() {
    downloader().StopRequested = true;
    FileList.clear();
}

void TForm_Update::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded([this] { FormShow(); });
}

void TForm_Update::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { FormActivate(); });
}

void TForm_Update::closeEvent(QCloseEvent* event) {
    // The window closes unless FormCloseQuery returns false.
    bool close = true;
    guarded([&] { close = FormCloseQuery(); });
    if (!close) {
        event->ignore();
        return;
    }
    guarded([this] { FormClose(); });
    event->accept();
    // Closing may be the last thing a pass was waiting for, so the rest check runs once more.
    announceRest();
}
