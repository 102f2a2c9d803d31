/*
 * Counts the extra holders of shared objects and deletes an object once its last, uncounted holder
 * lets go.
 */
#include "geometry/core/RefCounter.h"

RefCounter::~RefCounter() = default;

int RefCounter_addRef(RefCounter* object)
{
    if (!object)
        return 0;
    return ++object->count;
}

bool RefCounter_release(RefCounter* object)
{
    if (!object || object->count <= 0)
        return false;
    --object->count;
    return true;
}

int RefCounter_releaseAndDelete(RefCounter* object)
{
    // Release answers false for null too, which would otherwise end in a result of 1.
    if (!object)
        return 0;
    if (RefCounter_release(object))
        return 0;
    delete object;
    return 1;
}
