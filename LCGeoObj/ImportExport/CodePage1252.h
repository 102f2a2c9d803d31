#pragma once
// The "local code page" of the 8-bit text formats (sign and line files):
// always Windows-1252, whatever the locale the program runs in. Bytes
// 0x80..0x9F carry the typographic characters of that code page (the five
// bytes it leaves undefined read as the C1 control of the same value);
// every other byte is its Latin-1 character. Characters the code page does
// not hold are written as "?".

#include <QByteArray>
#include <QString>

namespace codepage1252 {

QString toUnicode(const QByteArray& bytes);
QByteArray fromUnicode(const QString& text);

}  // namespace codepage1252
