#pragma once
// The demo town's product, built once per test program into a temporary
// folder, and a look at its databases through the sqlite3 program.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>

#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace test {

// The test program's application object, made on first use.
inline QCoreApplication* application() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_search";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

class SearchProduct {
public:
    // The product of the demo town (size 64); null when it cannot be built.
    static SearchProduct* get() {
        static std::unique_ptr<SearchProduct> product = [] {
            auto p = std::make_unique<SearchProduct>();
            demo::Options options;
            options.size = 64;
            QString error;
            if (!demo::writeFeatureFiles(p->folder(), options, &error)) {
                p->error = error.toStdString();
            }
            return p;
        }();
        return product.get();
    }
    QString folder() const { return QString::fromStdString(dir_.path()); }
    QString searchDatabase() const { return folder() + QStringLiteral("/Features/FeatureData2.dbc"); }
    QString mainDatabase() const { return folder() + QStringLiteral("/Features/FeatureData.dbc"); }
    std::string error;

private:
    TempDir dir_;
};

// Rows of a query as the sqlite3 program prints them ("a|b"), texts read as
// Latin-1.
// Writes a file below the folder, creating its folders.
inline void putFile(const std::string& folder, const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(p.parent_path());
    writeFile(p.string(), bytes);
}

inline QStringList sqliteRows(const QString& file, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("sqlite3 failed")};
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace test
