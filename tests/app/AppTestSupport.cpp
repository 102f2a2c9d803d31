/*
 * Builds the scratch surroundings in which the shell tests run, from real files and process-wide
 * settings. installProduct packs a product description and an optional data configuration into
 * archives, then records the folder in the registry that the Workspace constructor set up.
 * Workspace and FakeVolumes change global state in their constructors and again in their
 * destructors, so their lifetimes decide what the tested code sees.
 */
#include "tests/app/AppTestSupport.h"

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/LocalSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace apptest {

std::string fixture(const std::string& name) { return test::readFile(test::dataPath("app/" + name)); }

void writeArchive(const std::string& path, const char* entry, const std::string& xml) {
    // Removing the old file first makes sure the archive holds only the new entry.
    std::filesystem::remove(path);
    BlobFile archive;
    ASSERT_TRUE(archive.open(path.c_str(), 1, 1));
    ASSERT_TRUE(archive.writeEntry(entry, xml.data(), int(xml.size()), false, true));
    ASSERT_TRUE(archive.close());
}

std::string productXml(const std::string& keys) {
    return "<Root FileFormat=\"Product-Config-File\">" + keys +
           "<PRODUCT>TEST</PRODUCT><DATACONFIGFILENAME>Data.blob</DATACONFIGFILENAME>"
           "<REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>";
}

// previous_ has to be read before setCurrent, as it is what the destructor returns to.
Workspace::Workspace() : previous_(QDir::currentPath()) {
    QDir::setCurrent(path());
    QDir().mkpath(path() + QStringLiteral("/registry"));
    LocalSettings::setFolder(path() + QStringLiteral("/registry"));
}

Workspace::~Workspace() {
    // dir_ is destroyed only after this body, so the working folder has moved away by then.
    QDir::setCurrent(previous_);
    LocalSettings::setFolder(QString());
}

QString Workspace::mkdir(const QString& relative) const {
    const QString p = path() + QLatin1Char('/') + relative;
    QDir().mkpath(p);
    return p;
}

void Workspace::registerPart(const QString& key, const QString& sub, const QString& folder) const {
    LocalSettings::setMachineValue(key + QLatin1Char('\\') + sub + QStringLiteral("\\2.0"),
                                   RegistryValue{QStringLiteral("INSTDIR"), RegistryValue::String, folder});
}

void Workspace::installProduct(const std::string& keys, const std::string& dataConfig) const {
    writeArchive(file("Product.xml.blob"), "Product.xml", productXml(keys));
    if (!dataConfig.empty()) writeArchive(file("Data.blob"), "Dataconfig.xml", dataConfig);
    registerPart(QString::fromLatin1(kRegistryPath), "Glidora", path());
}

FakeVolumes::FakeVolumes() { VolumeProvider::install(this); }

FakeVolumes::~FakeVolumes() { VolumeProvider::install(nullptr); }

}  // namespace apptest
