#pragma once
// The generated product set (demo data) installed in a scratch folder, with
// its own registry, common application-data folder and loopback border
// server; the working folder is the demo product's installation. load()
// reads its product list into a fresh VersionControl.

#include "app/VersionControl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace apptest {

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

class InstalledProducts : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    bool load();
    // Waits until the border update of the last activation has ended.
    bool updateEnded() const;
    QString common() const { return ws->path() + "/common"; }

    std::optional<Workspace> ws;
    FakeVolumes volumes;
    LoopbackServer server;
    demo::ProductSet set;
    std::unique_ptr<VersionControl> vc;
};

}  // namespace apptest
