#include "UtilsLib/BlobCipher.h"

#include "UtilsLib/LocalSettings.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <cstring>

std::vector<unsigned char> BlobCipher::defaultKey(Use use) {
    // Built at run time from two constant 16-byte values.
    static const unsigned char a[16] = {0x4c, 0x43, 0x44, 0x41, 0x4c, 0x2d, 0x42, 0x4c,
                                        0x4f, 0x42, 0x2d, 0x4b, 0x45, 0x59, 0x2d, 0x31};
    static const unsigned char b[16] = {0x93, 0x1e, 0x5a, 0xc7, 0x02, 0x6d, 0xb8, 0x44,
                                        0xf1, 0x3a, 0x87, 0x29, 0xd0, 0x65, 0x1b, 0xee};
    std::vector<unsigned char> key(16);
    for (int i = 0; i < 16; ++i) {
        const int shift = use == Record ? 3 : use == Data ? 11 : 0;
        key[i] = static_cast<unsigned char>(a[i] ^ b[(i * 7 + shift) % 16]);
    }
    return key;
}

BlobCipher::BlobCipher(Use use) {
    std::vector<unsigned char> def = defaultKey(use);
    QByteArray fallback(reinterpret_cast<const char*>(def.data()), static_cast<int>(def.size()));
    const QString name = use == Record ? QStringLiteral("BlobRecord")
                         : use == Data ? QStringLiteral("BlobData")
                                       : QStringLiteral("BlobEntry");
    QByteArray key = LocalSettings::cipherKey(name, fallback);
    std::memcpy(key_, key.constData(), 16);
}

void BlobCipher::apply(unsigned char* data, size_t n, uint64_t nonce, uint64_t position) const {
    if (n == 0) return;
    unsigned char iv[16] = {};
    for (int i = 0; i < 8; ++i) iv[i] = static_cast<unsigned char>(nonce >> (8 * i));
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption ctr;
    ctr.SetKeyWithIV(key_, sizeof(key_), iv, sizeof(iv));
    ctr.Seek(position);
    ctr.ProcessData(data, data, n);
}
