#pragma once

#include "platform/core/ContentDigest.h"
#include "platform/core/WriterIdentity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What one folder holds of a commit of several files (PendingFiles), written into that folder
// (FolderJournal) before the first file is put in place: the files of this folder by plain
// name, each with the hidden temporary that holds its new contents and the hidden backup of its
// old file, and the contents themselves by digest, so that a commit cut short can be finished
// or undone from what is on the disk. It names the set it belongs to (an id, how many folders
// it spans and this folder's place among them) and carries a checksum of itself.
//
// It starts with its writer (WriterIdentity and when it wrote), checksummed on its own: the
// writer puts that there alone as it takes the record's name, so that a record cut short still
// says whose it is.
//
// The first folder of a set is its home. The home's record is whole on the disk before any
// other folder's, and says whether the set is committed: the writer marks it so once every
// other folder's record is whole, and before the first rename. The other folders' records say
// where the home is (relative to them, and where it was when written); the home's record says
// where the others are, and waits for them under the set's own name (SetFileName) when its
// folder is settled before theirs.
class CommitRecord {
  public:
    struct Entry {
        std::string target;     // file name in the folder
        std::string temporary;  // hidden name of the new contents
        std::string backup;     // hidden name of the old file kept by a link; empty for none
        bool noReplace = false; // the name was free and is taken only while it stays free
        bool oldFile = false;   // a file stood at the target
        ContentDigest fresh;    // the new contents
        bool oldKnown = false;  // old holds the old file's contents
        ContentDigest old;
    };

    WriterIdentity writer;
    std::int64_t written = 0; // nanoseconds since 1970 (UTC), by the writer's clock

    std::string setId; // 32 hex digits, the same in every folder of the set
    std::uint32_t folderCount = 1;
    std::uint32_t index = 0; // this folder's place in the set; 0 is the home
    // The home's: the set is committed. The writer appends its mark (COMMITTED) to the record
    // written, after the checksum, and GIVEN_UP after that where it puts the set back: one byte
    // added to the end each time, as every disk writes it.
    bool committed = false;
    bool madeFolder = false; // the commit made this folder
    // The home, from this folder: relative, and the absolute path it had; both empty in the
    // home's own record.
    std::string home;
    std::string homePath;
    // In the home's record: the set's other folders (index 1 on), each relative to the home
    // and absolute, with the device and inode numbers it had, to tell it from another folder
    // found at its place (a stick's mount point while it is out).
    struct Other {
        std::string relative;
        std::string absolute;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Other &) const = default;
    };
    std::vector<Other> others;
    std::vector<Entry> entries;

    bool IsHome() const { return index == 0; }

    // The file name of a folder's record.
    static constexpr char FILE_NAME[] = ".~zentrova.commit";
    // The name a home's record waits under for the set's other folders.
    static std::string SetFileName(const std::string &setId);
    static bool IsSetFileName(const std::string &name);
    static constexpr char COMMITTED = '1';
    static constexpr char GIVEN_UP = '0';
    // No record of ours is larger; a larger file is read no further.
    static constexpr std::size_t LARGEST = 16 * 1024 * 1024;

    // The writer's part alone, as the writer puts it there first.
    std::string Heading() const;
    // The record's bytes, with the mark of a committed set, appended to bytes: nothing is
    // allocated where bytes has Room().
    void AppendTo(std::string &bytes) const;
    // Room enough for the bytes of this record with a backup and an old digest in every entry.
    std::size_t Room() const;
    std::string Bytes() const;

    enum class Reading {
        Whole,        // every check passed: out holds the record
        Cut,          // the start of a record (or nothing, or zeros): its writer stopped before
                      // the end; out.writer holds the writer where its part is whole
        Damaged,      // anything else
        OtherVersion, // a record of another version of the program
    };
    // Reads a record; writerKnown says whether out.writer was read. Nothing is allocated from a
    // count before its entries are read.
    static Reading Parse(std::string_view bytes, CommitRecord &out, bool *writerKnown = nullptr);
};
