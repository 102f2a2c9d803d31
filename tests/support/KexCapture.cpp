/*
 * Registers the capture as the KexError observer with itself as context, so the static observe()
 * can append a copy of each report to the right object.
 */
#include "tests/support/KexCapture.h"

#include "geometry/core/KexError.h"

namespace test {

KexCapture::KexCapture(bool silence) : savedPrintLevel_(KexError_getErrorLevelPrint()), silence_(silence) {
    KexError_setObserver(&KexCapture::observe, this);
    if (silence_) KexError_setErrorLevelPrint(9);
}

KexCapture::~KexCapture() {
    KexError_setObserver(nullptr, nullptr);
    // A saved level outside -1 to 9 is replaced by 2: 10 becomes 2, while 5 is restored as it was.
    if (silence_) KexError_setErrorLevelPrint(savedPrintLevel_ < -1 || savedPrintLevel_ > 9 ? 2 : savedPrintLevel_);
}

void KexCapture::observe(int level, const char* where, const char* message, void* context) {
    static_cast<KexCapture*>(context)->reports_.push_back({level, where, message});
}

bool KexCapture::has(int level, const std::string& text) const {
    for (const auto& r : reports_)
        if (r.level == level && r.message.find(text) != std::string::npos) return true;
    return false;
}

bool KexCapture::contains(const std::string& text) const {
    for (const auto& r : reports_)
        if (r.message.find(text) != std::string::npos || r.where.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace test
