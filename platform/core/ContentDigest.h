#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a file holds, told apart from any other contents: its size and a 128-bit hash (XXH3) of
// its bytes. A commit records it for every file it puts in place, so that a recovery knows the
// new file, the old one and a third program's save from what is on the disk, on every file
// system alike.
struct ContentDigest {
    std::uint64_t size = 0;
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    bool operator==(const ContentDigest &) const = default;

    static ContentDigest OfBytes(std::string_view bytes);
    // The digest of the file open on fd, read from its start with pread; false when it cannot
    // be read. Allocates nothing.
    static bool OfFile(int fd, ContentDigest &out);
    // The digest of the regular file at path (relative to dir), never through a link, read by a
    // descriptor of its own; false when there is none or it cannot be read. Allocates nothing.
    static bool OfFileAt(int dir, const std::string &path, ContentDigest &out);
    // The 32 hex digits of the hash.
    std::string Hex() const;
    void WriteHex(char (&hex)[32]) const;
    // Reads the hex digits of Hex into the hash; false for any other text.
    bool ParseHex(std::string_view text);
};
