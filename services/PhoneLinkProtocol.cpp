#include "services/PhoneLinkProtocol.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/mapservices/JsonAnswer.h"
#include "services/Connection.h"
#include "services/JsonText.h"
#include "services/PhoneTour.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

// The records of an encoded column of `fields` numbers per record: every
// number ends with a character below "_" (its last 5-bit group). An upper
// bound, counted before anything is decoded.
qint64 columnRecords(const QString& text, int fields) {
    qint64 ends = 0;
    for (QChar c : text)
        if (c.unicode() < 95) ++ends;
    return (ends + fields - 1) / fields;
}

// The end of the JSON string whose text begins at `begin` (its closing quote),
// or the text's size for an unfinished one.
std::size_t stringEnd(const std::string& text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    return std::min(end, text.size());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text of the top-level member `key` of a JSON object text when it is a
// string, at most `maxBytes` of it, found by a scan that builds nothing: for
// lines too large to be parsed. Empty when there is none; escapes stay as
// they stand.
QString topLevelText(const std::string& text, const char* key, std::size_t maxBytes) {
    const std::size_t n = text.size();
    int depth = 0;
    bool topIsObject = false;
    bool expectKey = false;  // the next string at depth 1 is a member name
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = stringEnd(text, i + 1);
            if (end >= n) return {};
            if (depth != 1 || !expectKey) {
                i = end;
                continue;
            }
            const bool match = text.compare(i + 1, end - i - 1, key) == 0;
            expectKey = false;
            i = end + 1;
            while (i < n && isBlank(text[i])) ++i;
            if (i < n && text[i] == ':') ++i;
            while (i < n && isBlank(text[i])) ++i;
            if (match) {
                if (i >= n || text[i] != '"') return {};
                const std::size_t valueEnd = stringEnd(text, i + 1);
                if (valueEnd >= n) return {};
                return QString::fromUtf8(text.data() + i + 1, qsizetype(std::min(valueEnd - i - 1, maxBytes)));
            }
            --i;  // the value comes next
        } else if (c == '{' || c == '[') {
            if (++depth == 1) topIsObject = c == '{';
            expectKey = depth == 1 && topIsObject;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = topIsObject;
        }
    }
    return {};
}

}  // namespace

PhoneLinkProtocol::PhoneLinkProtocol(Connection* link, QObject* parent) : QObject(parent), link_(link) {}

PhoneLinkProtocol::~PhoneLinkProtocol() { joinParser(); }

void PhoneLinkProtocol::joinParser() {
    if (parser_.joinable()) parser_.join();
}

Connection* PhoneLinkProtocol::connection() const {
    if (!link_) link_ = Connection::instance();
    return link_;
}

void PhoneLinkProtocol::restart() {
    code_ = 0;
    helloClient_ = pairedClient_ = requestedClient_ = 0;
}

bool PhoneLinkProtocol::codeMatches(const QString& typed) const {
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok, 10);
    return ok && value == code_ && helloClient_ != 0 && helloClient_ == connection()->clientSerial();
}

bool PhoneLinkProtocol::acceptCode(const QString& typed) {
    if (!codeMatches(typed)) return false;
    pairedClient_ = helloClient_;
    connection()->allowLongLines();
    return true;
}

bool PhoneLinkProtocol::isPaired() const {
    return pairedClient_ != 0 && pairedClient_ == connection()->clientSerial();
}

QString PhoneLinkProtocol::tourListRequestLine() {
    return QStringLiteral("{\"cmd\":\"TourListRequest\",\"version\":1}\n");
}

QString PhoneLinkProtocol::goodbyeLine() {
    return QStringLiteral("{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n");
}

bool PhoneLinkProtocol::sendMessage(const QString& text) {
    return connection()->isConnected() && connection()->sendText(text);
}

bool PhoneLinkProtocol::requestTourList() {
    if (!isPaired() || !sendMessage(tourListRequestLine())) return false;
    requestedClient_ = pairedClient_;
    return true;
}

bool PhoneLinkProtocol::isSendableLine(const LCGeoObject* object) {
    if (!object || object->geoObjectType() != 1) return false;
    const auto* path = dynamic_cast<const Path*>(object);
    return path && path->pointCount() >= 2;
}

bool PhoneLinkProtocol::selectionHasLine() {
    for (const LCGeoObject* o : GeoObjectManager::instance()->selectedObjects())
        if (isSendableLine(o)) return true;
    return false;
}

QString PhoneLinkProtocol::linesText() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    QString text;
    for (LCGeoObject* o : gom->selectedObjects())
        if (isSendableLine(o)) text += phonetour::sendTour(*static_cast<Path*>(o));
    if (text.isEmpty())
        for (LCGeoObject* o : gom->allObjects())
            if (isSendableLine(o)) text += phonetour::sendTour(*static_cast<Path*>(o));
    return text;
}

QString PhoneLinkProtocol::commandOf(const QString& line, Json::Value& root, bool* overCap) {
    root = Json::Value();
    const std::string text = line.toStdString();
    const bool tooMany = jsonanswer::valueBound(text) > MaxLineValues;
    if (overCap) *overCap = tooMany;
    if (tooMany) return topLevelText(text, "cmd", MaxReportChars).toUpper();
    if (!jsonanswer::readObject(text, std::size_t(Connection::MaxLineBytes) * 3, root)) return {};
    return jsontext::readText(root["cmd"]).toUpper();
}

int PhoneLinkProtocol::passwordOf(const Json::Value& password) {
    if (password.isNumeric()) return jsontext::readInt(password);
    if (!password.isString()) return 0;
    bool ok = false;
    const int value = QString::fromStdString(password.asString()).toInt(&ok, 10);
    return ok ? value : 0;
}

void PhoneLinkProtocol::parseCMD(const QString& line) {
    const Line received{line, connection()->clientSerial()};
    if (isBusy())
        waiting_.push_back(received);
    else
        take(received);
}

void PhoneLinkProtocol::take(const Line& line) {
    if (line.text.size() <= MaxInPlaceChars) {
        Parsed here;
        here.command = commandOf(line.text, here.root, &here.overCap);
        handle(here, line);
        return;
    }
    joinParser();  // the last one has ended: its result came
    parsing_ = true;
    parsingLine_ = line;
    parsingResult_ = Parsed();
    // The thread touches nothing but the two members, and only it until it
    // has ended; it shares no object with the GUI thread that either would
    // free while the other reads it.
    parser_ = std::thread([this] {
        Parsed& out = parsingResult_;
        out.command = commandOf(parsingLine_.text, out.root, &out.overCap);
        // The destructor joins this thread first: the object is alive here,
        // and a call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(this, &PhoneLinkProtocol::parsed, Qt::QueuedConnection);
    });
}

void PhoneLinkProtocol::parsed() {
    // The thread has stored its result and only returns: after the join the
    // tree is the GUI thread's alone, and it is freed here.
    joinParser();
    parsing_ = false;
    const Parsed result = std::exchange(parsingResult_, Parsed());
    const Line line = std::exchange(parsingLine_, Line());
    handle(result, line);
    while (!parsing_ && !waiting_.empty()) {
        const Line next = waiting_.front();
        waiting_.pop_front();
        take(next);
    }
}

void PhoneLinkProtocol::handle(const Parsed& read, const Line& received) {
    // A line of a phone that has gone meanwhile counts for nothing.
    if (received.client != connection()->clientSerial()) return;
    const QString& line = received.text;
    const QString& command = read.command;
    const Json::Value& root = read.root;
    if (command == QLatin1String("HELLOMESSAGE") && !read.overCap) {
        code_ = passwordOf(root["password"]);
        helloClient_ = connection()->clientSerial();
        pairedClient_ = requestedClient_ = 0;
        emit sigHello();
        return;
    }
    // Nothing else counts before the user typed the phone's code.
    if (!isPaired()) return;
    if (command == QLatin1String("TOURLISTRESPONSE")) {
        if (requestedClient_ != pairedClient_) return;  // not asked for
        requestedClient_ = 0;
        QString refusal;
        const int count = importTours(read, &refusal);
        emit sigToursRead(count, refusal);
        return;
    }
    if (reporting_) return;
    reporting_ = true;
    if (!read.overCap) {
        emit sigUnknownCommand(command.left(MaxReportChars), line.left(MaxReportChars));
    } else if (command.isEmpty()) {
        emit sigLineRefused(tr("Eine Nachricht des Mobiltelefons wurde nicht gelesen: sie enthält mehr als "
                               "%L1 Werte.")
                                .arg(qulonglong(MaxLineValues)));
    } else {
        emit sigLineRefused(
            tr("Die Nachricht „%1“ des Mobiltelefons wurde nicht gelesen: sie enthält mehr als %L2 Werte.")
                .arg(command)
                .arg(qulonglong(MaxLineValues)));
    }
    reporting_ = false;
}

int PhoneLinkProtocol::readTourList(const QString& line, QString* refusal) {
    Parsed read;
    read.command = commandOf(line, read.root, &read.overCap);
    QString said;
    const int count = importTours(read, &said);
    if (refusal) *refusal = said;
    return count;
}

bool PhoneLinkProtocol::withinLimits(const Json::Value& tourList, QString* refusal) {
    if (!tourList.isArray()) return false;
    if (tourList.size() > Json::ArrayIndex(MaxTours)) {
        if (refusal)
            *refusal = tr("Die Tourenliste des Mobiltelefons wurde nicht übernommen: sie enthält %L1 Touren, "
                          "erlaubt sind höchstens %L2.")
                           .arg(qulonglong(tourList.size()))
                           .arg(MaxTours);
        return false;
    }
    Json::ArrayIndex index = 0;
    for (const Json::Value& tour : tourList) {
        ++index;
        if (!tour.isObject() || columnRecords(jsontext::readText(tour["encodedLatLngs"]), 2) <= MaxTourPoints)
            continue;
        if (refusal) {
            const QString name = jsontext::readText(tour["name"]).left(MaxReportChars);
            *refusal = name.isEmpty()
                           ? tr("Die Tourenliste des Mobiltelefons wurde nicht übernommen: ihre %L1. Tour hat "
                                "mehr als %L2 Punkte.")
                                 .arg(qulonglong(index))
                                 .arg(MaxTourPoints)
                           : tr("Die Tourenliste des Mobiltelefons wurde nicht übernommen: ihre %L1. Tour "
                                "„%2“ hat mehr als %L3 Punkte.")
                                 .arg(qulonglong(index))
                                 .arg(name)
                                 .arg(MaxTourPoints);
        }
        return false;
    }
    return true;
}

int PhoneLinkProtocol::importTours(const Parsed& read, QString* refusal) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* command =
        new CmdGomChanged(QCoreApplication::translate("WinAndroidIPhoneConnect", "Linien importiert"));
    command->setBefore(gom->createMemento());
    if (QtUndoStack* undo = QtUndoStack::instance())
        undo->push(command);
    else
        delete command;
    int count = 0;
    refusal->clear();
    const Json::Value& root = read.root;
    const Json::Value& tours = root.isObject() ? root["tourList"] : Json::Value::nullSingleton();
    if (read.overCap) {
        *refusal = tr("Die Tourenliste des Mobiltelefons wurde nicht gelesen: sie enthält mehr als %L1 Werte.")
                       .arg(qulonglong(MaxLineValues));
    } else if (withinLimits(tours, refusal)) {
        for (const Json::Value& tour : tours) {
            gom->addObject(phonetour::tourToPath(tour));
            ++count;
        }
    }
    gom->sendSigObjectListChanged();
    return count;
}
