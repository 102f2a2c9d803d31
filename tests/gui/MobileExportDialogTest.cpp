// The map export dialog with a synthetic renderer and a recording engine
// (the real engine where it writes the phone app's container): preview,
// corridor, size checks, the objects of the section and their export, the
// messages after the run, the job handed to the engine and the settings.
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"
#include "tests/gui/MobileExportDialogSupport.h"

#include <QBuffer>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace exporttest;

namespace {

// The labels show numbers in the user's format ("38,0" in German).
double labelNumber(const QLabel* label) {
    bool ok = false;
    const double value = QLocale().toDouble(label->text(), &ok);
    EXPECT_TRUE(ok) << label->text().toStdString();
    return value;
}

QString metres(int value) { return QLocale().toString(value) + " m"; }

}  // namespace

// At most 500 pixels on the longer side, whatever the region.
TEST_F(ExportTest, PreviewSizeFollowsTheRegion) {
    ScriptedPrompt prompt;
    const struct {
        BBox2D view;
        QSize size;
    } rows[] = {{BBox2D(P2D(0, 0), P2D(4000, 1000)), QSize(500, 125)},
                {BBox2D(P2D(0, 0), P2D(1000, 2000)), QSize(250, 500)},
                {BBox2D(P2D(-50, -50), P2D(50, 50)), QSize(500, 500)}};
    for (const auto& r : rows) {
        view_ = r.view;
        QSize seen;
        prompt.onExec = [&](QDialog&) {
            seen = dialog_->previewImage().size();
            return int(QDialog::Rejected);
        };
        EXPECT_FALSE(dialog_->startExport(1, 1, 0));
        EXPECT_EQ(seen, r.size);
        EXPECT_EQ(dialog_->mapPreviewWidget->size(), r.size);
    }
    EXPECT_TRUE(calls_.empty());  // cancelled: nothing exported
}

// A chosen line: distance 500, region = its box + 10000 m on every side; the
// slider changes area and size by the mask alone, without rendering again.
TEST_F(ExportTest, CorridorAlongAChosenLine) {
    ScriptedPrompt prompt;
    Path* l = line("Runde", {{1000, 500}, {3000, 500}});
    prompt.onExec = [&](QDialog&) {
        EXPECT_TRUE(dialog_->exportAlongALineGroupBox->isEnabled());
        dialog_->exportAlongALineGroupBox->setChecked(true);
        dialog_->chooseLineComboBox->setCurrentIndex(1);
        EXPECT_EQ(dialog_->chosenLine(), l);
        EXPECT_EQ(dialog_->corridorDistance(), 500);
        EXPECT_EQ(dialog_->tileSizeLabel->text(), metres(500));
        EXPECT_TRUE(dialog_->tileSizeSlider->isEnabled());
        EXPECT_EQ(dialog_->region().min, P2D(-9000, -9500));
        EXPECT_EQ(dialog_->region().max, P2D(13000, 10500));
        EXPECT_EQ(dialog_->previewImage().size(), QSize(500, 454));
        // Straight corridor of length L and half-width d: 2dL + pi d^2.
        const double area500 = labelNumber(dialog_->areaValueLabel);
        EXPECT_NEAR(area500, (2 * 500 * 2000 + M_PI * 500 * 500) / 1e6, 0.25);
        const double size500 = dialog_->estimatedSize();
        const int rendered = renderer_.calls;

        dialog_->tileSizeSlider->setValue(3000);
        EXPECT_EQ(renderer_.calls, rendered);
        EXPECT_EQ(dialog_->corridorDistance(), 3000);
        EXPECT_EQ(dialog_->tileSizeLabel->text(), metres(3000));
        const double area3000 = labelNumber(dialog_->areaValueLabel);
        EXPECT_NEAR(area3000, (2 * 3000 * 2000 + M_PI * 3000 * 3000) / 1e6, 0.8);
        // Size input is the area itself: 0.089108911 x + 0.5 below 300 km².
        EXPECT_NEAR(dialog_->estimatedSize(), 0.089108911 * area3000 + 0.5, 0.01);
        EXPECT_GT(dialog_->estimatedSize(), size500);

        // Unchecking the group goes back to the whole view.
        dialog_->exportAlongALineGroupBox->setChecked(false);
        EXPECT_EQ(dialog_->chosenLine(), nullptr);
        EXPECT_EQ(dialog_->region().max, P2D(4000, 1000));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog_->startExport(1, 1, 0));
}

// Under German the numbers on screen have the German decimal sign and
// grouping: a view of 9500 m x 4000 m is 38,0 km².
TEST_F(ExportTest, NumbersInTheUsersFormat) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ScriptedPrompt prompt;
    view_ = BBox2D(P2D(0, 0), P2D(9500, 4000));
    line("Runde", {{1000, 500}, {3000, 500}});
    QString area, corridor;
    prompt.onExec = [&](QDialog&) {
        area = dialog_->areaValueLabel->text();
        dialog_->exportAlongALineGroupBox->setChecked(true);
        dialog_->chooseLineComboBox->setCurrentIndex(1);
        dialog_->tileSizeSlider->setValue(10000);
        corridor = dialog_->tileSizeLabel->text();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog_->startExport(1, 1, 0));
    QLocale::setDefault(before);
    EXPECT_EQ(area, "38,0");
    EXPECT_EQ(corridor, "10.000 m");
}

// A folder typed into "Ihr Zielpfad" is the export's folder; one that cannot
// take the export is refused with the reason, and the dialog stays open.
TEST_F(ExportTest, TypedFolderIsUsedOrRefusedWithTheReason) {
    RecordingPrompt prompt;
    ASSERT_TRUE(dialog_->setupForTarget(1, 1));
    dialog_->filenameLineEdit->setText("Karte");
    QLineEdit* path = dialog_->directoryTreeWidget->targetPathLineEdit;
    EXPECT_FALSE(path->isReadOnly());
    const QString file = root_ + "/datei.txt";
    test::writeFile(file.toStdString(), "x");
    const QString locked = root_ + "/gesperrt";
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockHolds = !QFileInfo(locked).isWritable();  // not as root
    const struct {
        QString typed;
        QString warning;  // empty: accepted
    } rows[] = {
        {"Karten/Nord", "Der Zielpfad \"" + QDir::toNativeSeparators("Karten/Nord") +
                            "\" ist unvollständig. Bitte geben Sie den ganzen Pfad des Zielverzeichnisses an "
                            "oder wählen Sie es aus."},
        {root_ + "/fehlt", "Das Zielverzeichnis \"" + QDir::toNativeSeparators(root_ + "/fehlt") +
                               "\" existiert nicht. Bitte wählen Sie ein vorhandenes Verzeichnis aus."},
        {file, "Der Zielpfad \"" + QDir::toNativeSeparators(file) +
                   "\" ist eine Datei und kein Verzeichnis. Bitte wählen Sie ein Verzeichnis aus."},
        {locked, lockHolds ? "In das Zielverzeichnis \"" + QDir::toNativeSeparators(locked) +
                                 "\" kann nicht geschrieben werden. Bitte wählen Sie ein anderes Verzeichnis aus."
                           : QString()},
        {"  " + QDir::toNativeSeparators(root_) + "  ", QString()},
    };
    for (const auto& r : rows) {
        prompt.clear();
        dialog_->setResult(0);
        path->clear();
        QTest::keyClicks(path, r.typed);
        EXPECT_EQ(path->text(), r.typed);
        dialog_->exportPushButton->click();
        if (r.warning.isEmpty()) {
            EXPECT_TRUE(prompt.boxes().isEmpty()) << r.typed.toStdString();
            EXPECT_EQ(dialog_->result(), QDialog::Accepted) << r.typed.toStdString();
        } else {
            ASSERT_EQ(prompt.boxes().size(), 1) << r.typed.toStdString();
            EXPECT_EQ(prompt.boxes()[0].title, "Warnung");
            EXPECT_EQ(prompt.boxes()[0].text, r.warning);
            EXPECT_NE(dialog_->result(), QDialog::Accepted) << r.typed.toStdString();
        }
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The whole run: the typed folder and name reach the engine.
    ScriptedPrompt run;
    const QString typed = root_ + "/getippt";
    QDir().mkpath(typed);
    run.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("Nordkarte");
        QLineEdit* field = dialog_->directoryTreeWidget->targetPathLineEdit;
        field->clear();
        QTest::keyClicks(field, QDir::toNativeSeparators(typed));
        dialog_->exportPushButton->click();
        return dialog_->result();
    };
    EXPECT_TRUE(dialog_->startExport(1, 1, 0));
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back().targetDir, typed);
    EXPECT_EQ(calls_.back().fileName, "Nordkarte.l2g");
    // A folder chosen in the tree is shown the platform's way.
    dialog_->directoryTreeWidget->setTargetPath(typed);
    EXPECT_EQ(dialog_->directoryTreeWidget->targetPathLineEdit->text(), QDir::toNativeSeparators(typed));
}

// The checks of the export button, in their order; the dialog stays open
// (not accepted) after each warning.
TEST_F(ExportTest, ExportButtonChecks) {
    RecordingPrompt prompt;
    ASSERT_TRUE(dialog_->setupForTarget(1, 1));
    dialog_->fillFormatList(WinMobileDeviceExportDialog::NoFormat, 1);
    const auto press = [&] {
        prompt.clear();
        dialog_->setResult(0);
        dialog_->exportPushButton->click();
        return prompt.boxes().isEmpty() ? QString() : prompt.boxes()[0].text;
    };
    dialog_->filenameLineEdit->clear();
    EXPECT_EQ(press(), "Bitte geben Sie einen korrekten Dateinamen für den Kartenausschnitt an.");
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Warnung");
    dialog_->filenameLineEdit->setText("Karte");
    EXPECT_EQ(press(), "Bitte wählen Sie ein zulässiges Zielverzeichnis für die Kartendatei aus.");
    dialog_->directoryTreeWidget->setTargetPath(root_);
    // The empty list: code 1 and only this warning.
    EXPECT_EQ(dialog_->formatCode(), 1);
    EXPECT_EQ(press(), "Es ist kein Exportformat ausgewählt.");
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_NE(dialog_->result(), QDialog::Accepted);
    dialog_->fillFormatList(2, 1);
    EXPECT_EQ(press(), QString());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);

    // The phone link's mode 4: the tree is disabled, so no target folder is
    // needed.
    ASSERT_TRUE(dialog_->setupForTarget(11, 4));
    dialog_->directoryTreeWidget->setTargetPath(QString());
    EXPECT_EQ(press(), QString());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

TEST(ExportSizeLimit, OnlyTheAppVersionsAbove1024MB) {
    const struct {
        double size;
        int format;
        bool refused;
    } rows[] = {{1024.0, 8, false},  {1024.1, 8, true}, {1024.1, 4, true},   {1024.1, 2, true},
                {1024.0, 2, false},  {5000, 16, false}, {5000, 1024, false}, {5000, 16384, false},
                {1e9, 65536, false}, {0.1, 2, false}};
    for (const auto& r : rows)
        EXPECT_EQ(WinMobileDeviceExportDialog::sizeRefused(r.size, r.format), r.refused)
            << r.size << " " << r.format;
}

// Which objects belong to the section: a box sticking out does not, a point
// on the border does. Every line goes into the line list.
TEST_F(ExportTest, ObjectsOnTheSection) {
    ScriptedPrompt prompt;
    line("Innen", {{100, 100}, {3900, 900}});
    line("Raus", {{100, 100}, {4100, 900}});
    point("Rand", {4000, 500});
    point("Weg", {4000.1, 500});
    QStringList names, lines;
    prompt.onExec = [&](QDialog&) {
        for (LCGeoObject* o : dialog_->objectsOnSection()) names << o->name();
        for (int i = 0; i < dialog_->chooseLineComboBox->count(); ++i)
            lines << dialog_->chooseLineComboBox->itemText(i);
        EXPECT_TRUE(dialog_->exportObjectsCheckBox->isChecked());
        EXPECT_TRUE(dialog_->exportObjectsCheckBox->isEnabled());
        return int(QDialog::Rejected);
    };
    dialog_->startExport(1, 1, 0);
    EXPECT_EQ(names, QStringList({"Innen", "Rand"}));
    EXPECT_EQ(lines, QStringList({"-- Ganze Karte --", "Innen", "Raus"}));

    // No line in the project: the group stays disabled; no object at all:
    // the check box is unchecked and disabled.
    gom()->clear();
    prompt.onExec = [&](QDialog&) {
        EXPECT_FALSE(dialog_->exportAlongALineGroupBox->isEnabled());
        EXPECT_EQ(dialog_->chooseLineComboBox->count(), 1);
        EXPECT_FALSE(dialog_->exportObjectsCheckBox->isChecked());
        EXPECT_FALSE(dialog_->exportObjectsCheckBox->isEnabled());
        return int(QDialog::Rejected);
    };
    dialog_->startExport(1, 1, 0);
}

// The project file of app versions 2.x and 3.x: an existing one is replaced
// only after Yes; No logs the cancellation and the failure, and the summary
// reports the partial failure.
TEST_F(ExportTest, ProjectFileAfterTheMap) {
    ScriptedPrompt prompt;
    const QString out = root_ + "/out";
    QDir().mkpath(out);
    line("Innen", {{100, 100}, {3900, 900}});
    QFile old(out + "/Karte.vxt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("Karte");
        dialog_->directoryTreeWidget->setTargetPath(out);
        return int(QDialog::Accepted);
    };
    prompt.answer(QMessageBox::No);
    EXPECT_FALSE(dialog_->startExport(1, 1, 0));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(test::readFile((out + "/Karte.vxt").toStdString()), "old");
    const QStringList texts = prompt.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0],
              "Eine Datei mit dem folgenden Dateinamen existiert bereits: Karte.vxt. Wollen Sie diese "
              "überschreiben?");
    EXPECT_EQ(prompt.boxes().last().title, "Objektexport");
    EXPECT_TRUE(texts[1].startsWith("Der Export der Objekte ist ganz oder teilweise fehlgeschlagen."));
    EXPECT_TRUE(
        texts[1].contains("Der Export der folgenden Datei wurde vom Benutzer abgebrochen: Karte.vxt.\n"));
    EXPECT_TRUE(texts[1].contains("Die Objekte konnten nicht im Dateiformat VXT exportiert werden.\n"));

    prompt.clear();
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(dialog_->startExport(1, 1, 0));
    EXPECT_EQ(prompt.texts().last(), "Der Export der Karte und der Objekte war erfolgreich.");
    EXPECT_NE(test::readFile((out + "/Karte.vxt").toStdString()), "old");

    // A typed name that is a path stays a file inside the target folder.
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("../Flucht.VXT");
        dialog_->directoryTreeWidget->setTargetPath(out);
        return int(QDialog::Accepted);
    };
    prompt.clear();
    EXPECT_TRUE(dialog_->startExport(1, 1, 0));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/Flucht.VXT"));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/Flucht.VXT.vxt"));
    EXPECT_EQ(QDir(out).entryList({"*Flucht*"}, QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_FALSE(calls_.back().fileName.contains('/'));

    // After an engine failure no object is written.
    engineResult_ = false;
    QFile::remove(out + "/Karte.vxt");
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("Karte");
        dialog_->directoryTreeWidget->setTargetPath(out);
        return int(QDialog::Accepted);
    };
    prompt.clear();
    EXPECT_FALSE(dialog_->startExport(1, 1, 0));
    EXPECT_EQ(prompt.texts(), QStringList{"Der Kartenexport war nicht erfolgreich."});
    EXPECT_FALSE(QFileInfo::exists(out + "/Karte.vxt"));
}

// Format 16 hides the object check box, "-- Ganze Karte --" checks it again
// and the lines then go out as GPX tour files.
TEST_F(ExportTest, TourFilesForTheRoamlyFormat) {
    ScriptedPrompt prompt;
    const QString out = root_ + "/pnd";
    QDir().mkpath(out);
    line("Innen", {{100, 100}, {3900, 900}});
    line("Zweite", {{200, 100}, {300, 900}});
    prompt.onExec = [&](QDialog&) {
        EXPECT_TRUE(dialog_->exportObjectsCheckBox->isHidden());
        EXPECT_FALSE(dialog_->exportObjectsCheckBox->isChecked());
        dialog_->chooseLineComboBox->setCurrentIndex(1);
        dialog_->chooseLineComboBox->setCurrentIndex(0);
        EXPECT_TRUE(dialog_->exportObjectsCheckBox->isChecked());
        dialog_->filenameLineEdit->setText("Karte");
        dialog_->directoryTreeWidget->setTargetPath(out);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(dialog_->startExport(2, 1, 0));
    EXPECT_TRUE(QFileInfo::exists(out + "/Innen.gpx"));
    EXPECT_TRUE(QFileInfo::exists(out + "/Zweite.gpx"));
    EXPECT_EQ(prompt.texts().last(), "Der Export der Karte und der Objekte war erfolgreich.");
    EXPECT_FALSE(calls_.back().corridor);
}

// The phone app's database in mode 1 has the typed name with ".db" and is
// shown with the platform's separators; with objects on the section (check
// box checked) the user learns the same, and over the phone link the link
// reports.
TEST_F(ExportTest, PhoneAppMessage) {
    ScriptedPrompt prompt;
    const QString out = root_ + "/android";
    prompt.onExec = [&](QDialog&) {
        EXPECT_EQ(dialog_->filenameLineEdit->text(), "Karte");
        EXPECT_EQ(dialog_->extentionLabel->text(), ".db");
        dialog_->filenameLineEdit->setText("Handy");
        dialog_->directoryTreeWidget->setTargetPath(out);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(dialog_->startExport(12, 1, 0));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].fileName, "Handy.db");
    EXPECT_EQ(calls_[0].targetDir, out);
    ASSERT_EQ(prompt.texts().size(), 1);
    const QString db = QDir::toNativeSeparators(out + "/Handy.db");
#ifndef Q_OS_WIN
    EXPECT_FALSE(prompt.texts()[0].contains('\\'));
#endif
    EXPECT_TRUE(
        prompt.texts()[0].startsWith("Der Kartenexport, der von Ihnen ausgewählten Region, war "
                                     "erfolgreich!\n\nIhre Kartendaten sind in der Datei " +
                                     db + ". Diese Datei muß"));
    EXPECT_TRUE(prompt.texts()[0].contains("Wenn Sie die Datei \"" + db + "\" auf dem PC belassen"));

    const QString first = prompt.texts()[0];

    point("Gipfel", {200, 200});
    prompt.clear();
    bool ticked = false;
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("Handy");
        dialog_->directoryTreeWidget->setTargetPath(out);
        ticked = dialog_->exportObjectsCheckBox->isChecked();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(dialog_->startExport(12, 1, 0));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(prompt.texts(), QStringList{first});

    prompt.clear();
    EXPECT_TRUE(dialog_->startExport(12, 4, 0));
    EXPECT_TRUE(prompt.texts().isEmpty());
}

// What the engine is handed: the name with the extension once (without
// regard to case), the folder, the scale divisor, the coordinate system, the
// engine flag, the credit for Garmin only and "Vector" in the map name.
TEST_F(ExportTest, JobFields) {
    ScriptedPrompt prompt;
    const QString out = root_ + "/job";
    QString name = "Tour";
    int resolution = 0;
    bool vector = true;
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText(name);
        dialog_->directoryTreeWidget->setTargetPath(" " + out + " ");
        dialog_->resolutionComboBox->setCurrentIndex(resolution);
        dialog_->cbVectorLayer->setChecked(vector);
        return int(QDialog::Accepted);
    };
    const struct {
        QString name;
        int resolution;
        bool vector;
        int system;
        QString fileName;
        int divisor, code;
        QString mapName;
    } rows[] = {
        {" Tour ", 0, true, csGK, "Tour.l2g", 1, 0, "DemoVector"},
        {"Tour.L2G", 1, false, csUTM, "Tour.L2G", 2, 1, "Demo"},
        {"Tour.l2g.x", 2, true, csGEO, "Tour.l2g.x.l2g", 4, 2, "DemoVector"},
        {"T", 3, true, csLUREF, "T.l2g", 8, 3, "DemoVector"},
        {"T", 0, true, csCH1903, "T.l2g", 1, 4, "DemoVector"},
        {"T", 0, true, csBMN, "T.l2g", 1, 5, "DemoVector"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        name = r.name, resolution = r.resolution, vector = r.vector;
        CoordManager::instance()->system2D = r.system;
        ASSERT_TRUE(dialog_->startExport(1, 1, 7));
        const EngineCall& c = calls_.back();
        EXPECT_EQ(c.fileName, r.fileName);
        EXPECT_EQ(c.targetDir, out);
        EXPECT_EQ(c.scaleDivisor, r.divisor);
        EXPECT_EQ(c.coordSystem, r.code);
        EXPECT_EQ(c.zone, 3);
        EXPECT_EQ(c.flag, 7);
        EXPECT_EQ(c.mode, 1);
        EXPECT_EQ(c.format, 2);
        EXPECT_EQ(c.mapName, r.mapName);
        EXPECT_EQ(c.region.max, P2D(4000, 1000));
        EXPECT_EQ(dialog_->engine().creditText(), "");
        EXPECT_EQ(dialog_->engine().metersPerPixel(), 10.0);
    }
    geotest::useDemoArea();

    // Garmin: no extension and the credit of the product.
    const QString g = volume("G", true, {"Garmin"});
    QFile marker(g + "/Garmin/GarminDevice.xml");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText(name);
        return int(QDialog::Accepted);
    };
    name = "Karte";
    ASSERT_TRUE(dialog_->startExport(7, 3, 0));
    EXPECT_EQ(calls_.back().fileName, "Karte");
    EXPECT_EQ(calls_.back().format, 1024);
    EXPECT_EQ(calls_.back().targetDir, g + "/Garmin/CustomMaps");
    EXPECT_EQ(dialog_->engine().creditText(), "(c) Demo");

    // A name of ".." for a format without extension is no path.
    name = "..";
    ASSERT_TRUE(dialog_->startExport(12, 1, 0));
    EXPECT_NE(calls_.back().fileName, "..");
    EXPECT_FALSE(calls_.back().fileName.contains('/'));

    // A chosen line goes with its corridor.
    line("Runde", {{1000, 500}, {3000, 500}, {3000, 800}});
    prompt.onExec = [&](QDialog&) {
        dialog_->filenameLineEdit->setText("Tour");
        dialog_->directoryTreeWidget->setTargetPath(out);
        dialog_->exportAlongALineGroupBox->setChecked(true);
        dialog_->chooseLineComboBox->setCurrentIndex(1);
        dialog_->tileSizeSlider->setValue(1200);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(dialog_->startExport(1, 1, 0));
    EXPECT_TRUE(calls_.back().corridor);
    EXPECT_EQ(calls_.back().distance, 1200);
    EXPECT_EQ(calls_.back().corridorPoints, 3u);
    EXPECT_EQ(calls_.back().region.min, P2D(-9000, -9500));
}

// "EXPORTFORMAT" is the index of the format list; without a list nothing.
TEST_F(ExportTest, ExportFormatSetting) {
    ASSERT_TRUE(dialog_->setupForTarget(1, 1));
    dialog_->exportFormatComboBox->setCurrentIndex(1);
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString(QStringLiteral("Test")));
    dialog_->saveSettings(root.addElement(QStringLiteral("PDA")));
    const QString text = root.closeToString();
    EXPECT_TRUE(text.contains("EXPORTFORMAT")) << text.toStdString();
    XML_File in;
    ASSERT_TRUE(in.openForLoadFromString(text, QStringLiteral("Test")));

    WinMobileDeviceExportDialog other;
    EXPECT_TRUE(other.loadSettings(in.getElement(QStringLiteral("PDA"), true)));
    EXPECT_EQ(other.exportFormatComboBox->count(), 0);
    ASSERT_TRUE(other.setupForTarget(1, 1));
    EXPECT_TRUE(other.loadSettings(in.getElement(QStringLiteral("PDA"), true)));
    EXPECT_EQ(other.exportFormatComboBox->currentIndex(), 1);
    EXPECT_EQ(other.formatCode(), 4);

    // An index the list does not have leaves the choice alone.
    for (int index : {-1, 3, 1000}) {
        XML_File bad;
        ASSERT_TRUE(bad.openForSaveToString(QStringLiteral("Test")));
        bad.addElement(QStringLiteral("PDA")).writeInt(QStringLiteral("EXPORTFORMAT"), index);
        XML_File badIn;
        ASSERT_TRUE(badIn.openForLoadFromString(bad.closeToString(), QStringLiteral("Test")));
        EXPECT_TRUE(other.loadSettings(badIn.getElement(QStringLiteral("PDA"), true)));
        EXPECT_EQ(other.exportFormatComboBox->currentIndex(), 1) << index;
    }
}

// Mode 2 without a device: the warning, no dialog.
TEST_F(ExportTest, DeviceModeNeedsADevice) {
    ScriptedPrompt prompt;
    EXPECT_FALSE(dialog_->startExport(1, 2, 0));
    EXPECT_EQ(prompt.texts(),
              QStringList{"Es konnte keine Verbindung zum mobilen Gerät hergestellt werden."});
    EXPECT_EQ(prompt.boxes().size(), 1);
    device();
    prompt.clear();
    EXPECT_FALSE(dialog_->startExport(1, 2, 0));
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
    EXPECT_EQ(prompt.boxes()[0].title, "Kartenexport");
}

// The phone link's export (mode 4) with the real engine: the stream in the
// caller's buffer is the message line and the tile container.
TEST_F(ExportTest, PhoneLinkIntoABuffer) {
    ScriptedPrompt prompt;
    dialog_->setEngineRun(nullptr);
    prompt.onExec = [](QDialog&) { return int(QDialog::Accepted); };
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(dialog_->startExport(11, 4, 3, &buffer));
    const QByteArray bytes = buffer.data();
    const int cut = bytes.indexOf('\n');
    ASSERT_GT(cut, 0);
    const QByteArray header = bytes.left(cut);
    EXPECT_TRUE(header.startsWith("{\"cmd\":\"SaveMapMessage\"")) << header.toStdString();
    EXPECT_TRUE(header.contains("\"name\":\"DemoVector\""));
    EXPECT_TRUE(header.contains("\"size\":" + QByteArray::number(bytes.size() - cut - 1) + "}"));
    EXPECT_TRUE(bytes.mid(cut + 1).startsWith("SQLite format 3"));
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(dialog_->engine().vectorLayer(), true);
}

// A Garmin custom map through the dialog with the real engine: the terms
// notice first, then the archive in the device's "CustomMaps" folder and the
// dialog's success message.
TEST_F(ExportTest, GarminCustomMapThroughTheDialog) {
    ScriptedPrompt prompt;
    dialog_->setEngineRun(nullptr);
    const QString e = volume("E", true, {"Garmin"});
    {
        QFile marker(e + "/Garmin/GarminDevice.xml");
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("<Device/>");
    }
    prompt.onExec = [this](QDialog&) {
        dialog_->filenameLineEdit->setText("Hochwald");
        return int(QDialog::Accepted);
    };
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(dialog_->startExport(7, 3, 0));
    QFile kmz(e + "/Garmin/CustomMaps/Hochwald.kmz");
    ASSERT_TRUE(kmz.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kmz.read(4).startsWith("PK"));
    ASSERT_EQ(prompt.boxes().size(), 3);  // the form, the notice, the result
    EXPECT_EQ(prompt.boxes()[1].title, "Wichtiger Hinweis");
    EXPECT_EQ(prompt.boxes()[2].text, "Der Kartenexport war erfolgreich.");
}
