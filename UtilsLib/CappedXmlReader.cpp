/*
 * Reads XML from bytes, text, devices and files within limits on size, nesting and element count,
 * and refuses documents that declare or use entities. CappedXmlReader wraps a QXmlStreamReader and
 * checks each token as it is pulled; its first error stays in the result and makes atEnd() true,
 * which ends the pull loops. The SAX functions run drive(), which hands tokens to a handler and
 * turns a false return into an abort. readCappedDom() checks the whole document first and then
 * parses it again into a DOM.
 */
#include "UtilsLib/CappedXmlReader.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QIODevice>
#include <QLocale>

#include <algorithm>

// On each failure `out` is left empty, so a caller never gets part of a document. Reading starts
// at the device's current position, and only what remains from there counts against the cap.
XmlReadResult readCappedBytes(QIODevice& device, qint64 maxBytes, QByteArray& out) {
    XmlReadResult r;
    out.clear();
    if (!device.isOpen() || !device.isReadable()) {
        r.error = XmlReadError::OpenFailed;
        r.text = QStringLiteral("device not readable");
        return r;
    }
    // A device that knows its size is refused before anything is read; a sequential one is
    // measured by the loop below.
    if (!device.isSequential() && device.size() - device.pos() > maxBytes) {
        r.error = XmlReadError::TooLarge;
        r.text = QStringLiteral("document larger than %1 bytes").arg(maxBytes);
        return r;
    }
    // Read in chunks so that a device of unknown size never grows the buffer
    // beyond the cap plus one chunk.
    constexpr qint64 chunk = 1 << 20;
    for (;;) {
        const qint64 old = out.size();
        // Asks for one byte more than the cap, which tells a document of exactly the cap from a
        // longer one. With a cap of 10 the first request is 11 bytes: if 11 arrive, the next
        // `want` is 0, the loop ends and the size check refuses them; if 10 arrive, they pass.
        const qint64 want = std::min<qint64>(chunk, maxBytes + 1 - old);
        if (want <= 0) break;
        out.resize(old + want);
        const qint64 got = device.read(out.data() + old, want);
        if (got < 0) {
            out.clear();
            r.error = XmlReadError::ReadFailed;
            r.text = device.errorString();
            return r;
        }
        // Cuts off the part of the chunk that the device did not fill.
        out.resize(old + got);
        // Zero bytes end the loop unless the device is not at its end and reports, without
        // waiting, that more has arrived.
        if (got == 0 && (device.atEnd() || !device.waitForReadyRead(0))) break;
    }
    if (out.size() > maxBytes) {
        out.clear();
        r.error = XmlReadError::TooLarge;
        r.text = QStringLiteral("document larger than %1 bytes").arg(maxBytes);
    }
    return r;
}

XmlReadResult readCappedBytes(const QString& path, qint64 maxBytes, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The other overload, which would clear `out`, is not reached when the file does not open.
        out.clear();
        XmlReadResult r;
        r.error = XmlReadError::OpenFailed;
        r.text = file.errorString();
        return r;
    }
    return readCappedBytes(file, maxBytes, out);
}

// ------------------------------------------------------------------- reader

CappedXmlReader::CappedXmlReader(const QByteArray& data, const XmlCaps& caps, bool namespaceProcessing)
    : caps_(caps) {
    reader_.setNamespaceProcessing(namespaceProcessing);
    // Entities of a DTD are refused outright; this is a second line.
    reader_.setEntityExpansionLimit(1024);
    // After a refusal here no data is given to the parser, and the stored error makes atEnd() true
    // from the start, so a caller's loop does not run.
    if (data.size() > caps_.maxBytes) {
        fail(XmlReadError::TooLarge, QStringLiteral("document larger than %1 bytes").arg(caps_.maxBytes));
        return;
    }
    reader_.addData(data);
    // All data is present: an unfinished document is an error, not a pause.
    reader_.addData(QByteArray());
}

CappedXmlReader::CappedXmlReader(QIODevice* device, const XmlCaps& caps, bool namespaceProcessing)
    : caps_(caps), streamed_(true) {
    reader_.setNamespaceProcessing(namespaceProcessing);
    reader_.setEntityExpansionLimit(1024);
    // The device is not owned and has to live as long as the reader, which pulls from it on each
    // readNext().
    if (!device || !device->isReadable()) {
        fail(XmlReadError::ReadFailed, QStringLiteral("device not readable"));
        return;
    }
    // A sequential device has no size to test here; readNext() limits it by the character offset.
    if (!device->isSequential() && device->size() - device->pos() > caps_.maxBytes) {
        fail(XmlReadError::TooLarge, QStringLiteral("document larger than %1 bytes").arg(caps_.maxBytes));
        return;
    }
    reader_.setDevice(device);
}

CappedXmlReader::CappedXmlReader(const QString& text, const XmlCaps& caps, bool namespaceProcessing)
    : caps_(caps) {
    reader_.setNamespaceProcessing(namespaceProcessing);
    reader_.setEntityExpansionLimit(1024);
    // The text holds two bytes per UTF-16 unit, so the byte cap is halved: a cap of 1000 bytes
    // admits 500 units.
    if (text.size() > caps_.maxBytes / 2) {
        fail(XmlReadError::TooLarge, QStringLiteral("document larger than %1 bytes").arg(caps_.maxBytes));
        return;
    }
    reader_.addData(text);
    reader_.addData(QByteArray());
}

// Keeps the first error and ignores later ones, so the result names the cause and not what
// followed from it. The position is the parser's at that moment; the element name is filled only
// while a start tag is the current token, as it is when a depth or count limit is passed.
void CappedXmlReader::fail(XmlReadError error, const QString& text) {
    if (!result_.ok()) return;
    result_.error = error;
    result_.text = text;
    result_.line = reader_.lineNumber();
    result_.column = reader_.columnNumber();
    if (reader_.tokenType() == QXmlStreamReader::StartElement) result_.element = reader_.qualifiedName().toString();
}

void CappedXmlReader::abort(const QString& text) { fail(XmlReadError::Aborted, text); }

// Also true after an error or abort(), so a loop of "while not atEnd, readNext" stops without a
// check of its own.
bool CappedXmlReader::atEnd() const { return hasError() || reader_.atEnd(); }

QXmlStreamReader::TokenType CappedXmlReader::readNext() {
    if (hasError()) return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType t = reader_.readNext();
    // A device of unknown size: every character is at least one byte.
    if (streamed_ && reader_.characterOffset() > caps_.maxBytes) {
        fail(XmlReadError::TooLarge, QStringLiteral("document larger than %1 bytes").arg(caps_.maxBytes));
        return QXmlStreamReader::Invalid;
    }
    switch (t) {
        case QXmlStreamReader::Invalid:
            // An early end is still Malformed, but the extra flag lets xmlReadReason() say that
            // the file is incomplete.
            if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                fail(XmlReadError::Malformed,
                     QStringLiteral("document ends early: ") + reader_.errorString());
                result_.endsEarly = true;
            } else
                fail(XmlReadError::Malformed, reader_.errorString());
            return QXmlStreamReader::Invalid;
        case QXmlStreamReader::DTD:
            // A document type without entity or notation declarations is let through.
            if (!reader_.entityDeclarations().isEmpty() || !reader_.notationDeclarations().isEmpty()) {
                fail(XmlReadError::EntityRefused, QStringLiteral("document type declares entities"));
                return QXmlStreamReader::Invalid;
            }
            break;
        // Predefined references such as &amp; are resolved by the parser and arrive as text; a
        // token of this kind is a reference it could not resolve.
        case QXmlStreamReader::EntityReference:
            fail(XmlReadError::EntityRefused,
                 QStringLiteral("entity reference &%1;").arg(reader_.name().toString()));
            return QXmlStreamReader::Invalid;
        case QXmlStreamReader::StartElement:
            // The root is level 1. With maxDepth 2, a third element nested in the second makes
            // depth_ 3 and is refused at its start tag.
            if (++depth_ > caps_.maxDepth) {
                fail(XmlReadError::TooDeep,
                     QStringLiteral("elements nested deeper than %1").arg(caps_.maxDepth));
                return QXmlStreamReader::Invalid;
            }
            // Counts the whole document; unlike depth_ it does not go down at an end tag.
            if (++elements_ > caps_.maxElements) {
                fail(XmlReadError::TooManyElements,
                     QStringLiteral("more than %1 elements").arg(caps_.maxElements));
                return QXmlStreamReader::Invalid;
            }
            sawRoot_ = true;
            break;
        case QXmlStreamReader::EndElement:
            --depth_;
            break;
        case QXmlStreamReader::EndDocument:
            if (!sawRoot_) {
                fail(XmlReadError::Malformed, QStringLiteral("no root element"));
                result_.endsEarly = true;
                return QXmlStreamReader::Invalid;
            }
            break;
        default:
            break;
    }
    return t;
}

// ------------------------------------------------------------- the reason

QString xmlReadReason(const XmlReadResult& r, const XmlCaps& caps) {
    // The German literals are the source texts, looked up in the translation context
    // "CappedXmlReader".
    const auto tr = [](const char* text) { return QCoreApplication::translate("CappedXmlReader", text); };
    const QLocale locale;
    const QString line = r.line > 0 ? tr("Zeile %1: ").arg(locale.toString(r.line)) : QString();
    // The leading space belongs to the name, so "Das Element%1 ist" reads correctly with a name
    // and without one.
    const QString element = r.element.isEmpty() ? QString() : tr(" „%1“").arg(r.element);
    switch (r.error) {
        case XmlReadError::None:
            return QString();
        case XmlReadError::OpenFailed:
            return tr("Die Datei kann nicht geöffnet werden.");
        case XmlReadError::ReadFailed:
            return tr("Beim Lesen der Datei trat ein Fehler auf.");
        case XmlReadError::TooLarge:
            // The limits come from `caps` and not from the result, so the caller has to pass the
            // caps it read with.
            return tr("Die Datei ist größer als die erlaubten %1 Bytes.").arg(locale.toString(caps.maxBytes));
        case XmlReadError::TooDeep:
            return line + tr("Das Element%1 ist tiefer als die erlaubten %2 Ebenen verschachtelt.")
                              .arg(element, locale.toString(caps.maxDepth));
        case XmlReadError::TooManyElements:
            return line + tr("Die Datei hat mehr als die erlaubten %1 Elemente.").arg(locale.toString(caps.maxElements));
        case XmlReadError::EntityRefused:
            return line + tr("Die Datei deklariert oder nutzt Entitäten; solche Dateien werden nicht gelesen.");
        case XmlReadError::Malformed:
            if (r.endsEarly)
                return line + (element.isEmpty()
                                   ? tr("Die Datei endet vorzeitig; sie ist unvollständig oder leer.")
                                   : tr("Die Datei endet im Element%1 vorzeitig; sie ist unvollständig.").arg(element));
            if (r.line <= 0) return tr("Die Datei ist kein gültiges XML.");
            return tr("Zeile %1, Spalte %2: Die Datei ist kein gültiges XML.")
                .arg(locale.toString(r.line), locale.toString(r.column));
        // A refusal by the handler gets the general sentence at the end; the handler's own text
        // stays in r.text and is not shown here.
        case XmlReadError::Aborted:
            break;
    }
    return line + tr("Der Inhalt der Datei passt nicht zu ihrem Format.");
}

// ---------------------------------------------------------------- SAX driver

XmlSaxHandler::~XmlSaxHandler() = default;

// "svg:rect" gives "rect", and a name without a colon comes back whole. The result is a view into
// the argument and is valid only as long as that text.
QStringView XmlSaxHandler::localName(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// Compares the name as written in the document, prefix included. A missing attribute gives a null
// string.
QString XmlSaxHandler::attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name) return a.value().toString();
    return QString();
}

namespace {

// The text into a string whose buffer is reused: nothing is allocated
// unless the text is longer than any before or the handler kept the last
// one (which then stays as it was).
const QString& assign(QString& to, QStringView text) {
    to.resize(text.size());
    std::copy(text.begin(), text.end(), to.data());
    return to;
}

// The handler is called while parsing goes on, so it may have received many elements before an
// error turns up; its results count only if the returned result is ok.
XmlReadResult drive(CappedXmlReader& reader, XmlSaxHandler& handler, bool namespaceProcessing) {
    QXmlStreamReader& s = reader.stream();
    QString name, text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                // Set before the call, so the handler can ask for the namespace of the element it
                // is being given.
                if (namespaceProcessing) handler.setNamespaceUri(s.namespaceUri().toString());
                if (!handler.startElement(assign(name, s.qualifiedName()), s.attributes()))
                    reader.abort(handler.errorString());
                break;
            case QXmlStreamReader::EndElement:
                if (namespaceProcessing) handler.setNamespaceUri(s.namespaceUri().toString());
                if (!handler.endElement(assign(name, s.qualifiedName()))) reader.abort(handler.errorString());
                break;
            case QXmlStreamReader::Characters:
                // The text is copied only if the handler wants it. Text broken by a comment
                // arrives in several calls, so a handler that needs it whole has to join the
                // pieces.
                if (handler.wantsCharacters() && !handler.characters(assign(text, s.text())))
                    reader.abort(handler.errorString());
                break;
            case QXmlStreamReader::EndDocument:
                // The handler's last chance to refuse: false here fails a document that parsed
                // without error.
                if (!handler.endDocument()) reader.abort(handler.errorString());
                break;
            default:
                break;
        }
    }
    return reader.result();
}

}  // namespace

XmlReadResult runXmlSax(const QByteArray& data, XmlSaxHandler& handler, const XmlCaps& caps,
                        bool namespaceProcessing) {
    CappedXmlReader reader(data, caps, namespaceProcessing);
    return drive(reader, handler, namespaceProcessing);
}

// Parses straight from the device without holding the whole document in memory.
XmlReadResult runXmlSaxStreamed(QIODevice& device, XmlSaxHandler& handler, const XmlCaps& caps,
                                bool namespaceProcessing) {
    CappedXmlReader reader(&device, caps, namespaceProcessing);
    return drive(reader, handler, namespaceProcessing);
}

// Reads everything first, so after a read error or an oversized document the handler is not called
// at all.
XmlReadResult runXmlSax(QIODevice& device, XmlSaxHandler& handler, const XmlCaps& caps,
                        bool namespaceProcessing) {
    QByteArray data;
    XmlReadResult r = readCappedBytes(device, caps.maxBytes, data);
    if (!r.ok()) return r;
    return runXmlSax(data, handler, caps, namespaceProcessing);
}

XmlReadResult runXmlSaxFile(const QString& path, XmlSaxHandler& handler, const XmlCaps& caps,
                            bool namespaceProcessing) {
    QByteArray data;
    XmlReadResult r = readCappedBytes(path, caps.maxBytes, data);
    if (!r.ok()) return r;
    return runXmlSax(data, handler, caps, namespaceProcessing);
}

// Drops what XML 1.0 does not allow in text: control characters other than tab, line feed and
// carriage return, unpaired surrogates, and U+FFFE and U+FFFF. "a", U+0001, "b" becomes "ab".
QString xmlLegalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += text.at(i);
                // Advances past the low half as well, so the loop does not meet it again and drop
                // it as unpaired.
                out += text.at(++i);
            }
            continue;
        }
        if (QChar::isLowSurrogate(c)) continue;
        if (c < 0x20 && c != 0x09 && c != 0x0a && c != 0x0d) continue;
        if (c == 0xfffe || c == 0xffff) continue;
        out += text.at(i);
    }
    return out;
}

// Stops at the first start tag, so errors further on go unnoticed. The name keeps its prefix; it
// is empty if an error or the end comes before a root element.
QString xmlRootName(const QByteArray& data, const XmlCaps& caps) {
    CappedXmlReader reader(data, caps);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.stream().qualifiedName().toString();
    return QString();
}

namespace {

// A template so that bytes and text each pick their own constructor, with its own size rule. The
// tokens are dropped; only the result matters.
template <typename Data>
XmlReadResult checkWhole(const Data& data, const XmlCaps& caps, bool namespaceProcessing) {
    CappedXmlReader check(data, caps, namespaceProcessing);
    while (!check.atEnd()) check.readNext();
    return check.result();
}

}  // namespace

XmlReadResult checkCappedXml(const QByteArray& data, const XmlCaps& caps, bool namespaceProcessing) {
    return checkWhole(data, caps, namespaceProcessing);
}

XmlReadResult checkCappedXml(const QString& text, const XmlCaps& caps, bool namespaceProcessing) {
    return checkWhole(text, caps, namespaceProcessing);
}

XmlReadResult readCappedDom(const QByteArray& data, QDomDocument& doc, const XmlCaps& caps,
                            bool namespaceProcessing) {
    doc.clear();
    // The DOM is built by a plain QXmlStreamReader, which knows none of the caps, so the capped
    // pass has to succeed first. `doc` stays empty when it fails.
    if (XmlReadResult check = checkCappedXml(data, caps, namespaceProcessing); !check.ok()) return check;
    XmlReadResult r;
    QXmlStreamReader reader(data);
    // The same setting as in the check, so both passes judge prefixes alike.
    reader.setNamespaceProcessing(namespaceProcessing);
    reader.setEntityExpansionLimit(1024);
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&reader, namespaceProcessing, &message, &line, &column)) {
        // Removes whatever was built before the error.
        doc.clear();
        r.error = XmlReadError::Malformed;
        r.text = message;
        r.line = line;
    }
    return r;
}
