// The directory browser: its columns, header, drags, drops, openPath and its
// PC and device rows.
#include "gui/MobileExport/DirectoryBrowser.h"

#include "app/Prompt.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MobileExportFixtures.h"

#include <QClipboard>
#include <QDirIterator>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mobiletest;

namespace {

// The PC tree and the device's files lie under one temporary folder, so a test can check on disk
// what a drop has copied to either side.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        root_ = QString::fromStdString(dir_.path());
        pc_ = makePcTree(root_);
        makeDeviceTree(root_, device_);
        // The provider is handed over as a pointer to a member of this fixture, so TearDown has to
        // take it out again before the fixture is destroyed.
        MountedVolumeProvider::install(&volumes_);
    }
    void TearDown() override {
        // The helper is a singleton and would keep pointing at the device, so it lets go before
        // the device is deleted.
        RapiHelper::instance().setDevice(nullptr);
        MountedVolumeProvider::install(nullptr);
        delete device_;
    }
    // SetUp only builds the device. Tests that need one call this first; the others run with no
    // device connected.
    void connectDevice() { RapiHelper::instance().setDevice(device_); }
    static void open(QTreeWidgetItem* item) { item->setExpanded(true); }
    // Delivers the event at once, without the window system. As in real mouse events, button is
    // the one that changed and buttons are those held down, so a move passes NoButton with
    // LeftButton still held.
    static void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A drag that enters at the target and is dropped there.
    static void drop(QtDirectoryBrowser& b, QTreeWidgetItem* target, QMimeData* data) {
        QDragEnterEvent enter(b.visualItemRect(target).center(), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(b.viewport(), &enter);
        QDropEvent e(QPointF(b.visualItemRect(target).center()), Qt::CopyAction, data, Qt::LeftButton,
                     Qt::NoModifier);
        QApplication::sendEvent(b.viewport(), &e);
        delete data;
    }
    // The caller has to pass the result on to an owner: drop() deletes it, and so does the
    // clipboard.
    static QMimeData* urls(const QString& file) {
        auto* d = new QMimeData;
        d->setUrls({QUrl::fromLocalFile(file)});
        return d;
    }

    test::TempDir dir_;
    QString root_, pc_;
    Device* device_ = nullptr;
    Volumes volumes_;
};

}  // namespace

// The map lists the shown column ids, and the position in it is the column of the view. With {0,
// 2, 8} the view's column 1 shows id 2. Ids stay in ascending order however they were switched on:
// 4 and then 1 gives {0, 1, 4}.
TEST_F(BrowserTest, ColumnMapFollowsTheColumnActions) {
    QtDirectoryBrowser b(QStringList{pc_});
    EXPECT_EQ(b.columnMap(), QList<int>{0});
    EXPECT_EQ(b.columnCount(), 1);
    struct Step {
        int id;
        bool shown;
        QList<int> map;
    };
    const Step steps[] = {
        {4, true, {0, 4}},       {1, true, {0, 1, 4}},    {4, false, {0, 1}},
        {2, true, {0, 1, 2}},    {8, true, {0, 1, 2, 8}}, {1, false, {0, 2, 8}},
        {1, true, {0, 1, 2, 8}}, {0, true, {0, 1, 2, 8}},  // the name column is always there
    };
    for (const Step& s : steps) {
        // The call takes "hidden", the table says "shown", hence the negation.
        b.setColumnHidden(s.id, !s.shown);
        EXPECT_EQ(b.columnMap(), s.map) << "column " << s.id;
    }
    // The steps end with {0, 1, 2, 8}, so header text 3 belongs to id 8.
    EXPECT_EQ(b.headerItem()->text(1), "Größe");
    EXPECT_EQ(b.headerItem()->text(3), "Attribute");
    // The rows' texts follow the map: the type column is the third.
    open(top(b, 0));
    EXPECT_EQ(childNamed(top(b, 0), "Data")->text(2), "Verzeichnis");
}

TEST_F(BrowserTest, HeaderRightPressOpensTheMenuAndLeftPressBlocksDrags) {
    QtDirectoryBrowser b(QStringList{pc_});
    b.resize(400, 300);
    b.show();
    QMenu* shown = nullptr;
    // Replaces the running of the menu, which would otherwise wait for a user. The drag runner
    // below does the same for the drag loop and only counts.
    b.menuRunner = [&](QMenu* m, QPoint) { shown = m; };
    int drags = 0;
    b.dragRunner = [&](QMimeData*) { ++drags; };

    // The press is consumed: the header never sees it.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(b.header()->viewport(), &right));
    EXPECT_EQ(shown, b.columnMenu());
    EXPECT_EQ(b.columnMenu()->actions().size(), 8);

    // A left press on the header, then a long move in the item area: no drag
    // until the release.
    const QPoint row = b.visualItemRect(top(b, 0)).center() + QPoint(30, 0);
    send(b.header()->viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(b.dragOverridden());
    send(b.viewport(), QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton);
    // 40 pixels are well beyond the drag distance, so only the press on the header can be holding
    // the drag back.
    send(b.viewport(), QEvent::MouseMove, row + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    send(b.header()->viewport(), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(b.dragOverridden());
    // The press on the row is still remembered: once the header's button is released, the same
    // move starts the drag without a second press.
    send(b.viewport(), QEvent::MouseMove, row + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
}

// The distance is the Manhattan length and has to exceed 10: (6, 4) is 10 and does nothing, (6, 5)
// is 11 and drags. The place counts too, measured where the pointer is when the limit is passed.
TEST_F(BrowserTest, DragStartsBeyondTenPixelsAndNotFromTheBranchArea) {
    QtDirectoryBrowser b(QStringList{pc_});
    b.resize(400, 300);
    b.show();
    open(top(b, 0));
    QtDirectoryBrowserItem* data = childNamed(top(b, 0), "Data");
    QList<QList<QUrl>> dragged;
    b.dragRunner = [&](QMimeData* d) { dragged.append(d->urls()); };
    const QRect r = b.visualItemRect(data);
    const int left = b.header()->sectionViewportPosition(0);
    const QPoint start(r.left() + 20, r.center().y());
    struct Move {
        QPoint from, by;
        bool drags;
    };
    // The last two rows are pressed beyond the branch area and move 11 to the left. From 2 *
    // indentation + 11 the pointer ends exactly on the edge and no drag starts; from + 12 it ends
    // one pixel outside and one does.
    const Move moves[] = {
        {start, {6, 4}, false},  // Manhattan 10
        {start, {6, 5}, true},   // 11
        // The drag would start on the branch area of the row (depth 1, root
        // decorated: two steps), its right edge included.
        {QPoint(left + b.indentation() + 14, r.center().y()), {-11, 0}, false},
        {QPoint(left + 2 * b.indentation() + 11, r.center().y()), {-11, 0}, false},
        {QPoint(left + 2 * b.indentation() + 12, r.center().y()), {-11, 0}, true},
    };
    for (const Move& m : moves) {
        dragged.clear();
        send(b.viewport(), QEvent::MouseButtonPress, m.from, Qt::LeftButton, Qt::LeftButton);
        send(b.viewport(), QEvent::MouseMove, m.from + m.by, Qt::NoButton, Qt::LeftButton);
        // The release ends each attempt, so the next press starts from a fresh position.
        send(b.viewport(), QEvent::MouseButtonRelease, m.from + m.by, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(!dragged.isEmpty(), m.drags) << m.by.x() << "," << m.by.y();
    }
    dragged.clear();
    send(b.viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(b.viewport(), QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(dragged.size(), 1);
    // A PC row is dragged as the file URL of its whole path, which is also the form in which drops
    // are accepted.
    EXPECT_EQ(dragged[0], QList<QUrl>{QUrl::fromLocalFile(pc_ + "/Data")});
}

TEST_F(BrowserTest, Resting750msOnARowOpensIt) {
    QtDirectoryBrowser b(QStringList{pc_});
    b.resize(400, 300);
    b.show();
    open(top(b, 0));
    QtDirectoryBrowserItem* data = childNamed(top(b, 0), "Data");
    QtDirectoryBrowserItem* ro = childNamed(top(b, 0), "ro.txt");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(pc_ + "/ro.txt")});
    QDragEnterEvent enter(b.visualItemRect(ro).center(), Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(b.viewport(), &enter);
    EXPECT_EQ(b.dropItem(), ro);
    EXPECT_TRUE(b.autoOpenTimer()->isActive());
    EXPECT_EQ(b.autoOpenTimer()->interval(), 750);
    // Stopped by hand: a move on the same row leaves it, another row restarts it.
    b.autoOpenTimer()->stop();
    QDragMoveEvent same(b.visualItemRect(ro).center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.viewport(), &same);
    EXPECT_FALSE(b.autoOpenTimer()->isActive());

    QDragMoveEvent move(b.visualItemRect(data).center(), Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b.viewport(), &move);
    EXPECT_EQ(b.dropItem(), data);
    EXPECT_TRUE(b.autoOpenTimer()->isActive());
    EXPECT_FALSE(data->isExpanded());
    // Fired by hand, so the test need not wait 750 ms. The row opens and the timer stays off
    // afterwards.
    test::fireTimer(b.autoOpenTimer());
    EXPECT_TRUE(data->isExpanded());
    EXPECT_FALSE(b.autoOpenTimer()->isActive());
    EXPECT_EQ(childNames(data), (QStringList{"Tracks", "a.gpx"}));

    // Data without URIs is ignored.
    QMimeData text;
    text.setText("x");
    QDragEnterEvent other(b.visualItemRect(ro).center(), Qt::CopyAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(b.viewport(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(BrowserTest, DropsCopyBetweenPcAndDevice) {
    connectDevice();
    // Answers the message boxes that a copy may bring up and records them, so none waits for a
    // user.
    RecordingPrompt prompt;
    QtDirectoryBrowser b(QStringList{pc_});
    b.resize(400, 600);
    b.show();
    QtDirectoryBrowserItem* pc = top(b, 0);
    open(pc);
    QtDirectoryBrowserItemRapiDevice* device = b.addMobileDeviceItem();
    open(device);
    QtDirectoryBrowserItem* card = childNamed(device, "Storage Card");
    // Fatal, because the row is used as a drop target below.
    ASSERT_NE(card, nullptr);
    open(card);
    const QString dev = root_ + "/dev";

    // PC file on a device folder: into that folder under its own name.
    drop(b, card, urls(pc_ + "/Data/a.gpx"));
    // The size shows that the content arrived and not just the name.
    EXPECT_EQ(QFile(dev + "/Storage Card/a.gpx").size(), 3);
    // Onto a device file: into that file's folder.
    open(childNamed(card, "Tracks"));
    drop(b, childNamed(childNamed(card, "Tracks"), "t1.gpx"), urls(pc_ + "/ro.txt"));
    EXPECT_TRUE(QFileInfo::exists(dev + "/Storage Card/Tracks/ro.txt"));
    // The folder was refreshed: the new row shows.
    EXPECT_NE(childNamed(childNamed(card, "Tracks"), "ro.txt"), nullptr);

    // A device row onto a PC folder.
    QtDirectoryBrowserItem* data = childNamed(pc, "Data");
    auto* fromDevice = new QMimeData;
    // Device rows travel under a MIME type of their own, with the device path as data, because a
    // path with backslashes is no local file URL. This is how a drop tells the two sources apart.
    fromDevice->setData(QtDirectoryBrowser::DevicePathMime, "\\Storage Card\\Tracks\\t1.gpx");
    drop(b, data, fromDevice);
    EXPECT_EQ(QFile(pc_ + "/Data/t1.gpx").size(), 5);
    // A device row on the device: nothing.
    const int listed = device_->listings;
    auto* onDevice = new QMimeData;
    onDevice->setData(QtDirectoryBrowser::DevicePathMime, "\\top.txt");
    drop(b, card, onDevice);
    EXPECT_FALSE(QFileInfo::exists(dev + "/Storage Card/top.txt"));
    EXPECT_GE(device_->listings, listed);

    // PC to PC is a local copy, with the overwrite question.
    drop(b, data, urls(pc_ + "/ro.txt"));
    EXPECT_TRUE(QFileInfo::exists(pc_ + "/Data/ro.txt"));
    EXPECT_TRUE(QFileInfo::exists(dev + "/Storage Card/a.gpx"));
    // Earlier drops may have left records, and the count of boxes below must be that of one drop.
    prompt.clear();
    // The two contents differ in length, 3 and 5 bytes, so the size alone tells whether the file
    // was replaced: still 3 after No, 5 after Yes.
    put(pc_ + "/Data/t.gpx", "old");
    put(pc_ + "/t.gpx", "newer");
    b.triggerFilesystemUpdate();
    prompt.answer(QMessageBox::No);
    drop(b, data, urls(pc_ + "/t.gpx"));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Vorhandene Datei überschreiben?");
    EXPECT_EQ(QFile(pc_ + "/Data/t.gpx").size(), 3);
    prompt.answer(QMessageBox::Yes);
    drop(b, data, urls(pc_ + "/t.gpx"));
    EXPECT_EQ(QFile(pc_ + "/Data/t.gpx").size(), 5);

    // Refused names: a "\" in a PC name, and a device path beyond 259 units.
    put(pc_ + "/x\\y.gpx");
    drop(b, card, urls(pc_ + "/x\\y.gpx"));
    // "\Storage Card\" has 14 characters and the name 250 + 4, which makes 268 and is beyond 259.
    // The name itself still fits the local file system's usual limit of 255.
    const QString longName = QString(250, QChar('n')) + ".gpx";
    put(pc_ + "/" + longName);
    drop(b, card, urls(pc_ + "/" + longName));
    // Just a.gpx from the first drop has joined the two files that were there before, so neither
    // refused name left anything.
    EXPECT_EQ(QDir(dev + "/Storage Card").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.gpx", "hidden.gpx", "ro.gpx"}));
    EXPECT_FALSE(QFileInfo::exists(dev + "/Storage Card/x"));

    // While a copy runs no drop starts one.
    {
        // The scope marks a copy as running until the block ends. It is created without naming a
        // browser, so the mark is not tied to b.
        QtDirectoryBrowser::CopyScope running;
        drop(b, card, urls(pc_ + "/Data/Tracks/t.gpx"));
    }
    EXPECT_FALSE(QFileInfo::exists(dev + "/Storage Card/t.gpx"));
}

TEST_F(BrowserTest, OpenPathWalksPcAndDeviceTrees) {
    connectDevice();
    // Listed out of order on purpose of the next check: the start rows come back sorted, with "/"
    // ahead of the deeper folder.
    volumes_.list = {{pc_ + "/Data", false}, {"/", false}};
    QtDirectoryBrowser b;
    EXPECT_EQ(b.startPaths(), (QStringList{"/", pc_ + "/Data"}));
    b.addMobileDeviceItem();

    b.openPath(pc_ + "/Data/Tracks");
    ASSERT_NE(b.currentItem(), nullptr);
    auto* current = static_cast<QtDirectoryBrowserItem*>(b.currentItem());
    EXPECT_EQ(current->path(), pc_ + "/Data/Tracks");
    EXPECT_TRUE(current->isExpanded());
    // From the deepest start row, not through "/".
    ASSERT_NE(current->parentItem(), nullptr);
    // The parent of the current row has no parent itself, so it is a top-level row. Both "/" and
    // Data would lead to the folder, and the longer match is taken.
    EXPECT_EQ(current->parentItem()->parentItem(), nullptr);
    EXPECT_EQ(current->parentItem()->path(), pc_ + "/Data");

    // The leading backslash marks a device path, so the walk begins at the device's row. The
    // folders on the way are listed as it goes down.
    b.openPath("\\Storage Card\\Tracks");
    current = static_cast<QtDirectoryBrowserItem*>(b.currentItem());
    EXPECT_EQ(current->path(), "\\Storage Card\\Tracks");
    EXPECT_EQ(current->itemType(), QtDirectoryBrowserItem::RapiDirectoryItem);
    EXPECT_EQ(childNames(current), QStringList{"t1.gpx"});

    // An unmatched component keeps the current row.
    b.openPath("\\Storage Card\\Fehlt");
    EXPECT_EQ(b.currentItem(), current);
    b.openPath(pc_ + "/Data/fehlt");
    // The failed PC path does not even move to Data, the part that exists: the current row is
    // still the device folder.
    EXPECT_EQ(b.currentItem(), current);
}

TEST_F(BrowserTest, RemovableOnlyCopyAndPaste) {
    volumes_.list = {{"/", false}, {pc_, false}};
    QtDirectoryBrowser b;
    // Only volumes whose flag is true are kept, and here there is none. The volumes are asked for
    // anew on each call, so the second call finds the one added in between.
    b.setOnlyLocalRemovableDisk();
    EXPECT_EQ(b.topLevelItemCount(), 0);
    volumes_.list.append({pc_ + "/Data", true});
    b.setOnlyLocalRemovableDisk();
    EXPECT_EQ(b.startPaths(), QStringList{pc_ + "/Data"});

    QApplication::clipboard()->setText("vorher");
    b.setSelectionMode(QAbstractItemView::SingleSelection);
    // The slot is called by name through the meta-object. With no row selected it must leave the
    // clipboard's text alone.
    QMetaObject::invokeMethod(&b, "copyItem");
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    QApplication::clipboard()->setMimeData(urls(pc_ + "/Data"));
    // Nothing is selected, so the paste has no folder to go to and the tree must stay as it was.
    QMetaObject::invokeMethod(&b, "pasteItem");
    EXPECT_EQ(b.topLevelItemCount(), 1);
    EXPECT_EQ(top(b, 0)->childCount(), 0);
    top(b, 0)->setSelected(true);
    QMetaObject::invokeMethod(&b, "copyItem");
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(pc_ + "/Data")});
}

// ---------------------------------------------------------------- PC rows

TEST(BrowserItems, SizeTexts) {
    // The decimal sign is that of the system's locale, so the expected texts are written with a
    // point and adapted.
    const QString point = QLocale::system().decimalPoint();
    auto dec = [&](const char* s) { return QString::fromLatin1(s).replace(".", point); };
    struct Case {
        qint64 size;
        int style;
        QString text;
    };
    // Style 1 writes the number 5 wide, a space and a unit 2 wide: 1536 / 1024 = 1.5 gives "  1.5
    // KB", and 1023 is still written in bytes. Style 0 writes plain bytes 10 wide, with blanks
    // alone for 0, and 5 * 2^30 = 5368709120 just fills the width.
    const Case cases[] = {
        {0, 1, "    0  B"},         {1023, 1, " 1023  B"},         {1024, 1, dec("  1.0 KB")},
        {1536, 1, dec("  1.5 KB")}, {1048576, 1, dec("  1.0 MB")}, {5LL << 30, 1, dec("  5.0 GB")},
        {0, 0, "          "},       {1023, 0, "      1023"},       {5LL << 30, 0, "5368709120"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtDirectoryBrowserItem::formatSize(c.size, c.style), c.text) << c.size;
}

TEST_F(BrowserTest, PcRowsNamesPathsFlagsAndLinks) {
    volumes_.list = {{"/", false}};
    // Without start paths the browser takes its top rows from the volumes, and these are drive
    // rows.
    QtDirectoryBrowser drives;
    EXPECT_EQ(top(drives, 0)->text(0), "/");
    EXPECT_EQ(top(drives, 0)->path(), "/");
    EXPECT_EQ(top(drives, 0)->itemType(), QtDirectoryBrowserItem::DriveItem);

    QtDirectoryBrowser b(QStringList{pc_});
    // The map becomes {0, 1, 2, 8}, so below text 1 is the size, 2 the type and 3 the attributes.
    for (int id : {1, 2, 8}) b.setColumnHidden(id, false);
    b.setListFilter(QDir::Dirs | QDir::Files | QDir::Hidden);
    QtDirectoryBrowserItem* start = top(b, 0);
    EXPECT_EQ(start->text(0), "pc");
    EXPECT_EQ(start->path(), pc_);  // a whole path, never one relative to the working folder
    EXPECT_EQ(start->text(2), "Laufwerk");
    open(start);
    EXPECT_EQ(childNames(start), (QStringList{".hidden", "Data", "dir-link", "file-link", "ro.txt"}));
    // Folders first, then files by name.
    EXPECT_EQ(static_cast<QtDirectoryBrowserItem*>(start->child(0))->fileInfo().fileName(), "Data");

    QtDirectoryBrowserItem* link = childNamed(start, "file-link");
    EXPECT_EQ(link->text(0), "file-link -> " + pc_ + "/Data/a.gpx");
    EXPECT_EQ(link->text(2), "Verknüpfung");
    EXPECT_EQ(link->text(1), "");
    // A link to a folder is a file row, so it cannot be expanded, and a link that leads back up
    // the tree cannot make it endless.
    EXPECT_EQ(childNamed(start, "dir-link")->itemType(), QtDirectoryBrowserItem::FileItem);
    // This takes effect on the existing row at once; the flag style further down is followed by an
    // update before its texts are checked.
    b.setDisplaySymlinkTargetsEnabled(false);
    EXPECT_EQ(link->text(0), "file-link");

    // Root may write anything: "R" only for whom the file is read-only.
    EXPECT_EQ(childNamed(start, "ro.txt")->text(3), QFileInfo(pc_ + "/ro.txt").isWritable() ? "" : "R");
    EXPECT_EQ(childNamed(start, ".hidden")->text(3), "H");
    EXPECT_EQ(childNamed(start, "ro.txt")->text(2), "Datei");
    b.setFlagStyle(QtDirectoryBrowser::UnixStyle);
    b.triggerFilesystemUpdate();
    EXPECT_EQ(childNamed(start, "ro.txt")->text(3), "r--r--r--");

    // Folders only: files and links to folders stay out.
    QtDirectoryBrowser folders(QStringList{pc_});
    folders.setDisplayDirectoriesOnly(true);
    open(top(folders, 0));
    EXPECT_EQ(childNames(top(folders, 0)), QStringList{"Data"});
}

// The browser reads folders itself; which entries it lists under a filter
// is what Qt's own listing gives for the same filter.
TEST_F(BrowserTest, ListingFiltersAsQtsDirectoryListing) {
    put(pc_ + "/run.sh");
    // One executable file, so that the Executable filters have something to tell apart.
    QFile::setPermissions(pc_ + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    put(pc_ + "/.hidden-folder/x");
    // QFile::link() takes the target first and the link's name second. The target is never
    // created, so this link leads nowhere.
    QFile::link(pc_ + "/gone", pc_ + "/dangling");
    QFile::link(pc_ + "/.hidden-folder", pc_ + "/hidden-folder-link");
    // A named pipe is neither a regular file nor a folder, which puts it among the entries that
    // QDir::System asks for.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pc_ + "/pipe").constData(), 0644), 0);

    const QDir::Filters filters[] = {
        QDir::Dirs | QDir::Files | QDir::Drives,
        QDir::Files,
        QDir::Dirs,
        QDir::AllDirs,
        QDir::Dirs | QDir::Files | QDir::Hidden,
        QDir::Dirs | QDir::Files | QDir::System,
        QDir::Dirs | QDir::Files | QDir::NoSymLinks,
        QDir::Files | QDir::System | QDir::NoSymLinks,
        QDir::System,
        QDir::Files | QDir::Readable,
        QDir::Files | QDir::Executable,
        QDir::Dirs | QDir::Files | QDir::Writable | QDir::Executable,
        QDir::Dirs | QDir::Files | QDir::PermissionMask,
        QDir::AllEntries | QDir::Hidden | QDir::System,
        QDir::NoFilter,
    };
    for (const QDir::Filters filter : filters) {
        SCOPED_TRACE(int(filter));
        QStringList expected;
        QDirIterator it(pc_, filter);
        while (it.hasNext()) {
            const QString name = it.nextFileInfo().fileName();
            // Qt lists "." and ".." under some of these filters, but the browser has no rows for
            // them.
            if (name != "." && name != "..") expected.append(name);
        }
        expected.sort();
        // A new browser for each filter, so no row can be left over from the filter before.
        QtDirectoryBrowser b(QStringList{pc_});
        b.setListFilter(int(filter));
        open(top(b, 0));
        EXPECT_EQ(childNames(top(b, 0)), expected);
    }
    // Rows of entries the listing knows without asking the disk again.
    QtDirectoryBrowser b(QStringList{pc_});
    for (int id : {1, 2, 8}) b.setColumnHidden(id, false);
    b.setListFilter(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System);
    open(top(b, 0));
    QtDirectoryBrowserItem* dangling = childNamed(top(b, 0), "dangling");
    // Fatal, because the row is read next. It has to be there although its target does not exist.
    ASSERT_NE(dangling, nullptr);
    EXPECT_EQ(dangling->text(0), "dangling -> " + pc_ + "/gone");
    EXPECT_EQ(dangling->text(2), "Verknüpfung");
    EXPECT_EQ(childNamed(top(b, 0), "hidden-folder-link")->text(2), "Verknüpfung");
    EXPECT_EQ(childNamed(top(b, 0), ".hidden-folder")->itemType(), QtDirectoryBrowserItem::DirectoryItem);
    // Hidden follows from the leading dot of the name, for folders as for files.
    EXPECT_EQ(childNamed(top(b, 0), ".hidden-folder")->text(3), "H");
    EXPECT_EQ(childNamed(top(b, 0), "pipe")->itemType(), QtDirectoryBrowserItem::FileItem);
}

TEST_F(BrowserTest, RefreshMergesTheListing) {
    QtDirectoryBrowser b(QStringList{pc_});
    QtDirectoryBrowserItem* start = top(b, 0);
    open(start);
    // These pointers are kept to show that a refresh reuses the rows: the same addresses have to
    // come back afterwards, with the expanded state intact.
    QtDirectoryBrowserItem* data = childNamed(start, "Data");
    open(data);
    QtDirectoryBrowserItem* tracks = childNamed(data, "Tracks");

    put(pc_ + "/neu.gpx");
    // One file appears and one goes, so a single update has to both insert and remove rows.
    QFile::remove(pc_ + "/ro.txt");
    b.triggerFilesystemUpdate();
    EXPECT_EQ(childNames(start), (QStringList{"Data", "dir-link", "file-link", "neu.gpx"}));
    EXPECT_EQ(childNamed(start, "Data"), data);  // kept with its state
    EXPECT_TRUE(data->isExpanded());
    EXPECT_EQ(childNamed(data, "Tracks"), tracks);

    QDir(pc_ + "/Data/Tracks").removeRecursively();
    // Refreshes this folder alone. The Tracks row is gone afterwards, so tracks must not be used
    // any more.
    data->refresh();
    EXPECT_EQ(childNames(data), QStringList{"a.gpx"});
}

TEST_F(BrowserTest, PcTimesComeFromTheListingAndItsRefresh) {
    const QString file = pc_ + "/Data/a.gpx";
    // Sets the times through an open file, which is closed when the lambda ends. An ASSERT in here
    // leaves only the lambda, not the test.
    auto setTimes = [&](const QDateTime& modified, const QDateTime& read) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        ASSERT_TRUE(f.setFileTime(read, QFileDevice::FileAccessTime));
    };
    setTimes(QDateTime(QDate(2021, 7, 1), QTime(10, 30), Qt::UTC),
             QDateTime(QDate(2020, 1, 15), QTime(8, 0), Qt::UTC));
    // As QLocale writes the file info's local times.
    const QLocale system = QLocale::system();
    const QString pattern = system.dateTimeFormat(QLocale::ShortFormat);
    auto expected = [&](const QString& path) {
        const QFileInfo info(path);
        const QDateTime birth = info.birthTime();
        // Not every file system records a creation time; without one the column falls back to the
        // modification time.
        return QStringList{system.toString(birth.isValid() ? birth : info.lastModified(), pattern),
                           system.toString(info.lastModified(), pattern),
                           system.toString(info.lastRead(), pattern)};
    };
    auto shown = [](QtDirectoryBrowserItem* r) { return QStringList{r->text(1), r->text(2), r->text(3)}; };
    QtDirectoryBrowser b(QStringList{pc_});
    // Ids 3, 4 and 5 are the times of creation, modification and last access, and land in the
    // view's columns 1 to 3.
    for (int id : {3, 4, 5}) b.setColumnHidden(id, false);
    open(top(b, 0));
    QtDirectoryBrowserItem* data = childNamed(top(b, 0), "Data");
    // The folder's row shows the times its parent's listing read; opening
    // the folder reads it and may move its access time on.
    const QStringList dataListed = expected(pc_ + "/Data");
    open(data);
    QtDirectoryBrowserItem* row = childNamed(data, "a.gpx");
    EXPECT_EQ(shown(row), expected(file));
    EXPECT_EQ(shown(data), dataListed);
    // The expected texts above come from the file's own info, so this one check ties the shown
    // time to the value that was set, converted from UTC to local time.
    EXPECT_EQ(system.toString(QDateTime(QDate(2021, 7, 1), QTime(10, 30), Qt::UTC).toLocalTime(), pattern),
              row->text(2));

    // A kept row shows the times of the new listing.
    setTimes(QDateTime(QDate(2022, 2, 2), QTime(2, 2), Qt::UTC),
             QDateTime(QDate(2022, 2, 3), QTime(3, 3), Qt::UTC));
    b.triggerFilesystemUpdate();
    // The row is the same object as before, so its new texts come from an update and not from a
    // row built anew.
    EXPECT_EQ(childNamed(data, "a.gpx"), row);
    EXPECT_EQ(shown(row), expected(file));

    // The attribute column shown after the listing asks the file itself.
    b.setColumnHidden(8, false);
    // The map is now {0, 3, 4, 5, 8}, which puts the attributes at position 4.
    EXPECT_EQ(childNamed(top(b, 0), "ro.txt")->text(4), QFileInfo(pc_ + "/ro.txt").isWritable() ? "" : "R");
}

TEST_F(BrowserTest, ColumnsFitTheWidestTextOfALargeFolder) {
    // Many long narrow names and one shorter wide one with a larger size:
    // the widest text is not the longest.
    const QString big = root_ + "/big";
    // The number is padded to three digits, 000 to 299, so these names all have the same length.
    for (int i = 0; i < 300; ++i)
        put(big + QString("/iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii%1.gpx").arg(i, 3, 10, QChar('0')));
    put(big + "/WWWWWWWWWWWWWWWWWWWWWWWWWW.gpx", QByteArray(5000, 'x'));
    QtDirectoryBrowser b(QStringList{big});
    for (int id : {1, 2, 4, 8}) b.setColumnHidden(id, false);
    open(top(b, 0));
    ASSERT_EQ(top(b, 0)->childCount(), 301);
    // The view's own measure of every row (it measures up to 1000 rows).
    const QAbstractItemView& view = b;
    // The header's default width is the lower limit: a column is as wide as its widest text or as
    // that default, whichever is more.
    for (int c = 0; c < b.columnCount(); ++c)
        EXPECT_EQ(b.columnWidth(c), std::max(b.header()->defaultSectionSize(), view.sizeHintForColumn(c)))
            << "column " << c;
    // Makes sure the name column is really wider than the default, since otherwise the comparison
    // would hold without any measuring.
    EXPECT_GT(view.sizeHintForColumn(0), b.header()->defaultSectionSize());
}

// ---------------------------------------------------------------- device rows

TEST(BrowserItems, DeviceTimesFieldByField) {
    // 29 Feb 2020 13:05:42 in 100-ns intervals since 1601 (python datetime).
    EXPECT_EQ(QtDirectoryBrowserRapiItem::fileTimeText(4063663872u, 30797568u), "29.02.2020 13:05");
    EXPECT_EQ(QtDirectoryBrowserRapiItem::fileTimeText(0, 0), "01.01.1601 00:00");
}

TEST_F(BrowserTest, DeviceRootsListTheDevice) {
    connectDevice();
    QtDirectoryBrowser b(QStringList{});
    for (int id : {1, 2, 8}) b.setColumnHidden(id, false);
    QtDirectoryBrowserItemRapiDevice* whole = b.addMobileDeviceItem();
    QtDirectoryBrowserItemRapiDevice* tracks = b.addDeviceItem("\\Storage Card\\Tracks");
    EXPECT_EQ(whole->text(0), "Mobiles Gerät");
    EXPECT_EQ(whole->path(), "\\");
    EXPECT_EQ(whole->text(2), "Gerät");
    EXPECT_EQ(tracks->text(0), "Tracks");
    EXPECT_EQ(tracks->path(), "\\Storage Card\\Tracks");

    open(whole);
    // The root's path already ends in a backslash, so its pattern is "\*" with a single one.
    // Deeper folders get a separator before the star.
    EXPECT_EQ(device_->patterns.last(), "\\*");
    EXPECT_EQ(childNames(whole), (QStringList{"My Documents", "Storage Card", "Windows", "top.txt"}));
    open(tracks);
    EXPECT_EQ(device_->patterns.last(), "\\Storage Card\\Tracks\\*");
    EXPECT_EQ(childNames(tracks), QStringList{"t1.gpx"});
    QtDirectoryBrowserItem* t1 = childNamed(tracks, "t1.gpx");
    // A row's path is built from that of its top row, so the device item started at Tracks still
    // gives the whole device path.
    EXPECT_EQ(t1->path(), "\\Storage Card\\Tracks\\t1.gpx");
    EXPECT_EQ(t1->text(1), "    5  B");
    EXPECT_EQ(t1->text(2), "Datei");

    QtDirectoryBrowserItem* card = childNamed(whole, "Storage Card");
    EXPECT_EQ(card->text(2), "Verzeichnis");
    open(card);
    EXPECT_EQ(childNamed(card, "ro.gpx")->text(3), "R");
    EXPECT_EQ(childNamed(card, "hidden.gpx")->text(3), "H");

    // Storage cards only: folders of other places go, top-level files stay.
    QtDirectoryBrowser cards(QStringList{});
    cards.setDisplayRemovableDrivesOnly(true);
    QtDirectoryBrowserItemRapiDevice* root = cards.addMobileDeviceItem();
    open(root);
    EXPECT_EQ(childNames(root), (QStringList{"Storage Card", "top.txt"}));
}

TEST_F(BrowserTest, DeviceRowsWithoutDeviceAndOnRefresh) {
    // The device is connected but its listing fails. The row must then fall back to collapsed,
    // because expanding it again is what asks the device a second time.
    device_->answers = false;
    connectDevice();
    QtDirectoryBrowser b(QStringList{});
    b.setColumnHidden(4, false);
    QtDirectoryBrowserItemRapiDevice* root = b.addMobileDeviceItem();
    open(root);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_EQ(root->childCount(), 0);
    device_->answers = true;
    open(root);
    EXPECT_TRUE(root->isExpanded());
    QtDirectoryBrowserItem* card = childNamed(root, "Storage Card");
    open(card);
    QtDirectoryBrowserItem* ro = childNamed(card, "ro.gpx");
    ASSERT_NE(ro, nullptr);

    const QString dev = root_ + "/dev/Storage Card";
    // The files are changed on disk without the browser knowing: one goes, one comes, and one gets
    // a new time.
    QFile::remove(dev + "/hidden.gpx");
    put(dev + "/neu.gpx");
    // The file has to be made writable first, or opening it for writing would fail.
    QFile::setPermissions(dev + "/ro.gpx", QFile::ReadOwner | QFile::WriteOwner);
    QFile f(dev + "/ro.gpx");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC);
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    // Closed before the update, so that nothing is written any more when the device lists the
    // file.
    f.close();
    b.triggerFilesystemUpdate();
    EXPECT_EQ(childNames(card), (QStringList{"Tracks", "neu.gpx", "ro.gpx"}));
    // The row is kept as the same object and only takes over the new values.
    EXPECT_EQ(childNamed(card, "ro.gpx"), ro);
    // The time set in UTC is shown unshifted, unlike the PC rows, which show local time.
    EXPECT_EQ(ro->modifiedText(), "04.03.2021 05:06");
    // Id 4 is the only extra column here, so the modification time stands at position 1.
    EXPECT_EQ(ro->text(1), ro->modifiedText());
}
