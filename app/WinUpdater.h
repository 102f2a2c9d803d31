#pragma once
// The program's own update dialog: fetches the product's update list from
// the update server, hides what the installed-updates document already has,
// shows the details of the chosen update and downloads its file.
//
// Transfers use HTTPS only (host UPDATE_SERVER, optionally "host:port").
// A download is kept only when the transfer ended without error with a 2xx
// status, is at least 50,000 bytes long and matches the SHA-256 digest the
// list gives for it; otherwise nothing is left in the download folder.
// Nothing downloaded is run.
//
//   auto* updater = new WinUpdater(mainWindow);   // hidden
//   updater->startUpdateCheck();

#include "app/Updater.h"
#include "ui_GUI_Updater.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QBuffer;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QSaveFile;

class WinUpdater : public QDialog, public Ui_GUI_Updater {
    Q_OBJECT

public:
    // Shorter downloads count as failed.
    static constexpr qint64 kMinDownloadBytes = 50000;
    // Longer ones are cut off and fail.
    static constexpr qint64 kMaxDownloadBytes = qint64(2) << 30;

    explicit WinUpdater(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinUpdater() override;

    // Starts a new check, discarding everything of the previous one.
    void startUpdateCheck();
    void readInstalledUpdates();
    void requestUpdateList();

    // The folder UPDATE_LOCALDEFINITION and UPDATE_DOWNLOADDIR are relative
    // to; the program's folder unless set.
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    QString programFolder() const;

    const QList<UpdateInfo>& available() const { return m_available; }
    const QList<InstalledUpdate>& installed() const { return m_installed; }
    const UpdateInfo* selected() const { return m_selected; }
    // The file of the last successful download; empty otherwise.
    const QString& downloadPath() const { return m_downloadPath; }
    QProgressDialog* progressDialog() const { return m_progress; }

public slots:
    void httpRequestFinished(int id, bool error);
    void httpReadProgress(qint64 received, qint64 total);
    void httpDone(bool error);
    void slotUpdateSelected();
    void slotLinkClicked();
    void slotCloseClicked();
    void slotInstallClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void clearCheck();
    void listDone(bool error);
    void downloadDone(bool error);
    void replyReadyRead();
    void replyFinished();
    QUrl serverUrl(const QString& path) const;

    QList<UpdateInfo> m_available;
    QList<InstalledUpdate> m_installed;
    const UpdateInfo* m_selected = nullptr;
    QString m_link;

    QNetworkAccessManager* m_http = nullptr;
    QPointer<QNetworkReply> m_reply;
    QBuffer* m_listBuffer = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
    QString m_expectedDigest;
    qint64 m_received = 0;
    bool m_tooLong = false;
    QProgressDialog* m_progress = nullptr;
    bool m_cancelled = false;
    QString m_downloadPath;
    bool m_listRequest = false;
    bool m_finished = false;
    QString programFolder_;
};
