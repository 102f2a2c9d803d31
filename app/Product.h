#pragma once
// The configuration of one installed map product or edition: its texts and
// file names, languages, feature switches, coordinate systems, 2D and 3D data
// sets, installation folder and regions, update and photo-service settings and
// routing-marker appearance. Every part of the program asks the current
// product (Product::current) for these values instead of hard-wiring them.
//
// A product is filled by init() from three sources in the working folder (its
// installation folder) and the registry:
//   - the product description, entry "Product.xml" of "Product.xml.blob"
//     (ProductDescription.cpp),
//   - the data-set configuration, entry "Dataconfig.xml" of the archive the
//     description names (DataSets.cpp),
//   - the installation and region look-up in the registry (LocalSettings)
//     and on data discs (ProductInstallation.cpp).
//
// Products are copied by value; a copy is independent of its source. GUI
// thread only.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class Maptype;
class XML_File;

// A text in one language (Windows language id, low 16 bits).
struct TranslatedText {
    quint16 langId = 0;
    QString text;
};

// One language the product offers, in file order.
struct ProductLanguage {
    QString name;       // display name
    quint16 id = 0;     // Windows language id, e.g. 1031
    QString shortName;  // e.g. "de"
};

// The product texts of one language (same index as the language).
struct LanguageTexts {
    QString clva;
    QString prodName;
    QString nameLang;
    QString datenText;
    QString routingNetName;
};

struct DataSet2D {
    QString name;
    QList<TranslatedText> nameTranslations;
    double coordLUX = 0, coordLUY = 0;  // lower-left corner, 2D coordinate system
    double coordROX = 0, coordROY = 0;  // upper-right corner
    QString mapFile;                    // in the data folder
    double mpp = 0;                     // metres per pixel
    int minDist = 0, maxDist = 0;
    int exportLevel = -1;
    double exportMpp = 0;  // EMPP; its own MPP when missing
    QString dataFolder;    // ends in "/"
    QString copyright;
    QString mapExportCopyright;
    bool mapExport = false;
    QList<TranslatedText> copyrightTranslations;
    bool showCopyright = false;
    int backgroundR = 255, backgroundG = 255, backgroundB = 255;
    P3D viewAllPosition{0, 0, 0};
};

struct DataSet3D {
    QString name;
    QList<TranslatedText> nameTranslations;
    QString configFileName;
    double mpp = 0;
    double minEpsMeshQuality = 0, maxEpsMeshQuality = 0;
    double minHeight = 0;
    QString dataFolder;  // ends in "/"
    QString copyright;
    QList<TranslatedText> copyrightTranslations;
};

// The 2D and 3D data sets of a product, in file order.
struct DataSetTable {
    std::vector<DataSet2D> sets2D;
    std::vector<DataSet3D> sets3D;

    // Null when the index is negative or not below the size.
    const DataSet2D* getDataSet2D(int index) const;
    const DataSet3D* getDataSet3D(int index) const;
};

// An installed region or a data disc (or the program's own registry entry,
// key "Glidora", which is never counted, checked or given sources).
struct RegionEntry {
    QString key;  // registry sub-key, or line 3 of a disc's "DAT.LC"
    QString name;
    QString dataFolder;
    QList<TranslatedText> translations;
    bool present = false;
};

// A NUL-terminated 8-bit text owned by its holder, or null.
class OwnedCString {
public:
    OwnedCString() = default;
    explicit OwnedCString(const char* text) { replace(text); }
    const char* get() const { return value_ ? value_->c_str() : nullptr; }
    // Stores a copy; null leaves the slot null.
    void replace(const char* text);
    void replace(const QString& text);

private:
    std::optional<std::string> value_;
};

class Product {
    Q_DECLARE_TR_FUNCTIONS(Product)

public:
    // A data file of a present region, for the blob layer.
    struct BlobSource {
        QString virtualName;
        QString realPath;
    };

    // Counts that size lists of the product files are capped to this.
    static constexpr int kMaxListCount = 10000;

    Product();
    virtual ~Product();
    Product(const Product&) = default;
    Product& operator=(const Product&) = default;

    // The current product; set by the installed-products manager when it
    // makes a product current (null before).
    static Product* current();
    static void setCurrent(Product* product);

    // --- Initialisation --------------------------------------------------

    // Reads the description, the data sets and the installation from the
    // working folder (the installation folder) and the registry.
    bool init();
    // Sets the pre-read values and reads "Product.xml.blob" from the working
    // folder.
    bool loadProductDescription();
    // Reads a description file: a blob archive holding "Product.xml", or with
    // `fromArchive` false a plain XML file.
    bool readProductXml(const QString& path, bool fromArchive);
    // Reads "Dataconfig.xml" of an archive into `table`; every data set gets
    // `dataFolder` as its folder. False (the table unchanged) when the entry
    // cannot be read.
    static bool readDataConfig(const std::string& archivePath, const std::string& dataFolder,
                               DataSetTable& table);
    // The configured language's texts and data-set names.
    void applyLanguage();

    // The text of the last failure of the description reader or the
    // installation look-up (translated).
    static QString lastError();

    // --- System folders (shared by all products) -------------------------

    // Application data = QStandardPaths::GenericDataLocation, documents =
    // DocumentsLocation, common application data = the LocalSettings setting
    // "Folders/CommonAppData" (by default the application-data folder); each
    // ends in "/", empty when it cannot be determined.
    static void initSystemFolders();
    static QString getAppDataDir();
    static QString getCommonAppDataDir();
    static QString getDocumentsDir();
    // The application-data folder followed by "Lumicarta/".
    static QString getVendorDataDir();

    // --- Texts and file names (8-bit, owned by the product) --------------

    const char* getClva() const { return CLVA.get(); }
    const char* getProdName() const { return PRODNAME.get(); }
    const char* getNameLang() const { return NAME_LANG.get(); }
    const char* getMapName() const { return MAPNAME.get(); }
    const char* getQmFile() const { return QMFILE.get(); }
    const char* getCfgFile() const { return CFGFILE.get(); }
    const char* getCfgUserFile() const { return CFGUSERFILE.get(); }
    const char* getHeightMap() const { return HEIGHTMAP.get(); }
    const char* getHeightBase() const { return HEIGHTBASE.get(); }
    const char* getUrlName() const { return URL_NAME.get(); }
    const char* getLegende() const { return LEGENDE.get(); }
    const char* getProductTour() const { return PRODUCTTOUR.get(); }
    const char* getHelpFile() const { return HELPFILE.get(); }
    const char* getHelpFileProduct() const { return HELPFILEPRODUCT.get(); }
    const char* getMapFile2D() const { return MAP_FILE.get(); }
    void setHeightMap(const char* text) { HEIGHTMAP.replace(text); }
    void setMapFile2D(const char* text) { MAP_FILE.replace(text); }

    QString getProduct() const { return PRODUCT; }
    QString getDatenText() const { return DATEN_TEXT; }
    QString getFontText() const { return FONT_TEXT; }
    QString getVersionText() const { return VERSION_TEXT; }
    QString getProjectBase() const { return PROJECT_BASE; }
    QString getImportBase() const { return IMPORT_BASE; }
    QString getExportBase() const { return EXPORT_BASE; }
    QString getOverviewMapDir() const { return OVERVIEWMAPDIR; }
    QString getOverviewMap2DConfig() const { return OVERVIEWMAP2DCONFIG; }
    QString getOverviewMap3DConfig() const { return OVERVIEWMAP3DCONFIG; }
    QString getDataConfigFileName() const { return DATACONFIGFILENAME; }
    QString getRegistryPath() const { return REGISTRY_PATH; }
    QString getRegistryVersionValue() const { return REGISTRYVERSIONVALUE; }
    QString getUserConfigRelativePath() const { return USERCONFIGRELATIVEPATH; }
    QString getGlobalConfigRelativePath() const { return GLOBALCONFIGRELATIVEPATH; }
    QString getLocrHome() const { return LOCRHOME; }
    QString getLocrRegister() const { return LOCRREGISTER; }
    QString getClientName() const { return CLIENTNAME; }
    QString getShopLink() const { return LCSHOPLINK; }
    QString getDownloadLink() const { return DOWNLOADLINK; }
    QString getWindowLayoutFileName() const { return WINDOWLAYOUTFILENAME; }
    QString getUpdateServer() const { return UPDATE_SERVER; }
    QString getUpdateDefinition() const { return UPDATE_DEFINITION; }
    QString getUpdateLocalDefinition() const { return UPDATE_LOCALDEFINITION; }
    QString getUpdateProduct() const { return UPDATE_PRODUCT; }
    QString getUpdateDownloadDir() const { return UPDATE_DOWNLOADDIR; }
    QString getCompatibleProduct() const { return COMPATIBLEPRODUCT; }
    QStringList getCompatibleProducts() const { return compatibleProducts; }
    QString getSelectedToursProduct() const { return SELECTEDTOURSPRODUCT; }
    QString getRoutingNetName() const { return routingNetName; }
    // The update configurations: sub-folder of a region and its list file.
    QStringList getUpdateConfigPaths() const { return updateConfigPaths; }
    QStringList getUpdateConfigs() const { return updateConfigs; }
    std::string getGpsExportCopyright() const { return GPSEXPORTCOPYRIGHT; }
    // The current 2D data set's MAPEXPORTCOPYRIGHT, or GPSEXPORTCOPYRIGHT
    // without a current 2D data set.
    std::string getMapExportCopyright() const;
    // Empty when TOOLDIRECTORY is empty, else the installation folder, "/"
    // and TOOLDIRECTORY (with "/" joins).
    std::string getToolDirectory() const;
    // ROUTINGMARKERPATH followed by "/".
    QString getRoutingMarkerPath() const;
    virtual QString getGlobalProduct() const;

    // --- Coordinate systems ----------------------------------------------

    int getCoordSystem() const { return COORDSYSTEM; }
    int getGKZone() const { return GK_ZONE; }
    // COORDSYSTEM_3D and GK_ZONE_3D, or the 2D values when COORDSYSTEM_3D is
    // -1 (the test is on the system, not on the zone).
    int getCoordSystem3D() const;
    int getGKZone3D() const;

    // --- Current 2D and 3D values -----------------------------------------

    double getCoordLUX() const { return COORD_LU_X; }
    double getCoordLUY() const { return COORD_LU_Y; }
    double getCoordROX() const { return COORD_RO_X; }
    double getCoordROY() const { return COORD_RO_Y; }
    void setCoordLUX(double v) { COORD_LU_X = v; }
    void setCoordLUY(double v) { COORD_LU_Y = v; }
    void setCoordROX(double v) { COORD_RO_X = v; }
    void setCoordROY(double v) { COORD_RO_Y = v; }
    double getMetersPerPixel2D() const { return MPP; }
    double getMetersPerPixel3D() const { return mpp3D; }
    double getExportMetersPerPixel() const { return METERPROPIXELPDAEXPORT; }
    int getMinDist2D() const { return MIN_DIST; }
    int getMaxDist2D() const { return MAX_DIST; }
    int getBackgroundRed() const { return BACKGROUND_R; }
    int getBackgroundGreen() const { return BACKGROUND_G; }
    int getBackgroundBlue() const { return BACKGROUND_B; }
    double getMinHeight() const { return MINHEIGHT; }
    int getPdaExportLevel() const { return PDAEXPORTLEVEL; }
    bool getDrawCopyright2D() const { return DRAWCOPYRIGHT2D; }

    // --- Feature switches and values read by other subsystems -----------

    bool isVirtualMap() const { return VIRTUALMAP; }
    bool isCompoundMap() const { return COMPOUNDMAP; }
    bool hasGeoBookmarks() const { return GEOBOOKMARKS; }
    bool isMode3D() const { return MODE3D; }
    bool isGlidoraLite() const { return GLIDORALITE; }
    bool hasTutorialAssistant() const { return TUTORIALASSISTANT; }
    bool hasRecommendedTours() const { return HASRECOMMENDEDTOURS; }
    bool hasLegend() const { return HASLEGEND; }
    bool hasFileCollection() const { return HASFILECOLLECTION; }
    bool hasVectorLayer() const { return HASVECTORLAYER; }
    bool hasOsmTourList() const { return HASOSMTOURLIST; }
    bool hasRegions() const { return HASREGIONS; }
    bool readsDataFromDvd() const { return READDATAFROMDVD; }
    int getSearchVersion() const { return SEARCHVERSION; }
    bool hasSearchPoi() const { return SEARCHPOI; }
    void setSearchPoi(bool on) { SEARCHPOI = on; }
    bool reducesLineGpsExport() const { return REDUCELINEGPSEXPORT; }
    bool hasFalkCrossover() const { return FALKCROSSOVER; }
    bool hasNavibeGps() const { return NAVIBEGPS; }
    bool hasFeatures() const { return FEATURES; }
    bool hasPhotoLayer() const { return PHOTOLAYER; }
    bool hasLineEdit() const { return LINEEDIT; }
    bool hasDiaShow() const { return DIASHOW; }
    bool hasRoutingOptions() const { return ROUTINGOPTIONS; }
    bool hasSingleLegend() const { return SINGLELEGEND; }
    bool hasHelpLegend() const { return HELPLEGEND; }
    bool showsHeightIn2D() const { return SHOWHEIGHTIN2D; }
    bool hasRemoteHeightProfile() const { return REMOTEHEIGHTPROFILE; }
    bool hasGarminGpsMapExport() const { return GARMINGPSMAPEXPORT; }
    bool getMissingDataControl2D() const { return MISSINGDATACONTROL2D; }
    int getMissingDataControlMin2D() const { return MISSINGDATACONTROLMIN2D; }
    int getMissingDataControlMax2D() const { return MISSINGDATACONTROLMAX2D; }
    bool getMissingDataControl3D() const { return MISSINGDATACONTROL3D; }
    int getMissingDataControlMin3D() const { return MISSINGDATACONTROLMIN3D; }
    int getMissingDataControlMax3D() const { return MISSINGDATACONTROLMAX3D; }
    double getSensibility() const { return SENSIBILITY; }
    int getPhotoLayerTextureCacheSize() const { return PHOTOLAYERTEXTURECACHESIZE; }
    int getPhotoLayerTextureCacheTileSize() const { return PHOTOLAYERTEXTURECACHETILESIZE; }
    double getPhotoLayerLoadDistance() const { return PHOTOLAYERLOADDISTANCE; }
    double getPhotoLayerIconDistance() const { return PHOTOLAYERICONDISTANCE; }
    // True with both values when both are >= 0.
    bool getPhotoLayerRequestCacheSize(int& x, int& y) const;
    int getMaxExportTiles() const { return MAXEXPORTTILES; }
    int getPicSignTexSize() const { return PICSIGNTEXSIZE; }
    int getVirtualMapWidth() const { return VIRTUALMAPWIDTH; }
    int getVirtualMapHeight() const { return VIRTUALMAPHEIGHT; }
    bool getRoutingUseStreetType() const { return ROUTINGUSESTREETTYPE; }
    P2D getRoutingMarkerOffset2D() const { return ROUTINGMARKEROFFSET2D; }
    float getRoutingMarkerSize2D() const { return ROUTINGMARKERSIZE2D; }
    int getRoutingMarkerFontSize() const { return ROUTINGMARKERFONTSIZE; }
    int getRoutingMarkerFontRectX() const { return ROUTINGMARKERFONTRECTX; }
    int getRoutingMarkerFontRectY() const { return ROUTINGMARKERFONTRECTY; }
    int getRoutingMarkerFontRectWidth() const { return ROUTINGMARKERFONTRECTWIDTH; }
    int getRoutingMarkerFontRectHeight() const { return ROUTINGMARKERFONTRECTHEIGHT; }
    int getPermutationSeed() const { return permutationSeed; }

    // --- Folders -----------------------------------------------------------

    QString getInstallDir() const { return installDir; }
    QString getBaseDir() const { return BASEDIR; }
    // The application-data folder followed by USERCONFIGRELATIVEPATH, with
    // "/" joins and a trailing "/".
    QString getUserConfigDir() const;
    // REGISTRY_PATH without its root "SOFTWARE\" prefix (nine characters),
    // then "\Glidora" and REGISTRYVERSIONVALUE, with every "\" turned into "/".
    QString getRegistryKeyPath() const;

    // --- Languages ---------------------------------------------------------

    int getNumLanguages() const { return static_cast<int>(languages.size()); }
    const ProductLanguage* getLanguage(int index) const;
    quint16 getLanguageId(int index) const;
    const ProductLanguage* findLanguage(quint16 id) const;
    int indexOfLanguage(quint16 id) const;
    QString getLanguageShortName(quint16 id) const;
    const LanguageTexts* getLanguageTexts(int index) const;

    // The about box's list of installed regions (HTML), empty without regions.
    QString getInstalledRegionsText() const;

    // --- Data sets ---------------------------------------------------------

    int getNumDataSets2D() const { return static_cast<int>(dataSets.sets2D.size()); }
    int getNumDataSets3D() const { return static_cast<int>(dataSets.sets3D.size()); }
    const DataSet2D* getDataSet2D(int index) const { return dataSets.getDataSet2D(index); }
    const DataSet3D* getDataSet3D(int index) const { return dataSets.getDataSet3D(index); }
    const DataSetTable& getDataSetsAsRead() const { return dataSetsAsRead; }
    int getCurrentDataSet2D() const { return currentDataSet2D; }
    int getCurrentDataSet3D() const { return currentDataSet3D; }
    void setCurrentDataSet2D(int index) { currentDataSet2D = index; }
    void setCurrentDataSet3D(int index) { currentDataSet3D = index; }
    // Copy the current data set's values into the product's current fields;
    // false (nothing changed) without a current data set.
    bool applyCurrentDataSet2D();
    bool applyCurrentDataSet3D();
    // The current data set's folder; empty for virtual and compound maps and
    // without a current data set.
    QString getDataFolder2D() const;
    QString getDataFolder3D() const;
    // The NAME of a data set; empty for an index out of range.
    QString getDataFolder2D(int index) const;
    QString getDataFolder3D(int index) const;
    // The current data set's copyright as local 8-bit text (kept until the
    // next call of the same operation), or CLVA without a current data set.
    const char* getCopyright2D() const;
    const char* getCopyright3D() const;
    bool isMapExportAllowed2D() const;
    // Only for compound maps that are not virtual: the current corners and
    // those of every 2D data set become the box.
    void setCompoundBounds(const BBox2D& box);

    // --- Installation, regions and data discs ----------------------------

    bool findInstallation();
    // Appends the roots of the optical volumes now mounted that are not listed
    // yet, and writes each to standard output.
    void collectOpticalDrives();
    // Reads the region's "Product.cfg"; always true.
    bool readProductCfg(RegionEntry& entry) const;
    // The rescan after a medium was inserted or removed; always true.
    bool scanDataFolders();
    void activateDataSources() const;
    void registerBlobSources() const;
    int countRegions() const;
    void removeMissingRegions();
    bool isRegionKnown(const RegionEntry& entry) const;
    bool isCompatibleProduct(const QString& key) const;
    bool isProductDiscPresent(const QString& key);
    bool isDataAvailable(Product* product);

    const QList<RegionEntry>& getRegions() const { return regions; }
    QList<RegionEntry>& regionList() { return regions; }
    const QStringList& getOpticalDrives() const { return opticalDrives; }
    const QStringList& getDiscFolders() const { return discFolders; }
    const QList<BlobSource>& getBlobSources() const { return blobSources; }

    // The local border folder: the common application-data folder followed by
    // "Lumicarta/Vistaro Live/borders", cleaned.
    static QString getBorderFolder();
    // The border file of a region key: every "/" of the key becomes a blank.
    static QString borderFileOf(const QString& regionKey);

    // --- Map services and activation ---------------------------------------

    // The map-tile service that draws the 2D map of virtual and compound
    // products; their MAP_FILE names it.
    static constexpr char kMapService2D[] = "2D.maptileservice";

    // Describes the current 2D data set as a map of the named service (created
    // when missing), with its border from `borderFolder`; with `makeCurrent`
    // it becomes the service's current map (reshaped first for a virtual map)
    // and MAP_FILE names the service. Registers the blob sources in any case.
    void registerLocalMap(bool makeCurrent, const std::string& serviceName, const std::string& borderFolder);
    // Reshapes `type` into the virtual map around `centre` (longitude,
    // latitude): 5000 km square in the UTM zone of the centre, 512-pixel
    // tiles, levels 0 to 13. GK_ZONE becomes that zone.
    void setupVirtualMapType(Maptype& type, const P2D& centre, double metersPerPixel);
    // Moves the virtual map's window to a position (longitude, latitude)
    // outside it and hands the new window and zone to the running program;
    // false (nothing changed) inside the window, for a product that is no
    // virtual map and without the service's current map or a 2D data set.
    bool recenterVirtualMap(const P2D& lonLat);
    // With REMOTEHEIGHTPROFILE: the online height tiles become the height
    // model's height source.
    void setupRemoteHeightModel();
    // Hands the product's coordinate systems, settings, height data, routing
    // markers and key to the running program.
    void applyToSystem();
    // The tile and height server with its scheme (the setting
    // "Web/TileServer", https by default).
    static QString getTileServer();
    // An address on the maker's web server (the setting "Web/MakerServer").
    static QString makerLink(const char* path);

protected:

private:
    static void setLastError(const QString& text);
    bool readDescription(XML_File& f);
    bool readDataFileList(RegionEntry& entry);
    void checkRegion(RegionEntry& entry);
    int readDataDiscs();

    // Fields of the product description.
    QString PRODUCT;
    OwnedCString CLVA, PRODNAME, NAME_LANG, MAPNAME, QMFILE, CFGFILE, CFGUSERFILE, HEIGHTMAP, HEIGHTBASE,
        URL_NAME;
    OwnedCString HELPFILE, LEGENDE, PRODUCTTOUR;
    OwnedCString HELPFILEPRODUCT{""};
    bool HELPLEGEND = false;
    QString OVERVIEWMAPDIR, OVERVIEWMAP2DCONFIG, OVERVIEWMAP3DCONFIG;
    int PICSIGNTEXSIZE = 0;
    int GK_ZONE = 0;
    int COORDSYSTEM = -1;
    int GK_ZONE_3D = 0;
    int COORDSYSTEM_3D = -1;
    QString DATACONFIGFILENAME;
    QString DATEN_TEXT;
    QString FONT_TEXT;
    QString VERSION_TEXT;
    double MINHEIGHT = 0.0;
    QString REGISTRY_PATH;
    QString UPDATE_SERVER, UPDATE_DEFINITION, UPDATE_LOCALDEFINITION, UPDATE_PRODUCT, UPDATE_DOWNLOADDIR;
    bool FEATURES = false;
    bool SEARCHPOI = false;
    bool DRAWCOPYRIGHT2D = false;
    QString LOCRHOME, LOCRREGISTER;
    int PDAEXPORTLEVEL = 0;
    double METERPROPIXELPDAEXPORT = 0.0;
    int MISSINGDATACONTROLMIN2D = 0, MISSINGDATACONTROLMAX2D = 0;
    bool MISSINGDATACONTROL2D = false;
    int MISSINGDATACONTROLMIN3D = 0, MISSINGDATACONTROLMAX3D = 0;
    bool MISSINGDATACONTROL3D = false;
    double SENSIBILITY = 0.0;
    bool SINGLELEGEND = false;
    int DBSEARCHLIMIT = 0;
    QString REGISTRYVERSIONVALUE;
    QString PROJECT_BASE, IMPORT_BASE, EXPORT_BASE;
    QString USERCONFIGRELATIVEPATH, GLOBALCONFIGRELATIVEPATH;
    bool READDATAFROMDVD = false;
    bool TAVONAME = true;
    bool ROUTINGOPTIONS = true;
    bool PHOTOLAYER = false;
    int PHOTOLAYERREQUESTCACHESIZEX = 0, PHOTOLAYERREQUESTCACHESIZEY = 0;
    double PHOTOLAYERLOADDISTANCE = 0.0, PHOTOLAYERICONDISTANCE = 0.0;
    QString CLIENTNAME;
    int PHOTOLAYERTEXTURECACHESIZE = 1024;
    int PHOTOLAYERTEXTURECACHETILESIZE = 100;
    QString COMPATIBLEPRODUCT;
    bool LINEEDIT = true;
    bool DIASHOW = true;
    bool MODE3D = true;
    bool GLIDORALITE = false;
    bool TUTORIALASSISTANT = true;
    bool HASREGIONS = true;
    bool VELMARSUPPORT = true;
    bool FALKCROSSOVER = false;
    QString TOOLDIRECTORY;
    bool HASRECOMMENDEDTOURS = true;
    bool REDUCELINEGPSEXPORT = false;
    bool NAVIBEGPS = false;
    bool GARMINGPSMAPEXPORT = false;
    std::string GPSEXPORTCOPYRIGHT;
    int MAXEXPORTTILES = -1;
    QString DOWNLOADLINK;
    QString SELECTEDTOURSPRODUCT;
    int SEARCHVERSION = 2;
    QString WINDOWLAYOUTFILENAME;
    QString ROUTINGMARKERPATH;
    P2D ROUTINGMARKEROFFSET2D{0, 0};
    float ROUTINGMARKERSIZE2D = 1.05f;
    int ROUTINGMARKERFONTSIZE = 14;
    int ROUTINGMARKERFONTRECTX = 41, ROUTINGMARKERFONTRECTY = 7;
    int ROUTINGMARKERFONTRECTWIDTH = 29, ROUTINGMARKERFONTRECTHEIGHT = 16;
    bool ROUTINGUSESTREETTYPE = false;
    bool VIRTUALMAP = false;
    int VIRTUALMAPHEIGHT = 1000000, VIRTUALMAPWIDTH = 1000000;
    bool MAPREGIONDYNAMIC = false;
    bool COMPOUNDMAP = false;
    bool GEOBOOKMARKS = false;
    bool REMOTEHEIGHTPROFILE = false;
    bool SHOWHEIGHTIN2D = true;
    bool HASLEGEND = true, HASFILECOLLECTION = true, HASVECTORLAYER = true;
    bool SHOWVIRTUALMAP = false;
    bool HASOSMTOURLIST = true;
    QString GLOBALPRODUCT;
    QString LCSHOPLINK;

    // Fields not fed by the description.
    QString installDir;
    QString BASEDIR;
    OwnedCString MAP_FILE;
    double COORD_LU_X = 0, COORD_LU_Y = 0, COORD_RO_X = 0, COORD_RO_Y = 0;
    double MPP = 0;
    int MIN_DIST = 0, MAX_DIST = 0;
    int BACKGROUND_R = 0, BACKGROUND_G = 0, BACKGROUND_B = 0;
    double mpp3D = 0;
    int currentDataSet2D = 0, currentDataSet3D = 0;
    DataSetTable dataSetsAsRead;
    DataSetTable dataSets;
    std::vector<ProductLanguage> languages;
    std::vector<LanguageTexts> languageTexts;
    QString routingNetName;
    QList<RegionEntry> regions;
    QStringList opticalDrives;
    QStringList discFolders;
    QList<BlobSource> blobSources;
    QStringList updateConfigPaths;  // CONFIGRELATIVEPATH of each UPDATECONFIG
    QStringList updateConfigs;      // CONFIG of each UPDATECONFIG
    QStringList compatibleProducts;
    int permutationSeed;
    mutable OwnedCString copyright2D, copyright3D;
};

// "csGK" .. "csMERCATORMETRIC" (exact comparison) and back: coordSystemFromString
// and coordSystemToString of coords/CoordManager.h.
