/*
 * Computes ContentDigest values with XXH3's 128-bit hash. OfBytes hashes a buffer in one call,
 * OfFile streams a descriptor through a hash state on the stack in 64 KiB reads, and OfFileAt
 * opens a file for OfFile. Hex, WriteHex and ParseHex carry the hash to and from 32 lowercase hex
 * digits, high half first.
 */
#include "platform/core/ContentDigest.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The state of a digest on the stack: nothing is allocated.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace {

constexpr char kHex[] = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

ContentDigest ContentDigest::OfBytes(std::string_view bytes) {
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return {bytes.size(), hash.high64, hash.low64};
}

bool ContentDigest::OfFile(int fd, ContentDigest &out) {
    XXH3_state_t state;
    if (XXH3_128bits_reset(&state) != XXH_OK)
        return false;
    char buffer[65536];
    std::uint64_t size = 0;
    for (;;) {
        // Each read starts at the running size, so the descriptor's own offset is neither used nor
        // moved. The loop ends at the first read that returns nothing.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        XXH3_128bits_update(&state, buffer, static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(&state);
    out = {size, hash.high64, hash.low64};
    return true;
}

bool ContentDigest::OfFileAt(int dir, const std::string &path, ContentDigest &out) {
    // O_NONBLOCK keeps the open from waiting on a FIFO found at the path, and fstat then turns
    // away anything that is not a regular file.
    const int fd = ::openat(dir, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OfFile(fd, out);
    ::close(fd);
    return read;
}

std::string ContentDigest::Hex() const {
    char hex[32];
    WriteHex(hex);
    return std::string(hex, sizeof hex);
}

void ContentDigest::WriteHex(char (&hex)[32]) const {
    for (int i = 0; i < 16; ++i) {
        // Digit i counts from the low end of each half. For high = 0x1f, i = 0 writes 'f' at
        // hex[15] and i = 1 writes '1' at hex[14].
        hex[15 - i] = kHex[(high >> (4 * i)) & 15];
        hex[31 - i] = kHex[(low >> (4 * i)) & 15];
    }
}

bool ContentDigest::ParseHex(std::string_view text) {
    if (text.size() != 32)
        return false;
    std::uint64_t parts[2] = {0, 0};
    for (std::size_t i = 0; i < 32; ++i) {
        const int value = hexValue(text[i]);
        if (value < 0)
            return false;
        // Digits 0 to 15 build high and digits 16 to 31 build low, four bits at a time; the
        // members change only once all 32 digits are valid.
        parts[i / 16] = (parts[i / 16] << 4) | static_cast<std::uint64_t>(value);
    }
    high = parts[0];
    low = parts[1];
    return true;
}
