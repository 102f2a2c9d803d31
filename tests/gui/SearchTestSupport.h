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
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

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

// The texts a list shows in a column, top to bottom.
inline QStringList shownColumn(const QAbstractItemView* list, int column) {
    QStringList out;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, column).data().toString();
    return out;
}

// The demo town scaled up: `places` places added to its search tables, each
// with a street, their names made up or given by `name` (Latin-1, by number
// and kind: salt 0 a place, 1 a street; distinct numbers, distinct names).
class ScaledTown {
public:
    explicit ScaledTown(int places, std::function<std::string(int i, int salt)> name = {}) {
        QElapsedTimer clock;
        clock.start();
        featuredb::OsmData data;
        if (!featuredb::readOsmFile(
                SearchTown::get().folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data,
                &error))
            return;
        featuredb::BuildOptions options;
        options.coordSystem = csGK;
        options.zone = demo::kGKZone;
        options.extraPlaces = places;
        options.madeUpNames = true;
        options.extraName = std::move(name);
        if (!featuredb::buildFeatures(data, folder(), options, &error) && error.isEmpty())
            error = QStringLiteral("failed");
        buildMs = clock.elapsed();
    }
    QString folder() const { return QString::fromStdString(dir_.path()); }
    QString error;
    qint64 buildMs = 0;

private:
    TempDir dir_;
};

// The time threads have spent so far waiting for a core while they could
// have run (the kernel's run-queue wait), in nanoseconds: summed over the
// threads of this process, or of the calling thread alone; -1 where the
// kernel does not keep it.
inline qint64 runQueueWaitNs(bool callingThreadOnly = false) {
    QStringList files;
    if (callingThreadOnly) {
        files << QStringLiteral("/proc/thread-self/schedstat");
    } else {
        QDir tasks(QStringLiteral("/proc/self/task"));
        if (!tasks.exists()) return -1;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            files << tasks.filePath(task) + QStringLiteral("/schedstat");
    }
    qint64 total = 0;
    for (const QString& file : files) {
        QFile stat(file);
        if (!stat.open(QIODevice::ReadOnly)) {
            if (callingThreadOnly) return -1;
            continue;  // the thread has ended
        }
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() < 2) return -1;
        total += fields[1].toLongLong();
    }
    return total;
}

}  // namespace test
