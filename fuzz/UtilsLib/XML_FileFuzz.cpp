// The program's XML files (XML_File): loaded from a file, then every typed
// value read under every name the seeds use, at the top, in a nested element
// and in list entries of both list styles. The document held whole must read
// as the reader reads it byte by byte: the same result and the same tree.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/XML_File.h"
#include "UtilsLib/XmlTree.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QTime>

#include <stdexcept>

namespace {

// These must stay in step with the names in writeValues. Each of the 16 names goes through each of
// the 16 getters, so most reads meet a value written as another type.
const char* const valueNames[] = {"Str", "CData", "Int",  "Id",  "Bool", "Easting", "P2",   "P3",
                                  "P4",  "Box",   "Box3", "Col", "Date", "Time",    "When", "File"};

// The index shifts some of the values, so that the sets written into one file differ from each
// other.
void writeValues(XML_File v, int i) {
    v.writeString("Str", QString::fromUtf8("Grüße <a & \"b\"> 'c' ]]> \u20ac"));
    // The sequence "]]>" ends a CDATA section, so it cannot stand unchanged inside a single one.
    v.writeCData("CData", QStringLiteral("x]]>y %1").arg(i));
    v.writeInt("Int", -123456 + i);
    // For the small indexes used here the value is near 2^64 and does not fit a signed 64-bit
    // integer, which is what readInt64 then has to cope with.
    v.writeUInt64("Id", 0xFFFFFFFFFFFFFFFFull - uint64_t(i));
    v.writeBool("Bool", i % 2 == 0);
    v.writeDouble("Easting", 32512345.6789 + i);
    v.writeP2D("P2", P2D(-1.25, 5512345.125));
    v.writeP3D("P3", P3D(1.5, -2.5, 1000.125));
    v.writeP4D("P4", P4D(1, 2, 3, -4.75));
    v.writeBBox2D("Box", BBox2D(P2D(-1.5, 2), P2D(32512345.625, 4)));
    // The first corner is larger than the second in all three coordinates, so the corners arrive
    // out of order.
    v.writeBBox3D("Box3", BBox3D(P3D(4, 5, 6), P3D(1, -2, 3.5)));
    v.writeColor("Col", RGBAColor(0.12345f, 0.5f, 1.0f, 0.25f));
    v.writeDate("Date", QDate(2024, 2, 29));
    v.writeTime("Time", QTime(23, 59, 58, 999));
    // This is 1,000,000,000 seconds after the start of 1970 in UTC, plus 5 ms.
    v.writeDateTime("When", QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40, 5), Qt::UTC));
    v.writeString("File", QStringLiteral("karten/blatt %1.tif").arg(i));
}

void readValues(XML_File v) {
    if (!v.isValid()) return;
    for (const char* n : valueNames) {
        const QString name = QString::fromLatin1(n);
        v.readString(name, QString());
        v.readText(name, QString());
        v.readFileName(name, QString());
        v.readInt(name, 0);
        v.readInt64(name, 0);
        v.readBool(name, false);
        v.readDouble(name, 0.0);
        v.readP2D(name, P2D());
        v.readP3D(name, P3D());
        v.readP4D(name, P4D());
        v.readBBox2D(name, BBox2D());
        v.readBBox3D(name, BBox3D());
        v.readColor(name, RGBAColor(0, 0, 0, 0));
        v.readDate(name, QDate());
        v.readTime(name, QTime());
        v.readDateTime(name, QDateTime());
    }
    // The text is dropped, since values that do not fit a getter are expected here.
    v.takeErrorText();
}

// A tree without a root gives an empty string, so two reads that both produced nothing compare as
// equal.
QString treeText(const XmlTree& tree) {
    if (tree.root() == XmlTree::kNone) return QString();
    QDomDocument doc;
    doc.appendChild(tree.toDom(tree.root(), doc));
    return doc.toString(1);
}

// Both reads get the same default caps, otherwise they could stop at different places. Error,
// text, line and tree are compared even after a failed read, so both must also leave the same
// partial tree.
void checkWholeReadsAsStreamed(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    XmlTree whole;
    const XmlReadResult a = whole.read(bytes, XmlCaps{});
    XmlTree streamed;
    CappedXmlReader reader(bytes, XmlCaps{});
    const XmlReadResult b = streamed.read(reader);
    if (a.error != b.error || a.text != b.text || a.line != b.line || treeText(whole) != treeText(streamed))
        __builtin_trap();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    for (int indexed = 0; indexed < 2; ++indexed) {
        const std::string name = indexed ? "indexed_lists.xml" : "numbered_lists.xml";
        const std::string path = seeds.scratch(name);
        XML_File root;
        root.setIndexedLists(indexed != 0);
        if (!root.openForSave(QString::fromStdString(path), QStringLiteral("1.9")))
            throw std::runtime_error("cannot open the seed XML file");
        writeValues(root.addElement("Values"), 0);
        XML_File list = root.addElement("Objects");
        list.writeInt("count", 3);
        for (int i = 0; i < 3; ++i) writeValues(list.addListElement("Object", i), i + 1);
        // The file is added only after a successful close, so a half-written document never
        // becomes a seed.
        if (!root.close()) throw std::runtime_error("cannot write the seed XML file");
        seeds.addFile(name, path);
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    // This comes before the load so that documents openForLoad refuses are compared too.
    checkWholeReadsAsStreamed(data, size);
    const std::string path = fuzz::writeInput("input.xml", data, size);
    XML_File root;
    // The parity of the size picks the list style, which reaches both without using up an input
    // byte.
    root.setIndexedLists(size % 2 == 0);
    if (!root.openForLoad(QString::fromStdString(path), QStringLiteral("Glidora"))) return;
    readValues(root.getElement("Values"));
    XML_File list = root.getElement("Objects", true);
    if (list.isValid()) {
        const int count = list.readInt("count", 0);
        // The bound is fixed because count comes from the input and may be anything. With the
        // three entries of a seed, indexes 3 to 7 ask for missing ones, and readValues returns at
        // once for an invalid element.
        for (int i = 0; i < 8; ++i) readValues(list.getListElement("Object", i));
        // The untrusted count itself serves as an index: 3 in a seed is one past the last entry,
        // and a changed file can make it negative or huge.
        list.getListElement("Object", count);
    }
    root.close();
}
