// Capped XML reading: caps, refused entities, malformed input and the SAX
// driver's order of calls; file names from outside texts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "tests/support/TestData.h"

namespace {

// Records the calls as one text: "<a x=1>" "text" "</a>".
class Recorder : public XmlSaxHandler {
public:
    QString log;
    int stopAt = -1;  // refuse the n-th start element
    // Counted from 0 and raised on each call, refused or not, so stopAt = 1 refuses the second
    // start tag. The default -1 never matches.
    int starts = 0;
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override {
        // The refusal comes before anything is logged, so a refused element leaves no trace in the
        // log.
        if (starts++ == stopAt) return false;
        log += QStringLiteral("<") + name;
        for (const auto& a : attributes)
            log += QStringLiteral(" ") + a.qualifiedName().toString() + QStringLiteral("=") +
                   a.value().toString();
        log += u'>';
        return true;
    }
    bool endElement(const QString& name) override {
        log += QStringLiteral("</") + name + u'>';
        return true;
    }
    bool characters(const QString& text) override {
        // Runs of white space alone are dropped, but other text is logged untrimmed. Each call
        // gets its own pair of quotes, so the log also shows how the driver split the text into
        // calls.
        if (!text.trimmed().isEmpty()) log += QStringLiteral("\"") + text + QStringLiteral("\"");
        return true;
    }
    QString errorString() const override { return QStringLiteral("refused"); }
};

// Builds depth elements inside one another, so the innermost sits at level depth: nested(2) gives
// <a><a></a></a> after the declaration. With 0 there is no root element at all.
QByteArray nested(int depth) {
    QByteArray s = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// Nine entities, each made of ten references to the one before. Fully expanded, &lol9; would be
// 10^9 copies of "lol", about 3 GB of text from a document of under a kilobyte.
QByteArray billionLaughs() {
    QByteArray s = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        s += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        // For i = 1 the number is left out, so lol1 refers to the plain &lol; and the chain has
        // its base.
        for (int k = 0; k < 10; ++k) s += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";";
        s += "\">\n";
    }
    s += "]>\n<gpx>&lol9;</gpx>\n";
    return s;
}

TEST(CappedXmlReader, SaxDriverReportsElementsAttributesAndText) {
    Recorder h;
    const XmlReadResult r =
        runXmlSax(QByteArray("<?xml version=\"1.0\"?><gpx version=\"1.1\"><wpt lat=\"1\">"
                             "<name>A &amp; <![CDATA[B]]></name><x:hr>7</x:hr></wpt></gpx>"),
                  h);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    // &amp; is resolved within its run of text, while the CDATA section arrives as a call of its
    // own, hence the two quoted pieces in name. Without namespace processing x:hr keeps its prefix
    // and needs no declaration.
    EXPECT_EQ(h.log, QStringLiteral("<gpx version=1.1><wpt lat=1><name>\"A & \"\"B\"</name><x:hr>\"7\"</x:hr>"
                                    "</wpt></gpx>"));
    EXPECT_EQ(XmlSaxHandler::localName(u"x:hr"), u"hr");
}

// Records the namespace of every start tag.
class NamespaceRecorder : public Recorder {
public:
    // Does not call the base method, so starts and stopAt have no effect in this recorder.
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override {
        log += name + QStringLiteral("=") + namespaceUri() + QStringLiteral(";");
        (void)attributes;
        return true;
    }
    // End tags are kept out of the log, which leaves one "name=uri;" entry for each start tag.
    bool endElement(const QString&) override { return true; }
};

TEST(CappedXmlReader, NamespacesAreResolvedWhenAsked) {
    // Covers three ways to get a namespace: the default one on gpx, a prefix declared on the
    // parent, and a default redeclared on the element itself.
    const QByteArray doc = "<gpx xmlns=\"urn:a\" xmlns:t=\"urn:t\"><t:hr/><hr xmlns=\"urn:b\"/></gpx>";
    NamespaceRecorder h;
    ASSERT_TRUE(runXmlSax(doc, h, XmlCaps{}, true).ok());
    EXPECT_EQ(h.log, QStringLiteral("gpx=urn:a;t:hr=urn:t;hr=urn:b;"));
    NamespaceRecorder plain;
    ASSERT_TRUE(runXmlSax(doc, plain).ok());
    EXPECT_EQ(plain.log, QStringLiteral("gpx=;t:hr=;hr=;"));
    // An undeclared prefix is an error only with namespace processing.
    NamespaceRecorder strict;
    EXPECT_EQ(runXmlSax(QByteArray("<x:a/>"), strict, XmlCaps{}, true).error, XmlReadError::Malformed);
    EXPECT_TRUE(runXmlSax(QByteArray("<x:a/>"), strict).ok());
}

TEST(CappedXmlReader, LegalTextDropsWhatXmlForbids) {
    // The surrogates are the delicate part: 0xD800 has no low half after it and 0xDC00 follows a
    // pair that is already complete, so both must go. The emoji, itself two UTF-16 units, must
    // survive between them.
    const QString in = QStringLiteral("a\tb\nc\rd") + QChar(0x01) + QChar(0x1f) + QChar(0xfffe) +
                       QChar(0xd800) + QStringLiteral("e") + QString::fromUcs4(U"\U0001F600") +
                       QChar(0xdc00) + QStringLiteral("ä");
    EXPECT_EQ(xmlLegalText(in),
              QStringLiteral("a\tb\nc\rde") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("ä"));
}

TEST(CappedXmlReader, HostileAndBrokenDocumentsFailWithTheirCode) {
    XmlCaps small;
    small.maxBytes = 1000;
    small.maxElements = 50;
    // 61 elements with the root but only 247 bytes, so under the small caps the element count is
    // exceeded and not the size.
    const QByteArray many = "<r>" + QByteArray("<e/>").repeated(60) + "</r>";
    const struct {
        const char* what;
        QByteArray data;
        XmlCaps caps;
        XmlReadError error;
    } cases[] = {
        {"20000 deep", nested(20000), XmlCaps{}, XmlReadError::TooDeep},
        {"257 deep", nested(257), XmlCaps{}, XmlReadError::TooDeep},
        {"billion laughs", billionLaughs(), XmlCaps{}, XmlReadError::EntityRefused},
        {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", XmlCaps{},
         XmlReadError::EntityRefused},
        {"undeclared entity", "<r>&x;</r>", XmlCaps{}, XmlReadError::Malformed},
        {"truncated", "<gpx><wpt lat=\"1\"><name>a</na", XmlCaps{}, XmlReadError::Malformed},
        {"unclosed root", "<gpx><wpt/>", XmlCaps{}, XmlReadError::Malformed},
        {"empty", "", XmlCaps{}, XmlReadError::Malformed},
        {"only a declaration", "<?xml version=\"1.0\"?>", XmlCaps{}, XmlReadError::Malformed},
        {"two roots", "<a/><b/>", XmlCaps{}, XmlReadError::Malformed},
        {"oversize", "<r>" + QByteArray(2000, 'x') + "</r>", small, XmlReadError::TooLarge},
        {"too many elements", many, small, XmlReadError::TooManyElements},
    };
    for (const auto& c : cases) {
        Recorder h;
        const XmlReadResult r = runXmlSax(c.data, h, c.caps);
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.text.toStdString();
        // A fresh document for each case, so the check below shows that a failed read leaves no
        // partial tree behind.
        QDomDocument doc;
        EXPECT_EQ(readCappedDom(c.data, doc, c.caps).error, c.error) << c.what;
        EXPECT_TRUE(doc.documentElement().isNull()) << c.what;
    }
    // The depth cap is inclusive.
    Recorder h;
    // Together with the 257 case above this pins the limit from both sides.
    EXPECT_TRUE(runXmlSax(nested(256), h).ok());
}

TEST(CappedXmlReader, HandlerRefusalStopsTheReading) {
    Recorder h;
    // The root is number 0 and b is number 1. After the refusal neither c nor the end tag of a may
    // reach the log, and the result's text comes from the handler's errorString().
    h.stopAt = 1;
    const XmlReadResult r = runXmlSax(QByteArray("<a><b/><c/></a>"), h);
    EXPECT_EQ(r.error, XmlReadError::Aborted);
    EXPECT_EQ(r.text, QStringLiteral("refused"));
    EXPECT_EQ(h.log, QStringLiteral("<a>"));
}

TEST(CappedXmlReader, FilesAreReadUpToTheCap) {
    test::TempDir dir;
    test::writeFile(dir.file("a.xml"), "<a>x</a>");
    QByteArray out;
    // The file is exactly 8 bytes long: a cap of 8 accepts it, 7 does not.
    EXPECT_TRUE(readCappedBytes(QString::fromStdString(dir.file("a.xml")), 8, out).ok());
    EXPECT_EQ(out, QByteArray("<a>x</a>"));
    EXPECT_EQ(readCappedBytes(QString::fromStdString(dir.file("a.xml")), 7, out).error,
              XmlReadError::TooLarge);
    // out still held the bytes of the successful read, so a failure has to clear it.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(readCappedBytes(QString::fromStdString(dir.file("missing.xml")), 7, out).error,
              XmlReadError::OpenFailed);
    // A sequential device without a known size stops at the cap too.
    QByteArray big(5000, 'x');
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(readCappedBytes(buffer, 4999, out).error, XmlReadError::TooLarge);
    // The root is never closed here: the name is found past the declaration and the comment
    // without the document being complete.
    EXPECT_EQ(xmlRootName("<?xml version=\"1.0\"?><!-- c --><gpx><x/>"), QStringLiteral("gpx"));
}

TEST(FileNameSanitiser, KeepsAllowedCharactersAndReplacesTheRest) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tour: a/b <c>", "Tour_ a_b _c_"},
        {"  Größe (1) [x] {y} @#~'$!-_.  ", "Größe (1) [x] {y} @#~'$!-_."},
        {"a\t\n b", "a__ b"},
        {"a   b", "a b"},
        {"", "_"},
        {"   ", "_"},
        {".", "_"},
        {"..", "__"},
        {"..\\..\\x", ".._.._x"},
        {"é€", "__"},
    };
    // Runs of spaces shrink to one and outer spaces go, but a tab and a newline each become an
    // underscore. Dots survive inside a longer name, while "." and ".." are replaced entirely. A
    // name with nothing left becomes "_".
    for (const auto& c : cases)
        EXPECT_EQ(sanitiseFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FileNameSanitiser, JoinStaysInsideTheFolder) {
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QDir().mkpath(folder + "/pics");
    test::writeFile(dir.file("outside.png"), "x");
    test::writeFile(dir.file("pics/a.png"), "x");
    // The link lies in pics under a plain name but leads out of it, so checking the name alone
    // would not catch it.
    QFile::link(folder + "/outside.png", folder + "/pics/link.png");
    const QString pics = folder + "/pics";
    EXPECT_EQ(joinInside(pics, "a.png"), pics + "/a.png");
    // The file need not exist yet, so the function also serves for names about to be written.
    EXPECT_EQ(joinInside(pics, "new.png"), pics + "/new.png");
    for (const char* bad : {"../outside.png", "..", ".", "", "sub/a.png", "..\\x", "/etc/passwd", "link.png"})
        EXPECT_TRUE(joinInside(pics, bad).isEmpty()) << bad;
    EXPECT_EQ(freeFileName(pics, "b.png"), QStringLiteral("b.png"));
    EXPECT_EQ(freeFileName(pics, "a.png"), QStringLiteral("a_1.png"));
    test::writeFile(dir.file("pics/a_1.png"), "x");
    // With a.png and a_1.png both taken, the number goes up until a name is free. The result is
    // the bare name, without the folder.
    EXPECT_EQ(freeFileName(pics, "a.png"), QStringLiteral("a_2.png"));
    EXPECT_TRUE(freeFileName(pics, "../a.png").isEmpty());
}

}  // namespace
