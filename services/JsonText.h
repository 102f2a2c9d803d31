#pragma once
// The small JSON writers of the service bodies and the phone lines: texts
// built piece by piece, no white space added. Numbers go through the
// locale-free number module.

#include <json/value.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace jsontext {

// A backslash before every double quote and backslash, then every character
// with a code of 0 to 31 as "\u" and four lower-case hex digits.
QString jsonEscape(const QString& text);
QString jsonStringMember(const QString& key, const QString& value);
QString jsonIntMember(const QString& key, int64_t value);
QString jsonUIntMember(const QString& key, uint64_t value);
// General format, six significant digits (as printf "%g").
QString jsonDoubleMember(const QString& key, double value);
QString jsonBoolMember(const QString& key, bool value);
// The quoted, escaped text.
QString jsonString(const QString& text);
QString jsonObject(const QStringList& members);
QString jsonStringObject(const QString& key, const QString& value);
QString jsonIntObject(const QString& key, int64_t value);
QString jsonDoubleObject(const QString& key, double value);

// Values of outside JSON, read without the library's throwing conversions:
// a missing, null or mistyped value reads as 0, false, the empty text or an
// invalid date-time; numbers beyond 32 bits are clamped.
int32_t clampedInt32(double value);
double readDouble(const Json::Value& v);
int32_t readInt(const Json::Value& v);
bool readBool(const Json::Value& v);
// A string, or a number as its decimal text.
QString readText(const Json::Value& v);
// Whole seconds since 1970-01-01 00:00 UTC.
QDateTime readTime(const Json::Value& v);

}  // namespace jsontext
