// The photo upload dialog and the image viewer with a stand-in photo service.
#include "gui/Photos/WinImageviewer.h"
#include "gui/Photos/WinLocr.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "photos/Photo.h"
#include "photos/PhotoClient.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Answers from plain public fields that a test sets beforehand and records what it was asked, so
// the tests check the order and content of the requests without a network. As it stands after
// construction it offers four sizes, fails no upload and cancels nothing.
class FakeService : public PhotoClient {
public:
    std::vector<Photo*> queryPhotos(double, double, double, double, int, int) override { return {}; }
    bool queryPhotoRecords(double, double, double, double, int, int, std::vector<PhotoRecord>&) override {
        return false;
    }
    QByteArray downloadData(const std::string& path, const std::string&, qint64) override {
        downloads.push_back(path);
        // The width tells which size was asked for: "/img/p1_M.jpg" gives an image 80 wide,
        // "/img/p1.jpg" has no size suffix and gives 320. The four widths differ, so a test can
        // read from the shown pixmap which file it came from.
        const int width = path.find("_S.") != std::string::npos   ? 40
                          : path.find("_M.") != std::string::npos ? 80
                          : path.find("_L.") != std::string::npos ? 160
                                                                  : 320;
        QImage image(width, 30, QImage::Format_RGB888);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The bytes are PNG even for a path that ends in .jpg, so they decode only if the format
        // is taken from the content.
        image.save(&buffer, "PNG");
        return bytes;
    }
    int availableSizes(const std::string&, const std::string&, const std::string&) override { return sizes; }
    bool uploadPhoto(const std::string& caption, const std::string&, double, double, int privacy) override {
        // Recorded before the result is decided, so a failed upload also appears in the list.
        uploads.push_back(caption);
        privacies.push_back(privacy);
        // Cancels from within the running upload, as a user would while a picture is on its way.
        // The progress dialog is not handed to the service, so it is looked up among the top-level
        // widgets. This upload still returns its normal result, so cancelAfter = 2 leaves two
        // finished uploads. 0 switches this off.
        if (cancelAfter > 0 && int(uploads.size()) == cancelAfter)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w)) progress->cancel();
        return failing.count(caption) == 0;
    }
    // One fixed code for any failure, so the expected failure boxes all name the same cause.
    int lastErrorCode() const override { return 206; }
    // Bit mask of the sizes on offer: 1 small, 2 medium, 4 large, 8 original. 15 is all four.
    int sizes = 15;
    int cancelAfter = 0;
    std::set<std::string> failing;
    std::vector<std::string> downloads, uploads;
    std::vector<int> privacies;
};

// Takes the place of the message boxes for as long as it lives: show() notes the box and returns
// the preset answer at once, so no test waits for a click. The destructor installs nullptr, not
// the prompt that was there before.
class RecordingPrompt : public Prompt {
public:
    RecordingPrompt() { Prompt::install(this); }
    ~RecordingPrompt() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton) override {
        titles << title;
        texts << text;
        // The parameter hides the member of the same name, hence the this->.
        this->buttons.push_back(buttons);
        return answer;
    }
    int execDialog(QDialog&) override { return QDialog::Accepted; }
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList titles, texts;
    std::vector<QMessageBox::StandardButtons> buttons;
};

// The points live in the shared GeoObjectManager, so it is emptied before and after each test.
// Otherwise points selected by one test would be uploaded by the next.
class UploadTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override { GeoObjectManager::instance()->clear(); }
    void TearDown() override { GeoObjectManager::instance()->clear(); }
    // Selected points "P1"..: "p" a picture point with a file, "n" one without,
    // "x" a text point.
    void select(const std::string& kinds) {
        int n = 0;
        for (char kind : kinds) {
            auto* poi = kind == 'x' ? new POI(1, 1) : new POI(0, 0);
            poi->setName(QStringLiteral("P%1").arg(++n));
            // P1 lies at longitude 10, P2 at 11 and so on, so a position reveals which point it
            // belongs to.
            poi->setGeoPosition(P2D(9.0 + n, 48.0));
            poi->storePicFileName(kind == 'p' ? QStringLiteral("/tmp/p%1.jpg").arg(n) : QString());
            GeoObjectManager::instance()->addObject(poi, nullptr);
            poi->setSelected(true);
        }
    }
    // Calls the accept slot directly instead of opening the dialog, and returns the positions
    // carried by the signal. The result is empty both when the signal carries none and when it is
    // not sent.
    std::vector<P2D> run() {
        WinLocr dialog;
        dialog.setClient(&service);
        std::vector<P2D> emitted;
        QObject::connect(&dialog, &WinLocr::sigUpdatePhotolayerRequestCache,
                         [&](std::vector<P2D> positions) { emitted = positions; });
        dialog.radioButtonLocrFriends->setChecked(true);
        dialog.slotAccepted();
        return emitted;
    }
    FakeService service;
    RecordingPrompt prompt;
};

const QString kSuccess = QStringLiteral("Locr Upload war erfolgreich!");
const QString kIncomplete =
    QStringLiteral("Locr Upload war nicht erfolgreich! Es wurden nicht alle Bilder übertragen!");

TEST_F(UploadTest, RunsAndSummaries) {
    struct Case {
        const char* name;
        std::string kinds;
        std::set<std::string> failing;
        int cancelAfter;
        QMessageBox::StandardButton answer;
        std::vector<std::string> uploads;
        QStringList texts;  // what the boxes said, in order
        // Number of positions sent with the signal, which is the number of successful uploads, not
        // of attempts.
        std::size_t emitted;
    };
    // The closing question belongs to runs with more than one point. The single failing point
    // below gets the same text without it.
    const QString failed = QStringLiteral(
        "Der POI \"P2\" konnte nicht exportiert werden.\nUrsache: Fehler bei der "
        "Authentifizierung.\nSoll mit der Übertragung fortgefahren werden?");
    // In "pxp" the text point takes the number P2 but is not uploaded, leaving P1 and P3. In "yes
    // goes on" P2 fails and the run continues: three attempts, two positions, and no summary box
    // after the failure box. With "no" the run ends after P2, so only P1 has a position.
    const Case cases[] = {
        {"all", "pxp", {}, 0, QMessageBox::Yes, {"P1", "P3"}, {kSuccess}, 2},
        {"one failing",
         "p",
         {"P1"},
         0,
         QMessageBox::Yes,
         {"P1"},
         {QStringLiteral(
             "Der POI \"P1\" konnte nicht exportiert werden.\nUrsache: Fehler bei der Authentifizierung.")},
         0},
        {"yes goes on", "ppp", {"P2"}, 0, QMessageBox::Yes, {"P1", "P2", "P3"}, {failed}, 2},
        {"no stops", "ppp", {"P2"}, 0, QMessageBox::No, {"P1", "P2"}, {failed}, 1},
        {"cancel after two", "ppppp", {}, 2, QMessageBox::Yes, {"P1", "P2"}, {kIncomplete}, 2},
        {"no picture file",
         "nn",
         {},
         0,
         QMessageBox::Yes,
         {},
         {QStringLiteral("Keiner der ausgewählten Bildpunkte hat eine Bilddatei.")},
         0},
    };
    for (const Case& c : cases) {
        GeoObjectManager::instance()->clear();
        // Assigning a fresh object resets the records and settings in place, so the counts below
        // belong to this case alone.
        service = FakeService();
        service.failing = c.failing;
        service.cancelAfter = c.cancelAfter;
        prompt.texts.clear();
        prompt.buttons.clear();
        prompt.answer = c.answer;
        select(c.kinds);
        const std::vector<P2D> emitted = run();
        EXPECT_EQ(service.uploads, c.uploads) << c.name;
        EXPECT_EQ(prompt.texts, c.texts) << c.name;
        EXPECT_EQ(emitted.size(), c.emitted) << c.name;
        // 500 is the entry at index 2 of WinLocr::kPrivacyValues, the one for the button that
        // run() checks.
        for (int p : service.privacies) EXPECT_EQ(p, 500) << c.name;  // friends
    }
}

// With a single point there is nothing left to go on with, so the box must not offer Yes and No.
TEST_F(UploadTest, OneFailingPointHasOnlyOk) {
    select("p");
    service.failing = {"P1"};
    run();
    ASSERT_EQ(prompt.buttons.size(), 1u);
    EXPECT_EQ(prompt.buttons[0], QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST_F(UploadTest, PositionsAndStoredVisibility) {
    select("pp");
    const std::vector<P2D> emitted = run();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1].x, 11.0);
    EXPECT_EQ(emitted[1].y, 48.0);
    // Accepting stores the index of the checked button, here 2, and not the privacy value 500 sent
    // with the upload.
    EXPECT_EQ(ConfigManager::instance()->getLocrData3(), 2);

    // Pointers to members let a row name a button before any dialog exists. The stored values 7
    // and -1 lie outside 0 to 3 and must fall back to the private button.
    const std::pair<int, QRadioButton * Ui_GUI_Locr::*> stored[] = {
        {0, &Ui_GUI_Locr::radioButtonLocrPrivat},  {1, &Ui_GUI_Locr::radioButtonLocrFamily},
        {2, &Ui_GUI_Locr::radioButtonLocrFriends}, {3, &Ui_GUI_Locr::radioButtonLocrPublic},
        {7, &Ui_GUI_Locr::radioButtonLocrPrivat},  {-1, &Ui_GUI_Locr::radioButtonLocrPrivat},
    };
    for (const auto& [value, button] : stored) {
        ConfigManager::instance()->setLocrData3(value);
        WinLocr dialog;
        dialog.loadSettings();
        EXPECT_TRUE((dialog.*button)->isChecked()) << value;
    }
    // The order must match the button indexes: 0 private 1000, 1 family 800, 2 friends 500, 3
    // public 0. Reordering one side alone would upload with the wrong visibility.
    EXPECT_EQ((std::vector<int>(std::begin(WinLocr::kPrivacyValues), std::end(WinLocr::kPrivacyValues))),
              (std::vector<int>{1000, 800, 500, 0}));
}

// The caller owns the result. With source 1 the viewer shows its Locr action, with source 2 it
// hides it. The angle brackets in the caption are there to test escaping.
Photo* samplePhoto(int source) {
    auto* p = new Photo();
    p->path = "/img/";
    p->name = "p1";
    p->ext = "jpg";
    p->caption = "Blick <ins Tal>";
    p->source = source;
    return p;
}

// The service is declared before the viewer and is therefore destroyed after it, so the viewer's
// pointer to it stays valid. Only the address of the int owner is used, as the identity of whoever
// shows the photo.
class ImageViewer : public ::testing::Test {
public:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override { viewer.setClient(&service); }
    FakeService service;
    WinImageviewer viewer;
    int owner = 0;
};

TEST_F(ImageViewer, SizeFallbackZoomAndText) {
    std::unique_ptr<Photo> photo(samplePhoto(2));

    // Large chosen before; only small and medium: medium.
    service.sizes = 1 | 2;
    viewer.showSize(4);  // without an owner nothing loads
    EXPECT_TRUE(service.downloads.empty());
    EXPECT_EQ(viewer.currentSize(), 4);
    ASSERT_TRUE(viewer.showPhoto(&owner, photo.get()));
    // The chosen size 4 is not on offer, so the viewer steps down to the next smaller one, 2.
    EXPECT_EQ(service.downloads, std::vector<std::string>{"/img/p1_M.jpg"});
    EXPECT_EQ(viewer.currentSize(), 2);
    EXPECT_EQ(viewer.labelPicture->pixmap().width(), 80);
    EXPECT_FALSE(viewer.actionLarge->isEnabled());
    EXPECT_FALSE(viewer.actionLocr->isVisible());

    // Title only, escaped.
    const QString text = viewer.textEdit->toPlainText();
    // Put into the rich text unescaped, "<ins Tal>" would be taken for a tag and vanish from the
    // plain text.
    EXPECT_EQ(text.trimmed(), QStringLiteral("Bildtitel: Blick <ins Tal>"));

    // Small chosen, only the original: nothing loads until asked.
    viewer.showSize(1);
    // Cleared after showSize(1), since a photo is on display by now and that call may load it
    // anew.
    service.downloads.clear();
    service.sizes = 8;
    photo.reset(samplePhoto(1));
    // The result is true although nothing was loaded: a size larger than the chosen one is offered
    // through its action but not fetched unasked.
    ASSERT_TRUE(viewer.showPhoto(&owner, photo.get()));
    EXPECT_TRUE(service.downloads.empty());
    EXPECT_TRUE(viewer.actionOriginal->isEnabled());
    EXPECT_TRUE(viewer.actionLocr->isVisible());
    viewer.actionOriginal->trigger();
    EXPECT_EQ(service.downloads, std::vector<std::string>{"/img/p1.jpg"});
    EXPECT_EQ(viewer.currentSize(), 8);

    // No size at all: false, the content stays.
    service.sizes = 0;
    EXPECT_FALSE(viewer.showPhoto(&owner, photo.get()));
    // 320 is the width of the original loaded above, so the refused photo did not clear the
    // picture.
    EXPECT_EQ(viewer.labelPicture->pixmap().width(), 320);

    for (int i = 0; i < 7; ++i) viewer.actionZoomIn->trigger();
    // Zooming in multiplies by 1.2, and 1.2^7 = 3.583. The seventh step is the last one allowed.
    EXPECT_NEAR(viewer.zoom(), 3.58, 0.005);
    EXPECT_FALSE(viewer.actionZoomIn->isEnabled());
    EXPECT_EQ(viewer.labelPicture->width(), 1147);  // 320 * 1.2^7 = 1146.6
    viewer.actionZoomOriginal->trigger();
    for (int i = 0; i < 5; ++i) viewer.actionZoomOut->trigger();
    // Zooming out multiplies by 0.8, and 0.8^5 = 0.32768. It does not undo a step in: 1.2 * 0.8 =
    // 0.96, which is why the zoom is first set back to the original.
    EXPECT_NEAR(viewer.zoom(), 0.328, 0.0005);
    EXPECT_FALSE(viewer.actionZoomOut->isEnabled());
}

// An empty caption still gets its title line, while the unreadable date "kaputt" gives no line at
// all. The description is set off by an empty line.
TEST_F(ImageViewer, DescriptionLines) {
    std::unique_ptr<Photo> photo(samplePhoto(1));
    photo->caption = "";
    photo->locationName = "Tübingen";
    photo->userName = "anna";
    photo->description = "Sonne";
    photo->created = "kaputt";
    ASSERT_TRUE(viewer.showPhoto(&owner, photo.get()));
    EXPECT_EQ(viewer.textEdit->toPlainText().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Bildtitel: "), QStringLiteral("Ortsname: Tübingen"),
                           QStringLiteral("Hochgeladen von: anna"), QString(),
                           QStringLiteral("Bildbeschreibung: Sonne"), QString()}));
}

}  // namespace
