// Traditional PKWARE ZIP encryption: three 32-bit keys driven by the password and by every
// plain byte. The archives of the daily and security copies use it so that any ZIP tool
// (unzip -P) opens them. Each object serves one archive entry, in one direction.
//
// Done here rather than by minizip: the Debian build of minizip runs its key schedule over
// zlib's CRC table with the wrong element width, and what it writes cannot be opened by unzip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korban::app {

class ZipCrypto {
public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipCrypto(std::string_view password);

    void encrypt(char* bytes, std::size_t size);
    void decrypt(char* bytes, std::size_t size);
    // The encrypted 12-byte header written before an entry's data: random bytes, then the
    // check byte that readers compare (the top byte of the entry's CRC).
    std::string header(std::uint32_t crc);
    // Decrypts an entry's header and returns its check byte; a wrong password gives a byte
    // that differs from the expected one (255 times out of 256; the CRC catches the rest).
    unsigned char readHeader(const char* header);

private:
    unsigned char mask() const;
    void update(unsigned char plain);
    std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace korban::app
