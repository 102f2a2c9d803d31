#pragma once
// The element tree of a TCX document, read piece by piece from the file:
// every element outside the track points becomes a node (tag, attributes,
// its own text), and each Trackpoint becomes one node holding a compact
// sample of the values its children gave instead of their elements. A
// document of a million track points so takes a fraction of its file size,
// where a DOM takes many times it.
//
// TcxElement is a handle on one node with the few DOM-like calls the reading
// steps use. Texts follow the DOM's rules: text runs of blanks only are not
// kept, and text() is the element's own text followed by its descendants'.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "UtilsLib/CappedXmlReader.h"

class QIODevice;

// What one Trackpoint's direct children gave.
struct TcxSample {
    enum Field : std::uint8_t { kTime = 1, kPosition = 2, kHeight = 4, kPulse = 8, kCadence = 16 };
    std::uint8_t has = 0;  // the fields whose child the track point has
    QDateTime time;        // as parsed (invalid when the text does not parse)
    double lat = 0.0;      // NaN: not a finite number
    double lon = 0.0;      // NaN: unreadable; infinite: a number that is not finite
    double height = 0.0;   // NaN: not a finite number
    int pulse = 0;
    int cadence = 0;
    bool pulseOk = false;
    bool cadenceOk = false;
};

struct TcxNode {
    QString tag;
    int parent = -1;
    std::vector<int> children;
    QString text;  // own text runs (not the children's)
    std::vector<std::pair<QString, QString>> attributes;
    int sample = -1;  // a Trackpoint's sample
    int slot = -1;    // its place among its parent's children
};

struct TcxTree {
    std::vector<TcxNode> nodes;
    std::vector<TcxSample> samples;
    int root = -1;
    bool version2 = false;  // the root's xmlns is the version 2 namespace

    // Reads the device piece by piece; `version2Namespace` tells how a
    // heart rate is read (the Value child, or the element's own text).
    XmlReadResult read(QIODevice& device, const XmlCaps& caps, const QString& version2Namespace);
};

class TcxElement {
public:
    TcxElement() = default;
    TcxElement(const TcxTree* tree, int index) : tree_(tree), index_(index) {}

    bool isNull() const { return !tree_ || index_ < 0; }
    QString tagName() const;
    QString attribute(const QString& name) const;
    QString text() const;
    // The first child (of that name, when given); null when none.
    TcxElement firstChildElement(const QString& name = QString()) const;
    TcxElement nextSiblingElement(const QString& name = QString()) const;
    TcxElement parentElement() const;
    // Every element of that name below this one, in document order.
    std::vector<TcxElement> elementsByTagName(const QString& name) const;
    // A Trackpoint's sample; null for other elements.
    const TcxSample* sample() const;

private:
    const TcxNode& node() const { return tree_->nodes[static_cast<std::size_t>(index_)]; }
    const TcxTree* tree_ = nullptr;
    int index_ = -1;
};
