#pragma once

#include <cstdint>
#include <string>

// Who writes a commit record or a hidden file, as a reader on another mount or computer can
// check it: the machine (which clones of one image share), its boot (new at every boot and in
// every clone), the process with its start, and the user.
struct WriterIdentity {
    std::string machine;            // /etc/machine-id
    std::string boot;               // /proc/sys/kernel/random/boot_id, 32 hex digits
    std::uint64_t pidNamespace = 0; // the inode of /proc/self/ns/pid
    std::uint64_t pid = 0;
    std::uint64_t start = 0; // the process's start, in clock ticks after the boot
    std::uint32_t uid = 0;
    std::string user; // the user name of uid
    std::string host;

    // This process (a child process is itself, not its parent).
    static WriterIdentity Self();
    // 8 hex digits that differ between boots and PID namespaces: where two writers share them,
    // each can tell whether the other's process still runs.
    static std::string Tag(const std::string &boot, std::uint64_t pidNamespace);

    enum class Life {
        Alive,
        Ended,
        Unknown // another boot, machine or PID namespace: its processes cannot be seen
    };
    // Whether the process of the boot and namespace (as Tag gives them), pid and start runs.
    static Life LifeOf(const std::string &tag, std::uint64_t pid, std::uint64_t start);
    // The user name of a uid as the system spells it, else its number.
    static std::string UserName(std::uint32_t uid);
};
