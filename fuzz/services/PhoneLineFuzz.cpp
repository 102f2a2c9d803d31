// The phone's byte stream: cut into lines by the link's splitter in pieces
// of sizes the input chooses, each line read as a command and as a tour
// list, as the phone link does with them. The splitter must hand out every
// byte once, in order.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "services/Connection.h"
#include "services/PhoneLineSplitter.h"
#include "services/PhoneLinkProtocol.h"
#include "services/PhoneTour.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUndoStack>

namespace {

QString tourLine() {
    Path line(Path::kLine);
    line.setName(QStringLiteral("Runde \"am\" See"));
    line.setId(LCGUID(0x7e57000000000062ull));
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(8.5 + 0.001 * i, 47.2 - 0.002 * i);
        p.setHeight(400.0 + i);
        p.setDateTime(QDateTime::fromSecsSinceEpoch(1700000000 + 60 * i, Qt::UTC));
        line.addPoint(p, true);
    }
    return phonetour::sendTour(line);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string tour = tourLine().toStdString();
    const std::string object = tour.substr(0, tour.size() - 1);
    seeds.add("hello.txt", "{\"cmd\":\"HelloMessage\",\"password\":\"0042\"}\n");
    seeds.add("tours.txt",
              "{\"cmd\":\"TourListResponse\",\"version\":1,\"tourList\":[" + object + "," + object + "]}\n");
    seeds.add("pc.txt", PhoneLinkProtocol::tourListRequestLine().toStdString() + tour +
                            PhoneLinkProtocol::goodbyeLine().toStdString());
}

GLIDORA_FUZZ_TARGET(data, size) {
    // One link for the process: it binds a free port and never announces.
    static Connection* link = new Connection(QHostAddress::LocalHost, 0, 0);
    static QtUndoStack* undo = QtUndoStack::instance(QCoreApplication::instance());
    PhoneLinkProtocol protocol(link);
    PhoneLineSplitter splitter(1 << 12);
    QByteArray handedOut;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte sets the piece size the network delivers.
    const qsizetype piece = size ? 1 + (data[0] & 0x3f) : 1;
    for (qsizetype at = 0; at < input.size() && !splitter.overflowed(); at += piece) {
        splitter.append(input.mid(at, piece));
        QByteArray line;
        while (splitter.next(line)) {
            if (!line.endsWith('\n') || line.count('\n') != 1) __builtin_trap();
            handedOut += line;
            const QString text = QString::fromUtf8(line);
            protocol.parseCMD(text);
            protocol.readTourList(text);
        }
    }
    if (!splitter.overflowed() && handedOut.size() + splitter.buffered() != input.size()) __builtin_trap();
    if (!splitter.overflowed() && !input.startsWith(handedOut)) __builtin_trap();
    undo->stack()->clear();
    GeoObjectManager::instance()->clear();
}
