/*
 * Runs a predicate in a forked child and reports how the child ended as one number. The child may
 * first take another user's groups and IDs. For a PID namespace it forks once more, so the
 * predicate runs as process 1 there, and the middle process then ends as that one did. Child keeps
 * the status, so Wait and the destructor reap the child only once.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

int ending(int status) {
    // Signal n gives 128 + n; an ending that is neither a signal nor an exit gives 2.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

int waitFor(pid_t pid) {
    int status = 0;
    // Retried when a signal interrupts the wait; any other failure counts as 2.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    return ending(status);
}

// The child's answer; an exception ends it as false would, never back in the caller's code.
int answer(const std::function<bool()> &action) noexcept {
    try {
        return action() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

[[noreturn]] void run(const std::function<bool()> &action, const ChildOptions &options) {
    // setuid comes last because, once it runs, the process no longer has root's right to change
    // its groups and group ID.
    if (options.otherUser && (::setgroups(options.groups.size(), options.groups.data()) != 0 ||
                              ::setgid(options.gid) != 0 || ::setuid(options.uid) != 0))
        ::_exit(2);
    if (options.ownPidNamespace) {
        if (::unshare(CLONE_NEWPID) != 0)
            ::_exit(2);
        // The namespace takes the next child, as its process 1.
        const pid_t inside = ::fork();
        if (inside == 0)
            ::_exit(answer(action));
        const int end = inside < 0 ? 2 : waitFor(inside);
        // Ended as that process ended.
        if (end > 128) {
            // Restores the default action so that raise ends this process by the same signal, and
            // the parent's waitFor sees 128 + n.
            std::signal(end - 128, SIG_DFL);
            ::raise(end - 128);
        }
        ::_exit(end);
    }
    ::_exit(answer(action));
}

} // namespace

Child::Child(const std::function<bool()> &action, const ChildOptions &options) : m_pid(::fork()) {
    if (m_pid == 0)
        run(action, options);
}

Child::~Child() { Wait(); }

int Child::Wait() {
    // -1 means the child has not been reaped yet; a failed fork (pid below 0) gives 2.
    if (m_status < 0)
        m_status = m_pid < 0 ? 2 : waitFor(m_pid);
    return m_status;
}

int RunInChild(const std::function<bool()> &action, const ChildOptions &options) {
    return Child(action, options).Wait();
}

bool MayUseNamespaces() { return ::geteuid() == 0; }

} // namespace testsupport
