/*
 * Builds JSON text from escaped strings and formatted numbers, and reads values out of parsed JSON
 * without letting a wrong type throw. The member functions return one key and value as a piece of
 * text, and jsonObject joins such pieces with commas without checking them, so a piece must be
 * complete JSON before it gets there. The readers test the type before they convert.
 */
#include "services/JsonText.h"

#include "geometry/core/NumberText.h"

#include <cmath>
#include <limits>

namespace jsontext {

QString jsonEscape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    static const char hex[] = "0123456789abcdef";
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 32) {
            // A control character is below 32, so two digits after the fixed zeros are enough: a
            // newline, code 10, gives 000a.
            out += QLatin1String("\\u00");
            out += QLatin1Char(hex[u >> 4]);
            out += QLatin1Char(hex[u & 15]);
        } else {
            out += c;
        }
    }
    return out;
}

QString jsonString(const QString& text) { return QLatin1Char('"') + jsonEscape(text) + QLatin1Char('"'); }

static QString key(const QString& k) { return jsonString(k) + QLatin1Char(':'); }

QString jsonStringMember(const QString& k, const QString& value) { return key(k) + jsonString(value); }

QString jsonIntMember(const QString& k, int64_t value) {
    return key(k) + QString::fromStdString(kex::num::integer((long long)value));
}

QString jsonUIntMember(const QString& k, uint64_t value) {
    return key(k) + QString::number(qulonglong(value));
}

QString jsonDoubleMember(const QString& k, double value) {
    return key(k) + QString::fromStdString(kex::num::general(value, 6));
}

QString jsonBoolMember(const QString& k, bool value) {
    return key(k) + (value ? QStringLiteral("true") : QStringLiteral("false"));
}

QString jsonObject(const QStringList& members) {
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString jsonStringObject(const QString& k, const QString& value) {
    return jsonObject({jsonStringMember(k, value)});
}
QString jsonIntObject(const QString& k, int64_t value) { return jsonObject({jsonIntMember(k, value)}); }
QString jsonDoubleObject(const QString& k, double value) { return jsonObject({jsonDoubleMember(k, value)}); }

int32_t clampedInt32(double v) {
    // Converting a double outside the range of int32_t is undefined in C++, so the limits are
    // tested first. 3e9 gives 2147483647; infinity, like NaN, gives 0 and not a limit.
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

double readDouble(const Json::Value& v) { return v.isNumeric() ? v.asDouble() : 0.0; }

int32_t readInt(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    // Fractions are cut towards zero: -2.9 gives -2.
    if (v.isNumeric()) return clampedInt32(std::trunc(v.asDouble()));
    return 0;
}

bool readBool(const Json::Value& v) {
    return v.isBool() ? v.asBool() : (v.isNumeric() && v.asDouble() != 0.0);
}

QString readText(const Json::Value& v) {
    if (v.isString()) {
        // The begin and end pointers keep a text with a zero character whole; read as a C string
        // it would stop there.
        const char* begin = nullptr;
        const char* end = nullptr;
        return v.getString(&begin, &end) ? QString::fromUtf8(begin, qsizetype(end - begin)) : QString();
    }
    // Whole numbers are tried before doubles, so that a large id keeps all its digits.
    if (v.isInt64()) return QString::number(qlonglong(v.asInt64()));
    if (v.isUInt64()) return QString::number(qulonglong(v.asUInt64()));
    if (v.isDouble()) return QString::fromStdString(kex::num::shortest(v.asDouble()));
    return {};
}

QDateTime readTime(const Json::Value& v) {
    // A string or a number with a fraction gives an invalid time, while 0 is a valid one, the
    // start of 1970.
    if (!v.isInt64()) return {};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(v.asInt64(), Qt::UTC);
    return t.isValid() ? t : QDateTime();
}

}  // namespace jsontext
