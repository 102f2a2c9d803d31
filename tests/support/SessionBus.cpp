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

}  // namespace
