// The remote-API service on a device double that maps device paths onto a
// temporary folder: nested sessions, storage profiles, the copies with their
// messages, blocks, progress and cancel.
#include "MobileDeviceExport/RapiHelper.h"
#include "app/Prompt.h"
#include "tests/support/RapiFolderDevice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the percentages reported and can play a user who presses Cancel at a chosen report.
class Progress : public RapiProgress {
public:
    void setProgress(int percent) override {
        values.push_back(percent);
        // Counts reports, not percent. Once set, the flag stays, so each later query during the
        // copy sees the cancel.
        if (cancelAt > 0 && int(values.size()) >= cancelAt) canceled = true;
    }
    bool wasCanceled() const override { return canceled; }
    std::vector<int> values;
    int cancelAt = 0;
    bool canceled = false;
};

// dir plays the device's storage and pc the computer's disk. Tests can therefore place and read
// files on the device side directly, without using the service under test.
class RapiTest : public ::testing::Test {
public:
    void SetUp() override {
        Prompt::install(&prompt);
        QDir().mkpath(dir.path() + QStringLiteral("/Storage Card"));
        // The service is one object for the whole program and keeps only what it is given here.
        RapiHelper::instance().setDevice(&device);
    }
    void TearDown() override {
        // The device double is a member of this fixture, so the service must let go of it before
        // it is destroyed.
        RapiHelper::instance().setDevice(nullptr);
        Prompt::install(nullptr);
    }
    // Creates or overwrites the file and returns its full path, ready to be used as a copy source
    // or target.
    QString pcFile(const QString& name, const QByteArray& bytes) {
        const QString path = pc.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        // The marker keeps a missing file apart from one that exists but is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // One "title: text" string per box in the order shown, so both are compared at once.
    QStringList texts() const {
        QStringList out;
        for (const auto& box : prompt.boxes()) out << box.title + QStringLiteral(": ") + box.text;
        return out;
    }

    QTemporaryDir dir, pc;
    // Built from the path of dir, which must therefore be declared before it.
    test::RapiFolderDevice device{dir.path()};
    RecordingPrompt prompt;
    RapiHelper& rapi = RapiHelper::instance();
};

TEST_F(RapiTest, NestedSessionsConnectOnce) {
    {
        RapiSession outer;
        ASSERT_TRUE(outer.isConnected());
        EXPECT_TRUE(rapi.fileExistsOnDevice(QStringLiteral("\\Storage Card")));
        // A folder exists on the device but is not a file; the two queries must differ here.
        EXPECT_FALSE(rapi.isFileOnDevice(QStringLiteral("\\Storage Card")));
        // Only raises the nesting count. The connection belongs to the outermost session and ends
        // with it, as the counts after the block show.
        RapiSession inner;
        EXPECT_EQ(rapi.nesting(), 2);
    }
    EXPECT_EQ(device.connects, 1);
    EXPECT_EQ(device.disconnects, 1);
    EXPECT_EQ(rapi.nesting(), 0);
    // From here the device does not respond. No session is open any more, so the calls below
    // cannot lean on an earlier connection.
    device.answers = false;
    EXPECT_FALSE(rapi.isDeviceConnected());
    EXPECT_FALSE(rapi.createDirectoryOnDevice(QStringLiteral("\\x")));
    RapiSession none;
    EXPECT_FALSE(none.isConnected());
    // Still the one from before: a connection that never came about is not closed.
    EXPECT_EQ(device.disconnects, 1);
}

TEST_F(RapiTest, StorageProfiles) {
    // One folder is stored bare and one with its backslashes; both must come back with a leading
    // and a trailing one. The expected order also differs from the order of insertion here.
    device.profiles.insert(QStringLiteral("SDMemory"), QStringLiteral("Storage Card"));
    device.profiles.insert(QStringLiteral("Other"), QStringLiteral("\\Flash\\"));
    EXPECT_EQ(rapi.listStorageCardFolders(),
              (QStringList{QStringLiteral("\\Flash\\"), QStringLiteral("\\Storage Card\\")}));
    EXPECT_EQ(rapi.getStorageCards(QStringLiteral("SDMemory")), QStringLiteral("\\Storage Card\\"));
    // An unknown profile gives an empty string.
    EXPECT_EQ(rapi.getStorageCards(QStringLiteral("Missing")), QString());
    rapi.setDevice(nullptr);
    EXPECT_TRUE(rapi.listStorageCardFolders().isEmpty());
}

// Folder listings: the fields the flags ask for, inside a connection only,
// records given back once.
TEST_F(RapiTest, FolderListings) {
    const QString card = dir.path() + QStringLiteral("/Storage Card");
    QDir().mkpath(card + QStringLiteral("/Tracks"));
    const QString file = pcFile(QStringLiteral("a.gpx"), QByteArray(1234, 'x'));
    ASSERT_TRUE(QFile::copy(file, card + QStringLiteral("/route.gpx")));
    QFile written(card + QStringLiteral("/route.gpx"));
    // The file has to be open for its time to be set. A fixed time makes the value further down
    // predictable.
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    ASSERT_TRUE(written.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                                    QFileDevice::FileModificationTime));
    written.close();
    const std::u16string all = u"\\Storage Card\\*";
    // Deliberately filled with rubbish: a call that fails must reset both the count and the
    // pointer, so that the caller never reads or frees a stale record.
    quint32 count = 7;
    CE_FIND_DATA* data = reinterpret_cast<CE_FIND_DATA*>(&count);
    EXPECT_FALSE(rapi.findAllFiles(all.c_str(), 0x00AF, &count, &data));  // no connection open
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(data, nullptr);

    // Stays open to the end of the test, since listings work only within a connection.
    RapiSession session;
    ASSERT_TRUE(session.isConnected());
    ASSERT_TRUE(rapi.findAllFiles(all.c_str(), 0x00AF, &count, &data));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(QString::fromUtf16(data[0].cFileName), QStringLiteral("Tracks"));
    EXPECT_TRUE(data[0].dwFileAttributes & RapiDevice::Directory);
    EXPECT_EQ(QString::fromUtf16(data[1].cFileName), QStringLiteral("route.gpx"));
    EXPECT_FALSE(data[1].dwFileAttributes & RapiDevice::Directory);
    EXPECT_EQ(data[1].nFileSizeLow, 1234u);
    // 2020-01-01 00:00 UTC: (1577836800 + 11644473600) s in 100-ns steps.
    const quint64 ticks = 132223104000000000ull;
    // The record holds the 64-bit time as two halves of 32 bits.
    EXPECT_EQ(data[1].ftLastWriteTime.dwLowDateTime, quint32(ticks));
    EXPECT_EQ(data[1].ftLastWriteTime.dwHighDateTime, quint32(ticks >> 32));
    EXPECT_EQ(rapi.freeBuffer(data), RapiHelper::S_Ok);
    // Only the pointer's value is looked at, as the records are gone. The service has to know
    // which buffers it handed out: a second return and a foreign address both fail, while null is
    // accepted.
    EXPECT_EQ(rapi.freeBuffer(data), RapiHelper::E_Fail);  // given back already
    EXPECT_EQ(rapi.freeBuffer(&count), RapiHelper::E_Fail);
    EXPECT_EQ(rapi.freeBuffer(nullptr), RapiHelper::S_Ok);

    // With 0x4000 added to the flags only folders are listed, so route.gpx drops out.
    ASSERT_TRUE(rapi.findAllFiles(all.c_str(), 0x40AF, &count, &data));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(QString::fromUtf16(data[0].cFileName), QStringLiteral("Tracks"));
    rapi.freeBuffer(data);
    // The same on the device's root, whose pattern has no folder name before the star.
    ASSERT_TRUE(rapi.findAllFiles(u"\\*", 0x40AF, &count, &data));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(QString::fromUtf16(data[0].cFileName), QStringLiteral("Storage Card"));
    rapi.freeBuffer(data);

    EXPECT_FALSE(rapi.findAllFiles(u"\\Missing\\*", 0x00AF, &count, &data));
    // Patterns of 259 UTF-16 units at most: "\Storage Card\" + name + "\*".
    for (int units : {259, 260}) {
        // "\Storage Card\" has 14 units and "\*" has 2, so names of 243 and 244 letters give
        // patterns of 259 and 260. With its closing zero the shorter one just fills the 260 units
        // of a Windows path.
        const QString name(units - 16, QLatin1Char('a'));
        // The folder really exists in both rounds, so a refusal can only come from the length.
        ASSERT_TRUE(QDir().mkpath(card + QLatin1Char('/') + name));
        const QString pattern = QStringLiteral("\\Storage Card\\") + name + QStringLiteral("\\*");
        ASSERT_EQ(pattern.size(), units);
        EXPECT_EQ(
            rapi.findAllFiles(reinterpret_cast<const char16_t*>(pattern.utf16()), 0x00AF, &count, &data),
            units == 259);
        // After the refused pattern the pointer is null, which freeBuffer() takes without
        // complaint.
        rapi.freeBuffer(data);
    }
}

TEST_F(RapiTest, CopyToDeviceInBlocksWithProgress) {
    // Three full blocks and a short one, so the last, partly filled block is tested too.
    QByteArray bytes(3 * RapiHelper::BlockSize + 100, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31);
    const QString source = pcFile(QStringLiteral("a.gpx"), bytes);
    Progress progress;
    // The missing folder is made on the device.
    ASSERT_TRUE(
        rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\Tracks\\a.gpx"), &progress, false, true));
    EXPECT_EQ(read(dir.path() + QStringLiteral("/Storage Card/Tracks/a.gpx")), bytes);
    // One report per block, rounded down. Three blocks are not yet the whole file and give 99; the
    // last 100 bytes bring it to 100.
    EXPECT_EQ(progress.values, (std::vector<int>{33, 66, 99, 100}));
    EXPECT_TRUE(prompt.boxes().isEmpty());

    // Copying back: asked before the PC file is replaced.
    const QString back = pcFile(QStringLiteral("back.gpx"), "old");
    prompt.answer(QMessageBox::No);
    // Answering No counts as a failed copy, and the old content stays.
    EXPECT_FALSE(
        rapi.copyFromDevice(QStringLiteral("\\Storage Card\\Tracks\\a.gpx"), back, nullptr, false, true));
    EXPECT_EQ(read(back), QByteArray("old"));
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(
        rapi.copyFromDevice(QStringLiteral("\\Storage Card\\Tracks\\a.gpx"), back, nullptr, false, true));
    EXPECT_EQ(read(back), bytes);
    // Each of the two attempts asked once.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Achtung: Vorhandene Datei überschreiben?"),
                                    QStringLiteral("Achtung: Vorhandene Datei überschreiben?")}));
}

TEST_F(RapiTest, CancelRemovesThePartialFile) {
    const QString source = pcFile(QStringLiteral("big.bin"), QByteArray(5 * RapiHelper::BlockSize, 'x'));
    Progress toDevice;
    // Stops at the second report of a file of five blocks, when part of it has already been
    // written.
    toDevice.cancelAt = 2;
    EXPECT_FALSE(
        rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\big.bin"), &toDevice, false, true));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Storage Card/big.bin")));

    pcFile(QStringLiteral("dev.bin"), {});
    // Placed on the device directly, so this half does not depend on copyToDevice().
    QFile::copy(source, dir.path() + QStringLiteral("/Storage Card/dev.bin"));
    Progress fromDevice;
    fromDevice.cancelAt = 2;
    // Does not exist yet, so no overwrite question comes up and the partial file is the only thing
    // to remove.
    const QString target = pc.path() + QStringLiteral("/new.bin");
    EXPECT_FALSE(
        rapi.copyFromDevice(QStringLiteral("\\Storage Card\\dev.bin"), target, &fromDevice, false, true));
    EXPECT_FALSE(QFile::exists(target));
    // A cancel is the user's own choice and brings no message.
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(RapiTest, CopyMessages) {
    const QString source = pcFile(QStringLiteral("s.gpx"), "data");
    QFile::copy(source, dir.path() + QStringLiteral("/Storage Card/ro.gpx"));
    // Marked by its device path in the double, while the PC file below gets real file permissions.
    device.readOnly << QStringLiteral("\\Storage Card\\ro.gpx");
    QFile::copy(source, pc.path() + QStringLiteral("/ro.gpx"));
    QFile::setPermissions(pc.path() + QStringLiteral("/ro.gpx"), QFile::ReadOwner);
    QDir().mkpath(dir.path() + QStringLiteral("/Storage Card/folder"));
    // A file where a folder is needed: the folder cannot be made.
    pcFile(QStringLiteral("../blocker"), {});
    // Serves twice: as the file that blocks a folder, and as a sound source for the copies to the
    // PC that fail at their target.
    QFile::copy(source, dir.path() + QStringLiteral("/Storage Card/plain"));

    const QString readOnly = QStringLiteral(
        "Die Datei ist schon vorhanden und schreibgeschützt. Daher kann diese "
        "nicht überschrieben werden. Der Vorgang wird abgebrochen.");
    // The copy is kept as a function so that it runs in the loop, after the boxes have been
    // cleared, and not while the table is built.
    struct Case {
        const char* what;
        std::function<bool()> copy;
        QString expected;
    };
    const Case cases[] = {
        {"source is a folder",
         [&] {
             return rapi.copyToDevice(pc.path(), QStringLiteral("\\Storage Card\\x"), nullptr, false, true);
         },
         QStringLiteral("Achtung: Der Quelldateiparameter ist keine Datei! Bitte übergeben Sie eine Datei.")},
        {"folder cannot be made",
         [&] {
             return rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\plain\\sub\\x.gpx"), nullptr,
                                      false, true);
         },
         QStringLiteral(
             "Fehler: Das folgende Verzeichnis konnte nicht auf dem mobilen Gerät gefunden bzw. erstellt "
             "werden: \\Storage Card\\plain\\sub Die Datei konnte nicht übertragen werden.")},
        {"read-only on the device",
         [&] {
             return rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\ro.gpx"), nullptr, false, true);
         },
         QStringLiteral("Achtung: ") + readOnly},
        {"cannot be created",
         [&] {
             return rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\folder"), nullptr, false,
                                      false);
         },
         QStringLiteral("Achtung: Die Datei kann nicht erstellt werden!")},
        {"missing on the device",
         [&] {
             return rapi.copyFromDevice(QStringLiteral("\\Storage Card\\none"), pc.path() + "/n", nullptr,
                                        false, true);
         },
         QStringLiteral("Achtung: Die Quelldatei konnte nicht auf dem mobilen Gerät gelesen werden!")},
        {"folder on the device",
         [&] {
             return rapi.copyFromDevice(QStringLiteral("\\Storage Card\\folder"), pc.path() + "/n", nullptr,
                                        false, true);
         },
         QStringLiteral("Achtung: Der angegebene Quellpfad zeigt auf keine Datei!")},
        {"read-only on the PC",
         [&] {
             return rapi.copyFromDevice(QStringLiteral("\\Storage Card\\plain"), pc.path() + "/ro.gpx",
                                        nullptr, false, true);
         },
         QStringLiteral("Achtung: ") + readOnly},
        {"PC file cannot be written",
         [&] {
             return rapi.copyFromDevice(QStringLiteral("\\Storage Card\\plain"), pc.path() + "/no/such/x",
                                        nullptr, false, true);
         },
         QStringLiteral("Achtung: Die Datei ") + pc.path() +
             QStringLiteral("/no/such/x kann nicht geschrieben werden!")},
    };
    // A superuser may write read-only files: that case then has nothing to show.
    const bool pcReadOnly = !QFileInfo(pc.path() + QStringLiteral("/ro.gpx")).isWritable();
    for (const Case& c : cases) {
        if (!pcReadOnly && c.what == std::string("read-only on the PC")) continue;
        prompt.clear();
        EXPECT_FALSE(c.copy()) << c.what;
        // Joined with "|", so a second box would also break the comparison, not only a wrong text.
        EXPECT_EQ(texts().join(QLatin1Char('|')).toStdString(), c.expected.toStdString()) << c.what;
    }
    // Quiet copies say nothing; without a device nothing is said either.
    prompt.clear();
    // The same mistake as in the first case, a folder as source, but with the quiet argument set.
    EXPECT_FALSE(rapi.copyToDevice(pc.path(), QStringLiteral("\\x"), nullptr, true, true));
    rapi.setDevice(nullptr);
    EXPECT_FALSE(rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\y"), nullptr, false, true));
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

// Progress events run during a copy; a copy started from them is refused.
TEST_F(RapiTest, ASecondCopyWhileOneRunsIsRefused) {
    const QString source = pcFile(QStringLiteral("s.bin"), QByteArray(2 * RapiHelper::BlockSize, 'y'));
    class Reentrant : public RapiProgress {
    public:
        std::function<void()> during;
        // The callback is taken out before it is called. It therefore runs at the first report
        // only, and a report raised from within it would find nothing to start.
        void setProgress(int) override {
            if (during) std::exchange(during, nullptr)();
        }
        bool wasCanceled() const override { return false; }
    } progress;
    // Starts as true so that only a call that really ran and was refused can make it false.
    bool second = true;
    progress.during = [&] {
        second =
            rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\second.bin"), nullptr, false, true);
    };
    // The refused copy must not disturb the one in progress, which still ends well.
    EXPECT_TRUE(
        rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\first.bin"), &progress, false, true));
    EXPECT_FALSE(second);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Storage Card/second.bin")));
    // Afterwards copies run again.
    EXPECT_TRUE(
        rapi.copyToDevice(source, QStringLiteral("\\Storage Card\\second.bin"), nullptr, false, true));
}

}  // namespace
