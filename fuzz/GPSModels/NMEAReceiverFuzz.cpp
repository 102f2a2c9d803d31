// The NMEA receiver's framing and parsing: the input is the byte stream a
// serial port delivers to the reader thread, which runs until the bytes are
// used up; the getters are then read as the GUI thread would.
#include "fuzz/support/Fuzz.h"

#include <QDeadlineTimer>

#include "GPSModels/NMEA.h"

namespace {

// The input bytes, then a read time-out that ends the reader.
class InputLink : public SerialLink {
public:
    InputLink(NMEA* owner, const uint8_t* data, size_t size) : owner_(owner), data_(data), size_(size) {}
    int readByte(char* out) override {
        if (next_ >= size_) {
            owner_->requestStop();
            return 0;
        }
        *out = static_cast<char>(data_[next_++]);
        return 1;
    }

private:
    NMEA* owner_;
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("reference.nmea",
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
              "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
    seeds.add("noise.nmea",
              "\x01\xff$$\r\n$GNGGA,235960,,,,,0,12,,,M,,M,,\n$GLRMC,240000,V,4807.038,n,01131.000,,,,010150,,,N\r\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    NMEA nmea;
    nmea.openLink(std::make_unique<InputLink>(&nmea, data, size));
    nmea.startThread();
    if (!nmea.wait(QDeadlineTimer(60000))) __builtin_trap();
    double v = 0.0;
    int a = 0, b = 0, c = 0;
    nmea.longitude(&v);
    nmea.latitude(&v);
    nmea.altitude(&v);
    nmea.speed(&v);
    nmea.course(&v);
    nmea.satellites(&a);
    nmea.dateTime(&a, &b, &c);
    nmea.fixDateTime(&a, &b, &c);
}
