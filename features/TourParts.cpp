// The longest parts of a marked route: the joined segments are split into
// connected parts, and through every part long enough the longest chain of
// segments that uses no segment twice is searched depth first.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stack>

#include "features/TourMarker.h"

namespace {

constexpr double kMinPartLength = 100.0;

struct TMNode {
    std::vector<TMNode*> startNeighbours;
    std::vector<TMNode*> endNeighbours;
    double length = 0.0;
    double best = -1.0;
    std::shared_ptr<TMShape> shape;
    size_t index = 0;  // position in its part
};

// Events are processed while the search runs; the dialog is asked at most
// every few milliseconds, so a long search stays fast and still stops soon
// after a cancel.
class EventPump {
public:
    explicit EventPump(QProgressDialog* dialog) : dialog_(dialog) { clock_.start(); }
    // Processes events now; whether the dialog was cancelled.
    bool cancelledNow() {
        QCoreApplication::processEvents();
        clock_.restart();
        return dialog_ && dialog_->wasCanceled();
    }
    bool cancelled() { return clock_.elapsed() >= 10 ? cancelledNow() : dialog_ && dialog_->wasCanceled(); }

private:
    QProgressDialog* dialog_;
    QElapsedTimer clock_;
};

struct TMPart;

// A chain under construction. The search extends one chain in place and
// takes the extension back after exploring it, so no step copies the chain;
// a copy is made only of a chain that is longer than every one before.
struct TMChain {
    std::int64_t frontId = 0;
    std::int64_t backId = 0;
    double length = 0.0;
    TMPart* part = nullptr;
    std::deque<TMNode*> nodes;
    std::vector<char> inChain;  // by node index: the complement of the nodes still outside

    // The longest chain from the node (the first of equal length found);
    // null when cancelled.
    static std::unique_ptr<TMChain> start(TMPart* part, TMNode* first, EventPump& pump, bool& cancelled);
    // Explores every extension of this chain depth first.
    void extend(EventPump& pump, bool& cancelled, std::unique_ptr<TMChain>& best);
    // Adds c at the end it fits; false (nothing changed) when c is in the
    // chain already or touches neither open end. *atFront tells where it went.
    bool extendedBy(TMNode* c, bool* atFront, std::int64_t* formerId);
    void retract(bool atFront, std::int64_t formerId);
    TMShape toShape() const;
};

struct TMPart {
    std::vector<std::unique_ptr<TMNode>> nodes;
    double length = 0.0;

    void addShape(const TMShape& copy) {
        auto n = std::make_unique<TMNode>();
        n->shape = std::make_shared<TMShape>(copy);
        n->index = nodes.size();
        length += n->shape->length();
        nodes.push_back(std::move(n));
    }
    void linkNodes();
    // The longest chain as a shape; empty when cancelled or when no chain.
    TMShape longestChain(EventPump& pump, QProgressDialog* dialog, bool& cancelled);
};

void TMPart::linkNodes() {
    // Most recently inserted first on a look-up.
    std::map<std::int64_t, std::vector<TMNode*>> byId;
    for (auto& n : nodes) {
        n->length = n->shape->length();
        if (n->shape->startId == n->shape->endId) continue;
        byId[n->shape->startId].insert(byId[n->shape->startId].begin(), n.get());
        byId[n->shape->endId].insert(byId[n->shape->endId].begin(), n.get());
    }
    auto others = [&](std::int64_t id, TMNode* self) {
        std::vector<TMNode*> out;
        const auto it = byId.find(id);
        if (it != byId.end())
            for (TMNode* n : it->second)
                if (n != self) out.push_back(n);
        return out;
    };
    for (auto& owned : nodes) {
        TMNode* q = owned.get();
        if (q->shape->startId == q->shape->endId) continue;
        q->startNeighbours = others(q->shape->startId, q);
        q->endNeighbours = others(q->shape->endId, q);
        // A second segment between the same two nodes: the shorter one may
        // be reached but never continued from.
        for (TMNode* d : q->startNeighbours) {
            if (std::find(q->endNeighbours.begin(), q->endNeighbours.end(), d) == q->endNeighbours.end())
                continue;
            if (q->length > d->length) {
                d->startNeighbours.clear();
                d->endNeighbours.clear();
            } else {
                q->startNeighbours.clear();
                q->endNeighbours.clear();
            }
            break;
        }
    }
}

std::unique_ptr<TMChain> TMChain::start(TMPart* part, TMNode* f, EventPump& pump, bool& cancelled) {
    TMChain c;
    c.part = part;
    c.nodes.push_back(f);
    c.frontId = f->shape->startId;
    c.backId = f->shape->endId;
    c.length = f->length;
    c.inChain.assign(part->nodes.size(), 0);
    c.inChain[f->index] = 1;
    for (auto& n : part->nodes) n->best = -1.0;
    std::unique_ptr<TMChain> best;
    c.extend(pump, cancelled, best);
    if (cancelled) return nullptr;
    return best;
}

void TMChain::extend(EventPump& pump, bool& cancelled, std::unique_ptr<TMChain>& best) {
    const TMNode* first = nodes.front();
    const TMNode* last = nodes.back();
    // The candidates of this state, taken before the ends move.
    const std::vector<TMNode*>& front =
        frontId == first->shape->startId ? first->startNeighbours : first->endNeighbours;
    const std::vector<TMNode*>& back =
        backId == last->shape->endId ? last->endNeighbours : last->startNeighbours;
    std::vector<TMNode*> candidates;
    candidates.reserve(front.size() + back.size());
    candidates.insert(candidates.end(), front.begin(), front.end());
    candidates.insert(candidates.end(), back.begin(), back.end());
    bool extended = false;
    for (TMNode* c : candidates) {
        if (c->best > length) continue;
        c->best = length;
        bool atFront = false;
        std::int64_t former = 0;
        const double before = length;
        if (!extendedBy(c, &atFront, &former)) continue;
        extended = true;
        extend(pump, cancelled, best);
        retract(atFront, former);
        length = before;  // exactly as before, without rounding
        if (cancelled || pump.cancelled()) {
            cancelled = true;
            return;
        }
    }
    // No candidate led further: this chain is as long as it gets here.
    if (!extended && (!best || length > best->length)) best = std::make_unique<TMChain>(*this);
}

bool TMChain::extendedBy(TMNode* c, bool* atFront, std::int64_t* formerId) {
    if (inChain[c->index]) return false;
    const std::int64_t s = c->shape->startId, e = c->shape->endId;
    if (s != frontId && e != frontId && s != backId && e != backId) return false;
    if (s == frontId || e == frontId) {
        *atFront = true;
        *formerId = frontId;
        frontId = s == frontId ? e : s;
        nodes.push_front(c);
    } else {
        *atFront = false;
        *formerId = backId;
        backId = s == backId ? e : s;
        nodes.push_back(c);
    }
    length += c->length;
    inChain[c->index] = 1;
    return true;
}

void TMChain::retract(bool atFront, std::int64_t formerId) {
    TMNode* c = atFront ? nodes.front() : nodes.back();
    if (atFront) {
        nodes.pop_front();
        frontId = formerId;
    } else {
        nodes.pop_back();
        backId = formerId;
    }
    length -= c->length;
    inChain[c->index] = 0;
}

TMShape TMChain::toShape() const {
    if (nodes.empty()) return TMShape();
    TMShape shape = *nodes.front()->shape;
    if (shape.startId != frontId) shape = shape.reversed();
    for (auto it = std::next(nodes.begin()); it != nodes.end(); ++it) shape.attach(*(*it)->shape);
    return shape;
}

TMShape TMPart::longestChain(EventPump& pump, QProgressDialog* dialog, bool& cancelled) {
    linkNodes();
    std::vector<TMNode*> remaining;
    for (auto& n : nodes) remaining.push_back(n.get());
    if (dialog) dialog->setMaximum(int(nodes.size()));
    std::unique_ptr<TMChain> kept;
    while (!remaining.empty()) {
        if (pump.cancelledNow()) {
            cancelled = true;
            return TMShape();
        }
        std::unique_ptr<TMChain> chain = TMChain::start(this, remaining.front(), pump, cancelled);
        if (cancelled || !chain) return TMShape();
        const std::set<TMNode*> used(chain->nodes.begin(), chain->nodes.end());
        remaining.erase(
            std::remove_if(remaining.begin(), remaining.end(), [&](TMNode* n) { return used.count(n); }),
            remaining.end());
        if (dialog) dialog->setValue(int(nodes.size() - remaining.size()));
        if (!kept || chain->length > kept->length) kept = std::move(chain);
    }
    return kept ? kept->toShape() : TMShape();
}

QString label(const char* text) { return QApplication::translate("QApplication", text); }

}  // namespace

std::vector<StreetShape>* TourMarkerData::longestParts(QProgressDialog* dialog) {
    EventPump pump(dialog);
    if (dialog) dialog->setLabelText(label("Netz vereinfachen..."));
    QCoreApplication::processEvents();
    while (joinPass()) {
        if (pump.cancelledNow()) return nullptr;
    }
    if (pump.cancelledNow()) return nullptr;

    // Connected parts over shared node ids.
    for (TMShape* s : list) s->visited = false;
    std::multimap<std::int64_t, TMShape*> ends;
    for (TMShape* s : list) {
        ends.emplace(s->startId, s);
        ends.emplace(s->endId, s);
    }
    if (dialog) {
        dialog->setLabelText(label("Nicht zusammenhängende Regionen suchen."));
        dialog->setMaximum(int(list.size()));
    }
    std::vector<std::unique_ptr<TMPart>> parts;
    for (int i = 0; i < list.size(); ++i) {
        TMShape* p = list[i];
        if (dialog) dialog->setValue(i);
        if (pump.cancelled()) return nullptr;
        if (p->visited) continue;
        auto part = std::make_unique<TMPart>();
        part->addShape(*p);
        p->visited = true;
        std::stack<TMShape*> open;
        open.push(p);
        while (!open.empty()) {
            TMShape* z = open.top();
            open.pop();
            for (const std::int64_t id : {z->startId, z->endId})
                for (auto [a, b] = ends.equal_range(id); a != b; ++a)
                    if (!a->second->visited) {
                        part->addShape(*a->second);
                        a->second->visited = true;
                        open.push(a->second);
                    }
        }
        parts.push_back(std::move(part));
    }

    auto result = std::make_unique<std::vector<StreetShape>>();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (dialog) {
            dialog->setLabelText(label("Untersuche Part %1").arg(i + 1));
            dialog->setValue(0);
            dialog->setRange(0, 0);
        }
        if (pump.cancelledNow()) return result.release();
        if (parts[i]->length <= kMinPartLength) continue;
        bool cancelled = false;
        StreetShape shape = parts[i]->longestChain(pump, dialog, cancelled);
        if (cancelled) return nullptr;
        if (shape.length() > kMinPartLength) {
            shape.simplify(5);
            result->push_back(shape);
        }
    }
    return result.release();
}
