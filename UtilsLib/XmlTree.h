#pragma once
// A read-only element tree of one XML document, built in a single pass of
// the capped reader: the document's caps (size, depth, element count,
// entities) are checked while it is read, and a document that fails them
// leaves no tree.
//
// Nodes are indices into flat arrays; element and attribute names are kept
// once each and compared as numbers; texts and attribute values live in one
// character buffer. The tree keeps what a QDomDocument parsed without
// namespace processing offers to a reader: elements in document order with
// their attributes (qualified names) and their text and CDATA pieces.
// White space between elements is dropped as QDomDocument drops it;
// comments, processing instructions and the document type are left out.
//
//   XmlTree tree;
//   CappedXmlReader reader(bytes, caps);
//   if (!tree.read(reader).ok()) ...
//   const int name = tree.nameId(u"Point");
//   for (int e = tree.firstChildElement(tree.root(), name); e >= 0; e = tree.nextSiblingElement(e, name))

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

#include "UtilsLib/CappedXmlReader.h"

class XmlTree {
public:
    static constexpr int kNone = -1;

    // Reads the whole document; on failure the tree is empty.
    XmlReadResult read(CappedXmlReader& reader);
    // The same for a document held whole, with the same result and tree.
    // The white space between its markup, which the tree does not keep, is
    // taken out before the reader sees it; a document refused that way is
    // read again as it stands, for the reader's own error and line.
    XmlReadResult read(const QByteArray& data, const XmlCaps& caps);
    void clear();

    // The document element, kNone for an empty tree.
    int root() const { return nodes_.empty() ? kNone : 0; }

    // The number of a name that occurs in the document as an element or
    // attribute name, kNone when it does not occur.
    int nameId(QStringView name) const;
    const QString& name(int nameId) const { return names_[nameId]; }
    // The name number of an element.
    int elementName(int element) const { return nodes_[size_t(element)].name; }
    const QString& tagName(int element) const { return names_[elementName(element)]; }

    // Child elements in order, of any name or of one name (none for the
    // name number kNone).
    int firstChildElement(int element) const { return firstChild(element, kAnyName); }
    int nextSiblingElement(int element) const { return nextSibling(element, kAnyName); }
    int firstChildElement(int element, int nameId) const {
        return nameId < 0 ? kNone : firstChild(element, nameId);
    }
    int nextSiblingElement(int element, int nameId) const {
        return nameId < 0 ? kNone : nextSibling(element, nameId);
    }
    // The first element of that name below `element` in document order (an
    // element before its children), kNone when none.
    int firstDescendant(int element, int nameId) const;
    // The element after `node` in document order that lies below `top`,
    // kNone at the end: walks every element of a subtree.
    int nextElementBelow(int node, int top) const;

    // The element's text and CDATA below it, joined in order (empty, not
    // null, when there is none).
    QString text(int element) const;
    // The same without a copy when the text is one piece; else it is joined
    // into `scratch` and the view shows that.
    QStringView textView(int element, QString& scratch) const;
    // The value of the attribute with this qualified name.
    bool attribute(int element, QStringView name, QStringView& value) const;

    // The number of a text as QStringView::toInt (base 10) and toDouble read
    // it, without their cost for plain decimals ("-12", "3.25").
    static int toInt(QStringView text, bool* ok);
    static double toDouble(QStringView text, bool* ok);

    // A copy of the element and everything below it as a DOM element of `doc`.
    QDomElement toDom(int element, QDomDocument& doc) const;

private:
    struct Node {
        int name;         // name number; kText for text
        int parent;       // kNone for the root
        int firstChild;   // kNone when none
        int next;         // next sibling, kNone when none
        int count;        // elements: number of attributes; text: length
        int end;          // elements: the node after the last one below it
        qsizetype begin;  // elements: first attribute; text: first character
    };
    struct Attribute {
        int name;
        int length;
        qsizetype begin;
    };
    static constexpr int kText = -2;
    static constexpr int kCData = -3;

    static constexpr int kAnyName = -4;
    // An open element while a document is read and its last child so far
    // (kNone when none yet).
    struct Open {
        int element;
        int lastChild;
    };
    // Makes `node` the next child of the open element.
    void link(Open& parent, int node) {
        if (parent.lastChild == kNone)
            nodes_[size_t(parent.element)].firstChild = node;
        else
            nodes_[size_t(parent.lastChild)].next = node;
        parent.lastChild = node;
    }
    // The first element of the name from `node` on along its siblings.
    int matchFrom(int node, int nameId) const;
    int firstChild(int element, int nameId) const;
    int nextSibling(int element, int nameId) const;
    int intern(QStringView name);
    // The names of a document come in the same order again and again (the
    // children of every list entry): the name that followed `key` last time
    // (kept in `table`) is tried before the name table.
    int guessName(std::vector<int>& table, int key, QStringView name);
    // Empties the tree and makes room for a document of about `bytes`.
    void start(qsizetype bytes);
    // Reads with room made beforehand for a document of about `bytes`.
    XmlReadResult readSized(CappedXmlReader& reader, qsizetype bytes);
    // Builds the tree straight from a UTF-8 document of the plain form the
    // program writes; false (and an empty tree) for anything else, which
    // the reader then reads.
    bool readPlain(const QByteArray& data, const XmlCaps& caps);
    // Appends a text, an attribute value (with its references resolved) or
    // the body of a CDATA section; false for what the plain form does not
    // hold.
    enum class Plain { Text, Value, CData };
    bool appendPlainText(const char* from, const char* to, Plain kind);
    QStringView chars(qsizetype begin, qsizetype length) const {
        return QStringView(chars_.data() + begin, length);
    }
    void appendChars(QStringView text) {
        chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
    }
    void grow();
    void appendText(int element, QString& out) const;

    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    std::vector<char16_t> chars_;
    QList<QString> names_;
    std::vector<int> slots_;  // open addressing: name number + 1, 0 when free
    quint64 seed_ = 0;        // of the name hash, drawn per document
};
