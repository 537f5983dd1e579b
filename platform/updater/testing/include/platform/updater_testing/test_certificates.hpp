#pragma once

#include <filesystem>

namespace vevuru::platform::updater_testing {

// A test CA and server certificates for 127.0.0.1, made with the openssl tool in a new folder
// that is removed again. Only a test build trusts the CA, and only when told to.
struct TestCertificates {
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  std::filesystem::path folder;
  std::filesystem::path ca;  // the test CA's certificate
  // Issued by the test CA for the address 127.0.0.1.
  std::filesystem::path serverCertificate, serverKey;
  // Issued by the test CA, but for another host name only.
  std::filesystem::path otherHostCertificate, otherHostKey;
  // For 127.0.0.1, but signed by itself, not by the test CA.
  std::filesystem::path selfSignedCertificate, selfSignedKey;
};

// Runs a shell command line; throws when it fails. Tests build their command lines from paths
// they made themselves.
void runTool(const std::string& commandLine);

// A new empty folder under the temporary folder.
std::filesystem::path newTestFolder(const std::string& name);

}  // namespace vevuru::platform::updater_testing
