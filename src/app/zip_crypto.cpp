#include "zip_crypto.h"

#include <array>
#include <random>

namespace korban::app {

namespace {

// The CRC-32 step of the key schedule, by table: the bitwise form costs more than the
// deflating of a whole data folder.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

inline std::uint32_t crcByte(std::uint32_t crc, unsigned char b) { return kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8); }

}  // namespace

ZipCrypto::ZipCrypto(std::string_view password) {
    for (char c : password) update(static_cast<unsigned char>(c));
}

unsigned char ZipCrypto::mask() const {
    const std::uint32_t temp = (keys_[2] & 0xFFFF) | 2;
    return static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xFF);
}

void ZipCrypto::update(unsigned char plain) {
    keys_[0] = crcByte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = crcByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}

void ZipCrypto::encrypt(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto plain = static_cast<unsigned char>(bytes[i]);
        const unsigned char m = mask();
        update(plain);
        bytes[i] = static_cast<char>(plain ^ m);
    }
}

void ZipCrypto::decrypt(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto plain = static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) ^ mask());
        update(plain);
        bytes[i] = static_cast<char>(plain);
    }
}

std::string ZipCrypto::header(std::uint32_t crc) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string head(kHeaderSize, '\0');
    for (std::size_t i = 0; i + 1 < kHeaderSize; ++i) head[i] = static_cast<char>(random() & 0xFF);
    head[kHeaderSize - 1] = static_cast<char>((crc >> 24) & 0xFF);
    encrypt(head.data(), head.size());
    return head;
}

unsigned char ZipCrypto::readHeader(const char* header) {
    std::string head(header, kHeaderSize);
    decrypt(head.data(), head.size());
    return static_cast<unsigned char>(head[kHeaderSize - 1]);
}

}  // namespace korban::app
