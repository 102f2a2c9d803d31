// Demo data part 1: the product list, the product description, the data-set
// configuration, the default settings, the start-info page and the registry
// entries; and the set of products the product-switch tests install.

#include "GPSModels/GPSNavibe.h"
#include "GPSModels/GarminGPS.h"
#include "UtilsLib/BlobFile.h"
#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <utility>
#include <vector>

namespace demo {

namespace {

// What tells the products of the demo data apart.
struct ProductSpec {
    QString key = QLatin1String(kProductKey);
    QString listName = QLatin1String(kProductListName);
    QString registryPath = QLatin1String(kRegistryPath);
    QString prodName = QStringLiteral("Glidora Demo");
    QString prodNameEn = QStringLiteral("Glidora Demo");
    QString daten = QStringLiteral("Erfundenes Hügelland, 10 x 10 km");
    QString datenEn = QStringLiteral("Invented hills, 10 x 10 km");
    // The name the product's folders below the user's are made of.
    QString folderName = QStringLiteral("Glidora Demo");
    // The credit line of the product and its data sets.
    QString clva = QStringLiteral("Demodaten © Glidora");
    QString clvaEn = QStringLiteral("Demo data © Glidora");
    // The getting-started page's paragraph on what the map shows.
    QString holds = QStringLiteral("Die Demokarte zeigt erfundenes Hügelland von 10 × 10 km.");
    QString coordSystem = QStringLiteral("csGK");
    int zone = kGKZone;
    double west = kAreaWest, south = kAreaSouth, east = kAreaEast, north = kAreaNorth;
    double mpp = 0;  // 0: the area's width over the options' size
    QString mapFile = QLatin1String(kMapFile2D);
    // A second 2D data set on this tile set (empty: none).
    QString levelMapFile;
    bool hasRegions = false;
    bool readFromDvd = false;
    bool virtualMap = false;
    bool remoteHeights = false;
    QStringList compatibleProducts;
    // The region data lists: CONFIGRELATIVEPATH "Maps", CONFIG "files.lst".
    bool regionLists = false;
    int fieldOfView = 45;
    bool startInfo = true;
    // The vector features of the demo town (writeFeatureFiles).
    bool features = false;
    // Which search panel the main window keeps (2 the older, 5 the current).
    int searchVersion = 2;
    // Around a real extract: its streets of every type on the map, and a 2D
    // start view low enough that they show.
    bool extract = false;
};

}  // namespace

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

namespace {

// Closes an XML document opened for saving to `scratch` and packs its bytes
// into a blob archive as its one entry (compressed).
bool writeArchive(XML_File& f, const QString& scratch, const QString& path, const char* entry,
                  QString* error) {
    if (!f.close()) return fail(error, featuredb::messages::cannotWrite(scratch));
    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, featuredb::messages::cannotRead(scratch));
    const QByteArray bytes = in.readAll();
    in.close();
    in.remove();
    QFile::remove(path);
    BlobFile archive;
    const QByteArray file = path.toLocal8Bit();
    if (!archive.open(file.constData(), 1, 1) ||
        !archive.writeEntry(entry, bytes.constData(), int(bytes.size()), false, true) || !archive.close())
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

bool closeFile(XML_File& f, const QString& path, QString* error) {
    if (!f.close()) return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

bool writeProductList(const QString& folder, const std::vector<ProductSpec>& products, QString* error) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(kProductList);
    XML_File f;
    f.openForSave(path, QStringLiteral("Product-List-File"));
    f.writeInt(QStringLiteral("PRODUCTS"), int(products.size()));
    for (size_t i = 0; i < products.size(); ++i) {
        XML_File p = f.addListElement(QStringLiteral("PRODUCT"), int(i));
        p.writeString(QStringLiteral("NAME"), products[i].listName);
        p.writeString(QStringLiteral("REGISTRYPATH"), products[i].registryPath);
    }
    return closeFile(f, path, error);
}

void writeLanguage(XML_File& f, int index, const QString& name, const QString& shortName, int id,
                   const QString& prodName, const QString& datenText, const QString& clva) {
    XML_File l = f.addListElement(QStringLiteral("LANGUAGE"), index);
    l.writeString(QStringLiteral("NAME"), name);
    l.writeString(QStringLiteral("SHORTNAME"), shortName);
    l.writeInt(QStringLiteral("INFO"), id);
    l.writeString(QStringLiteral("CLVA"), clva);
    l.writeString(QStringLiteral("PRODNAME"), prodName);
    l.writeString(QStringLiteral("NAME_LANG"), prodName);
    l.writeString(QStringLiteral("DATEN_TEXT"), datenText);
    l.writeString(QStringLiteral("ROUTINGNETNAME"), QString());
}

bool writeProductDescription(const QString& folder, const ProductSpec& desc, QString* error) {
    const QString& clva = desc.clva;
    const QString scratch = folder + QStringLiteral("/Product.xml");
    XML_File f;
    f.openForSave(scratch, QStringLiteral("Product-Config-File"));
    auto text = [&f](const char* key, const QString& value) { f.writeString(QLatin1String(key), value); };
    auto flag = [&f](const char* key, bool value) { f.writeBool(QLatin1String(key), value); };
    // Top-level texts before the language entries that reuse their names.
    text("PRODUCT", desc.key);
    text("CLVA", clva);
    text("PRODNAME", desc.prodName);
    text("NAME_LANG", desc.prodName);
    text("MAPNAME", QStringLiteral("Demokarte"));
    text("QMFILE", QStringLiteral("glidora"));
    text("CFGFILE", QLatin1String(kDefaultSettingsStem));
    text("CFGUSERFILE", QLatin1String(kUserSettingsStem));
    text("HEIGHTMAP", QLatin1String(kHeightMap));
    text("HEIGHTBASE", QLatin1String(kHeightBase));
    text("OVERVIEWMAPDIR", QLatin1String(kOverviewFolder));
    text("OVERVIEWMAP2DCONFIG", QLatin1String(kOverviewConfig2D));
    text("OVERVIEWMAP3DCONFIG", QLatin1String(kOverviewConfig3D));
    f.writeInt(QStringLiteral("UPDATECONFIGS"), desc.regionLists ? 1 : 0);
    if (desc.regionLists) {
        XML_File u = f.addListElement(QStringLiteral("UPDATECONFIG"), 0);
        u.writeString(QStringLiteral("CONFIGRELATIVEPATH"), QStringLiteral("Maps"));
        u.writeString(QStringLiteral("CONFIG"), QStringLiteral("files.lst"));
    }
    f.writeInt(QStringLiteral("GK_ZONE"), desc.zone);
    text("COORDSYSTEM", desc.coordSystem);
    f.writeInt(QStringLiteral("GK_ZONE_3D"), desc.zone);
    text("COORDSYSTEM_3D", desc.coordSystem);
    text("DATACONFIGFILENAME", QLatin1String(kDataConfigArchive));
    text("DATEN_TEXT", desc.daten);
    text("FONT_TEXT", QLatin1String(kFontText));
    text("VERSION_TEXT", QStringLiteral("8.0"));
    f.writeDouble(QStringLiteral("MINHEIGHT"), 0.0);
    text("REGISTRY_PATH", desc.registryPath);
    flag("FEATURES", desc.features);
    // The 2D map shows its attribution and reports missing detail between
    // the levels 1 and 3 of its tiles.
    flag("DRAWCOPYRIGHT2D", true);
    // The search panels mark what they found with a point of their own.
    flag("SEARCHPOI", true);
    flag("MISSINGDATACONTROL2D", true);
    f.writeInt(QStringLiteral("MISSINGDATACONTROLMIN2D"), 1);
    f.writeInt(QStringLiteral("MISSINGDATACONTROLMAX2D"), 3);
    f.writeInt(QStringLiteral("NUMLANGUAGES"), 2);
    writeLanguage(f, 0, QStringLiteral("Deutsch"), QStringLiteral("de"), 1031, desc.prodName, desc.daten,
                  clva);
    writeLanguage(f, 1, QStringLiteral("English"), QStringLiteral("en"), 1033, desc.prodNameEn, desc.datenEn,
                  desc.clvaEn);
    text("REGISTRYVERSIONVALUE", QStringLiteral("\\2.0"));
    text("PROJECT_BASE", desc.folderName + QStringLiteral("/Projekte/"));
    text("IMPORT_BASE", desc.folderName + QStringLiteral("/Import/"));
    text("EXPORT_BASE", desc.folderName + QStringLiteral("/Export/"));
    text("USERCONFIGRELATIVEPATH", QStringLiteral("Lumicarta\\") + desc.folderName + QStringLiteral("\\"));
    text("GLOBALCONFIGRELATIVEPATH", QStringLiteral("Lumicarta\\") + desc.folderName + QStringLiteral("\\"));
    flag("READDATAFROMDVD", desc.readFromDvd);
    // The photo layer on the demo photo service (`make run` starts it): a
    // request grid over the map, thumbnails from the start view's height on.
    flag("PHOTOLAYER", true);
    f.writeInt(QStringLiteral("PHOTOLAYERREQUESTCACHESIZEX"), 4);
    f.writeInt(QStringLiteral("PHOTOLAYERREQUESTCACHESIZEY"), 4);
    f.writeDouble(QStringLiteral("PHOTOLAYERLOADDISTANCE"), kPhotoLoadDistance);
    f.writeDouble(QStringLiteral("PHOTOLAYERICONDISTANCE"), kPhotoIconDistance);
    text("CLIENTNAME", QStringLiteral("Glidora Demo"));
    writeObjectManagerProductKeys(f);
    flag("MODE3D", true);
    flag("HASREGIONS", desc.hasRegions);
    // What the main window offers.
    f.writeInt(QStringLiteral("SEARCHVERSION"), desc.searchVersion);
    // Routing: the options panel, the flag markers (folder below the common
    // application data, where a flag stands on its point: its pole's foot,
    // size, the number's font and box on the via-point picture) and the
    // subnets of the street types.
    flag("ROUTINGOPTIONS", true);
    text("ROUTINGMARKERPATH", QStringLiteral("Lumicarta"));
    f.writeP2D(QStringLiteral("ROUTINGMARKEROFFSET2D"), P2D(kFlagOffsetX, kFlagOffsetY));
    f.writeDouble(QStringLiteral("ROUTINGMARKERSIZE2D"), 1.05);
    f.writeInt(QStringLiteral("ROUTINGMARKERFONTSIZE"), 14);
    f.writeInt(QStringLiteral("ROUTINGMARKERFONTRECTX"), 41);
    f.writeInt(QStringLiteral("ROUTINGMARKERFONTRECTY"), 7);
    f.writeInt(QStringLiteral("ROUTINGMARKERFONTRECTWIDTH"), 29);
    f.writeInt(QStringLiteral("ROUTINGMARKERFONTRECTHEIGHT"), 16);
    flag("ROUTINGUSESTREETTYPE", false);
    flag("TUTORIALASSISTANT", true);
    flag("HASLEGEND", true);
    flag("HASVECTORLAYER", true);
    flag("HASOSMTOURLIST", true);
    flag("HASFILECOLLECTION", true);
    text("HELPFILEPRODUCT", QString());
    text("HELPFILE", QLatin1String(kHelpFile));
    text("LEGENDE", QLatin1String(kLegendPicture));
    text("DOWNLOADLINK", QLatin1String(kDownloadLink));
    text("UPDATE_DEFINITION", QString());
    text("WINDOWLAYOUTFILENAME", QStringLiteral("WindowLayout"));
    flag("VIRTUALMAP", desc.virtualMap);
    flag("COMPOUNDMAP", false);
    flag("REMOTEHEIGHTPROFILE", desc.remoteHeights);
    f.writeInt(QStringLiteral("COMPATIBLEPRODUCTS"), int(desc.compatibleProducts.size()));
    for (int i = 0; i < desc.compatibleProducts.size(); ++i)
        f.addListElement(QStringLiteral("COMPATIBLEPRODUCT"), i)
            .writeString(QStringLiteral("PRODUCT"), desc.compatibleProducts[i]);
    return writeArchive(f, scratch, folder + QLatin1Char('/') + QLatin1String(kProductArchive), "Product.xml",
                        error);
}

void writeTranslation(XML_File& set, int langId, const QString& name, const QString& copyright) {
    set.writeInt(QStringLiteral("TRANSLATIONS"), 1);
    XML_File t = set.addListElement(QStringLiteral("TRANSLATION"), 0);
    t.writeInt(QStringLiteral("LANGID"), langId);
    t.writeString(QStringLiteral("NAME"), name);
    t.writeString(QStringLiteral("COPYRIGHT"), copyright);
}

bool writeDataConfig(const QString& folder, const ProductSpec& desc, const Options& options, QString* error) {
    const QString& copyright = desc.clva;
    const QString& copyrightEn = desc.clvaEn;
    const double width = desc.east - desc.west, height = desc.north - desc.south;
    const double mpp = desc.mpp > 0 ? desc.mpp : width / double(options.size > 0 ? options.size : 1);
    const QString scratch = folder + QStringLiteral("/Dataconfig.xml");
    XML_File f;
    f.openForSave(scratch, QStringLiteral("Databasis-Config-File"));
    f.writeInt(QStringLiteral("NUMBEROFELEMENTS2D"), desc.levelMapFile.isEmpty() ? 1 : 2);
    f.writeInt(QStringLiteral("NUMBEROFELEMENTS3D"), 2);

    // Every key of an entry is its first element of that name below the
    // entry, so NAME and COPYRIGHT come before the translations that reuse
    // these names.
    struct Set2D {
        const char* name;
        const char* nameEn;
        QString mapFile;
        int minDist, maxDist, background;
        double viewAllHeight;
    };
    std::vector<Set2D> sets{{"Demokarte", "Demo map", desc.mapFile, 100, 40000, 255, width}};
    // The same area as a tile set whose tiles show their level, with a grey
    // background and a narrower zoom range.
    if (!desc.levelMapFile.isEmpty())
        sets.push_back({"Demokarte Kachelstufen", "Demo map tile levels", desc.levelMapFile, 200, 30000, 230,
                        0.8 * width});
    for (int i = 0; i < int(sets.size()); ++i) {
        const Set2D& set = sets[size_t(i)];
        XML_File d2 = f.addListElement(QStringLiteral("DATA2D"), i);
        d2.writeString(QStringLiteral("NAME"), QString::fromUtf8(set.name));
        d2.writeString(QStringLiteral("COPYRIGHT"), copyright);
        writeTranslation(d2, 1033, QString::fromUtf8(set.nameEn), copyrightEn);
        d2.writeDouble(QStringLiteral("COORD_LU_X"), desc.west);
        d2.writeDouble(QStringLiteral("COORD_LU_Y"), desc.south);
        d2.writeDouble(QStringLiteral("COORD_RO_X"), desc.east);
        d2.writeDouble(QStringLiteral("COORD_RO_Y"), desc.north);
        d2.writeString(QStringLiteral("MAP_FILE"), set.mapFile);
        d2.writeDouble(QStringLiteral("MPP"), mpp);
        d2.writeInt(QStringLiteral("MIN_DIST"), set.minDist);
        d2.writeInt(QStringLiteral("MAX_DIST"), set.maxDist);
        // Map exports render at the map's own resolution and level.
        d2.writeDouble(QStringLiteral("EMPP"), mpp);
        d2.writeInt(QStringLiteral("EXPORTLEVEL"), 0);
        d2.writeString(QStringLiteral("MAPEXPORTCOPYRIGHT"), copyright);
        d2.writeBool(QStringLiteral("MAPEXPORT"), false);
        d2.writeBool(QStringLiteral("SHOWCOPYRIGHT"), true);
        d2.writeInt(QStringLiteral("BACKGROUND_R"), set.background);
        d2.writeInt(QStringLiteral("BACKGROUND_G"), set.background);
        d2.writeInt(QStringLiteral("BACKGROUND_B"), set.background);
        d2.writeP3D(QStringLiteral("VIEWALLPOSITION"), P3D(width / 2, height / 2, set.viewAllHeight));
    }

    // The terrain and the same terrain in fog (its second scene file).
    struct Set3D {
        const char* name;
        const char* nameEn;  // null: no translation
        const char* scene;
        double minHeight;
    };
    const Set3D sets3D[] = {{"Demogelände", "Demo terrain", kSceneFile3D, kMinHeight3D},
                            {"Demogelände im Nebel", nullptr, kSceneFile3DFog, kMinHeightFog3D}};
    for (int i = 0; i < 2; ++i) {
        const Set3D& set = sets3D[i];
        XML_File d3 = f.addListElement(QStringLiteral("DATA3D"), i);
        d3.writeString(QStringLiteral("NAME"), QString::fromUtf8(set.name));
        d3.writeString(QStringLiteral("CONFIGFILENAME"), QLatin1String(set.scene));
        d3.writeDouble(QStringLiteral("MPP"), mpp);
        d3.writeDouble(QStringLiteral("MINEPSMESHQUALITY"), 0.5);
        d3.writeDouble(QStringLiteral("MAXEPSMESHQUALITY"), 4.0);
        d3.writeDouble(QStringLiteral("MINHEIGHT"), set.minHeight);
        d3.writeString(QStringLiteral("COPYRIGHT"), copyright);
        if (set.nameEn) writeTranslation(d3, 1033, QString::fromUtf8(set.nameEn), copyrightEn);
    }

    return writeArchive(f, scratch, folder + QLatin1Char('/') + QLatin1String(kDataConfigArchive),
                        "Dataconfig.xml", error);
}

bool writeDefaultSettings(const QString& folder, const QString& home, const ProductSpec& desc, QString* error) {
    ConfigManager settings;
    settings.setFieldOfView(desc.fieldOfView);
    setStartView3D(settings);
    // The 2D start view: the area's centre (map coordinates) from above; the
    // wheel zooms towards the cursor.
    settings.setStartView2D(P3D((desc.west + desc.east) / 2, (desc.south + desc.north) / 2,
                                desc.extract ? kStartHeight2DExtract : kStartHeight2D));
    settings.setMouseWheelFunc(1);
    settings.setCheckUpdates(false);
    settings.setStartInfoShow(desc.startInfo);
    settings.setStartInfoFileName(QLatin1String(kStartInfoFile));
    settings.setShowTutorialOnStart(false);
    // The user's language, as an installer sets it: German (help, tutorial,
    // translations and the language list of the options follow it).
    settings.setLanguage(1031);
    settings.setAutoSaveConfig(true);
    settings.setMap2DGrid(1);
    settings.setMap2DMassstab(1);
    setChooserSettings(settings);
    setRoutedLineLook(settings);
    if (desc.extract)
        settings.setVectorSettings(QStringLiteral(";1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19;1;1;"));
    // The photo layer's thumbnails stay in the installation folder.
    settings.setPhotoLayerCacheDir(home + QStringLiteral("/PhotoCache"));
    settings.setPhotoLayerCacheSize(20);

    const QString path =
        folder + QLatin1Char('/') + QLatin1String(kDefaultSettingsStem) + QStringLiteral(".xml");
    XML_File f;
    f.openForSave(path, QStringLiteral("Glidora-Config-File"));
    settings.writeSettings(f.addElement(QStringLiteral("GLOBAL_SETTINGS")));
    XML_File windows = f.addElement(QStringLiteral("WINDOW_SETTINGS"));
    // The GPS assistant's models with the Navibe unit chosen on the second
    // serial port, where `make gps-demo` puts its emulator.
    std::vector<std::unique_ptr<GPSModels>> models;
    models.push_back(std::make_unique<GarminGPS>());
    models.push_back(std::make_unique<GPSNavibe>());
    models.back()->port = 2;
    GPSModels::writeModelList(windows.addElement(QStringLiteral("GPS")), *models.back(), models);
    for (const char* section : {"SEARCH", "PDA", "PATHS"}) windows.addElement(QLatin1String(section));
    return closeFile(f, path, error);
}

// The getting-started page, in UTF-8 with its character set stated. Its
// words follow the 2D view's mouse: the middle button (or Shift with the
// left) moves the map, the right button (or Alt with the left) and the wheel
// zoom, the left button alone selects.
bool writeStartInfo(const QString& folder, const ProductSpec& desc, QString* error) {
    const QString html =
        QStringLiteral(
            "<html><head><meta charset=\"utf-8\"><title>Erste Schritte</title></head><body>"
            "<h1>Willkommen bei %1</h1>"
            "<p>%2 Verschieben Sie die Karte mit "
            "gedrückter mittlerer Maustaste (oder Umschalt und linker Maustaste), vergrößern und "
            "verkleinern Sie sie mit dem Mausrad oder mit gedrückter rechter Maustaste; die linke "
            "Maustaste allein zieht einen Auswahlrahmen auf. Öffnen Sie die 3D-Ansicht, um über das "
            "Gelände zu fliegen.</p>"
            "<p>Unter „Datei“ › „Einstellungen“ erreichen Sie die Einstellungen; dieses Fenster können "
            "Sie unten abschalten.</p></body></html>")
            .arg(desc.prodName.toHtmlEscaped(), desc.holds.toHtmlEscaped());
    return writeBytes(folder + QLatin1Char('/') + QLatin1String(kStartInfoFile), html.toUtf8(), error);
}

void registerFolder(const QString& key, const QString& folder) {
    LocalSettings::setMachineValue(key,
                                   RegistryValue{QStringLiteral("INSTDIR"), RegistryValue::String, folder});
}

// The product list finds the installation under its REGISTRYPATH, the
// product under REGISTRY_PATH\Glidora\2.0.
void writeRegistry(const QString& folder, const ProductSpec& desc) {
    registerFolder(desc.registryPath, folder);
    registerFolder(desc.registryPath + QStringLiteral("\\Glidora\\2.0"), folder);
}

// The folder the product is installed in.
QString homeOf(const QString& folder, const Options& options) {
    return options.installFolder.isEmpty() ? folder : QDir(options.installFolder).absolutePath();
}

bool writeProduct(const QString& folder, const ProductSpec& desc, const Options& options, QString* error) {
    if (!QDir().mkpath(folder)) return fail(error, featuredb::messages::cannotCreateFolder(folder, errno));
    const QString home = homeOf(folder, options);
    if (!writeProductDescription(folder, desc, error) || !writeDataConfig(folder, desc, options, error) ||
        !writeDefaultSettings(folder, home, desc, error) || !writeStartInfo(folder, desc, error))
        return false;
    if (!options.deferRegistry) writeRegistry(home, desc);
    return true;
}

// Another product of the set: listed as "Glidora <name>", in the registry
// below the demo's key followed by " <name>", without start-info page.
ProductSpec sibling(const char* key, const QString& name, const QString& prodName, const QString& prodNameEn,
                    int fieldOfView) {
    ProductSpec desc;
    desc.key = QLatin1String(key);
    desc.listName = QStringLiteral("Glidora ") + name;
    desc.registryPath = QLatin1String(kRegistryPath) + QLatin1Char(' ') + name;
    desc.prodName = desc.folderName = prodName;
    desc.prodNameEn = prodNameEn;
    desc.fieldOfView = fieldOfView;
    desc.startInfo = false;
    return desc;
}

// A closed border polygon around a box, in the border file form.
QByteArray borderFile(double west, double south, double east, double north) {
    QByteArray b;
    const double corners[][2] = {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
    for (const auto& c : corners)
        b += QByteArray::number(c[0], 'f', 1) + ',' + QByteArray::number(c[1], 'f', 1) + '\n';
    return b + "END\n";
}

// A region folder: its description and its data list.
bool writeRegion(const QString& folder, const QString& name, QString* error) {
    XML_File cfg;
    const QString path = folder + QStringLiteral("/Product.cfg");
    QDir().mkpath(folder);
    cfg.openForSave(path, QStringLiteral("Product-Config-File"));
    cfg.writeString(QStringLiteral("NAME"), name);
    return closeFile(cfg, path, error) &&
           writeBytes(folder + QStringLiteral("/Maps/files.lst"), "region.blob\n", error);
}

}  // namespace

void registerProduct(const QString& folder, const Options& options) {
    if (!options.registryFolder.isEmpty()) LocalSettings::setFolder(options.registryFolder);
    writeRegistry(QDir(folder).absolutePath(), ProductSpec());
}

bool writeProductFiles(const QString& folder, const Options& options, QString* error) {
    const QString dir = QDir(folder).absolutePath();
    if (!options.registryFolder.isEmpty()) LocalSettings::setFolder(options.registryFolder);
    ProductSpec demo;
    demo.levelMapFile = QLatin1String(kLevelTileSet2D);
    demo.features = true;
    demo.searchVersion = 5;
    const Area& area = options.area;
    demo.coordSystem = coordSystemToString(area.coordSystem);
    demo.zone = area.zone;
    demo.west = area.west, demo.south = area.south, demo.east = area.east, demo.north = area.north;
    if (!options.osmExtract.isEmpty()) {
        // Around a real extract: named after it, its data named with their
        // licence, and no level tile set (that one shows the invented hills'
        // own box).
        const QString name = options.extractName.isEmpty() ? QFileInfo(options.osmExtract).fileName()
                                                           : options.extractName;
        const int km = int(std::lround((area.east - area.west) / 1000.0));
        demo.prodName = demo.prodNameEn = QStringLiteral("Glidora ") + name;
        demo.daten = QStringLiteral("%1: Straßen, Orte und Adressen von OpenStreetMap über erzeugtem Hügelland, "
                                    "%2 x %2 km")
                         .arg(name)
                         .arg(km);
        demo.datenEn = QStringLiteral("%1: streets, places and addresses from OpenStreetMap over generated hills, "
                                      "%2 x %2 km")
                           .arg(name)
                           .arg(km);
        demo.clva = QStringLiteral("Kartendaten © OpenStreetMap-Mitwirkende (ODbL), Gelände erzeugt");
        demo.clvaEn = QStringLiteral("Map data © OpenStreetMap contributors (ODbL), generated terrain");
        demo.holds = QStringLiteral("Die Karte zeigt die echten Straßen, Orte und Adressen von %1 aus "
                                    "OpenStreetMap (Daten © OpenStreetMap-Mitwirkende, ODbL) über erzeugtem "
                                    "Hügelland von %2 × %2 km; Suche und Routenplanung arbeiten auf diesen "
                                    "Straßen.")
                         .arg(name)
                         .arg(km);
        demo.levelMapFile.clear();
        demo.extract = true;
    }
    return writeProduct(dir, demo, options, error) && writeProductList(dir, {demo}, error);
}

bool writeProductSet(const QString& folder, const Options& options, ProductSet* set, QString* error) {
    const QString root = QDir(folder).absolutePath();
    ProductSet s;
    s.demo = root + QStringLiteral("/Glidora Demo");
    s.west = root + QStringLiteral("/Glidora West");
    s.disc = root + QStringLiteral("/Glidora DVD");
    s.live = root + QStringLiteral("/Glidora Live");
    s.westRegion = root + QStringLiteral("/Regionen/West");
    s.discRoot = root + QStringLiteral("/dvd");
    s.server = root + QStringLiteral("/server");
    if (set) *set = s;
    if (!options.registryFolder.isEmpty()) LocalSettings::setFolder(options.registryFolder);

    ProductSpec demo;
    demo.compatibleProducts = QStringList{QLatin1String(kWestKey)};
    demo.features = true;
    demo.searchVersion = 5;

    ProductSpec west = sibling(kWestKey, QStringLiteral("West"), QStringLiteral("Glidora Westhang"),
                               QStringLiteral("Glidora West Slope"), 50);
    west.hasRegions = true;
    west.regionLists = true;
    // The older search: the town's features without the current search
    // tables.
    west.features = true;
    west.searchVersion = 2;

    ProductSpec disc = sibling(kDiscKey, QStringLiteral("DVD"), QStringLiteral("Glidora auf DVD"),
                               QStringLiteral("Glidora on DVD"), 55);
    disc.readFromDvd = true;
    disc.regionLists = true;

    // The virtual map: UTM zone 32 around 10° E, 49° N, online heights.
    ProductSpec live = sibling(kLiveKey, QStringLiteral("Live"), QStringLiteral("Glidora Live"),
                               QStringLiteral("Glidora Live"), 60);
    live.daten = QStringLiteral("Online-Karte");
    live.datenEn = QStringLiteral("Online map");
    live.coordSystem = QStringLiteral("csUTM");
    live.zone = 32;
    live.west = 32500000;  // UTM eastings carry the zone
    live.south = 5400000;
    live.east = 32600000;
    live.north = 5500000;
    live.mpp = 1.0;
    live.mapFile = QStringLiteral("2D.maptileservice");
    live.hasRegions = true;
    live.virtualMap = true;
    live.remoteHeights = true;

    const std::vector<ProductSpec> products{demo, west, disc, live};
    const QString folders[] = {s.demo, s.west, s.disc, s.live};
    for (size_t i = 0; i < products.size(); ++i)
        if (!writeProduct(folders[i], products[i], options, error)) return false;
    if (!writeProductList(s.demo, products, error)) return false;
    if (!writeFeatureFiles(s.demo, options, error) ||
        !writeShiftedFeatureFiles(s.west, options, kWestTownShift, error))
        return false;
    const QString westSearch = s.west + QStringLiteral("/Features/FeatureData2.dbc");
    if (QFile::exists(westSearch) && !QFile::remove(westSearch))
        return fail(error, QString::fromUtf8("„%1“ kann nicht entfernt werden.").arg(westSearch));

    // The West product's installed region.
    if (!writeRegion(s.westRegion, QStringLiteral("Westhang"), error)) return false;
    registerFolder(
        west.registryPath + QLatin1Char('\\') + QLatin1String(kWestRegionKey) + QStringLiteral("\\2.0"),
        s.westRegion);

    // The data disc: its descriptor names the product, the data folder and
    // the region.
    if (!writeBytes(s.discRoot + QStringLiteral("/DAT.LC"),
                    QByteArray(kDiscKey) + "\ndata\n" + QByteArray(kDiscRegionKey) + "\n", error) ||
        !writeRegion(s.discRoot + QStringLiteral("/data"), QStringLiteral("Nordkamm (DVD)"), error))
        return false;

    // The border files every installation ships: the demo area, the West
    // region and a live map.
    const std::pair<QString, QByteArray> borders[] = {
        {QStringLiteral("border_") + QLatin1String(kProductKey) + QStringLiteral(".dat"),
         borderFile(kAreaWest, kAreaSouth, kAreaEast, kAreaNorth)},
        {QLatin1String(kWestRegionKey) + QStringLiteral(".dat"),
         borderFile(kAreaWest, kAreaSouth, kAreaWest + 5000, kAreaNorth)},
        {QStringLiteral("border_tk50.dat"), borderFile(5.0, 47.0, 15.0, 55.0)},
    };
    for (const QString& install : folders)
        for (const auto& [name, polygon] : borders)
            if (!writeBytes(install + QStringLiteral("/borders/") + name, polygon, error)) return false;

    // The border server: a newer tk50 border, a new Dovrin border and the
    // update of the tk50 tile cache.
    const QString served = s.server + QStringLiteral("/downloads/lc_products/borders/");
    return writeBytes(served + QStringLiteral("borders.txt"),
                      "border_tk50.dat|2030-01-01T00:00:00Z\r\n"
                      "border_dovrin.dat|2030-01-01T00:00:00Z\r\n"
                      "updatemap_tk50.txt|2030-01-01T00:00:00Z\r\n",
                      error) &&
           writeBytes(served + QStringLiteral("border_tk50.dat"), borderFile(5.0, 47.0, 16.0, 55.0), error) &&
           writeBytes(served + QStringLiteral("border_dovrin.dat"), borderFile(9.0, 46.0, 10.0, 47.0),
                      error) &&
           writeBytes(served + QStringLiteral("updatemap_tk50.txt"), "tk50\n#12\n13/4300/2800.png\n", error);
}

}  // namespace demo
