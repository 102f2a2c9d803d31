#pragma once
// XML from outside files with limits.
//
// CappedXmlReader wraps QXmlStreamReader and stops with an error code when a
// document nests deeper, holds more elements or is larger than its caps allow.
// Documents whose DTD declares entities are refused before any expansion, so
// an entity bomb costs nothing. The caller keeps nothing of a document that
// failed: every error ends the reading.
//
// runXmlSax drives a small SAX-like handler (start element, end element,
// characters) over the capped reader; readCappedDom builds a QDomDocument
// through the same caps (the document is first checked by the capped reader,
// then parsed with QDomDocument::setContent(QXmlStreamReader*)).
//
//   XmlCaps caps;                          // defaults; formats set their own
//   caps.maxBytes = 64 << 20;
//   MyHandler h;
//   XmlReadResult r = runXmlSaxFile(path, h, caps);
//   if (!r.ok()) ... r.error, r.text

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

class QIODevice;
class QDomDocument;

struct XmlCaps {
    int maxDepth = 256;                   // element nesting
    qint64 maxBytes = qint64(256) << 20;  // size of the document in bytes
    qint64 maxElements = 20'000'000;      // start tags in the whole document
};

enum class XmlReadError {
    None = 0,
    OpenFailed,       // the file could not be opened
    ReadFailed,       // reading the file failed
    TooLarge,         // larger than maxBytes
    TooDeep,          // deeper than maxDepth
    TooManyElements,  // more than maxElements start tags
    EntityRefused,    // a DTD declaring entities, or an unknown entity reference
    Malformed,        // not well-formed, truncated, empty
    Aborted,          // the handler refused the document
};

struct XmlReadResult {
    XmlReadError error = XmlReadError::None;
    QString text;     // English description for logs and reports
    qint64 line = 0;  // where the reader stopped (1-based, 0 when unknown)
    qint64 column = 0;
    QString element;         // the element refused, or open where the document broke off (when known)
    bool endsEarly = false;  // Malformed: the document ends before it is complete (truncated, empty)
    bool ok() const { return error == XmlReadError::None; }
    // True for the errors that mean "too big" (size, depth, element count).
    bool isCapError() const {
        return error == XmlReadError::TooLarge || error == XmlReadError::TooDeep ||
               error == XmlReadError::TooManyElements;
    }
};

// Reads at most caps.maxBytes bytes of a file. OpenFailed, ReadFailed or
// TooLarge (the file is not read at all when its size is known to be larger).
XmlReadResult readCappedBytes(const QString& path, qint64 maxBytes, QByteArray& out);
XmlReadResult readCappedBytes(QIODevice& device, qint64 maxBytes, QByteArray& out);

class CappedXmlReader {
public:
    // The data must outlive the reader. Names are the qualified names as
    // written ("gpxtpx:hr"); with namespace processing the stream also
    // resolves namespaceUri() (and an undeclared prefix is an error).
    CappedXmlReader(const QByteArray& data, const XmlCaps& caps, bool namespaceProcessing = false);
    // Reads the device piece by piece (the document is never held whole);
    // the device must stay open while the reader lives. A device larger
    // than caps.maxBytes is refused at once when its size is known, else
    // when that many characters have been read.
    CappedXmlReader(QIODevice* device, const XmlCaps& caps, bool namespaceProcessing = false);
    // A text already decoded: the encoding its declaration names is not
    // applied again; maxBytes counts its UTF-16 code units twice.
    CappedXmlReader(const QString& text, const XmlCaps& caps, bool namespaceProcessing = false);
    CappedXmlReader(const CappedXmlReader&) = delete;
    CappedXmlReader& operator=(const CappedXmlReader&) = delete;

    // Next token; Invalid once an error (own cap or the parser's) occurred.
    QXmlStreamReader::TokenType readNext();
    bool atEnd() const;
    bool hasError() const { return !result_.ok(); }
    const XmlReadResult& result() const { return result_; }
    // Ends the reading with Aborted and the given text.
    void abort(const QString& text);

    int depth() const { return depth_; }
    qint64 elementCount() const { return elements_; }
    QXmlStreamReader& stream() { return reader_; }

private:
    void fail(XmlReadError error, const QString& text);

    QXmlStreamReader reader_;
    XmlCaps caps_;
    XmlReadResult result_;
    int depth_ = 0;
    qint64 elements_ = 0;
    bool sawRoot_ = false;
    bool streamed_ = false;  // reading a device: its length is checked while reading
};

// Receives the parts of a document in order. Returning false stops the
// reading with XmlReadError::Aborted and errorString() as its text.
class XmlSaxHandler {
public:
    virtual ~XmlSaxHandler();
    virtual bool startElement(const QString& name, const QXmlStreamAttributes& attributes) = 0;
    virtual bool endElement(const QString& name) = 0;
    // Text and CDATA as the parser reports them (one element's text may come
    // in several pieces; white space between elements is passed too).
    virtual bool characters(const QString& text) = 0;
    // False while characters() would ignore any text: the driver then leaves
    // the text out without copying it.
    virtual bool wantsCharacters() const { return true; }
    virtual bool endDocument() { return true; }
    virtual QString errorString() const { return QStringLiteral("handler stopped"); }

    // The namespace of the element whose start or end is being reported
    // (empty without namespace processing).
    const QString& namespaceUri() const { return namespaceUri_; }
    void setNamespaceUri(const QString& uri) { namespaceUri_ = uri; }

    // "gpxtpx:hr" -> "hr"
    static QStringView localName(QStringView qualifiedName);
    // The value of the attribute with this qualified name, or empty.
    static QString attribute(const QXmlStreamAttributes& attributes, QStringView name);

private:
    QString namespaceUri_;
};

XmlReadResult runXmlSax(const QByteArray& data, XmlSaxHandler& handler, const XmlCaps& caps = {},
                        bool namespaceProcessing = false);
XmlReadResult runXmlSax(QIODevice& device, XmlSaxHandler& handler, const XmlCaps& caps = {},
                        bool namespaceProcessing = false);
XmlReadResult runXmlSaxFile(const QString& path, XmlSaxHandler& handler, const XmlCaps& caps = {},
                            bool namespaceProcessing = false);
// As runXmlSax, reading the device piece by piece instead of whole: for
// large documents whose handlers keep only what they build. An open device
// that cannot be read gives ReadFailed.
XmlReadResult runXmlSaxStreamed(QIODevice& device, XmlSaxHandler& handler, const XmlCaps& caps = {},
                                bool namespaceProcessing = false);

// Why a document was refused, for the user: one German line naming the
// line (and column or element, where known) and the limit it broke, such as
// "Zeile 3: Das Element „trkpt“ ist tiefer als die erlaubten 256 Ebenen
// verschachtelt." Empty for a result that is ok.
QString xmlReadReason(const XmlReadResult& result, const XmlCaps& caps);

// The text without the characters XML 1.0 does not allow (control characters
// other than tab, line feed and carriage return, unpaired surrogates,
// U+FFFE and U+FFFF); writers pass outside texts through it.
QString xmlLegalText(const QString& text);

// The name of the first element (the root) of a document without reading
// further; empty when there is none before an error.
QString xmlRootName(const QByteArray& data, const XmlCaps& caps = {});

// Reads the whole document through the caps and keeps nothing: whether a
// parser that has no caps of its own may be given it.
XmlReadResult checkCappedXml(const QByteArray& data, const XmlCaps& caps = {},
                             bool namespaceProcessing = false);
XmlReadResult checkCappedXml(const QString& text, const XmlCaps& caps = {}, bool namespaceProcessing = false);

// Parses data into doc after the capped reader accepted the whole document.
XmlReadResult readCappedDom(const QByteArray& data, QDomDocument& doc, const XmlCaps& caps = {},
                            bool namespaceProcessing = false);
