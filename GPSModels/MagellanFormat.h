#pragma once
// The field layout of a Magellan text file and the fields of one sentence.
//
// A "$PMGNFMT" line declares, per sentence type, the names of its fields:
// "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII".
// parseSentence then makes a data line ("$PMGNWPL,4807.0380,N,...") current,
// and the field getters read its fields by the declared position. Types and
// field names compare without regard to case.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class MagellanFormat {
public:
    MagellanFormat() = default;

    // Replaces the table with the one the line declares; false (old table
    // kept) when the line is no "$PMGNFMT" line, false with a partly built
    // table when a field name comes before the first "%" type.
    bool parseFormatLine(const QString& line);
    // Makes the line the current sentence; false when its type ("$PMGN" +
    // type) is not in the table.
    bool parseSentence(const QString& line);

    QString sentenceType() const;
    // The number of declared fields the current sentence has. An empty
    // field among them is unreadable by itself (fieldPresent); the others
    // are read.
    int fieldCount() const { return fieldCount_; }
    // Field i is readable and not empty.
    bool fieldPresent(int i) const;
    // Whether any field of the current sentence is present.
    bool anyFieldPresent() const;
    // The fields of the line after the declared ones (the date our track
    // files add to their sentences).
    QStringList undeclaredFields() const;

    // Field i (from 0) of the current type; empty, 0, a null date or an
    // invalid time outside 0 .. fieldCount() - 1.
    QString fieldName(int i) const;
    QString fieldText(int i) const;
    int fieldInt(int i) const;
    float fieldFloat(int i) const;
    // "4807.0380" (degrees times 100 plus minutes) as decimal degrees.
    double fieldDegrees(int i) const;
    // "ddMMyy"; a two-digit year of 50 or less is 20yy, a larger one 19yy.
    QDate fieldDate(int i) const;
    // The same conversion of a text; null unless it is six digits.
    static QDate dateOf(const QString& text);
    // "hhmmss.ss".
    QTime fieldTime(int i) const;

private:
    bool readable(int i) const { return current_ >= 0 && i >= 0 && i < fieldCount_; }

    QStringList types_;
    QList<QStringList> fields_;
    QString sentence_;
    QStringList lineFields_;
    int current_ = -1;
    int fieldCount_ = 0;
};
