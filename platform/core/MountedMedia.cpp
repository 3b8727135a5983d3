/*
 * Reads the kernel's mount tables for this process and sorts their entries. Parse splits
 * /proc/self/mounts text into device, folder and type; the disc and floppy functions filter those
 * entries in table order. TypeOfDevice looks a device number up in /proc/self/mountinfo, and the
 * two type tests classify the name it returns. No state is kept, so each call reads the table
 * afresh.
 */
#include "platform/core/MountedMedia.h"

#include "platform/core/Path.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/sysmacros.h>

namespace MountedMedia {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// "\040" and the like back to the byte they stand for.
std::string decode(const std::string &field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::vector<Entry> Parse(std::string_view table) {
    std::vector<Entry> entries;
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        // Fields are split on white space before decode runs, so an escaped space inside a folder
        // name stays within its field; options and any later fields are not read.
        std::istringstream fields(line);
        std::string device, folder, type;
        if (fields >> device >> folder >> type)
            entries.push_back({Path::FromNative(decode(device)), Path::FromNative(decode(folder)),
                               CString(type)});
    }
    return entries;
}

std::vector<Entry> Read() {
    std::ifstream in("/proc/self/mounts");
    if (!in)
        return {};
    return Parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<CString> CdRomFolders(const std::vector<Entry> &entries) {
    std::vector<CString> folders;
    for (const Entry &entry : entries) {
        if (entry.type == "iso9660" || entry.type == "udf")
            folders.push_back(entry.folder);
    }
    return folders;
}

std::vector<CString> FloppyFolders(const std::vector<Entry> &entries) {
    std::vector<CString> folders;
    for (const Entry &entry : entries) {
        const CString &device = entry.device;
        // A digit must follow "/dev/fd" at once: "/dev/fd0" qualifies, while "/dev/fd" alone or
        // "/dev/fdx" does not.
        if (device.GetLength() > 7 && device.Left(7) == "/dev/fd" &&
            device.Mid(7).FindOneOf("0123456789") == 0)
            folders.push_back(entry.folder);
    }
    return folders;
}

std::string TypeOfDevice(std::uint64_t device) {
    std::ifstream in("/proc/self/mountinfo");
    // Matched as the major:minor text that mountinfo puts in its third field; major 8 and minor 1
    // give "8:1".
    const std::string wanted = std::to_string(major(static_cast<dev_t>(device))) + ":" +
                               std::to_string(minor(static_cast<dev_t>(device)));
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root folder options [optional fields] - type source options
        std::istringstream fields(line);
        std::string id, parent, number, field;
        if (!(fields >> id >> parent >> number) || number != wanted)
            continue;
        // The number of optional fields varies, so the type is taken as the field after the lone
        // "-". A matching line without one falls through to later lines, and an unreadable file
        // gives empty.
        while (fields >> field)
            if (field == "-")
                return fields >> field ? field : std::string();
    }
    return {};
}

bool SharedWithoutLocks(std::string_view type) {
    if (type == "9p")
        return true;
    // Plain "fuse" counts as shared. "fuseblk" lacks the dot and so is local, and among "fuse."
    // types only the listed drivers of local disks are local.
    if (type == "fuse")
        return true;
    if (type.substr(0, 5) != "fuse.")
        return false;
    const std::string_view driver = type.substr(5);
    return driver != "fusefat" && driver != "exfat" && driver != "ntfs-3g" && driver != "ntfs" &&
           driver != "fuse2fs";
}

bool KeepsSyncedOrder(std::string_view type) {
    // Exact matches only: any type not listed, every FUSE type included, gives false.
    for (const std::string_view kept : {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs",
                                        "vfat", "msdos", "exfat", "ntfs3", "tmpfs", "overlay"})
        if (type == kept)
            return true;
    return false;
}

} // namespace MountedMedia
