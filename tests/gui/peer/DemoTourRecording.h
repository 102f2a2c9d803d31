#pragma once
// The demo tour as a GPS receiver recorded it ("Demo Hochwald.log", as the
// demo data puts it in the product's import folder), written into a test's
// folder from the demo project, which is closed again. Call it under
// ASSERT_NO_FATAL_FAILURE.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tools/demodata/DemoData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void writeDemoTourRecording(const QTemporaryDir& dir, QString& log) {
    QString error;
    const auto product = geotest::makeCurrentTestProduct(dir.path());
    ASSERT_TRUE(demo::writeGeoObjects(dir.path(), demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(ProjectManager::instance()->readProject(dir.filePath(QLatin1String(demo::kDemoProject)), false));
    auto* tour = dynamic_cast<Path*>(GeoObjectManager::instance()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_TRUE(tour);
    log = dir.filePath(QStringLiteral("Demo Hochwald.log"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(demo::nmeaRecording(*tour));
    }
    ProjectManager::instance()->reset();
    GeoObjectManager::instance()->clear();
    Product::setCurrent(nullptr);
}
