// Installation folder, regions and data discs of a product.
//
// The registry (LocalSettings' machine-wide keys) lists below REGISTRY_PATH
// one sub-key per installed part; its version key (sub-key +
// REGISTRYVERSIONVALUE) holds the plain string value "INSTDIR" with the
// part's folder. The sub-key "Glidora" is the program's own installation,
// every other one a region. Data discs are the optical volumes whose "DAT.LC"
// names this product (or a compatible one). Every present region contributes
// the data files its list files name as blob sources.

#include "UtilsLib/BlobSourceList.h"
#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/DataDiscs.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "app/mapservices/MapTileService.h"
#include "coords/CoordManager.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

const QString kOwnKey = QStringLiteral("Glidora");

constexpr int kMaxLineLength = 1023;
constexpr qint64 kMaxListFileSize = 64 * 1024 * 1024;

bool isOwnEntry(const RegionEntry& e) { return e.key == kOwnKey; }

// A registry folder in this system's form: "/" joins, cleaned.
QString registryFolder(const QString& value) { return QDir::cleanPath(toSlashes(value)); }

}  // namespace

QString Product::getBorderFolder() {
    return QDir::cleanPath(getCommonAppDataDir() + QStringLiteral("/Lumicarta/Vistaro Live/borders/"));
}

QString Product::borderFileOf(const QString& regionKey) {
    QString name = regionKey;
    name.replace(QLatin1Char('/'), QLatin1Char(' '));
    return name + QStringLiteral(".dat");
}

void Product::collectOpticalDrives() {
    for (const QString& root : VolumeProvider::current().opticalRoots()) {
        if (opticalDrives.contains(root)) continue;
        opticalDrives << root;
        std::printf("%s\n", root.toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

bool Product::readProductCfg(RegionEntry& entry) const {
    XML_File f;
    const bool open = f.openForLoad(resolvePath(QStringLiteral("Product.cfg"), entry.dataFolder),
                                    QStringLiteral("Product-Config-File"));
    entry.name = f.readString(QStringLiteral("NAME"), entry.key);
    const int n = std::clamp(f.readInt(QStringLiteral("TRANSLATIONS"), 0), 0, kMaxListCount);
    if (n > 0) {
        entry.translations.clear();
        for (int i = 0; i < n; ++i) {
            XML_File t = f.getListElement(QStringLiteral("TRANSLATION"), i);
            entry.translations.append(TranslatedText{quint16(t.readInt(QStringLiteral("LANGID"), 0) & 0xFFFF),
                                                     t.readString(QStringLiteral("NAME"), QString())});
        }
    }
    if (open) f.close();
    return true;
}

// The data-file lists of a region: each non-empty line names an archive in
// the list's sub-folder of the region. False when a list cannot be read.
bool Product::readDataFileList(RegionEntry& entry) {
    bool all = true;
    for (int i = 0; i < updateConfigs.size(); ++i) {
        const QString sub = toSlashes(updateConfigPaths[i]);
        QFile list(resolvePath(sub + QLatin1Char('/') + toSlashes(updateConfigs[i]), entry.dataFolder));
        if (!list.open(QIODevice::ReadOnly) || list.size() > kMaxListFileSize) {
            all = false;
            continue;
        }
        const QString virtualName = installDir + QLatin1Char('/') + updateConfigPaths[i] + QLatin1Char('/') +
                                    updateConfigs[i] + QStringLiteral(":MAP");
        while (!list.atEnd()) {
            QByteArray line = list.readLine();
            while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
            if (line.isEmpty() || line.size() > kMaxLineLength) continue;
            blobSources.append(BlobSource{
                virtualName, resolvePath(sub + QLatin1Char('/') + decode8Bit(line), entry.dataFolder)});
        }
    }
    return all;
}

void Product::checkRegion(RegionEntry& entry) {
    readProductCfg(entry);
    entry.present = readDataFileList(entry);
}

// The data discs of this product: entries for those not known yet are added
// (present) and their roots noted. Returns how many were added.
int Product::readDataDiscs() {
    int added = 0;
    for (const QString& root : std::as_const(opticalDrives)) {
        DiscDescriptor disc;
        if (!readDiscDescriptor(root, disc)) continue;
        RegionEntry e;
        e.key = disc.regionKey;
        e.dataFolder = disc.folder.isEmpty() ? root : resolvePath(disc.folder, root);
        e.present = true;
        readProductCfg(e);
        if (disc.product != PRODUCT && !isCompatibleProduct(disc.product)) continue;
        if (isRegionKnown(e)) continue;
        regions.append(e);
        discFolders << root;
        ++added;
    }
    return added;
}

bool Product::findInstallation() {
    setLastError(QString());
    collectOpticalDrives();
    if (!LocalSettings::machineKeyExists(REGISTRY_PATH)) {
        setLastError(tr("Registrypfad %1 konnte nicht geöffnet werden").arg(REGISTRY_PATH));
        return false;
    }
    const QStringList subKeys = LocalSettings::machineSubKeys(REGISTRY_PATH);
    if (subKeys.isEmpty()) {
        setLastError(tr("Kein Glidora in der Registry unter %1 gefunden.").arg(REGISTRY_PATH));
        return false;
    }
    bool installFound = false;
    for (const QString& key : subKeys) {
        const QString versionKey = REGISTRY_PATH + QLatin1Char('\\') + key + REGISTRYVERSIONVALUE;
        for (const RegistryValue& v : LocalSettings::machineValues(versionKey)) {
            if (v.name != QLatin1String("INSTDIR") || v.type != RegistryValue::String) continue;
            RegionEntry e;
            e.key = key;
            e.dataFolder = registryFolder(v.data.toString());
            if (key == kOwnKey) {
                installDir = e.dataFolder;
                installFound = true;
            } else {
                readProductCfg(e);
            }
            regions.append(e);
        }
    }
    if (!installFound) {
        setLastError(tr("Es wurde kein Glidora-Installationspfad in der Registry unter %1 gefunden.")
                         .arg(REGISTRY_PATH));
        return false;
    }

    bool found = false;
    for (RegionEntry& e : regions) {
        if (isOwnEntry(e)) continue;
        checkRegion(e);
        if (e.present) found = true;
    }
    removeMissingRegions();
    const int r = static_cast<int>(regions.size());

    if (readDataDiscs() > 0) found = true;
    for (int i = r; i < regions.size(); ++i) {
        checkRegion(regions[i]);
        if (regions[i].present) found = true;
    }

    if (countRegions() == 0 && !regions.isEmpty()) {
        for (const RegionEntry& e : std::as_const(regions))
            if (isOwnEntry(e) && ((READDATAFROMDVD && e.present) || !HASREGIONS)) found = true;
    }
    if (r == 1 && VIRTUALMAP) found = true;
    return found;
}

bool Product::scanDataFolders() {
    // Regions on optical volumes are dropped and the discs read again, so an
    // ejected disc's region goes and a newly inserted one's comes.
    const QStringList roots = opticalDrives;
    regions.erase(std::remove_if(regions.begin(), regions.end(),
                                 [&roots](const RegionEntry& e) {
                                     return std::any_of(roots.begin(), roots.end(),
                                                        [&e](const QString& root) {
                                                            return isPathBelow(e.dataFolder, root);
                                                        });
                                 }),
                  regions.end());
    // Volumes are mounted under new roots here: pick up those mounted since.
    collectOpticalDrives();
    if (!opticalDrives.isEmpty()) {
        discFolders.clear();
        readDataDiscs();
    }
    blobSources.clear();
    QStringList borders;
    const QString borderFolder = getBorderFolder();
    for (RegionEntry& e : regions) {
        if (isOwnEntry(e)) continue;
        checkRegion(e);
        if (e.present) borders << borderFolder + QLatin1Char('/') + borderFileOf(e.key);
    }
    if (!borders.isEmpty()) {
        const auto service = MapTileServiceManager::instance().getService(kMapService2D);
        if (const auto map = service ? service->getCurrentMap() : nullptr) {
            std::vector<std::string> files;
            for (const QString& f : std::as_const(borders))
                files.push_back(QFile::encodeName(f).toStdString());
            map->loadBorderData(files);
            map->close();
        }
    }
    return true;
}

void Product::registerBlobSources() const {
    for (const BlobSource& s : blobSources) {
        const QByteArray name = s.virtualName.toLocal8Bit();
        const QByteArray path = s.realPath.toLocal8Bit();
        registerSource(name.constData(), path.constData(), true);
    }
}

void Product::activateDataSources() const {
    clearBlobRegistryCache();
    registerBlobSources();
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    CoordManager::instance()->origin2D = d ? P2D(d->coordLUX, d->coordLUY) : P2D(0, 0);
}

int Product::countRegions() const {
    const int n = static_cast<int>(std::count_if(
        regions.begin(), regions.end(), [](const RegionEntry& e) { return !isOwnEntry(e) && e.present; }));
    return n == 0 && VIRTUALMAP ? 1 : n;
}

void Product::removeMissingRegions() {
    regions.erase(std::remove_if(regions.begin(), regions.end(),
                                 [](const RegionEntry& e) { return !isOwnEntry(e) && !e.present; }),
                  regions.end());
}

bool Product::isRegionKnown(const RegionEntry& entry) const {
    return std::any_of(regions.begin(), regions.end(),
                       [&entry](const RegionEntry& e) { return e.name == entry.name; });
}

bool Product::isCompatibleProduct(const QString& key) const {
    // An empty key names no product, even when the lists hold empty texts.
    if (key.isEmpty()) return false;
    return key == COMPATIBLEPRODUCT || compatibleProducts.contains(key);
}

bool Product::isProductDiscPresent(const QString& key) {
    collectOpticalDrives();
    for (const QString& root : std::as_const(opticalDrives)) {
        DiscDescriptor disc;
        if (readDiscDescriptor(root, disc) && disc.product == key) return true;
    }
    return false;
}

bool Product::isDataAvailable(Product* product) {
    if (!product || product->countRegions() > 0 || !product->READDATAFROMDVD) return true;
    return isProductDiscPresent(product->PRODUCT);
}
