/*
 * Reads what one thread of a process is doing from /proc/<pid>/task/<tid>: its voluntary
 * context-switch count from status and the system call it is asleep in from syscall. LookAt reads
 * the count on both sides of the syscall file and repeats until the two agree, so the reported
 * call and the count belong to the same sleep; any file that cannot be read is taken to mean the
 * thread has ended. WaitForThread polls LookAt every millisecond until a predicate holds, and
 * ThreadNamed finds a thread by the name in its comm file.
 */
#include "tests/support/thread_watch.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tornavex::testing {
namespace {

std::string TaskFolder(pid_t pid, pid_t tid) {
  return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/";
}

// Scans status for the voluntary_ctxt_switches line; false when the file is gone or the line is
// missing or unreadable, which LookAt reports as an ended thread.
bool ReadSleeps(const std::string& folder, std::uint64_t& sleeps) {
  std::ifstream status(folder + "status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string name;
    if (fields >> name && name == "voluntary_ctxt_switches:") return static_cast<bool>(fields >> sleeps);
  }
  return false;
}

// "running", or "-1 ..." while asleep outside a system call, or the
// number of the system call and its arguments.
bool ReadSleepingIn(const std::string& folder, long& number) {
  std::ifstream file(folder + "syscall");
  std::string first;
  if (!(file >> first)) return false;
  // "running" is mapped to -1, the same value the file itself gives for a thread asleep outside a
  // system call.
  number = first == "running" ? -1 : std::stol(first);
  return true;
}

}  // namespace

bool ThreadState::InTimedSleep() const { return !ended && sleeping_in == SYS_clock_nanosleep; }

bool ThreadState::WaitingForInput() const {
  if (ended) return false;
  switch (sleeping_in) {
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
      return true;
    default:
      return false;
  }
}

pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// ru_nvcsw is the same voluntary context-switch figure ReadSleeps takes from another thread's
// status file.
std::uint64_t OwnSleeps() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return static_cast<std::uint64_t>(usage.ru_nvcsw);
}

ThreadState LookAt(pid_t pid, pid_t tid) {
  const std::string folder = TaskFolder(pid, tid);
  // If the count changed between the two reads, the thread woke and slept again meanwhile and the
  // syscall read may belong to either sleep, so the whole look is repeated.
  while (true) {
    ThreadState state;
    std::uint64_t after = 0;
    if (!ReadSleeps(folder, state.sleeps) || !ReadSleepingIn(folder, state.sleeping_in) ||
        !ReadSleeps(folder, after)) {
      return ThreadState{.ended = true};
    }
    if (after == state.sleeps) return state;
  }
}

pid_t ThreadNamed(pid_t pid, const std::string& name) {
  DIR* tasks = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    // Skips "." and ".."; every other entry of task is a numeric thread id.
    if (entry->d_name[0] == '.') continue;
    const pid_t tid = static_cast<pid_t>(std::stol(entry->d_name));
    std::ifstream comm(TaskFolder(pid, tid) + "comm");
    std::string comm_name;
    if (std::getline(comm, comm_name) && comm_name == name) {
      found = tid;
      break;
    }
  }
  ::closedir(tasks);
  return found;
}

ThreadState WaitForThread(pid_t pid, pid_t tid, const std::function<bool(const ThreadState&)>& seen,
                          const std::string& what, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const ThreadState state = LookAt(pid, tid);
    // The ended check comes before seen, so a predicate is never asked about a thread that has
    // gone.
    if (state.ended) throw std::runtime_error("no " + what + " seen: the thread ended");
    if (seen(state)) return state;
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("no " + what + " seen in " + std::to_string(timeout.count()) + " ms");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace tornavex::testing
