/*
 * Appends one "address link" line per send to the outbox file. The file is opened afresh on each
 * call, in append mode with owner-only permissions, and fsynced before closing. The mutex keeps
 * this process's sends from interleaving, and any failure throws runtime_error.
 */
#include "account/outbox.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vevuru::account {

void Outbox::send(std::string_view address, std::string_view link) {
  std::string line;
  line.append(address).append(" ").append(link).append("\n");
  std::lock_guard lock(mutex_);
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the outbox: " + std::string(strerror(errno)));
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write to the outbox");
}

}  // namespace vevuru::account
