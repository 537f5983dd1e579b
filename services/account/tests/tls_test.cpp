// HTTPS with a certificate made at test time by a test CA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "api_client.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

void run(const std::string& command) {
  // openssl's standard error is discarded; a nonzero status is reported together with the command.
  ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
}

// A CA named `name` in `dir` (name.pem, name.key).
void makeCa(const std::filesystem::path& dir, const std::string& name) {
  // Self-signed for one day, with a P-256 key stored without a passphrase (-nodes), and marked as
  // a CA that may sign certificates and CRLs.
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
      " -subj '/CN=" +
      name +
      "' -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign"
      " -keyout " +
      (dir / (name + ".key")).string() + " -out " + (dir / (name + ".pem")).string());
}

// A certificate for 127.0.0.1 signed by the CA `ca` (server.pem, server.key).
void makeServerCertificate(const std::filesystem::path& dir, const std::string& ca) {
  std::ofstream(dir / "server.ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n";
  const std::string d = dir.string() + "/";
  run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1"
      " -keyout " +
      d + "server.key -out " + d + "server.csr");
  // -CAcreateserial writes a serial-number file next to the CA files, so that openssl x509 can
  // number the certificate it signs.
  run("openssl x509 -req -days 1 -in " + d + "server.csr -CA " + d + ca + ".pem -CAkey " + d + ca +
      ".key -CAcreateserial -extfile " + d + "server.ext -out " + d + "server.pem");
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two CAs are made, but only test-ca signs the server certificate; other-ca gives a client a
    // trust root that does not match.
    makeCa(keys_.path(), "test-ca");
    makeCa(keys_.path(), "other-ca");
    makeServerCertificate(keys_.path(), "test-ca");
  }

  std::string file(const char* name) const { return (keys_.path() / name).string(); }

  TempDir keys_;
  TempDir data_;
};

TEST_F(TlsTest, ServesHttpsThatClientsOfTheTestCaTrust) {
  ServiceProcess service(data_.path(),
                         {"--tls-cert", file("server.pem"), "--tls-key", file("server.key")});
  // With a certificate and key given, the service must announce an https URL.
  ASSERT_TRUE(service.url().starts_with("https://127.0.0.1:")) << service.url();

  ApiClient trusting(service.url(), file("test-ca.pem"));
  const SignedIn session = trusting.signUp(uniqueEmail());
  EXPECT_EQ(trusting.get("/favorites", session.accessToken).status, 200);

  struct Case {
    const char* name;
    std::string url;
    std::string ca;
  };
  const std::string plain = "http://" + service.url().substr(std::string("https://").size());
  const std::vector<Case> refused = {
      {"a client trusting another CA", service.url(), file("other-ca.pem")},
      {"plain HTTP to the HTTPS port", plain, ""},
  };
  for (const Case& c : refused) {
    ApiClient client(c.url, c.ca);
    // Each refused case expects status 0, that is, no HTTP status code at all, not even an error
    // status.
    EXPECT_EQ(client.get("/favorites", session.accessToken).status, 0) << c.name;
  }
}

}  // namespace
}  // namespace vevuru::account::testing
