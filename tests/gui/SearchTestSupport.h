#pragma once
// The search panels under test: the demo town's feature data for the
// program's feature manager and search engines, built once per test
// program, and waiting for the engines' answers.
#include "app/UserDatabase.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempHome.h"
#include "tools/demodata/DemoData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {

class SearchTown {
public:
    static SearchTown& get() {
        static SearchTown town;
        return town;
    }
    QString folder() const { return dir_.filePath(QStringLiteral("town")); }
    QString empty() const { return dir_.filePath(QStringLiteral("empty")); }
    QString error;

private:
    SearchTown() {
        demo::Options options;
        options.size = 64;
        if (!demo::writeFeatureFiles(folder(), options, &error) && error.isEmpty())
            error = QStringLiteral("failed");
        QDir().mkpath(empty());
    }
    QTemporaryDir dir_;
};

// Whether the condition came true while events were processed (the
// engines answer by posted events); a generous bound, never a pause.
template <class Condition>
bool waitFor(Condition done, int boundMs = 120000) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The program's feature data: the town (the engines running on it) or
// none (no search database).
inline bool useFeatureFolder(const QString& folder) {
    ensureApplication();
    CoordManager* cm = CoordManager::instance();
    cm->system2D = cm->system3D = csGK;
    cm->zone2D = cm->zone3D = demo::kGKZone;
    FeatureManager* features = FeatureManager::instance();
    search::installServiceHooks(features);
    features->setDataFolder(folder);
    features->reload();
    return features->connection() != nullptr;
}

inline bool useSearchTown() {
    SearchTown& town = SearchTown::get();
    EXPECT_TRUE(town.error.isEmpty()) << town.error.toStdString();
    return town.error.isEmpty() && useFeatureFolder(town.folder()) && SearchEngineV6::instance()->isRunning();
}

// The remembered results of the tests go to a user database of their own
// (once per test program).
inline void useOwnUserDatabase() {
    static TempHome home;
    UserDatabase::destroyInstance();
}

inline void useNoFeatures() { useFeatureFolder(SearchTown::get().empty()); }

}  // namespace test
