// The main window's help commands: the help files of the software and of the
// product, the map legend, the about box, the maker's and the distributor's
// web pages and the installed support programs. Everything goes through the
// launcher of OutsidePrograms.h: documents and web pages to the desktop,
// programs by absolute path with a list of arguments. Old-style ".hlp" help
// has no viewer here and is not offered.

#include "gui/TiravelGUI/WinBrevant.h"

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Updater.h"
#include "app/WinAbout.h"
#include "gui/GuiHelpers.h"
#include "gui/TiravelGUI/OutsidePrograms.h"
#include "gui/TiravelGUI/SmallWidgets.h"
#include "gui/TiravelGUI/WinAssistant.h"

#include <QDir>

namespace {

QString languageShortName() { return ConfigManager::instance()->getLanguageShortName(); }

int languageCount() {
    const Product* p = Product::current();
    return p ? p->getNumLanguages() : 0;
}

QString productText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

// A page on the maker's web site; nothing when the site setting is no web
// address.
void openMakerPage(const char* path) {
    const QString site = makerSite();
    if (!site.isEmpty()) openWebPage(site + QLatin1String(path));
}

}  // namespace

QString WinBrevant::helpFileName(const QString& base, int count, const QString& shortName) {
    if (count < 2) return base;
    return base + QLatin1Char('_') + shortName + QStringLiteral(".chm");
}

QString WinBrevant::legendFileName(const QString& legend, int count, bool singleLegend,
                                   const QString& shortName) {
    if (count < 2 || singleLegend) return legend;
    return legend + QLatin1Char('_') + shortName + QStringLiteral(".chm");
}

// A help file of the installation (or an absolute path) goes to the
// desktop's viewer for its type; a missing file opens nothing.
void WinBrevant::openHelpFile(const QString& name) {
    if (name.isEmpty()) return;
    const QString file = QDir::isAbsolutePath(QDir::fromNativeSeparators(name))
                             ? QDir::fromNativeSeparators(name)
                             : programDataFile(name);
    openDocument(file);
}

void WinBrevant::slotHelp() {
    const Product* p = Product::current();
    if (!p) return;
    const QString help = productText(p->getHelpFile());
    if (help == QLatin1String("hlp")) return;  // old-style help: no viewer
    openHelpFile(helpFileName(help, languageCount(), languageShortName()));
}

// The search of old-style help has no viewer here.
void WinBrevant::slotHelpSearch() {}

void WinBrevant::slotHelpProduct() {
    const Product* p = Product::current();
    if (!p) return;
    const QString help = productText(p->getHelpFileProduct());
    if (help == QLatin1String("hlp")) return;
    openHelpFile(helpFileName(help, languageCount(), languageShortName()));
}

void WinBrevant::slotLegend() {
    const Product* p = Product::current();
    if (!p) return;
    const QString legend = productText(p->getLegende());
    if (p->hasHelpLegend()) {
        if (legend.isEmpty()) return;  // "legend.hlp": old-style help, no viewer
        openHelpFile(legendFileName(legend, languageCount(), p->hasSingleLegend(), languageShortName()));
        return;
    }
    if (!legend_) {
        const QString found = programDataFile(legend);
        legend_ = new WLegend(this, QT_TR_NOOP("Legende"), found.isEmpty() ? legend : found);
        legend_->setWindowTitle(tr("Legende"));
        legend_->setWindowIcon(windowIcon());
    }
    legend_->showLegend();
}

void WinBrevant::slotAbout() {
    if (!about_) return;
    about_->updateProductInfo();
    about_->show();
}

void WinBrevant::slotTipps() { openMakerPage("/service/tipps-tricks-vis-taro.html"); }

// DOWNLOADLINK is a text of the product files: only an http or https address
// is opened.
void WinBrevant::slotDownload() {
    if (const Product* p = Product::current()) openWebPage(p->getDownloadLink());
}

void WinBrevant::slotBooklet() { openMakerPage("/downloads/lc_products/Handbuch_VisTaro_V8.pdf"); }

void WinBrevant::slotSupportUpdate() { startSystemInfoTool(); }

void WinBrevant::slotVantaPulsor() {}

// The training-equipment bridge has no library in this program, so it is
// never active and the command does nothing (also in the lite edition).
void WinBrevant::slotPavorin2() {}

void WinBrevant::slotHarnickInternet() {
    const QString distributor = distributorSite();
    if (!distributor.isEmpty()) openWebPage(distributor + QLatin1Char('/'));
    openMakerPage("/service/faq.html");
}

// The distributor's helpdesk program below the common program files, with
// its configuration file from the installation folder.
void WinBrevant::slotQVELFAQ() {
    const QString common = commonProgramFilesFolder();
    if (common.isEmpty() || !QDir::isAbsolutePath(common)) return;
    const Product* p = Product::current();
    const QString install = p && !p->getInstallDir().isEmpty() ? p->getInstallDir() : QDir::currentPath();
    QString folder = common;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QString config = QDir::fromNativeSeparators(install);
    if (!config.endsWith(QLatin1Char('/'))) config += QLatin1Char('/');
    startProgram(folder + QStringLiteral("Harnick Data Service/Helpdesk.exe"),
                 {QStringLiteral("-v"), QString(), QStringLiteral("-did"), QString(), QStringLiteral("-c"),
                  config + QStringLiteral("helpdesk.cfg")});
}

// The distributor's updater of the installation; the main window closes
// (running the stop sequence) only when the updater was started.
void WinBrevant::slotUpdateQVEL() {
    const Product* p = Product::current();
    const QString install = p && !p->getInstallDir().isEmpty() ? p->getInstallDir() : QDir::currentPath();
    if (startProgram(QDir::fromNativeSeparators(install) + QStringLiteral("/Update.exe"), {})) close();
}

// --- Ribbon tab "Hilfe" ------------------------------------------------------------

void WinBrevant::slot_help_software_content() {
    if (startCommand(tb_help_software_content, 6)) slotHelp();
}

void WinBrevant::slot_help_software_assist() {
    if (!startCommand(tb_help_software_assist, 6)) return;
    if (tb_help_software_assist->isChecked())
        slotAssistant();
    else if (assistant_)
        assistant_->hide();
}

void WinBrevant::slot_help_map_legend() {
    if (startCommand(tb_help_map_legend, 6)) slotLegend();
}

void WinBrevant::slot_help_product_info() {
    if (startCommand(tb_help_product_info, 6)) slotHelpProduct();
}

void WinBrevant::slot_help_product_tool() {
    if (startCommand(tb_help_product_tool, 6)) startSystemInfoTool();
}

void WinBrevant::slot_help_product_about() {
    if (startCommand(tb_help_product_about, 6)) slotAbout();
}

void WinBrevant::slot_help_online_tipps() {
    if (startCommand(tb_help_online_tipps, 6)) slotTipps();
}

void WinBrevant::slot_help_online_download() {
    if (startCommand(tb_help_online_download, 6)) slotDownload();
}

void WinBrevant::slot_help_online_supportdb() {
    if (startCommand(tb_help_online_supportdb, 6)) openMakerPage("/service/faq.html");
}

void WinBrevant::slot_help_online_booklet() {
    if (startCommand(tb_help_online_booklet, 6)) slotBooklet();
}

void WinBrevant::slot_help_online_VOO() {}

void WinBrevant::slot_help_debug_tutid() { copyCode(); }
