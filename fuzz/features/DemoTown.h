#pragma once
// Seeds of the feature targets from the generated demo town: its feature
// files are built once per seed run into the scratch folder, and the seeds
// are taken from them (files, blobs of the database, a reduced copy of the
// database). Only the seed generator carries the town's generator; in the
// fuzz targets themselves these helpers give nothing.

#include <QString>

#include <string>
#include <vector>

#ifdef GLIDORA_FUZZ_SEED_PROGRAM
#include <QDir>
#include <QFile>

#include <memory>

#include "fuzz/support/Fuzz.h"
#include "tools/demodata/DemoData.h"
#include "UtilsLib/SQLiteConnection.h"
#endif

namespace demotown {

#ifdef GLIDORA_FUZZ_SEED_PROGRAM

// The product folder of the town; empty when it could not be built.
inline const QString& folder() {
    static const QString built = [] {
        const QString dir = QString::fromStdString(fuzz::scratchDir()) + QStringLiteral("/demotown");
        demo::Options options;
        options.size = 64;
        QString error;
        return demo::writeFeatureFiles(dir, options, &error) ? dir : QString();
    }();
    return built;
}

// The bytes of a file of the town (path relative to its folder); empty when
// it is missing.
inline std::string file(const char* relative) {
    if (folder().isEmpty()) return {};
    QFile f(folder() + QLatin1Char('/') + QString::fromUtf8(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The first column of each row of a query on the town's feature database.
inline std::vector<std::string> blobs(const char* sql) {
    std::vector<std::string> out;
    if (folder().isEmpty()) return out;
    SQLiteConnection db;
    const QByteArray path = (folder() + QStringLiteral("/Features/FeatureData.dbc")).toUtf8();
    db.setPath(path.constData());
    db.setReadOnly(true);
    if (!db.open()) return out;
    std::unique_ptr<SQLDataSet> rows(db.query(sql));
    for (; rows && !rows->isEof(); rows->next(0)) {
        const auto* p = static_cast<const char*>(rows->getBlob(0));
        const int n = rows->getBytes(0);
        out.emplace_back(p && n > 0 ? std::string(p, size_t(n)) : std::string());
    }
    rows.reset();
    db.close();  // the connection does not close itself
    return out;
}

// A copy of a feature database at `path`, cut to the first rows of every
// table and packed into small pages, so that it fits the fuzzer's input
// size. False when it cannot be made.
inline bool reducedCopy(const QString& source, const std::string& path, int rowsPerTable) {
    const QString target = QString::fromStdString(path);
    QFile::remove(target);
    if (!QFile::copy(source, target)) return false;
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SQLiteConnection db;
    db.setPath(path.c_str());
    if (!db.open()) return false;
    std::vector<std::string> tables;
    {
        std::unique_ptr<SQLDataSet> rows(db.query("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (; rows && !rows->isEof(); rows->next(0))
            if (const char* name = rows->getText(0)) tables.emplace_back(name);
    }
    for (const std::string& t : tables) {
        const std::string sql = "DELETE FROM \"" + t + "\" WHERE rowid NOT IN (SELECT rowid FROM \"" + t +
                                "\" ORDER BY rowid LIMIT " + std::to_string(rowsPerTable) + ")";
        db.execute(sql.c_str());
    }
    const bool packed = db.execute("PRAGMA page_size = 512") && db.execute("VACUUM");
    db.close();
    return packed;
}

inline bool reducedDatabase(const std::string& path, int rowsPerTable) {
    return !folder().isEmpty() &&
           reducedCopy(folder() + QStringLiteral("/Features/FeatureData.dbc"), path, rowsPerTable);
}

#else

inline std::string file(const char*) { return {}; }
inline std::vector<std::string> blobs(const char*) { return {}; }
inline bool reducedDatabase(const std::string&, int) { return false; }
inline bool reducedCopy(const QString&, const std::string&, int) { return false; }

#endif

}  // namespace demotown
