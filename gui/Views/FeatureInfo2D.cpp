/*
 * Turns the records of routes and points of interest into tooltip and box texts, and remembers the
 * details of the last point looked up. Route texts are rich text and get escaped; POI texts are
 * plain lines. In the POI texts a population marks a place, which gets its number of inhabitants
 * instead of address and phone.
 */
#include "gui/Views/FeatureInfo2D.h"

#include <QCoreApplication>

#include "LCGeoObj/POI.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Win2D", text); }

// A route field is shown only when it says more than one character.
bool counts(const QString& field) { return field.size() > 1; }

}  // namespace

QString routeTypeText(int type) {
    switch (type) {
        case 14:
            return tr("Wanderweg");
        case 15:
            return tr("Regionaler Wanderweg");
        case 16:
            return tr("Überregionaler Wanderweg");
        case 18:
            return tr("Regionaler Radweg");
        case 19:
            return tr("Überregionale Radweg");
        default:
            // Also the answer for 17, the local cycle routes, and for unknown types.
            return tr("Radweg");
    }
}

QString routeTooltip(const RouteInfo2D& route) {
    // The texts of the data go into rich text as they stand.
    RouteInfo2D r = route;
    // Works on the copy r; the untouched route stays available for the length tests below.
    for (QString* field :
         {&r.label, &r.name, &r.description, &r.operatorName, &r.start, &r.destination, &r.symbol})
        *field = field->toHtmlEscaped();
    QString t = QStringLiteral("<p>") + routeTypeText(r.routeType);
    // Tests the raw field, because escaping lengthens it: a lone "&" becomes "&amp;" and would
    // pass as more than one character.
    if (counts(route.name)) t += QStringLiteral(" <b>\"%1\"</b>").arg(r.name);
    t += QStringLiteral("</p>");
    t += tr("Kürzel:") + QLatin1Char(' ') + r.label + QStringLiteral("<br>");
    if (counts(route.symbol)) t += tr("Symbol:") + QLatin1Char(' ') + r.symbol;
    t += QStringLiteral("<br>");
    if (counts(route.start)) t += tr("von") + QStringLiteral(" %1 ").arg(r.start);
    if (counts(route.destination)) t += tr("nach") + QLatin1Char(' ') + r.destination;
    t += QStringLiteral("<br>");
    if (counts(route.operatorName)) t += tr("Betreiber:") + QStringLiteral(" %1<br>").arg(r.operatorName);
    if (counts(route.description)) t += QStringLiteral("<i>%1</i>").arg(r.description);
    return t;
}

QString tidyAddress(const QString& address) {
    const int pos = int(address.indexOf(QStringLiteral("    ")));
    // Nothing found (-1) and a run at the very start (0) both leave the address as it is.
    if (pos <= 0) return address;
    int end = pos;
    while (end < address.size() && address.at(end) == QLatin1Char(' ')) ++end;
    QString result = address.left(pos) + address.mid(end);
    // "Markt 1    Bonn" is cut to "Markt 1Bonn" and gets the line break at 7. With nothing or a
    // single character after the run, pos + 1 reaches the size and a blank goes in instead.
    result.insert(pos, pos + 1 >= result.size() ? QStringLiteral(" ") : QStringLiteral("\n"));
    return result;
}

QString poiTooltip(const PoiInfo2D& p) {
    QString t = p.category;
    if (!p.name.isEmpty()) t += QLatin1Char('\n') + p.name;
    // Neither category nor name: the empty text means no tooltip.
    if (t.isEmpty()) return QString();
    if (p.population >= 1) {
        t += QLatin1Char('\n') + QString::number(p.population) + QStringLiteral(" Einwohner");
        return t;
    }
    if (!p.city.isEmpty()) t += QStringLiteral("\n(") + p.city + QLatin1Char(')');
    if (!p.address.isEmpty()) {
        // A full address takes precedence; street and number are the fallback.
        t += QLatin1Char('\n') + tidyAddress(p.address);
    } else if (!p.street.isEmpty()) {
        t += QLatin1Char('\n') + p.street;
        if (!p.streetNumber.isEmpty()) t += QLatin1Char(' ') + p.streetNumber;
    }
    if (!p.phone.isEmpty()) t += QLatin1Char('\n') + p.phone;
    return t;
}

// Builds both texts in step from the same fields: s puts each on a line of its own, pt joins them
// with commas. A field added to one belongs in the other too.
void poiBoxTexts(const PoiInfo2D& p, QString& s, QString& pt) {
    s = p.category + QLatin1Char('\n');
    pt = p.category + QStringLiteral(", ");
    if (!p.name.isEmpty()) {
        s += p.name;
        pt += p.name;
    }
    if (p.population >= 1) {
        const QString people = QString::number(p.population) + QStringLiteral(" Einwohner");
        s += QLatin1Char('\n') + people;
        pt += QStringLiteral(", ") + people;
        return;
    }
    if (!p.city.isEmpty()) {
        s += QStringLiteral("\n(") + p.city + QLatin1Char(')');
        pt += QStringLiteral(" (") + p.city + QLatin1Char(')');
    }
    if (!p.address.isEmpty()) {
        const QString a = tidyAddress(p.address);
        s += QLatin1Char('\n') + a;
        pt += QStringLiteral(", ") + a;
    } else if (!p.street.isEmpty()) {
        s += QLatin1Char('\n') + p.street;
        pt += QStringLiteral(", ") + p.street;
        if (!p.streetNumber.isEmpty()) {
            s += QLatin1Char(' ') + p.streetNumber;
            pt += QLatin1Char(' ') + p.streetNumber;
        }
    }
    if (!p.phone.isEmpty()) {
        s += QLatin1Char('\n') + p.phone;
        pt += QStringLiteral(", ") + p.phone;
    }
}

POI* makePoiTextPoint(const PoiInfo2D& p, const QString& pointText) {
    // Handed out without an owner; the caller must take it over.
    auto* poi = new POI(1, 1);
    poi->setGeoPosition(p.position);
    poi->setName(tr("POI"));
    poi->setText(2, pointText);
    poi->setLocked(true);
    return poi;
}

// A failed lookup is repeated on the next call with the same id, a successful one is not. out is
// written on success alone.
bool PoiDetailsCache::details(int id, const Lookup& lookup, PoiInfo2D& out) {
    if (id != id_) {
        id_ = id;
        filled_ = false;
        record_ = PoiInfo2D();
    }
    // filled_, not the id, decides whether to ask, so a first call with id 0, the initial id_,
    // still reaches the lookup.
    if (!filled_ && lookup) filled_ = lookup(id, record_);
    if (filled_) out = record_;
    return filled_;
}
