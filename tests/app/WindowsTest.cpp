// The start-info window and the about box, on Qt's offscreen platform.

#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/WinAbout.h"
#include "app/WinStartInfo.h"
#include "tests/app/InstalledProducts.h"
#include "tests/app/RecordingPorts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace {

// The bytes go to disk as given, with no text conversion, so a test decides the encoding of a page
// byte by byte.
void writeBytes(const QString& path, const QByteArray& bytes) {
    test::writeFile(path.toStdString(), bytes.toStdString());
}

// Restores the start-info settings of the program's settings object.
class StartInfo : public ::testing::Test {
protected:
    void SetUp() override {
        settings->setStartInfoShow(true);
        settings->setStartInfoFileName(QString());
        // The flag is cleared last, so that nothing the two setters do to it reaches a test;
        // UncheckingThenSavingStoresFalse starts from an unchanged state.
        settings->setChanged(false);
        // The window lives as long as the process: hidden, as before start.
        if (WinStartInfo* w = WinStartInfo::instance()) w->hide();
    }
    void TearDown() override { settings->setDefaults(); }

    // One object for the whole process, so a value set here outlives the test unless TearDown
    // resets it.
    ConfigManager* settings = ConfigManager::instance();
    apptest::Workspace ws;
};

TEST_F(StartInfo, ShownAtStartOnlyWhenWanted) {
    // The program's window lives until the process ends: made at most once.
    WinStartInfo* const before = WinStartInfo::instance();
    settings->setStartInfoShow(false);
    EXPECT_EQ(WinStartInfo::showAtStart(), nullptr);
    // Holds for both cases: a window made earlier is kept, and a null pointer stays null because
    // no window is made.
    EXPECT_EQ(WinStartInfo::instance(), before);
    if (before) {
        EXPECT_FALSE(before->isVisible());
    }

    // The page names no character set; FC and DF are ü and ß in Latin-1. The literal is split
    // after \xDF because a hex escape takes in every hex digit that follows, and the "e" of
    // "Grüße" is one. The "h" after \xF6 is not, so no split is needed there.
    writeBytes(ws.path() + "/Start.html",
               "<html><body><p>Gr\xFC\xDF"
               "e vom H\xF6henweg</p></body></html>");
    settings->setStartInfoShow(true);
    settings->setStartInfoFileName("start.HTML");  // relative, found without regard to case
    WinStartInfo* w = WinStartInfo::showAtStart();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WinStartInfo::instance(), w);
    // Null when no earlier test in this process made the window, for example when this test runs
    // alone.
    if (before) {
        EXPECT_EQ(w, before);
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), "Erste Schritte");
    EXPECT_EQ(w->textBrowser->toPlainText(), QString::fromUtf8("Grüße vom Höhenweg"));
    EXPECT_TRUE(w->textBrowser->isReadOnly());
    // Closing only hides it; a second start-up call shows the same window.
    w->buttonClose->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(WinStartInfo::showAtStart(), w);
    EXPECT_TRUE(w->isVisible());
    w->hide();
}

// A page that states its character set is read in it; one that states none
// in Latin-1.
TEST_F(StartInfo, PagesAreReadInTheCharacterSetTheyState) {
    WinStartInfo w;
    // The same text three times in UTF-8, each page marking it in another way: C3 9C is Ü, E2 80
    // 9E and E2 80 9C are the quotation marks. The literals are split before "b" and "E", which
    // are hex digits too.
    const struct {
        const char* name;
        QByteArray bytes;
    } pages[] = {
        {"meta charset",
         "<html><head><meta charset=\"utf-8\"></head><body>\xC3\x9C"
         "ber \xE2\x80\x9E"
         "Extras\xE2\x80\x9C</body></html>"},
        {"content type",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
         "<body>\xC3\x9C"
         "ber \xE2\x80\x9E"
         "Extras\xE2\x80\x9C</body></html>"},
        {"byte order mark",
         "\xEF\xBB\xBF<html><body>\xC3\x9C"
         "ber \xE2\x80\x9E"
         "Extras\xE2\x80\x9C</body></html>"},
    };
    for (const auto& page : pages) {
        writeBytes(ws.path() + "/page.html", page.bytes);
        w.showFile(ws.path() + "/page.html");
        EXPECT_EQ(w.textBrowser->toPlainText(), QString::fromUtf8("Über „Extras“")) << page.name;
    }
    // DC is Ü in Latin-1. In UTF-8 it would open a two-byte sequence that "b" cannot complete, so
    // the expected text appears only if the UTF-8 of the pages before is not carried over.
    writeBytes(ws.path() + "/page.html",
               "<html><body>\xDC"
               "ber Extras</body></html>");
    w.showFile(ws.path() + "/page.html");
    EXPECT_EQ(w.textBrowser->toPlainText(), QString::fromUtf8("Über Extras"));
    w.hide();
}

TEST_F(StartInfo, MissingPageOpensEmpty) {
    WinStartInfo w;
    // Text left in the browser beforehand shows that a missing file clears it and doesn't just
    // leave it alone.
    w.textBrowser->setText("alt");
    w.showFile(ws.path() + "/fehlt.html");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.textBrowser->toPlainText().isEmpty());
    writeBytes(ws.path() + "/plain.txt", "Zeile 1\nZeile 2");
    w.showFile(ws.path() + "/plain.txt");
    // The line break survives only if the file is taken as plain text; as HTML it would collapse
    // into a space.
    EXPECT_EQ(w.textBrowser->toPlainText(), "Zeile 1\nZeile 2");
}

TEST_F(StartInfo, UncheckingThenSavingStoresFalse) {
    WinStartInfo w;
    EXPECT_TRUE(w.checkAgain->isChecked());
    EXPECT_FALSE(settings->isChanged());  // the initial state writes nothing
    w.checkAgain->click();
    EXPECT_FALSE(settings->getStartInfoShow());
    EXPECT_FALSE(settings->isChanged());  // stored with the next save

    const QString file = ws.path() + "/Glidora.xml";
    ASSERT_TRUE(settings->writeFile(file, false));
    XML_File saved;
    ASSERT_TRUE(saved.openForLoad(file, "Glidora-Config-File"));
    // The fallback is true, so false can come only from the saved file; a missing entry would fail
    // here.
    EXPECT_FALSE(saved.getElement("GLOBAL_SETTINGS").readBool("STARTINFO_SHOW", true));
    saved.close();
    w.checkAgain->click();
    EXPECT_TRUE(settings->getStartInfoShow());
}

using AboutBox = apptest::InstalledProducts;

TEST_F(AboutBox, ShowsTheCurrentProductAndHidesOnAClick) {
    ASSERT_TRUE(load());
    apptest::RecordingPorts ports;
    RecordingPrompt prompt;
    QWidget mainWindow;
    // The parent is declared first and so destroyed last. The other way round, it would delete
    // this box, which lives on the stack.
    WinAbout about(&mainWindow, nullptr, false, {});
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über ..."));
    EXPECT_TRUE(about.lumicartaLabel->text().isEmpty());
    EXPECT_EQ(about.installedProductsScrollView->size(), QSize(455, 120));
    EXPECT_EQ(about.installedProductsScrollView->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(about.installedProductsScrollView->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(about.installedProductsLabel()->objectName(), "InstalledProductsLabel");

    about.updateProductInfo();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Glidora Demo"));
    const QString rights = about.lumicartaLabel->text();
    EXPECT_TRUE(rights.startsWith(demo::kFontText));
    EXPECT_TRUE(rights.contains("8.0.7"));
    EXPECT_EQ(about.dataLabel->text(), QString::fromUtf8("Erfundenes Hügelland, 10 x 10 km"));
    // The list also names a product that isn't the current one.
    EXPECT_TRUE(about.installedProductsLabel()->text().contains("Westhang"));
    about.updateProductInfo();
    // A second call replaces the text; appending would make it differ from the copy.
    EXPECT_EQ(about.lumicartaLabel->text(), rights);

    QTest::mouseClick(&about, Qt::RightButton);
    EXPECT_FALSE(about.isVisible());

    // After a product switch it shows the new product.
    vc->selectProduct(1);
    about.updateProductInfo();
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Glidora Westhang"));
    // This time the click lands on a child label and uses the other button, and the box still
    // hides.
    QTest::mouseClick(about.dataLabel, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
