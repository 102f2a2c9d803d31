/*
 * Builds a compact node tree from a streamed XML document and answers DOM-like queries on it. The
 * read loop passes its tokens to a builder, which moves one current node down on start tags and
 * back up on end tags; inside a Trackpoint it adds no nodes but gathers text by depth and fills
 * one sample. Nodes refer to each other by index into one vector, so its growth breaks no link.
 * Element handles hold just a tree pointer and an index, so the tree must outlive them.
 */
#include "LCGeoObj/ImportExport/TcxTree.h"

#include <QIODevice>

#include <cmath>
#include <limits>

#include "LCGeoObj/ImportExport/TCXFormat.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// True for an empty text as well.
bool onlyBlanks(const QString& text) {
    for (QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

// A finite number as QString::toDouble reads it; NaN otherwise.
double finiteOrNaN(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : kNaN;
}

// A longitude: NaN when unreadable (it counts as 0), infinity when the
// text is a number that is not finite ("inf", "nan", "1e400").
double longitudeOf(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && std::isfinite(v)) return v;
    if ((ok && !std::isfinite(v)) || (!ok && v != 0.0)) return std::numeric_limits<double>::infinity();
    return kNaN;
}

// Works in two modes. Outside a track point current_ is the innermost open element; inside one
// current_ stays on the Trackpoint and pointDepth_ counts the elements open below it.
class Builder : public XmlSaxHandler {
public:
    Builder(TcxTree& tree, const QString& version2Namespace) : tree_(tree), v2_(version2Namespace) {}

    // Namespace declarations count as attributes ("xmlns", "xmlns:p"), as
    // in a DOM built without namespace processing.
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes,
                      const QXmlStreamNamespaceDeclarations& declarations) {
        // Nothing inside a track point keeps attributes, so the merged list is built only outside
        // one.
        if (inPoint_ || !declarations.isEmpty()) {
            if (inPoint_) return startElement(name, attributes);
            QXmlStreamAttributes all;
            for (const QXmlStreamNamespaceDeclaration& d : declarations)
                all.append(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                : QStringLiteral("xmlns:") + d.prefix().toString(),
                           d.namespaceUri().toString());
            all += attributes;
            return startElement(name, all);
        }
        return startElement(name, attributes);
    }

    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override {
        if (inPoint_) {
            ++pointDepth_;
            if (pointDepth_ == 1) {
                child_ = name;
                childText_.clear();
                captured_.clear();
                capturedLon_.clear();
                latSeen_ = lonSeen_ = valueSeen_ = false;
            } else if (pointDepth_ == 2) {
                capture_ = kNone;
                // Only the first element of each kind directly below the child is captured. A
                // second LatitudeDegrees leaves capture_ at kNone, so its text reaches childText_
                // alone.
                if (child_ == u"Position" && name == u"LatitudeDegrees" && !latSeen_) {
                    latSeen_ = true;
                    capture_ = kLat;
                } else if (child_ == u"Position" && name == u"LongitudeDegrees" && !lonSeen_) {
                    lonSeen_ = true;
                    capture_ = kLon;
                } else if (child_ == u"HeartRateBpm" && name == u"Value" && !valueSeen_) {
                    valueSeen_ = true;
                    capture_ = kLat;  // the Value text goes where a latitude would
                }
            }
            return true;
        }
        const int index = static_cast<int>(tree_.nodes.size());
        TcxNode node;
        node.tag = intern(name);
        node.parent = current_;
        for (const QXmlStreamAttribute& a : attributes)
            node.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
        // No open element means this is the root. Its xmlns settles version2 before any track
        // point closes, which takeChild() relies on when it reads a heart rate.
        if (current_ < 0) {
            tree_.root = index;
            for (const auto& [key, value] : node.attributes)
                if (key == u"xmlns") tree_.version2 = value == v2_;
        } else {
            // This reference points into nodes, so the link must be made before the push_back
            // below, which may move the whole vector. The index taken above is the place the node
            // then gets.
            std::vector<int>& siblings = tree_.nodes[static_cast<std::size_t>(current_)].children;
            node.slot = static_cast<int>(siblings.size());
            siblings.push_back(index);
        }
        if (name == u"Trackpoint") {
            node.sample = static_cast<int>(tree_.samples.size());
            tree_.samples.emplace_back();
            inPoint_ = true;
            pointDepth_ = 0;
        }
        tree_.nodes.push_back(std::move(node));
        current_ = index;
        return true;
    }

    bool endElement(const QString&) override {
        // For a Position holding a LatitudeDegrees the depth runs 0, 1, 2 and back: the end at 2
        // stops the capture, the end at 1 stores the child. An end at depth 0 closes the
        // Trackpoint itself and falls through to the step up to its parent.
        if (inPoint_ && pointDepth_ > 0) {
            if (pointDepth_ == 2) capture_ = kNone;
            if (pointDepth_ == 1) takeChild();
            --pointDepth_;
            return true;
        }
        inPoint_ = false;
        if (current_ >= 0) current_ = tree_.nodes[static_cast<std::size_t>(current_)].parent;
        return true;
    }

    bool characters(const QString& text) override {
        if (onlyBlanks(text)) return true;
        if (!inPoint_) {
            // Appends, because child elements can split an element's text into several runs.
            if (current_ >= 0) tree_.nodes[static_cast<std::size_t>(current_)].text += text;
            return true;
        }
        // Text directly in the Trackpoint, at depth 0, belongs to no child and is dropped. Text
        // nested deeper than 2 still goes to the active capture.
        if (pointDepth_ >= 1) childText_ += text;
        if (pointDepth_ >= 2 && capture_ == kLat) captured_ += text;
        if (pointDepth_ >= 2 && capture_ == kLon) capturedLon_ += text;
        return true;
    }

private:
    enum Capture { kNone, kLat, kLon };

    // A direct child of the track point has closed: its value replaces the
    // one an earlier child of the same name gave.
    void takeChild() {
        // The last sample is the open point's: a Trackpoint nested in another counts as an
        // ordinary child and adds no sample.
        TcxSample& s = tree_.samples.back();
        if (child_ == u"Time") {
            s.time = TCXFormat::parseTime(childText_);
            s.has |= TcxSample::kTime;
        } else if (child_ == u"Position") {
            // A Position without a latitude leaves captured_ empty, which reads as NaN, yet
            // kPosition is still set. Readers must check the values and not just the flag.
            s.lat = finiteOrNaN(captured_);
            s.lon = longitudeOf(capturedLon_);
            s.has |= TcxSample::kPosition;
        } else if (child_ == u"AltitudeMeters") {
            s.height = finiteOrNaN(childText_);
            s.has |= TcxSample::kHeight;
        } else if (child_ == u"HeartRateBpm") {
            // With version 2 only the first Value counts, otherwise all text below the element
            // does. A text such as "72.5" is no integer and gives 0 with pulseOk false.
            s.pulse = (tree_.version2 ? captured_ : childText_).toInt(&s.pulseOk, 10);
            s.has |= TcxSample::kPulse;
        } else if (child_ == u"Cadence") {
            s.cadence = childText_.toInt(&s.cadenceOk, 10);
            s.has |= TcxSample::kCadence;
        }
    }

    // Tag names share one copy each.
    QString intern(const QString& name) {
        // QString shares its data on copying, so returning the stored key lets all nodes of one
        // tag use the same characters.
        const auto it = tags_.constFind(name);
        if (it != tags_.constEnd()) return *it;
        tags_.insert(name, name);
        return name;
    }

    TcxTree& tree_;
    QString v2_;
    QHash<QString, QString> tags_;
    // The index of the open node; -1 before the root opens and after it closes.
    int current_ = -1;
    bool inPoint_ = false;
    int pointDepth_ = 0;  // elements open inside the track point
    QString child_;       // the direct child being read
    QString childText_;   // all text below it
    QString captured_;    // the first LatitudeDegrees (or the first Value) below it
    QString capturedLon_;
    Capture capture_ = kNone;
    bool latSeen_ = false, lonSeen_ = false, valueSeen_ = false;
};

}  // namespace

// Appends to the vectors and never resets version2, so it needs a fresh tree.
XmlReadResult TcxTree::read(QIODevice& device, const XmlCaps& caps, const QString& version2Namespace) {
    Builder builder(*this, version2Namespace);
    CappedXmlReader reader(&device, caps, false);
    QXmlStreamReader& s = reader.stream();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                builder.startElement(s.qualifiedName().toString(), s.attributes(), s.namespaceDeclarations());
                break;
            case QXmlStreamReader::EndElement:
                builder.endElement(QString());
                break;
            case QXmlStreamReader::Characters:
                builder.characters(s.text().toString());
                break;
            default:
                break;
        }
    }
    // Nodes added before an error stay in the tree, so the result must be checked before the tree
    // is used.
    return reader.result();
}

// ------------------------------------------------------------------ handle

QString TcxElement::tagName() const { return isNull() ? QString() : node().tag; }

QString TcxElement::attribute(const QString& name) const {
    if (isNull()) return QString();
    for (const auto& [key, value] : node().attributes)
        if (key == name) return value;
    return QString();
}

// An element's own runs are joined before any child's text: "a", a child holding "c", then "d"
// give "adc", not "acd". A Trackpoint yields only an empty text, as its children's text goes to
// the sample.
QString TcxElement::text() const {
    if (isNull()) return QString();
    QString out;
    // Depth first with a stack of its own: no nesting reaches the call stack.
    std::vector<int> pending{index_};
    while (!pending.empty()) {
        const TcxNode& n = tree_->nodes[static_cast<std::size_t>(pending.back())];
        pending.pop_back();
        out += n.text;
        // Pushed in reverse so that the first child is popped first, which keeps document order.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) pending.push_back(*it);
    }
    return out;
}

// A null name matches any child.
TcxElement TcxElement::firstChildElement(const QString& name) const {
    if (isNull()) return {};
    for (int c : node().children)
        if (name.isNull() || tree_->nodes[static_cast<std::size_t>(c)].tag == name) return {tree_, c};
    return {};
}

// The stored slot gives the starting place directly, without a search for this node among its
// siblings. The root has no parent and so no siblings.
TcxElement TcxElement::nextSiblingElement(const QString& name) const {
    if (isNull() || node().parent < 0) return {};
    const std::vector<int>& siblings = tree_->nodes[static_cast<std::size_t>(node().parent)].children;
    for (std::size_t k = static_cast<std::size_t>(node().slot) + 1; k < siblings.size(); ++k)
        if (name.isNull() || tree_->nodes[static_cast<std::size_t>(siblings[k])].tag == name)
            return {tree_, siblings[k]};
    return {};
}

// The root's parent index is -1, which makes the returned handle null.
TcxElement TcxElement::parentElement() const {
    if (isNull()) return {};
    return {tree_, node().parent};
}

// The element itself is not tested, and matches nested in other matches are listed too. Elements
// inside a Trackpoint are not nodes, so a search for "Time" never finds those of track points.
std::vector<TcxElement> TcxElement::elementsByTagName(const QString& name) const {
    std::vector<TcxElement> out;
    if (isNull()) return out;
    std::vector<int> pending(node().children.rbegin(), node().children.rend());
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const TcxNode& n = tree_->nodes[static_cast<std::size_t>(i)];
        if (n.tag == name) out.emplace_back(tree_, i);
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) pending.push_back(*it);
    }
    return out;
}

// The pointer leads into the tree's sample vector and is valid only while that vector neither
// grows nor goes away.
const TcxSample* TcxElement::sample() const {
    if (isNull() || node().sample < 0) return nullptr;
    return &tree_->samples[static_cast<std::size_t>(node().sample)];
}
