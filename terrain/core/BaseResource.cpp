#include "terrain/core/BaseResource.h"

#include <ctime>

#include "geometry/core/NumberText.h"

CBaseResource::~CBaseResource() = default;

void CBaseResource::reset() {
    CBaseObject::reset();
    priority = 1;
    lockCount = 0;
    lastAccessTime = 0;
    loadTime = 0;
    age = 0;
    ownerKey = 0;
}

bool CBaseResource::create(const void*) { return false; }

void CBaseResource::release() {}

bool CBaseResource::lessThan(const CBaseResource& other) const {
    if (priority != other.priority) return priority < other.priority;
    if (lastAccessTime != other.lastAccessTime) return lastAccessTime < other.lastAccessTime;
    return static_cast<uint64_t>(memorySize()) < static_cast<uint64_t>(other.memorySize());
}

std::string CBaseResource::toString() const {
    return kex::num::formatC("CBaseResource %p type %d", static_cast<const void*>(this), typeId());
}

int64_t currentTimeSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
