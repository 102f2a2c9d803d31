// The main window's help commands: the help files of the software and of the
// product, the map legend, the about box, the maker's and the distributor's
// web pages and the installed support programs. Everything goes through the
// launcher of OutsidePrograms.h: documents and web pages to the desktop,
// programs by absolute path with a list of arguments. Old-style ".hlp" help
// has no viewer here. A command with nothing to open (no file, no address,
// no program for it) says so in a message box.

#include "gui/TiravelGUI/WinBrevant.h"

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/Updater.h"
#include "app/WinAbout.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/TiravelGUI/OutsidePrograms.h"
#include "gui/Widgets/SmallWidgets.h"
#include "gui/TiravelGUI/WinAssistant.h"

#include <QDir>

namespace {

QString languageShortName() { return ConfigManager::instance()->getLanguageShortName(); }

int languageCount() {
    const Product* p = Product::current();
    return p ? p->getNumLanguages() : 0;
}

QString productText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

QString trHelp(const char* text) { return QCoreApplication::translate("WinBrevant", text); }

// Tells the user why a help command opens nothing.
void tellNothingOpened(QWidget* parent, const QString& text) {
    Prompt::information(parent, trHelp("Hilfe"), text);
}

// A web page; a message when there is no address or no browser took it.
void openPage(QWidget* parent, const QString& address) {
    if (!isWebAddress(address))
        tellNothingOpened(parent, trHelp("Für diesen Befehl ist keine Internetadresse eingerichtet."));
    else if (!openWebPage(address))
        tellNothingOpened(parent, trHelp("Die Internetseite %1 konnte nicht geöffnet werden: Es ist kein "
                                         "Webbrowser eingerichtet.")
                                      .arg(address.trimmed()));
}

// A page on the maker's web site.
void openMakerPage(QWidget* parent, const char* path) {
    const QString site = makerSite();
    openPage(parent, site.isEmpty() ? QString() : site + QLatin1String(path));
}

// A program of the installation or of the distributor; a message when it is
// not there.
bool startHelpProgram(QWidget* parent, const QString& program, const QStringList& arguments) {
    if (startProgram(program, arguments)) return true;
    tellNothingOpened(
        parent, trHelp("Das Programm „%1“ ist nicht installiert.").arg(QDir::toNativeSeparators(program)));
    return false;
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
// desktop's viewer for its type; a missing file or one no program shows is
// reported.
void WinBrevant::openHelpFile(const QString& name) {
    if (name.isEmpty()) {
        tellNothingOpened(this, tr("Für diesen Befehl ist keine Hilfedatei eingerichtet."));
        return;
    }
    const QString file = QDir::isAbsolutePath(QDir::fromNativeSeparators(name))
                             ? QDir::fromNativeSeparators(name)
                             : programDataFile(name);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        tellNothingOpened(this,
                          tr("Die Hilfedatei „%1“ ist nicht vorhanden.").arg(QDir::toNativeSeparators(name)));
    else if (!openDocument(file))
        tellNothingOpened(this, tr("Für die Hilfedatei „%1“ ist kein Anzeigeprogramm eingerichtet.")
                                    .arg(QFileInfo(file).fileName()));
}

void WinBrevant::tellOldStyleHelp() {
    tellNothingOpened(this, tr("Diese Hilfe im alten Windows-Format kann hier nicht angezeigt werden."));
}

void WinBrevant::slotHelp() {
    const Product* p = Product::current();
    if (!p) return;
    const QString help = productText(p->getHelpFile());
    if (help == QLatin1String("hlp")) return tellOldStyleHelp();
    openHelpFile(helpFileName(help, languageCount(), languageShortName()));
}

// The search of old-style help has no viewer here.
void WinBrevant::slotHelpSearch() { tellOldStyleHelp(); }

void WinBrevant::slotHelpProduct() {
    const Product* p = Product::current();
    if (!p) return;
    const QString help = productText(p->getHelpFileProduct());
    if (help == QLatin1String("hlp")) return tellOldStyleHelp();
    openHelpFile(helpFileName(help, languageCount(), languageShortName()));
}

void WinBrevant::slotLegend() {
    const Product* p = Product::current();
    if (!p) return;
    const QString legend = productText(p->getLegende());
    if (p->hasHelpLegend()) {
        if (legend.isEmpty()) return tellOldStyleHelp();  // "legend.hlp"
        openHelpFile(legendFileName(legend, languageCount(), p->hasSingleLegend(), languageShortName()));
        return;
    }
    const QString found = legend.isEmpty() ? QString() : programDataFile(legend);
    if (found.isEmpty()) {
        tellNothingOpened(
            this, legend.isEmpty()
                      ? tr("Für dieses Produkt ist keine Legende eingerichtet.")
                      : tr("Die Legende „%1“ ist nicht vorhanden.").arg(QDir::toNativeSeparators(legend)));
        return;
    }
    if (!legend_) {
        legend_ = new WLegend(this, QT_TR_NOOP("Legende"), found);
        legend_->setWindowTitle(tr("Legende"));
        legend_->setWindowIcon(windowIcon());
    }
    if (!legend_->showLegend())
        tellNothingOpened(
            this, tr("Die Legende „%1“ kann nicht gelesen werden.").arg(QDir::toNativeSeparators(found)));
}

void WinBrevant::slotAbout() {
    if (!about_) return;
    about_->updateProductInfo();
    about_->show();
}

void WinBrevant::slotTipps() { openMakerPage(this, "/service/tipps-tricks-vis-taro.html"); }

// DOWNLOADLINK is a text of the product files: only an http or https address
// is opened.
void WinBrevant::slotDownload() {
    if (const Product* p = Product::current()) openPage(this, p->getDownloadLink());
}

void WinBrevant::slotBooklet() { openMakerPage(this, "/downloads/lc_products/Handbuch_VisTaro_V8.pdf"); }

void WinBrevant::slotSupportUpdate() { startSystemInfoTool(); }

void WinBrevant::slotVantaPulsor() {}

void WinBrevant::slotHarnickInternet() {
    const QString distributor = distributorSite();
    if (!distributor.isEmpty()) openPage(this, distributor + QLatin1Char('/'));
    openMakerPage(this, "/service/faq.html");
}

// The distributor's helpdesk program below the common program files, with
// its configuration file from the installation folder.
void WinBrevant::slotQVELFAQ() {
    const QString common = commonProgramFilesFolder();
    if (common.isEmpty() || !QDir::isAbsolutePath(common)) {
        tellNothingOpened(this, tr("Der Ordner der gemeinsamen Programme ist nicht eingerichtet."));
        return;
    }
    const Product* p = Product::current();
    const QString install = p && !p->getInstallDir().isEmpty() ? p->getInstallDir() : QDir::currentPath();
    QString folder = common;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QString config = QDir::fromNativeSeparators(install);
    if (!config.endsWith(QLatin1Char('/'))) config += QLatin1Char('/');
    startHelpProgram(this, folder + QStringLiteral("Harnick Data Service/Helpdesk.exe"),
                     {QStringLiteral("-v"), QString(), QStringLiteral("-did"), QString(),
                      QStringLiteral("-c"), config + QStringLiteral("helpdesk.cfg")});
}

// The distributor's updater of the installation; the main window closes
// (running the stop sequence) only when the updater was started.
void WinBrevant::slotUpdateQVEL() {
    const Product* p = Product::current();
    const QString install = p && !p->getInstallDir().isEmpty() ? p->getInstallDir() : QDir::currentPath();
    if (startHelpProgram(this, QDir::fromNativeSeparators(install) + QStringLiteral("/Update.exe"), {}))
        close();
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
    if (startCommand(tb_help_online_supportdb, 6)) openMakerPage(this, "/service/faq.html");
}

void WinBrevant::slot_help_online_booklet() {
    if (startCommand(tb_help_online_booklet, 6)) slotBooklet();
}

void WinBrevant::slot_help_online_VOO() {}

void WinBrevant::slot_help_debug_tutid() { copyCode(); }
