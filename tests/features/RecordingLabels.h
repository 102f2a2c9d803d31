#pragma once
// A label sink that records what the feature layer writes and measures every
// text as 10 units per character and 12 high, times the label size over 18
// (so a size factor of 1 gives exactly that), plus 10% per frame line in
// height.

#include <vector>

#include "features/FeatureText.h"

namespace test {

class RecordingLabels : public FeatureLabelSink {
public:
    RecordingLabels() { FeatureText::setLabelSink(this); }
    ~RecordingLabels() override { FeatureText::setLabelSink(nullptr); }
    RecordingLabels(const RecordingLabels&) = delete;
    RecordingLabels& operator=(const RecordingLabels&) = delete;

    void drawLabel(const TextLabelParams& label) override { labels.push_back(label); }
    void measureText(const QString& text, double size, double& width, double& height, int style) override {
        measured.push_back({text, size, style});
        width = 10.0 * text.size() * size / 18.0;
        height = 12.0 * size / 18.0 * (style == 2 ? 1.1 : style == 1 ? 1.05 : 1.0);
    }

    struct Measure {
        QString text;
        double size;
        int style;
    };
    std::vector<TextLabelParams> labels;
    std::vector<Measure> measured;
};

}  // namespace test
