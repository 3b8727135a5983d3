#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A USB stick as a Linux desktop mounts it: a FAT image mounted through FUSE by fusefat, or an
// exFAT image on a loop device mounted by exfat-fuse. Such file systems rename only by
// replacing and have no hard links. Or a share reached through FUSE, as sshfs reaches another
// computer's folder: a folder of this one mounted by bindfs. Mounting takes root, /dev/fuse and
// the tools; ready says whether it worked, and reason why not.
class FuseVolume {
  public:
    enum Kind { Fat, ExFat, Share };

    // Makes a 32 MiB image (or the shared folder) in dir and mounts it at dir/"stick".
    FuseVolume(const std::filesystem::path &dir, Kind kind);
    ~FuseVolume();
    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    const std::filesystem::path &root() const { return m_root; }
    // Takes the stick out and puts it back, mounted at dir/name, as it comes back at another
    // place; false when it could not be mounted again.
    bool MountAgainAt(const std::string &name);
    bool ready = false;
    std::string reason;

  private:
    bool mount();
    bool unmount();

    Kind m_kind;
    std::filesystem::path m_dir;
    std::filesystem::path m_root;
    std::string m_loop;
};

} // namespace testsupport
