// LocationDB on a damaged place file whose database cannot be attached: nothing opens and nothing of
// the in-memory database is left behind (the leak checker of this program
// watches). The fixture is a reproducer of the place file's fuzz target.
#include "search/LocationDB.h"

#include "tests/support/TestData.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(LocationDBFile, ADamagedFileOpensNothing) {
    static int argc = 1;
    static char name[] = "test_search";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    test::TempDir dir;
    const QString file = QString::fromStdString(dir.path()) + QStringLiteral("/orte.dbc");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::dataPath("search/orte_damaged.dbc")), file));
    for (auto [houses, districts] : {std::pair{false, false}, {true, false}, {false, true}}) {
        LocationDB db(houses, districts, QString::fromStdString(dir.path()));
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(
            db.search(QStringLiteral("A"), QString(), QString(), QString(), QString(), QString(), nullptr),
            0);
        EXPECT_EQ(db.fillArea(nullptr, -180, -90, 180, 90), 0);
    }
}

}  // namespace
