// The hand-over of a worker's answer through a resource future: what the
// worker built before set() is all there when the loader takes the answer,
// whether it polls or waits. Run with the thread checks (make tsan), an
// unguarded look at the future shows as a race on the answer.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "terrain/core/FutureHandOver.h"
#include "terrain/files/ImageFileResource.h"
#include "terrain/tilefiles/TileFileResource.h"

namespace {

// A region as a worker builds it: pixels written byte by byte, then handed over.
ImageRegion builtRegion(int round) {
    ImageRegion region;
    region.width = 16;
    region.height = 4;
    region.pixels = std::make_shared<std::vector<uint8_t>>(64);
    for (size_t i = 0; i < region.pixels->size(); ++i) (*region.pixels)[i] = uint8_t(round + int(i));
    region.loaded = true;
    return region;
}

bool isBuilt(const ImageRegion& region, int round) {
    if (!region.loaded || !region.pixels || region.pixels->size() != 64 || region.width != 16) return false;
    for (size_t i = 0; i < region.pixels->size(); ++i)
        if ((*region.pixels)[i] != uint8_t(round + int(i))) return false;
    return true;
}

TEST(FutureHandOver, APolledAnswerIsSeenWhole) {
    for (int round = 0; round < 50; ++round) {
        CImageFileResource::Future future;
        std::thread worker([future, round]() mutable { future.set(builtRegion(round)); });
        ImageRegion region;
        while (!terrain::takeIfReady(future, region)) std::this_thread::yield();
        worker.join();
        EXPECT_TRUE(isBuilt(region, round)) << round;
        EXPECT_TRUE(terrain::futureReady(future));
    }
}

TEST(FutureHandOver, AWaitedAnswerIsSeenWholeAndAnEmptyFutureIsNotReady) {
    CTileFileResource::Future empty;
    CTileFileResource::Data none;
    EXPECT_FALSE(terrain::futureReady(empty));
    EXPECT_FALSE(terrain::takeIfReady(empty, none));
    EXPECT_EQ(none, nullptr);

    for (int round = 0; round < 50; ++round) {
        CTileFileResource::Future future;
        std::thread worker([future, round]() mutable {
            auto data = std::make_shared<HeightfieldData>();
            data->columns = round;
            data->valid = true;
            future.set(data);
        });
        const CTileFileResource::Data answer = terrain::waitForAnswer(future);
        worker.join();
        auto tile = std::dynamic_pointer_cast<HeightfieldData>(answer);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->valid);
        EXPECT_EQ(tile->columns, round);
    }
}

}  // namespace
