/* A stand-in for the updater plug-in of the support tool: an update is
   available for exactly one product key, "SOFTWARE\\Test\\Update" or the
   key that GLIDORA_TEST_UPDATE_KEY names. */
#include <stdlib.h>
#include <string.h>

int lcUpdateAvailable(const char* registryKeyPath) {
    const char* key = getenv("GLIDORA_TEST_UPDATE_KEY");
    if (!key || !*key) key = "SOFTWARE\\Test\\Update";
    return registryKeyPath && strcmp(registryKeyPath, key) == 0 ? 1 : 0;
}
