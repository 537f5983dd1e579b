/*
 * Checks buildOnContextThread in two cases. In the first, the build runs on a separate thread
 * named vevuru-context with an 8 MiB stack, and its result is returned. In the second, an
 * exception thrown inside the build comes out as ContextBuildError.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

#include "chess_vevuru_lib/context_thread.hpp"

namespace vevuru::chess_vevuru_lib {
namespace {

TEST(ContextThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::thread::id builder;
  // Linux limits a thread name to 16 bytes, terminator included.
  char name[16] = {};
  const auto context = buildOnContextThread([&] {
    pthread_attr_t attributes;
    // Reads the attributes of the running thread rather than of a request, so stack shows the size
    // the thread was given.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    builder = std::this_thread::get_id();
    vevuru::platform::ApplicationContext built;
    built.config.identifier = "built on the context thread";
    return built;
  });
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_NE(builder, std::this_thread::get_id());
  EXPECT_STREQ(name, "vevuru-context");
  EXPECT_EQ(context.config.identifier, "built on the context thread");
}

TEST(ContextThread, AFailureInsideTheBuildIsReportedAsAFailedContext) {
  EXPECT_THROW(buildOnContextThread([]() -> vevuru::platform::ApplicationContext {
                 throw std::invalid_argument("not a semantic version: 0.2");
               }),
               ContextBuildError);
}

}  // namespace
}  // namespace vevuru::chess_vevuru_lib
