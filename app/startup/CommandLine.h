#pragma once
// The program's command line: two edition switches and the file to open.

#include <QString>
#include <QStringList>

struct CommandLine {
    bool velmar = false;   // "/velmar"
    bool velmar2 = false;  // "/velmar2"
    QString file;          // the file to open; empty for none
};

// Reads the arguments after the program name from left to right, comparing
// exactly: "/velmar" and "/velmar2" set their switches, "/open" takes the
// next argument (when there is one) as the file, any other argument is the
// file. A later file replaces an earlier one.
CommandLine parseCommandLine(const QStringList& arguments);
