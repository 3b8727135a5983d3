#pragma once

#include "platform/core/CString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mounted file systems, standing in for drive letters and drive types: an optical disc or a
// floppy disk is found where it is mounted.
namespace MountedMedia {

struct Entry {
    CString device;
    CString folder;
    CString type;
};

// The entries of a mount table in the form of /proc/self/mounts (device, folder, type,
// options, ...), octal escapes such as \040 decoded. Lines with fewer than three fields are
// left out.
std::vector<Entry> Parse(std::string_view table);
// This process's mount table; empty when it cannot be read.
std::vector<Entry> Read();

// The folders of mounted optical discs (iso9660, udf), in table order.
std::vector<CString> CdRomFolders(const std::vector<Entry> &entries);
// The folders of mounted floppy disks (devices /dev/fd<n>), in table order.
std::vector<CString> FloppyFolders(const std::vector<Entry> &entries);

// The type of the file system whose files have the device number (st_dev), as
// /proc/self/mountinfo names it ("ext4", "fuse.sshfs", "fuseblk"); empty when it cannot be told.
std::string TypeOfDevice(std::uint64_t device);
// Whether a file system of the type reaches other machines' files while its locks stay on
// this machine: FUSE shares (sshfs and the like) and 9p. FUSE drivers of a local disk or
// image (fuseblk, fusefat, exfat, ntfs-3g) are local.
bool SharedWithoutLocks(std::string_view type);
// Whether a file system of the type keeps on the disk what was synchronised before what came
// after it, through a power cut: the kernel's local file systems. FUSE drivers may not.
bool KeepsSyncedOrder(std::string_view type);

} // namespace MountedMedia
