/*
 * Shows a getting-started page in a single program-wide window. showAtStart() checks the setting,
 * creates the window on first use and hands the configured file to showFile(), which decodes it
 * with pageText(). The pointer behind programWindow() is shared by showAtStart() and instance().
 */
#include "app/WinStartInfo.h"

#include "app/ConfigManager.h"
#include "app/Paths.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Returns a reference to the pointer, so that showAtStart() can fill it in through the same
// function that instance() reads.
WinStartInfo*& programWindow() {
    static WinStartInfo* window = nullptr;
    return window;
}

}  // namespace

WinStartInfo::WinStartInfo(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    connect(buttonClose, &QPushButton::clicked, this, &WinStartInfo::slotClose);
    checkAgain->setChecked(ConfigManager::instance()->getStartInfoShow());
    // Connected only now, so the initial state does not write the setting.
    connect(checkAgain, &QCheckBox::toggled, this, &WinStartInfo::slotShowToggled);
}

namespace {

// A page in the character set it states (a byte order mark or a meta
// charset); Latin-1 when it states none.
QString pageText(const QByteArray& bytes) {
    // The test is needed because encodingForHtml() answers UTF-8 when it finds no statement, which
    // would garble the umlauts of a plain Latin-1 page. A stated but unsupported character set
    // also ends up as Latin-1.
    const QByteArray head = bytes.left(1024).toLower();
    const bool stated = head.startsWith("\xef\xbb\xbf") || head.startsWith("\xff\xfe") ||
                        head.startsWith("\xfe\xff") || head.contains("charset");
    if (stated)
        if (const auto encoding = QStringConverter::encodingForHtml(bytes))
            return QStringDecoder(*encoding).decode(bytes);
    return QString::fromLatin1(bytes);
}

}  // namespace

void WinStartInfo::showFile(const QString& path) {
    QFile f(resolvePath(path));
    QString text;
    // A file of exactly 16777216 bytes is still read. In the other cases the empty text replaces
    // any page shown before.
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxPageBytes) text = pageText(f.readAll());
    textBrowser->setText(text);
    show();
}

void WinStartInfo::slotClose() { hide(); }

void WinStartInfo::slotShowToggled(bool on) {
    ConfigManager* settings = ConfigManager::instance();
    // Read before the setter runs, so that an earlier unsaved change stays marked when the flag is
    // put back.
    const bool changed = settings->isChanged();
    settings->setStartInfoShow(on);
    settings->setChanged(changed);
}

WinStartInfo* WinStartInfo::showAtStart() {
    ConfigManager* settings = ConfigManager::instance();
    if (!settings->getStartInfoShow()) return nullptr;
    WinStartInfo*& window = programWindow();
    if (!window) window = new WinStartInfo(nullptr, Qt::WindowStaysOnTopHint);
    window->showFile(settings->getStartInfoFileName());
    return window;
}

WinStartInfo* WinStartInfo::instance() { return programWindow(); }
