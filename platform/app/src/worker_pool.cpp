/*
 * Runs tasks on threads that the first spawn starts: one per hardware thread, or one when that
 * count is unknown. Tasks wait in a shared queue under mutex_, and each spawn wakes one worker.
 */
#include "platform/app/worker_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vevuru::platform {

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (threads_.empty()) {
      const unsigned count = std::max(1u, std::thread::hardware_concurrency());
      for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Workers stop as soon as they see the flag, so queued tasks that have not started when the
      // pool is destroyed never run.
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& failure) {
      // A task answers its own command; one that throws has a defect, which must not end the
      // other workers.
      std::fprintf(stderr, "vevuru: a worker task failed: %s\n", failure.what());
    }
  }
}

}  // namespace vevuru::platform
