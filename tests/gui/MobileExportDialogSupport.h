#pragma once
// Set-up of the map export dialog tests: fake volumes, a remote-API device
// double over a temporary folder, a product with the export keys, a
// synthetic renderer that counts its calls, a recording engine and a prompt
// that runs a script on the modal dialog before answering it.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/RapiFolderDevice.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace exporttest {

class Volumes : public MountedVolumeProvider {
public:
    QList<MountedVolume> list;
    QList<MountedVolume> volumes() const override { return list; }
};

// A picture of the pixel positions; counts its calls, can fail.
class CountingRenderer : public MapCutoutRenderer {
public:
    int calls = 0;
    bool fail = false;
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D&) override {
        ++calls;
        if (fail) return nullptr;
        auto b = std::make_unique<MapCutoutBuffer>();
        b->channels = 3;
        b->width = width;
        b->height = height;
        b->bytes.resize(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &b->bytes[(size_t(y) * width + x) * 3];
                p[0] = uchar(120 + x % 64), p[1] = uchar(160 + y % 64), p[2] = 90;
            }
        return b;
    }
};

// A prompt that runs `onExec` on a modal dialog and answers it with the
// returned code (unset: rejected).
class ScriptedPrompt : public RecordingPrompt {
public:
    std::function<int(QDialog&)> onExec;
    int execDialog(QDialog& dialog) override {
        RecordingPrompt::execDialog(dialog);
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }
    QStringList texts() const {
        QStringList out;
        for (const Box& b : boxes())
            if (b.kind != DialogBox) out << b.text;
        return out;
    }
};

// What the recording engine was handed.
struct EngineCall {
    int mode = 0, format = 0, scaleDivisor = 0, coordSystem = -1, zone = 0, flag = -1;
    QString fileName, targetDir, mapName;
    BBox2D region;
    bool corridor = false;
    int distance = 0;
    size_t corridorPoints = 0;
    std::string credit;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        geotest::useDemoArea();
        useProduct("");
        gom()->clear();
        MountedVolumeProvider::install(&volumes_);
        // Garmin units are searched on the test's volumes only.
        qputenv("GLIDORA_GARMIN_MOUNTS", "");
        root_ = QString::fromStdString(dir_.path());
        dialog_ = std::make_unique<WinMobileDeviceExportDialog>();
        dialog_->setRenderer(&renderer_);
        dialog_->setViewRegionSource([this] { return view_; });
        dialog_->setEngineRun([this](MobileDeviceExport&, MobileExportJob* job, ExportCorridor* corridor,
                                     int flag, const QString& mapName) {
            EngineCall c;
            c.mode = job->exportMode, c.format = job->formatCode, c.scaleDivisor = job->scaleDivisor;
            c.coordSystem = job->coordSystem, c.zone = job->zone, c.flag = flag;
            c.fileName = job->fileName, c.targetDir = job->getTargetDir(), c.mapName = mapName;
            c.region = job->region;
            c.corridor = corridor != nullptr;
            if (corridor) c.distance = corridor->distance, c.corridorPoints = corridor->points.size();
            calls_.push_back(c);
            return engineResult_;
        });
    }
    void TearDown() override {
        dialog_.reset();
        qunsetenv("GLIDORA_GARMIN_MOUNTS");
        MountedVolumeProvider::install(nullptr);
        RapiHelper::instance().setDevice(nullptr);
        gom()->clear();
        Product::setCurrent(nullptr);
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }

    // A product with the export keys and `extra` keys.
    void useProduct(const std::string& extra) {
        const std::string file = productDir_.file("Product.xml");
        test::writeFile(file,
                        "<Root FileFormat=\"Product-Config-File\"><VERSION_TEXT>8.0</VERSION_TEXT>"
                        "<PRODUCT>TEST</PRODUCT><PRODNAME>Demo</PRODNAME><HASREGIONS>False</HASREGIONS>"
                        "<METERPROPIXELPDAEXPORT>10</METERPROPIXELPDAEXPORT>"
                        "<GPSEXPORTCOPYRIGHT>(c) Demo</GPSEXPORTCOPYRIGHT>" +
                            extra + "</Root>");
        auto p = std::make_unique<Product>();
        EXPECT_TRUE(p->readProductXml(QString::fromStdString(file), false));
        Product::setCurrent(p.get());
        product_ = std::move(p);
    }
    QString volume(const QString& name, bool removable, const QStringList& folders = {}) {
        const QString root = root_ + "/" + name;
        QDir().mkpath(root);
        for (const QString& f : folders) QDir().mkpath(root + "/" + f);
        volumes_.list.append({root, removable});
        // Mounted as well for the Garmin unit search.
        QByteArray mounts = qgetenv("GLIDORA_GARMIN_MOUNTS");
        if (!mounts.isEmpty()) mounts += ':';
        qputenv("GLIDORA_GARMIN_MOUNTS", mounts + QFile::encodeName(root));
        return root;
    }
    // The remote-API device over <root>/ce with the profiles "SDMemory"
    // ("Storage Card") and "PocketMory" ("My Flash").
    test::RapiFolderDevice& device() {
        if (!device_) {
            QDir().mkpath(root_ + "/ce");
            device_ = std::make_unique<test::RapiFolderDevice>(root_ + "/ce");
            device_->profiles.insert(QStringLiteral("SDMemory"), QStringLiteral("Storage Card"));
            device_->profiles.insert(QStringLiteral("PocketMory"), QStringLiteral("My Flash"));
            RapiHelper::instance().setDevice(device_.get());
        }
        return *device_;
    }
    QString onDevice(const QString& path) { return device().local(path); }

    // A line through map positions, or with `geographic` through longitude
    // and latitude.
    Path* line(const QString& name, const std::vector<P2D>& points, bool selected = false,
               bool geographic = false) {
        auto* l = new Path(Path::kLine);
        for (const P2D& q : points) {
            PathPoint p;
            if (geographic)
                p.setGeoPosition(q.x, q.y);
            else
                p.set2DPosition(q.x, q.y);
            l->addPoint(p, true);
        }
        gom()->addObjectNamed(l, name);
        l->setSelected(selected);
        return l;
    }
    POI* point(const QString& name, const P2D& at) {
        auto* poi = new POI(2, 2);
        gom()->addObjectNamed(poi, name);
        poi->setPosition2D(at);
        return poi;
    }

    test::TempDir dir_, productDir_;
    QString root_;
    Volumes volumes_;
    std::unique_ptr<Product> product_;
    std::unique_ptr<test::RapiFolderDevice> device_;
    CountingRenderer renderer_;
    BBox2D view_{P2D(0, 0), P2D(4000, 1000)};
    std::vector<EngineCall> calls_;
    bool engineResult_ = true;
    std::unique_ptr<WinMobileDeviceExportDialog> dialog_;
};

}  // namespace exporttest
