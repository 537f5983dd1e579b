#include "platform/updater_testing/test_certificates.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vevuru::platform::updater_testing {

namespace fs = std::filesystem;

void runTool(const std::string& commandLine) {
  // The tool's output is discarded; only its exit status decides whether this throws.
  if (std::system((commandLine + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + commandLine);
}

fs::path newTestFolder(const std::string& name) {
  // The process id together with a counter that is shared across threads keeps concurrent runs and
  // repeated calls in separate folders.
  static std::atomic<int> counter = 0;
  const auto folder =
      fs::temp_directory_path() /
      ("vevuru-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // A folder left behind by an earlier process with the same id is cleared first, so the result
  // always starts empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A function, not a constant: certificates may be made while statics are still being built.
std::string newKey() { return "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"; }

// A certificate for the names, issued by the CA.
void issue(const fs::path& folder, const std::string& name, const std::string& altNames,
           fs::path& certificate, fs::path& key, const fs::path& ca, const fs::path& caKey) {
  certificate = folder / (name + ".pem");
  key = folder / (name + ".key");
  const auto request = folder / (name + ".csr");
  const auto extensions = folder / (name + ".ext");
  // The extensions mark a leaf certificate for server use and carry the subject alternative names
  // that clients check against the host they connect to.
  std::ofstream(extensions) << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                            << "subjectAltName=" << altNames << "\n";
  runTool("openssl req " + newKey() + " -keyout " + quoted(key) + " -out " + quoted(request) +
          " -subj /CN=" + name);
  // Signs the request with the CA key; -CAcreateserial creates the CA's serial file if it does not
  // exist yet.
  runTool("openssl x509 -req -in " + quoted(request) + " -CA " + quoted(ca) + " -CAkey " +
          quoted(caKey) + " -CAcreateserial -days 2 -out " + quoted(certificate) + " -extfile " +
          quoted(extensions));
}

}  // namespace

TestCertificates::TestCertificates() : folder(newTestFolder("test-ca")) {
  ca = folder / "ca.pem";
  const auto caKey = folder / "ca.key";
  runTool("openssl req -x509 " + newKey() + " -keyout " + quoted(caKey) + " -out " + quoted(ca) +
          " -days 2 -subj '/CN=Vevuru Test CA' -addext basicConstraints=critical,CA:TRUE"
          " -addext keyUsage=critical,keyCertSign,cRLSign");
  // The CA files must exist before this point, because both issued certificates are signed with
  // them.
  issue(folder, "server", "IP:127.0.0.1", serverCertificate, serverKey, ca, caKey);
  issue(folder, "other-host", "DNS:updates.example.org", otherHostCertificate, otherHostKey, ca,
        caKey);
  // Has the right IP name but is not issued by the CA, so a client trusting only the CA rejects it
  // on trust.
  selfSignedCertificate = folder / "self-signed.pem";
  selfSignedKey = folder / "self-signed.key";
  runTool("openssl req -x509 " + newKey() + " -keyout " + quoted(selfSignedKey) + " -out " +
          quoted(selfSignedCertificate) +
          " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
}

TestCertificates::~TestCertificates() {
  // The error_code overload keeps the destructor from throwing when the folder cannot be removed.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace vevuru::platform::updater_testing
