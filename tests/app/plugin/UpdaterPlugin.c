/* A stand-in for the updater plug-in of the support tool: an update is
   available for exactly one product key. */
#include <string.h>

int lcUpdateAvailable(const char* registryKeyPath) {
    return registryKeyPath && strcmp(registryKeyPath, "SOFTWARE\\Test\\Update") == 0 ? 1 : 0;
}
