#pragma once

#include <functional>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// How a child process runs: as the next run of the program does, as another user, or in a PID
// namespace of its own, where no process number of this one is seen (as on another computer).
struct ChildOptions {
    bool ownPidNamespace = false;
    bool otherUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// A child process running action, started at once.
class Child {
  public:
    explicit Child(const std::function<bool()> &action, const ChildOptions &options = {});
    // Waits for the child.
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // 0 when action answered true, 1 when false, 128 + n when signal n ended the child (or
    // its process in the namespace), 2 when it could not be given the options.
    int Wait();

  private:
    pid_t m_pid;
    int m_status = -1;
};

// Runs action in a child and waits for it: its ending as Child::Wait tells it.
int RunInChild(const std::function<bool()> &action, const ChildOptions &options = {});
// Whether this process may make PID namespaces and act as other users (it is root).
bool MayUseNamespaces();

} // namespace testsupport
