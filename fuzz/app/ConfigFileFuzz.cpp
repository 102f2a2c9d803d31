// The user's settings file: read as the program reads it at start-up (the
// global part, then the window part), written back and read again.
#include "fuzz/support/Fuzz.h"

#include "app/ConfigManager.h"

#include <QString>

GLIDORA_FUZZ_SEEDS(seeds) {
    ConfigManager defaults;
    const std::string plain = seeds.scratch("defaults.xml");
    defaults.writeFile(QString::fromStdString(plain), true);
    seeds.addFile("defaults.xml", plain);

    ConfigManager changed;
    changed.setFieldOfView(60);
    changed.setProjectDir(QStringLiteral("/home/nutzer/Touren"));
    changed.setGridColor(QColor(12, 34, 56));
    const std::string edited = seeds.scratch("edited.xml");
    changed.writeFile(QString::fromStdString(edited), false);
    seeds.addFile("edited.xml", edited);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QString input = QString::fromStdString(fuzz::writeInput("input.xml", data, size));
    ConfigManager config;
    if (!config.readFile(input, false)) return;
    config.readFile(input, true);
    const QString output = QString::fromStdString(fuzz::scratchDir() + "/output.xml");
    if (!config.writeFile(output, true)) return;
    ConfigManager again;
    if (!again.readFile(output, false)) __builtin_trap();  // our own file reads back
}
