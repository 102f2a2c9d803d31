#include "app/WinStartInfo.h"

#include "app/ConfigManager.h"
#include "app/Paths.h"

#include <QFile>

namespace {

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

void WinStartInfo::showFile(const QString& path) {
    QFile f(resolvePath(path));
    QString text;
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxPageBytes) text = QString::fromLatin1(f.readAll());
    textBrowser->setText(text);
    show();
}

void WinStartInfo::slotClose() { hide(); }

void WinStartInfo::slotShowToggled(bool on) {
    ConfigManager* settings = ConfigManager::instance();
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
