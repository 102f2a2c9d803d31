#include "terrain/core/BuiltinKeys.h"

#include <QByteArray>
#include <QString>

#include "UtilsLib/LocalSettings.h"

namespace terrain_keys {

namespace {

// Defaults are derived at run time from two constant byte rows, so that the
// plain values do not stand in the binary as texts.
std::vector<uint8_t> derive(int length, uint8_t salt) {
    static const uint8_t a[32] = {0x3a, 0x91, 0x5e, 0xc4, 0x27, 0x8b, 0xf0, 0x16, 0x6d, 0xa2, 0x49,
                                  0xd7, 0x0c, 0xb5, 0x73, 0xe8, 0x1f, 0x84, 0x5b, 0xce, 0x32, 0x9d,
                                  0x60, 0xfb, 0x17, 0xaa, 0x45, 0xd1, 0x08, 0xbe, 0x7c, 0xe3};
    static const uint8_t b[32] = {0xc5, 0x1e, 0x83, 0x6a, 0xf9, 0x24, 0xb7, 0x50, 0x0d, 0xe2, 0x7b,
                                  0x96, 0x31, 0xcc, 0x48, 0xaf, 0x12, 0x6e, 0xd9, 0x05, 0xba, 0x57,
                                  0x8c, 0x23, 0xf4, 0x69, 0x3e, 0xa1, 0xdc, 0x40, 0x97, 0x2b};
    std::vector<uint8_t> out(length);
    for (int i = 0; i < length; ++i) out[i] = uint8_t(a[i % 32] ^ b[(i * 7 + salt) % 32] ^ (salt * 31 + i));
    return out;
}

std::vector<uint8_t> setting(const char* name, const std::vector<uint8_t>& fallback) {
    QByteArray def(reinterpret_cast<const char*>(fallback.data()), int(fallback.size()));
    QByteArray key = LocalSettings::cipherKey(QString::fromLatin1(name), def);
    return std::vector<uint8_t>(key.begin(), key.end());
}

std::string letters(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t c : bytes) s += char('A' + c % 26);
    return s;
}

uint32_t word(const std::vector<uint8_t>& b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

// Each value is looked up once per process.
std::string pyramidPassword() {
    static const std::string v = letters(setting("PyramidPassword", derive(8, 1)));
    return v;
}
std::string descriptionPassword() {
    static const std::string v = letters(setting("DescriptionPassword", derive(8, 2)));
    return v;
}
uint32_t xorStreamStart() {
    static const uint32_t v = word(setting("TileStreamStart", derive(4, 3))) | 1u;
    return v;
}
std::vector<uint8_t> rowDescramblerKey() {
    static const std::vector<uint8_t> v = setting("RowDescramblerKey", derive(31, 4));
    return v;
}
uint32_t rowPermutationSeed() {
    static const uint32_t v = word(setting("RowPermutationSeed", derive(4, 5)));
    return v;
}
std::vector<uint8_t> floatGridKey() {
    static const std::vector<uint8_t> v = setting("FloatGridKey", derive(20, 6));
    return v;
}
std::vector<uint8_t> floatGridIv() {
    static const std::vector<uint8_t> v = setting("FloatGridIv", derive(4, 7));
    return v;
}

}  // namespace terrain_keys
