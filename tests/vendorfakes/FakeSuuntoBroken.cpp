// A Suunto device library that lacks most of its functions.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int GetTrackCount() { return 2; }
