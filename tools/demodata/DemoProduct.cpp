// Demo data part 1: the product list, the product description, the data-set
// configuration, the default settings and the registry entries.

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>

namespace demo {

namespace {

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Closes an XML document opened for saving to `scratch` and packs its bytes
// into a blob archive as its one entry (compressed).
bool writeArchive(XML_File& f, const QString& scratch, const QString& path, const char* entry,
                  QString* error) {
    if (!f.close()) return fail(error, QStringLiteral("cannot write %1").arg(scratch));
    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read %1").arg(scratch));
    const QByteArray bytes = in.readAll();
    in.close();
    in.remove();
    QFile::remove(path);
    BlobFile archive;
    const QByteArray file = path.toLocal8Bit();
    if (!archive.open(file.constData(), 1, 1) ||
        !archive.writeEntry(entry, bytes.constData(), int(bytes.size()), false, true) || !archive.close())
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool closeFile(XML_File& f, const QString& path, QString* error) {
    if (!f.close()) return fail(error, QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool writeProductList(const QString& folder, QString* error) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(kProductList);
    XML_File f;
    f.openForSave(path, QStringLiteral("Product-List-File"));
    f.writeInt(QStringLiteral("PRODUCTS"), 1);
    XML_File p = f.addListElement(QStringLiteral("PRODUCT"), 0);
    p.writeString(QStringLiteral("NAME"), QLatin1String(kProductListName));
    p.writeString(QStringLiteral("REGISTRYPATH"), QLatin1String(kRegistryPath));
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

bool writeProductDescription(const QString& folder, QString* error) {
    const QString clva = QStringLiteral("Demodaten © Glidora");
    const QString prodName = QStringLiteral("Glidora Demo");
    const QString daten = QStringLiteral("Erfundenes Hügelland, 10 x 10 km");
    const QString scratch = folder + QStringLiteral("/Product.xml");
    XML_File f;
    f.openForSave(scratch, QStringLiteral("Product-Config-File"));
    auto text = [&f](const char* key, const QString& value) { f.writeString(QLatin1String(key), value); };
    auto flag = [&f](const char* key, bool value) { f.writeBool(QLatin1String(key), value); };
    // Top-level texts before the language entries that reuse their names.
    text("PRODUCT", QLatin1String(kProductKey));
    text("CLVA", clva);
    text("PRODNAME", prodName);
    text("NAME_LANG", prodName);
    text("MAPNAME", QStringLiteral("Demokarte"));
    text("QMFILE", QStringLiteral("glidora"));
    text("CFGFILE", QLatin1String(kDefaultSettingsStem));
    text("CFGUSERFILE", QLatin1String(kUserSettingsStem));
    text("HEIGHTMAP", QLatin1String(kHeightMap));
    text("HEIGHTBASE", QLatin1String(kHeightBase));
    f.writeInt(QStringLiteral("UPDATECONFIGS"), 0);
    f.writeInt(QStringLiteral("GK_ZONE"), kGKZone);
    text("COORDSYSTEM", QStringLiteral("csGK"));
    f.writeInt(QStringLiteral("GK_ZONE_3D"), kGKZone);
    text("COORDSYSTEM_3D", QStringLiteral("csGK"));
    text("DATACONFIGFILENAME", QLatin1String(kDataConfigArchive));
    text("DATEN_TEXT", daten);
    text("VERSION_TEXT", QStringLiteral("8.0"));
    f.writeDouble(QStringLiteral("MINHEIGHT"), 0.0);
    text("REGISTRY_PATH", QLatin1String(kRegistryPath));
    flag("FEATURES", false);
    f.writeInt(QStringLiteral("NUMLANGUAGES"), 2);
    writeLanguage(f, 0, QStringLiteral("Deutsch"), QStringLiteral("de"), 1031, prodName, daten, clva);
    writeLanguage(f, 1, QStringLiteral("English"), QStringLiteral("en"), 1033, QStringLiteral("Glidora Demo"),
                  QStringLiteral("Invented hills, 10 x 10 km"), QStringLiteral("Demo data © Glidora"));
    text("REGISTRYVERSIONVALUE", QStringLiteral("\\2.0"));
    text("PROJECT_BASE", QStringLiteral("Glidora Demo/Projekte/"));
    text("IMPORT_BASE", QStringLiteral("Glidora Demo/Import/"));
    text("EXPORT_BASE", QStringLiteral("Glidora Demo/Export/"));
    text("USERCONFIGRELATIVEPATH", QStringLiteral("Lumicarta\\Glidora Demo\\"));
    text("GLOBALCONFIGRELATIVEPATH", QStringLiteral("Lumicarta\\Glidora Demo\\"));
    flag("READDATAFROMDVD", false);
    flag("PHOTOLAYER", false);
    flag("MODE3D", true);
    flag("HASREGIONS", false);
    text("WINDOWLAYOUTFILENAME", QStringLiteral("WindowLayout"));
    flag("VIRTUALMAP", false);
    flag("COMPOUNDMAP", false);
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

bool writeDataConfig(const QString& folder, const Options& options, QString* error) {
    const QString copyright = QStringLiteral("Demodaten © Glidora");
    const QString copyrightEn = QStringLiteral("Demo data © Glidora");
    const double mpp = (kAreaEast - kAreaWest) / double(options.size > 0 ? options.size : 1);
    const QString scratch = folder + QStringLiteral("/Dataconfig.xml");
    XML_File f;
    f.openForSave(scratch, QStringLiteral("Databasis-Config-File"));
    f.writeInt(QStringLiteral("NUMBEROFELEMENTS2D"), 1);
    f.writeInt(QStringLiteral("NUMBEROFELEMENTS3D"), 1);

    // Every key of an entry is its first element of that name below the
    // entry, so NAME and COPYRIGHT come before the translations that reuse
    // these names.
    XML_File d2 = f.addListElement(QStringLiteral("DATA2D"), 0);
    d2.writeString(QStringLiteral("NAME"), QStringLiteral("Demokarte"));
    d2.writeString(QStringLiteral("COPYRIGHT"), copyright);
    writeTranslation(d2, 1033, QStringLiteral("Demo map"), copyrightEn);
    d2.writeDouble(QStringLiteral("COORD_LU_X"), kAreaWest);
    d2.writeDouble(QStringLiteral("COORD_LU_Y"), kAreaSouth);
    d2.writeDouble(QStringLiteral("COORD_RO_X"), kAreaEast);
    d2.writeDouble(QStringLiteral("COORD_RO_Y"), kAreaNorth);
    d2.writeString(QStringLiteral("MAP_FILE"), QLatin1String(kMapFile2D));
    d2.writeDouble(QStringLiteral("MPP"), mpp);
    d2.writeInt(QStringLiteral("MIN_DIST"), 100);
    d2.writeInt(QStringLiteral("MAX_DIST"), 40000);
    d2.writeInt(QStringLiteral("EXPORTLEVEL"), -1);
    d2.writeString(QStringLiteral("MAPEXPORTCOPYRIGHT"), copyright);
    d2.writeBool(QStringLiteral("MAPEXPORT"), false);
    d2.writeBool(QStringLiteral("SHOWCOPYRIGHT"), true);
    d2.writeInt(QStringLiteral("BACKGROUND_R"), 255);
    d2.writeInt(QStringLiteral("BACKGROUND_G"), 255);
    d2.writeInt(QStringLiteral("BACKGROUND_B"), 255);
    d2.writeP3D(QStringLiteral("VIEWALLPOSITION"),
                P3D((kAreaEast - kAreaWest) / 2, (kAreaNorth - kAreaSouth) / 2, kAreaEast - kAreaWest));

    XML_File d3 = f.addListElement(QStringLiteral("DATA3D"), 0);
    d3.writeString(QStringLiteral("NAME"), QStringLiteral("Demogelände"));
    d3.writeString(QStringLiteral("CONFIGFILENAME"), QLatin1String(kSceneFile3D));
    d3.writeDouble(QStringLiteral("MPP"), mpp);
    d3.writeDouble(QStringLiteral("MINEPSMESHQUALITY"), 0.5);
    d3.writeDouble(QStringLiteral("MAXEPSMESHQUALITY"), 4.0);
    d3.writeDouble(QStringLiteral("MINHEIGHT"), 0.0);
    d3.writeString(QStringLiteral("COPYRIGHT"), copyright);
    writeTranslation(d3, 1033, QStringLiteral("Demo terrain"), copyrightEn);

    return writeArchive(f, scratch, folder + QLatin1Char('/') + QLatin1String(kDataConfigArchive),
                        "Dataconfig.xml", error);
}

bool writeDefaultSettings(const QString& folder, QString* error) {
    ConfigManager settings;
    settings.setFieldOfView(45);
    settings.setScaleZ(100);
    settings.setCheckUpdates(false);
    settings.setStartInfoShow(false);
    settings.setShowTutorialOnStart(false);
    settings.setAutoSaveConfig(true);

    const QString path =
        folder + QLatin1Char('/') + QLatin1String(kDefaultSettingsStem) + QStringLiteral(".xml");
    XML_File f;
    f.openForSave(path, QStringLiteral("Glidora-Config-File"));
    settings.writeSettings(f.addElement(QStringLiteral("GLOBAL_SETTINGS")));
    XML_File windows = f.addElement(QStringLiteral("WINDOW_SETTINGS"));
    for (const char* section : {"GPS", "SEARCH", "PDA", "PATHS"}) windows.addElement(QLatin1String(section));
    return closeFile(f, path, error);
}

void writeRegistry(const QString& folder, const Options& options) {
    if (!options.registryFolder.isEmpty()) LocalSettings::setFolder(options.registryFolder);
    const RegistryValue instDir{QStringLiteral("INSTDIR"), RegistryValue::String, folder};
    // The product list finds the installation under its REGISTRYPATH, the
    // product under REGISTRY_PATH\Glidora\2.0.
    LocalSettings::setMachineValue(QLatin1String(kRegistryPath), instDir);
    LocalSettings::setMachineValue(QLatin1String(kRegistryPath) + QStringLiteral("\\Glidora\\2.0"), instDir);
}

}  // namespace

bool writeProductFiles(const QString& folder, const Options& options, QString* error) {
    const QString dir = QDir(folder).absolutePath();
    if (!QDir().mkpath(dir)) return fail(error, QStringLiteral("cannot create %1").arg(dir));
    if (!writeProductList(dir, error) || !writeProductDescription(dir, error) ||
        !writeDataConfig(dir, options, error) || !writeDefaultSettings(dir, error))
        return false;
    writeRegistry(dir, options);
    return true;
}

}  // namespace demo
