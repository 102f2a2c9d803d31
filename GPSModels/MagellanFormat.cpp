/*
 * Keeps a table of sentence types with their field names and reads data lines by it.
 * parseFormatLine fills the table, parseSentence picks the row for a line and splits the line, and
 * the getters then work on that one sentence until the next call. Item 0 of the split line is the
 * type, so declared field i is item i + 1.
 */
#include "GPSModels/MagellanFormat.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/NumberText.h"

namespace {

float floatOf(QStringView text) {
    float v = 0.0f;
    const QByteArray bytes = text.toLatin1();
    if (!kex::num::parseFloat(std::string_view(bytes.constData(), size_t(bytes.size())), v) ||
        !std::isfinite(v))
        return 0.0f;
    return v;
}

int intOf(QStringView text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

}  // namespace

bool MagellanFormat::parseFormatLine(const QString& line) {
    const QStringList fields = line.trimmed().toUpper().split(u',');
    if (fields.isEmpty() || fields.first() != u"$PMGNFMT") return false;
    types_.clear();
    fields_.clear();
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString& f = fields.at(i);
        // An empty field ends the layout there, and what was read so far counts as complete.
        if (f.isEmpty()) return true;
        if (f.startsWith(u'%')) {
            // types_ and fields_ grow together, so one index serves both in parseSentence.
            types_ << f.mid(1, 50);
            fields_ << QStringList();
        } else if (fields_.isEmpty()) {
            return false;
        } else {
            fields_.last() << f;
        }
    }
    return true;
}

bool MagellanFormat::parseSentence(const QString& line) {
    // Reset first, so that after a rejected line the getters return empty values and not those of
    // the previous sentence.
    current_ = -1;
    fieldCount_ = 0;
    sentence_ = line.trimmed();
    const qsizetype n = sentence_.size();
    // Cut off before the split, or the checksum would stick to the last field, as in "a*5C".
    if (n >= 3 && sentence_.at(n - 3) == u'*') sentence_.chop(3);
    lineFields_ = sentence_.split(u',');
    const QString first = lineFields_.first().toUpper();
    if (first.size() <= 5 || !first.startsWith(u"$PMGN")) return false;
    const QString type = first.mid(5, 20);
    const int index = int(types_.indexOf(type));
    if (index < 0) return false;
    current_ = index;
    // A short line makes only the fields it has readable; items beyond the declared ones are left
    // to undeclaredFields.
    fieldCount_ = int(std::min<qsizetype>(fields_.at(index).size(), lineFields_.size() - 1));
    return true;
}

bool MagellanFormat::fieldPresent(int i) const { return readable(i) && !lineFields_.at(i + 1).isEmpty(); }

bool MagellanFormat::anyFieldPresent() const {
    for (int i = 0; i < fieldCount_; ++i)
        if (fieldPresent(i)) return true;
    return false;
}

QStringList MagellanFormat::undeclaredFields() const {
    if (current_ < 0) return {};
    // The 1 skips the type: with nine declared track fields the date is item 10.
    return lineFields_.mid(fields_.at(current_).size() + 1);
}

QString MagellanFormat::sentenceType() const { return current_ >= 0 ? types_.at(current_) : QString(); }

QString MagellanFormat::fieldName(int i) const {
    return readable(i) ? fields_.at(current_).at(i) : QString();
}

QString MagellanFormat::fieldText(int i) const {
    if (!readable(i) || i + 1 >= lineFields_.size()) return QString();
    return lineFields_.at(i + 1);
}

int MagellanFormat::fieldInt(int i) const { return intOf(fieldText(i)); }

float MagellanFormat::fieldFloat(int i) const { return floatOf(fieldText(i)); }

double MagellanFormat::fieldDegrees(int i) const {
    const double v = fieldFloat(i);
    // 4807.038 gives 48 and 7.038 / 60, so 48.1173. For -70 rounding down gives -1 and 30 / 60, so
    // -0.5.
    const double d = std::floor(v / 100.0);
    return d + (v - 100.0 * d) / 60.0;
}

QDate MagellanFormat::dateOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 6) return QDate();
    for (QChar c : t)
        if (c < u'0' || c > u'9') return QDate();
    const int year = intOf(QStringView(t).mid(4, 2));
    // "230394" is 23 March 1994, as 94 is above 50. An impossible day or month gives an invalid
    // date.
    return QDate(year <= 50 ? 2000 + year : 1900 + year, intOf(QStringView(t).mid(2, 2)),
                 intOf(QStringView(t).mid(0, 2)));
}

QDate MagellanFormat::fieldDate(int i) const { return readable(i) ? dateOf(fieldText(i)) : QDate(); }

QTime MagellanFormat::fieldTime(int i) const {
    if (!readable(i)) return QTime();
    const QString t = fieldText(i);
    const float seconds = floatOf(QStringView(t).mid(4, 6));
    if (!(seconds >= 0.0f && seconds < 60.0f)) return QTime();
    const int whole = int(std::floor(seconds));
    // "101530.25" gives 10:15:30 and 250 ms; further digits are cut, not rounded, so ms stays
    // below 1000.
    const int ms = int((seconds - float(whole)) * 1000.0f);
    return QTime(intOf(QStringView(t).mid(0, 2)), intOf(QStringView(t).mid(2, 2)), whole, ms);
}
