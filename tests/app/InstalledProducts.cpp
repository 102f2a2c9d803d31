#include "tests/app/InstalledProducts.h"

#include "UtilsLib/LocalSettings.h"
#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace apptest {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void InstalledProducts::SetUp() {
    ws.emplace();
    LocalSettings::setValue("Folders/CommonAppData", ws->path() + "/common");
    LocalSettings::setValue("Web/MakerServer", server.origin());
    demo::Options options;
    options.size = 64;
    QString error;
    ASSERT_TRUE(demo::writeProductSet(ws->path(), options, &set, &error)) << error.toStdString();
    // Every file below the server folder under its relative path.
    QDirIterator it(set.server, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        server.serve(file.mid(set.server.size()), {200, fileBytes(file)});
    }
    ASSERT_TRUE(QDir::setCurrent(set.demo));
}

void InstalledProducts::TearDown() {
    vc.reset();
    MapTileServiceManager::instance().removeService(Product::kMapService2D);
    RemoteTileCacheManager::instance().closeDatabase();
    RemoteTileCacheManager::instance().setCacheDir(std::string());
    volumes.roots.clear();
    ws.reset();
    Product::initSystemFolders();
}

bool InstalledProducts::load() {
    vc = std::make_unique<VersionControl>();
    vc->clearError();
    return vc->loadProductList("ProductsList.xml");
}

bool InstalledProducts::updateEnded() const {
    return QTest::qWaitFor([this] { return vc->findChild<FileUpdateManager*>() == nullptr; }, 20000);
}

}  // namespace apptest
