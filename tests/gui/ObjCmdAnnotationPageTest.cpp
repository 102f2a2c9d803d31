// The annotation page: filling its widgets changes nothing, edits go through
// the undo stack, names stay unique, the lock disables the look, the
// transparency maps onto the back alpha, links open only what is safe (or
// after a question), the picture viewer gets the link as one argument, and
// the current look is stored as the default.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

using objcmdtest::home;

// Each test starts with one sign named "Hinweis" in an otherwise empty object manager, an empty
// undo stack and cleared modified flags, so every step or flag seen later comes from the page. The
// manager, undo stack, configuration and link opener outlive a single test, which is why SetUp and
// TearDown reset them.
class ObjCmdAnnotationPage : public ::testing::Test {
protected:
    void SetUp() override {
        home();
        test::ensureApplication();
        // Needs the application from the line before, since qApp is passed in here.
        undo = QtUndoStack::instance(qApp);
        undo->clear();
        gom = GeoObjectManager::instance();
        gom->clear();
        // The fixture never deletes this pointer; it is handed to the manager and stays usable
        // until the manager is cleared.
        poi = new POI(3, 2);
        gom->addObjectNamed(poi, QStringLiteral("Hinweis"));
        poi->setText(0, QStringLiteral("Brücke"));
        // 0.25 and 1.5 have exact binary forms, so the tests can compare them without a tolerance.
        poi->setBackAlpha(0, 0.25);
        poi->setScaleFactor(0, 1.5);
        poi->setTextColor(0, RGBAColor(1.0f, 0.0f, 0.0f, 1.0f));
        // Must follow the setters above, so that setting up the sign does not count as a
        // modification in the tests.
        poi->setModified(false);
        gom->clearModified();
        page = std::make_unique<WinAnnotationsProperties>();
        // Replaces the real opening of links, so no browser or other program starts. The target is
        // noted in opened, and true reports success to the page.
        WinAnnotationsProperties::setLinkOpener([this](const QString& target, QWidget*) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        // The stored lambda captures this fixture and would point to a destroyed object if it
        // stayed set.
        WinAnnotationsProperties::setLinkOpener({});
        ConfigManager::instance()->setPicViewer(QString());
        // The page goes first because it still refers to the sign that the manager gives up below.
        page.reset();
        undo->clear();
        gom->clear();
    }
    // Counts commands on the stack, including undone ones; edits merged into one command count
    // once.
    int steps() const { return undo->stack()->count(); }

    QtUndoStack* undo = nullptr;
    GeoObjectManager* gom = nullptr;
    POI* poi = nullptr;
    std::unique_ptr<WinAnnotationsProperties> page;
    // Targets handed to the link opener, in call order.
    QStringList opened;
};

TEST_F(ObjCmdAnnotationPage, FillingShowsTheObjectAndChangesNothing) {
    // Fills the page with either tab in front, the second time with an object it already shows. A
    // widget that took its own filling for an edit would leave an undo step or a modified flag
    // behind.
    for (int tab : {0, 1}) {
        page->annotationsPOITab->setCurrentIndex(tab);
        page->setObject(poi);
    }
    page->annotationsPOITab->setCurrentIndex(0);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(poi->isModified());
    EXPECT_FALSE(gom->isModified());
    EXPECT_EQ(page->nameLineEdit->text(), QStringLiteral("Hinweis"));
    EXPECT_EQ(page->textLineEdit->text(), QStringLiteral("Brücke"));
    EXPECT_EQ(page->typeValueLabel->text(), QStringLiteral("Beschriftung"));
    // Back alpha 0.25 is 75 % transparency; scale 1.5 is slider value 150.
    EXPECT_EQ(page->transparencySpinBox->value(), 75);
    EXPECT_EQ(page->annotationsSize2DSlider->value(), 150);
    EXPECT_EQ(page->textColorPickFrame->color(), QColor(255, 0, 0));
    // The exact values survive being shown.
    bool ok = false;
    EXPECT_DOUBLE_EQ(poi->backAlpha(0, &ok), 0.25);
    EXPECT_DOUBLE_EQ(poi->scaleFactor(0, &ok), 1.5);
    // Null and objects of other kinds are ignored.
    page->setObject(nullptr);
    EXPECT_EQ(page->object(), poi);
}

TEST_F(ObjCmdAnnotationPage, TransparencyAndTextEditsAreUndoable) {
    page->setObject(poi);
    QSignalSpy updates(page.get(), &WinAnnotationsProperties::sigUpdate);
    // Alpha is 1 - percent / 100, so 35 gives 0.65. The box starts at 75, and each row differs
    // from the value before it; a repeated value would emit no change and break the count of four
    // updates below.
    const struct {
        int percent;
        float alpha;
    } cases[] = {{0, 1.0f}, {100, 0.0f}, {35, 0.65f}, {1, 0.99f}};
    bool ok = false;
    for (const auto& c : cases) {
        page->transparencySpinBox->setValue(c.percent);
        // Compared as float because values such as 0.65 have no exact binary form.
        EXPECT_FLOAT_EQ(static_cast<float>(poi->backAlpha(0, &ok)), c.alpha) << c.percent;
    }
    // The number of steps is left open, as successive changes of the same property may merge into
    // one; the update signal must still come once per value.
    EXPECT_GE(steps(), 1);
    EXPECT_EQ(updates.count(), 4);

    // Every keystroke reaches the sign; leaving the field adds nothing.
    page->textLineEdit->setFocus();
    QTest::keyClicks(page->textLineEdit, QStringLiteral("!x"));
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Brücke!x"));
    const int afterTyping = steps();
    // Stands in for leaving the field. The text already reached the sign with the last key, so a
    // second command here would be an empty undo step.
    emit page->textLineEdit->editingFinished();
    EXPECT_EQ(steps(), afterTyping);
    // One undo takes back both typed characters, so "Brücke!x" returns to "Brücke" and not to
    // "Brücke!".
    undo->undo();
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Brücke"));
}

TEST_F(ObjCmdAnnotationPage, TypedNameOfAnotherObjectIsMadeUnique) {
    auto* other = new POI(1, 1);
    gom->addObjectNamed(other, QStringLiteral("Gipfel"));
    page->setObject(poi);
    QSignalSpy changed(page.get(), &WinAnnotationsProperties::sigObjectChanged);
    // setText() alone does not emit editingFinished, so the signal that commits the name is sent
    // by hand.
    page->nameLineEdit->setText(QStringLiteral("Gipfel"));
    emit page->nameLineEdit->editingFinished();
    // Any number in brackets is accepted, for example "Gipfel (2)"; the object that already had
    // the name keeps it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Gipfel \\(\\d+\\)$")).match(poi->name()).hasMatch())
        << poi->name().toStdString();
    // The field must show the name really given, not the one typed.
    EXPECT_EQ(page->nameLineEdit->text(), poi->name());
    EXPECT_EQ(other->name(), QStringLiteral("Gipfel"));
    // Stops here if no signal came, since at(0) below needs an entry. The signal carries the id of
    // the renamed object.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<LCGUID>(), poi->id());
    undo->undo();
    EXPECT_EQ(poi->name(), QStringLiteral("Hinweis"));
}

TEST_F(ObjCmdAnnotationPage, LockDisablesEverythingButTheName) {
    page->setObject(poi);
    QSignalSpy changed(page.get(), &WinAnnotationsProperties::sigObjectChanged);
    // The widgets that follow the lock. The name field is left out because it stays usable, and
    // the coordinate widget is checked through isEditable() instead.
    QWidget* const look[] = {page->linkLineEdit,
                             page->linkPushButton,
                             page->textLineEdit,
                             page->textColorPickFrame,
                             page->transparencySpinBox,
                             page->backColorPickFrame,
                             page->annotationsSize2DSlider,
                             page->choosePositionButton};
    // The sign starts unlocked, so the first click locks it and the second unlocks it again.
    for (bool locked : {true, false}) {
        page->lockButton->click();
        EXPECT_EQ(poi->isLocked(), locked);
        EXPECT_EQ(page->lockButton->isChecked(), locked);
        for (QWidget* w : look) EXPECT_EQ(w->isEnabled(), !locked) << w->objectName().toStdString();
        EXPECT_EQ(page->coordWidget->isEditable(), !locked);
        EXPECT_TRUE(page->nameLineEdit->isEnabled());
    }
    EXPECT_EQ(changed.count(), 2);
    // Locking is announced by the signal but is no undo step.
    EXPECT_EQ(steps(), 0);
    // Showing a locked object checks the button without a change.
    poi->setLocked(true);
    // The lock was set on the object behind the page's back, so it shows only after the object is
    // set again. The signal count stays at 2, as filling is not a click.
    page->setObject(poi);
    EXPECT_TRUE(page->lockButton->isChecked());
    EXPECT_FALSE(page->textLineEdit->isEnabled());
    EXPECT_EQ(changed.count(), 2);
}

TEST(ObjCmdLockButton, ShowsThePadlockOfItsState) {
    test::ensureApplication();
    WinLockButton button;
    // Without this, setChecked() would have no effect on the button.
    button.setCheckable(true);
    const QImage locked =
        QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/locked.png")).pixmap(16).toImage();
    const QImage unlocked =
        QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/unlocked.png")).pixmap(16).toImage();
    // Missing resources would give two equal null images, and the comparisons below would then
    // prove nothing.
    ASSERT_FALSE(locked.isNull());
    ASSERT_NE(locked, unlocked);
    button.setChecked(true);
    EXPECT_EQ(button.icon().pixmap(16).toImage(), locked);
    button.setChecked(false);
    EXPECT_EQ(button.icon().pixmap(16).toImage(), unlocked);
}

TEST_F(ObjCmdAnnotationPage, LinksOpenSafeTargetsAndAskForTheRest) {
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    // Relative links are resolved against the current folder, which belongs to the whole process
    // and is put back at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Read back instead of using dir.path(), as the system may report the folder with symbolic
    // links resolved.
    const QString folder = QDir::currentPath();
    auto write = [&](const QString& name, const QByteArray& data, bool executable) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        // Adds the execute bit to the existing permissions; it is what separates start.sh from
        // Tour.pdf in the cases below.
        if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    write(QStringLiteral("Tour.pdf"), "%PDF-1.4", false);
    write(QStringLiteral("start.sh"), "#!/bin/sh\necho hi\n", true);
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QString url = QStringLiteral("file://") + folder;

    // One row per link. A target beginning with "/" is short for a file in the temporary folder;
    // other targets must be handed on exactly as written. A refused question neither opens
    // anything nor warns.
    const struct {
        const char* link;
        const char* target;  // empty: nothing handed on
        bool asked;
        QMessageBox::StandardButton answer;
        bool warned;
    } cases[] = {
        {"   ", "", false, QMessageBox::NoButton, true},
        {"https://example.org/weg.html", "https://example.org/weg.html", false, QMessageBox::NoButton, false},
        {"  http://example.org/a  ", "http://example.org/a", false, QMessageBox::NoButton, false},
        // Relative to the current folder, with one "/" between the two.
        {"./Tour.pdf", "/Tour.pdf", false, QMessageBox::NoButton, false},
        {"./sub/../Tour.pdf", "/Tour.pdf", false, QMessageBox::NoButton, false},
        // An executable, a missing file, a folder and other schemes are
        // handed on only after the user agreed to the shown target.
        {"./start.sh", "", true, QMessageBox::No, false},
        {"./start.sh", "/start.sh", true, QMessageBox::Yes, false},
        {"./fehlt.pdf", "", true, QMessageBox::No, false},
        {"./sub", "", true, QMessageBox::No, false},
        {"ftp://example.org/x", "", true, QMessageBox::No, false},
        {"smb://server/share", "smb://server/share", true, QMessageBox::Yes, false},
    };
    for (const auto& c : cases) {
        opened.clear();
        RecordingPrompt prompt;
        prompt.answer(c.answer);
        poi->setLink(QString::fromUtf8(c.link));
        page->setObject(poi);
        page->pushButton4->click();
        const QString link = QString::fromUtf8(c.link);
        QString expected = QString::fromUtf8(c.target);
        if (expected.startsWith(QLatin1Char('/'))) expected = url + expected;
        // Comparing the whole list also proves that the opener was called at most once.
        EXPECT_EQ(opened, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.link;
        int questions = 0, warnings = 0;
        for (const auto& box : prompt.boxes()) {
            if (box.kind == Prompt::Question) {
                ++questions;
                // The question shows where the link leads.
                const QString shown = link.startsWith(QLatin1Char('.'))
                                          ? QDir::cleanPath(folder + QLatin1Char('/') + link)
                                          : link;
                EXPECT_TRUE(box.text.contains(shown)) << box.text.toStdString();
            }
            if (box.kind == Prompt::Warning) {
                ++warnings;
                EXPECT_EQ(box.title, QStringLiteral("Verknüpfung öffnen"));
                EXPECT_EQ(box.text, QStringLiteral("Die Verknüpfung konnte nicht geöffnet werden!"));
            }
        }
        EXPECT_EQ(questions, c.asked ? 1 : 0) << c.link;
        EXPECT_EQ(warnings, c.warned ? 1 : 0) << c.link;
    }

    // An absolute link stays absolute.
    opened.clear();
    poi->setLink(folder + QStringLiteral("/Tour.pdf"));
    page->setObject(poi);
    page->pushButton4->click();
    EXPECT_EQ(opened, QStringList{url + QStringLiteral("/Tour.pdf")});
    // A refused opening is reported.
    WinAnnotationsProperties::setLinkOpener([](const QString&, QWidget*) { return false; });
    // The link is still the PDF, which needs no question, so the single box can only be the report
    // of the failed opening.
    RecordingPrompt prompt;
    page->pushButton4->click();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes().at(0).kind, Prompt::Warning);
    // Leaves the temporary folder before it is removed at the end of the test.
    QDir::setCurrent(oldCurrent);
}

TEST_F(ObjCmdAnnotationPage, PictureViewerGetsTheLinkAsOneArgument) {
    QTemporaryDir bin;
    const QString out = bin.filePath(QStringLiteral("args.txt"));
    const QString script = bin.filePath(QStringLiteral("glidora-test-viewer"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument in brackets on its own line, so a link split at its
        // spaces would give several lines. It writes to a ".part" file and renames it when done,
        // so once args.txt exists its content is complete.
        f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out +
                 ".part\"\nmv \"" + out + ".part\" \"" + out + "\"\n")
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Puts the script's folder first in the search path, so the viewer can be configured by its
    // bare name.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    ConfigManager::instance()->setPicViewer(QStringLiteral("glidora-test-viewer"));
    page->setObject(poi);

    // The first link holds spaces and characters a shell would act on; they must arrive unchanged.
    // The second shows that outer blanks are trimmed.
    const struct {
        const char* link;
        const char* argument;
    } cases[] = {
        {"Bild mit Leerzeichen; rm -rf ~ $(id) `id`.jpg", "Bild mit Leerzeichen; rm -rf ~ $(id) `id`.jpg"},
        {"  ./bilder/a.jpg ", "./bilder/a.jpg"},
        // A link is never read as an option of the viewer.
        {"--help", "./--help"},
    };
    for (const auto& c : cases) {
        // Removes the result of the previous case, or the wait below would end at once with old
        // content.
        QFile::remove(out);
        poi->setLink(QString::fromUtf8(c.link));
        page->setObject(poi);
        RecordingPrompt prompt;
        page->pushButton4->click();
        // The viewer runs as a separate process, so its output is awaited for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[%1]\n").arg(QString::fromUtf8(c.argument)))
            << c.link;
        EXPECT_TRUE(prompt.boxes().isEmpty());
        // With a viewer set, the link goes to it alone: no question, and no call of the link
        // opener.
        EXPECT_TRUE(opened.isEmpty());
    }
    qputenv("PATH", oldPath);
}

TEST_F(ObjCmdAnnotationPage, DefineStoresTheLookInTheSettingsFile) {
    QTemporaryDir dir;
    const QString productFile = dir.filePath(QStringLiteral("Product.xml"));
    {
        QFile f(productFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "<Root FileFormat=\"Product-Config-File\"><PRODUCT>TEST</PRODUCT><NAME_LANG>Testkarte</NAME_LANG>"
            "<CFGFILE>Defaults</CFGFILE><CFGUSERFILE>User</CFGUSERFILE>"
            "<USERCONFIGRELATIVEPATH>Lumicarta\\ObjCmd\\</USERCONFIGRELATIVEPATH>"
            "<DATACONFIGFILENAME>Data.blob</DATACONFIGFILENAME>"
            "<REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>");
    }
    Product product;
    ASSERT_TRUE(product.readProductXml(productFile, false));
    // Only a pointer to the local product is passed, so it is taken back at the end of the test
    // before the product is destroyed.
    Product::setCurrent(&product);
    ConfigManager* config = ConfigManager::instance();
    const QString userFile = config->userFilePath();
    ASSERT_FALSE(userFile.isEmpty());
    QDir().mkpath(QFileInfo(userFile).absolutePath());

    // Blue differs from the red text colour, so mixed-up values would show. The default back
    // colour checked below comes from this frame colour.
    poi->setFrameColor(0, RGBAColor(0.0f, 0.0f, 1.0f, 1.0f));
    page->setObject(poi);
    page->bDefStandard->click();

    // A second manager reads the file from disk, so the values cannot come from the memory of the
    // shared one.
    ConfigManager reread;
    ASSERT_TRUE(reread.readFile(userFile, false));
    EXPECT_EQ(reread.getAnnotationsColor(), QColor(255, 0, 0));
    EXPECT_EQ(reread.getAnnotationsBackColor(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(reread.getAnnotationsAlpha(), 0.25);
    // The stored size is the 2D sign's own scale: twice the point's factor.
    EXPECT_DOUBLE_EQ(reread.getAnnotationsSize(), 3.0);
    EXPECT_EQ(steps(), 0);
    Product::setCurrent(nullptr);
}

TEST_F(ObjCmdAnnotationPage, CoordinatesAtOrBelowZeroAreIgnoredAndPickingMovesOnce) {
    page->setObject(poi);
    const P2D before = poi->geoPosition();
    // Each point has just one coordinate at or below zero, which is enough for the whole input to
    // be ignored.
    for (const P2D& typed : {P2D(0.0, 48.0), P2D(11.0, -1.0), P2D(-3.0, 40.0)}) {
        page->coordWidget->setCoordinate(typed.x, typed.y);
        // Stands in for the return key, which commits the typed coordinate.
        emit page->coordWidget->sigReturnPressed();
        EXPECT_EQ(poi->geoPosition(), before);
    }
    EXPECT_EQ(steps(), 0);

    QSignalSpy reset(page.get(), &WinAnnotationsProperties::sigResetPickMode);
    // Checking the button starts picking and asks once for other pick modes to be reset.
    page->choosePositionButton->setChecked(true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(page->isPicking());
    // The picked point becomes the position and ends the mode, all as one undo step.
    page->slotProcess2DPickPoint(P2D(3500000.0, 5400000.0));
    EXPECT_EQ(poi->position2D(), P2D(3500000.0, 5400000.0));
    EXPECT_FALSE(page->choosePositionButton->isChecked());
    EXPECT_FALSE(page->isPicking());
    EXPECT_EQ(steps(), 1);
    // A second pick without the button moves nothing.
    page->slotProcess2DPickPoint(P2D(1.0, 2.0));
    EXPECT_EQ(poi->position2D(), P2D(3500000.0, 5400000.0));
}

}  // namespace
