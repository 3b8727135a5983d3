/*
 * Builds this process's identity from /proc and the user database, and tells whether a process
 * recorded by another writer still runs. Self caches one copy under a mutex and rebuilds it
 * whenever the pid or effective uid differs from the cached one, as after a fork or a change of
 * user. Tag hashes the boot id and PID-namespace inode into 8 hex digits. LifeOf compares a
 * record's tag with the one this process would write, and only when they match reads the recorded
 * pid's start from /proc.
 */
#include "platform/core/WriterIdentity.h"

#include "platform/core/ContentDigest.h"
#include "platform/core/FileReplacement.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unopenable file yields an empty line, which each caller treats as "none".
std::string firstLine(const char *path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The start of a process in clock ticks after the boot (field 22 of its stat), 0 when it has
// none (it has ended).
std::uint64_t startOf(const std::string &pid) {
    const std::string stat = firstLine(("/proc/" + pid + "/stat").c_str());
    // The name in parentheses may hold blanks and parentheses: the fields follow the last one.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The text after the last ')' begins with field 3 (the state), so counting starts at 3.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            std::uint64_t start = 0;
            const auto [end, ec] =
                std::from_chars(field.data(), field.data() + field.size(), start);
            // Anything other than a whole number, such as "12a", yields 0, as for an ended
            // process.
            return ec == std::errc() && end == field.data() + field.size() ? start : 0;
        }
    return 0;
}

std::string bootId() {
    std::string hex;
    for (const char c : firstLine("/proc/sys/kernel/random/boot_id"))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A boot id of 36 characters with 4 dashes leaves 32 hex digits; anything else gives empty,
    // which LifeOf answers with Unknown.
    return hex.size() == 32 ? hex : std::string();
}

std::uint64_t namespaceOfPids() {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

} // namespace

WriterIdentity WriterIdentity::Self() {
    static std::mutex mutex;
    static pid_t owner = 0;
    static WriterIdentity self;
    std::lock_guard<std::mutex> lock(mutex);
    const pid_t pid = ::getpid();
    if (owner != pid || self.uid != ::geteuid()) {
        self.machine = FileReplacement::MachineId();
        self.boot = bootId();
        self.pidNamespace = namespaceOfPids();
        self.pid = static_cast<std::uint64_t>(pid);
        self.start = startOf("self");
        self.uid = ::geteuid();
        self.user = UserName(self.uid);
        self.host = FileReplacement::HostName();
        owner = pid;
    }
    return self;
}

std::string WriterIdentity::Tag(const std::string &boot, std::uint64_t pidNamespace) {
    return ContentDigest::OfBytes(boot + "/" + std::to_string(pidNamespace)).Hex().substr(0, 8);
}

WriterIdentity::Life WriterIdentity::LifeOf(const std::string &tag, std::uint64_t pid,
                                            std::uint64_t start) {
    const WriterIdentity self = Self();
    if (self.boot.empty() || tag != Tag(self.boot, self.pidNamespace))
        return Life::Unknown;
    // A pid reused by a later process has another start time, so it reads as Ended.
    return pid != 0 && start != 0 && startOf(std::to_string(pid)) == start ? Life::Alive
                                                                           : Life::Ended;
}

std::string WriterIdentity::UserName(std::uint32_t uid) {
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}
