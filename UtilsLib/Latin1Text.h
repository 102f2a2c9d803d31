#pragma once
// Texts of the feature databases are Latin-1. Letters outside it are written
// in their closest Latin-1 form when a database is built ("Œ" as "OE", "Ł"
// as "L", "č" as "c", Hungarian "ő" as "ö"), so that names show without "?"
// and are found by those letters; other scripts are written in Latin
// letters. What has no such form stays "?". A typed search text takes the
// same form, so that "Łódź" finds "Lódz".

#include <QString>

#include <string>

// The UTF-8 text as Latin-1 bytes.
std::string latin1Of(const std::string& utf8);

// The text with its letters outside Latin-1 in their closest Latin-1 form
// (toLatin1 then keeps them).
QString latin1Folded(const QString& text);
