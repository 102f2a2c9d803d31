/*
 * Fetches a list of updates from the product's server and downloads the one the user picks.
 * startUpdateCheck() clears the old state, reads the installed updates and requests the list;
 * listDone() offers the new ones, slotUpdateSelected() sets m_selected and slotInstallClicked()
 * starts the download. Both transfers share m_reply and the same slots, and m_listRequest tells
 * them apart: list bytes go to m_listBuffer, download bytes to m_digest and m_file. downloadDone()
 * keeps the file only if its size and digest pass.
 */
#include "app/WinUpdater.h"

#include "app/ConfigManager.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/ShellOpen.h"
#include "app/SystemProxy.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QSaveFile>

WinUpdater::WinUpdater(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    connect(lbUpdates, &QListWidget::itemSelectionChanged, this, &WinUpdater::slotUpdateSelected);
    connect(pbLink, &QPushButton::clicked, this, &WinUpdater::slotLinkClicked);
    connect(pbClose, &QPushButton::clicked, this, &WinUpdater::slotCloseClicked);
    connect(pbInstall, &QPushButton::clicked, this, &WinUpdater::slotInstallClicked);
    // The whole dialog stays disabled until listDone() has an answer from the server.
    setEnabled(false);
}

WinUpdater::~WinUpdater() {
    if (m_reply) m_reply->abort();
    delete m_http;
    delete m_listBuffer;
}

QString WinUpdater::programFolder() const {
    return programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
}

QUrl WinUpdater::serverUrl(const QString& path) const {
    const Product* product = Product::current();
    QUrl url(QStringLiteral("https://") + (product ? product->getUpdateServer() : QString()));
    // A URL with a host needs a path that begins with a slash, so "list/a.xml" becomes
    // "/list/a.xml" and an empty path becomes "/".
    url.setPath(path.startsWith(u'/') ? path : u'/' + path);
    return url;
}

void WinUpdater::clearCheck() {
    m_available.clear();
    m_installed.clear();
    // m_selected points into m_available, so the two must be cleared together.
    m_selected = nullptr;
    m_link.clear();
    setEnabled(false);
    delete m_progress;
    m_progress = nullptr;
    // Clearing a list with a selection can fire itemSelectionChanged. m_available is already empty
    // by then, so slotUpdateSelected() finds no match and cannot select anything again.
    lbUpdates->clear();
    pbInstall->setEnabled(false);
}

void WinUpdater::startUpdateCheck() {
    if (m_reply) {
        // abort() emits finished(). Without the disconnect, replyFinished() would report the
        // abandoned transfer as a failure in the middle of the new check.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    delete m_http;
    m_http = new QNetworkAccessManager(this);
    m_finished = false;

    const ConfigManager* config = ConfigManager::instance();
    switch (config->getProxyType()) {
        case 1: {
            // The system's proxy; none configured: a direct connection.
            QString host;
            int port = 0;
            m_http->setProxy(systemHttpProxy(host, port)
                                 ? QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port))
                                 : QNetworkProxy(QNetworkProxy::NoProxy));
            break;
        }
        case 2:
            m_http->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, config->getProxyHostName(),
                                           static_cast<quint16>(config->getProxyPort())));
            break;
        // No proxy is set on the manager for other types, so Qt's application-wide proxy setting
        // applies.
        default:
            break;
    }

    // The order matters: clearCheck() empties m_installed, readInstalledUpdates() fills it again,
    // and listDone() later compares the server's list with it.
    clearCheck();
    readInstalledUpdates();
    requestUpdateList();
}

void WinUpdater::readInstalledUpdates() {
    const Product* product = Product::current();
    if (!product || product->getUpdateLocalDefinition().isEmpty()) return;
    // The leading :: picks the free function; without it the name would mean this method. With no
    // local definition m_installed stays empty.
    m_installed = ::readInstalledUpdates(resolvePath(product->getUpdateLocalDefinition(), programFolder()));
}

void WinUpdater::requestUpdateList() {
    const Product* product = Product::current();
    delete m_listBuffer;
    m_listBuffer = new QBuffer();
    m_listBuffer->open(QIODevice::WriteOnly);
    m_listRequest = true;
    QNetworkRequest request(serverUrl(product ? product->getUpdateDefinition() : QString()));
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &WinUpdater::replyReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &WinUpdater::httpReadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &WinUpdater::replyFinished);
}

void WinUpdater::replyReadyRead() {
    if (!m_reply || !m_reply->isOpen()) return;
    const QByteArray chunk = m_reply->readAll();
    if (m_listRequest) {
        // A list over the limit is not aborted: the chunk is dropped and the flag makes
        // replyFinished() treat the whole reply as an error, so a list with gaps is not parsed.
        if (m_listBuffer && m_listBuffer->size() + chunk.size() <= kMaxUpdateListBytes)
            m_listBuffer->write(chunk);
        else
            m_tooLong = true;
        return;
    }
    m_received += chunk.size();
    if (m_received > kMaxDownloadBytes) {
        m_tooLong = true;
        // abort() also emits finished(), so replyFinished() may already have ended the download
        // and released m_file. Nothing after this call may touch either.
        m_reply->abort();
        return;
    }
    m_digest.addData(chunk);
    // The result of write() is not needed here, because QSaveFile remembers a write error and
    // commit() then fails.
    if (m_file) m_file->write(chunk);
}

void WinUpdater::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    // Takes the bytes that arrived since the last readyRead. It must run while m_reply is still
    // set and before m_tooLong is tested, since it can set that flag. After an abort the reply is
    // closed and nothing is read.
    replyReadyRead();
    // Without an HTTP answer the attribute is empty and converts to 0, which counts as an error
    // like any status outside 200 to 299.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool error = reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || m_tooLong;
    reply->deleteLater();
    // Cleared before httpDone(), so that closing the progress dialog there finds no reply to
    // abort. deleteLater() is used because this runs inside the reply's own signal.
    m_reply = nullptr;
    httpRequestFinished(0, error);
    httpDone(error);
}

void WinUpdater::httpRequestFinished(int, bool) {}

void WinUpdater::httpReadProgress(qint64 received, qint64 total) {
    if (!m_progress) return;
    // The dialog counts in int; large files are shown in KiB.
    const int shift = total > INT_MAX ? 10 : 0;
    // An unknown total arrives as -1 and becomes a maximum of 0, which the dialog shows as a busy
    // bar. A total of 3221225472 bytes exceeds int and is shifted to 3145728, with the received
    // count shifted alike.
    m_progress->setMaximum(static_cast<int>(std::max<qint64>(total, 0) >> shift));
    m_progress->setValue(static_cast<int>(received >> shift));
    if (m_progress->wasCanceled() && m_reply) {
        m_cancelled = true;
        m_reply->abort();
    }
}

void WinUpdater::httpDone(bool error) {
    if (m_listRequest)
        listDone(error);
    else
        downloadDone(error);
}

void WinUpdater::listDone(bool error) {
    if (m_finished) return;
    setEnabled(true);
    if (error) {
        m_finished = true;
        Prompt::critical(
            this, tr("Fehler"),
            tr("Es konnten keine Updates ermittelt werden. Überprüfen Sie Ihre Internetverbindung!"));
        close();
        return;
    }
    const Product* product = Product::current();
    QList<UpdateInfo> offered;
    if (m_listBuffer &&
        parseUpdateList(m_listBuffer->data(), product ? product->getUpdateProduct() : QString(), offered)) {
        for (const UpdateInfo& u : offered) {
            // Everything offered is kept in m_available, but only updates that are new compared
            // with m_installed get a line in the list box.
            m_available.append(u);
            if (isUpdateNew(u, m_installed)) lbUpdates->addItem(u.Name);
        }
    }
    delete m_listBuffer;
    m_listBuffer = nullptr;
    if (lbUpdates->count() == 0) {
        m_finished = true;
        Prompt::information(this, tr("Updates"), tr("Keine Verfügbaren Updates!"));
        close();
    }
}

void WinUpdater::slotUpdateSelected() {
    const QListWidgetItem* item = lbUpdates->currentItem();
    if (!item) return;
    for (const UpdateInfo& u : m_available) {
        // Entries are matched by the name shown in the list. The loop runs to the end, so of
        // several with the same name the last one wins.
        if (u.Name != item->text()) continue;
        tlDescription->setText(u.Description);
        // Shows the part after the last slash: "win/setup.exe" gives "setup.exe". Without a slash
        // lastIndexOf() gives -1, so the text is taken from position 0, which is all of it.
        tlFileName->setText(u.File.mid(u.File.lastIndexOf(u'/') + 1));
        tlName->setText(u.Name);
        tlSize->setText(u.Size);
        tlVersion->setText(formatUpdateVersion(u.Version));
        m_link = u.Link;
        m_selected = &u;
        pbInstall->setEnabled(true);
    }
}

void WinUpdater::slotLinkClicked() {
    if (!m_link.isEmpty()) shellOpen(m_link);
}

void WinUpdater::slotCloseClicked() { close(); }

void WinUpdater::slotInstallClicked() {
    if (!m_selected || !m_http) return;
    const Product* product = Product::current();
    const QString name = updateFileName(m_selected->File);
    const QString folder =
        resolvePath(product ? product->getUpdateDownloadDir() : QString(), programFolder());
    m_listRequest = false;
    m_finished = false;
    m_cancelled = false;
    m_tooLong = false;
    m_received = 0;
    m_digest.reset();
    // Copied now, because the user can select another entry while the download runs.
    m_expectedDigest = m_selected->Sha256;
    m_downloadPath.clear();
    m_file.reset();
    // mkdir() creates one level only, so the parent folder must exist. An empty name or a folder
    // that cannot be made leaves m_file null.
    if (!name.isEmpty() && (QDir(folder).exists() || QDir().mkdir(folder))) {
        // QSaveFile writes to a temporary file; the final name gets the new content only when
        // commit() succeeds.
        m_file = std::make_unique<QSaveFile>(folder + u'/' + name);
        if (!m_file->open(QIODevice::WriteOnly)) m_file.reset();
    }
    if (!m_file) {
        // Nothing to write to: the download fails before it starts.
        downloadDone(true);
        return;
    }
    m_progress = new QProgressDialog(this);
    m_progress->setLabelText(tr("Lade %1 herunter ...").arg(name));
    // Otherwise the dialog would reset and hide itself on reaching its maximum, before
    // downloadDone() has checked the file and closes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        m_cancelled = true;
        if (m_reply) m_reply->abort();
    });
    m_progress->show();
    QNetworkRequest request(serverUrl(m_selected->File));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &WinUpdater::replyReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &WinUpdater::httpReadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &WinUpdater::replyFinished);
}

void WinUpdater::downloadDone(bool error) {
    if (m_finished) return;
    const QString digest = QString::fromLatin1(m_digest.result().toHex());
    // A missing digest counts as failure, as do cancelling and too few bytes. toHex() gives
    // lowercase digits and the comparison is case-sensitive, so the expected digest must be
    // lowercase too.
    const bool failed = error || m_cancelled || m_received < kMinDownloadBytes ||
                        m_expectedDigest.isEmpty() || digest != m_expectedDigest;
    bool kept = false;
    if (m_file) {
        if (failed)
            m_file->cancelWriting();
        else
            kept = m_file->commit();
        // m_downloadPath is set only after a successful commit, and the name is read before m_file
        // is released.
        if (kept) m_downloadPath = m_file->fileName();
        m_file.reset();
    }
    if (!kept) {
        m_downloadPath.clear();
        Prompt::critical(
            this, tr("Fehler"),
            tr("Das Update konnte nicht heruntergeladen werden. Überprüfen Sie Ihre Internetverbindung!"));
    } else if (!m_cancelled) {
        Prompt::information(
            this, tr("Update"),
            tr("Update wurde heruntergeladen. Vexmora wird nun Beendet und das Update Installiert."));
    }
    if (m_progress) {
        // Closing a QProgressDialog emits canceled(), which sets m_cancelled through the connected
        // lambda. That is why it happens after the flag has been read.
        m_progress->close();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    close();
}

// QDialog's own handler, which would go through reject(), is not called; accepting the event is
// enough to hide the window.
void WinUpdater::closeEvent(QCloseEvent* event) { event->accept(); }
