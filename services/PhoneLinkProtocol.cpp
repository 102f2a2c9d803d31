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

#include <memory>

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

QString PhoneLinkProtocol::commandOf(const QString& line, Json::Value& root) {
    root = Json::Value();
    if (!jsonanswer::readObject(line.toStdString(), std::size_t(Connection::MaxLineBytes) * 3, root,
                                MaxLineValues))
        return {};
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
        Json::Value root;
        const QString command = commandOf(line.text, root);
        handle(command, root, line);
        return;
    }
    joinParser();  // the last one has ended: its result came
    parsing_ = true;
    parser_ = std::thread([this, line] {
        auto root = std::make_shared<Json::Value>();
        const QString command = commandOf(line.text, *root);
        // The destructor joins this thread first: the object is alive here,
        // and a call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, command, root, line] { parsed(command, *root, line); }, Qt::QueuedConnection);
    });
}

void PhoneLinkProtocol::parsed(const QString& command, const Json::Value& root, const Line& line) {
    parsing_ = false;
    handle(command, root, line);
    while (!parsing_ && !waiting_.empty()) {
        const Line next = waiting_.front();
        waiting_.pop_front();
        take(next);
    }
}

void PhoneLinkProtocol::handle(const QString& command, const Json::Value& root, const Line& received) {
    // A line of a phone that has gone meanwhile counts for nothing.
    if (received.client != connection()->clientSerial()) return;
    const QString& line = received.text;
    if (command == QLatin1String("HELLOMESSAGE")) {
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
        emit sigToursRead(importTours(root));
        return;
    }
    if (reporting_) return;
    reporting_ = true;
    emit sigUnknownCommand(command.left(MaxReportChars), line.left(MaxReportChars));
    reporting_ = false;
}

int PhoneLinkProtocol::readTourList(const QString& line) {
    Json::Value root;
    commandOf(line, root);
    return importTours(root);
}

bool PhoneLinkProtocol::withinLimits(const Json::Value& tourList) {
    if (!tourList.isArray() || tourList.size() > Json::ArrayIndex(MaxTours)) return false;
    for (const Json::Value& tour : tourList)
        if (tour.isObject() && columnRecords(jsontext::readText(tour["encodedLatLngs"]), 2) > MaxTourPoints)
            return false;
    return true;
}

int PhoneLinkProtocol::importTours(const Json::Value& root) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* command =
        new CmdGomChanged(QCoreApplication::translate("WinAndroidIPhoneConnect", "Linien importiert"));
    command->setBefore(gom->createMemento());
    if (QtUndoStack* undo = QtUndoStack::instance())
        undo->push(command);
    else
        delete command;
    int count = 0;
    const Json::Value& tours = root.isObject() ? root["tourList"] : Json::Value::nullSingleton();
    if (withinLimits(tours)) {
        for (const Json::Value& tour : tours) {
            gom->addObject(phonetour::tourToPath(tour));
            ++count;
        }
    }
    gom->sendSigObjectListChanged();
    return count;
}
