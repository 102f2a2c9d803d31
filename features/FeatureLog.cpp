/*
 * Passes diagnostic text to the sink or to standard error under one mutex, which is held while the
 * sink runs, so a sink must not call log() or setLogSink().
 */
#include "features/FeatureLog.h"

#include <cstdio>
#include <mutex>

namespace features {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& sink() {
    static LogSink s;
    return s;
}

}  // namespace

void log(const std::string& text) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void setLogSink(LogSink s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace features
