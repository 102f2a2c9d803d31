// The Navibe link's reply reading: the input is what the unit sends back on
// the port, read as the replies of one exchange of each kind.
#include "fuzz/support/Fuzz.h"

#include "GPSModels/NavibeLink.h"

namespace {

// Plays the unit: hands out the input byte by byte and takes whatever is sent to it.
class InputLink : public SerialLink {
public:
    InputLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int readByte(char* out) override {
        // At the end of the input each further call reports no byte, so the link has to give up
        // waiting by itself.
        if (next_ >= size_) return 0;
        *out = static_cast<char>(data_[next_++]);
        return 1;
    }
    // Claims that all n bytes went out and drops them; the replies therefore never depend on the
    // request.
    qint64 write(const char*, qint64 n) override { return n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add(
        "replies.txt",
        "$BG728,0,16,5*16\r\n$BG728,0,17,0,12:35:19,031594,48.1234567,11.5000000,520,8,10.00,90.0,0,1*7f\r\n"
        "$BG728,0,15,1,99.0000000,199.0000000\r\n$BG728,1,15,1,48.1,11.5*00\r\n"
        "$BG728,0,14,1,2,3,4,5,6,7,8\r\n$BG728,1,14,1,2,3,4,5,6,7,8*0D\r\n");
    seeds.add("noise.txt",
              "x$$BG728,0,16,*zz\r$,,,,,,,,,,,,,,\r$BG728,0,17,0,99:99:99,999999,nan,inf,x,,,,,1\r");
}

GLIDORA_FUZZ_TARGET(data, size) {
    // A link made here starts at the first input byte.
    NavibeLink link(NavibeTiming{1, 0, 0}, [data, size](int, int, int) -> std::unique_ptr<SerialLink> {
        return std::make_unique<InputLink>(data, size);
    });
    if (!link.open(1, 115200, 8, 0, 0)) return;
    GPSTrackPoint point;
    bool startsTrack = false, present = false;
    double lon = 0, lat = 0;
    NavibeLink::Waypoints w;
    // The calls share one stream, so each goes on where the one before stopped reading. Their
    // results are ignored; writeWaypoints() sends whatever readWaypoints() left in w.
    link.trackPointCount();
    link.readTrackPoint(0, point, startsTrack);
    link.readRoutePoint(1, lon, lat, present);
    link.writeRoutePoint(1, 11.5, 48.1);
    link.readWaypoints(w);
    link.writeWaypoints(w);
}
