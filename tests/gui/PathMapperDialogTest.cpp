// The geotagging dialog, offscreen: the image table and the tag tree, the
// positions computed along a line and the picture points made from them,
// linked to the line by new line points in capture order.
#include "gui/Photos/PathMapperDialog.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathQuadtree.h"
#include "app/Prompt.h"
#include "photos/Geotag.h"
#include "tests/gui/ObjCmdTestSupport.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestData.h"

#include <QStandardItemModel>
#include <QUndoStack>

#include <map>

#include <gtest/gtest.h>

using namespace photofix;

namespace {

// Adds to the window fixture the two inputs of geotagging: picture files written into a temporary
// folder and a line whose points carry times. The tests feed the file paths to the dialog through
// a scripted prompt, then check the project's objects, the undo stack and the recorded boxes.
class PathMapperDialogTest : public objcmdtest::WindowTest {
protected:
    QString picture(const char* name, const Bytes& bytes)
    {
        test::writeFile(dir.file(name), str(bytes));
        return QString::fromStdString(dir.file(name));
    }
    // The date is fixed to the day of the points from line(), so the time alone decides where on
    // the line a picture falls: "10:04:30" lies halfway between points 4 and 5.
    QString dated(const char* name, const char* time)
    {
        return picture(name, withSegments(qtJpeg(), {exifSegment(datedTiff(std::string("2012:07:15 ") + time).b)}));
    }
    // Seven points a minute apart from 10:00, 0.01° further east each.
    Path* line()
    {
        auto* path = new Path(Path::kLine);
        for (int i = 0; i < 7; ++i) {
            PathPoint p;
            p.setGeoPosition(9.0 + 0.01 * i, 48.5);
            // UTC here matches the UTC capture times the table reports, so the comparison does not
            // depend on the machine's time zone.
            p.setDateTime(QDateTime(QDate(2012, 7, 15), QTime(10, i, 0), Qt::UTC));
            path->addPoint(p, true);
        }
        gom()->addObject(path);
        return path;
    }
    std::vector<POI*> pois() const
    {
        std::vector<POI*> out;
        // The line sits in the same object list, so the cast filters it out. The order of the list
        // is kept, and the capture order test relies on that.
        for (LCGeoObject* o : gom()->objects())
            if (auto* p = dynamic_cast<POI*>(o)) out.push_back(p);
        return out;
    }
    // Reads top-level rows, and each of them must have an item in column c because the result of
    // item() is dereferenced directly.
    QStringList column(const QStandardItemModel* m, int c) const
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->item(r, c)->text();
        return out;
    }

    test::TempDir dir;
};

}  // namespace

TEST_F(PathMapperDialogTest, TableAndTagTree)
{
    RecordingPrompt prompt;
    PathMapperDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Georeferenzieren von Bildern");
    EXPECT_EQ(dialog.size(), QSize(500, 450));
    EXPECT_FALSE(dialog.relativeCheck->isChecked());
    const QString all = picture("alle.jpg", withSegments(qtJpeg(), {exifSegment(allLists().b)}));
    const QString late = dated("spaet.jpg", "18:00:00");
    const QString early = dated("frueh.jpg", "08:00:00");
    // Answers are queued before the calls and used up in order, one per addFiles(). Four paths are
    // handed over in total, but three rows result.
    prompt.answerFiles({late, early});
    prompt.answerFiles({early, all});  // early again: listed once
    dialog.addFiles();
    dialog.addFiles();
    EXPECT_EQ(prompt.lastFilter(), "Bilder (*.tif *.tiff *.jpg *.jpeg)");
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].title, QString::fromUtf8("Wählen Sie die gewünschten Bilder"));
    EXPECT_EQ(prompt.boxes()[1].text, QString::fromStdString(dir.path()));  // the last folder
    QStandardItemModel* table = dialog.imageModel();
    // Rows are ordered by time, not by choice: spaet.jpg was picked first, yet 08:00 comes before
    // 18:00.
    EXPECT_EQ(column(table, 0), QStringList({"frueh.jpg", "spaet.jpg", "alle.jpg"}));  // alle.jpg: file time, today
    EXPECT_EQ(table->item(0, 1)->data(Qt::DisplayRole).toDateTime(),
              QDateTime(QDate(2012, 7, 15), QTime(8, 0, 0), Qt::UTC));
    // A picture without a position shows "-". The third value is 48.125° in degrees, minutes and
    // seconds, as 0.125 * 60 = 7.5 minutes.
    EXPECT_EQ(column(table, 2), QStringList({"-", "-", QString::fromUtf8("48° 7' 30\"  N")}));
    EXPECT_EQ(table->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Länge"));

    // The details of a picture: each list that holds tags, then its tags.
    EXPECT_TRUE(dialog.tagView->isHidden());
    dialog.detailsButton->setChecked(true);
    // isHidden() works here although the dialog is never shown; isVisible() would stay false for a
    // child of an unshown window.
    EXPECT_FALSE(dialog.tagView->isHidden());
    // A reader never fills "Unknown" (such directories are not read); a tag
    // put there by hand shows that the tree lists all five lists.
    dialog.images().at(2).tags->list(TagTable::Unknown).emplace_back(createTiffTag(3, 1, 12345));
    // Table rows and images() share their order, so row 2 is the picture that just received the
    // extra tag.
    dialog.picClicked(table->index(2, 0));
    EXPECT_EQ(dialog.selectedImage(), 2);
    // List names and their tags are sibling rows of one flat model, which is why column() sees
    // them all. Row 3, checked next, is therefore "Compression".
    EXPECT_EQ(column(dialog.tagModel(), 0),
              QStringList({"IFD0", "Make", "IFD1", "Compression", "Exif", "White Balance", "Gps",
                           "North or South Latitude", "Latitude", "Unknown", "Unbekannt (id=12345)"}));
    EXPECT_EQ(dialog.tagModel()->item(3, 1)->text(), "JPEG compression (thumbnails only)");

    // Deleting the selected rows; the selection is gone with the table.
    dialog.imageView->selectionModel()->select(table->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.delFiles();
    EXPECT_EQ(column(table, 0), QStringList({"spaet.jpg", "alle.jpg"}));
    // Row 2 was selected before. With one row gone that index would point past the end, so it has
    // to be reset.
    EXPECT_EQ(dialog.selectedImage(), -1);
    dialog.close();
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(PathMapperDialogTest, PicturePointsJoinTheLineInCaptureOrder)
{
    RecordingPrompt prompt;
    Path* path = line();
    PathMapperDialog dialog;
    dialog.setObjectManager(window.get());
    dialog.setPath(path);
    // Handed over out of capture order, so that the a, b, c order expected below must come from
    // the times. All three fall between points 4 (10:04) and 5 (10:05).
    prompt.answerFiles({dated("c.jpg", "10:04:50"), dated("a.jpg", "10:04:10"), dated("b.jpg", "10:04:30")});
    dialog.addFiles();
    dialog.mapFiles();
    // Counted after mapFiles(), so the difference below belongs to createPicPois() alone.
    const int steps = undo->stack()->count();
    dialog.createPicPois();

    const std::vector<POI*> made = pois();
    ASSERT_EQ(made.size(), 3u);
    // One undo step per picture, although each brings both a POI and a line point.
    EXPECT_EQ(undo->stack()->count(), steps + 3);
    ASSERT_EQ(path->pointCount(), 10);
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        POI* poi = made[static_cast<size_t>(i)];
        EXPECT_EQ(poi->name(), names[i]);
        EXPECT_EQ(poi->drawType2D(), 0);
        EXPECT_EQ(poi->picFileName(0, nullptr), QString::fromStdString(dir.file(names[i])));
        // 10 s, 30 s and 50 s into the minute from 9.04° to 9.05°.
        EXPECT_NEAR(poi->geoPosition().x, 9.04 + 0.01 * (10 + 20 * i) / 60.0, 1e-9);
        EXPECT_EQ(poi->linkedPaths().count(path->id()), 1u);
        // Points 0 to 4 keep their places, the new ones take 5 to 7, and the old point 5 moves to
        // 8. The link is held on both sides: the POI knows the path's id, the point knows the
        // POI's.
        const LinkedPathPoint* p = path->point(5 + i);
        EXPECT_TRUE(p->hasLinkId());
        EXPECT_EQ(p->linkId(), poi->id());
        EXPECT_NEAR(p->longitude(), poi->geoPosition().x, 1e-9);
        EXPECT_GT(p->getDateTime(), path->point(4 + i)->getDateTime());
    }
    EXPECT_FALSE(path->point(4)->hasLinkId());
    EXPECT_EQ(path->point(8)->getDateTime(), QDateTime(QDate(2012, 7, 15), QTime(10, 5, 0), Qt::UTC));
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].title, QString::fromUtf8("Erzeugung von Bild-POIs für die Schilder"));
    EXPECT_EQ(prompt.boxes()[1].text, "3 Bild-Schild(er) wurde(n) erzeugt.");
}

TEST_F(PathMapperDialogTest, PositionsFromTheFilesMakeUnlinkedPoints)
{
    Path* path = line();
    const QString west = picture("west.jpg", qtJpeg());
    {
        // This recorder's scope ends before the next one starts, so the box counts below cover the
        // dialog alone.
        RecordingPrompt quiet;
        ASSERT_TRUE(writeGeotag(west, toLongitude(-3.5), toLatitude(40.25)));
    }
    RecordingPrompt prompt;
    PathMapperDialog dialog;
    dialog.setObjectManager(window.get());
    dialog.setPath(path);
    prompt.answerFiles({picture("ost.jpg", withSegments(qtJpeg(), {exifSegment(completeGps(BigEndian).b)})), west,
                        picture("ohne.jpg", qtJpeg())});
    dialog.addFiles();
    // mapFiles() has not run, so createPicPois() asks first. The number is the button's index in
    // the list checked below; 2 would be "Abbrechen".
    prompt.answerChoice(1);  // "Vorhandene Werte nutzen"
    dialog.createPicPois();
    ASSERT_EQ(prompt.boxes().size(), 3);
    EXPECT_EQ(prompt.boxes()[1].title, "Bildpositionen noch nicht berechnet");
    EXPECT_TRUE(prompt.boxes()[1].text.endsWith("nicht mit der Linie verknüpft werden!"));
    EXPECT_EQ(prompt.lastButtons(),
              QStringList({"Bildpositionen berechnen", "Vorhandene Werte nutzen", "Abbrechen"}));
    EXPECT_EQ(prompt.boxes()[2].text, "2 Bild-Schild(er) wurde(n) erzeugt.");
    const std::vector<POI*> made = pois();
    ASSERT_EQ(made.size(), 2u);
    // Looked up by name, so the checks do not depend on the order in which the points were made.
    std::map<QString, P2D> at;
    for (POI* p : made) at[p->name()] = p->geoPosition();
    EXPECT_NEAR(at["ost.jpg"].x, 8.5, 1e-9);
    EXPECT_NEAR(at["ost.jpg"].y, 48.125, 1e-9);
    EXPECT_NEAR(at["west.jpg"].x, -3.5, 1e-9);
    EXPECT_NEAR(at["west.jpg"].y, 40.25, 1e-9);
    EXPECT_EQ(path->pointCount(), 7);
    for (POI* p : made) EXPECT_TRUE(p->linkedPaths().empty());

    // Computed relative to a point with none marked: nothing is computed,
    // and the points made afterwards leave out the unmapped images.
    prompt.clear();
    dialog.relativeCheck->setChecked(true);
    dialog.mapFiles();
    dialog.createPicPois();
    // The mapping attempt counts even though it placed nothing: the question is not asked again,
    // and the positions stored in the files are no longer used. The single box is the result
    // message.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "0 Bild-Schild(er) wurde(n) erzeugt.");
    EXPECT_EQ(pois().size(), 2u);

    // Cancelled: nothing made, no message.
    PathMapperDialog other;
    other.setObjectManager(window.get());
    prompt.clear();
    prompt.answerChoice(2);
    other.createPicPois();
    // The one box is the question itself.
    EXPECT_EQ(prompt.boxes().size(), 1);
}

TEST_F(PathMapperDialogTest, SavingAsksThroughTheYesAllDialog)
{
    Path* path = line();
    const QString first = dated("1.jpg", "10:01:00");
    const QString second = dated("2.jpg", "10:03:00");
    {
        RecordingPrompt quiet;
        // Both files start with a position of 1°/1°, so saving has something to overwrite and the
        // values read back can be told from the old ones.
        ASSERT_TRUE(writeGeotag(first, toLongitude(1.0), toLatitude(1.0)));
        ASSERT_TRUE(writeGeotag(second, toLongitude(1.0), toLatitude(1.0)));
    }
    RecordingPrompt prompt;
    PathMapperDialog dialog;
    dialog.setPath(path);
    prompt.answerFiles({first, second});
    dialog.addFiles();
    dialog.mapFiles();
    prompt.answerDialog(1);  // "Ja, alle"
    dialog.saveFiles();
    // One box for choosing files and one for the question: a single "Ja, alle" covers both
    // pictures.
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].kind, RecordingPrompt::DialogBox);
    int i = 0;
    for (const char* name : {"1.jpg", "2.jpg"}) {
        TagTable tags;
        ExifReader().read(dir.file(name), tags);
        GpsCoordinate lon;
        ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 4, lon));
        // 10:01 and 10:03 meet points 1 and 3 exactly, giving 9.01° and 9.03°.
        EXPECT_NEAR(lon.value, 9.01 + 0.02 * i++, 3e-6) << name;  // seconds cut to 1/100" (2.8e-6°)
    }
}
