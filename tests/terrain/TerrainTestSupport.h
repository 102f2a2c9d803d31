#pragma once
// Fixture writers of the terrain tests. They use the picture libraries
// directly (libtiff, libpng, libjpeg, OpenJPEG), never the readers under
// test.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

namespace tt {

// Holds worker threads until the test opens it.
class Gate {
public:
    // Waits while the gate is shut.
    void pass() {
        std::unique_lock lock(m_);
        ++waiting_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    // Returns once a worker waits at the gate.
    void waitUntilWaiting() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return waiting_ > 0; });
    }
    void setOpen(bool open) {
        std::lock_guard lock(m_);
        open_ = open;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
    int waiting_ = 0;
};

// A picture as plain bytes, rows top first.
struct Pixels {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> bytes;
    uint8_t* at(int x, int y) { return &bytes[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * channels]; }
};

// A picture whose pixel (x, y) channel c is f(x, y, c).
Pixels pattern(int width, int height, int channels, const std::function<uint8_t(int, int, int)>& f);
// A smooth colour ramp (JPEG keeps it close).
Pixels ramp(int width, int height);

bool writeTiff(const std::string& path, const Pixels& p);
bool writePng(const std::string& path, const Pixels& p, int bitDepth = 8);
std::vector<uint8_t> pngBytes(const Pixels& p);
bool writeJpeg(const std::string& path, const Pixels& p, int quality = 95);
std::vector<uint8_t> jpegBytes(const Pixels& p, int quality = 95);
bool writeBmp(const std::string& path, const Pixels& p);
// Lossless JPEG 2000 (JP2 box format unless `codestream`).
bool writeJp2(const std::string& path, const Pixels& p, bool codestream = false, int resolutions = 4);

void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);

// The largest absolute difference of two byte buffers of equal size.
int maxDifference(const uint8_t* a, const uint8_t* b, size_t n);

}  // namespace tt
