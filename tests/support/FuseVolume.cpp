/*
 * Makes and mounts a FAT or exFAT image, or a bindfs view of a folder, by running system tools
 * through the shell, and unmounts and remounts it for tests. The constructor stops at the first
 * step that fails and leaves ready false with reason set. mount and unmount alone attach and
 * detach m_root, and TakeOut and PutBackAt keep ready in step with them.
 */
#include "tests/support/FuseVolume.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

bool run(const std::string &command) {
    // Output is discarded; true only when the shell reports exit status 0.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a command prints.
std::string output(const std::string &command) {
    std::string text;
    // Empty when the command cannot be started or prints nothing; a line longer than 255 bytes is
    // cut there.
    if (FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 256> line{};
        if (std::fgets(line.data(), static_cast<int>(line.size()), pipe))
            text = line.data();
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

FuseVolume::FuseVolume(const fs::path &dir, Kind kind, const std::string &options)
    : m_kind(kind), m_options(options), m_dir(dir), m_root(dir / "stick") {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        reason = "mounting through FUSE takes root and /dev/fuse";
        return;
    }
    const std::string image = (dir / "stick.img").string();
    fs::create_directories(m_root);
    if (kind == Share) {
        fs::create_directories(dir / "shared");
    } else if (!run("truncate -s 32M " + image)) {
        reason = "no image could be made";
        return;
    }
    if (kind == Fat && !run("mkfs.vfat " + image)) {
        reason = "mkfs.vfat failed (package dosfstools)";
        return;
    }
    if (kind == ExFat) {
        // losetup -f --show attaches the image to a free loop device and prints the device's name,
        // which mount and the destructor then use.
        m_loop = output("losetup -f --show " + image);
        if (m_loop.empty() || !run("mkfs.exfat " + m_loop)) {
            reason = "losetup or mkfs.exfat failed (package exfatprogs)";
            return;
        }
    }
    ready = mount();
    if (!ready)
        reason = "fusefat, exfat-fuse or bindfs failed (packages fusefat, exfat-fuse, bindfs)";
}

bool FuseVolume::mount() {
    switch (m_kind) {
    case Fat:
        return run("fusefat -o rw+ " + (m_dir / "stick.img").string() + " " + m_root.string());
    case ExFat:
        return run("mount.exfat-fuse " + m_loop + " " + m_root.string());
    case Share:
        return run("bindfs " + m_options + " " + (m_dir / "shared").string() + " " +
                   m_root.string());
    }
    return false;
}

fs::path FuseVolume::MountSecond(const std::string &name, const std::string &options) {
    // Only a ready Share gets a second mount, and only once; any other call returns empty.
    if (!ready || m_kind != Share || !m_second.empty())
        return {};
    const fs::path second = m_dir / name;
    fs::create_directories(second);
    if (!run("bindfs " + options + " " + (m_dir / "shared").string() + " " + second.string()))
        return {};
    m_second = second;
    return m_second;
}

bool FuseVolume::unmount() {
    // When fusermount cannot unmount, a lazy detach (MNT_DETACH) takes the mount out of the tree
    // even while it is busy.
    if (run("fusermount -u " + m_root.string()))
        return true;
    return ::umount2(m_root.c_str(), MNT_DETACH) == 0;
}

bool FuseVolume::MountAgainAt(const std::string &name) { return TakeOut() && PutBackAt(name); }

bool FuseVolume::TakeOut() {
    if (!ready || !unmount())
        return false;
    ready = false;
    return true;
}

bool FuseVolume::PutBackAt(const std::string &name) {
    if (ready)
        return false;
    // root() reports the new place from here on, even if mounting there fails.
    m_root = m_dir / name;
    fs::create_directories(m_root);
    ready = mount();
    return ready;
}

FuseVolume::~FuseVolume() {
    // The second mount is taken down first and then the first; the loop device is freed last, once
    // exfat-fuse has let go of it.
    if (!m_second.empty() && !run("fusermount -u " + m_second.string()))
        ::umount2(m_second.c_str(), MNT_DETACH);
    if (ready)
        unmount();
    if (!m_loop.empty())
        run("losetup -d " + m_loop);
}

} // namespace testsupport
