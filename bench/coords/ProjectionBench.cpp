// WGS84 -> Gauss-Krueger (with the datum shift), -> UTM and -> CH1903 and
// back for 10^6 points, side by side with PROJ's proj_trans_generic running
// explicit pipelines built from the same parameters.
#include "bench/support/BenchSupport.h"
#include "coords/GeoConverter.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kPoints = 1000000;
// Arc seconds in a radian, about 206264.8. The rotations are given in radians, while PROJ's
// helmert step takes arc seconds.
constexpr double kRadToArcSec = 180.0 / M_PI * 3600.0;

// Longitudes and latitudes in degrees, from a generator with a fixed seed, so both libraries
// convert the same points in every run. They lie in two separate arrays because proj_trans_generic
// walks each coordinate with its own pointer and stride.
struct Points {
    std::vector<double> lon, lat;
    Points() : lon(kPoints), lat(kPoints) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> dlon(7.6, 10.4), dlat(46.0, 54.0);
        for (size_t i = 0; i < kPoints; ++i) {
            lon[i] = dlon(rng);
            lat[i] = dlat(rng);
        }
    }
};

// Filled on the first call. Both benchmarks call it ahead of their timed loop, so drawing the
// random numbers is not measured.
const Points& points() {
    static const Points p;
    return p;
}

// Takes shifts in metres, rotations in radians and the scale as a factor, and turns the last two
// into PROJ's units. A rotation of 5.0420623e-6 becomes about 1.04 arc seconds, and a scale of
// 0.9999917 becomes -8.3 parts per million. The text ends in a space so that the next step can be
// appended directly.
std::string helmert(double tx, double ty, double tz, double rx, double ry, double rz, double s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "+step +proj=helmert +x=%.6f +y=%.6f +z=%.6f +rx=%.12f +ry=%.12f +rz=%.12f +s=%.9f "
                  "+convention=coordinate_frame ",
                  tx, ty, tz, rx * kRadToArcSec, ry * kRadToArcSec, rz * kRadToArcSec, (s - 1.0) * 1e6);
    return buf;
}

// Input comes as longitude, latitude in degrees; the steps that follow need radians.
const std::string kIn = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad ";
const std::string kWgs = "+a=6378137 +rf=298.257222101";
const std::string kBessel = "+a=6377397.155 +rf=299.15282";

// The numbers 0, 1 and 2 mean the same here, in the switches of BM_Glidora and in kNames; a new
// case has to be added to all of them. Cases with a datum shift go from geographic to geocentric
// coordinates, through the Helmert step, and back to geographic ones on the other ellipsoid before
// projecting.
std::string pipeline(int which) {
    switch (which) {
        case 0:
            return kIn + "+step +proj=cart " + kWgs + " " +
                   helmert(-582.0, -105.0, -414.0, 5.0420623e-6, 1.69685e-6, -1.4932e-5, 0.9999917) +
                   "+step +inv +proj=cart " + kBessel + " +step +proj=tmerc +lon_0=9 +k=1 +x_0=3500000 " +
                   kBessel;
        // No datum step here, only the projection. The false easting 32500000 is the usual 500000
        // with the zone number 32 in front.
        case 1:
            return kIn + "+step +proj=tmerc +lon_0=9 +k=0.9996 +x_0=32500000 +a=6378137 +rf=298.257220143";
        default:
            // Zero rotations and a scale of 1.0 give 0 parts per million, which leaves a pure
            // shift of the origin.
            return kIn + "+step +proj=cart " + kWgs + " " +
                   helmert(-674.374, -15.056, -405.346, 0, 0, 0, 1.0) + "+step +inv +proj=cart " + kBessel +
                   " +step +proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 "
                   "+y_0=200000 " +
                   kBessel;
    }
}

const char* const kNames[] = {"GK", "UTM", "CH1903"};

// Forward and back through the engine, one converter per point as the
// program's callers do.
void BM_Glidora(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Points& p = points();
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            // Building and setting up the converter happens inside the loop, so its cost counts
            // for each point, in both directions.
            GeoConverter gc;
            switch (which) {
                case 0:
                    gc.setWGS84ToGK();
                    gc.geoToGK(9, p.lat[i], p.lon[i], x[i], y[i]);
                    break;
                case 1:
                    gc.setWGS84Identity();
                    gc.geoToUTM(9, p.lat[i], p.lon[i], x[i], y[i]);
                    break;
                default:
                    gc.setWGS84ToCH1903();
                    gc.geoToCH1903(p.lat[i], p.lon[i], x[i], y[i]);
                    break;
            }
        }
        double lat, lon, sum = 0;
        // Works on the x and y that the forward loop has just filled, with the setter for the
        // opposite direction.
        for (size_t i = 0; i < kPoints; ++i) {
            GeoConverter gc;
            switch (which) {
                case 0:
                    gc.setGKToWGS84();
                    gc.gkToGeo(9, x[i], y[i], lat, lon);
                    break;
                case 1:
                    gc.setWGS84Identity();
                    gc.utmToGeo(9, x[i], y[i], lat, lon);
                    break;
                default:
                    gc.setCH1903ToWGS84();
                    gc.ch1903ToGeo(x[i], y[i], lat, lon);
                    break;
            }
            sum += lat + lon;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(kNames[which]);
    // Each iteration converts every point twice, there and back: 2,000,000 items.
    state.SetItemsProcessed(state.iterations() * kPoints * 2);
}

void BM_Proj(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Points& p = points();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, pipeline(which).c_str());
    if (pj == nullptr) {
        state.SkipWithError("PROJ pipeline not created");
        proj_context_destroy(ctx);
        return;
    }
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        // The transformation overwrites its arrays, so each iteration starts from a fresh copy of
        // the degrees. The copying is part of the measured time.
        x = p.lon;
        y = p.lat;
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        // Runs the pipeline backwards on the projected values in place, after which x and y hold
        // degrees again.
        proj_trans_generic(pj, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    // The transformation belongs to the context and goes before it.
    proj_destroy(pj);
    proj_context_destroy(ctx);
    state.SetLabel(kNames[which]);
    state.SetItemsProcessed(state.iterations() * kPoints * 2);
}

}  // namespace

// The argument selects the projection, and the fixed count of two iterations stops the library
// from choosing its own.
BENCHMARK(BM_Glidora)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Proj)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Projection there and back, 10^6 points", "BM_Glidora", "BM_Proj", 1.0);
