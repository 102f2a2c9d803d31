// Project containers: packing the selected objects with their pictures and
// linked files, unpacking into another folder, containers of older versions,
// and hostile containers that must not write outside their folder.
#include "gui/ObjectManager/ProjectContainer.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/BlobFile.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace pc = projectcontainer;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixture for the container tests. Objects live in the global object manager, their pictures and
// linked files under dir_. A typical test creates objects through the helpers, packs
// gom()->selectedObjects(), unpacks the result elsewhere and compares files and references. The
// product has its own directory, so listings of dir_ show only what a test or the container code
// put there.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        geotest::useDemoArea();
        product_ = geotest::makeCurrentTestProduct(QString::fromStdString(productDir_.path()));
        // The object manager is shared by the whole test process. Objects left by an earlier test
        // would otherwise appear in selectedObjects() and change the number of packed entries.
        gom()->clear();
        ProjectManager::instance()->newProject(QStringLiteral("Tour"));
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed. The current product is
        // therefore reset while product_ still exists, and the global pointer never refers to a
        // deleted product.
        gom()->clear();
        Product::setCurrent(nullptr);
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }

    // Creates the parent folders and returns the path exactly as joined, without resolving it. A
    // failed open is recorded with EXPECT because ASSERT macros need a function returning void.
    // The file is closed when f goes out of scope, so callers can read it straight away.
    QString file(const QString& relative, const QByteArray& bytes)
    {
        const QString path = QString::fromStdString(dir_.path()) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Writes a real JPEG of one colour. Different colours give files with different bytes, which
    // lets a test tell two pictures of the same file name apart after unpacking.
    QString picture(const QString& relative, Qt::GlobalColor colour)
    {
        const QString path = QString::fromStdString(dir_.path()) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path, "JPG"));
        return path;
    }
    // Puts the picture into slot 0, the slot the tests read back with picFileName(0, nullptr). The
    // point is selected here because the packers are fed from selectedObjects(). The returned
    // pointer is for inspection only: it must not be used after gom()->clear().
    POI* picturePoint(const QString& name, const QString& pic)
    {
        auto* p = new POI(0, 0);
        EXPECT_TRUE(p->setPicFileName(0, pic));
        gom()->addObjectNamed(p, name);
        p->setSelected(true);
        return p;
    }
    // The line gets no points, since only its link matters for packing. The link is stored as
    // given, so a test can pass a web address or an unusual spelling of a path.
    Path* linkedLine(const QString& name, const QString& link)
    {
        auto* line = new Path();
        line->setLink(link);
        gom()->addObjectNamed(line, name);
        line->setSelected(true);
        return line;
    }
    QString root() const { return QString::fromStdString(dir_.path()); }

    // Members are destroyed in reverse order, so product_ goes before the two temporary
    // directories. Keep it declared last.
    test::TempDir dir_, productDir_;
    std::unique_ptr<Product> product_;
};

// A missing file and an empty one both give an empty array. Comparing with non-empty expected
// bytes therefore also proves that the file exists.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A container written entry by entry as an older version or an attacker would.
void writeContainer(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries,
                    const QByteArray& names)
{
    // The name list is a separate parameter, so it can disagree with the entries really stored. A
    // failing ASSERT in here leaves only this helper; the calling test goes on.
    BlobFile blob;
    ASSERT_TRUE(blob.open(QFile::encodeName(path).constData(), 1, 2));
    for (const auto& [name, data] : entries)
        ASSERT_TRUE(blob.writeEntry(name.constData(), data.constData(), data.size(), false, true));
    // The terminating zero is part of the stored entry: the list "t.vxt" is written as 6 bytes,
    // not 5.
    QByteArray list = names + '\0';
    ASSERT_TRUE(blob.writeEntry("///names.txt", list.constData(), list.size(), false, true));
    ASSERT_TRUE(blob.close());
}

}  // namespace

TEST(ContainerNames, SuffixDataFolderAndProjectEntry)
{
    EXPECT_EQ(pc::ensureSuffix("/a/Tour"), "/a/Tour.vxz");
    // The suffix is recognised in capitals too and kept as typed, so no second one is appended.
    EXPECT_EQ(pc::ensureSuffix("/a/Tour.VXZ"), "/a/Tour.VXZ");
    EXPECT_EQ(pc::dataFolderName("/a/Tour.VXZ"), "Tour.VXZ.data");
    // Only the last letter of the suffix is exchanged and the others keep their case: "VXZ"
    // becomes "VXt", "vxz" becomes "vxt".
    EXPECT_EQ(pc::projectEntryName("/a/Tour.VXZ"), "Tour.VXt");
    EXPECT_EQ(pc::projectEntryName("/a/Tour.vxz"), "Tour.vxt");
    // Covers the empty name, absolute paths, "." and ".." as a path segment, an empty segment
    // between two slashes, backslashes and a colon.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "./a", "a\\b", "C:x", "a/."})
        EXPECT_FALSE(pc::isSafeEntryName(bad)) << bad;
    // Dots are refused only when they make up a whole segment. "..a" and "b..", which merely
    // contain two dots, are ordinary names.
    for (const char* good : {"Tour.vxt", "Tour.vxz.data/Foto1.jpg", "..a", "a..b/c"})
        EXPECT_TRUE(pc::isSafeEntryName(good)) << good;
}

TEST_F(ContainerTest, PackedAndUnpackedElsewhereWithRenamedAndSharedFiles)
{
    // Both pictures are called Foto.jpg but lie in different folders. The data folder is flat, so
    // the second one has to be packed under another name, Foto1.jpg.
    const QString fotoA = picture("a/Foto.jpg", Qt::red);
    const QString fotoB = picture("b/Foto.jpg", Qt::blue);
    const QString notes = file("docs/Notizen.txt", "Höhenmeter: 1200\n");
    POI* p1 = picturePoint("Gipfel", fotoA);
    POI* p2 = picturePoint("Hütte", fotoB);
    Path* l1 = linkedLine("Weg", notes);
    Path* l2 = linkedLine("Weg 2", root() + "/docs/../docs/Notizen.txt");  // the same file
    Path* web = linkedLine("Netz", "https://example.org/tour");
    // A file below .ssh must stay out of the container even though its object is selected. Its
    // link is left as it was, as the checks below show.
    Path* hidden = linkedLine("Versteckt", file(".ssh/id_rsa", "secret"));
    auto* textPoint = new POI(1, 1);  // no picture: its link travels
    textPoint->setLink(file("c/Plan.pdf", "%PDF-1.4"));
    gom()->addObjectNamed(textPoint, "Text");
    textPoint->setSelected(true);

    const QString container = root() + "/out/Tour.vxz";
    QDir().mkpath(root() + "/out");
    {
        // The block sets the packer's lifetime. While it lives, the objects carry the packed
        // names, so the project text must be produced inside the block; saved after it, the text
        // would name the original files again.
        pc::Packer packer(container);
        packer.collect(gom()->selectedObjects());
        // Seven objects are selected but four files travel: two pictures, the notes shared by two
        // lines, and the plan. The web address and the .ssh file add no entry.
        ASSERT_EQ(packer.entries().size(), 4u);
        EXPECT_EQ(packer.entries()[0].packedName, "Tour.vxz.data/Foto.jpg");
        EXPECT_EQ(packer.entries()[1].packedName, "Tour.vxz.data/Foto1.jpg");
        EXPECT_EQ(packer.entries()[2].packedName, "Tour.vxz.data/Notizen.txt");
        EXPECT_EQ(packer.entries()[3].packedName, "Tour.vxz.data/Plan.pdf");
        EXPECT_EQ(p2->picFileName(0, nullptr), "*relative*Tour.vxz.data/Foto1.jpg");
        // This line spells the path through "docs/../docs", yet it gets the same packed name as
        // the first one. Files are matched by what the path leads to, not by its text.
        EXPECT_EQ(l2->link(), "*relative*Tour.vxz.data/Notizen.txt");
        EXPECT_EQ(web->link(), "https://example.org/tour");
        EXPECT_EQ(hidden->link(), root() + "/.ssh/id_rsa");
        // The project text goes in as Latin-1 bytes under a UTF-8 declaration. The check for
        // "Hütte" further down requires real UTF-8 in the unpacked file, so the bytes have to be
        // converted on the way.
        const QByteArray text = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n") +
                                ProjectManager::instance()->saveToString().toLatin1();
        ASSERT_EQ(packer.write(text), pc::Packer::Written);
    }
    // Every reference is back once the packer is done.
    EXPECT_EQ(p1->picFileName(0, nullptr), fotoA);
    EXPECT_EQ(p2->picFileName(0, nullptr), fotoB);
    EXPECT_EQ(l1->link(), notes);
    // The restored link is the original text, including the detour, and not the resolved path used
    // for matching.
    EXPECT_EQ(l2->link(), root() + "/docs/../docs/Notizen.txt");
    EXPECT_EQ(QDir(root() + "/out").entryList(QDir::Files), QStringList{"Tour.vxz"});  // no temporary left

    // Unpacked in another folder (the container moved there).
    QDir().mkpath(root() + "/empfang");
    ASSERT_TRUE(QFile::copy(container, root() + "/empfang/Tour.vxz"));
    RecordingPrompt prompt;
    const pc::UnpackResult r = pc::unpack(root() + "/empfang/Tour.vxz", root() + "/empfang", nullptr);
    ASSERT_EQ(r.result, pc::Unpacked::Done);
    EXPECT_EQ(r.projectFile, root() + "/empfang/Tour.vxt");
    // None of the target files existed, so unpacking had no reason to ask anything.
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // Foto1.jpg must hold the blue picture. Had the two files been swapped while renaming, the
    // names would still look right and only the bytes would differ.
    EXPECT_EQ(read(root() + "/empfang/Tour.vxz.data/Foto1.jpg"), read(fotoB));
    EXPECT_EQ(read(root() + "/empfang/Tour.vxz.data/Notizen.txt"), read(notes));
    EXPECT_FALSE(QFileInfo::exists(root() + "/empfang/Tour.vxz.data/id_rsa"));
    const QString project = QString::fromUtf8(read(r.projectFile));
    SCOPED_TRACE(project.left(600).toStdString());
    EXPECT_TRUE(project.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Root FileFormat=\"VX3D-Project-File\""));
    EXPECT_TRUE(project.contains("*relative*Tour.vxz.data/Foto1.jpg"));
    EXPECT_TRUE(project.contains(QStringLiteral("Hütte")));  // UTF-8 under the UTF-8 declaration
    EXPECT_TRUE(project.contains("https://example.org/tour"));

    // Opened there, the picture points show the unpacked pictures.
    gom()->clear();
    // The manager was emptied first, so the point found below can only come from the unpacked
    // project.
    ASSERT_TRUE(ProjectManager::instance()->openProject(r.projectFile));
    auto* opened = dynamic_cast<POI*>(gom()->findObjectByName(QStringLiteral("Hütte")));
    ASSERT_NE(opened, nullptr);
    // Canonical paths are compared because the two sides may spell the same file differently, for
    // example when the temporary directory is reached through a symbolic link.
    EXPECT_EQ(QFileInfo(opened->picFileName(0, nullptr)).canonicalFilePath(),
              QFileInfo(root() + "/empfang/Tour.vxz.data/Foto1.jpg").canonicalFilePath());
}

TEST_F(ContainerTest, FileSizeLimitAndReplacingAnExistingContainer)
{
    // Sparse files at and just above the limit.
    const QString atLimit = file("gross/genau.bin", "");
    const QString above = file("gross/zuviel.bin", "");
    ASSERT_TRUE(QFile::resize(atLimit, pc::MaxFileSize));
    ASSERT_TRUE(QFile::resize(above, pc::MaxFileSize + 1));
    linkedLine("A", atLimit);
    linkedLine("B", above);
    linkedLine("C", file("gross/leer.bin", ""));
    {
        pc::Packer packer(root() + "/x.vxz");
        packer.collect(gom()->selectedObjects());
        // Of three linked files only one is packed. The limit is inclusive: MaxFileSize bytes pass
        // and one byte more does not. The empty file is left out as well.
        ASSERT_EQ(packer.entries().size(), 1u);
        EXPECT_EQ(packer.entries()[0].sourcePath, QFileInfo(atLimit).canonicalFilePath());
    }
    // The packer's block has ended by now. It must end before the objects are deleted, because the
    // packer puts their references back when it is done. Clearing also leaves "D" as the only
    // selected object below.
    gom()->clear();

    // An existing file of the chosen name is replaced as a whole.
    const QString target = file("alt.vxz", "old contents");
    linkedLine("D", file("d.txt", "dddd"));
    pc::Packer packer(target);
    packer.collect(gom()->selectedObjects());
    ASSERT_EQ(packer.write("<VX3D-Project-File/>"), pc::Packer::Written);
    BlobFile blob;
    ASSERT_TRUE(blob.open(QFile::encodeName(target).constData(), 0, 0));
    // Entry names follow the container's own name: alt.vxz holds the project as alt.vxt and its
    // files below alt.vxz.data.
    EXPECT_TRUE(blob.findEntry("alt.vxt"));
    EXPECT_TRUE(blob.findEntry("alt.vxz.data/d.txt"));
    EXPECT_EQ(pc::Packer(target).write("short"), pc::Packer::CannotCreate);  // under 10 characters
}

TEST_F(ContainerTest, OldLatin1ContainerOpensAndExistingFilesNeedAYes)
{
    const QString c = root() + "/alt.vxz";
    // The declaration claims UTF-8, but the ö is the single byte 0xF6, which is not valid UTF-8
    // before an "h". The unpacked file must contain the two-byte UTF-8 form.
    const QByteArray latin1Project = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<P name=\"H") +
                                     char(0xF6) + "he\"/>";
    const QByteArray latin1Name = QByteArray("alt.vxz.data/B") + char(0xE4) + "ume.jpg";
    // The name bytes must be the same in the list and in the entry, since the list is what leads
    // to the entry. On disk the single byte 0xE4 has to come out as the ä of Bäume.jpg.
    writeContainer(c, {{"alt.vxt", latin1Project}, {latin1Name, "JPEGDATA"}}, "alt.vxt|" + latin1Name);
    RecordingPrompt prompt;
    pc::UnpackResult r = pc::unpack(c, root(), nullptr);
    ASSERT_EQ(r.result, pc::Unpacked::Done);
    EXPECT_EQ(read(r.projectFile).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<P name=\"Höhe\"/>"));
    EXPECT_EQ(read(root() + QString::fromUtf8("/alt.vxz.data/Bäume.jpg")), "JPEGDATA");

    // Unpacking again: the files exist. No keeps them, Yes replaces them.
    file("alt.vxt", "edited");
    prompt.answer(QMessageBox::No);
    EXPECT_EQ(pc::unpack(c, root(), nullptr).result, pc::Unpacked::Cancelled);
    EXPECT_EQ(read(root() + "/alt.vxt"), "edited");
    // The recorder was never cleared, so one box in total shows two things: the first unpacking
    // asked nothing, and the second asked once although two files already existed.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_TRUE(prompt.boxes()[0].text.contains("alt.vxt"));
    prompt.answer(QMessageBox::Yes);
    EXPECT_EQ(pc::unpack(c, root(), nullptr).result, pc::Unpacked::Done);
    EXPECT_NE(read(root() + "/alt.vxt"), "edited");
}

TEST_F(ContainerTest, HostileContainersWriteNothingOutside)
{
    struct Case {
        const char* what;
        QByteArray names;
        pc::Unpacked expected;
    };
    const QByteArray p = "<?xml version=\"1.0\" ?><VX3D-Project-File/>";
    // Each row gives the text of the name list and the expected result. "|||" splits into empty
    // pieces only, so it names no project at all. "fehlt.vxt" is a well-formed name whose entry
    // the loop below leaves out.
    const Case cases[] = {
        {"parent folder", "t.vxt|t.vxz.data/../../boese.txt", pc::Unpacked::UnsafeNames},
        {"absolute project", "/tmp/boese.vxt", pc::Unpacked::UnsafeNames},
        {"project in a folder", "sub/t.vxt", pc::Unpacked::UnsafeNames},
        {"backslash", "t.vxt|t.vxz.data\\..\\..\\boese.txt", pc::Unpacked::UnsafeNames},
        {"drive letter", "C:t.vxt", pc::Unpacked::UnsafeNames},
        {"outside the data folder", "t.vxt|andere/boese.txt", pc::Unpacked::UnsafeNames},
        {"nested deeper", "t.vxt|t.vxz.data/a/boese.txt", pc::Unpacked::UnsafeNames},
        {"no names", "|||", pc::Unpacked::NotAContainer},
        {"project entry missing", "fehlt.vxt", pc::Unpacked::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh directory with the target folder one level down. For the first
        // case, ziel/t.vxz.data/../../boese.txt would land directly in box, where the second
        // listing would show it.
        test::TempDir box;
        const QString folder = QString::fromStdString(box.path()) + "/ziel";
        QDir().mkpath(folder);
        const QString path = folder + "/t.vxz";
        std::vector<std::pair<QByteArray, QByteArray>> entries{{"t.vxt", p}};
        // Each listed name also gets a real entry, so a refusal is due to the name and not to
        // missing data. The exceptions are t.vxt, which is already stored, and fehlt.vxt, whose
        // absence is the point of its case.
        for (const QByteArray& n : c.names.split('|'))
            if (!n.isEmpty() && n != "t.vxt" && n != "fehlt.vxt") entries.push_back({n, "boese"});
        writeContainer(path, entries, c.names);
        const pc::UnpackResult r = pc::unpack(path, folder, nullptr);
        EXPECT_EQ(r.result, c.expected);
        // Only the container itself is there; nothing was written anywhere.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"t.vxz"});
        EXPECT_EQ(QDir(QString::fromStdString(box.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"ziel"});
    }

    // A name list beyond 1 MB, and a data folder that is a symbolic link.
    const QString big = root() + "/gross.vxz";
    // The prefix "gross.vxt|" has 10 bytes and the helper adds a terminating zero, so the stored
    // list is 11 bytes longer than MaxNameListSize.
    writeContainer(big, {{"gross.vxt", p}}, "gross.vxt|" + QByteArray(pc::MaxNameListSize, 'x'));
    EXPECT_EQ(pc::unpack(big, root(), nullptr).result, pc::Unpacked::Damaged);
    const QString linked = root() + "/l.vxz";
    writeContainer(linked, {{"l.vxt", p}, {"l.vxz.data/x.txt", "x"}}, "l.vxt|l.vxz.data/x.txt");
    QDir().mkpath(root() + "/woanders");
    ASSERT_TRUE(QFile::link(root() + "/woanders", root() + "/l.vxz.data"));
    // Both names in this container are well formed. The refusal comes from the data folder itself,
    // which is a link leading to woanders.
    EXPECT_EQ(pc::unpack(linked, root(), nullptr).result, pc::Unpacked::UnsafeNames);
    EXPECT_TRUE(QDir(root() + "/woanders").isEmpty());
    // The project file would lie outside the linked folder, yet it is missing too: the link is
    // noticed before the first file is written.
    EXPECT_FALSE(QFileInfo::exists(root() + "/l.vxt"));
}

// Each entry within its own cap, together far more than a container of that
// size holds (filler compressed a thousandfold); and a drive without room:
// refused before anything is written.
TEST_F(ContainerTest, TotalSizeAndFreeSpaceAreCheckedBeforeWriting)
{
    const QByteArray p = "<?xml version=\"1.0\" ?><VX3D-Project-File/>";
    // Builds matching entries and name list: the project first, then f0.bin, f1.bin and so on,
    // each with size zero bytes. The zeros compress very well, which keeps the container small
    // compared with its contents.
    auto entriesOf = [&](const char* container, int count, int size) {
        std::vector<std::pair<QByteArray, QByteArray>> entries{{QByteArray(container) + ".vxt", p}};
        QByteArray names = QByteArray(container) + ".vxt";
        for (int i = 0; i < count; ++i) {
            const QByteArray name = QByteArray(container) + ".vxz.data/f" + QByteArray::number(i) + ".bin";
            entries.push_back({name, QByteArray(size, '\0')});
            names += '|' + name;
        }
        return std::make_pair(entries, names);
    };
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    auto written = [&](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };

    test::TempDir bombBox;
    const QString bombFolder = QString::fromStdString(bombBox.path());
    // 30 files of 4 MiB make 120 MiB unpacked.
    const auto [bombEntries, bombNames] = entriesOf("bombe", 30, 4 << 20);
    writeContainer(bombFolder + "/bombe.vxz", bombEntries, bombNames);
    // Makes sure the test checks the sum. A container of at least 3814 bytes satisfies this for a
    // single 4 MiB entry, so the refusal below has to come from all 30 entries together.
    ASSERT_LE(qint64(4) << 20, QFileInfo(bombFolder + "/bombe.vxz").size() * 1100)
        << "each entry passes alone";
    EXPECT_EQ(pc::unpack(bombFolder + "/bombe.vxz", bombFolder, nullptr).result, pc::Unpacked::Damaged);
    EXPECT_EQ(written(bombFolder), QStringList{"bombe.vxz"});

    // Ordinary contents of the same size: 20 files of 64 KiB each.
    static qint64 freeBytes = 0;
    pc::setFreeSpaceProbe([](const QString&) { return freeBytes; });
    test::TempDir box;
    const QString folder = QString::fromStdString(box.path());
    const auto [entries, names] = entriesOf("voll", 20, 64 << 10);
    writeContainer(folder + "/voll.vxz", entries, names);
    // This is 1,310,720 bytes, exactly the size of the 20 files. Nothing is left for the project
    // file, so the space must not be considered enough.
    freeBytes = 20 * (64 << 10);
    EXPECT_EQ(pc::unpack(folder + "/voll.vxz", folder, nullptr).result, pc::Unpacked::NoSpace);
    EXPECT_EQ(written(folder), QStringList{"voll.vxz"});
    freeBytes = qint64(1) << 30;
    // The same container succeeds with 1 GiB reported free, so the refusal before was due to space
    // alone.
    EXPECT_EQ(pc::unpack(folder + "/voll.vxz", folder, nullptr).result, pc::Unpacked::Done);
    // The probe outlives this test. Without the reset, later tests would go on working with the
    // invented number.
    pc::setFreeSpaceProbe(nullptr);
    EXPECT_EQ(QDir(folder + "/voll.vxz.data").entryList(QDir::Files).size(), 20);
}

TEST_F(ContainerTest, PackCommandAsksAndKeepsTheProjectAsItWas)
{
    test::TempHome home;
    RecordingPrompt prompt;
    pc::packContainer(nullptr, {});
    // With nothing selected the command shows one message and stops; no file dialog follows.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Keine Objekte für den Export ausgewählt.");

    const QString foto = picture("p/Foto.jpg", Qt::green);
    POI* p = picturePoint("Bild", foto);
    prompt.clear();
    // The name is given without a suffix; the command itself has to arrive at Paket.vxz.
    prompt.answerFiles({root() + "/Paket"});
    prompt.answer(QMessageBox::No);  // the list of files that would leave
    pc::packContainer(nullptr, gom()->selectedObjects());
    // The order matters: first the choice of the file, then the list of files to be packed.
    // Answering No to the list leaves neither a container nor a changed picture reference.
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::SaveFileBox);
    EXPECT_TRUE(prompt.boxes()[1].text.contains(QFileInfo(foto).canonicalFilePath()));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Paket.vxz"));
    EXPECT_EQ(p->picFileName(0, nullptr), foto);

    prompt.clear();
    prompt.answerFiles({root() + "/Paket"});
    prompt.answer(QMessageBox::Yes);
    pc::packContainer(nullptr, gom()->selectedObjects());
    EXPECT_TRUE(QFileInfo(root() + "/Paket.vxz").isFile());
    EXPECT_EQ(p->picFileName(0, nullptr), foto);

    // Unpacked through the command and opened.
    QDir().mkpath(root() + "/neu");
    ASSERT_TRUE(QFile::copy(root() + "/Paket.vxz", root() + "/neu/Paket.vxz"));
    prompt.clear();
    prompt.answerFiles({root() + "/neu/Paket.vxz"});
    prompt.answer(QMessageBox::Yes);
    QString opened;
    // The command does not have to open the project here: it hands the path of the unpacked
    // project to the callback, which merely records it.
    EXPECT_TRUE(pc::unpackContainer(nullptr, [&](const QString& f) { opened = f; }));
    EXPECT_EQ(opened, root() + "/neu/Paket.vxt");
    EXPECT_TRUE(QFileInfo(root() + "/neu/Paket.vxz.data/Foto.jpg").isFile());
}

// The demo photo tour packed and unpacked elsewhere opens with its pictures
// from the data folder.
TEST_F(ContainerTest, TheDemoPhotoTourTravels)
{
    test::TempHome home;
    const QString demo = root() + "/demo";
    QString error;
    ASSERT_TRUE(demo::writeProductFiles(demo, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeDemoPhotos(demo, demo::Options(), &error)) << error.toStdString();
    Product::setCurrent(product_.get());
    ASSERT_TRUE(ProjectManager::instance()->openProject(demo + "/" + demo::kPhotoProject));
    // The packer works on the selection, so the freshly loaded objects have to be selected first.
    gom()->setAllSelected(true);
    const QString container = root() + "/Fototour.vxz";
    {
        pc::Packer packer(container);
        packer.collect(gom()->selectedObjects());
        ASSERT_EQ(packer.entries().size(), 3u);  // two pictures and the description
        ASSERT_EQ(packer.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n") +
                               ProjectManager::instance()->saveToString().toLatin1()),
                  pc::Packer::Written);
    }
    QDir().mkpath(root() + "/woanders");
    ASSERT_TRUE(QFile::rename(container, root() + "/woanders/Fototour.vxz"));
    // With the originals deleted, a reference still pointing into the demo folder would fail the
    // isFile() checks below.
    QDir(demo).removeRecursively();  // the originals are gone
    const pc::UnpackResult r = pc::unpack(root() + "/woanders/Fototour.vxz", root() + "/woanders", nullptr);
    ASSERT_EQ(r.result, pc::Unpacked::Done);
    gom()->clear();
    ASSERT_TRUE(ProjectManager::instance()->openProject(r.projectFile));
    int pictures = 0;
    for (LCGeoObject* o : gom()->allObjects()) {
        auto* poi = dynamic_cast<POI*>(o);
        if (!poi) continue;
        const QFileInfo pic(poi->picFileName(0, nullptr));
        EXPECT_TRUE(pic.isFile()) << pic.filePath().toStdString();
        // canonicalPath() is the folder containing the picture, so this requires the file to lie
        // directly in the data folder.
        EXPECT_EQ(pic.canonicalPath(), QFileInfo(root() + "/woanders/Fototour.vxz.data").canonicalFilePath());
        ++pictures;
    }
    // Without this count the loop would also pass if no picture point had been loaded.
    EXPECT_EQ(pictures, 2);
    auto* line = dynamic_cast<Path*>(gom()->findObjectByName("Fototour"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(QFileInfo(line->link()).isFile()) << line->link().toStdString();
}
