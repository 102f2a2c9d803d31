#pragma once
// The scale-up's names of the search benchmarks: the real names of an
// extract recombined by a seeded generator, so that a million of them share
// prefixes as a country's street list does.

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <algorithm>

#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace bench {

// The scale-up's names: the real names of the data recombined, so that
// they share their first words and letters as a country's list does
// ("Nørre Istedgade", "Lille Vesterbrogade 3"). A fixed scramble of the
// number (the seed) picks a leading word and a real name; numbers beyond
// their pairs add a count. Distinct numbers below 2^20 give distinct names.
class RecombinedNames {
public:
    explicit RecombinedNames(const featuredb::OsmData& data) {
        std::set<std::string> streets, places, leading;
        auto latin1 = [](const std::string& utf8) {
            return QString::fromUtf8(utf8.c_str()).simplified().toLatin1().toStdString();
        };
        for (const featuredb::OsmWay& w : data.ways) {
            const auto name = w.tags.find("name");
            if (!featuredb::streetTypeOf(w.tags) || name == w.tags.end()) continue;
            const std::string n = latin1(name->second);
            if (n.empty()) continue;
            streets.insert(n);
            if (const size_t blank = n.find(' '); blank != std::string::npos && blank > 1) leading.insert(n.substr(0, blank));
        }
        for (const featuredb::OsmNode& n : data.nodes.tagged()) {
            const auto place = n.tags.find("place"), named = n.tags.find("name");
            if (place != n.tags.end() && named != n.tags.end() && !latin1(named->second).empty())
                places.insert(latin1(named->second));
        }
        for (const char* w : {"N\xF8rre", "Vester", "\xD8ster", "S\xF8nder", "Ny", "Gammel", "Lille", "Store", "Sankt",
                              "Nord", "Alte", "Neue", "Obere", "Untere", "Kleine", "Gro\xDF" "e", "Hinter", "Am", "Rue",
                              "Avenue", "Chemin"})
            leading.insert(w);
        leading_.assign(leading.begin(), leading.end());
        streets_.assign(streets.begin(), streets.end());
        places_.assign(places.begin(), places.end());
        for (const std::string& s : streets_) places_.push_back(s.substr(0, s.find(' ')));
        std::sort(places_.begin(), places_.end());
        places_.erase(std::unique(places_.begin(), places_.end()), places_.end());
    }
    // salt 0: a place, 1: a street.
    std::string name(int i, int salt) const {
        const std::vector<std::string>& base = salt ? streets_ : places_;
        if (base.empty() || leading_.empty()) return featuredb::madeUpName(i, salt);
        const std::uint32_t j = (std::uint32_t(i) * 797161u + (salt ? 524309u : 12345u)) & 0xFFFFFu;
        const std::uint32_t a = j % std::uint32_t(leading_.size()), rest = j / std::uint32_t(leading_.size());
        const std::uint32_t b = rest % std::uint32_t(base.size()), count = rest / std::uint32_t(base.size());
        std::string out = leading_[a] + " " + base[b];
        if (count) out += " " + std::to_string(count + 1);
        return out;
    }

private:
    std::vector<std::string> leading_, streets_, places_;
};

// The data the scale-up recombines and is built on, with the build's grid:
// the Copenhagen extract of the shared OSM data when it is there (data ©
// OpenStreetMap contributors, ODbL 1.0), else the demo town. False with a
// message when neither could be read.
inline bool readScaleUpData(featuredb::OsmData& data, featuredb::BuildOptions& build, QString* error) {
    const QString real = QString::fromStdString(
        osmExtract("copenhagen.osm.pbf", "the searches run on the demo town's names"));
    QString e;
    if (!real.isEmpty()) {
        if (!featuredb::readOsmFile(real, data, &e)) {
            *error = QStringLiteral("Copenhagen: ") + e;
            return false;
        }
        // The extract cuts ways at its border: keep the nodes it has.
        for (featuredb::OsmWay& w : data.ways)
            w.nodes.erase(std::remove_if(w.nodes.begin(), w.nodes.end(),
                                         [&](std::int64_t n) { return !data.nodes.count(n); }),
                          w.nodes.end());
        build.coordSystem = csGK;
        build.zone = 4;
        return true;
    }
    QTemporaryDir town;
    demo::Options options;
    options.size = 64;
    if (!demo::writeFeatureFiles(town.path(), options, &e) ||
        !featuredb::readOsmFile(town.path() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data, &e)) {
        *error = QStringLiteral("demo town: ") + e;
        return false;
    }
    build.coordSystem = csGK;
    build.zone = demo::kGKZone;
    return true;
}

}  // namespace bench

namespace bench {

// The street names of the data as the search database holds them
// (Latin-1, "?" for other letters), in the data's order, repeats kept.
inline std::vector<QString> latin1StreetNames(const featuredb::OsmData& data) {
    std::vector<QString> streets;
    for (const featuredb::OsmWay& w : data.ways) {
        const auto name = w.tags.find("name");
        if (featuredb::streetTypeOf(w.tags) && name != w.tags.end())
            streets.push_back(QString::fromLatin1(QString::fromUtf8(name->second.c_str()).toLatin1()));
    }
    return streets;
}

// The scale-up product of both search benchmarks: the data of
// readScaleUpData with `count` places and streets of recombined names,
// built into folder with the options build (its grid as the data's).
// names is made from the data. Empty when built, else what failed.
inline std::string buildRecombinedScaleUp(featuredb::OsmData& data, featuredb::BuildOptions& build,
                                          std::unique_ptr<RecombinedNames>& names, const QString& folder, int count) {
    QString e;
    if (!readScaleUpData(data, build, &e)) return e.toStdString();
    build.extraPlaces = count;
    build.madeUpNames = true;
    names = std::make_unique<RecombinedNames>(data);
    const RecombinedNames* recombined = names.get();
    build.extraName = [recombined](int i, int salt) { return recombined->name(i, salt); };
    try {
        if (!featuredb::buildFeatures(data, folder, build, &e)) return "scale-up: " + e.toStdString();
    } catch (const std::exception& x) {
        return std::string("scale-up: ") + x.what();
    }
    return {};
}

}  // namespace bench
