#pragma once
// Helpers of the application-shell tests: a scratch working folder, product
// files packed into blob archives, registry entries and data discs.

#include "app/DataDiscs.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace apptest {

// The text of a fixture below tests/data/app.
std::string fixture(const std::string& name);

// Packs `xml` as the entry `entry` of the blob archive `path`.
void writeArchive(const std::string& path, const char* entry, const std::string& xml);

// A product description: `keys` first (so they win over the same keys that
// follow), then PRODUCT "TEST", DATACONFIGFILENAME "Data.blob", REGISTRY_PATH
// "SOFTWARE\Test\P" and HASREGIONS False.
std::string productXml(const std::string& keys = std::string());
inline constexpr char kRegistryPath[] = "SOFTWARE\\Test\\P";

// A fresh folder that is the working folder while the object lives, with its
// own registry (LocalSettings folder) and no optical volumes.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    QString path() const { return QString::fromStdString(dir_.path()); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Creates a sub-folder (with parents) and returns its path.
    QString mkdir(const QString& relative) const;

    // INSTDIR under `key` + "\" + sub + "\2.0" of the registry.
    void registerPart(const QString& key, const QString& sub, const QString& folder) const;

    // Writes "Product.xml.blob" (productXml(keys)) and, unless empty,
    // "Data.blob" with `dataConfig` into the working folder, and registers
    // the working folder as the installation of kRegistryPath.
    void installProduct(const std::string& keys, const std::string& dataConfig = std::string()) const;

private:
    test::TempDir dir_;
    QString previous_;
};

// A volume provider whose optical volumes are the given folders.
class FakeVolumes : public VolumeProvider {
public:
    FakeVolumes();
    ~FakeVolumes() override;
    QStringList roots;
    QStringList opticalRoots() const override { return roots; }
};

}  // namespace apptest
