/*
 * Walks the arguments once, filling a CommandLine that starts with both switches off and no file.
 */
#include "app/startup/CommandLine.h"

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("/velmar"))
            line.velmar = true;
        else if (a == QLatin1String("/velmar2"))
            line.velmar2 = true;
        else if (a == QLatin1String("/open")) {
            // The value is taken unexamined: "/open" followed by "/velmar" names a file "/velmar"
            // and sets no switch.
            if (i + 1 < arguments.size()) line.file = arguments[++i];
        } else
            line.file = a;
    }
    return line;
}
