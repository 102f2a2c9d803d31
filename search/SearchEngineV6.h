#pragma once
// SearchEngineV6: the place search of the current generation. Requests from
// the GUI thread are queued and run one after the other on a worker thread
// over the search tables of the feature databases; the requester is told by
// a posted event and collects the result by calling the same entry point
// again with the request id.

#include <QString>

class SearchEngineV6 {
public:
    // --- Text splitters (GUI thread and worker) ---------------------------
    // A leading postcode (or postcode prefix, or digits with trailing "X"
    // wildcards) and the place name after it. True when a postcode part was
    // found; from/to are the postcode range. False keeps from, to and the
    // postcode part and gives the whole text as the name.
    static bool parsePlaceText(const QString& text, int& from, int& to, QString& name, QString& postcodePart);
    // "place, street number": true when the text holds a comma.
    static bool parseAddressText(const QString& text, bool& hasPostcode, int& from, int& to, QString& placePart,
                                 QString& postcodePart, bool& hasHouseNumber, QString& streetPart,
                                 int& houseNumber);
    // The street and the house number that ends it; true when a number >= 1
    // was found.
    static bool parseStreetText(const QString& text, QString& street, int& houseNumber);

    // The postcode length of the current product (PLZLEN, 5 by default).
    static int postcodeLength();
    // Overrides the postcode length for the splitters; 0 restores the
    // product's value.
    static void setPostcodeLengthOverride(int length);
};
