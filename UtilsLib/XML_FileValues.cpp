// Typed values of XML_File: one value stored under one name below a handle.
// Every number text is written and read in the C locale.

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "UtilsLib/XML_File.h"

namespace {

// The same text as QString::number(v, 'f', decimals) for decimals > 0 (no
// sign on zero, an exact half rounded away from zero), without its cost.
QString fixed(double v, int decimals) {
    // The half-way test and the digit work below need a finite number, so infinities and NaN leave
    // here with Qt's own text.
    if (!std::isfinite(v)) return QString::number(v, 'f', decimals);
    // Negative zero also compares equal to 0, so this assignment strips its sign and the text
    // never starts with "-0" for an exact zero.
    if (v == 0) v = 0;
    // The largest double has 309 digits before the point; with sign, point, eleven decimals and
    // the spare byte that still fits, so the to_chars results are used without an error check.
    char buf[400];
    // A value lies exactly half way between two texts just when v * 2^(decimals + 1) is an odd
    // integer, and ldexp forms that product without rounding. With 4 decimals, 0.03125 gives 1, so
    // it is a tie; 0.0625 gives 2 and is not. A product that overflows to infinity fails the fmod
    // test and takes the plain path.
    const double scaled = std::ldexp(std::fabs(v), decimals + 1);
    if (scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0) {
        // Exactly half way: one more digit is exact (the final 5); drop it
        // and round the rest up in magnitude. buf[0] is room for a carry.
        char* end =
            std::to_chars(buf + 1, buf + sizeof(buf), v, std::chars_format::fixed, decimals + 1).ptr - 1;
        // Skips a minus sign, so that the walk below stops at the first digit and rounding works
        // on the magnitude alone.
        char* first = buf + 1 + (v < 0 ? 1 : 0);
        // Adds one to the last kept digit: 0.03125 was cut to "0.0312" and becomes "0.0313", where
        // to_chars with 4 decimals would round the tie to the even "0.0312". A 9 turns to 0 and
        // hands the one on to the digit at its left.
        for (char* p = end - 1;; --p) {
            if (p < first) {
                std::memmove(first + 1, first, size_t(end - first));
                *first = '1';
                ++end;
                break;
            }
            if (*p == '.') continue;
            if (*p == '9') {
                *p = '0';
                continue;
            }
            ++*p;
            break;
        }
        return QString::fromLatin1(buf + 1, end - (buf + 1));
    }
    // Ties are dealt with above, so nearest rounding is unambiguous here. to_chars ignores the
    // locale and writes no terminating zero, hence the explicit length in the next statement.
    const char* end = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals).ptr;
    return QString::fromLatin1(buf, end - buf);
}

// The order matters: the point readers take the first 2, 3 or 4 names and pass the numbers on by
// position. The point writers spell the same names themselves, so a change here must be made there
// too.
const QString kPointAttrs[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                               QStringLiteral("W")};
// There is no alpha among the names; readColor fills it in as 1.
const QString kColorAttrs[] = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
// Used by both writeDate and readDate, so the order must stay that of the parts array and of
// QDate's constructor.
const QString kDateAttrs[] = {QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Day")};
const QString kTimeAttrs[] = {QStringLiteral("Hour"), QStringLiteral("Minute"), QStringLiteral("Second"),
                              QStringLiteral("Millisecond")};

}  // namespace

// --- Writes -----------------------------------------------------------------

void XML_File::writeString(const QString& name, const QString& value) {
    // The handle is a copy, but QDomElement refers to a shared node, so what is appended through h
    // lands in the document itself.
    XML_File h = addChildElement(name, true);
    // A refused name or a failed add ends the write here, before session_ is used; nothing is
    // stored.
    if (!h.isValid()) return;
    h.current_.appendChild(session_->doc.createTextNode(value));
}

void XML_File::writeCData(const QString& name, const QString& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // In a CDATA section characters such as < and & stand as they are instead of as entities.
    h.current_.appendChild(session_->doc.createCDATASection(value));
}

void XML_File::writeInt(const QString& name, int value) { writeString(name, QString::number(value)); }

void XML_File::writeUInt64(const QString& name, uint64_t value) {
    QString text;
    // Digits come off the low end and go in front: 305 builds "5", "05", "305". The test sits at
    // the end of the loop so that 0 still gives "0" instead of an empty text.
    do {
        text.prepend(QLatin1Char(char('0' + value % 10)));
        value /= 10;
    } while (value != 0);
    writeString(name, text);
}

void XML_File::writeBool(const QString& name, bool value) {
    // readBool accepts exactly these two spellings, so they must change together.
    writeString(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// Ten decimals are kept, so a magnitude below half of 1e-10 is stored as zero.
void XML_File::writeDouble(const QString& name, double value) { writeString(name, fixed(value, 10)); }

void XML_File::writeP2D(const QString& name, const P2D& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // The coordinates are attributes of the one element, unlike the scalar values, whose text is
    // the element's content.
    h.current_.setAttribute(QStringLiteral("X"), fixed(value.x, 10));
    h.current_.setAttribute(QStringLiteral("Y"), fixed(value.y, 10));
}

void XML_File::writeP3D(const QString& name, const P3D& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    h.current_.setAttribute(QStringLiteral("X"), fixed(value.x, 10));
    h.current_.setAttribute(QStringLiteral("Y"), fixed(value.y, 10));
    h.current_.setAttribute(QStringLiteral("Z"), fixed(value.z, 10));
}

void XML_File::writeP4D(const QString& name, const P4D& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    h.current_.setAttribute(QStringLiteral("X"), fixed(value.x, 10));
    h.current_.setAttribute(QStringLiteral("Y"), fixed(value.y, 10));
    h.current_.setAttribute(QStringLiteral("Z"), fixed(value.z, 10));
    h.current_.setAttribute(QStringLiteral("W"), fixed(value.w, 10));
}

void XML_File::writeBBox2D(const QString& name, const BBox2D& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // Written through h, so the corners become child elements of the box, each a point with its
    // own attributes.
    h.writeP2D(QStringLiteral("MIN"), value.min);
    h.writeP2D(QStringLiteral("MAX"), value.max);
}

void XML_File::writeBBox3D(const QString& name, const BBox3D& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    h.writeP3D(QStringLiteral("MIN"), value.min);
    h.writeP3D(QStringLiteral("MAX"), value.max);
}

void XML_File::writeColor(const QString& name, const RGBAColor& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // Four decimals are kept, and alpha is not stored: a translucent colour comes back opaque from
    // readColor.
    h.current_.setAttribute(QStringLiteral("Red"), fixed(double(value.r), 4));
    h.current_.setAttribute(QStringLiteral("Green"), fixed(double(value.g), 4));
    h.current_.setAttribute(QStringLiteral("Blue"), fixed(double(value.b), 4));
}

void XML_File::writeDate(const QString& name, const QDate& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // An invalid QDate answers 0 for all three parts, so it is stored as zeros, which readDate
    // turns into an invalid date again.
    const int parts[] = {value.year(), value.month(), value.day()};
    for (int i = 0; i < 3; ++i) h.current_.setAttribute(kDateAttrs[i], QString::number(parts[i]));
}

void XML_File::writeTime(const QString& name, const QTime& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // An invalid QTime answers -1 for its parts, and that is what gets stored.
    const int parts[] = {value.hour(), value.minute(), value.second(), value.msec()};
    for (int i = 0; i < 4; ++i) h.current_.setAttribute(kTimeAttrs[i], QString::number(parts[i]));
}

void XML_File::writeDateTime(const QString& name, const QDateTime& value) {
    XML_File h = addChildElement(name, true);
    if (!h.isValid()) return;
    // Date and time are stored as the value shows them, without zone or offset. readDateTime takes
    // them as UTC, so a value given in UTC comes back as the same instant.
    h.writeDate(QStringLiteral("Date"), value.date());
    h.writeTime(QStringLiteral("Time"), value.time());
}

// --- Reads ------------------------------------------------------------------

// The read tests, then the first descendant of that name (a direct child
// with direct values). kNone without an error when it is missing.
int XML_File::findValueElement(const QString& name) {
    if (!checkRead()) return XmlTree::kNone;
    return findElement(name, directValues_);
}

// The view may point into scratch, so the caller must keep scratch alive and unchanged for as long
// as it uses text.
bool XML_File::readValueText(const QString& name, QStringView& text, QString& scratch) {
    const int e = findValueElement(name);
    if (e == XmlTree::kNone) return false;
    text = tree().textView(e, scratch);
    return true;
}

QString XML_File::readString(const QString& name, const QString& def) {
    const int e = findValueElement(name);
    // The default stands for a missing element only; one that is present answers its own text.
    if (e == XmlTree::kNone) return def;
    return tree().text(e);
}

QString XML_File::readText(const QString& name, const QString& def) { return readString(name, def); }

int XML_File::readInt(const QString& name, int def) {
    QStringView text;
    QString scratch;
    if (!readValueText(name, text, scratch)) return def;
    bool ok = false;
    const int v = XmlTree::toInt(text, &ok);
    return ok ? v : def;
}

int64_t XML_File::readInt64(const QString& name, int64_t def) {
    QStringView text;
    QString scratch;
    // Without the empty test the loop would not run and an empty element would read as 0 instead
    // of the default.
    if (!readValueText(name, text, scratch) || text.isEmpty()) return def;
    uint64_t value = 0;
    for (QChar c : text) {
        char16_t u = c.unicode();
        // A minus sign, a blank or any other character gives the default, so "-5" is not read as a
        // number.
        if (u < '0' || u > '9') return def;
        value = value * 10u + uint64_t(u - '0');  // wraps modulo 2^64
    }
    // Negative numbers come from the upper half of the unsigned range that writeUInt64 can store:
    // "18446744073709551615" has all 64 bits set and reads as -1.
    return int64_t(value);
}

bool XML_File::readBool(const QString& name, bool def) {
    QStringView text;
    QString scratch;
    if (!readValueText(name, text, scratch)) return def;
    // The comparison is exact: "true", "1" or a text with blanks around it gives the default.
    if (text == QLatin1String("True")) return true;
    if (text == QLatin1String("False")) return false;
    return def;
}

double XML_File::readDouble(const QString& name, double def) {
    // Read at double precision: values such as eastings with their zone in
    // the millions need every digit of the text.
    QStringView text;
    QString scratch;
    if (!readValueText(name, text, scratch)) return def;
    bool ok = false;
    const double v = XmlTree::toDouble(text, &ok);
    return ok ? v : def;
}

namespace {

// The attributes' numbers of one element of the tree; false when one is
// missing or not a number.
template <typename T>
bool numberAttributes(const XmlTree& tree, int element, const QString* attrs, int n, T* out) {
    // Stops at the first bad attribute, leaving the rest of out unset, so callers must not use the
    // array after a false answer.
    for (int i = 0; i < n; ++i) {
        QStringView value;
        if (!tree.attribute(element, attrs[i], value)) return false;
        bool ok = false;
        // Integers are parsed as integers; float targets, as for colours, are parsed at double
        // precision and narrowed afterwards.
        if constexpr (std::is_same_v<T, int>)
            out[i] = XmlTree::toInt(value, &ok);
        else
            out[i] = T(XmlTree::toDouble(value, &ok));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool XML_File::readAttributes(const QString& name, const QString* attrs, int n, double* out) {
    // Unlike readIntAttributes, this look-up leaves no error text for a missing element, so
    // readP2D treats the absence as ordinary.
    const int e = findValueElement(name);
    return e != XmlTree::kNone && numberAttributes(tree(), e, attrs, n, out);
}

// As getElement: a missing element leaves its error text.
bool XML_File::readIntAttributes(const QString& name, const QString* attrs, int n, int* out) {
    const int e = requireElement(name, directValues_);
    return e != XmlTree::kNone && numberAttributes(tree(), e, attrs, n, out);
}

P2D XML_File::readP2D(const QString& name, const P2D& def) {
    double v[2];
    if (!readAttributes(name, kPointAttrs, 2, v)) return def;
    return P2D(v[0], v[1]);
}

P3D XML_File::readP3D(const QString& name, const P3D& def) {
    // A missing element leaves an error text here, though readP2D leaves none; the caller gets the
    // default either way.
    const int e = requireElement(name, directValues_);
    double v[3];
    if (e == XmlTree::kNone || !numberAttributes(tree(), e, kPointAttrs, 3, v)) return def;
    return P3D(v[0], v[1], v[2]);
}

P4D XML_File::readP4D(const QString& name, const P4D& def) {
    const int e = requireElement(name, directValues_);
    double v[4];
    if (e == XmlTree::kNone || !numberAttributes(tree(), e, kPointAttrs, 4, v)) return def;
    return P4D(v[0], v[1], v[2], v[3]);
}

BBox2D XML_File::readBBox2D(const QString& name, const BBox2D& def) {
    // The handle confines the search for MAX and MIN to this box; searched from the parent, the
    // names could match another box's corners.
    XML_File h = getElement(name, directValues_);
    if (!h.isValid()) return def;
    // A missing or malformed corner becomes the origin; def is answered only when the box element
    // itself is not found.
    P2D max = h.readP2D(QStringLiteral("MAX"), P2D(0, 0));
    P2D min = h.readP2D(QStringLiteral("MIN"), P2D(0, 0));
    return BBox2D(min, max);
}

BBox3D XML_File::readBBox3D(const QString& name, const BBox3D& def) {
    XML_File h = getElement(name, directValues_);
    if (!h.isValid()) return def;
    // An error text from a missing corner is left on h and goes away with it, so the object the
    // caller holds does not show it.
    P3D max = h.readP3D(QStringLiteral("MAX"), P3D(0, 0, 0));
    P3D min = h.readP3D(QStringLiteral("MIN"), P3D(0, 0, 0));
    return BBox3D(min, max);
}

RGBAColor XML_File::readColor(const QString& name, const RGBAColor& def) {
    const int e = requireElement(name, directValues_);
    float v[3];
    if (e == XmlTree::kNone || !numberAttributes(tree(), e, kColorAttrs, 3, v)) return def;
    return RGBAColor(v[0], v[1], v[2], 1.0f);
}

QDate XML_File::readDate(const QString& name, const QDate& def) {
    int v[3];
    if (!readIntAttributes(name, kDateAttrs, 3, v)) return def;
    // Numbers that form no real date, such as month 13, give an invalid QDate and not def; callers
    // who care must test isValid.
    return QDate(v[0], v[1], v[2]);
}

QTime XML_File::readTime(const QString& name, const QTime& def) {
    int v[4];
    if (!readIntAttributes(name, kTimeAttrs, 4, v)) return def;
    return QTime(v[0], v[1], v[2], v[3]);
}

QDateTime XML_File::readDateTime(const QString& name, const QDateTime& def) {
    const int e = requireElement(name, directValues_);
    if (e == XmlTree::kNone) return def;
    // The date and time are found below it as a handle of that element
    // finds them; what is missing there gives the default without an error.
    const XmlTree& t = tree();
    auto part = [&](const QString& partName) {
        const int id = t.nameId(partName);
        return directValues_ ? t.firstChildElement(e, id) : t.firstDescendant(e, id);
    };
    int d[3];
    const int dateElement = part(QStringLiteral("Date"));
    if (dateElement == XmlTree::kNone || !numberAttributes(t, dateElement, kDateAttrs, 3, d)) return def;
    const QDate date(d[0], d[1], d[2]);
    // Here the ranges are tested as well: 30 February gives def instead of a half-valid date and
    // time.
    if (!date.isValid()) return def;
    int tm[4];
    const int timeElement = part(QStringLiteral("Time"));
    if (timeElement == XmlTree::kNone || !numberAttributes(t, timeElement, kTimeAttrs, 4, tm)) return def;
    const QTime time(tm[0], tm[1], tm[2], tm[3]);
    if (!time.isValid()) return def;
    // The stored numbers carry no zone, so they are labelled UTC explicitly; without the argument
    // Qt would take them as local time.
    return QDateTime(date, time, Qt::UTC);
}

QString XML_File::readFileName(const QString& name, const QString& def) {
    // Passed as the default to recognise a missing element, so that def can be returned untouched,
    // neither trimmed nor expanded like a stored text.
    const QString none = QStringLiteral("<|/*>");
    QString text = readString(name, none);
    if (text == none) return def;
    text = text.trimmed();
    // The marker is 10 characters long and matches in any letter case. For a document
    // /data/p/site.xml, "*relative*maps/a.dat" becomes "/data/p/maps/a.dat".
    if (text.left(10).toUpper() == QLatin1String("*RELATIVE*")) {
        text.remove(0, 10);
        const QString file = fileName();
        // Without a usable document name there is no folder to start from; the marker is still
        // removed and the rest is returned as a relative path.
        if (file.size() > 1) text = QFileInfo(file).absolutePath() + QLatin1Char('/') + text;
    }
    return text;
}
