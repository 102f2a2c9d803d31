/*
 * Turns the failures of a build into German sentences for the user, from errno values, SQLite
 * results, exceptions of the OpenStreetMap reader and signal numbers. Most messages are made in
 * two steps: a head that names the quoted path, and a reason looked up from the error code, which
 * withReason() joins and ends with a full stop. Reasons are therefore fragments without a final
 * stop, and an empty one means that no cause is known. The functions keep no state and only return
 * text; reporting and cleaning up are left to the caller.
 */
#include "tools/featuredb/BuildMessages.h"

#include <osmium/io/bzip2_compression.hpp>
#include <osmium/io/detail/pbf.hpp>
#include <osmium/io/detail/xml_input_format.hpp>
#include <osmium/io/error.hpp>
#include <osmium/io/gzip_compression.hpp>
#include <osmium/osm/location.hpp>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

namespace featuredb::messages {
namespace {

// fromUtf8() is needed for the German quotation marks, which lie outside ASCII.
QString quoted(const QString& path) { return QString::fromUtf8("„%1“").arg(path); }

// "Die Datei „a“ kann nicht gelesen werden" with "keine Berechtigung" becomes "Die Datei „a“ kann
// nicht gelesen werden: keine Berechtigung."; with an empty reason only the full stop is added.
// The parts are joined with + and not with arg(), so a "%1" inside a path is not taken for a
// placeholder.
QString withReason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text + QLatin1Char('.')
                            : text + QStringLiteral(": ") + reason + QLatin1Char('.');
}

// Expat's errors, in German.
QString xmlReason(XML_Error code, const std::string& text) {
    // The parser's own text is used only in the default branch, so that a code without a
    // translation still says something specific.
    switch (code) {
        case XML_ERROR_NO_MEMORY:
            return QStringLiteral("zu wenig Speicher");
        case XML_ERROR_SYNTAX:
            return QStringLiteral("Syntaxfehler");
        case XML_ERROR_NO_ELEMENTS:
            return QString::fromUtf8("kein Element gefunden (die Datei ist leer oder bricht ab)");
        case XML_ERROR_INVALID_TOKEN:
            return QString::fromUtf8("ungültiges Zeichen, kein wohlgeformtes XML");
        case XML_ERROR_UNCLOSED_TOKEN:
            return QString::fromUtf8("die Datei bricht mitten in einem Tag ab");
        case XML_ERROR_PARTIAL_CHAR:
            return QString::fromUtf8("unvollständiges Zeichen");
        case XML_ERROR_TAG_MISMATCH:
            return QString::fromUtf8("das schließende Tag passt nicht zum öffnenden");
        case XML_ERROR_DUPLICATE_ATTRIBUTE:
            return QStringLiteral("ein Attribut steht zweimal");
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
            return QStringLiteral("Inhalt nach dem Ende des Dokuments");
        case XML_ERROR_UNDEFINED_ENTITY:
            return QStringLiteral("unbekannte Entity");
        case XML_ERROR_RECURSIVE_ENTITY_REF:
            return QStringLiteral("rekursive Entity");
        case XML_ERROR_BAD_CHAR_REF:
            return QString::fromUtf8("Verweis auf ein ungültiges Zeichen");
        case XML_ERROR_MISPLACED_XML_PI:
            return QStringLiteral("die XML-Deklaration steht nicht am Anfang");
        case XML_ERROR_UNKNOWN_ENCODING:
            return QStringLiteral("unbekannte Zeichenkodierung");
        case XML_ERROR_INCORRECT_ENCODING:
            return QStringLiteral("die angegebene Zeichenkodierung stimmt nicht");
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
            return QStringLiteral("nicht abgeschlossener CDATA-Abschnitt");
        default:
            return QStringLiteral("fehlerhaftes XML (%1)").arg(QString::fromStdString(text));
    }
}

// Sorts the reader's messages by their English wording, as the exception carries no code for the
// kind of damage. If the library changes a wording, the message falls through to the general
// "beschädigt" with the original text in brackets.
QString pbfReason(const std::string& what) {
    std::string text = what;
    const std::string prefix = "PBF error: ";
    // rfind() from position 0 tests for a leading prefix only. It has to go first: the comparisons
    // below expect the bare text, so "PBF error: unexpected EOF" must have become "unexpected
    // EOF".
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if (text == "unexpected EOF" || text == "truncated data (EOF encountered)")
        return QString::fromUtf8("die Datei endet mitten in einem Block (sie ist abgeschnitten)");
    if (text.find("not supported") != std::string::npos || text == "unknown compression")
        return QStringLiteral("ein Block ist auf eine Art gepackt, die nicht gelesen wird (%1)")
            .arg(QString::fromStdString(text));
    return QStringLiteral("der Inhalt ist beschädigt (%1)").arg(QString::fromStdString(text));
}

}  // namespace

// Expects the errno value saved right after the failing call, since later calls may overwrite
// errno. The value 0 gives an empty reason, which withReason() leaves out.
QString systemReason(int errnum) {
    switch (errnum) {
        case 0:
            return QString();
        case ENOSPC:
            return QString::fromUtf8("der Datenträger ist voll");
        case EDQUOT:
            return QString::fromUtf8("das Speicherkontingent ist erschöpft");
        case EFBIG:
            return QString::fromUtf8("die Datei würde zu groß");
        case EACCES:
        case EPERM:
            return QStringLiteral("keine Berechtigung");
        case ENOENT:
            return QStringLiteral("sie ist nicht vorhanden");
        case ENOTDIR:
            return QStringLiteral("ein Teil des Pfades ist kein Ordner");
        case EISDIR:
            return QStringLiteral("das ist ein Ordner");
        case EROFS:
            return QString::fromUtf8("der Datenträger ist schreibgeschützt");
        case EXDEV:
            return QString::fromUtf8("das Ziel liegt auf einem anderen Datenträger");
        // Moving a folder onto one that is not empty may report either of these codes, depending
        // on the system.
        case ENOTEMPTY:
        case EEXIST:
            return QStringLiteral("am Ziel liegt schon etwas anderes");
        case ENAMETOOLONG:
            return QStringLiteral("der Name ist zu lang");
        case ENOMEM:
            return QStringLiteral("zu wenig Speicher");
        case EIO:
            return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
        case EMFILE:
        case ENFILE:
            return QString::fromUtf8("zu viele geöffnete Dateien");
        default:
            // The number is kept beside the system's text so that a rare error can be looked up.
            // strerror() answers in the locale's encoding, and its buffer may be reused, so the
            // text is converted at once.
            return QStringLiteral("Systemfehler %1 (%2)")
                .arg(errnum)
                .arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

QString cannotWrite(const QString& path, int errnum) {
    return withReason(QStringLiteral("Die Datei %1 kann nicht geschrieben werden").arg(quoted(path)),
                      systemReason(errnum));
}

QString cannotRead(const QString& path, int errnum) {
    return withReason(QStringLiteral("Die Datei %1 kann nicht gelesen werden").arg(quoted(path)),
                      systemReason(errnum));
}

QString cannotCreateFolder(const QString& path, int errnum) {
    return withReason(QStringLiteral("Der Ordner %1 kann nicht angelegt werden").arg(quoted(path)),
                      systemReason(errnum));
}

// The sentence promises that an existing product is unchanged, so it may be used only where the
// old folder is still, or again, in its place.
QString cannotReplaceFolder(const QString& path, int errnum) {
    return withReason(
        QString::fromUtf8("Das fertige Produkt kann nicht an seinen Platz %1 gebracht werden; ein "
                          "vorhandenes bleibt, wie es war")
            .arg(quoted(path)),
        systemReason(errnum));
}

// Takes no reason and so carries its own full stop instead of going through withReason().
QString cannotCreateDatabase(const QString& path) {
    return QStringLiteral("Die Datenbank %1 kann nicht angelegt werden.").arg(quoted(path));
}

QString cannotWriteDatabase(const QString& path, int sqliteResult) {
    QString reason;
    // Extended result codes hold the primary code in the low byte: SQLITE_IOERR_WRITE is 778 = 3 *
    // 256 + 10, and 778 & 0xff = 10 is SQLITE_IOERR. The three codes that are no errors leave the
    // reason empty.
    switch (sqliteResult & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            break;
        case SQLITE_FULL:
            reason = QString::fromUtf8("der Datenträger ist voll");
            break;
        case SQLITE_IOERR:
            reason = QStringLiteral("Ein-/Ausgabefehler beim Schreiben");
            break;
        case SQLITE_CANTOPEN:
            reason = QString::fromUtf8("sie lässt sich nicht anlegen");
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            reason = QStringLiteral("keine Berechtigung");
            break;
        case SQLITE_NOMEM:
            reason = QStringLiteral("zu wenig Speicher");
            break;
        case SQLITE_TOOBIG:
            reason = QString::fromUtf8("ein Eintrag ist zu groß");
            break;
        default:
            // Shows the full code, not the masked one: a violated UNIQUE constraint appears as
            // 2067 and not just as 19.
            reason = QStringLiteral("SQLite-Fehler %1").arg(sqliteResult);
            break;
    }
    return withReason(QStringLiteral("Die Datenbank %1 kann nicht geschrieben werden").arg(quoted(path)),
                      reason);
}

QString cannotReadOsm(const QString& path, std::exception_ptr error) {
    const QString head =
        QStringLiteral("Die OpenStreetMap-Datei %1 kann nicht gelesen werden").arg(quoted(path));
    QString reason;
    try {
        // Rethrowing lets the catch clauses pick the message by the exception's type. The pointer
        // must hold an exception; a null one is not allowed here. std::exception is the base of
        // the types above it and has to stay behind them, or it would take them all.
        std::rethrow_exception(error);
    } catch (const osmium::xml_error& e) {
        reason = e.line ? QStringLiteral("XML-Fehler in Zeile %1, Spalte %2: %3")
                              .arg(qulonglong(e.line))
                              .arg(qulonglong(e.column))
                              .arg(xmlReason(e.error_code, e.error_string))
                        : QStringLiteral("XML-Fehler: %1").arg(xmlReason(e.error_code, e.error_string));
    } catch (const osmium::format_version_error& e) {
        reason = e.version.empty() ? QStringLiteral("dem osm-Element fehlt die Formatversion")
                                   : QStringLiteral("die Formatversion %1 wird nicht gelesen (nur 0.6)")
                                         .arg(QString::fromStdString(e.version));
    } catch (const osmium::pbf_error& e) {
        reason = QStringLiteral("PBF-Fehler: %1").arg(pbfReason(e.what()));
    } catch (const osmium::gzip_error&) {
        reason = QString::fromUtf8("die gzip-Daten sind beschädigt oder abgeschnitten");
    } catch (const osmium::bzip2_error&) {
        reason = QString::fromUtf8("die bzip2-Daten sind beschädigt oder abgeschnitten");
    } catch (const osmium::invalid_location& e) {
        reason = QString::fromUtf8("eine Koordinate ist ungültig (%1)").arg(QString::fromLocal8Bit(e.what()));
    } catch (const osmium::unsupported_file_format_error&) {
        reason = QStringLiteral(
            "das Dateiformat ist unbekannt (gelesen werden .osm, .osm.pbf, .osm.gz und .osm.bz2)");
    } catch (const std::system_error& e) {
        // Only in these two categories is the value an errno number: 2 becomes ENOENT and "sie ist
        // nicht vorhanden". Other categories number their errors differently, so their own text is
        // shown.
        reason =
            e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                ? systemReason(e.code().value())
                : QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("zu wenig Speicher");
    } catch (const std::exception& e) {
        reason = QStringLiteral("unerwarteter Fehler (%1)").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // For thrown types outside std::exception, which have no what() to quote.
        reason = QStringLiteral("unerwarteter Fehler");
    }
    return withReason(head, reason);
}

// The text states that the started files are removed and an existing product is unchanged, so the
// caller must have seen to that first. It allocates memory and so must not be called inside a
// signal handler. SIGKILL cannot be caught; a message about it can only come from another process
// than the one that was killed.
QString stoppedBySignal(int sig) {
    const char* name = sig == SIGTERM   ? "SIGTERM"
                       : sig == SIGINT  ? "SIGINT"
                       : sig == SIGHUP  ? "SIGHUP"
                       : sig == SIGKILL ? "SIGKILL"
                       : sig == SIGXFSZ ? "SIGXFSZ"
                       : sig == SIGSEGV ? "SIGSEGV"
                       : sig == SIGABRT ? "SIGABRT"
                                        : nullptr;
    // A signal without an entry above is given by number, for example "das Signal Nummer 10".
    const QString which = name ? QLatin1String(name) : QStringLiteral("Nummer %1").arg(sig);
    return QString::fromUtf8(
               "Abgebrochen durch das Signal %1; die angefangenen Dateien sind entfernt, ein "
               "vorhandenes Produkt und sein Eintrag sind unverändert.")
        .arg(which);
}

}  // namespace featuredb::messages
