#pragma once

#include "platform/core/ContentDigest.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What one folder holds of a commit of several files (PendingFiles), written into that folder
// (FolderJournal) before the first file is put in place: the files of this folder by plain
// name, each with the hidden temporary that holds its new contents and the hidden backup of its
// old file, and the contents themselves by digest, so that a commit cut short can be finished
// or undone from what is on the disk. It names the set it belongs to (an id and how many folders
// it spans), the machine that wrote it and when, and carries a checksum of itself.
//
// The first folder of a set is its home: the set is committed once the home's record is whole,
// which the writer makes sure of after every other folder's record is whole and before the first
// rename. The other folders' records say where the home is (relative to them, and where it was
// when written); the home's record says where the others are, and waits for them under the set's
// own name (SetFileName) when its folder is settled before theirs.
class CommitRecord {
  public:
    struct Entry {
        std::string target;     // file name in the folder
        std::string temporary;  // hidden name of the new contents
        std::string backup;     // hidden name of the old file kept by a link; empty for none
        bool noReplace = false; // the name was free and is taken only while it stays free
        bool oldFile = false;   // a file stood at the target
        ContentDigest fresh;    // the new contents
        bool oldKnown = false;  // old holds the old file's contents (where no backup keeps it)
        ContentDigest old;
    };

    std::string setId; // 32 hex digits, the same in every folder of the set
    std::uint32_t folderCount = 1;
    std::string machine;      // MachineId of the writer
    std::string host;         // its host name, for messages
    std::int64_t written = 0; // nanoseconds since 1970 (UTC)
    bool madeFolder = false;  // the commit made this folder
    // The home, from this folder: relative, and the absolute path it had; both empty in the
    // home's own record.
    std::string home;
    std::string homePath;
    // In the home's record: the set's other folders, each relative to the home and absolute.
    std::vector<std::pair<std::string, std::string>> others;
    std::vector<Entry> entries;

    bool IsHome() const { return home.empty() && homePath.empty(); }

    // The file name of a folder's record.
    static constexpr char FILE_NAME[] = ".~zentrova.commit";
    // The name a home's record waits under for the set's other folders.
    static std::string SetFileName(const std::string &setId);
    static bool IsSetFileName(const std::string &name);
    // No record of ours is larger; a larger file is read no further.
    static constexpr std::size_t LARGEST = 16 * 1024 * 1024;

    // The record's bytes, appended to bytes: nothing is allocated where bytes has Room().
    void AppendTo(std::string &bytes) const;
    // Room enough for the bytes of this record with a backup and an old digest in every entry.
    std::size_t Room() const;
    std::string Bytes() const;

    enum class Reading {
        Whole,  // every check passed: out holds the record
        Cut,    // the start of a record (or nothing, or zeros): its writer stopped before the
                // end, so nothing had been put in place yet
        Damaged // anything else
    };
    // Reads a record; nothing is allocated from a count before its entries are read.
    static Reading Parse(std::string_view bytes, CommitRecord &out);
};
