// The training software's settings file "velmar_2.xml": any bytes read for
// its language key, which names a translation file of the installation.
#include "fuzz/support/Fuzz.h"

#include "services/VelmarFacade2.h"

#include <QByteArray>

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("velmar_2.xml",
              std::string("<?xml version=\"1.0\"?>\n<VelmarConfig>\n  <LanguageKey>en</LanguageKey>\n"
                          "</VelmarConfig>\n"));
    seeds.add("two_keys.xml", std::string("<VelmarConfig><LanguageKey>fr</LanguageKey><Other/>"
                                          "<LanguageKey>de</LanguageKey></VelmarConfig>"));
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString key = VelmarFacade2::readLanguageKey(document);
    // A refused document leaves the default.
    if (size == 0 && key != QStringLiteral("de")) __builtin_trap();
}
