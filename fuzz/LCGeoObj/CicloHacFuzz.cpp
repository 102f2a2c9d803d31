// HAC4 training files. The files are longer than the fuzzer's inputs, so the
// first byte chooses how the rest becomes a file:
//   bits 0-1 = 0: the rest is the file itself;
//   bits 0-1 = 1, 2, 3: the rest fills the record ring of a file of that
//     layout (little-endian words from the first record on), written by the
//     fixture writer (tools/hac4) with a sound check value, or a broken one
//     when bit 3 is set; bit 2 makes a layout 1 file one of the old devices.
// After a read every training is looked up as the dialog does, and the
// bisection of the look-up must agree with a plain walk through the samples.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/CicloHac.h"
#include "app/Prompt.h"
#include "tools/hac4/Hac4Writer.h"

#include <cmath>
#include <memory>

namespace {

std::string fileOf(const uint8_t* data, size_t size) {
    if (size == 0) return std::string();
    const int mode = data[0];
    const int layout = mode & 3;
    if (layout == 0) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    hac4::Image image(layout, layout == 1 && (mode & 4) ? hac4::kDeviceHexOld : 0);
    std::size_t word = static_cast<std::size_t>(image.firstRecord());
    for (size_t i = 1; i + 1 < size && word < static_cast<std::size_t>(image.ringEnd()); i += 2, ++word)
        image.words[word] = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    if (mode & 8) image.checkOffset = 1;
    return image.bytes();
}

// The earliest pair of samples that covers the position, walked pair by pair.
int walkLookUp(const std::vector<TrainingSample>& s, bool byDistance, int position, int total) {
    if (position < 0 || position > total) return -1;
    auto key = [byDistance](const TrainingSample& x) { return byDistance ? x.distance : x.time; };
    for (std::size_t j = 1; j < s.size(); ++j) {
        const TrainingSample& a = s[j - 1];
        const TrainingSample& b = s[j];
        if (key(a) <= position && position <= key(b)) {
            if (key(a) == key(b)) return a.value;
            return static_cast<int>(std::trunc(a.value + static_cast<double>(b.value - a.value) *
                                                             (position - key(a)) / (key(b) - key(a))));
        }
        if (key(a) == total && key(b) == total) break;
    }
    return -1;
}

// Seeds: the ring of a file with a training across the ring's end, one with
// a partial record and one with a broken link word, for each layout.
std::string seedOf(int layout, bool old) {
    hac4::Image image(layout, old ? hac4::kDeviceHexOld : 0);
    hac4::Training t;
    t.start = {6, 1, 8, 30, 2, 420, 110};
    t.full.assign(6, hac4::block(hac4::sample(4, 1, 1)));
    t.full.push_back(hac4::block(hac4::sample(4, 20, -1)));
    t.byte2 = 88;
    t.byte3 = 5;
    t.partial = hac4::block(hac4::sample(3, -20, 1));
    hac4::setPartialLength(t, image, 45);
    hac4::appendTraining(image, t);
    hac4::Training bad = t;
    bad.badLink = true;
    bad.start.day = 2;
    hac4::appendTraining(image, bad);
    hac4::Training wrap = t;
    wrap.start.day = 3;
    wrap.hasPartial = false;
    image.cursor = image.lastRecord() - 16;
    hac4::appendTraining(image, wrap);
    std::string out(1, static_cast<char>(layout | (old ? 4 : 0)));
    for (int w = image.firstRecord(); w < image.ringEnd(); ++w) {
        out += static_cast<char>(image.words[static_cast<std::size_t>(w)] & 0xFF);
        out += static_cast<char>(image.words[static_cast<std::size_t>(w)] >> 8);
    }
    return out;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("layout1.bin", seedOf(1, false));
    seeds.add("layout1old.bin", seedOf(1, true));
    seeds.add("layout2.bin", seedOf(2, false));
    seeds.add("layout3.bin", seedOf(3, false));
    seeds.add("raw.bin", std::string("\0AFRO\x02\0", 7));
}

GLIDORA_FUZZ_TARGET(data, size) {
    static RecordingPrompt* prompt = new RecordingPrompt();  // answers the reader's boxes
    prompt->clear();
    const std::string path = fuzz::writeInput("input.dat", fileOf(data, size));
    const CicloHac reader(QString::fromStdString(path));
    for (int i = 0; i < reader.trainingCount(); ++i) {
        const TrainingData t = reader.training(i);
        if (!t.valid || t.duration < 180) __builtin_trap();
        (void)reader.startTimeText(i);
        (void)reader.markTimes(i);
        for (int channel : {0, 2, 6, 7}) {
            const std::vector<TrainingSample> s = reader.series(i, channel);
            if (s.empty() || s.back().time > t.duration || s.back().distance > t.distance) __builtin_trap();
            for (bool byDistance : {false, true}) {
                const int total = byDistance ? t.distance : t.duration;
                for (int k = 0; k <= 16; ++k) {
                    const int position =
                        static_cast<int>(static_cast<long long>(total) * k / 16) + (k % 3) - 1;
                    if (CicloHac::lookUp(s, byDistance, position, total) !=
                        walkLookUp(s, byDistance, position, total))
                        __builtin_trap();
                }
            }
        }
        (void)reader.valueSeries(i, 2, false, std::max(1, t.duration / 64));
        (void)reader.valueAt(i, 2, true, t.distance / 2);
    }
}
