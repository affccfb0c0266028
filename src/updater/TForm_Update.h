#pragma once

#include "HttpDownload.h"
#include "IniFile.h"
#include "UpdateSignature.h"

#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>

class HttpFetch;
struct HttpFetchResult;
class UpdateWorker;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// The update wizard: choose a server, fetch its update list, download what is newer, stop
// the main program, put the files in place and start it again. The list is fetched without
// blocking; downloads and the stop of the main program run on a worker thread, one at a time,
// while the window goes on handling its events.
class TForm_Update : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Update(QWidget* parent = nullptr);
    ~TForm_Update() override;

    // Handlers, named after their controls and events.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void ListBox_serversClick();
    void btn_nextClick();
    void btn_preClick();
    void Button1Click();
    void Button2Click();
    void Notebook_stepPageChanged();
    bool FormCloseQuery();
    void FormClose();

    // Starts fetching the update list; the pass goes on when it has come.
    void DownloadUpdateList();

    QString ProgramFolder;
    QString ListName;
    QStringList FileList;
    bool CanFinish = true;
    bool UpdateFound = false;

    // The worker's client: set it up before a pass; while one runs, only its StopRequested.
    HttpDownloader& downloader();
    // From the list's fetch to the last file's download.
    bool passRunning() const { return m_step == Step::List || m_step == Step::Files; }
    // The status image of a row of the file list; -1 for none.
    int imageIndex(int row) const;

    // Seams to the world outside the window, replaced by tests.
    // Ends the updater; atOnce: without any further step (the process ends where it stands).
    std::function<void(int code, bool atOnce)> endProgram;
    std::function<bool(const QString& url)> openUrl;
    std::function<bool(const QString& program, const QString& folder)> startExe;
    // The main program's executable name, and how long to wait for it to end.
    QString mainProgramName = QStringLiteral("Pinlet");
    int endProcessWaitMs = 5000;

signals:
    // After the window has shown a download's progress.
    void progressShown(qint64 received, qint64 remaining);
    // A pass has come to rest, however it ended: nothing runs for it any more.
    void passEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Idle: waiting for the user. Finishing: the main program is being stopped, then the files
    // put in place. Ended: endProgram was called; late answers are dropped.
    enum class Step { Idle, List, Files, Finishing, Ended };

    void buildControls();
    void runPass();
    void updateListFetched(const HttpFetchResult& answer);
    void fetchForList(const QString& url, qint64 maxBytes, std::function<void(const HttpFetchResult&)> then);
    void acceptList(const QByteArray& body);
    void listFailed();
    void refuseList(const QString& why);
    void startFiles();
    void nextFile();
    void fileDownloaded(bool ok, const QString& error);
    void endOfFiles();
    void finishStep();
    void placeFiles(bool mainStopped);
    void stopAction();
    void setRowImage(int row, int index);
    void showProgress(qint64 received, qint64 remaining);
    // Runs one step of the pass at an event's boundary: an error ends the pass and is reported.
    void runStep(const std::function<void()>& step);
    void workerAnswered(std::function<void()> step);
    void announceRest();
    QString updateFolder() const { return ProgramFolder + QStringLiteral("update/"); }

    QThread m_thread;
    UpdateWorker* m_worker = nullptr; // lives on m_thread
    HttpFetch* m_fetch = nullptr;
    Step m_step = Step::Idle;
    bool m_workerBusy = false;
    bool m_passOpen = false; // passEnded is still due
    // The close question is open: the worker's answers wait for it, so that no file is put in
    // place while the user is asked whether to stop.
    bool m_asking = false;
    std::function<void()> m_heldAnswer;
    QList<QString> m_names; // per row: the safe relative name, empty when refused
    IniDocument m_list;
    QString m_listUrl;
    bool m_keyed = false; // Update.ini names a publisher key
    std::optional<MinisignKey> m_key;
    QString m_keyProblem;
    qsizetype m_row = 0;
    bool m_lastResult = false;
    QStringList m_toCopy;
    QStringList m_failed;

    QLabel* Image1 = nullptr;
    QStackedWidget* Notebook_step = nullptr;
    QWidget* pageDefault = nullptr;
    QWidget* pageNext = nullptr;
    QListWidget* ListBox_servers = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edt_url = nullptr;
    QTreeWidget* ListView_files = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* Gauge_process = nullptr;
    QPushButton* btn_pre = nullptr;
    QPushButton* btn_next = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
