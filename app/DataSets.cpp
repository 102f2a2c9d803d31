// The data-set configuration "Dataconfig.xml" (an entry of the archive named
// by DATACONFIGFILENAME) and the selection of the current 2D and 3D data sets.

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/XML_File.h"
#include "app/Product.h"

#include <algorithm>

namespace {

constexpr int kMaxConfigSize = 16 * 1024 * 1024;

// Translations one file may give all its data sets together; the counts of
// entries missing from the file would otherwise multiply into millions of
// default records.
constexpr int kMaxTranslationsPerFile = Product::kMaxListCount;

int listCount(XML_File& f, const QString& key) {
    return std::clamp(f.readInt(key, 0), 0, Product::kMaxListCount);
}

// The TRANSLATION entries of one data set: names and copyrights by language.
void readTranslations(XML_File& entry, QList<TranslatedText>& names, QList<TranslatedText>& copyrights,
                      int& budget) {
    const int n = std::min(listCount(entry, QStringLiteral("TRANSLATIONS")), budget);
    budget -= n;
    for (int j = 0; j < n; ++j) {
        XML_File t = entry.getListElement(QStringLiteral("TRANSLATION"), j);
        const quint16 id = quint16(t.readInt(QStringLiteral("LANGID"), 0) & 0xFFFF);
        names.append(TranslatedText{id, t.readString(QStringLiteral("NAME"), QString())});
        copyrights.append(TranslatedText{id, t.readString(QStringLiteral("COPYRIGHT"), QString())});
    }
}

}  // namespace

bool Product::readDataConfig(const std::string& archivePath, const std::string& dataFolder,
                             DataSetTable& table) {
    BlobFile archive;
    if (!archive.open(archivePath.c_str(), 0, 0) || !archive.findEntry("Dataconfig.xml")) return false;
    const int size = archive.entrySize();
    if (size < 0 || size > kMaxConfigSize) return false;
    QByteArray bytes(size + 1, '\0');
    const int got = archive.read(bytes.data(), size);
    archive.closeEntry();
    if (got != size) return false;
    bytes.truncate(size);

    // A text that does not parse reads as if every key were missing.
    XML_File f;
    f.openForLoadFromString(QString::fromUtf8(bytes), QStringLiteral("Databasis-Config-File"));
    const QString folder = QString::fromStdString(dataFolder);
    const int c2 = listCount(f, QStringLiteral("NUMBEROFELEMENTS2D"));
    const int c3 = listCount(f, QStringLiteral("NUMBEROFELEMENTS3D"));
    int budget = kMaxTranslationsPerFile;
    for (int i = 0; i < c2; ++i) {
        XML_File e = f.getListElement(QStringLiteral("DATA2D"), i);
        DataSet2D d;
        d.name = e.readString(QStringLiteral("NAME"), QString());
        readTranslations(e, d.nameTranslations, d.copyrightTranslations, budget);
        d.coordLUX = e.readDouble(QStringLiteral("COORD_LU_X"), 0);
        d.coordLUY = e.readDouble(QStringLiteral("COORD_LU_Y"), 0);
        d.coordROX = e.readDouble(QStringLiteral("COORD_RO_X"), 0);
        d.coordROY = e.readDouble(QStringLiteral("COORD_RO_Y"), 0);
        d.mapFile = e.readString(QStringLiteral("MAP_FILE"), QString());
        d.mpp = e.readDouble(QStringLiteral("MPP"), 0);
        d.minDist = e.readInt(QStringLiteral("MIN_DIST"), 0);
        d.maxDist = e.readInt(QStringLiteral("MAX_DIST"), 0);
        d.exportLevel = e.readInt(QStringLiteral("EXPORTLEVEL"), -1);
        d.exportMpp = e.readDouble(QStringLiteral("EMPP"), d.mpp);
        d.dataFolder = folder;
        d.copyright = e.readString(QStringLiteral("COPYRIGHT"), QString());
        d.mapExportCopyright = e.readString(QStringLiteral("MAPEXPORTCOPYRIGHT"), QString());
        d.mapExport = e.readBool(QStringLiteral("MAPEXPORT"), false);
        d.showCopyright = e.readBool(QStringLiteral("SHOWCOPYRIGHT"), false);
        d.backgroundR = e.readInt(QStringLiteral("BACKGROUND_R"), 255);
        d.backgroundG = e.readInt(QStringLiteral("BACKGROUND_G"), 255);
        d.backgroundB = e.readInt(QStringLiteral("BACKGROUND_B"), 255);
        d.viewAllPosition = e.readP3D(QStringLiteral("VIEWALLPOSITION"), P3D(0, 0, 0));
        table.sets2D.push_back(std::move(d));
    }
    for (int i = 0; i < c3; ++i) {
        XML_File e = f.getListElement(QStringLiteral("DATA3D"), i);
        DataSet3D d;
        d.name = e.readString(QStringLiteral("NAME"), QString());
        d.configFileName = e.readString(QStringLiteral("CONFIGFILENAME"), QString());
        d.mpp = e.readDouble(QStringLiteral("MPP"), 0);
        d.minEpsMeshQuality = e.readDouble(QStringLiteral("MINEPSMESHQUALITY"), 0);
        d.maxEpsMeshQuality = e.readDouble(QStringLiteral("MAXEPSMESHQUALITY"), 0);
        d.minHeight = e.readDouble(QStringLiteral("MINHEIGHT"), 0);
        d.dataFolder = folder;
        d.copyright = e.readString(QStringLiteral("COPYRIGHT"), QString());
        readTranslations(e, d.nameTranslations, d.copyrightTranslations, budget);
        table.sets3D.push_back(std::move(d));
    }
    f.close();
    return true;
}

bool Product::applyCurrentDataSet2D() {
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    if (!d) return false;
    COORD_LU_X = d->coordLUX;
    COORD_LU_Y = d->coordLUY;
    COORD_RO_X = d->coordROX;
    COORD_RO_Y = d->coordROY;
    MAP_FILE.replace(d->mapFile);
    MIN_DIST = d->minDist;
    MAX_DIST = d->maxDist;
    MPP = d->mpp;
    METERPROPIXELPDAEXPORT = d->exportMpp;
    PDAEXPORTLEVEL = d->exportLevel;
    DRAWCOPYRIGHT2D = d->showCopyright;
    BACKGROUND_R = d->backgroundR;
    BACKGROUND_G = d->backgroundG;
    BACKGROUND_B = d->backgroundB;
    if (VIRTUALMAP || COMPOUNDMAP) MAP_FILE.replace("2D.maptileservice");
    return true;
}

bool Product::applyCurrentDataSet3D() {
    const DataSet3D* d = dataSets.getDataSet3D(currentDataSet3D);
    if (!d) return false;
    mpp3D = d->mpp;
    MINHEIGHT = d->minHeight;
    return true;
}

QString Product::getDataFolder2D() const {
    if (VIRTUALMAP || COMPOUNDMAP) return QString();
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    return d ? d->dataFolder : QString();
}

QString Product::getDataFolder3D() const {
    const DataSet3D* d = dataSets.getDataSet3D(currentDataSet3D);
    return d ? d->dataFolder : QString();
}

QString Product::getDataFolder2D(int index) const {
    const DataSet2D* d = dataSets.getDataSet2D(index);
    return d ? d->name : QString();
}

QString Product::getDataFolder3D(int index) const {
    const DataSet3D* d = dataSets.getDataSet3D(index);
    return d ? d->name : QString();
}

const char* Product::getCopyright2D() const {
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    if (!d) return CLVA.get();
    copyright2D.replace(d->copyright);
    return copyright2D.get();
}

const char* Product::getCopyright3D() const {
    const DataSet3D* d = dataSets.getDataSet3D(currentDataSet3D);
    if (!d) return CLVA.get();
    copyright3D.replace(d->copyright);
    return copyright3D.get();
}

bool Product::isMapExportAllowed2D() const {
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    return d && GARMINGPSMAPEXPORT && d->mapExport;
}

std::string Product::getMapExportCopyright() const {
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    return d ? d->mapExportCopyright.toLocal8Bit().toStdString() : GPSEXPORTCOPYRIGHT;
}

void Product::setCompoundBounds(const BBox2D& box) {
    if (!COMPOUNDMAP || VIRTUALMAP) return;
    COORD_LU_X = box.min.x;
    COORD_LU_Y = box.min.y;
    COORD_RO_X = box.max.x;
    COORD_RO_Y = box.max.y;
    for (DataSet2D& d : dataSets.sets2D) {
        d.coordLUX = box.min.x;
        d.coordLUY = box.min.y;
        d.coordROX = box.max.x;
        d.coordROY = box.max.y;
    }
}
