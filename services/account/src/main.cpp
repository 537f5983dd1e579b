// vevuru-account-service: serves the account API until SIGTERM or SIGINT.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "account/options.hpp"
#include "account/process_limits.hpp"
#include "account/secrets.hpp"
#include "account/service.hpp"

int main(int argc, char** argv) {
  using namespace vevuru::account;
  Options options;
  try {
    options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "vevuru-account-service: " << error.what() << "\n" << kUsage;
    return 2;
  }

  // The stop signals are taken by one thread, outside any handler, before other threads exist.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  raiseOpenFileLimit();
  try {
    initSecrets();
    AccountService service(options);
    const std::string address = service.bind();
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      service.stop();
    });
    nameThread(stopper, "stopper");
    std::cout << "listening on " << address << std::endl;
    service.run();
    // Ended by something else than a signal: wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  } catch (const std::exception& error) {
    std::cerr << "vevuru-account-service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
