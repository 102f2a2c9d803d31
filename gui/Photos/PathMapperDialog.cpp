/*
 * Places the images of one list along one line and turns them into picture points. The slots
 * change images_ and rebuild the table from it, so a table row number is also an index into
 * images_. Computing positions hands the list and the line to PathMapper; making picture points
 * afterwards reads each image's coordinates and point index to insert linked points into the line.
 * positionsComputed_ decides whether that linking takes place, and adding images clears it.
 */
#include "gui/Photos/PathMapperDialog.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathQuadtree.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Widgets/YesAllDialog.h"
#include "photos/PathMapper.h"

#include <QStandardItemModel>

#include <algorithm>

// Both models are children of the dialog, which deletes them. Their column counts match the header
// labels set below.
PathMapperDialog::PathMapperDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), imageModel_(new QStandardItemModel(0, 4, this)), tagModel_(new QStandardItemModel(0, 2, this))
{
    setupUi(this);
    imageModel_->setHorizontalHeaderLabels({tr("Dateiname"), tr("Datum"), tr("Breite"), tr("Länge")});
    tagModel_->setHorizontalHeaderLabels({tr("Tag-Name"), tr("Wert")});
    imageView->setModel(imageModel_);
    tagView->setModel(tagModel_);
    tagView->hide();

    connect(addButton, &QPushButton::clicked, this, &PathMapperDialog::addFiles);
    connect(deleteButton, &QPushButton::clicked, this, &PathMapperDialog::delFiles);
    connect(computeButton, &QPushButton::clicked, this, &PathMapperDialog::mapFiles);
    connect(saveButton, &QPushButton::clicked, this, &PathMapperDialog::saveFiles);
    connect(closeButton, &QPushButton::clicked, this, &PathMapperDialog::close);
    connect(signsButton, &QPushButton::clicked, this, &PathMapperDialog::createPicPois);
    connect(detailsButton, &QPushButton::toggled, tagView, &QWidget::setVisible);
    connect(imageView, &QTreeView::clicked, this, &PathMapperDialog::picClicked);
    connect(imageView, &QTreeView::activated, this, &PathMapperDialog::picClicked);
}

PathMapperDialog::~PathMapperDialog() = default;

// A manager set explicitly wins. objects_ is a QPointer, so it turns null when that manager is
// deleted and the main window's manager is used again. The result is null when there is no main
// window either, and callers must check it.
WinObject* PathMapperDialog::objectManager() const
{
    if (objects_) return objects_;
    MainWindowAccess* main = MainWindowAccess::current();
    return main ? main->objectManager() : nullptr;
}

void PathMapperDialog::addFiles()
{
    const QStringList files = Prompt::current().openFileNames(
        this, tr("Wählen Sie die gewünschten Bilder"), lastFolder_,
        tr("%1 (*.tif *.tiff *.jpg *.jpeg)").arg(QCoreApplication::translate("Filter", "Bilder")));
    for (const QString& file : files) images_.addImage(file);
    if (!files.isEmpty()) {
        // Keeps the folder for the next file choice: "/bilder/tour/a.jpg" leaves "/bilder/tour".
        lastFolder_ = files.first().left(files.first().lastIndexOf(QLatin1Char('/')));
        // Sorting comes before the refill because table rows are matched to images by index.
        images_.sortByTime();
        refreshTable();
    }
    positionsComputed_ = false;
}

void PathMapperDialog::delFiles()
{
    // The paths are collected before anything is removed, since each removal shifts the indexes
    // behind it: with rows 1 and 2 selected, removing image 1 would turn image 2 into image 1.
    QStringList paths;
    for (const QModelIndex& row : imageView->selectionModel()->selectedRows())
        if (row.row() < images_.size()) paths << images_.at(row.row()).path;
    for (const QString& path : paths) images_.removeImage(path);
    refreshTable();
}

void PathMapperDialog::mapFiles()
{
    if (line_) {
        PathMapper mapper(images_, this);
        if (!relativeCheck->isChecked()) {
            mapper.mapImages(*line_);
        } else if (line_->markedPointCount() == 1 && selectedImage_ >= 0) {
            // Exactly one point is marked here, so the search stops at it; its index and the
            // selected image form the pair that the relative mapping starts from.
            int marked = 0;
            while (marked < line_->pointCount() && !line_->isPointMarked(marked)) ++marked;
            mapper.mapImagesRelative(*line_, marked, selectedImage_);
        }
        // The refill also resets selectedImage_, so another relative run needs a newly clicked
        // image.
        refreshTable();
    }
    positionsComputed_ = true;
}

void PathMapperDialog::saveFiles()
{
    images_.saveAll([](const QString& text) {
        YesAllDialog question(text);
        return Prompt::exec(question);
    });
}

// QWidget::close is not virtual, so a call through a QWidget pointer does not come here.
void PathMapperDialog::close() { done(0); }

void PathMapperDialog::refreshTable()
{
    // Only the rows are removed, because clear() would take the header labels with them.
    imageModel_->removeRows(0, imageModel_->rowCount());
    for (int i = 0; i < images_.size(); ++i) {
        auto* time = new QStandardItem();
        time->setData(images_.at(i).captureTime, Qt::DisplayRole);
        imageModel_->appendRow({new QStandardItem(images_.at(i).name), time,
                                new QStandardItem(images_.latitudeText(i)),
                                new QStandardItem(images_.longitudeText(i))});
    }
    // After a rebuild the old row may stand for another image, so the selection is dropped.
    selectedImage_ = -1;
}

void PathMapperDialog::picClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= images_.size()) return;
    selectedImage_ = index.row();
    showDetails(index.row());
}

// The old rows go first, so that an image without tags leaves an empty table. Each list with
// entries gets a heading row with an empty value: a list of 3 tags adds 4 rows.
void PathMapperDialog::showDetails(int row)
{
    tagModel_->removeRows(0, tagModel_->rowCount());
    const TagTable* tags = images_.at(row).tags.get();
    if (!tags) return;
    for (int list = 0; list < TagTable::ListCount; ++list) {
        const int count = static_cast<int>(tags->list(list).size());
        if (count == 0) continue;
        tagModel_->appendRow(
            {new QStandardItem(QString::fromLatin1(TagTable::listName(list))), new QStandardItem(QString())});
        for (int i = 0; i < count; ++i)
            tagModel_->appendRow({new QStandardItem(QString::fromStdString(ExifReader::tagName(*tags, list, i))),
                                  new QStandardItem(QString::fromStdString(ExifReader::tagText(*tags, list, i)))});
    }
}

namespace {

// A picture point made for an image, with what its line point needs.
struct MadePoint {
    int image;
    // Index of the line point after which the new point is inserted; images with -1 are skipped
    // once positions are computed.
    int pointIndex;
    // Orders images that share the same pointIndex.
    float segmentSeconds;
    // Signed degrees, with west and south negative.
    double lon, lat;
    POI* poi;
};

}  // namespace

// Works in two passes: the first makes a picture point for each usable image, the second inserts
// matching points into the line. The line stays untouched during the first pass, so the collected
// indexes all refer to its state before any insertion.
void PathMapperDialog::createPicPois()
{
    if (!positionsComputed_) {
        const QString text = tr("Die Positionen der Bilder wurden noch nicht berechnet. Soll dies nachgeholt\n"
                                "werden, oder sollen die eventuell in den Bilddateien bereits vorhandenen\n"
                                "Positionen verwendet werden? In letzterem Fall werden die Bildpunkte\n"
                                "nicht mit der Linie verknüpft werden!");
        const int choice = Prompt::choose(
            Prompt::Question, this, tr("Bildpositionen noch nicht berechnet"), text,
            {tr("Bildpositionen berechnen"), tr("Vorhandene Werte nutzen"), tr("Abbrechen")}, 0, 2);
        // Choice 1 leaves positionsComputed_ false, which later skips the linking, as the question
        // announces. Any other answer than 0 or 1 ends here before a point is made.
        if (choice == 0)
            mapFiles();
        else if (choice != 1)
            return;
    }

    WinObject* objects = objectManager();
    std::vector<MadePoint> made;
    for (int i = 0; i < images_.size(); ++i) {
        const GeoImage& image = images_.at(i);
        if (image.longitude.ref == 'I' || image.latitude.ref == 'I') continue;
        if (positionsComputed_ && image.pointIndex == -1) continue;
        // The stored value carries no sign, the letter gives the direction: 9.5 with 'W' becomes
        // -9.5.
        const double lon = image.longitude.ref == 'W' ? -image.longitude.value : image.longitude.value;
        const double lat = image.latitude.ref == 'S' ? -image.latitude.value : image.latitude.value;
        auto* poi = new POI(0, 0);
        poi->setName(image.name);
        poi->setPicFileName(0, image.path);
        poi->setPicFileName(1, image.path);
        poi->setLink(image.path);
        poi->setGeoPosition(P2D(lon, lat));
        // Without an object manager the point goes straight into the object store, not through
        // addObjectUndoable.
        if (objects)
            objects->addObjectUndoable(poi);
        else
            GeoObjectManager::instance()->addObject(poi);
        made.push_back({i, image.pointIndex, image.segmentSeconds, lon, lat, poi});
    }

    if (positionsComputed_ && line_) {
        // With images at 10 and 20 seconds after point 3, the later one is inserted after 3 first
        // and the earlier one then goes between them, giving 3, 10 s, 20 s.
        std::stable_sort(made.begin(), made.end(), [](const MadePoint& a, const MadePoint& b) {
            return a.pointIndex != b.pointIndex ? a.pointIndex < b.pointIndex : a.segmentSeconds < b.segmentSeconds;
        });
        // From the end, so that the indexes still to come stay valid; points
        // inserted after the same index end up in sorted order.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (it->pointIndex < 0 || it->pointIndex >= line_->pointCount()) continue;
            PathPoint point;
            LinkedPathPoint* a = line_->point(it->pointIndex);
            if (it->pointIndex + 1 < line_->pointCount()) {
                LinkedPathPoint* b = line_->point(it->pointIndex + 1);
                const P2D here = it->poi->position2D();
                const double da = distance(here, a->get2DPosition());
                const double db = distance(here, b->get2DPosition());
                // The fraction is the share of the way from a to b, judged by distance: 30 from a
                // and 10 from b give 0.75. When both distances are zero it is 0, which avoids
                // dividing by zero.
                point.interpolate(*a, *b, da + db > 0.0 ? da / (da + db) : 0.0);
            } else {
                // The last point of the line has no successor to interpolate with, so its time is
                // taken over.
                point.setDateTime(a->getDateTime());
            }
            // Set after interpolating, so that the image's own coordinates hold and not a place
            // between the neighbours.
            point.setGeoPosition(it->lon, it->lat);
            point.setLinkId(it->poi->id());
            line_->insertPointAfter(it->pointIndex, point);
            // The link is kept on both sides: the line point holds the picture point's id, the
            // picture point the line's.
            it->poi->addLink(line_->id());
        }
    }

    Prompt::information(this, tr("Erzeugung von Bild-POIs für die Schilder"),
                        tr("%n Bild-Schild(er) wurde(n) erzeugt.", nullptr, static_cast<int>(made.size())));
}
