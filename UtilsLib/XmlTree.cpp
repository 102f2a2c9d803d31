#include "UtilsLib/XmlTree.h"

#include <QRandomGenerator>

#include <algorithm>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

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

namespace {

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The end of the name of ASCII letters, digits, '_', '.' and '-' (not
// starting with a digit, '.' or '-') at `p`; `p` itself when there is none.
const char* nameEnd(const char* p, const char* end) {
    if (p == end || !isNameStart(*p)) return p;
    for (++p; p < end && isNameChar(*p); ++p) {
    }
    return p;
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p)) ++p;
    return p;
}

// Whether XML 1.0 allows the character in a document.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of the UTF-8 sequence at `p` (its first byte not ASCII),
// `p` moved past it; false for a sequence that is not UTF-8 or not a
// character XML allows.
bool utf8Char(const char*& p, const char* end, char32_t& out) {
    const unsigned char b = static_cast<unsigned char>(*p);
    int n = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 1;
        c = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 2;
        c = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 3;
        c = b & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (end - p <= n) return false;
    for (int i = 1; i <= n; ++i) {
        const unsigned char t = static_cast<unsigned char>(p[i]);
        if ((t & 0xC0) != 0x80) return false;
        c = (c << 6) | (t & 0x3F);
    }
    if (c < least || !isXmlChar(c)) return false;
    p += n + 1;
    out = c;
    return true;
}

// The character of the reference after the '&' at `p` ("lt;", "#38;",
// "#x26;"), `p` moved past its ';'; false for any other entity.
bool reference(const char*& p, const char* end, char32_t& out) {
    const char* semicolon = static_cast<const char*>(std::memchr(p, ';', size_t(std::min<ptrdiff_t>(end - p, 12))));
    if (!semicolon) return false;
    const std::string_view name(p + 1, size_t(semicolon - p - 1));
    if (name == "lt")
        out = '<';
    else if (name == "gt")
        out = '>';
    else if (name == "amp")
        out = '&';
    else if (name == "apos")
        out = '\'';
    else if (name == "quot")
        out = '"';
    else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        unsigned long v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v > 0x10FFFF ||
            !isXmlChar(char32_t(v)))
            return false;
        out = char32_t(v);
    } else {
        return false;
    }
    p = semicolon + 1;
    return true;
}

// Whether the text of a comment holds only characters XML allows (and no
// carriage return, which the plain form leaves to the reader).
bool plainChars(const char* p, const char* end) {
    while (p < end) {
        const char c = *p;
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t u = 0;
            if (!utf8Char(p, end, u)) return false;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return false;
        ++p;
    }
    return true;
}

// Whether the declaration's text (after "<?xml", before "?>") is one of
// version 1.0 with an encoding (already known to be UTF-8) and a
// standalone flag, both optional, in this order.
bool plainDeclaration(const char* p, const char* end) {
    const char* keys[] = {"version", "encoding", "standalone"};
    int next = 0;
    for (;;) {
        const char* s = skipSpace(p, end);
        if (s == end) return next > 0;
        if (s == p) return false;
        p = s;
        const char* e = nameEnd(p, end);
        const std::string_view key(p, size_t(e - p));
        while (next < 3 && key != keys[next]) {
            if (next == 0) return false;  // the version comes first
            ++next;
        }
        if (next == 3) return false;
        p = skipSpace(e, end);
        if (p == end || *p != '=') return false;
        p = skipSpace(p + 1, end);
        if (p == end || (*p != '"' && *p != '\'')) return false;
        const char* close = static_cast<const char*>(std::memchr(p + 1, *p, size_t(end - p - 1)));
        if (!close) return false;
        const std::string_view value(p + 1, size_t(close - p - 1));
        if ((next == 0 && value != "1.0") || (next == 2 && value != "yes" && value != "no")) return false;
        p = close + 1;
        ++next;
    }
}

}  // namespace

bool XmlTree::appendPlainText(const char* p, const char* end, Plain kind) {
    while (p < end) {
        // Most characters stand for themselves: a run of them is widened
        // in one go.
        const char* run = p;
        while (run < end && static_cast<unsigned char>(*run) >= 0x20 && static_cast<unsigned char>(*run) < 0x80 &&
               *run != '&' && *run != ']' && *run != '<')
            ++run;
        if (run != p) {
            const size_t at = chars_.size();
            chars_.resize(at + size_t(run - p));
            std::copy(p, run, chars_.begin() + ptrdiff_t(at));
            p = run;
            if (p == end) break;
        }
        const char c = *p;
        const unsigned char u = static_cast<unsigned char>(c);
        char32_t ch = 0;
        if (u >= 0x80 || (c == '&' && kind != Plain::CData)) {
            if (u >= 0x80 ? !utf8Char(p, end, ch) : !reference(p, end, ch)) return false;
            if (ch >= 0x10000) {
                chars_.push_back(char16_t(0xD800 + ((ch - 0x10000) >> 10)));
                chars_.push_back(char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            } else {
                chars_.push_back(char16_t(ch));
            }
            continue;
        }
        if (u < 0x20) {
            // A value's tab and line feed read as spaces; a carriage return
            // (with the line ends it makes) is left to the reader.
            if (c != '\t' && c != '\n') return false;
            chars_.push_back(kind == Plain::Value ? u' ' : char16_t(c));
        } else if (kind == Plain::Value && c == '<') {
            return false;
        } else if (kind == Plain::Text && c == ']' && end - p >= 3 && p[1] == ']' && p[2] == '>') {
            return false;
        } else {
            chars_.push_back(char16_t(c));
        }
        ++p;
    }
    return true;
}

bool XmlTree::readPlain(const QByteArray& data, const XmlCaps& caps) {
    if (!scannableEncoding(data)) return false;
    const char* p = data.constData();
    const char* const end = p + data.size();
    if (data.startsWith("\xef\xbb\xbf")) p += 3;
    if (end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0) {
        const char* close = after(p + 5, end, "?>", 2);
        if (!close || !plainDeclaration(p + 5, close - 2)) return false;
        p = close;
    }
    start(data.size());
    std::vector<Open> open;
    std::vector<int> afterSibling, firstChildOf, afterAttribute, firstAttributeOf;
    // Names are ASCII here: compared as they stand with the name guessed
    // for them, else widened into one buffer to be looked up.
    std::u16string wide;
    auto nameOf = [this, &wide](std::vector<int>* table, int key, const char* from, const char* to) {
        const qsizetype n = to - from;
        if (table && key >= 0 && size_t(key) < table->size()) {
            const int guess = (*table)[size_t(key)];
            if (guess >= 0 && names_[guess].size() == n) {
                const QChar* stored = names_[guess].constData();
                qsizetype i = 0;
                while (i < n && stored[i].unicode() == char16_t(from[i])) ++i;
                if (i == n) return guess;
            }
        }
        wide.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i) wide[size_t(i)] = char16_t(from[i]);
        const QStringView name(wide.data(), n);
        return table ? guessName(*table, key, name) : intern(name);
    };
    auto fail = [this] {
        clear();
        return false;
    };
    bool rootClosed = false;
    qint64 elements = 0;
    while (p < end) {
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!lt) lt = end;
            const char* s = skipSpace(p, lt);
            if (s != lt) {
                // Text outside the document element is an error.
                if (open.empty()) return fail();
                const int node = int(nodes_.size());
                const qsizetype begin = qsizetype(chars_.size());
                if (!appendPlainText(p, lt, Plain::Text)) return fail();
                nodes_.push_back(Node{kText, open.back().element, kNone, kNone, int(qsizetype(chars_.size()) - begin),
                                      kNone, begin});
                link(open.back(), node);
            }
            p = lt;
            continue;
        }
        const char* q = p + 1;
        if (q == end) return fail();
        if (*q == '!') {
            if (end - q >= 3 && q[1] == '-' && q[2] == '-') {
                const char* close = after(q + 3, end, "-->", 3);
                if (!close) return fail();
                const char* body = q + 3;
                const char* bodyEnd = close - 3;
                if (memmem(body, size_t(bodyEnd - body), "--", 2) || (bodyEnd > body && bodyEnd[-1] == '-') ||
                    !plainChars(body, bodyEnd))
                    return fail();
                p = close;
                continue;
            }
            if (end - q >= 8 && std::memcmp(q, "![CDATA[", 8) == 0) {
                const char* close = after(q + 8, end, "]]>", 3);
                const char* body = q + 8;
                // A section outside the document element is an error.
                if (!close || open.empty()) return fail();
                const int node = int(nodes_.size());
                const qsizetype begin = qsizetype(chars_.size());
                if (!appendPlainText(body, close - 3, Plain::CData)) return fail();
                nodes_.push_back(Node{kCData, open.back().element, kNone, kNone, int(qsizetype(chars_.size()) - begin),
                                      kNone, begin});
                link(open.back(), node);
                p = close;
                continue;
            }
            return fail();  // a document type or another declaration
        }
        if (*q == '?') return fail();  // processing instructions
        if (*q == '/') {
            if (open.empty()) return fail();
            const char* e = nameEnd(q + 1, end);
            const QString& openName = names_[nodes_[size_t(open.back().element)].name];
            if (e - (q + 1) != openName.size()) return fail();
            for (qsizetype i = 0; i < openName.size(); ++i)
                if (openName[i].unicode() != char16_t(q[1 + i])) return fail();
            const char* s = skipSpace(e, end);
            if (s == end || *s != '>') return fail();
            nodes_[size_t(open.back().element)].end = int(nodes_.size());
            open.pop_back();
            rootClosed = open.empty();
            p = s + 1;
            continue;
        }
        // A start tag.
        if (rootClosed) return fail();
        if (qint64(open.size()) + 1 > caps.maxDepth || ++elements > caps.maxElements) return fail();
        const char* e = nameEnd(q, end);
        if (e == q) return fail();
        int element = kNone;
        if (open.empty())
            element = nameOf(nullptr, kNone, q, e);
        else if (open.back().lastChild == kNone)
            element = nameOf(&firstChildOf, nodes_[size_t(open.back().element)].name, q, e);
        else
            element = nameOf(&afterSibling, nodes_[size_t(open.back().lastChild)].name, q, e);
        const qsizetype firstAttribute = qsizetype(attributes_.size());
        int previous = kNone;
        p = e;
        bool empty = false;
        for (;;) {
            const char* s = skipSpace(p, end);
            if (s == end) return fail();
            if (*s == '>') {
                p = s + 1;
                break;
            }
            if (*s == '/') {
                if (end - s < 2 || s[1] != '>') return fail();
                p = s + 2;
                empty = true;
                break;
            }
            if (s == p) return fail();  // attributes are parted by white space
            const char* ae = nameEnd(s, end);
            if (ae == s) return fail();
            // Namespace declarations are the reader's.
            if (ae - s >= 5 && std::memcmp(s, "xmlns", 5) == 0) return fail();
            previous = previous == kNone ? nameOf(&firstAttributeOf, element, s, ae)
                                         : nameOf(&afterAttribute, previous, s, ae);
            for (qsizetype i = firstAttribute; i < qsizetype(attributes_.size()); ++i)
                if (attributes_[size_t(i)].name == previous) return fail();  // given twice
            const char* eq = skipSpace(ae, end);
            if (eq == end || *eq != '=') return fail();
            const char* quote = skipSpace(eq + 1, end);
            if (quote == end || (*quote != '"' && *quote != '\'')) return fail();
            const char* close = static_cast<const char*>(std::memchr(quote + 1, *quote, size_t(end - quote - 1)));
            if (!close) return fail();
            const qsizetype begin = qsizetype(chars_.size());
            if (!appendPlainText(quote + 1, close, Plain::Value)) return fail();
            attributes_.push_back(Attribute{previous, int(qsizetype(chars_.size()) - begin), begin});
            p = close + 1;
        }
        const int node = int(nodes_.size());
        nodes_.push_back(Node{element, open.empty() ? kNone : open.back().element, kNone, kNone,
                              int(qsizetype(attributes_.size()) - firstAttribute), kNone, firstAttribute});
        if (!open.empty()) link(open.back(), node);
        if (empty) {
            nodes_[size_t(node)].end = node + 1;
            rootClosed = open.empty();
        } else {
            open.push_back(Open{node, kNone});
        }
    }
    if (!rootClosed) return fail();
    return true;
}

XmlReadResult XmlTree::read(const QByteArray& data, const XmlCaps& caps) {
    // A document over the size cap goes to the reader as it stands, which
    // refuses it by its size.
    if (data.size() <= caps.maxBytes) {
        if (readPlain(data, caps)) return XmlReadResult();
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

int XmlTree::guessName(std::vector<int>& table, int key, QStringView name) {
    if (key < 0) return intern(name);
    if (size_t(key) >= table.size()) table.resize(size_t(names_.size()) + 16, kNone);
    int& guess = table[size_t(key)];
    if (guess < 0 || !sameName(names_[guess], name)) guess = intern(name);
    return guess;
}

XmlReadResult XmlTree::read(CappedXmlReader& reader) { return readSized(reader, 0); }

void XmlTree::start(qsizetype bytes) {
    clear();
    // Room for what a document of that size holds about (written projects
    // take some 25 bytes per element or text and as many per attribute, a
    // quarter of their bytes are texts and values), so that the arrays
    // seldom move while they grow.
    nodes_.reserve(size_t(bytes / 24));
    attributes_.reserve(size_t(bytes / 24));
    chars_.reserve(size_t(bytes / 4));
    seed_ = QRandomGenerator::global()->generate64();
}

XmlReadResult XmlTree::readSized(CappedXmlReader& reader, qsizetype bytes) {
    start(bytes);
    QXmlStreamReader& s = reader.stream();
    // The open elements.
    std::vector<Open> open;
    std::vector<int> afterSibling, firstChildOf, afterAttribute, firstAttributeOf;
    auto guessed = [this](std::vector<int>& table, int key, QStringView name) {
        return guessName(table, key, name);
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
                if (!open.empty()) link(open.back(), node);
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
                link(open.back(), node);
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
        r.endsEarly = true;
    }
    // A document that breaks off names the element it broke off in.
    if (!r.ok() && r.element.isEmpty() && r.endsEarly && !open.empty() && open.back().element >= 0 &&
        open.back().element < int(nodes_.size()))
        r.element = tagName(open.back().element);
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
