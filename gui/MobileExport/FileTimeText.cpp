/*
 * Writes a file time as text in two stages: the constructor splits the date pattern into pieces
 * and looks up the locale's names, then text() walks those pieces for each time and fills in the
 * fields from localtime_r. When parse() meets a zone name, or the locale's zero digit is not "0",
 * direct_ stays false and text() hands the whole job to QLocale. A year outside 1 to 9999 or a
 * failed conversion takes the same way out for that single time. readZone() belongs before a batch
 * of conversions, since localtime_r need not look at the zone settings itself.
 */
#include "gui/MobileExport/FileTimeText.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>
#include <ctime>

namespace {

// A quoted part of a pattern from the quote at i: its text, i past it. Two
// quotes stand for one, inside a quoted part and outside.
QString quoted(const QString& pattern, qsizetype& i) {
    // Expects i on the opening quote. Afterwards i is past the closing quote, or at the end of the
    // pattern when the quote is never closed. For example 'o''clock' gives o'clock, because the
    // doubled quote in the middle does not end the part.
    ++i;
    if (i == pattern.size()) return QString();
    if (pattern.at(i) == QLatin1Char('\'')) {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    while (i < pattern.size()) {
        if (pattern.at(i) == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                i += 2;
            } else {
                break;
            }
        } else {
            text += pattern.at(i++);
        }
    }
    if (i < pattern.size()) ++i;
    return text;
}

// Length of the run of equal characters that starts at i, which must be inside the pattern: "MMMM
// d" at 0 gives 4. The run may be longer than a field allows, so parse() cuts it down.
qsizetype repeatCount(const QString& pattern, qsizetype i) {
    qsizetype j = i + 1;
    while (j < pattern.size() && pattern.at(j) == pattern.at(i)) ++j;
    return j - i;
}

// Whether a pattern writes the hour on the 12-hour clock: an "a" or "A"
// outside quotes.
bool hasAmPm(const QString& pattern) {
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) == QLatin1Char('\'')) {
            // The text is dropped here; the call is made to move i past the quoted part, so that
            // an "a" inside it does not count.
            quoted(pattern, i);
            continue;
        }
        if (pattern.at(i).toLower() == QLatin1Char('a')) return true;
        ++i;
    }
    return false;
}

// The text being written, in place: one string made at the end.
using TextBuffer = QVarLengthArray<QChar, 64>;

// Appends a number that must not be negative, with zeros in front up to width; a longer number is
// written in full. The digits are found from the last to the first and then appended backwards: 7
// with width 2 gives "07". The do loop runs once even for 0, so that 0 is still one digit.
void appendNumber(TextBuffer& out, int value, int width) {
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int k = n; k < width; ++k) out.append(QLatin1Char('0'));
    while (n > 0) out.append(QChar(digits[--n]));
}

void appendText(TextBuffer& out, const QString& text) { out.append(text.constData(), text.size()); }

}  // namespace

FileTimeText::FileTimeText(const QLocale& locale, const QString& pattern)
    : locale_(locale), pattern_(pattern) {
    const QString am = locale.amText(), pm = locale.pmText();
    amPm_[0][0] = am.toLower();
    amPm_[0][1] = pm.toLower();
    amPm_[1][0] = am.toUpper();
    amPm_[1][1] = pm.toUpper();
    // Qt counts months from 1 and the table from 0, so that tm_mon can index it directly.
    for (int m = 0; m < 12; ++m) {
        months_[0][m] = locale.monthName(m + 1, QLocale::ShortFormat);
        months_[1][m] = locale.monthName(m + 1, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        days_[0][d] = locale.dayName(d + 1, QLocale::ShortFormat);
        days_[1][d] = locale.dayName(d + 1, QLocale::LongFormat);
    }
    // parse() runs only for locales with ASCII digits, as appendNumber() writes no others. If it
    // gives up, pieces_ may hold the first part of the pattern, which text() does not read while
    // direct_ is false.
    direct_ = locale.zeroDigit() == QLatin1String("0") && parse(pattern);
}

bool FileTimeText::parse(const QString& pattern) {
    // Settled before the loop because the "a" usually comes after the hour: in "h:mm a" the "h"
    // must already become Hour12.
    const bool twelveHours = hasAmPm(pattern);
    // Text that follows other text joins the same piece, so neighbouring quoted and plain
    // characters are written in one step.
    auto literal = [this](const QString& text) {
        if (pieces_.empty() || pieces_.back().field != Literal) pieces_.push_back(Piece{});
        pieces_.back().literal += text;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) == QLatin1Char('\'')) {
            literal(quoted(pattern, i));
            continue;
        }
        const QChar c = pattern.at(i);
        // From here on repeat is the number of characters this round takes. Each case lowers it to
        // what its field can use, and the rest of the run is read as a new field.
        qsizetype repeat = repeatCount(pattern, i);
        const int width = repeat >= 2 ? 2 : 1;
        switch (c.unicode()) {
            case 'y':
                // Five "y" become a four-digit year and a plain letter y; three become a two-digit
                // year and a y.
                if (repeat >= 4) {
                    repeat = 4;
                    pieces_.push_back({Year4, 4, {}});
                } else if (repeat >= 2) {
                    repeat = 2;
                    pieces_.push_back({Year2, 2, {}});
                } else {
                    literal(QString(c));
                }
                break;
            case 'M':
            case 'd': {
                const bool month = c == QLatin1Char('M');
                // One or two letters give a number of that width, three the short name and four
                // the long one. With "MMMMM" the fifth letter starts a month number of its own.
                repeat = std::min<qsizetype>(repeat, 4);
                if (repeat <= 2)
                    pieces_.push_back({month ? Month : Day, int(repeat), {}});
                else
                    pieces_.push_back({month ? MonthName : DayName, int(repeat), {}});
                break;
            }
            case 'h':
            case 'H':
            case 'm':
            case 's':
                repeat = width;
                pieces_.push_back({c == QLatin1Char('h')   ? (twelveHours ? Hour12 : Hour24)
                                   : c == QLatin1Char('H') ? Hour24
                                   : c == QLatin1Char('m') ? Minute
                                                           : Second,
                                   width,
                                   {}});
                break;
            case 'a':
            case 'A': {
                const QChar p = c == QLatin1Char('a') ? QLatin1Char('p') : QLatin1Char('P');
                // Takes the "p" of "ap" or the "P" of "AP" along, which would otherwise be written
                // as text.
                repeat = i + 1 < pattern.size() && pattern.at(i + 1) == p ? 2 : 1;
                pieces_.push_back({c == QLatin1Char('a') ? AmPmLower : AmPmUpper, 1, {}});
                break;
            }
            case 'z':
                // Milliseconds as the decimal part of the seconds: "zzz"
                // three digits, "z" without trailing zeros.
                repeat = repeat >= 3 ? 3 : 1;
                pieces_.push_back({Millis, int(repeat), {}});
                break;
            // Gives up on the whole pattern, since no piece can hold a zone name. A quoted "t"
            // does not get here.
            case 't':  // zone name
                return false;
            default:
                literal(QString(repeat, c));
                break;
        }
        i += repeat;
    }
    return true;
}

void FileTimeText::readZone() { tzset(); }

QString FileTimeText::text(qint64 msecs) const {
    if (direct_) {
        // Whole seconds, rounded down also before 1970.
        const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
        // time_t may be narrower than 64 bits; the comparison below notices a value that did not
        // fit and leaves it to QLocale.
        const time_t t = time_t(seconds);
        struct tm local;
        if (qint64(t) == seconds && localtime_r(&t, &local) && local.tm_year + 1900 >= 1 &&
            local.tm_year + 1900 <= 9999) {
            TextBuffer out;
            for (const Piece& p : pieces_) {
                switch (p.field) {
                    case Literal:
                        appendText(out, p.literal);
                        break;
                    case Year4:
                        appendNumber(out, local.tm_year + 1900, 4);
                        break;
                    case Year2:
                        appendNumber(out, (local.tm_year + 1900) % 100, 2);
                        break;
                    case Month:
                        appendNumber(out, local.tm_mon + 1, p.width);
                        break;
                    case MonthName:
                        // Name pieces have width 3 or 4, which selects row 0 (short) or row 1
                        // (long).
                        appendText(out, months_[p.width - 3][local.tm_mon]);
                        break;
                    case Day:
                        appendNumber(out, local.tm_mday, p.width);
                        break;
                    case DayName:  // tm_wday counts from Sunday
                        // The table starts on Monday, so Sunday, 0, becomes (0 + 6) % 7 = 6 and
                        // Monday, 1, becomes 0.
                        appendText(out, days_[p.width - 3][(local.tm_wday + 6) % 7]);
                        break;
                    case Hour12: {
                        // Midnight, hour 0, is written as 12, noon stays 12 and 13 becomes 1.
                        const int h = local.tm_hour > 12   ? local.tm_hour - 12
                                      : local.tm_hour == 0 ? 12
                                                           : local.tm_hour;
                        appendNumber(out, h, p.width);
                        break;
                    }
                    case Hour24:
                        appendNumber(out, local.tm_hour, p.width);
                        break;
                    case Minute:
                        appendNumber(out, local.tm_min, p.width);
                        break;
                    case Second:
                        appendNumber(out, local.tm_sec, p.width);
                        break;
                    case Millis: {
                        // Marks where this number begins, so that trimming cannot reach the text
                        // before it. At most two zeros go: 120 becomes "12", 500 becomes "5" and
                        // 000 keeps one "0".
                        const qsizetype start = out.size();
                        // The seconds were rounded down, so the difference lies between 0 and 999
                        // before 1970 too: -1 ms has seconds -1 and gives -1 + 1000 = 999.
                        appendNumber(out, int(msecs - seconds * 1000), 3);
                        if (p.width == 1)
                            for (int k = 0; k < 2 && out.size() > start && out.back() == QLatin1Char('0');
                                 ++k)
                                out.removeLast();
                        break;
                    }
                    case AmPmLower:
                        appendText(out, local.tm_hour < 12 ? amPm_[0][0] : amPm_[0][1]);
                        break;
                    case AmPmUpper:
                        appendText(out, local.tm_hour < 12 ? amPm_[1][0] : amPm_[1][1]);
                        break;
                }
            }
            return QString(out.constData(), out.size());
        }
    }
    return locale_.toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime(), pattern_);
}
