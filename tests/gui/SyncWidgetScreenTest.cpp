// The sync dialog with both panes opened on the fixtures (needs a display):
// its widget tree exactly, and its picture within a mean channel difference
// of 2 from the reference. The dates follow the system locale, so each
// locale has its own reference ("syncwidget_<locale>.png"); the picture is
// saved beside the test, GLIDORA_WRITE_REFERENCES writes the references anew.
#include "gui/MobileExport/SyncWidget.h"

#include "View2DTestSupport.h"
#include "app/Prompt.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MobileExportFixtures.h"
#include "tests/support/TestData.h"

#include <QDirIterator>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace mobiletest;

namespace {

// Every file and folder below root gets the same modification time.
void pinTimes(const QString& root) {
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    // The root is listed by hand because the iterator yields only the entries below it. The list
    // is complete before the first file is touched.
    QStringList paths{root};
    while (it.hasNext()) paths.append(it.next());
    for (const QString& p : paths) {
        // Opening a link would follow it and change the time of its target, which may lie outside
        // the tree.
        if (QFileInfo(p).isSymLink()) continue;
        QFile f(p);
        const bool dir = QFileInfo(p).isDir();
        if (dir ? f.open(QIODevice::ReadOnly) : f.open(QIODevice::ReadWrite)) {
            f.setFileTime(when, QFileDevice::FileModificationTime);
        } else if (!dir) {
            // A file without write permission fails to open for writing, so the owner gets it
            // here. The permission stays afterwards, so a caller that wants a read-only file must
            // set that after this function.
            QFile::setPermissions(p, QFile::permissions(p) | QFile::WriteOwner);
            if (f.open(QIODevice::ReadWrite)) f.setFileTime(when, QFileDevice::FileModificationTime);
        }
    }
}

double meanChannelDifference(const QImage& a, const QImage& b) {
    // Pictures that can't be compared get the largest possible difference, so a missing reference,
    // which loads as a null image, fails any sensible limit.
    if (a.size() != b.size() || a.isNull()) return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Three channels per pixel: in a 10 x 10 picture, one pixel off by 30 in each channel gives 90
    // / 300 = 0.3.
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace

TEST(SyncWidgetScreen, BothPanesOpenedOnFixtures) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    const QString pc = makePcTree(root);
    Device* device = nullptr;
    makeDeviceTree(root, device);
    std::unique_ptr<Device> owner(device);
    // The links would show their targets in the temporary folder.
    QFile::remove(pc + "/file-link");
    QFile::remove(pc + "/dir-link");
    QFile::setPermissions(pc + "/ro.txt", QFile::ReadOwner | QFile::WriteOwner);
    pinTimes(root);
    // Read-only comes last, because pinTimes opens files for writing and would give the owner's
    // write permission back.
    QFile::setPermissions(pc + "/ro.txt", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Volumes volumes;
    volumes.list = {{pc, false}};
    // The provider gets the address of a local, so it is taken out again at the end of the test.
    MountedVolumeProvider::install(&volumes);
    RapiHelper::instance().setDevice(device);
    RecordingPrompt prompt;

    const QFont previous = QApplication::font();
    QFont pinned(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text independent of the screen's resolution; it is set before the
    // dialog exists, so the layout is built with it.
    pinned.setPixelSize(12);
    QApplication::setFont(pinned);
    {
        // The inner scope destroys the dialog before the font, device and volumes it ran with are
        // taken back.
        SyncWidget sync(nullptr);
        sync.setWindowTitle("Dateiabgleich mit mobilem Gerät");
        ASSERT_TRUE(sync.openDevice());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sync));
        QtDirectoryBrowserItem* start = top(*sync.pcPane(), 0);
        start->setExpanded(true);
        childNamed(start, "Data")->setExpanded(true);
        QtDirectoryBrowserItem* whole = top(*sync.devicePane(), 0);
        whole->setExpanded(true);
        childNamed(whole, "Storage Card")->setExpanded(true);
        // Lets layout and repaint events posted by the expansions run before the tree and picture
        // are taken.
        QApplication::processEvents();

        const QString tree = test::widgetTree(&sync);
        const QString treeFile = QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/syncwidget.tree");
        const QString name = QStringLiteral("syncwidget_%1.png").arg(QLocale::system().name());
        // Both pictures are brought to the same format without alpha, so the pixels compare
        // channel by channel.
        const QImage shot = sync.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Saved before the comparisons, so a failing run leaves its picture too.
        if (test::keepPictures()) shot.save(QString::fromStdString(test::keptPath(name.toStdString())));
        // The variable counts even when set to nothing. The inner file closes with this block, so
        // the checks below read back what was just written.
        if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
            QFile f(treeFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(tree.toUtf8());
            ASSERT_TRUE(shot.save(QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name));
        }
        QFile f(treeFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // One tree serves every locale; only the picture's name carries it.
        EXPECT_EQ(tree.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
        const QImage reference = QImage(QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name)
                                     .convertToFormat(QImage::Format_RGB32);
        EXPECT_LE(meanChannelDifference(shot, reference), 2.0);
        sync.close();
    }
    QApplication::setFont(previous);
    RapiHelper::instance().setDevice(nullptr);
    MountedVolumeProvider::install(nullptr);
}
