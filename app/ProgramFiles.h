#pragma once
// Where the program finds its own run-time files and, once installed, the
// user's product.
//
// In a build tree, and in the copy `make run` puts into the demo product, the
// program's own files (the camera control's pictures, the default window
// layout, the default sign picture) lie beside the program. An installed
// program lives in <prefix>/bin and finds them in <prefix>/share/glidora:
//
//   programFilesFolderFor("/usr/bin")        -> "/usr/share/glidora" (when it exists)
//   programFilesFolderFor("/work/build/run") -> "/work/build/run"

#include <QString>

// Whether the program in `programFolder` is an installed one: the folder is
// named "bin" and "../share/glidora" beside it exists.
bool isInstalledProgramFolder(const QString& programFolder);

// The folder of the program's own files for a program in `programFolder`.
QString programFilesFolderFor(const QString& programFolder);

// The same for the running program (its folder when no application object
// exists yet is the working folder).
QString programFilesFolder();

// The product folder an installed program enters when started in a folder
// without a product list: "glidora/demo" below the user's data folder
// ($XDG_DATA_HOME, ~/.local/share by default), where the message of a start
// without a product tells `glidora-demodata` to write the demo product.
QString defaultProductFolder();
