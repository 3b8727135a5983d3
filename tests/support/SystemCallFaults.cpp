/*
 * Defines open, write, fsync, rename and the other file calls with C linkage, so the program finds
 * them before the C library's. Each looks up the next definition with dlsym(RTLD_NEXT) once, asks
 * enter whether to fail, and otherwise passes its arguments through. One heap State behind
 * g_state, made and destroyed with a SystemCallFaults, holds the counters, the faults by kind and
 * the trace; while none is alive, every call runs untouched. g_inside marks work done for the tool
 * itself, such as a fault's action or a trace description, so the calls made there are neither
 * counted, failed nor traced.
 */
#include "tests/support/SystemCallFaults.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::SystemCallFaults;

// One planned failure of one kind of call: nth counts from 1 within the kind, err is the errno to
// return (0 lets the call run), and before runs first.
struct Fault {
    int nth; // 0: every call
    int err;
    std::function<void()> before;
};

struct State {
    // Every kind counted together; KillAt's nth is compared with it and Calls() reads it.
    long calls = 0;
    long killAt = 0;
    // Each kind's own tally, which a Fault's nth is compared with and Count() reads.
    int counts[SystemCallFaults::CallKinds] = {};
    std::vector<Fault> faults[SystemCallFaults::CallKinds];
    bool tracing = false;
    std::vector<std::string> traced;
};

State *g_state = nullptr;
// The calls a fault's own action makes are not counted.
bool g_inside = false;

// The errno value the call fails with, or 0 when it runs.
int enter(SystemCallFaults::Call call) {
    if (g_state == nullptr || g_inside)
        return 0;
    State &state = *g_state;
    // A call is counted before any fault is checked, so a failed call still counts: with
    // FailAt(Write, 2, EIO) the second write fails and Count(Write) is 2.
    ++state.calls;
    const int nth = ++state.counts[call];
    // The kill comes before the faults and before the real call, so the nth call never takes
    // effect.
    if (state.killAt != 0 && state.calls == state.killAt)
        ::kill(::getpid(), SIGKILL);
    // Faults are tried in the order they were added. One that matches with err 0 runs its action
    // and lets later faults still apply; the first match with a nonzero err decides the result.
    for (const Fault &fault : state.faults[call]) {
        if (fault.nth != 0 && fault.nth != nth)
            continue;
        if (fault.before) {
            // g_inside stays true while the action runs, so the action's own file calls go
            // straight to the C library.
            g_inside = true;
            fault.before();
            g_inside = false;
        }
        if (fault.err != 0)
            return fault.err;
    }
    return 0;
}

// The path a descriptor is open on.
std::string pathOf(int fd) {
    // Gives "." for AT_FDCWD; otherwise the link /proc/self/fd/N names the open file.
    if (fd == AT_FDCWD)
        return ".";
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    // readlink does not end its text with a zero byte, so the length comes from n; "?" when it
    // fails.
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("?");
}

std::string pathAt(int dir, const char *name) {
    // An absolute name, or one relative to the working directory, is kept as given.
    return name[0] == '/' || dir == AT_FDCWD ? std::string(name) : pathOf(dir) + "/" + name;
}

// Writes the call down while tracing; the description is made only then.
template <typename Describe> void trace(const char *kind, Describe describe) {
    if (g_state == nullptr || g_inside || !g_state->tracing)
        return;
    // The description may call pathOf, and g_inside keeps whatever it does out of the counts and
    // the trace.
    g_inside = true;
    g_state->traced.push_back(std::string(kind) + " " + describe());
    g_inside = false;
}

template <typename F> F next(const char *name) {
    // RTLD_NEXT finds the first definition after this object in lookup order, the one these
    // definitions hide; each caller keeps it in a static, so the lookup runs once.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Fails the way the real calls do, with -1 and errno set, before the call is passed on.
#define ZT_FAULT(call)                                                                             \
    if (const int err = enter(SystemCallFaults::call)) {                                           \
        errno = err;                                                                               \
        return -1;                                                                                 \
    }

// The mode an open passes, where its flags say there is one.
#define ZT_MODE                                                                                    \
    mode_t mode = 0;                                                                               \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                   \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = va_arg(args, mode_t);                                                               \
        va_end(args);                                                                              \
    }

} // namespace

namespace testsupport {

SystemCallFaults::SystemCallFaults() { g_state = new State(); }

// g_state is cleared before the State is deleted, so a call made in between sees no state and runs
// untouched.
SystemCallFaults::~SystemCallFaults() {
    State *state = g_state;
    g_state = nullptr;
    delete state;
}

void SystemCallFaults::FailAt(Call call, int nth, int err, std::function<void()> before) {
    // Faults are appended, so one added earlier is checked first.
    g_state->faults[call].push_back({nth, err, std::move(before)});
}

void SystemCallFaults::FailAlways(Call call, int err) {
    // nth 0 matches every call of the kind.
    g_state->faults[call].push_back({0, err, {}});
}

void SystemCallFaults::LikeFuseFat() {
    FailAlways(RenameNoReplace, EINVAL);
    FailAlways(Link, EPERM);
}

// 0 turns the kill off, since enter compares only a nonzero killAt.
void SystemCallFaults::KillAt(long nth) { g_state->killAt = nth; }

void SystemCallFaults::Trace() { g_state->tracing = true; }

const std::vector<std::string> &SystemCallFaults::Traced() const { return g_state->traced; }

long SystemCallFaults::Calls() const { return g_state->calls; }

int SystemCallFaults::Count(Call call) const { return g_state->counts[call]; }

} // namespace testsupport

extern "C" {

// open, open64, openat and openat64 all count as Open, so a test's nth counts them together.
int open(const char *path, int flags, ...) {
    static const auto real = next<int (*)(const char *, int, ...)>("open");
    ZT_MODE
    ZT_FAULT(Open)
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    static const auto real = next<int (*)(const char *, int, ...)>("open64");
    ZT_MODE
    ZT_FAULT(Open)
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat");
    ZT_MODE
    ZT_FAULT(Open)
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...) {
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    ZT_MODE
    ZT_FAULT(Open)
    return real(dir, path, flags, mode);
}

ssize_t write(int fd, const void *buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    ZT_FAULT(Write)
    return real(fd, buffer, count);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    // Traced before the fault check, so a call that is made to fail still appears in Traced().
    trace("fsync", [&] { return pathOf(fd); });
    ZT_FAULT(Fsync)
    return real(fd);
}

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    ZT_FAULT(Close)
    return real(fd);
}

int rename(const char *from, const char *to) noexcept {
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    trace("rename", [&] { return std::string(from) + " " + to; });
    ZT_FAULT(Rename)
    return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept {
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    trace("rename", [&] { return pathAt(fromDir, from) + " " + pathAt(toDir, to); });
    ZT_FAULT(Rename)
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to,
              unsigned int flags) noexcept {
    static const auto real =
        next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    trace("rename", [&] { return pathAt(fromDir, from) + " " + pathAt(toDir, to); });
    // Any nonzero flag, not just one kind, counts as RenameNoReplace, which LikeFuseFat fails with
    // EINVAL.
    if (flags != 0) {
        ZT_FAULT(RenameNoReplace)
    } else {
        ZT_FAULT(Rename)
    }
    return real(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to) noexcept {
    static const auto real = next<int (*)(const char *, const char *)>("link");
    trace("link", [&] { return std::string(from) + " " + to; });
    ZT_FAULT(Link)
    return real(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept {
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    trace("link", [&] { return pathAt(fromDir, from) + " " + pathAt(toDir, to); });
    ZT_FAULT(Link)
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char *path) noexcept {
    static const auto real = next<int (*)(const char *)>("unlink");
    trace("unlink", [&] { return std::string(path); });
    ZT_FAULT(Unlink)
    return real(path);
}

int unlinkat(int dir, const char *path, int flags) noexcept {
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    trace("unlink", [&] { return pathAt(dir, path); });
    ZT_FAULT(Unlink)
    return real(dir, path, flags);
}

int mkdir(const char *path, mode_t mode) noexcept {
    static const auto real = next<int (*)(const char *, mode_t)>("mkdir");
    ZT_FAULT(Mkdir)
    return real(path, mode);
}

int rmdir(const char *path) noexcept {
    static const auto real = next<int (*)(const char *)>("rmdir");
    ZT_FAULT(Rmdir)
    return real(path);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    ZT_FAULT(Chown)
    return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) noexcept {
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    ZT_FAULT(Chmod)
    return real(fd, mode);
}

int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags) noexcept {
    static const auto real =
        next<int (*)(int, const char *, const void *, size_t, int)>("fsetxattr");
    ZT_FAULT(SetXattr)
    return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char *name) noexcept {
    static const auto real = next<int (*)(int, const char *)>("fremovexattr");
    // Removing an attribute counts as SetXattr too, so one fault there covers both calls.
    ZT_FAULT(SetXattr)
    return real(fd, name);
}

} // extern "C"
