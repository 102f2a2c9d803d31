#pragma once
// The small JSON writers of the service bodies and the phone lines: texts
// built piece by piece, no white space added. Numbers go through the
// locale-free number module.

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

}  // namespace jsontext
