#pragma once
// Diagnostics of the feature layer: plain lines on standard error. A sink can
// take them instead (tests capture them that way); an empty sink restores
// standard error.

#include <functional>
#include <string>

namespace features {

using LogSink = std::function<void(const std::string& text)>;

// Writes the text as it is (the caller adds the line end).
void log(const std::string& text);
// Installs a sink for every later line; empty: standard error again.
void setLogSink(LogSink sink);

}  // namespace features
