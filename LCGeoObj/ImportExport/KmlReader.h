#pragma once
// The reading side of KMLFormat: a SAX handler copies the element tree of a
// document into a node store, reading the file piece by piece; each
// placemark is built into text points and lines as soon as its end tag is
// read, and its elements are dropped then, so a document of a hundred
// thousand placemarks is never held whole. A placemark inside another one is
// built with it (that is, not at all: only the outer one's own geometry
// counts). The build pass keeps its own work stack, so no depth of nesting
// reaches the call stack. Text is kept as Unicode.

#include "UtilsLib/CappedXmlReader.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class GeoObjectManager;
class LCGeoObject;
class KmlFormatBase;

struct KmlNode {
    std::unique_ptr<KmlFormatBase> element;
    int parent = -1;
    std::vector<int> children;
};

// Style ids to the node index of their Style element, for one document.
using KmlStyleIndex = QHash<QString, int>;

struct KmlNodeStore {
    std::vector<KmlNode> nodes;
    int root = -1;
    KmlStyleIndex styles;

    KmlFormatBase* element(int index) const { return nodes[static_cast<std::size_t>(index)].element.get(); }
    // The first child element with exactly this name; -1 when none.
    int firstChild(int index, const QString& name) const;
    int lastChild(int index, const QString& name) const;
    // The text of that first child; empty when there is none.
    QString childText(int index, const QString& name) const;
};

// What the build pass works with: where the objects go, the folder being
// built, and its work stack.
struct KmlBuildContext {
    // Objects made, in document order; the format adds them to the project
    // once the whole import succeeded (and deletes them otherwise).
    std::vector<LCGeoObject*> created;
    // The node of the Folder or Document being built (-1 at the top).
    int currentFolder = -1;

    struct Work {
        int node = -1;         // the node to build, or
        bool restore = false;  // make `folder` the current folder again
        int folder = -1;
    };
    std::vector<Work> stack;
    void schedule(int node) { stack.push_back({node, false, -1}); }
    void scheduleRestore(int folder) { stack.push_back({-1, true, folder}); }
    void scheduleChildren(const KmlNodeStore& store, int node);
};

class KmlFormatBase {
public:
    virtual ~KmlFormatBase() = default;

    // Makes objects for the node; the base schedules its children in order.
    virtual bool build(const KmlNodeStore& store, int node, KmlBuildContext& ctx);
    // Called when the element's end tag has been read.
    virtual bool elementClosed(KmlNodeStore& store, int node);
    // The first coordinate triple of the element; false for elements without.
    virtual bool pointCoordinates(const KmlNodeStore& store, int node, double& x, double& y, double& z,
                                  bool* hasZ = nullptr) const;

    QString name;                           // qualified name as written
    QString text;                           // own character data, CDATA included, children's excluded
    std::map<QString, QString> attributes;  // local name -> value
};

class KmlFormatGeometry : public KmlFormatBase {
public:
    bool pointCoordinates(const KmlNodeStore& store, int node, double& x, double& y, double& z,
                          bool* hasZ = nullptr) const override;
};

class KmlFormatStyle : public KmlFormatBase {
public:
    bool elementClosed(KmlNodeStore& store, int node) override;
};

class KmlFormatContainer : public KmlFormatBase {
public:
    bool build(const KmlNodeStore& store, int node, KmlBuildContext& ctx) override;
};

class KmlFormatPlacemark : public KmlFormatBase {
public:
    bool build(const KmlNodeStore& store, int node, KmlBuildContext& ctx) override;

private:
    // One geometry node of the placemark (the geometry itself or a part of
    // a MultiGeometry) with the placemark's name and visibility.
    void buildGeometry(const KmlNodeStore& store, int geometry, const QString& name, bool visible,
                       const QDateTime& when, KmlBuildContext& ctx) const;
};

// Element name -> maker of its element object; other names get a plain
// KmlFormatBase.
class KmlElementFactories {
public:
    static std::unique_ptr<KmlFormatBase> create(const QString& name);
};

// Splits coordinate texts: a token is a run of characters of the set, every
// other character separates. Numbers use "0123456789+-Ee."; tuples add ",".
class KmlTokenizer {
public:
    static QStringList tuples(const QString& text);
    // The numbers of a tuple or a point's text: false unless at least two
    // numbers are there and the first two (and the third, when present)
    // read whole as finite numbers. z is 0 without a third number.
    static bool numbers(const QString& text, double& x, double& y, double& z, bool* hasZ = nullptr);
};

// Fills a node store from the SAX driver and builds every placemark that is
// not inside another one into `built` when it closes, then drops its nodes.
// A document whose root is not a `kml` element (a prefix allowed) builds
// nothing (wrongRoot() tells).
class KmlFormatQtXmlHandler : public XmlSaxHandler {
public:
    KmlFormatQtXmlHandler(KmlNodeStore& store, KmlBuildContext& built) : store_(store), built_(built) {}
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override;
    bool endElement(const QString& name) override;
    bool characters(const QString& text) override;
    bool wrongRoot() const { return wrongRoot_; }

private:
    KmlNodeStore& store_;
    KmlBuildContext& built_;
    int current_ = -1;
    int openPlacemarks_ = 0;
    bool wrongRoot_ = false;
};

// Runs the build pass over a parsed store: every placemark below the root,
// in document order.
void buildKmlObjects(const KmlNodeStore& store, KmlBuildContext& ctx);
