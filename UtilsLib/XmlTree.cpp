#include "UtilsLib/XmlTree.h"

#include <QRandomGenerator>

#include <algorithm>

#include <charconv>
#include <cstring>

namespace {

// Names are short: FNV-1a over their characters from a random start per
// tree, then mixed, costs far less than the general string hash and still
// lets no file choose names that all meet in one slot.
size_t nameHash(QStringView name, quint64 seed) {
    quint64 h = seed;
    for (const QChar c : name) h = (h ^ c.unicode()) * 0x100000001b3ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
}

bool sameName(const QString& stored, QStringView name) {
    return stored.size() == name.size() &&
           std::memcmp(stored.constData(), name.data(), size_t(name.size()) * sizeof(QChar)) == 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the text `what` from `from` on, just after it; null when the
// data holds none.
const char* after(const char* from, const char* end, const char* what, size_t length) {
    if (size_t(end - from) < length) return nullptr;
    const void* at = memmem(from, size_t(end - from), what, length);
    return at ? static_cast<const char*>(at) + length : nullptr;
}

// The end of the markup that starts with the '<' at `at`: a comment, a
// CDATA section, a processing instruction or a tag. Null for a document
// type or other declaration, which the scan does not follow, and for
// markup left open. A tag ends at its first '>' even where a quoted value
// holds one: the rest of the value up to its closing quote then counts as
// text that is not white space and is kept, and white space before a '<'
// in a value (which no reader accepts) leaves the '<' there.
const char* markupEnd(const char* at, const char* end) {
    const char* p = at + 1;
    if (p < end && *p == '!') {
        if (end - p >= 3 && p[1] == '-' && p[2] == '-') return after(p + 3, end, "-->", 3);
        if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) return after(p + 8, end, "]]>", 3);
        return nullptr;
    }
    if (p < end && *p == '?') return after(p + 1, end, "?>", 2);
    const void* close = std::memchr(p, '>', size_t(end - p));
    return close ? static_cast<const char*>(close) + 1 : nullptr;
}

// Whether the bytes can be scanned as they stand: no byte order mark of a
// 16- or 32-bit form, no NUL among the first bytes (such a form without a
// mark) and no declared encoding other than UTF-8.
bool scannableEncoding(const QByteArray& data) {
    const qsizetype head = std::min<qsizetype>(data.size(), 4);
    for (qsizetype i = 0; i < head; ++i)
        if (data[i] == '\0') return false;
    if (data.startsWith("\xfe\xff") || data.startsWith("\xff\xfe")) return false;
    const qsizetype start = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    if (data.mid(start, 5) != "<?xml") return true;
    const qsizetype close = data.indexOf("?>", start);
    if (close < 0) return false;
    const QByteArray declaration = data.mid(start, close - start);
    const qsizetype encoding = declaration.indexOf("encoding");
    if (encoding < 0) return true;
    const QByteArray rest = declaration.mid(encoding + 8).trimmed();
    if (!rest.startsWith('=')) return false;
    const QByteArray value = rest.mid(1).trimmed();
    return value.size() >= 7 && (value[0] == '"' || value[0] == '\'') && value[6] == value[0] &&
           value.mid(1, 5).toLower() == "utf-8";
}

// The document without the runs of white space that lie between one piece
// of markup and the next (the reader reports them as white space, which
// the tree drops); false when the document holds what the scan does not
// follow, or markup left open, and is to be read as it stands.
bool withoutSpaceBetweenMarkup(const QByteArray& data, QByteArray& out) {
    if (!scannableEncoding(data)) return false;
    const char* const begin = data.constData();
    const char* const end = begin + data.size();
    out.resize(data.size());
    char* w = out.data();
    const char* kept = begin;  // the start of the bytes not yet copied
    const char* at = static_cast<const char*>(std::memchr(begin, '<', size_t(data.size())));
    while (at) {
        const char* close = markupEnd(at, end);
        if (!close) return false;
        const char* p = close;
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        if (*p != '<') {
            at = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            continue;
        }
        if (p != close) {
            std::memcpy(w, kept, size_t(close - kept));
            w += close - kept;
            kept = p;
        }
        at = p;
    }
    std::memcpy(w, kept, size_t(end - kept));
    w += end - kept;
    out.resize(w - out.constData());
    return true;
}

}  // namespace

XmlReadResult XmlTree::read(const QByteArray& data, const XmlCaps& caps) {
    // A document over the size cap goes to the reader as it stands, which
    // refuses it by its size.
    if (data.size() <= caps.maxBytes) {
        QByteArray compact;
        if (withoutSpaceBetweenMarkup(data, compact)) {
            CappedXmlReader reader(compact, caps);
            const XmlReadResult r = readSized(reader, compact.size());
            if (r.ok()) return r;
        }
    }
    CappedXmlReader reader(data, caps);
    return read(reader);
}

void XmlTree::clear() {
    nodes_.clear();
    attributes_.clear();
    chars_.clear();
    names_.clear();
    slots_.clear();
}

int XmlTree::nameId(QStringView name) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = nameHash(name, seed_) & mask;; i = (i + 1) & mask) {
        const int slot = slots_[i];
        if (slot == 0) return kNone;
        if (sameName(names_[slot - 1], name)) return slot - 1;
    }
}

void XmlTree::grow() {
    std::vector<int> table(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (int id = 0; id < int(names_.size()); ++id) {
        size_t i = nameHash(names_[id], seed_) & mask;
        while (table[i] != 0) i = (i + 1) & mask;
        table[i] = id + 1;
    }
    slots_.swap(table);
}

int XmlTree::intern(QStringView name) {
    const int found = nameId(name);
    if (found != kNone) return found;
    // Kept at most half full, so a probe always meets a free slot.
    if (2 * (names_.size() + 1) > qsizetype(slots_.size())) grow();
    names_.append(name.toString());
    const int id = int(names_.size()) - 1;
    const size_t mask = slots_.size() - 1;
    size_t i = nameHash(name, seed_) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
    return id;
}

XmlReadResult XmlTree::read(CappedXmlReader& reader) { return readSized(reader, 0); }

XmlReadResult XmlTree::readSized(CappedXmlReader& reader, qsizetype bytes) {
    clear();
    // Room for what a document of that size holds about (written projects
    // take some 25 bytes per element or text and as many per attribute, a
    // quarter of their bytes are texts and values), so that the arrays
    // seldom move while they grow.
    nodes_.reserve(size_t(bytes / 24));
    attributes_.reserve(size_t(bytes / 24));
    chars_.reserve(size_t(bytes / 4));
    seed_ = QRandomGenerator::global()->generate64();
    QXmlStreamReader& s = reader.stream();
    // The open elements and the last child of each (kNone when none yet).
    struct Open {
        int element;
        int lastChild;
    };
    std::vector<Open> open;
    auto link = [&](int node) {
        Open& parent = open.back();
        if (parent.lastChild == kNone)
            nodes_[size_t(parent.element)].firstChild = node;
        else
            nodes_[size_t(parent.lastChild)].next = node;
        parent.lastChild = node;
    };
    // The names of a document come in the same order again and again (the
    // children of every list entry): the name that followed a name last
    // time is tried before the name table.
    std::vector<int> afterSibling, firstChildOf, afterAttribute, firstAttributeOf;
    auto guessed = [this](std::vector<int>& table, int key, QStringView name) {
        if (key < 0) return intern(name);
        if (size_t(key) >= table.size()) table.resize(size_t(names_.size()) + 16, kNone);
        int& guess = table[size_t(key)];
        if (guess < 0 || !sameName(names_[guess], name)) guess = intern(name);
        return guess;
    };
    bool rootClosed = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const int node = int(nodes_.size());
                int name = kNone;
                if (open.empty())
                    name = intern(s.qualifiedName());
                else if (open.back().lastChild == kNone)
                    name = guessed(firstChildOf, nodes_[size_t(open.back().element)].name, s.qualifiedName());
                else
                    name =
                        guessed(afterSibling, nodes_[size_t(open.back().lastChild)].name, s.qualifiedName());
                const QXmlStreamAttributes attrs = s.attributes();
                const qsizetype firstAttribute = qsizetype(attributes_.size());
                int previous = kNone;
                for (const QXmlStreamAttribute& a : attrs) {
                    const QStringView value = a.value();
                    previous = previous == kNone ? guessed(firstAttributeOf, name, a.qualifiedName())
                                                 : guessed(afterAttribute, previous, a.qualifiedName());
                    attributes_.push_back(Attribute{previous, int(value.size()), qsizetype(chars_.size())});
                    appendChars(value);
                }
                nodes_.push_back(Node{name, open.empty() ? kNone : open.back().element, kNone, kNone,
                                      int(attrs.size()), kNone, firstAttribute});
                if (!open.empty()) link(node);
                open.push_back(Open{node, kNone});
                break;
            }
            case QXmlStreamReader::EndElement:
                nodes_[size_t(open.back().element)].end = int(nodes_.size());
                open.pop_back();
                rootClosed = open.empty();
                break;
            case QXmlStreamReader::Characters: {
                // White space alone is not kept (QDomDocument drops it too).
                if (open.empty() || s.isWhitespace()) break;
                const QStringView text = s.text();
                const int node = int(nodes_.size());
                nodes_.push_back(Node{s.isCDATA() ? kCData : kText, open.back().element, kNone, kNone,
                                      int(text.size()), kNone, qsizetype(chars_.size())});
                appendChars(text);
                link(node);
                break;
            }
            default:
                break;
        }
    }
    XmlReadResult r = reader.result();
    if (r.ok() && !rootClosed) {
        r.error = XmlReadError::Malformed;
        r.text = QStringLiteral("no root element");
    }
    if (!r.ok()) clear();
    return r;
}

int XmlTree::matchFrom(int node, int nameId) const {
    for (int n = node; n != kNone; n = nodes_[size_t(n)].next) {
        const int name = nodes_[size_t(n)].name;
        if (name >= 0 && (nameId == kAnyName || name == nameId)) return n;
    }
    return kNone;
}

int XmlTree::firstChild(int element, int nameId) const {
    return element < 0 ? kNone : matchFrom(nodes_[size_t(element)].firstChild, nameId);
}

int XmlTree::nextSibling(int element, int nameId) const {
    return element < 0 ? kNone : matchFrom(nodes_[size_t(element)].next, nameId);
}

int XmlTree::nextElementBelow(int node, int top) const {
    // Nodes are stored in document order: the nodes below `top` are the
    // ones up to its end.
    const int end = nodes_[size_t(top)].end;
    for (int i = node + 1; i < end; ++i)
        if (nodes_[size_t(i)].name >= 0) return i;
    return kNone;
}

int XmlTree::firstDescendant(int element, int nameId) const {
    if (element < 0 || nameId < 0) return kNone;
    for (int e = nextElementBelow(element, element); e != kNone; e = nextElementBelow(e, element))
        if (nodes_[size_t(e)].name == nameId) return e;
    return kNone;
}

void XmlTree::appendText(int element, QString& out) const {
    for (int n = nodes_[size_t(element)].firstChild; n != kNone; n = nodes_[size_t(n)].next) {
        const Node& node = nodes_[size_t(n)];
        if (node.name < 0)
            out.append(chars(node.begin, node.count));
        else
            appendText(n, out);
    }
}

QStringView XmlTree::textView(int element, QString& scratch) const {
    const int first = nodes_[size_t(element)].firstChild;
    if (first == kNone) return QStringView(u"");
    const Node& node = nodes_[size_t(first)];
    if (node.name < 0 && node.next == kNone) return chars(node.begin, node.count);
    scratch.clear();
    appendText(element, scratch);
    return scratch;
}

QString XmlTree::text(int element) const {
    QString scratch;
    const QStringView view = textView(element, scratch);
    // Empty, not null, as QDomElement::text() answers.
    return view.isEmpty() ? QString(QLatin1String("")) : view.toString();
}

bool XmlTree::attribute(int element, QStringView name, QStringView& value) const {
    // An element has a few attributes: their names are compared directly,
    // which costs less than finding the name's number first.
    const Node& node = nodes_[size_t(element)];
    for (qsizetype i = node.begin, end = node.begin + node.count; i < end; ++i) {
        const Attribute& a = attributes_[size_t(i)];
        if (sameName(names_[a.name], name)) {
            value = chars(a.begin, a.length);
            return true;
        }
    }
    return false;
}

QDomElement XmlTree::toDom(int element, QDomDocument& doc) const {
    const Node& node = nodes_[size_t(element)];
    QDomElement e = doc.createElement(names_[node.name]);
    for (qsizetype i = node.begin, end = node.begin + node.count; i < end; ++i) {
        const Attribute& a = attributes_[size_t(i)];
        e.setAttribute(names_[a.name], chars(a.begin, a.length).toString());
    }
    for (int n = node.firstChild; n != kNone; n = nodes_[size_t(n)].next) {
        const Node& child = nodes_[size_t(n)];
        const QString text = child.name < 0 ? chars(child.begin, child.count).toString() : QString();
        if (child.name == kText)
            e.appendChild(doc.createTextNode(text));
        else if (child.name == kCData)
            e.appendChild(doc.createCDATASection(text));
        else
            e.appendChild(toDom(n, doc));
    }
    return e;
}

namespace {

// Whether the text is "-"? digits ("." digits)? with at most `maxLength`
// characters and (for integers) no point; copies it to `out`.
bool plainDecimal(QStringView text, bool allowPoint, qsizetype maxLength, char* out) {
    const qsizetype n = text.size();
    if (n == 0 || n > maxLength) return false;
    qsizetype i = text[0] == u'-' ? 1 : 0;
    out[0] = '-';
    bool digitBefore = false;
    bool point = false;
    bool digitAfter = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (point ? digitAfter : digitBefore) = true;
        } else if (c == u'.' && allowPoint && !point) {
            point = true;
        } else {
            return false;
        }
        out[i] = char(c);
    }
    return digitBefore && (!point || digitAfter);
}

// A plain decimal ("-"? digits ("." digits)?) of at most 15 digits: its
// digits as an integer and a power of ten are both doubles exactly, so one
// division rounds the quotient correctly and gives the value the full
// conversion finds, at a fraction of its cost. The numbers the program
// writes (ten digits after the point, a few before) take this way. False
// for any other text.
bool shortDecimal(QStringView text, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    qsizetype i = negative ? 1 : 0;
    // Sixteen characters hold at most 15 digits and the point.
    if (n - i > 16) return false;
    quint64 digits = 0;
    qsizetype before = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++before)
        digits = digits * 10 + quint64(text[i].unicode() - u'0');
    qsizetype after = 0;
    if (i < n && text[i] == u'.') {
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++after)
            digits = digits * 10 + quint64(text[i].unicode() - u'0');
        if (after == 0) return false;
    }
    if (i != n || before == 0 || before + after > 15) return false;
    const double v = double(digits) / kPowersOfTen[after];
    value = negative ? -v : v;
    return true;
}

}  // namespace

int XmlTree::toInt(QStringView text, bool* ok) {
    // Nine digits always fit an int.
    char buf[10];
    if (plainDecimal(text, false, 10, buf) && text.size() - (text[0] == u'-' ? 1 : 0) <= 9) {
        int v = 0;
        std::from_chars(buf, buf + text.size(), v);
        *ok = true;
        return v;
    }
    return text.toInt(ok, 10);
}

double XmlTree::toDouble(QStringView text, bool* ok) {
    double v = 0.0;
    if (shortDecimal(text, v)) {
        *ok = true;
        return v;
    }
    char buf[64];
    if (plainDecimal(text, true, qsizetype(sizeof buf), buf)) {
        // Correctly rounded, as Qt's conversion is.
        if (std::from_chars(buf, buf + text.size(), v).ec == std::errc()) {
            *ok = true;
            return v;
        }
    }
    return text.toDouble(ok);
}
