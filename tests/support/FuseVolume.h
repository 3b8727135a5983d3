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

    // Makes a 32 MiB image (or the shared folder) in dir and mounts it at dir/"stick". A share
    // is mounted with bindfs's options too: "--force-user=2003" for a share that shows every
    // file as another user's (sshfs without ID mapping), "-o entry_timeout=5,attr_timeout=5"
    // for one that keeps what it saw for a while (sshfs's cache).
    FuseVolume(const std::filesystem::path &dir, Kind kind, const std::string &options = {});
    ~FuseVolume();
    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    const std::filesystem::path &root() const { return m_root; }
    // Takes the stick out and puts it back, mounted at dir/name, as it comes back at another
    // place; false when it could not be mounted again.
    bool MountAgainAt(const std::string &name);
    // Takes the stick out; PutBackAt mounts it again at dir/name. False when it could not be.
    bool TakeOut();
    bool PutBackAt(const std::string &name);
    // The shared folder mounted a second time at dir/name, with its own options: its locks and
    // caches are its own, as another computer's mount of the same share; empty when it could
    // not be mounted.
    std::filesystem::path MountSecond(const std::string &name, const std::string &options = {});
    bool ready = false;
    std::string reason;

  private:
    bool mount();
    bool unmount();

    Kind m_kind;
    std::string m_options;
    std::filesystem::path m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_second;
    std::string m_loop;
};

} // namespace testsupport
