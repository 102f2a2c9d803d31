#include "terrain/core/BaseObject.h"

#include <cstdarg>
#include <mutex>

#include "geometry/core/NumberText.h"

CBaseObject::~CBaseObject() = default;

void CBaseObject::reset() { errorRead_ = true; }

void CBaseObject::setError(const char* format, ...) {
    char buffer[kErrorCapacity];
    va_list args;
    va_start(args, format);
    kex::num::vformatC(buffer, sizeof(buffer), format, args);
    va_end(args);
    {
        std::unique_lock lock(errorLock_);
        error_ = buffer;
    }
    errorRead_ = false;
}

std::string CBaseObject::getLastError() {
    if (errorRead_.exchange(true)) return "no error";
    std::shared_lock lock(errorLock_);
    return error_;
}
