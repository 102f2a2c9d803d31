/*
 * Reads and writes XML documents through handles that each stand for one element. Saving builds a
 * Qt DOM and serialises it in a fixed layout on closing; loading fills a tree whose elements are
 * addressed by number. The root handle opens and closes the document and creates the session that
 * holds it; child handles are copies with root_ cleared, so they share the session but can neither
 * open nor close. Failing calls throw nothing here: they answer false, an empty text or a detached
 * handle and record a text, which takeErrorText hands out once.
 */
#include "UtilsLib/XML_File.h"

#include "UtilsLib/CappedXmlReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>

namespace {

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Letters, digits and "_" only (a leading digit is allowed), not empty.
bool hasValidNameCharacters(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return false;
    }
    return true;
}

QString joinPath(const QString& path, const QString& name) {
    QString p;
    // The full length is reserved up front, so the three appends need one allocation.
    p.reserve(path.size() + 1 + name.size());
    p += path;
    p += QLatin1Char('/');
    p += name;
    return p;
}

// "name_index", the element name of a list entry in the numbered style.
QString indexedName(const QString& name, int index) {
    char digits[16];
    // to_chars writes no terminator, so the digit count comes from its end pointer. Sixteen
    // characters are enough for any 32-bit int with its sign. For "Point" and 12 the count is 2
    // and the result "Point_12" has 5 + 1 + 2 characters.
    const qsizetype n = std::to_chars(digits, digits + sizeof(digits), index).ptr - digits;
    // The string starts uninitialised: the copy, the underscore and the digits together must fill
    // exactly this length.
    QString s(name.size() + 1 + n, Qt::Uninitialized);
    QChar* out = s.data();
    std::copy(name.constData(), name.constData() + name.size(), out);
    out += name.size();
    *out++ = QLatin1Char('_');
    for (qsizetype i = 0; i < n; ++i) *out++ = QLatin1Char(digits[i]);
    return s;
}

// Limits of every document loaded: far beyond what projects, layouts,
// configuration and product files reach, far below what would keep the DOM
// parser busy for minutes.
const XmlCaps kLoadCaps{};

// Replaces the "%s" markers of a translated text by the values, in order.
QString fillMarkers(QString text, const QString& a, const QString& b) {
    const QString* values[2] = {&a, &b};
    // The search resumes behind each inserted value, so a "%s" inside a value is not taken for a
    // marker. With "Datei %s ..." and the file name "x%s", the marker is at 6 and the next search
    // starts at 9.
    int from = 0;
    for (const QString* v : values) {
        int at = text.indexOf(QLatin1String("%s"), from);
        // A text with fewer markers than values is normal; the values left over are dropped.
        if (at < 0) break;
        text.replace(at, 2, *v);
        from = at + v->size();
    }
    return text;
}

}  // namespace

int XML_File::firstDescendant(const QString& name) {
    const XmlTree& t = tree();
    // Child handles are copied from their parent and bring its index along, so an index counts
    // only when it was built for this handle's own element.
    if (descendantIndex_ && descendantIndex_->of == node_) {
        const int id = t.nameId(name);
        const auto found = descendantIndex_->first.constFind(id);
        return found == descendantIndex_->first.constEnd() ? XmlTree::kNone : *found;
    }
    // An index of another element is useless here. It is only released, not changed, because other
    // handles may still share it, and this handle starts counting its lookups afresh.
    if (descendantIndex_) {
        descendantIndex_.reset();
        descendantLookups_ = 0;
    }
    // A handle read by a few names walks the tree for each: the walk stops at
    // the first match, and building the index walks all of it.
    constexpr int kLookupsBeforeIndex = 16;
    // Lookups 1 to 16 walk the tree; the 17th goes on to build the index.
    if (++descendantLookups_ <= kLookupsBeforeIndex) return t.firstDescendant(node_, t.nameId(name));
    auto index = std::make_shared<DescendantIndex>();
    index->of = node_;
    // Only the first element met for each name is filed, so the index gives the same answer as the
    // walk that stops at its first match.
    for (int e = t.nextElementBelow(node_, node_); e != XmlTree::kNone; e = t.nextElementBelow(e, node_))
        if (!index->first.contains(t.elementName(e))) index->first.insert(t.elementName(e), e);
    descendantIndex_ = index;
    const auto found = index->first.constFind(t.nameId(name));
    return found == index->first.constEnd() ? XmlTree::kNone : *found;
}

int XML_File::findElement(const QString& name, bool directChildOnly) {
    return directChildOnly ? tree().firstChildElement(node_, tree().nameId(name)) : firstDescendant(name);
}

namespace {

// --- Writing the document -------------------------------------------------
//
// The layout is that of Qt's DOM writer with an indent of one blank: each
// start tag on its own line, an element whose first child is text keeps its
// text and end tag on that line. Attributes are written in a fixed order (the
// program's value attributes in their natural order, others by name), so the
// same document always gives the same bytes.

int attributeRank(const QString& name) {
    // The position in this table is the rank, and names outside it share rank 15. Attributes Name,
    // Blue and Red get 15, 7 and 5 and are written as Red, Blue, Name. Reordering the table
    // changes the bytes of saved files.
    static const char* const order[] = {"FileFormat", "X",     "Y",      "Z",      "W",
                                        "Red",        "Green", "Blue",   "Year",   "Month",
                                        "Day",        "Hour",  "Minute", "Second", "Millisecond"};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (name == QLatin1String(order[i])) return i;
    return int(std::size(order));
}

// UTF-8 of `text` with the XML escapes, appended to `out`.
void appendEscaped(QByteArray& out, QStringView text, bool attribute) {
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // From the first character outside ASCII on, the rest is collected as UTF-16 and converted
        // at once. Converting unit by unit would tear surrogate pairs apart. The escapes in this
        // switch must stay the same as those of the ASCII switch below, or a text would be escaped
        // differently depending on what precedes a character.
        if (c >= 0x80) {
            // Rare: the rest of the text in one conversion, escapes included.
            QString rest;
            for (qsizetype j = i; j < n; ++j) {
                const char16_t d = p[j];
                switch (d) {
                    case '&':
                        rest += QLatin1String("&amp;");
                        break;
                    case '<':
                        rest += QLatin1String("&lt;");
                        break;
                    case '>':
                        rest += QLatin1String("&gt;");
                        break;
                    case '"':
                        rest += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
                        break;
                    // A raw carriage return would be turned into a line feed by an XML parser, so
                    // it is written as a character reference in texts and attributes alike.
                    case '\r':
                        rest += QLatin1String("&#xd;");
                        break;
                    // Parsers turn raw line feeds and tabs in attribute values into blanks; as
                    // references they survive. In element text they can stand as they are.
                    case '\n':
                        rest += attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
                        break;
                    case '\t':
                        rest += attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
                        break;
                    default:
                        rest += QChar(d);
                }
            }
            out += rest.toUtf8();
            return;
        }
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') {
            // A run of plain ASCII goes out in one piece.
            qsizetype end = i + 1;
            while (end < n) {
                const char16_t d = p[end];
                if (d < 0x20 || d >= 0x80 || d == '&' || d == '<' || d == '>' || d == '"') break;
                ++end;
            }
            const qsizetype at = out.size();
            out.resize(at + (end - i));
            char* dst = out.data() + at;
            for (qsizetype j = i; j < end; ++j) *dst++ = char(p[j]);
            // The loop's own increment moves on to the character that ended the run. For "ab&c"
            // the run is 0 to 1, i becomes 1, and the next round handles the "&" at 2.
            i = end - 1;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\r':
                out += "&#xd;";
                break;
            case '\n':
                out += attribute ? "&#xa;" : "\n";
                break;
            case '\t':
                out += attribute ? "&#x9;" : "\t";
                break;
            default:
                out += char(c);
        }
    }
}

void appendName(QByteArray& out, const QString& name) { appendEscaped(out, name, false); }

void appendIndent(QByteArray& out, int depth) { out.append(qsizetype(depth), ' '); }

void appendCData(QByteArray& out, const QString& text) {
    // "]]>" cannot stand inside one section: split it across two.
    QString body = text;
    // For the body a]]>b the first section ends with a]] and the second starts with >b; a parser
    // reading both gets the original text back.
    body.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    out += "<![CDATA[";
    // Nothing is escaped here, because parsers take the content of a CDATA section literally.
    out += body.toUtf8();
    out += "]]>";
}

// `afterText` / `beforeText`: whether the element's previous / next sibling is
// text, as the caller walking the siblings already knows.
void appendElement(QByteArray& out, const QDomElement& e, int depth, bool afterText, bool beforeText) {
    // Blanks or line breaks next to a text would become part of that text when read back, so
    // indent and line end are left out wherever the neighbour is text.
    if (!afterText) appendIndent(out, depth);
    out += '<';
    const QString tag = e.tagName();
    appendName(out, tag);
    if (e.hasAttributes()) {
        const QDomNamedNodeMap attrs = e.attributes();
        const int count = attrs.length();
        struct Item {
            int rank;
            QString name;
            QString value;
        };
        // Up to eight attributes are sorted without a heap allocation.
        QVarLengthArray<Item, 8> items;
        for (int i = 0; i < count; ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            QString name = a.name();
            const int rank = attributeRank(name);
            items.append(Item{rank, std::move(name), a.value()});
        }
        // Ranked names come first in table order; names of equal rank, which are those outside the
        // table, follow alphabetically. The order in the DOM's attribute map therefore has no
        // influence on the output.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
        });
        for (const Item& it : items) {
            out += ' ';
            appendName(out, it.name);
            out += "=\"";
            appendEscaped(out, it.value, true);
            out += '"';
        }
    }
    QDomNode n = e.firstChild();
    if (n.isNull()) {
        out += "/>";
    } else {
        // The first child decides the layout: a text follows the start tag directly, anything else
        // begins on a new line.
        bool curText = n.isText();
        out += '>';
        if (!curText) out += '\n';
        bool prevText = false;
        bool lastText = false;
        while (!n.isNull()) {
            QDomNode next = n.nextSibling();
            // Looking one sibling ahead lets the child know what follows it, and the answer is
            // carried over as curText for the next round.
            const bool nextText = !next.isNull() && next.isText();
            // Qt counts a CDATA section as text too, so it must be tested first; the text branch
            // would escape its content. Nodes that are neither text nor element, such as comments,
            // write nothing.
            if (n.isCDATASection())
                appendCData(out, n.nodeValue());
            else if (curText)
                appendEscaped(out, n.nodeValue(), false);
            else if (n.isElement())
                appendElement(out, n.toElement(), depth + 1, prevText, nextText);
            lastText = curText;
            prevText = curText;
            curText = nextText;
            n = std::move(next);
        }
        // After a text the end tag follows at once. Otherwise the last child has ended its line,
        // and the end tag is indented like its start tag.
        if (!lastText) appendIndent(out, depth);
        out += "</";
        appendName(out, tag);
        out += '>';
    }
    if (!beforeText) out += '\n';
}

}  // namespace

bool XML_File::NameSet::contains(const QString& name) const {
    // The names are either all in few_ or all in many_, and a non-empty many_ tells which. Small
    // sets are searched one by one, larger ones by hash.
    if (!many_.isEmpty()) return many_.contains(name);
    return std::find(few_.begin(), few_.end(), name) != few_.end();
}

bool XML_File::NameSet::insert(const QString& name) {
    if (many_.isEmpty()) {
        if (std::find(few_.begin(), few_.end(), name) != few_.end()) return false;
        if (few_.size() < kInline) {
            few_.append(name);
            return true;
        }
        // few_ is full: all its names move to the hash set, and the new name is added below like
        // any later one.
        for (const QString& n : few_) many_.insert(n);
        few_.clear();
    }
    // Inserting a name that is already there leaves the size unchanged, which is how a duplicate
    // is recognised.
    const qsizetype before = many_.size();
    many_.insert(name);
    return many_.size() != before;
}

void XML_File::NameSet::clear() {
    // Both parts must be emptied: a many_ left filled would keep the set in hash mode with its old
    // names.
    few_.clear();
    many_.clear();
}

XML_File::XML_File() = default;

// Copies share the session, the descendant index and, in save mode, the DOM node itself, so
// writing through a copy changes the same document. listCache_ is left out, since its entries
// belong to the source's element while a child handle gets another one. A new member must be added
// here and in the assignment.
XML_File::XML_File(const XML_File& other)
    : root_(other.root_),
      saveOpen_(other.saveOpen_),
      loadOpen_(other.loadOpen_),
      valid_(other.valid_),
      toString_(other.toString_),
      checks_(other.checks_),
      indexedLists_(other.indexedLists_),
      directValues_(other.directValues_),
      error_(other.error_),
      missing_(other.missing_),
      fileName_(other.fileName_),
      path_(other.path_),
      pathParent_(other.pathParent_),
      pathName_(other.pathName_),
      pathPending_(other.pathPending_),
      pathIndex_(other.pathIndex_),
      childNames_(other.childNames_),
      session_(other.session_),
      current_(other.current_),
      node_(other.node_),
      descendantIndex_(other.descendantIndex_),
      descendantLookups_(other.descendantLookups_) {}

XML_File& XML_File::operator=(const XML_File& other) {
    if (this == &other) return *this;
    root_ = other.root_;
    saveOpen_ = other.saveOpen_;
    loadOpen_ = other.loadOpen_;
    valid_ = other.valid_;
    toString_ = other.toString_;
    checks_ = other.checks_;
    indexedLists_ = other.indexedLists_;
    directValues_ = other.directValues_;
    error_ = other.error_;
    missing_ = other.missing_;
    fileName_ = other.fileName_;
    path_ = other.path_;
    pathParent_ = other.pathParent_;
    pathName_ = other.pathName_;
    pathPending_ = other.pathPending_;
    pathIndex_ = other.pathIndex_;
    childNames_ = other.childNames_;
    session_ = other.session_;
    current_ = other.current_;
    node_ = other.node_;
    descendantIndex_ = other.descendantIndex_;
    descendantLookups_ = other.descendantLookups_;
    // The cached lists were built for the element this handle had before the assignment.
    listCache_.clear();
    return *this;
}

XML_File::~XML_File() { clearListCache(); }

XML_File XML_File::detached() {
    // This is the answer of a failed element call. The error text stays with the handle that was
    // asked; the caller recognises the failure by isValid.
    XML_File f;
    f.valid_ = false;
    return f;
}

void XML_File::setError(const char* text, const QString& a, const QString& b) {
    // Texts are recorded only while an application (and so its translator)
    // exists.
    if (!QCoreApplication::instance()) return;
    // Only the latest error is held, either as finished text or as a missing-element record. Each
    // setter clears the other kind, so takeErrorText cannot report an older one.
    missing_.reset();
    error_ = fillMarkers(QCoreApplication::translate("XML_File", text), a, b);
}

namespace {
const char kMissingElementText[] = "Das Element %s/%s wurde nicht gefunden!";
}  // namespace

void XML_File::setMissingError(const QString& name) {
    if (!QCoreApplication::instance()) return;
    // A failed lookup stores just the parts of its message; joining the path and translating wait
    // for takeErrorText. Probing for optional elements therefore stays cheap when nobody asks for
    // the text.
    auto m = std::make_shared<MissingElement>();
    m->path = path_;
    m->pathParent = pathParent_;
    m->pathName = pathName_;
    m->pathIndex = pathIndex_;
    m->pathPending = pathPending_;
    m->name = name;
    // A new record replaces the old one instead of changing it, because copies of this handle may
    // share the old one.
    missing_ = std::move(m);
    error_.clear();
}

QString XML_File::takeErrorText() {
    if (missing_) {
        const MissingElement& m = *missing_;
        const QString path = m.pathPending ? joinedPath(m.pathParent, m.pathName, m.pathIndex) : m.path;
        error_ = fillMarkers(QCoreApplication::translate("XML_File", kMissingElementText), path, m.name);
        missing_.reset();
    }
    // Taking the text also clears it, so a second call answers an empty string until another error
    // occurs.
    QString e = error_;
    error_.clear();
    return e;
}

QString XML_File::text() const {
    // A loaded document lives in the tree and a document being saved in the DOM, so the open state
    // decides where the text comes from.
    if (loadOpen_ && session_) return node_ == XmlTree::kNone ? QString() : tree().text(node_);
    return current_.text();
}

QDomElement XML_File::domElement() const {
    // While saving, this is the live element, and changes to it reach the file. While loading, it
    // is a copy of the subtree, and changes to it do not reach the tree.
    if (!loadOpen_ || !session_) return current_;
    if (node_ == XmlTree::kNone) return QDomElement();
    QDomDocument copy;
    QDomElement e = session_->tree.toDom(node_, copy);
    copy.appendChild(e);
    // The session keeps the copy's document, so the element stays attached to an existing document
    // as long as the session lives. Each call makes and keeps another copy.
    session_->copies.append(copy);
    return e;
}

QString XML_File::fileName() const {
    if (root_) return toString_ ? QString() : fileName_;
    // Child handles ask the session, which knows for all of them whether the document belongs to a
    // file or to a string.
    if (!session_) return QString();
    return session_->toString ? QString() : session_->fileName;
}

void XML_File::setPath(const QString& path) {
    path_ = path;
    pathParent_.clear();
    pathName_.clear();
    // The path is complete now; a pending flag left set would make path() overwrite it with parts
    // of the former path.
    pathPending_ = false;
    pathIndex_ = -1;
}

void XML_File::setChildPath(const QString& parentPath, const QString& name, int index) {
    // Joined only when asked for: most handles never report an error, and a
    // list of many entries would otherwise pay one string per entry.
    path_.clear();
    pathParent_ = parentPath;
    pathName_ = name;
    pathIndex_ = index;
    pathPending_ = true;
}

QString XML_File::joinedPath(const QString& parentPath, const QString& name, int index) {
    // A negative index marks a plain element. Under "/Root", "Point" with index -1 gives
    // "/Root/Point" and with index 3 "/Root/Point_3".
    return joinPath(parentPath, index < 0 ? name : indexedName(name, index));
}

const QString& XML_File::path() const {
    // Although const, the first call joins the path and stores it in the handle, so one handle
    // must not be asked by two threads at once.
    if (pathPending_) {
        path_ = joinedPath(pathParent_, pathName_, pathIndex_);
        pathParent_.clear();
        pathName_.clear();
        pathPending_ = false;
    }
    return path_;
}

void XML_File::clearListCache() { listCache_.clear(); }

void XML_File::reset() {
    clearListCache();
    current_ = QDomElement();
    node_ = XmlTree::kNone;
    // Only this handle's share is given up. Child handles hold the session as well, and the
    // document lives until the last of them is gone.
    session_.reset();
    valid_ = false;
}

// --- Opening and closing ---------------------------------------------------

bool XML_File::checkRootOpen(const char* notRootText, const char* loadOpenText, const char* saveOpenText) {
    // The root test comes first: a child inherits the open flags of its parent, and testing those
    // first would report an open file instead of the real reason. Each caller passes its own
    // wording.
    if (!root_) {
        setError(notRootText);
        return false;
    }
    if (loadOpen_) {
        setError(loadOpenText);
        return false;
    }
    if (saveOpen_) {
        setError(saveOpenText);
        return false;
    }
    return true;
}

bool XML_File::openForSave(const QString& fileName, const QString& fileFormat) {
    if (!checkRootOpen("Nur der Root der XML-Struktur kann gespeichert werden!",
                       "Datei bereits zum Laden geöffnet!", "Datei bereits zum Speichern geöffnet!"))
        return false;
    clearListCache();
    // Nothing touches the disk yet. The file is written by close, so a path that cannot be written
    // shows up only there.
    session_ = std::make_shared<Session>();
    saveOpen_ = true;
    toString_ = false;
    QDomElement rootEl = session_->doc.createElement(QStringLiteral("Root"));
    rootEl.setAttribute(QStringLiteral("FileFormat"), fileFormat);
    session_->doc.appendChild(rootEl);
    current_ = rootEl;
    setPath(QStringLiteral("/Root"));
    fileName_ = fileName;
    session_->fileName = fileName;
    // Names filed during an earlier save would otherwise make the same names fail as duplicates.
    childNames_.clear();
    valid_ = true;
    return true;
}

bool XML_File::openForSaveToString(const QString& fileFormat) {
    if (!openForSave(QString(), fileFormat)) return false;
    // This must follow openForSave, which clears the flag.
    toString_ = true;
    session_->toString = true;
    return true;
}

bool XML_File::openForLoad(const QString& fileName, const QString& /*formatName*/) {
    if (!checkRootOpen("Nur der Root der XML-Struktur kann Datei zum Laden öffnen!",
                       "Datei bereits zum Laden geöffnet!", "Datei bereits zum Speichern geöffnet!"))
        return false;
    clearListCache();
    session_.reset();
    // The new session stays local until reading has succeeded. A failed load leaves loadOpen_
    // unset and no session, so the same handle can try again.
    auto session = std::make_shared<Session>();
    // One pass of the capped reader builds the tree and checks the caps.
    QByteArray bytes;
    XmlReadResult read = readCappedBytes(fileName, kLoadCaps.maxBytes, bytes);
    // Parsing runs only when the bytes could be read; either way the outcome of the last step that
    // ran is in read, and one error branch serves both.
    if (read.ok()) read = session->tree.read(bytes, kLoadCaps);
    // The raw bytes are released as soon as the tree is built.
    bytes = QByteArray();
    if (!read.ok()) {
        // The reader's reason says where the file broke off or which limit it broke.
        setError("Datei %s kann nicht gelesen werden: %s", QDir::toNativeSeparators(fileName),
                 xmlReadReason(read, kLoadCaps));
        return false;
    }
    loadOpen_ = true;
    toString_ = false;
    session_ = session;
    node_ = session_->tree.root();
    setPath(QStringLiteral("/Root"));
    valid_ = true;
    fileName_ = fileName;
    session_->fileName = fileName;
    return true;
}

bool XML_File::openForLoadFromString(const QString& xmlText, const QString& /*formatName*/) {
    if (!checkRootOpen("Nur der Root der XML-Struktur kann String zum Laden öffnen!",
                       "Bereits eine Datei zum Laden geöffnet!",
                       "Bereits eine Datei zum Speichern geöffnet!"))
        return false;
    clearListCache();
    session_.reset();
    auto session = std::make_shared<Session>();
    CappedXmlReader reader(xmlText, kLoadCaps);
    const XmlReadResult read = session->tree.read(reader);
    // As with a file, a failure leaves the handle unopened, since flags and session are set only
    // below.
    if (!read.ok()) {
        setError("String kann nicht gelesen werden: %s", xmlReadReason(read, kLoadCaps));
        return false;
    }
    loadOpen_ = true;
    toString_ = false;
    session_ = session;
    node_ = session_->tree.root();
    setPath(QStringLiteral("/Root"));
    valid_ = true;
    session_->fileName = fileName_;
    return true;
}

void XML_File::serialise(QByteArray& out) const {
    // Only the root element is written here; close puts the XML declaration in front, while
    // closeToString returns the element alone.
    QDomElement rootEl = session_->doc.documentElement();
    if (!rootEl.isNull())
        appendElement(out, rootEl, 0, rootEl.previousSibling().isText(), rootEl.nextSibling().isText());
}

bool XML_File::close() {
    if (!root_) {
        setError("Nur der Root der XML-Struktur kann Datei wieder schließen!");
        return false;
    }
    if (!loadOpen_ && !saveOpen_) {
        setError("Datei nicht geöffnet!");
        return false;
    }
    // Closing a loaded document has nothing to write and cannot fail.
    if (loadOpen_) {
        loadOpen_ = false;
        reset();
        return true;
    }
    // Written to a temporary file beside the target and renamed over it only
    // when every byte got out, so a failed save never destroys the old file.
    bool ok = false;
    {
        QSaveFile file(fileName_);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray bytes(kXmlDeclaration);
            serialise(bytes);
            // commit runs only after a complete write. Without it, QSaveFile discards the
            // temporary file when it goes out of scope.
            ok = file.write(bytes) == bytes.size() && file.commit();
        }
    }
    if (!ok) setError("Datei %s konnte nicht geschrieben werden.", fileName_);
    // The save state ends even when writing failed. The document is dropped with it, so calling
    // close again does not retry.
    saveOpen_ = false;
    toString_ = false;
    reset();
    return ok;
}

QString XML_File::closeToString() {
    if (!root_) {
        setError("Nur der Root der XML-Struktur kann Datei wieder schließen!");
        return QString();
    }
    if (!(saveOpen_ && toString_)) {
        setError("Datei wurde nicht zum Speichern als String geöffnet!");
        return QString();
    }
    QByteArray bytes;
    serialise(bytes);
    QString result = QString::fromLatin1(bytes);
    saveOpen_ = false;
    toString_ = false;
    reset();
    return result;
}

// --- Elements ----------------------------------------------------------------

XML_File XML_File::makeChildHandle() const {
    // The copy still stands for the parent's element; the caller must set its own element and path
    // before handing it out.
    XML_File h(*this);
    h.root_ = false;
    return h;
}

bool XML_File::isValidElementName(const QString& name) const {
    // This only asks. The name is not filed, so adding an element of that name afterwards still
    // succeeds.
    return hasValidNameCharacters(name) && !childNames_.contains(name);
}

bool XML_File::checkWrite(const QString& name, bool testName) {
    if (loadOpen_) {
        setError("In eine zum Lesen geöffnete Datei kann nicht geschrieben werden!");
        return false;
    }
    if (!saveOpen_ || !session_) {
        setError("Datei wurde nicht zum Schreiben geöffnet!");
        return false;
    }
    if (!valid_) {
        setError("Das Element %s ist fehlerhaft erzeugt worden!", path());
        return false;
    }
    if (testName) {
        // The name is filed right here: one lookup both tests and records it.
        if (!hasValidNameCharacters(name) || !childNames_.insert(name)) {
            setError("In Element %s ist der Elementname %s nicht eindeutig!", path(), name);
            return false;
        }
    }
    return true;
}

bool XML_File::checkRead() {
    if (saveOpen_) {
        setError("Datei wurde zum Schreiben geöffnet!");
        return false;
    }
    if (!loadOpen_) {
        setError("Datei nicht geöffnet!");
        return false;
    }
    // A handle can be in an open document and still be invalid.
    if (!valid_) {
        setError("Das Element %s ist fehlerhaft erzeugt worden!", path());
        return false;
    }
    return true;
}

XML_File XML_File::addChildElement(const QString& name, bool testName) {
    // Without checks the tests are skipped, but an object without a document
    // or element has nothing to append to.
    bool usable = session_ && !current_.isNull() && saveOpen_;
    bool filed = false;
    // With checks switched off, a usable handle skips all tests, names included. An unusable one
    // still goes through checkWrite to get its error text.
    if (checks_ || !usable) {
        if (!checkWrite(name, testName)) return detached();
        filed = testName;
    }
    XML_File h = makeChildHandle();
    // The copy brought the parent's child names along, but the new element has no children yet.
    h.childNames_.clear();
    QDomElement e = session_->doc.createElement(name);
    h.current_ = e;
    h.setChildPath(path(), name);
    // The element is appended at once, so the order of the calls is the order in the file.
    current_.appendChild(e);
    // An untested name is filed too. After list entries named "Point" a plain element "Point" is
    // refused, while further entries of the list still pass because they are added without the
    // test.
    if (!filed) childNames_.insert(name);
    return h;
}

XML_File XML_File::addElement(const QString& name) { return addChildElement(name, true); }

XML_File XML_File::addListElement(const QString& name, int index) {
    // The numbered style gives each entry its own name, such as "Point_3", so the usual uniqueness
    // test also catches an index used twice. The other style repeats the same name and puts the
    // index in a child.
    if (!indexedLists_) return addChildElement(indexedName(name, index), true);
    XML_File h = addChildElement(name, false);
    // INDEX is written before the caller can add anything to the entry. getListElement takes the
    // first INDEX below an entry, so one from a nested list must not come earlier.
    if (h.isValid()) h.writeInt(QStringLiteral("INDEX"), index);
    return h;
}

int XML_File::requireElement(const QString& name, bool directChildOnly) {
    if (!checkRead()) return XmlTree::kNone;
    const int found = findElement(name, directChildOnly);
    // checkRead has recorded its own error when it fails; here only the missing element is left to
    // report.
    if (found == XmlTree::kNone) setMissingError(name);
    return found;
}

XML_File XML_File::getElement(const QString& name, bool directChildOnly) {
    const int found = requireElement(name, directChildOnly);
    if (found == XmlTree::kNone) return detached();
    XML_File h = makeChildHandle();
    h.node_ = found;
    h.setChildPath(path(), name);
    return h;
}

XML_File XML_File::listHandle(const ListEntry& entry, const QString& name, int index) const {
    auto it = entry.elements.constFind(index);
    // With entries 0 and 5, index 7 is beyond the largest and index 3 falls into a gap; both give
    // a detached handle.
    if (index > entry.maxIndex || it == entry.elements.constEnd()) return detached();
    XML_File h = makeChildHandle();
    h.node_ = *it;
    h.setChildPath(path(), name, index);
    return h;
}

XML_File XML_File::getListElement(const QString& name, int index) {
    if (!checkRead()) return detached();
    if (index < 0) {
        setError("Fehlerhafter Index bei Listenelement %s.", name);
        return detached();
    }
    // A list filed once answers all later requests of this handle without another walk, including
    // those for an index it does not have.
    for (const ListEntry& entry : std::as_const(listCache_)) {
        if (entry.name == name) {
            XML_File h = listHandle(entry, name, index);
            if (!h.isValid()) setError("Fehlerhafter Index bei Listenelement %s.", name);
            return h;
        }
    }
    // First request for this list: file every matching child by its index.
    // Indices come from the file, so the entry stays sparse whatever they say.
    ListEntry entry;
    entry.name = name;
    bool matched = false;
    const QString prefix = name + QLatin1Char('_');
    const XmlTree& t = tree();
    const int nameId = t.nameId(name);
    const int indexTag = t.nameId(u"INDEX");
    // A name or an INDEX tag that occurs nowhere in the document cannot match, so the walk is
    // skipped.
    if (indexedLists_ && (nameId == XmlTree::kNone || indexTag == XmlTree::kNone)) {
        setMissingError(name);
        return detached();
    }
    QString scratch;
    // The numbered style has to look at each child element because the names differ; the other
    // style visits only children of the given name.
    for (int child = indexedLists_ ? t.firstChildElement(node_, nameId) : t.firstChildElement(node_);
         child != XmlTree::kNone;
         child = indexedLists_ ? t.nextSiblingElement(child, nameId) : t.nextSiblingElement(child)) {
        bool ok = false;
        int childIndex = -1;
        if (!indexedLists_) {
            const QString& tag = t.tagName(child);
            if (!tag.startsWith(prefix)) continue;
            // For the list "Point", "Point_12" gives 12. "Point_Name_3" has the prefix too, but
            // "Name_3" is no number, and the child is skipped below.
            childIndex = QStringView(tag).mid(prefix.size()).toInt(&ok, 10);
        } else {
            const int idx = t.firstDescendant(child, indexTag);
            if (idx == XmlTree::kNone) continue;
            childIndex = XmlTree::toInt(t.textView(idx, scratch), &ok);
        }
        // Children without a usable index are passed over silently; they do not make the rest of
        // the list unreadable.
        if (!ok || childIndex < 0) continue;
        matched = true;
        entry.elements.insert(childIndex, child);
        entry.maxIndex = std::max(entry.maxIndex, childIndex);
    }
    // A list without entries is not cached, so each further request walks the children again and
    // reports a missing element instead of a bad index.
    if (!matched) {
        setMissingError(name);
        return detached();
    }
    // The list is cached even when the requested index turns out to be missing.
    listCache_.append(entry);
    XML_File h = listHandle(listCache_.last(), name, index);
    if (!h.isValid()) setError("Fehlerhafter Index bei Listenelement %s.", name);
    return h;
}
