// What users type into the search fields: the place text (postcode and
// name), the street text (street and house number) and the comma form of an
// address, split at postcode lengths 4 and 5. A postcode range that is found
// never runs backwards.
//
// Input: the text in UTF-8.
#include "fuzz/support/Fuzz.h"

#include "search/SearchEngineV6.h"

#include <QString>

#include <cstdlib>
#include <string>

GLIDORA_FUZZ_SEEDS(seeds) {
    const char* texts[] = {"12345 Musterstadt", "12XXX Muster", "123", " Musterstadt", "Bad Urach",
                           "Berlin, Unter den Linden 7", "Hauptstr. 12a", "7", "01067 Dresden,Am Markt 1 b",
                           "99999999999999999999"};
    int n = 0;
    for (const char* t : texts) seeds.add("text_" + std::to_string(n++) + ".txt", t);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int length : {4, 5}) {
        SearchEngineV6::setPostcodeLengthOverride(length);
        int from = 0, to = 0, number = 0;
        QString name, postcode, street, place;
        if (SearchEngineV6::parsePlaceText(text, from, to, name, postcode) && from > to) std::abort();
        SearchEngineV6::parseStreetText(text, street, number);
        bool hasPostcode = false, hasNumber = false;
        from = to = 0;
        SearchEngineV6::parseAddressText(text, hasPostcode, from, to, place, postcode, hasNumber, street, number);
        if (hasPostcode && from > to) std::abort();
        if (hasNumber && number < 1) std::abort();
    }
    SearchEngineV6::setPostcodeLengthOverride(0);
}
