// The product description: "Product.xml", normally the entry of the blob
// archive "Product.xml.blob" in the installation folder. Every key is the
// first element of its name anywhere below the document element; missing or
// malformed keys take their defaults and never fail the read.

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/XML_File.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "coords/CoordManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A description larger than this is not a description.
constexpr int kMaxDescriptionSize = 16 * 1024 * 1024;

// A list count from a file, capped before anything is sized by it.
int listCount(XML_File& f, const char* key) {
    // A negative or missing count gives 0, so the loops that use it do not run; a count of 25000
    // gives 10000 and the elements beyond that are not read.
    return std::clamp(f.readInt(QLatin1String(key), 0), 0, Product::kMaxListCount);
}

// The returned array is a temporary that lives until the end of the caller's full expression, long
// enough for OwnedCString::replace to copy it. For a missing key constData() still points to an
// empty text, not to null, so the slot then holds "" and its getter returns a usable pointer.
QByteArray text8(XML_File& f, const char* key) {
    return f.readString(QLatin1String(key), QString()).toLocal8Bit();
}

// Truncated toward zero, held in an int.
int truncated(double v) {
    // Casting a double outside the int range is undefined, so both ends are tested first. The
    // bounds lie one beyond the limits because a fraction is still cut off: 2147483647.9 passes
    // and becomes 2147483647. The negated comparison also catches NaN, which ends up as the
    // smallest int.
    if (!(v > double(std::numeric_limits<int>::min()) - 1.0)) return std::numeric_limits<int>::min();
    if (!(v < double(std::numeric_limits<int>::max()) + 1.0)) return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(v));
}

}  // namespace

// Runs in three steps: preset values, read, then values derived from MPP. The presets matter
// mainly when the archive cannot be read, because readDescription assigns nearly all of these
// fields again, with its own defaults for missing keys. It leaves mpp3D and the two current
// data-set indexes alone, so those presets survive a successful read.
bool Product::loadProductDescription() {
    VERSION_TEXT = QStringLiteral("X.X.X");
    FONT_TEXT = QStringLiteral("<font face=arial size=3>");
    mpp3D = -1;
    METERPROPIXELPDAEXPORT = -1;
    currentDataSet2D = 0;
    currentDataSet3D = 0;
    PICSIGNTEXSIZE = 64;
    PDAEXPORTLEVEL = -1;
    MISSINGDATACONTROL2D = false;
    MISSINGDATACONTROLMIN2D = 0;
    MISSINGDATACONTROLMAX2D = 0;
    MISSINGDATACONTROL3D = false;
    MISSINGDATACONTROLMIN3D = 0;
    MISSINGDATACONTROLMAX3D = 0;
    SEARCHPOI = false;
    FEATURES = false;
    DRAWCOPYRIGHT2D = false;
    REGISTRYVERSIONVALUE = QStringLiteral("\\2.0");

    if (!readProductXml(QStringLiteral("Product.xml.blob"), true)) return false;
    // The description has no key for mpp3D, so the -1 set above is still there and the 2D value is
    // taken over. MPP is not read from the description either; it is whatever the product holds at
    // this moment.
    if (mpp3D < 0) mpp3D = MPP;
    // Only a negative number in the file selects MPP here. A missing key has been read as 0 and
    // stays 0.
    if (METERPROPIXELPDAEXPORT < 0) METERPROPIXELPDAEXPORT = MPP;
    return true;
}

// Both sources end in one opened XML_File that readDescription evaluates. The fields are touched
// only after the opening has succeeded, so a false result leaves the product's description fields
// as they were before the call.
bool Product::readProductXml(const QString& path, bool fromArchive) {
    XML_File f;
    const QString file = resolvePath(path);
    if (fromArchive) {
        const QString failure = tr("Product.xml.blob konnte nicht gelesen werden");
        BlobFile archive;
        const QByteArray name = file.toLocal8Bit();
        // The order matters: the entry is looked up only in an archive that did open, and
        // entrySize, read and closeEntry below all refer to the entry found here.
        if (!archive.open(name.constData(), 0, 0) || !archive.findEntry("Product.xml")) {
            setLastError(failure);
            return false;
        }
        const int size = archive.entrySize();
        if (size < 0) {
            setLastError(QString());
            return false;
        }
        // The size comes from the file, so it is checked before memory is requested. At most
        // 16777216 bytes pass, which also keeps size + 1 from overflowing.
        if (size > kMaxDescriptionSize) {
            setLastError(failure);
            return false;
        }
        // The array is one byte longer than the entry and filled with zeros; truncate below drops
        // the extra byte so that it does not become part of the XML text.
        QByteArray bytes(size + 1, '\0');
        const int got = archive.read(bytes.data(), size);
        archive.closeEntry();
        // A short read counts as a failure, since a cut-off description must not be parsed. The
        // entry is closed before this test, so it is closed on both outcomes.
        if (got != size) {
            setLastError(failure);
            return false;
        }
        bytes.truncate(size);
        if (!f.openForLoadFromString(QString::fromUtf8(bytes), QStringLiteral("Product-Config-File"))) {
            setLastError(failure);
            return false;
        }
    } else if (!f.openForLoad(file, QStringLiteral("Product-Config-File"))) {
        setLastError(tr("Product.xml konnte nicht gelesen werden"));
        return false;
    }
    const bool ok = readDescription(f);
    f.close();
    return ok;
}

// Assigns each field from its key or its default, so a second read leaves nothing over from the
// first. The order matters in one place: the language block falls back on CLVA, PRODNAME,
// NAME_LANG and DATEN_TEXT, which must have been read by then. The result is true in all cases.
bool Product::readDescription(XML_File& f) {
    // initSystemFolders must have run before, otherwise the three base folders below lack their
    // documents prefix.
    const QString docs = getDocumentsDir();
    auto str = [&f](const char* key, const QString& def = QString()) {
        return f.readString(QLatin1String(key), def);
    };
    auto num = [&f](const char* key, int def) { return f.readInt(QLatin1String(key), def); };
    auto real = [&f](const char* key, double def) { return f.readDouble(QLatin1String(key), def); };
    auto flag = [&f](const char* key, bool def) { return f.readBool(QLatin1String(key), def); };

    PRODUCT = str("PRODUCT");
    CLVA.replace(text8(f, "CLVA").constData());
    PRODNAME.replace(text8(f, "PRODNAME").constData());
    NAME_LANG.replace(text8(f, "NAME_LANG").constData());
    MAPNAME.replace(text8(f, "MAPNAME").constData());
    QMFILE.replace(text8(f, "QMFILE").constData());
    CFGFILE.replace(text8(f, "CFGFILE").constData());
    CFGUSERFILE.replace(text8(f, "CFGUSERFILE").constData());
    HEIGHTMAP.replace(text8(f, "HEIGHTMAP").constData());
    HEIGHTBASE.replace(text8(f, "HEIGHTBASE").constData());
    URL_NAME.replace(text8(f, "URL_NAME").constData());
    HELPFILE.replace(text8(f, "HELPFILE").constData());
    HELPFILEPRODUCT.replace(text8(f, "HELPFILEPRODUCT").constData());
    LEGENDE.replace(text8(f, "LEGENDE").constData());
    HELPLEGEND = flag("HELPLEGEND", false);
    PRODUCTTOUR.replace(text8(f, "PRODUCTTOUR").constData());
    OVERVIEWMAPDIR = str("OVERVIEWMAPDIR");
    OVERVIEWMAP2DCONFIG = str("OVERVIEWMAP2DCONFIG");
    OVERVIEWMAP3DCONFIG = str("OVERVIEWMAP3DCONFIG");
    PICSIGNTEXSIZE = num("PICSIGNTEXSIZE", 0);

    // The plural key holds the count, the singular one names the repeated element.
    const int updateCount = listCount(f, "UPDATECONFIGS");
    updateConfigPaths.clear();
    updateConfigs.clear();
    for (int i = 0; i < updateCount; ++i) {
        // Both lists grow by one entry per element, even when a key is missing and gives an empty
        // text, so the same index in each belongs to the same configuration.
        XML_File e = f.getListElement(QStringLiteral("UPDATECONFIG"), i);
        updateConfigPaths << e.readString(QStringLiteral("CONFIGRELATIVEPATH"), QString());
        updateConfigs << e.readString(QStringLiteral("CONFIG"), QString());
    }

    GK_ZONE = num("GK_ZONE", 0);
    COORDSYSTEM = coordSystemFromString(str("COORDSYSTEM"));
    GK_ZONE_3D = num("GK_ZONE_3D", 0);
    // When this yields -1, getCoordSystem3D and getGKZone3D both return the 2D values, whatever
    // GK_ZONE_3D contains.
    COORDSYSTEM_3D = coordSystemFromString(str("COORDSYSTEM_3D"));
    DATACONFIGFILENAME = str("DATACONFIGFILENAME");
    DATEN_TEXT = str("DATEN_TEXT");
    FONT_TEXT = str("FONT_TEXT");
    VERSION_TEXT = str("VERSION_TEXT");
    MINHEIGHT = real("MINHEIGHT", 0.0);
    REGISTRY_PATH = str("REGISTRY_PATH");
    UPDATE_SERVER = str("UPDATE_SERVER");
    UPDATE_DEFINITION = str("UPDATE_DEFINITION");
    UPDATE_LOCALDEFINITION = str("UPDATE_LOCALDEFINITION");
    UPDATE_PRODUCT = str("UPDATE_PRODUCT");
    UPDATE_DOWNLOADDIR = str("UPDATE_DOWNLOADDIR");
    FEATURES = flag("FEATURES", false);
    SEARCHPOI = flag("SEARCHPOI", false);
    DRAWCOPYRIGHT2D = flag("DRAWCOPYRIGHT2D", false);

    // Only the upper end is capped here; zero and negative counts go on to the test below. The cap
    // protects the two reserve calls: 20000 becomes 10000.
    const int numLanguages = std::min(num("NUMLANGUAGES", 0), kMaxListCount);
    LOCRHOME = str("LOCRHOME");
    LOCRREGISTER = str("LOCRREGISTER");
    languages.clear();
    languageTexts.clear();
    // The product thus has at least one language. Without a list it is German (id 1031), with the
    // texts taken from the top-level keys read above and no routing net name.
    if (numLanguages < 1) {
        languages.push_back(ProductLanguage{QStringLiteral("Deutsch"), 1031, QStringLiteral("de")});
        languageTexts.push_back(
            LanguageTexts{QString::fromLocal8Bit(CLVA.get()), QString::fromLocal8Bit(PRODNAME.get()),
                          QString::fromLocal8Bit(NAME_LANG.get()), DATEN_TEXT, QString()});
    } else {
        languages.reserve(size_t(numLanguages));
        languageTexts.reserve(size_t(numLanguages));
        for (int i = 0; i < numLanguages; ++i) {
            XML_File e = f.getListElement(QStringLiteral("LANGUAGE"), i);
            ProductLanguage l;
            l.name = e.readString(QStringLiteral("NAME"), QString());
            l.shortName = e.readString(QStringLiteral("SHORTNAME"), QString());
            // Keeps the low 16 bits: 66567 (0x10407) becomes 1031 (0x0407).
            l.id = quint16(e.readInt(QStringLiteral("INFO"), 0) & 0xFFFF);
            LanguageTexts t;
            t.clva = e.readString(QStringLiteral("CLVA"), QString());
            t.prodName = e.readString(QStringLiteral("PRODNAME"), QString());
            t.nameLang = e.readString(QStringLiteral("NAME_LANG"), QString());
            t.datenText = e.readString(QStringLiteral("DATEN_TEXT"), QString());
            t.routingNetName = e.readString(QStringLiteral("ROUTINGNETNAME"), QString());
            // The two vectors must be extended together, since a language and its texts are
            // matched by index alone.
            languages.push_back(l);
            languageTexts.push_back(t);
        }
    }

    PDAEXPORTLEVEL = num("PDAEXPORTLEVEL", 0);
    METERPROPIXELPDAEXPORT = real("METERPROPIXELPDAEXPORT", 0.0);
    MISSINGDATACONTROLMIN2D = num("MISSINGDATACONTROLMIN2D", 0);
    MISSINGDATACONTROLMAX2D = num("MISSINGDATACONTROLMAX2D", 0);
    MISSINGDATACONTROL2D = flag("MISSINGDATACONTROL2D", false);
    MISSINGDATACONTROLMIN3D = num("MISSINGDATACONTROLMIN3D", 0);
    MISSINGDATACONTROLMAX3D = num("MISSINGDATACONTROLMAX3D", 0);
    MISSINGDATACONTROL3D = flag("MISSINGDATACONTROL3D", false);
    SENSIBILITY = real("SENSIBILITY", 0.0);
    SINGLELEGEND = flag("SINGLELEGEND", false);
    DBSEARCHLIMIT = num("DBSEARCHLIMIT", 0);
    HELPLEGEND = flag("HELPLEGEND", false);
    // The value carries its own leading backslash, because getRegistryKeyPath appends it directly
    // to "\Glidora"; the default therefore ends the path in "/Glidora/2.0".
    REGISTRYVERSIONVALUE = str("REGISTRYVERSIONVALUE", QStringLiteral("\\2.0"));
    // The documents folder already ends in "/", so the keys hold relative paths. A missing key
    // makes the base the documents folder itself.
    PROJECT_BASE = docs + str("PROJECT_BASE");
    IMPORT_BASE = docs + str("IMPORT_BASE");
    EXPORT_BASE = docs + str("EXPORT_BASE");
    USERCONFIGRELATIVEPATH = str("USERCONFIGRELATIVEPATH");
    GLOBALCONFIGRELATIVEPATH = str("GLOBALCONFIGRELATIVEPATH");
    READDATAFROMDVD = flag("READDATAFROMDVD", false);
    TAVONAME = flag("TAVONAME", true);
    ROUTINGOPTIONS = flag("ROUTINGOPTIONS", true);
    PHOTOLAYER = flag("PHOTOLAYER", false);
    // getPhotoLayerRequestCacheSize accepts 0, so the defaults count as a given size; a negative
    // number in either key makes it return false.
    PHOTOLAYERREQUESTCACHESIZEX = num("PHOTOLAYERREQUESTCACHESIZEX", 0);
    PHOTOLAYERREQUESTCACHESIZEY = num("PHOTOLAYERREQUESTCACHESIZEY", 0);
    PHOTOLAYERLOADDISTANCE = real("PHOTOLAYERLOADDISTANCE", 0.0);
    PHOTOLAYERICONDISTANCE = real("PHOTOLAYERICONDISTANCE", 0.0);
    CLIENTNAME = str("CLIENTNAME");
    PHOTOLAYERTEXTURECACHESIZE = num("PHOTOLAYERTEXTURECACHESIZE", 1024);
    PHOTOLAYERTEXTURECACHETILESIZE = num("PHOTOLAYERTEXTURECACHETILESIZE", 100);
    COMPATIBLEPRODUCT = str("COMPATIBLEPRODUCT");

    const int compatibleCount = listCount(f, "COMPATIBLEPRODUCTS");
    compatibleProducts.clear();
    for (int i = 0; i < compatibleCount; ++i) {
        XML_File e = f.getListElement(QStringLiteral("COMPATIBLEPRODUCT"), i);
        compatibleProducts << e.readString(QStringLiteral("PRODUCT"), QString());
    }

    LINEEDIT = flag("LINEEDIT", true);
    DIASHOW = flag("DIASHOW", true);
    MODE3D = flag("MODE3D", true);
    GLIDORALITE = flag("GLIDORALITE", false);
    TUTORIALASSISTANT = flag("TUTORIALASSISTANT", true);
    HASREGIONS = flag("HASREGIONS", true);
    VELMARSUPPORT = flag("VELMARSUPPORT", true);
    FALKCROSSOVER = flag("FALKCROSSOVER", false);
    TOOLDIRECTORY = str("TOOLDIRECTORY");
    HASRECOMMENDEDTOURS = flag("HASRECOMMENDEDTOURS", true);
    REDUCELINEGPSEXPORT = flag("REDUCELINEGPSEXPORT", false);
    NAVIBEGPS = flag("NAVIBEGPS", false);
    GARMINGPSMAPEXPORT = flag("GARMINGPSMAPEXPORT", false);
    GPSEXPORTCOPYRIGHT = text8(f, "GPSEXPORTCOPYRIGHT").toStdString();
    MAXEXPORTTILES = num("MAXEXPORTTILES", -1);
    DOWNLOADLINK = str("DOWNLOADLINK", makerLink("/service/download.html"));
    SELECTEDTOURSPRODUCT = str("SELECTEDTOURSPRODUCT");
    SEARCHVERSION = num("SEARCHVERSION", 2);
    WINDOWLAYOUTFILENAME = str("WINDOWLAYOUTFILENAME", QStringLiteral("WindowLayout"));
    // Stored without a closing slash, as getRoutingMarkerPath adds one.
    ROUTINGMARKERPATH = str("ROUTINGMARKERPATH", QStringLiteral("Lumicarta"));
    ROUTINGMARKEROFFSET2D = f.readP2D(QStringLiteral("ROUTINGMARKEROFFSET2D"), P2D(0, 0));
    ROUTINGMARKERSIZE2D = float(real("ROUTINGMARKERSIZE2D", 1.05));
    ROUTINGMARKERFONTSIZE = num("ROUTINGMARKERFONTSIZE", 14);
    ROUTINGMARKERFONTRECTX = num("ROUTINGMARKERFONTRECTX", 41);
    ROUTINGMARKERFONTRECTY = num("ROUTINGMARKERFONTRECTY", 7);
    ROUTINGMARKERFONTRECTWIDTH = num("ROUTINGMARKERFONTRECTWIDTH", 29);
    ROUTINGMARKERFONTRECTHEIGHT = num("ROUTINGMARKERFONTRECTHEIGHT", 16);
    ROUTINGUSESTREETTYPE = flag("ROUTINGUSESTREETTYPE", false);
    VIRTUALMAP = flag("VIRTUALMAP", false);
    // Read as a real number, so fractions and oversized values are accepted: 1500000.7 becomes
    // 1500000 and 5000000000 becomes 2147483647.
    VIRTUALMAPHEIGHT = truncated(real("VIRTUALMAPHEIGHT", 1000000.0));
    VIRTUALMAPWIDTH = truncated(real("VIRTUALMAPWIDTH", 1000000.0));
    MAPREGIONDYNAMIC = flag("MAPREGIONDYNAMIC", false);
    COMPOUNDMAP = flag("COMPOUNDMAP", false);
    GEOBOOKMARKS = flag("GEOBOOKMARKS", false);
    REMOTEHEIGHTPROFILE = flag("REMOTEHEIGHTPROFILE", false);
    SHOWHEIGHTIN2D = flag("SHOWHEIGHTIN2D", true);
    HASLEGEND = flag("HASLEGEND", true);
    HASFILECOLLECTION = flag("HASFILECOLLECTION", true);
    HASVECTORLAYER = flag("HASVECTORLAYER", true);
    SHOWVIRTUALMAP = flag("SHOWVIRTUALMAP", false);
    HASOSMTOURLIST = flag("HASOSMTOURLIST", true);
    GLOBALPRODUCT = str("GLOBALPRODUCT");
    LCSHOPLINK = str("LCSHOPLINK", makerLink("/shop/produktliste/kategorie/lumicarta-karten.html"));
    return true;
}
