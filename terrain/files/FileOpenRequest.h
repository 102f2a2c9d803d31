#pragma once
// What the file manager passes to a file resource to open it.

#include <climits>
#include <string>

struct FileOpenRequest {
    std::string fileName;
    bool asynchronousHeader = false;
    int threadCount = 1;
    // INT_MAX keeps the resource class's own default.
    int threadPriority = INT_MAX;
    bool stopWhenIdle = false;
};
