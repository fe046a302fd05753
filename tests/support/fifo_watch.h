#pragma once
// A FIFO planted where a file is expected, and a watch that frees whoever blocks in open() on
// it after a generous time-out, so that a reader or writer that waits fails its test instead
// of hanging the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace halcyra::test {

class FifoWatch {
 public:
  explicit FifoWatch(std::string path, std::chrono::seconds patience = std::chrono::seconds(20))
      : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path_);
    ::signal(SIGPIPE, SIG_IGN);  // a freed writer must not end the test program
    watcher_ = std::thread([this, patience] {
      std::unique_lock lock(mutex_);
      if (cv_.wait_for(lock, patience, [this] { return done_; })) return;
      // Opening both ends never blocks, and completes the waiting open of either kind; a
      // waiter that comes back for the next line is freed again.
      do {
        const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        freed_ = true;
        if (fd >= 0) ::close(fd);
      } while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; }));
    });
  }
  ~FifoWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    watcher_.join();
  }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // True when someone had to be freed: they waited on the FIFO.
  bool Freed() {
    std::lock_guard lock(mutex_);
    return freed_;
  }

 private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool freed_ = false;
  std::thread watcher_;
};

}  // namespace halcyra::test
