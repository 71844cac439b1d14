// A task run on a thread of its own beside the command's main thread. Join waits for it and
// throws again whatever it threw (std::bad_alloc above all), so that a failure on the worker
// ends the command as it would on the main thread. The destructor joins a task not yet joined,
// so that no path out of a scope, an exception included, leaves the thread running over
// state that is gone: declare the task after everything it uses.
#pragma once

#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace zantp::tool {

class BackgroundTask {
 public:
  BackgroundTask() = default;
  explicit BackgroundTask(std::function<void()> task) { Start(std::move(task)); }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  ~BackgroundTask() { Wait(); }

  // Runs task on a new thread; a task started before is waited for first (its failure, if
  // any, is kept for the next Join).
  void Start(std::function<void()> task) {
    Wait();
    thread_ = std::thread([this, task = std::move(task)] {
      try {
        task();
      } catch (...) {
        failure_ = std::current_exception();
      }
    });
  }

  // Waits for the task and throws what it threw.
  void Join() {
    Wait();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  std::thread thread_;
  std::exception_ptr failure_;
};

}  // namespace zantp::tool
