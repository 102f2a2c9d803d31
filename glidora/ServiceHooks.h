#pragma once
// Installs the services of the libraries that come after the window library
// where the windows reach them: the recorded positions of photos and the
// profile simplification of the training software.
void installServiceHooks();
