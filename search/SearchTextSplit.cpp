#include <QStringList>

#include <algorithm>
#include <atomic>
#include <climits>

#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"

namespace {

std::atomic<int> lengthOverride{0};

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a run of decimal digits, saturated at INT_MAX.
int digitValue(const QString& digits) {
    long long v = 0;
    for (QChar c : digits) {
        if (!isDigit(c))
            break;
        v = v * 10 + (c.unicode() - '0');
        if (v > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(v);
}

}  // namespace

int SearchEngineV6::postcodeLength() {
    const int o = lengthOverride.load();
    if (o > 0)
        return o;
    return FeatureManager::instance()->postcodeLength();
}

void SearchEngineV6::setPostcodeLengthOverride(int length) {
    lengthOverride.store(length > 0 ? length : 0);
}

bool SearchEngineV6::parsePlaceText(const QString& text, int& from, int& to, QString& name, QString& postcodePart) {
    if (text.isEmpty())
        return false;
    const int plzLen = std::clamp(postcodeLength(), 1, 9);
    name = text;
    QString candidate;
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        candidate = text.left(blank);
        if (candidate.size() > plzLen)
            return false;
        for (int i = 0; i < candidate.size(); ++i) {
            if (isDigit(candidate[i]))
                continue;
            const QString rest = candidate.mid(i);
            if (i < 2 || rest != QString(plzLen - i, QLatin1Char('X')))
                return false;
            candidate.truncate(i);
            break;
        }
        name = text.mid(blank + 1);
    } else {
        for (QChar c : text)
            if (!isDigit(c))
                return false;
        candidate = text;
        name.clear();
    }
    postcodePart = candidate;
    const int n = static_cast<int>(candidate.size());
    if (n < plzLen) {
        long long scale = 1;
        for (int i = n; i < plzLen; ++i)
            scale *= 10;
        const long long lo = static_cast<long long>(digitValue(candidate)) * scale;
        from = static_cast<int>(lo);
        to = static_cast<int>(lo + scale - 1);
    } else {
        from = to = digitValue(candidate);
    }
    return true;
}

bool SearchEngineV6::parseAddressText(const QString& text, bool& hasPostcode, int& from, int& to, QString& placePart,
                                      QString& postcodePart, bool& hasHouseNumber, QString& streetPart,
                                      int& houseNumber) {
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        hasPostcode = parsePlaceText(text.trimmed(), from, to, placePart, postcodePart);
        return false;
    }
    hasPostcode = parsePlaceText(text.left(comma).trimmed(), from, to, placePart, postcodePart);
    hasHouseNumber = parseStreetText(text.mid(comma + 1).trimmed(), streetPart, houseNumber);
    return true;
}

bool SearchEngineV6::parseStreetText(const QString& text, QString& street, int& houseNumber) {
    street = text;
    houseNumber = -1;
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const int v = digitValue(words.last());
    if (v < 1)
        return false;
    houseNumber = v;
    words.removeLast();
    street = words.join(QLatin1Char(' '));
    return true;
}
