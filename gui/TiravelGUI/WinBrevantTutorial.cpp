// The main window's side of the tutorial assistant: starting it with the
// tutorial pages of the configured language, taking back the check mark of
// its ribbon button when it closes, and copying the identifier of the control
// under the pointer for the authors of tutorial pages.

#include "gui/TiravelGUI/WinBrevant.h"

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/ProgramFiles.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinAssistant.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The tutorial folder below the program folder or the installation folder.
QString findTutorialFolder(const QString& relative) {
    QStringList bases{programFilesFolder()};
    if (const Product* p = Product::current(); p && !p->getInstallDir().isEmpty())
        bases << QDir::fromNativeSeparators(p->getInstallDir());
    for (const QString& base : bases) {
        const QString folder = base + QLatin1Char('/') + relative;
        if (QFileInfo(folder + QStringLiteral("/index.htm")).isFile()) return folder;
    }
    return QString();
}

}  // namespace

QString WinBrevant::tutorialFolder(int languageCount, const QString& shortName) {
    if (languageCount < 2) return QStringLiteral("tutorial");
    return QStringLiteral("tutorial/") + shortName;
}

void WinBrevant::makeAssistant() {
    assistant_ = new WinAssistant(
        this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    assistant_->setWindowIcon(windowIcon());
    // The 3D window carries its form's name in the tutorial links, as the
    // 2D window does ("GUI_2D", "GUI_3D").
    if (win3D_ && win3D_ != ownedWin3D_.get()) win3D_->setObjectName(QStringLiteral("GUI_3D"));
    assistant_->hide();
    AssistantHost host;
    host.root = this;
    host.toolBox = toolBox;
    host.switchView = [this] { slot_look_map_switch(); };
    host.profileWindow = []() -> QWidget* { return WinProfile::instance(); };
    assistant_->setHost(host);
    connect(assistant_, &WinAssistant::sigClosed, this, &WinBrevant::slot_Assistent_closed);
}

void WinBrevant::slotAssistant() {
    const Product* p = Product::current();
    if (!p || !p->hasTutorialAssistant() || !assistant_) return;
    const QString folder =
        tutorialFolder(p->getNumLanguages(), ConfigManager::instance()->getLanguageShortName());
    const QString found = findTutorialFolder(folder);
    assistant_->start(found.isEmpty() ? folder : found);
}

void WinBrevant::slot_Assistent_closed() {
    tb_help_software_assist->setChecked(false);
    if (assistant_) assistant_->hide();
}

void WinBrevant::copyCode() {
    const QPoint pos = WinAssistant::pointerPos();
    QWidget* w = QApplication::widgetAt(pos);
    if (!w)
        if (QWidget* profile = WinProfile::instance(); profile->isVisible())
            w = profile->childAt(profile->mapFromGlobal(pos));
    QString id;
    if (w && tutorialIdOf(w, id, toolBox)) QApplication::clipboard()->setText(QStringLiteral("ID:") + id);
}
