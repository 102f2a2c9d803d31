#pragma once
// The demo data: a small invented product over about 10 x 10 km of hills in
// Gauss-Krueger zone 3, installed in one folder and entered in the registry
// (LocalSettings), so that the program runs without a real map product.
//
// The generator writes it in parts, one function and source file each, all
// taking the output folder:
//   1. writeProductFiles (DemoProduct.cpp): product list, product description,
//      data-set configuration, default settings and the registry entries;
//   2. the terrain: height model, 2D pyramid, 3D scene with its tile sets,
//      and the 3D view's start camera (writeStartCameras, DemoCameras.cpp);
//   3. the geo objects.
// The names below are where the parts meet: part 1 names the files that the
// later parts write.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include "LCGeoObj/LCGUID.h"
#include "tools/featuredb/BuildMessages.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <functional>
#include <memory>
#include <vector>

class Camera;
class ConfigManager;
class CoordManager;
class GeoObjectManager;
class Path;
class PathPoint;
class POI;
class Product;
class XML_File;

namespace demo {

// Writes the text into *error (when one is given) and answers false: the
// parts' way of giving up with a message.
inline bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Product and registry.
inline constexpr char kProductKey[] = "GLIDORA_DEMO";
inline constexpr char kProductListName[] = "Glidora Demo";
inline constexpr char kRegistryPath[] = "SOFTWARE\\Lumicarta\\Glidora Demo";

// Files below the output folder (the installation and data folder).
inline constexpr char kProductList[] = "ProductsList.xml";
inline constexpr char kProductArchive[] = "Product.xml.blob";
inline constexpr char kDataConfigArchive[] = "Dataconfig.blob";
inline constexpr char kDefaultSettingsStem[] = "GlidoraDefault";
inline constexpr char kUserSettingsStem[] = "Glidora";
inline constexpr char kMapFile2D[] = "Map2D/demo.mpf";    // the 2D data set's texture pyramid
inline constexpr char kSceneFile3D[] = "Scene/demo.cfg";  // the 3D data set's scene file
inline constexpr char kHeightBase[] = "Height/";          // HEIGHTBASE, ends in "/"
inline constexpr char kHeightMap[] = "heightmodel.cfg";   // HEIGHTMAP, below HEIGHTBASE
// Files of part 2 that only the scene file names.
inline constexpr char kTileSet3D[] = "Scene/demo.qtf";            // the scene's map texture
inline constexpr char kHeightField3D[] = "Scene/demo.qthf";       // the scene's height field
inline constexpr char kStartCameras3D[] = "Scene/demo.cam";       // the scene's CAMERAS list
inline constexpr char kFlightCameras3D[] = "Scene/flight.cam";    // the terrain benchmark's flight
inline constexpr char kPhotoProject[] = "Projekte/Fototour.vxt";  // pictures and a linked file
inline constexpr char kDemoProject[] = "Projekte/Demo.vxt";       // the demo project (part 3)
inline constexpr char kSlideShowPictures[] = "Projekte/Diashow";  // the slide-show line's pictures
inline constexpr char kSlideShowLineName[] = "Diashow am Waldrand";

// The second 3D data set's scene file (fog on), and MINHEIGHT of both.
inline constexpr char kSceneFile3DFog[] = "Scene/nebel.cfg";
inline constexpr double kMinHeight3D = 50.0;
inline constexpr double kMinHeightFog3D = 120.0;

// The views' overview insets (DemoViewAids.cpp): OVERVIEWMAPDIR and the two
// configuration files in it, with their picture.
inline constexpr char kOverviewFolder[] = "Overview";
inline constexpr char kOverviewConfig2D[] = "Overview2D.xml";
inline constexpr char kOverviewConfig3D[] = "Overview3D.xml";
inline constexpr char kOverviewPicture[] = "overview.png";
inline constexpr int kOverviewPictureWidth = 512;
inline constexpr int kOverviewPictureHeight = 256;

// The area, in Gauss-Krueger zone 3 (metres).
inline constexpr int kGKZone = 3;
inline constexpr double kAreaWest = 3500000.0;
inline constexpr double kAreaSouth = 5400000.0;
inline constexpr double kAreaEast = 3510000.0;
inline constexpr double kAreaNorth = 5410000.0;

// The start-info page of the demo product (Latin-1 HTML, below the
// installation folder) and the font of its about texts.
inline constexpr char kStartInfoFile[] = "Erste Schritte.html";
inline constexpr char kFontText[] = "<font face=\"Liberation Sans\" size=3>";

// Where the product lies: its grid (a coordinate system's value and zone)
// and a square box in it, in metres (UTM eastings carry the zone). By
// default the invented hills in Gauss-Krueger zone 3.
struct Area {
    int coordSystem = 0;  // csGK
    int zone = kGKZone;
    double west = kAreaWest, south = kAreaSouth, east = kAreaEast, north = kAreaNorth;
};

struct Options {
    // Pixels (and height samples) along one side of the area; tests use
    // small sizes.
    int size = 4096;
    // The LocalSettings folder the registry entries go to; empty for the
    // program's own.
    QString registryFolder;
    // The demo project also holds the slide-show line with its pictures (the
    // program's demo installation; the tests' projects stay without it).
    bool slideShow = false;
    // An OpenStreetMap extract (XML or PBF) the product is built around
    // instead of the invented town (generateExtractProduct); empty: the town.
    QString osmExtract;
    // The name of the extract's area the product takes (its largest place,
    // else the extract's file name); generateExtractProduct sets it.
    QString extractName;
    // Where the product lies; generateExtractProduct sets it from the extract.
    Area area;
    // Where the product is found once it is whole, when it is written
    // elsewhere first (paths in its files and the registry name this
    // folder); empty: the folder written.
    QString installFolder;
    // The registry entries are left to the caller (registerProduct, once the
    // product is whole and in its place).
    bool deferRegistry = false;
};

// Enters the demo product in the registry (the options' registry folder)
// as installed in folder.
void registerProduct(const QString& folder, const Options& options);

// Part 1. False with a message in `error` when a file cannot be written.
bool writeProductFiles(const QString& folder, const Options& options, QString* error);

// Part 2: height model, 2D pyramid, 3D scene with its tile sets.
bool writeTerrainFiles(const QString& folder, const Options& options, QString* error);

// The 3D start camera list: one camera in model coordinates (grid minus the
// area's south-west corner) above the south edge, looking north across the
// hills; clip values left to the view.
bool writeStartCameras(const QString& folder, const Options& options, QString* error);

// The 3D view's files (DemoScene3D.cpp): the scene descriptions of both 3D
// data sets (every keyword family; names relative to the data-set folder)
// and the camera list kStartCameras3D with the start camera and a second
// one. Runs after writeTerrainFiles and writeStartCameras.
bool writeScene3DFiles(const QString& folder, const Options& options, QString* error);
// The 3D start camera in model coordinates (the first of the list).
Camera startCamera3D();
// START_EYE, START_POI, START_UP (the start camera) and SCALEZ 100.
void setStartView3D(ConfigManager& settings);

// The views' aids (DemoViewAids.cpp): the overview configuration files of
// the 2D and the 3D view with the overview picture, and the nine images of
// the camera control (data/camview_*.tif).
bool writeViewAidFiles(const QString& folder, const Options& options, QString* error);
// The area the overview picture covers (in the area's grid).
BBox2D overviewPictureBox(const Area& area = Area());
// The terrain benchmark's fixed flight (demoFlightPath) as a camera list,
// kFlightCameras3D (DemoFlight.cpp).
bool writeFlightCameras(const QString& folder, const Options& options, QString* error);

// Part 3 (DemoGeoObjects.cpp): the demo project kDemoProject on the demo
// area, written with ProjectManager in the current format.
bool writeGeoObjects(const QString& folder, const Options& options, QString* error);
// The demo project's lines for the height profile: one with time stamps,
// heights, pulse, power and cadence, one with heights only.
inline constexpr char kCycleTourName[] = "Radtour Nordkamm";
inline constexpr char kRidgeWalkName[] = "Höhenweg Südgrat";

// The user's speed profiles of the height profile window ("SpeedProfiles.xml"
// in the demo product's user configuration folder): current speeds and two
// named profiles (DemoProfiles.cpp). Needs part 1.
inline constexpr char kSpeedProfileNames[2][16] = {"Wandern", "Radfahren"};
bool writeSpeedProfiles(const QString& folder, const Options& options, QString* error);

// The demo project's objects, written as a project file of the given format
// version and description. It needs the demo product's version text: without
// a current product the one in `folder` (part 1) is read. The object list of
// GeoObjectManager is emptied before and after; the coordinate service's 2D
// model is that of the demo area while it runs.
// With withSlideShow the project also holds the slide-show line: four picture
// points linked to a short line, their pictures drawn into
// kSlideShowPictures (two landscape, one portrait, one smaller than a view).
bool writeDemoProject(const QString& folder, const QString& file, double formatVersion,
                      const QString& description, QString* error, bool withSlideShow = false);

// A number as its file text reads it back (10 decimals), so that reopened
// and saved projects keep their bytes.
double asStored(double v);
// The geographic position (as stored) of a point of the demo area given in
// metres from its south-west corner; needs the demo area's coordinate
// service (DemoAreaScope).
P2D geoAt(double east, double north);
// A line point and a point object at such a position (the same needs).
PathPoint pointAt(double east, double north);
POI* makePoint(int type2D, int type3D, LCGUID id, const QString& name, double east, double north);

// A project file of the given format version and project name holding the
// objects `fill` adds to the emptied object list (none when `fill` is
// empty); the project is emptied again afterwards. Needs a current product
// (DemoAreaScope). False with a message in `error` when it cannot be written.
bool writeProject(const QString& file, double version, const QString& name,
                  const std::function<void(GeoObjectManager*)>& fill, QString* error);

// The editing demo (DemoEditProjects.cpp), below the output folder:
//   kEditProject: three overlapping points, a locked line, two lines whose
//     ends meet, a line with a point linked to a text point, and a routed
//     line of route type 4 (mountain bike);
//   kOldFormatProject: a line and a point in file format 1.9;
//   kEmptyProject: a project without objects;
// and five recent projects of the demo product in the user database
// (Product::getVendorDataDir), oldest first: kDemoProject, kEmptyProject,
// kMissingProject (never written), kOldFormatProject, kEditProject. Needs
// parts 1 and 3.
inline constexpr char kEditProject[] = "Projekte/Bearbeiten.vxt";
inline constexpr char kOldFormatProject[] = "Projekte/Altes Format.vxt";
inline constexpr char kEmptyProject[] = "Projekte/Leer.vxt";
inline constexpr char kMissingProject[] = "Projekte/Gelöscht.vxt";
// Object names of kEditProject.
inline constexpr char kOverlapPoints[3][16] = {"Stapel 1", "Stapel 2", "Stapel 3"};
inline constexpr char kLockedLine[] = "Grenzweg";
inline constexpr char kMeetingLines[2][16] = {"Weg West", "Weg Ost"};
inline constexpr char kLinkedLine[] = "Zubringer";
inline constexpr char kLinkedPoint[] = "Quelle";
inline constexpr int kLinkedPointIndex = 2;  // the point of kLinkedLine tied to kLinkedPoint
inline constexpr char kMtbRoute[] = "Trail zum Kamm";
bool writeEditProjects(const QString& folder, const Options& options, QString* error);
// The recent-project entries above, oldest first (absolute file names).
QStringList editDemoRecentProjects(const QString& folder);

// Part 4 (DemoImportFiles.cpp): exchange files of the demo tour in the demo
// product's import base folder (below the user's documents): a GPX file with
// heart rates and its photo folder, a TCX and a CRS course. Needs parts 1
// and 3.
bool writeImportFiles(const QString& folder, const Options& options, QString* error);
// The demo product's import base folder ("<documents>/Glidora Demo/Import/").
QString importBaseFolder(const QString& folder);

// While it lives: a current product (the demo product of `folder`, read
// when none is current) and the coordinate service's 2D and 3D model on the
// demo area; both are restored afterwards.
class DemoAreaScope {
public:
    explicit DemoAreaScope(const QString& folder);
    ~DemoAreaScope();
    DemoAreaScope(const DemoAreaScope&) = delete;
    DemoAreaScope& operator=(const DemoAreaScope&) = delete;
    // False when there was no current product and the demo product could
    // not be read; the second form then says so in *error.
    bool hasProduct() const;
    bool hasProduct(QString* error) const;

private:
    QString folder_;
    std::unique_ptr<Product> own_;
    Product* previous_ = nullptr;
    std::unique_ptr<CoordManager> savedCoords_;
};

// Part (DemoPrint.cpp): a zig-zag tour across the demo area that printing
// along a line lays out over several pages at 1:25 000, as the project
// kPrintProject.
inline constexpr char kPrintProject[] = "Projekte/Drucktour.vxt";
// The tour's corners in metres from the demo area's south-west corner.
std::vector<P2D> printTourCorners();
// The tour as a line in the current 2D model (the coordinate service's).
Path* makePrintTour();
bool writePrintTour(const QString& folder, const Options& options, QString* error);

// The demo tour as a line file and a coordinate list (kTextTour + ".pth" and
// ".txt") in the demo product's import base folder (DemoTextFormats.cpp);
// reads the project of part 3.
inline constexpr char kTextTour[] = "Demo Hochwald";
bool writeTextFormatFiles(const QString& folder, const Options& options, QString* error);
// The cycle computer's raw data file with two trainings in the demo
// product's import base folder (DemoHac4.cpp); needs part 1.
inline constexpr char kHac4Trainings[] = "Ciclosport Hochwald.dat";
bool writeHac4File(const QString& folder, const Options& options, QString* error);

// The demo tour, its hut and view point as the KMZ archive kKmzTour in the
// demo product's import base folder (DemoKml.cpp); reads the project of part 3.
inline constexpr char kKmzTour[] = "Rundtour Hochwald.kmz";
bool writeKmzTour(const QString& folder, const Options& options, QString* error);

// The demo tour as "Demo Hochwald.ovl" (overlay text) and "Demo Hochwald.log"
// (an NMEA recording) in the demo product's import base folder
// (DemoOverlayFormats.cpp). Needs parts 1 and 3.
bool writeOverlayFormats(const QString& folder, const Options& options, QString* error);
// The line as a GPS receiver would have recorded it: an RMC and a GGA
// sentence per point (UTC times, positions to 1e-4 minutes, heights to 0.1 m).
QByteArray nmeaRecording(const Path& line);

// The program's default sign picture "default.jpg" (DemoSignPictures.cpp).
bool writeDefaultSignPicture(const QString& folder, const Options& options, QString* error);

// The icons of the search marks (DemoSearchIcons.cpp): "suchmarke.png" and
// "house.png" in kSearchIconFolder.
inline constexpr char kSearchIconFolder[] = "Features/Icons";
bool writeSearchIcons(const QString& folder, const Options& options, QString* error);

// The 2D map window's pictures (DemoView2D.cpp), below the program folder.
inline constexpr char kGpsMarkerPicture[] = "gps_tex.tif";
inline constexpr char kCameraMarkerPicture[] = "camera_tex.tif";
inline constexpr char kPhotoIconPicture[] = "locr.tif";
inline constexpr char kGlobePicture[] = "data/globe.tif";
inline constexpr char kLocalPicture[] = "data/local.tif";
// The search panels' marker: its 2D and its 3D picture.
inline constexpr char kSearchMarker2D[] = "select.tif";
inline constexpr char kSearchMarker3D[] = "pfeil.tif";
bool writeView2DFiles(const QString& folder, const Options& options, QString* error);
// The route markers' flags (DemoRouteFlags.cpp), below the program folder;
// the via flag leaves room for its number.
inline constexpr char kFlagStartPicture[] = "data/flag_start.tif";
inline constexpr char kFlagDestinationPicture[] = "data/flag_destination.tif";
inline constexpr char kFlagViaPicture[] = "data/flag_yellow.tif";
bool writeRouteFlags(const QString& folder, const Options& options, QString* error);
// The flags are 72 x 32 pixels with their pole at x = 2 to 5: the foot of the
// pole (3.5, 32) stands on the route point. As the product's marker offset,
// the picture's centre from the foot in halves of its width and height.
inline constexpr int kFlagWidth = 72, kFlagHeight = 32;
inline constexpr double kFlagPoleX = 3.5;
inline constexpr double kFlagOffsetX = 1.0 - 2.0 * kFlagPoleX / kFlagWidth, kFlagOffsetY = 1.0;
// The second 2D data set's map: a quadtree tile set of the demo area whose
// tiles show their level's number (to watch the map's level of detail).
inline constexpr char kLevelTileSet2D[] = "Map2D/stufen.qtf";
// The 2D start view of the default settings: the area's centre seen from
// this height, the wheel zooming towards the cursor.
inline constexpr double kStartHeight2D = 12000.0;
// The same around a real extract: low enough for its streets, which the
// map draws from about 1350 m down.
inline constexpr double kStartHeight2DExtract = 1200.0;
// The photo layer's distances in the demo product: photos load below
// kPhotoLoadDistance and show thumbnails below kPhotoIconDistance, so the
// start view has both.
inline constexpr double kPhotoLoadDistance = 30000.0;
inline constexpr double kPhotoIconDistance = 20000.0;

// The title picture of the start "titel_de.f3d" (DemoSplash.cpp).
bool writeSplashPicture(const QString& folder, const Options& options, QString* error);

// The layer choosers and the overview window (DemoChoosers.cpp): the
// VECTORSETTINGS and MAPLAYER of the default settings, and the map sheets
// (relief with the region "West" tinted, sheet grid, roads) in
// kOverviewFolder. The sheets run after writeViewAidFiles (the relief is
// the overview picture).
void setChooserSettings(ConfigManager& settings);
// The look of new routed lines in the default settings: a colour that no
// street of the map has, so that a route stays visible on the streets it
// follows.
void setRoutedLineLook(ConfigManager& settings);
bool writeMapSheetFiles(const QString& folder, const Options& options, QString* error);

// Demo photos (DemoPhotos.cpp): two pictures with Exif and GPS tags at
// places of the area in "<import base>/Fotos" and the photo tour project
// kPhotoProject (picture points with pictures beside it, a line linking a
// description); a plain demo picture; the APP1 segment of a tagged picture.
bool writeDemoPhotos(const QString& folder, const Options& options, QString* error);
bool writeDemoPicture(const QString& path, QString* error);
QByteArray geotaggedJpegSegment(double lon, double lat, const QByteArray& taken);

// The demo photo service's data (DemoPhotoService.cpp): below the output
// folder kPhotoServiceFolder holds each photo as <id>_S.jpg, <id>_M.jpg,
// <id>_L.jpg, <id>.jpg and (with squareThumbnail) <id>_SQ.jpg, and the index
// kPhotoServiceIndex (a JSON list of the photos' fields), which the demo
// server tools/photo-service/photo-service.py answers from.
inline constexpr char kPhotoServiceFolder[] = "PhotoService";
inline constexpr char kPhotoServiceIndex[] = "photos.json";
struct DemoPhoto {
    QString id;
    double lon = 0.0, lat = 0.0;
    QString caption, location, description, created, submitted;
    QColor sky, hill;
    bool squareThumbnail = true;
};
// The original is originalWidth x 3/4 of it pixels, the other sizes in
// proportion; the square thumbnail is always 100 x 100.
bool writePhotoServiceFolder(const QString& dir, const std::vector<DemoPhoto>& photos, QString* error,
                             int originalWidth = 1024);
// Fifteen photos: ten beside the demo tour, three at its hut, two on the
// summits; needs the demo area's coordinate service (DemoAreaScope).
std::vector<DemoPhoto> demoServicePhotos();
bool writePhotoService(const QString& folder, const Options& options, QString* error);

// The object manager's share (DemoObjectManager.cpp): the product keys of
// its device submenus and photo upload (written with part 1), and the demo
// project with its forest area locked.
inline constexpr char kObjectManagerProject[] = "Projekte/Objektmanager.vxt";
inline constexpr char kPhotoUploadHome[] = "https://fotos.glidora.example/";
void writeObjectManagerProductKeys(XML_File& product);
bool writeObjectManagerProject(const QString& folder, const Options& options, QString* error);

// The main window's files (DemoWindows.cpp): the default window layout
// "NormLayout.xml", the help files of both languages (kHelpFile + "_de.chm",
// "_en.chm"), the legend picture kLegendPicture, the tutorial pages
// "tutorial/<language>/index.htm" with links that guide the pointer, and the
// bookmark database kBookmarkFolder + "/bookmark.dbc" with bookmarks of the
// demo product (global and local map coordinates, a 3D view) and of the
// UTM product kLiveKey.
inline constexpr char kHelpFile[] = "Hilfe/glidora";
inline constexpr char kLegendPicture[] = "Legende/legende.png";
inline constexpr char kDownloadLink[] = "https://www.lumicarta.de/downloads/glidora-demo.html";
inline constexpr char kBookmarkFolder[] = "UserData";
bool writeWindowFiles(const QString& folder, const Options& options, QString* error);

// The map bundle of the demo area ("Glidora Demo") in the main database of
// the demo product's user configuration folder (DemoBundle.cpp).
bool writeDemoBundle(const QString& folder, const Options& options, QString* error);

// Writes a file whole, creating its folder; false with a message in `error`
// when it cannot.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error);

// Every part in order; with options.osmExtract the product around that
// extract (generateExtractProduct).
bool generateDemoData(const QString& folder, const Options& options, QString* error);

// The demo product around a real OpenStreetMap extract (DemoExtract.cpp):
// its grid chosen from the extract's centre (Gauss-Krueger zones 2 to 5 in
// central Europe, UTM elsewhere), a square area around the extract's nodes
// with the generated hills stretched over it, the extract's streets, places
// and addresses as the vector features, and the product's program files
// (views' aids, markers, window files) as for the invented town; the
// invented town's projects and tours are left out. False with a message
// when the extract cannot be read or one grid zone cannot hold it.
bool generateExtractProduct(const QString& folder, const Options& options, QString* error);
// Its area is a square of whole kilometres around the extract's nodes, at
// least the invented area's 10 km across, with kExtractMargin or more
// beside the nodes.
inline constexpr double kExtractMargin = 500.0;

// The vector features (DemoFeatures.cpp): an invented town inside the area
// as an OpenStreetMap file (kFeatureOsm, kept for other tools), built into
// the product's feature files by the feature database builder.
inline constexpr char kFeatureOsm[] = "Features/demo.osm";
bool writeFeatureFiles(const QString& folder, const Options& options, QString* error);
// The same town with its centre shiftEast metres east of the area's middle
// (negative: west); the product set's West product has it in its region.
inline constexpr double kWestTownShift = -2500.0;
bool writeShiftedFeatureFiles(const QString& folder, const Options& options, double shiftEast,
                              QString* error);
// Only the OpenStreetMap file of the town.
bool writeFeatureOsm(const QString& path, const Options& options, QString* error);

// A set of installed products for the tests of the product list and the
// product switch, beside each other below one folder:
//   - the demo product (part 1), whose product list names all four and which
//     takes over the regions of the West product; its vector features have
//     both databases (features and the current search tables);
//   - the West product with one installed region; its town lies
//     kWestTownShift east of the demo's, without "Features/FeatureData2.dbc";
//   - a product whose data are on a disc (the disc's folder is written, not
//     mounted);
//   - a virtual-map product (UTM, online heights) without feature database,
//     so that it routes online.
// Every product installation has a "borders" folder; `server` holds the
// files of the border server below "downloads/lc_products/borders/": the
// index "borders.txt", newer border files and a map-update file.
inline constexpr char kWestKey[] = "GLIDORA_DEMO_WEST";
inline constexpr char kDiscKey[] = "GLIDORA_DEMO_DVD";
inline constexpr char kLiveKey[] = "GLIDORA_DEMO_LIVE";
inline constexpr char kWestRegionKey[] = "West";
inline constexpr char kDiscRegionKey[] = "DVD Nord";

struct ProductSet {
    QString demo, west, disc, live;  // installation folders, in product-list order
    QString westRegion;              // the West product's region folder
    QString discRoot;                // root folder of the data disc
    QString server;                  // the border server's root folder
};

bool writeProductSet(const QString& folder, const Options& options, ProductSet* set, QString* error);

}  // namespace demo
