// A look at what a thread of a process is doing, read from /proc. A test
// that checks that something did not happen first makes sure that the
// thread which would have done it has been where it could have: for
// example asleep in one of the platform's waits, which poll in short
// sleeps and check their keys and flags between them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tornavex::testing {

struct ThreadState {
  bool ended = false;
  // The system call it is asleep in; -1 while it runs or is about to.
  long sleeping_in = -1;
  // How often it has gone to sleep so far: in a sleep, a wait for a lock,
  // a wait for the disk.
  std::uint64_t sleeps = 0;

  // Asleep in std::this_thread::sleep_for, as the platform's waits poll.
  // The tests' own programs sleep otherwise, so that this tells them apart.
  bool InTimedSleep() const;
  // Asleep waiting for a file descriptor (poll, select).
  bool WaitingForInput() const;
};

// The calling thread's id, as /proc names it.
pid_t CurrentThreadId();
// How often the calling thread has gone to sleep so far.
std::uint64_t OwnSleeps();

// One consistent look: its sleep count did not change while it was read.
ThreadState LookAt(pid_t pid, pid_t tid);

// The id of the thread of process pid with this name, or 0.
pid_t ThreadNamed(pid_t pid, const std::string& name);

// Looks at the thread until `seen` holds and returns that state; throws
// std::runtime_error ("no <what> seen ...") when the thread ends first or
// after the timeout, which only bounds a test whose program went wrong.
ThreadState WaitForThread(pid_t pid, pid_t tid, const std::function<bool(const ThreadState&)>& seen,
                          const std::string& what,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace tornavex::testing
