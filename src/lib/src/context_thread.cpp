/*
 * Runs a context-building function on its own POSIX thread with an 8 MiB stack and returns what it
 * built. buildOnContextThread keeps a Job on its own stack, passes its address to body and joins
 * before reading it, so the Job and the build it refers to outlive the thread. A build that throws
 * leaves the result empty, which the caller reports as ContextBuildError.
 */
#include "chess_vevuru_lib/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vevuru::chess_vevuru_lib {

namespace {

struct Job {
  const ContextBuild& build;
  std::optional<vevuru::platform::ApplicationContext> result;
};

void* body(void* argument) {
  auto& job = *static_cast<Job*>(argument);
  pthread_setname_np(pthread_self(), "vevuru-context");
  try {
    // No exception leaves the thread: it is printed here, and the empty result is what tells the
    // caller that the build failed.
    job.result = job.build();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vevuru: the context thread failed: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "vevuru: the context thread failed\n");
  }
  return nullptr;
}

std::string failureText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

vevuru::platform::ApplicationContext buildOnContextThread(const ContextBuild& build) {
  Job job{build, std::nullopt};
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0)
    throw ContextThreadStartError(failureText("the 8 MiB context thread failed to start", error));
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, &body, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    throw ContextThreadStartError(failureText("the 8 MiB context thread failed to start", error));
  pthread_join(thread, nullptr);
  if (!job.result) throw ContextBuildError("creating the ApplicationContext failed");
  return std::move(*job.result);
}

}  // namespace vevuru::chess_vevuru_lib
