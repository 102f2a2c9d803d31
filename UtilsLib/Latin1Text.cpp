#include "UtilsLib/Latin1Text.h"

#include <QString>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace {

// Letters whose closest Latin-1 form is not their plain base letter.
struct Closest {
    char16_t letter;
    char16_t latin1;
};
const Closest kClosest[] = {
    {u'\u0150', u'\u00D6'},  // Ő -> Ö
    {u'\u0151', u'\u00F6'},  // ő -> ö
    {u'\u0170', u'\u00DC'},  // Ű -> Ü
    {u'\u0171', u'\u00FC'},  // ű -> ü
};

// Any script to Latin letters, then Latin letters to ASCII; built once, used
// by one thread at a time (the builder's, the search panels').
const icu::Transliterator* transliterator() {
    static const std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return t.get();
}

QString closestForm(const QString& run) {
    QString rest;
    for (QChar c : run) {
        bool mapped = false;
        for (const Closest& m : kClosest)
            if (c.unicode() == m.letter) {
                rest += QChar(m.latin1);
                mapped = true;
            }
        if (!mapped) rest += c;
    }
    const icu::Transliterator* t = transliterator();
    if (!t) return rest;
    QString out;
    // Only the letters outside Latin-1 go through the transliterator: it
    // would take the accents off the Latin-1 ones too.
    for (qsizetype i = 0; i < rest.size();) {
        qsizetype j = i;
        const bool inside = rest[i].unicode() <= 0xFF;
        while (j < rest.size() && (rest[j].unicode() <= 0xFF) == inside) ++j;
        const QString piece = rest.mid(i, j - i);
        if (inside) {
            out += piece;
        } else {
            icu::UnicodeString text(reinterpret_cast<const UChar*>(piece.utf16()), int32_t(piece.size()));
            {
                static std::mutex one;
                std::lock_guard<std::mutex> lock(one);
                t->transliterate(text);
            }
            out += QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
        }
        i = j;
    }
    return out;
}

}  // namespace

QString latin1Folded(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF) return closestForm(text.normalized(QString::NormalizationForm_C));
    return text;
}

std::string latin1Of(const std::string& utf8) {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return utf8;
    QString text =
        QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).normalized(QString::NormalizationForm_C);
    return latin1Folded(text).toLatin1().toStdString();
}
