#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "UtilsLib/XmlTree.h"
#include "tests/support/TestData.h"

namespace {

XmlReadResult readTree(XmlTree& tree, const QByteArray& bytes, const XmlCaps& caps = {}) {
    CappedXmlReader reader(bytes, caps);
    return tree.read(reader);
}

// The element and everything below it as QDomDocument parsed it: names,
// attributes, text of every element, child elements in order.
void expectSameAsDom(const XmlTree& tree, int element, const QDomElement& dom) {
    ASSERT_NE(element, XmlTree::kNone);
    EXPECT_EQ(tree.tagName(element), dom.tagName());
    const QDomNamedNodeMap attrs = dom.attributes();
    for (int i = 0; i < attrs.length(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        QStringView value;
        EXPECT_TRUE(tree.attribute(element, a.name(), value)) << a.name().toStdString();
        EXPECT_EQ(value.toString(), a.value());
    }
    QStringView none;
    EXPECT_FALSE(tree.attribute(element, u"NotInTheDocument", none));
    const QString text = tree.text(element);
    EXPECT_EQ(text, dom.text());
    EXPECT_FALSE(text.isNull());
    int child = tree.firstChildElement(element);
    QDomElement domChild = dom.firstChildElement();
    for (; child != XmlTree::kNone && !domChild.isNull();
         child = tree.nextSiblingElement(child), domChild = domChild.nextSiblingElement())
        expectSameAsDom(tree, child, domChild);
    EXPECT_EQ(child == XmlTree::kNone, domChild.isNull()) << "child count of " << dom.tagName().toStdString();
}

std::string saved(const QDomNode& node) {
    QString s;
    QTextStream ts(&s);
    node.save(ts, 1);
    return s.toStdString();
}

// The tree keeps no comments and processing instructions.
void dropCommentsAndInstructions(QDomNode node) {
    for (QDomNode child = node.firstChild(); !child.isNull();) {
        QDomNode next = child.nextSibling();
        if (child.isComment() || child.isProcessingInstruction())
            node.removeChild(child);
        else
            dropCommentsAndInstructions(child);
        child = next;
    }
}

void expectTreeReadsAsDom(const QByteArray& bytes) {
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(bytes, false));
    XmlTree tree;
    ASSERT_TRUE(readTree(tree, bytes).ok());
    expectSameAsDom(tree, tree.root(), dom.documentElement());
    // A section copied out as a DOM holds the same as the parsed one.
    QDomDocument copy;
    copy.appendChild(tree.toDom(tree.root(), copy));
    dropCommentsAndInstructions(dom.documentElement());
    EXPECT_EQ(saved(copy.documentElement()), saved(dom.documentElement()));
}

}  // namespace

TEST(XmlTree, ReadsFixturesAsTheDomReadsThem) {
    const char* fixtures[] = {"LCGeoObj/demo-2.0.vxt",
                              "LCGeoObj/demo-1.5.vxt",
                              "LCGeoObj/demo-cdata.vxt",
                              "UtilsLib/geoobjects_indexed.xml",
                              "UtilsLib/geoobjects_numbered.xml",
                              "app/product_full.xml",
                              "app/dataconfig.xml",
                              "app/settings_partial.xml"};
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        expectTreeReadsAsDom(QByteArray::fromStdString(test::readFile(test::dataPath(fixture))));
    }
}

TEST(XmlTree, ReadsHandMadeDocumentsAsTheDomReadsThem) {
    const char* documents[] = {
        // Unknown elements, attributes in any order, some missing.
        "<Root><Point><GeoPosition Y=\"48.5\" X=\"9.25\"/><Extra a=\"1\"><Deep>x</Deep></Extra></Point>"
        "<Point><GeoPosition X=\"1\"/></Point></Root>",
        // Predefined entities and character references in texts and values.
        "<Root a=\"&lt;&amp;&quot;&#x41;&#66;\">&lt;b&gt; &amp; &#xE4;&#228;</Root>",
        // CDATA alone, beside text, white space only, and empty.
        "<Root><a><![CDATA[x < y]]></a><b>t<![CDATA[c]]>u</b><c><![CDATA[  ]]></c><d><![CDATA[]]></d></Root>",
        // White space between elements and inside them; mixed content.
        "<Root>\n  <a>  </a>\n  <b> x </b>\n  <c>one<i>two</i>three</c>\n</Root>",
        // Comments, processing instructions, a document type without entities.
        "<?xml version=\"1.0\"?><!DOCTYPE Root><!-- c --><Root><?pi data?><a>1<!-- c -->2</a></Root><!-- end "
        "-->",
        // Names with prefixes and an empty document element.
        "<p:Root xmlns:p=\"urn:x\" p:a=\"v\"><p:b/></p:Root>",
        "<Root/>",
        // Text that is not ASCII, and a declared encoding other than UTF-8.
        "<Root><Name>Straße über Höhen</Name></Root>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root><Name>Stra\xdf"
        "e</Name></Root>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        expectTreeReadsAsDom(QByteArray(document));
    }
}

TEST(XmlTree, LooksUpNamesChildrenAndDescendants) {
    XmlTree tree;
    ASSERT_TRUE(readTree(tree, "<Root><a><b>1</b></a><b>2</b><c/><b>3</b></Root>").ok());
    const int root = tree.root();
    const int b = tree.nameId(u"b");
    EXPECT_EQ(tree.nameId(u"nowhere"), XmlTree::kNone);
    // A name the document does not hold finds nothing, not any element.
    EXPECT_EQ(tree.firstChildElement(root, tree.nameId(u"nowhere")), XmlTree::kNone);
    EXPECT_EQ(tree.firstDescendant(root, tree.nameId(u"nowhere")), XmlTree::kNone);
    EXPECT_EQ(tree.text(tree.firstChildElement(root, b)), QStringLiteral("2"));
    EXPECT_EQ(tree.text(tree.nextSiblingElement(tree.firstChildElement(root, b), b)), QStringLiteral("3"));
    // Document order: the element before its children, so the nested one.
    EXPECT_EQ(tree.text(tree.firstDescendant(root, b)), QStringLiteral("1"));
    // Only below the element asked.
    const int c = tree.firstChildElement(root, tree.nameId(u"c"));
    EXPECT_EQ(tree.firstDescendant(c, b), XmlTree::kNone);
    int count = 0;
    for (int e = tree.nextElementBelow(root, root); e != XmlTree::kNone; e = tree.nextElementBelow(e, root))
        ++count;
    EXPECT_EQ(count, 5);
}

TEST(XmlTree, RefusedDocumentsLeaveNoTree) {
    XmlCaps small;
    small.maxDepth = 3;
    small.maxElements = 5;
    struct Case {
        const char* document;
        XmlReadError error;
    } cases[] = {
        {"<Root><a>1</a><b>", XmlReadError::Malformed},
        {"<Root><a>1</b></Root>", XmlReadError::Malformed},
        {"", XmlReadError::Malformed},
        {"<Root><a><b><c/></b></a></Root>", XmlReadError::TooDeep},
        {"<Root><a/><a/><a/><a/><a/></Root>", XmlReadError::TooManyElements},
        {"<!DOCTYPE Root [<!ENTITY e \"xx\">]><Root>&e;</Root>", XmlReadError::EntityRefused},
        {"<Root>&undeclared;</Root>", XmlReadError::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        XmlTree tree;
        const XmlReadResult r = readTree(tree, QByteArray(c.document), small);
        EXPECT_EQ(r.error, c.error) << r.text.toStdString();
        EXPECT_EQ(tree.root(), XmlTree::kNone);
    }
    // The same caps let a document within them through.
    XmlTree tree;
    EXPECT_TRUE(readTree(tree, "<Root><a><b/></a><a/></Root>", small).ok());
}

TEST(XmlTree, NumbersReadAsQtReadsThem) {
    const char* texts[] = {"0",
                           "-0",
                           "12",
                           "-12",
                           "3.25",
                           "-0.0",
                           "007",
                           "007.50",
                           "1.",
                           ".5",
                           "-.5",
                           "1e3",
                           " 5",
                           "5 ",
                           "+5",
                           "1,5",
                           "",
                           "-",
                           ".",
                           "nan",
                           "inf",
                           "0x10",
                           "2147483647",
                           "2147483648",
                           "-2147483648",
                           "999999999",
                           "-999999999",
                           "0.1000000000000000055511151231257827",
                           "123456789012345678901234567890",
                           "9.2500000000",
                           "48.0000000001",
                           "3500000.123456789",
                           "1234567890123456789012345678901234567890123456789012345678901234567890.5"};
    // Decimals of every length around the short form's limit of 15 digits.
    std::mt19937 random(64);
    std::vector<std::string> decimals;
    for (int i = 0; i < 4000; ++i) {
        std::string d = random() % 4 == 0 ? "-" : "";
        const int before = 1 + int(random() % 9);
        const int after = int(random() % 12);
        for (int k = 0; k < before; ++k) d += char('0' + random() % 10);
        if (after > 0) d += '.';
        for (int k = 0; k < after; ++k) d += char('0' + random() % 10);
        decimals.push_back(d);
    }
    std::vector<const char*> all(std::begin(texts), std::end(texts));
    for (const std::string& d : decimals) all.push_back(d.c_str());
    for (const char* t : all) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        bool qtOk = false;
        bool ok = false;
        EXPECT_EQ(XmlTree::toInt(text, &ok), QStringView(text).toInt(&qtOk, 10));
        EXPECT_EQ(ok, qtOk);
        const double qt = QStringView(text).toDouble(&qtOk);
        const double ours = XmlTree::toDouble(text, &ok);
        EXPECT_EQ(ok, qtOk);
        if (qtOk) {
            EXPECT_EQ(std::memcmp(&ours, &qt, sizeof qt), 0) << ours << " " << qt;
        }
    }
}

namespace {

// What a read gave: its result and the tree written out as a DOM.
struct Outcome {
    XmlReadError error;
    QString text;
    qint64 line;
    std::string tree;
};

Outcome outcomeOf(const XmlTree& tree, const XmlReadResult& r) {
    Outcome o{r.error, r.text, r.line, {}};
    if (tree.root() != XmlTree::kNone) {
        QDomDocument doc;
        doc.appendChild(tree.toDom(tree.root(), doc));
        o.tree = saved(doc.documentElement());
    }
    return o;
}

void expectSameOutcome(const QByteArray& bytes, const XmlCaps& caps = {}) {
    XmlTree whole;
    const Outcome fromBytes = outcomeOf(whole, whole.read(bytes, caps));
    XmlTree streamed;
    const Outcome fromReader = outcomeOf(streamed, readTree(streamed, bytes, caps));
    EXPECT_EQ(fromBytes.error, fromReader.error);
    EXPECT_EQ(fromBytes.text, fromReader.text);
    EXPECT_EQ(fromBytes.line, fromReader.line);
    EXPECT_EQ(fromBytes.tree, fromReader.tree);
}

// Seeded mutations (characters replaced, inserted, removed) of a document.
void expectSameOutcomeOfMutations(const QByteArray& base, const char* alphabet, unsigned seed) {
    const size_t letters = std::strlen(alphabet);
    std::mt19937 random(seed);
    for (int i = 0; i < 1500; ++i) {
        QByteArray bytes = base;
        for (int k = 1 + int(random() % 3); k > 0; --k) {
            const qsizetype at = qsizetype(random() % quint32(bytes.size()));
            const char c = alphabet[random() % letters];
            switch (random() % 3) {
                case 0:
                    bytes[at] = c;
                    break;
                case 1:
                    bytes.insert(at, c);
                    break;
                default:
                    bytes.remove(at, 1);
                    break;
            }
        }
        SCOPED_TRACE(bytes.toStdString());
        expectSameOutcome(bytes);
    }
}

}  // namespace

// A document held whole loses the white space between its markup before
// the reader sees it: the tree, the errors and their lines stay those of
// the reader reading every byte.
TEST(XmlTree, WholeDocumentsReadAsTheReaderReadsEveryByte) {
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root>\n <a x=\"1\"/>\n <b>t</b>\n</Root>\n",
        "<Root>\r\n\t<a/>\r\n\t<b> </b>\r\n</Root>",
        // Markup ends inside values, comments, CDATA and instructions.
        "<Root a=\"x> <y\" b='> \"<'>\n <c/>\n</Root>",
        "<Root><!-- a> <b -->  <c/> <!-- d --> </Root>",
        "<Root><![CDATA[> <]]>  <c/><d><![CDATA[  ]]></d>  </Root>",
        "<Root><?pi a> <b?>  <c/></Root>",
        // Text beside white space, references, mixed content.
        "<Root>a <b/> c<d>&#32; </d><e> &lt; </e></Root>",
        // A document type, other encodings: read as they stand.
        "<!DOCTYPE Root>\n<Root>\n <a/>\n</Root>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Root>\n <a>Stra\xdf"
        "e</a>\n</Root>",
        "\xef\xbb\xbf<?xml version='1.0' encoding='UTF-8'?>\n<Root>\n <a>Straße</a>\n</Root>",
        // Refused: the text and the line are the reader's.
        " <?xml version=\"1.0\"?><Root/>",
        "<!-- c -->\n<?xml version=\"1.0\"?>\n<Root/>",
        "<Root>\n <a>\n <!-- open\n</Root>",
        "<Root>\n <a x=\"1>\n</Root>",
        "<Root>\n <a x=\"1\"y=\"2\"/>\n</Root>",
        "<Root>\n <a>\n </b>\n</Root>",
        "<Root/>\n <more/>",
        "<Root>\n <a/>\n",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        expectSameOutcome(QByteArray(document));
    }
    {
        SCOPED_TRACE("UTF-16");
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Root>\n <a/>\n</Root>");
        QByteArray bytes("\xff\xfe", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        expectSameOutcome(bytes);
    }
    for (const char* fixture : {"LCGeoObj/demo-2.0.vxt", "LCGeoObj/demo-cdata.vxt", "app/product_full.xml"}) {
        SCOPED_TRACE(fixture);
        expectSameOutcome(QByteArray::fromStdString(test::readFile(test::dataPath(fixture))));
    }
    // Caps refuse at the same element and line.
    XmlCaps small;
    small.maxDepth = 2;
    small.maxElements = 4;
    expectSameOutcome("<Root>\n <a>\n  <b/>\n </a>\n</Root>", small);
    expectSameOutcome("<Root>\n <a/>\n <a/>\n <a/>\n <a/>\n</Root>", small);

    // Seeded mutations of a document with every kind of markup.
    expectSameOutcomeOfMutations(
        "<?xml version=\"1.0\"?>\n<Root a=\"1\">\n <b x='>'>t</b>\n <!-- c -->\n <![CDATA[d]]>\n <?p q?>\n"
        " <e>&amp; <f/> </e>\n</Root>\n",
        "<>\"'!-?[]&;#/= \n\tax", 64);
}

// Documents of the form the program writes are read without the stream
// reader: what it refuses, and everything it reads otherwise, must come out
// as the reader has it.
TEST(XmlTree, PlainDocumentsReadAsTheReaderReadsThem) {
    const char* documents[] = {
        // Declarations.
        "<?xml version='1.0' standalone='yes'?><Root/>",
        "<?xml version = \"1.0\" encoding = 'UTF-8' ?><Root/>",
        "<?xml version='1.1'?><Root/>",
        "<?xml encoding='utf-8' version='1.0'?><Root/>",
        "<?xml version='1.0' standalone='maybe'?><Root/>",
        "<?xml version='1.0' version='1.0'?><Root/>",
        "<?xmlx?><Root/>",
        // Names, end tags, what lies outside the document element.
        "<Root><a.b-c_d/><_e/><B9/></Root>",
        "<Root><1a/></Root>",
        "<Root><-a/></Root>",
        "<Root xmlns=\"urn:x\"><a xmlns:p=\"urn:y\"/></Root>",
        "<Root></Root >",
        "<Root></Root\n>",
        "<Root></Roo>",
        "<Root></Roott>",
        "<Root/ >",
        "x<Root/>",
        "<Root/>x",
        "<Root/><Root/>",
        "<Root/><!-- after -->\n",
        // Attributes.
        "<Root a=\"1\" a=\"2\"/>",
        "<Root a=\"x\ty\nz\" b='&#9;&#10;&#13;'/>",
        "<Root a=\"x\r\ny\"/>",
        "<Root a='<'/>",
        "<Root a='>' b=\"'\" c='\"'/>",
        "<Root =\"1\"/>",
        "<Root a/>",
        "<Root a=1/>",
        "<Root a=\"1/>",
        // Texts: references, characters XML does not allow, UTF-8.
        "<Root>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;&#32;</Root>",
        "<Root><a>&#32;</a><b> &#x20; </b></Root>",
        "<Root>&#0;</Root>",
        "<Root>&#xFFFE;</Root>",
        "<Root>&#xD800;</Root>",
        "<Root>&#x110000;</Root>",
        "<Root>&#X41;</Root>",
        "<Root>&#x;</Root>",
        "<Root>&#12a;</Root>",
        "<Root>&amp</Root>",
        "<Root>&nbsp;</Root>",
        "<Root>x]]>y</Root>",
        "<Root>x]]y]>z</Root>",
        "<Root>\x01</Root>",
        "<Root>a\r\nb\rc</Root>",
        "<Root>Stra\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80</Root>",
        "<Root>\xff</Root>",
        "<Root>\xc0\xaf</Root>",
        "<Root>\xe0\x80\xaf</Root>",
        "<Root>\xed\xa0\x80</Root>",
        "<Root>\xef\xbf\xbe</Root>",
        "<Root>\xc3</Root>",
        // Comments and CDATA sections part texts.
        "<Root>x<!-- c -->y<!---->  <b/> <!-- d -->z</Root>",
        "<Root>x<!-- a--b -->y</Root>",
        "<Root>x<!-- a --->y</Root>",
        "<Root><!-- \xff --></Root>",
        "<Root><![CDATA[]]><a><![CDATA[ ]]></a>x<![CDATA[&amp; <\xc3\xa9]]>y</Root>",
        "<Root><![CDATA[\x01]]></Root>",
        "<![CDATA[x]]><Root/>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        expectSameOutcome(QByteArray(document));
    }
    // Caps, at their limits and past them.
    XmlCaps small;
    small.maxDepth = 2;
    small.maxElements = 3;
    for (const char* document : {"<Root><a/><b/></Root>", "<Root><a><b/></a></Root>", "<Root><a/><b/><c/></Root>"}) {
        SCOPED_TRACE(document);
        expectSameOutcome(QByteArray(document), small);
    }
    // Seeded mutations of a document as the program writes it.
    expectSameOutcomeOfMutations(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root a=\"1\" b='x&amp;y'>\n <b x='&#233;'>t&lt;\xc3\xa9</b>\n"
        " <!-- c -->\n <c><![CDATA[d]]></c>\n <e>&amp; <f/> </e>\n</Root>\n",
        "<>\"'!-[]&;#/= \n\tax\xc3\xa9\r", 76);
}
