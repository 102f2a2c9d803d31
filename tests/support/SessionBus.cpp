// Test programs never reach the user's desktop session: without a session
// bus the keyring of the logins' passwords counts as missing, so no test
// writes into the user's keyring. The keyring tests run on a session bus of
// their own (tests/app/keyring/keyring-session.sh), which says so through
// GLIDORA_TEST_SESSION_BUS.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kUserBusDropped = [] {
    if (!std::getenv("GLIDORA_TEST_SESSION_BUS")) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return true;
}();

// Nor a Garmin unit mounted on the machine (or by a test that mounts one):
// the Garmin model searches only the folders a test names.
[[maybe_unused]] const bool kNoMountedUnits = [] {
    setenv("GLIDORA_GARMIN_MOUNTS", "", 0);
    return true;
}();

}  // namespace
