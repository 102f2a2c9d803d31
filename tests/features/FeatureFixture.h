#pragma once
// Helpers of the feature tests: a product folder in a temporary folder, a
// capture of the feature diagnostics, a writable feature database, and the
// count of street shapes a product's cells deliver without a line.

#include <filesystem>
#include <string>
#include <vector>

#include <QString>

#include <cstdint>
#include <memory>

#include "UtilsLib/SQLiteConnection.h"
#include "features/Feature.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/TreeID.h"
#include "render/streets/StreetShape.h"
#include "tests/support/TestData.h"

namespace test {

// Collects the diagnostics while it lives.
class FeatureLogCapture {
public:
    FeatureLogCapture() {
        features::setLogSink([this](const std::string& t) { text += t; });
    }
    ~FeatureLogCapture() { features::setLogSink({}); }
    bool has(const std::string& part) const { return text.find(part) != std::string::npos; }
    std::string text;
};

// Writes a file below the folder, creating its folders.
inline void putFile(const std::string& folder, const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(p.parent_path());
    writeFile(p.string(), bytes);
}

// The street shapes of fewer than two points the product's cells deliver
// (each would be drawn as "Fehler im Blob: Da lag ein Shape mit 0 Punkten
// vor !"): every cell that holds shapes, loaded as the map loads it.
inline int shapesWithoutLine(const QString& product) {
    FeatureManager m(false);
    m.setDataFolder(product);
    if (!m.readConfig() || !m.openDatabase()) return -1;
    std::vector<std::uint32_t> codes;
    {
        std::unique_ptr<SQLDataSet> rows(m.connection()->query("SELECT DISTINCT TreeID FROM FeatureShapes"));
        for (; rows && !rows->isEof(); rows->next(0)) codes.push_back(std::uint32_t(rows->getInt64(0)));
    }
    if (codes.empty()) return -1;
    int short_ = 0;
    for (std::uint32_t code : codes) {
        FeatureSet set(TreeID(code), &m);
        set.loadCell();
        for (int i = 0; i < set.listCount(); ++i)
            for (int j = 0; j < set.list(i)->size(); ++j)
                if (const Feature* f = set.list(i)->at(j); f->featureType() == Feature::KindHighway) {
                    const StreetShape* shape = static_cast<const FeatureHighway*>(f)->shape();
                    if (!shape || shape->pointCount() < 2) ++short_;
                }
    }
    return short_;
}

}  // namespace test
