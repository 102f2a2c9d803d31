#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/TiravelGUI/OutsidePrograms.h"
#include "gui/Widgets/SmallWidgets.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Takes the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList take() {
        QStringList out;
        out.swap(urls);
        return out;
    }
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

// Takes the message boxes.
class MessageRecorder : public Prompt {
public:
    MessageRecorder() { Prompt::install(this); }
    ~MessageRecorder() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString&, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        texts << text;
        return QMessageBox::Ok;
    }
    QStringList take() {
        QStringList out;
        out.swap(texts);
        return out;
    }
    QStringList texts;
};

struct StartedProgram {
    QString program;
    QStringList arguments;
};

// A product of its own with the given keys, current while it lives.
class KeyProduct {
public:
    explicit KeyProduct(const QByteArray& keys) : previous_(Product::current()) {
        QFile f(dir_.filePath("Product.xml"));
        f.open(QIODevice::WriteOnly);
        f.write("<Root FileFormat=\"Product-Config-File\">" + keys +
                "<PRODUCT>TEST</PRODUCT><REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH>"
                "<HASREGIONS>False</HASREGIONS></Root>");
        f.close();
        EXPECT_TRUE(product_.readProductXml(dir_.filePath("Product.xml"), false));
        Product::setCurrent(&product_);
    }
    ~KeyProduct() { Product::setCurrent(previous_); }

private:
    QTemporaryDir dir_;
    Product product_;
    Product* previous_;
};

}  // namespace

TEST(HelpCommands, FileNamesPerLanguage) {
    EXPECT_EQ(WinBrevant::helpFileName("Hilfe/glidora", 1, "de"), "Hilfe/glidora");
    EXPECT_EQ(WinBrevant::helpFileName("Hilfe/glidora", 2, "de"), "Hilfe/glidora_de.chm");
    EXPECT_EQ(WinBrevant::helpFileName("Hilfe/glidora", 3, "en"), "Hilfe/glidora_en.chm");
    EXPECT_EQ(WinBrevant::legendFileName("legende", 1, false, "de"), "legende");
    EXPECT_EQ(WinBrevant::legendFileName("legende", 2, true, "de"), "legende");
    EXPECT_EQ(WinBrevant::legendFileName("legende", 2, false, "en"), "legende_en.chm");
}

using HelpCommandsMain = test::DemoMainWindow;

// Help files and web pages go to the desktop, each as one address: the help
// file of the configured language from the installation, the maker's pages
// on the configured host, and DOWNLOADLINK only as an http or https address.
TEST_F(HelpCommandsMain, DocumentsAndPagesGoToTheDesktop) {
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeWindowFiles(folder, demo::Options(), &error)) << error.toStdString();
    auto w = makeWindow();
    UrlRecorder urls;
    MessageRecorder messages;
    ConfigManager* config = ConfigManager::instance();
    const int language = config->getLanguageIndex();

    config->setLanguageIndex(0);
    w->tb_help_software_content->click();
    EXPECT_EQ(w->Ribbon->currentIndex(), 6);
    config->setLanguageIndex(1);
    w->slotHelp();
    config->setLanguageIndex(language);
    const QString help = QUrl::fromLocalFile(folder + "/Hilfe/glidora").toString();
    EXPECT_EQ(urls.take(), QStringList({help + "_de.chm", help + "_en.chm"}));

    w->slotDownload();
    w->slot_help_online_supportdb();
    w->slotTipps();
    w->slotBooklet();
    EXPECT_EQ(urls.take(),
              QStringList({"https://www.lumicarta.de/downloads/glidora-demo.html",
                           "https://www.lumicarta.de/service/faq.html",
                           "https://www.lumicarta.de/service/tipps-tricks-vis-taro.html",
                           "https://www.lumicarta.de/downloads/lc_products/Handbuch_VisTaro_V8.pdf"}));
    EXPECT_EQ(messages.take(), QStringList());

    // Texts of the product files or the settings that are no web address
    // open nothing, and the user is told.
    const QString noAddress = "Für diesen Befehl ist keine Internetadresse eingerichtet.";
    for (const QByteArray& link :
         {QByteArray("file:///etc/passwd"), QByteArray("javascript:alert(1)"),
          QByteArray("hh.exe &amp; calc.exe"), QByteArray("/usr/bin/xterm"), QByteArray()}) {
        KeyProduct product("<DOWNLOADLINK>" + link + "</DOWNLOADLINK>");
        w->slotDownload();
        EXPECT_EQ(urls.take(), QStringList()) << link.constData();
        EXPECT_EQ(messages.take(), QStringList{noAddress}) << link.constData();
    }
    LocalSettings::setValue("Web/MakerServer", "file:///etc");
    w->slot_help_online_supportdb();
    LocalSettings::setValue("Web/MakerServer", "https://www.lumicarta.de");
    EXPECT_EQ(urls.take(), QStringList());
    EXPECT_EQ(messages.take(), QStringList{noAddress});
    {
        // Old-style help and a missing help file start nothing but say so.
        KeyProduct product("<HELPFILE>hlp</HELPFILE>");
        w->slotHelp();
    }
    {
        KeyProduct product("<HELPFILE>/nirgends/hilfe.chm</HELPFILE>");
        w->slotHelp();
    }
    EXPECT_EQ(urls.take(), QStringList());
    EXPECT_EQ(messages.take(),
              QStringList({"Diese Hilfe im alten Windows-Format kann hier nicht angezeigt werden.",
                           "Die Hilfedatei „/nirgends/hilfe.chm“ ist nicht vorhanden."}));

    // A desktop without a program for help files or web pages.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    const QByteArray noBrowser = qgetenv("BROWSER");
    qputenv("BROWSER", "/nonexistent/browser");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    config->setLanguageIndex(0);
    w->slotHelp();
    w->slotTipps();
    qputenv("PATH", path);
    qputenv("BROWSER", noBrowser);
    EXPECT_EQ(messages.take(),
              QStringList({"Für die Hilfedatei „glidora_de.chm“ ist kein Anzeigeprogramm eingerichtet.",
                           "Die Internetseite https://www.lumicarta.de/service/tipps-tricks-vis-taro.html "
                           "konnte nicht geöffnet werden: Es ist kein Webbrowser eingerichtet."}));
    config->setLanguageIndex(language);
}

// The distributor's programs start by absolute path with a list of
// arguments; the updater closes the window only when it was started.
TEST_F(HelpCommandsMain, ProgramsStartWithArgumentLists) {
    auto w = makeWindow();
    w->show();
    MessageRecorder messages;
    QList<StartedProgram> started;
    bool startWorks = false;
    setProgramStarter([&](const QString& program, const QStringList& arguments) {
        started.append({program, arguments});
        return startWorks;
    });
    const QString install = Product::current()->getInstallDir();
    LocalSettings::setValue("Folders/CommonProgramFiles", "/opt/gemeinsam/");
    w->slotQVELFAQ();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].program, "/opt/gemeinsam/Harnick Data Service/Helpdesk.exe");
    EXPECT_EQ(started[0].arguments, QStringList({"-v", "", "-did", "", "-c", install + "/helpdesk.cfg"}));
    // A program that did not start is reported.
    EXPECT_EQ(messages.take(),
              QStringList{"Das Programm „/opt/gemeinsam/Harnick Data Service/Helpdesk.exe“ ist "
                          "nicht installiert."});
    // A relative folder is no place to start a program from.
    LocalSettings::setValue("Folders/CommonProgramFiles", "gemeinsam");
    w->slotQVELFAQ();
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(messages.take(), QStringList{"Der Ordner der gemeinsamen Programme ist nicht eingerichtet."});
    LocalSettings::setValue("Folders/CommonProgramFiles", "/opt");

    w->slotUpdateQVEL();
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].program, install + "/Update.exe");
    EXPECT_TRUE(started[1].arguments.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(messages.take(),
              QStringList{"Das Programm „" + install + "/Update.exe“ ist nicht installiert."});
    startWorks = true;
    w->slotUpdateQVEL();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(messages.take(), QStringList());
    setProgramStarter({});
}

// The legend picture window shows the demo's picture, is made once and
// reloads on every request; a missing picture is reported.
TEST_F(HelpCommandsMain, LegendWindowIsReused) {
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeWindowFiles(folder, demo::Options(), &error)) << error.toStdString();
    const QImage picture(folder + "/" + demo::kLegendPicture);
    ASSERT_FALSE(picture.isNull());
    auto w = makeWindow();
    MessageRecorder messages;
    EXPECT_EQ(w->legendWindow(), nullptr);
    w->slot_help_map_legend();
    WLegend* legend = w->legendWindow();
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->windowTitle(), "Legende");
    EXPECT_EQ(legend->maximumSize(), QSize(picture.width() + 20, picture.height()));
    legend->hide();
    w->slotLegend();
    EXPECT_EQ(w->legendWindow(), legend);
    EXPECT_TRUE(legend->isVisible());
    legend->hide();
    EXPECT_EQ(messages.take(), QStringList());
    {
        KeyProduct product("<LEGENDE>Legende/fehlt.png</LEGENDE>");
        w->slotLegend();
    }
    EXPECT_FALSE(legend->isVisible());
    EXPECT_EQ(messages.take(), QStringList{"Die Legende „Legende/fehlt.png“ ist nicht vorhanden."});
}

#include "HelpCommandsTest.moc"
