// Password hashes: what matches, what stored hashes of other makers and parameters are read as,
// and that a thread that has hashed once needs no new memory mapped for its next hashes.
#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "account/argon2id.hpp"
#include "account/secrets.hpp"

namespace vevuru::account {
namespace {

class Argon2idTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initSecrets(); }
};

// What a hash made by libsodium looks like to the service, and one made by the service to
// libsodium: the database holds both kinds, and a sign-in must take either.
std::string sodiumHash(std::string_view password, unsigned long long passes, std::size_t memory) {
  char hash[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str_alg(hash, password.data(), password.size(), passes, memory,
                                  crypto_pwhash_ALG_ARGON2ID13),
            0);
  return hash;
}

TEST_F(Argon2idTest, AHashMatchesItsPasswordOnlyWhoeverMadeIt) {
  const std::string ours = hashPassword("correct horse");
  struct Case {
    const char* name;
    std::string hash;
  };
  const std::vector<Case> cases = {
      {"ours", ours},
      {"libsodium's, as the service made them before", sodiumHash("correct horse", 2, 19 << 20)},
      {"libsodium's interactive, as the service made them first",
       sodiumHash("correct horse", crypto_pwhash_OPSLIMIT_INTERACTIVE,
                  crypto_pwhash_MEMLIMIT_INTERACTIVE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(passwordMatches(c.hash, "correct horse"));
    EXPECT_FALSE(passwordMatches(c.hash, "correct horsE"));
    EXPECT_FALSE(passwordMatches(c.hash, ""));
  }
  EXPECT_EQ(crypto_pwhash_str_verify(ours.c_str(), "correct horse", 13), 0)
      << "libsodium reads ours: " << ours;
  EXPECT_EQ(crypto_pwhash_str_needs_rehash(ours.c_str(), 2, 19 << 20), 0) << "2 passes over 19 MiB";
  EXPECT_NE(hashPassword("correct horse"), ours) << "each hash has a salt of its own";
}

// Each of these but the empty text would match if it were read as the hash it comes from.
TEST_F(Argon2idTest, TextThatIsNoHashOfOursMatchesNothing) {
  const std::string good = hashPassword("correct horse");
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"another version", with("v=19", "v=16")},
      {"a leading zero", with("m=19456", "m=019456")},
      {"a sign", with("t=2", "t=+2")},
      {"no digest", good.substr(0, good.rfind('$'))},
      {"padded base64", good + "="},
      {"more after the digest", good + "$"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(passwordMatches(c.text, "correct horse")) << c.name << ": " << c.text;
  }
  EXPECT_TRUE(passwordMatches(good, "correct horse"));
}

TEST_F(Argon2idTest, AnUnmatchableHashIsOneOfOursThatNoPasswordMatches) {
  const std::string hash = unmatchableHash();
  EXPECT_EQ(crypto_pwhash_str_needs_rehash(hash.c_str(), 2, 19 << 20), 0)
      << "the same parameters, so checking costs the same: " << hash;
  EXPECT_FALSE(passwordMatches(hash, "correct horse"));
  EXPECT_NE(unmatchableHash(), hash);
}

// Refuses every new mapping of memory to the calling thread (and to threads it starts) from now
// on, as a failed mmap: what the thread then does needs no memory it has not mapped already.
void denyNewMappings() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mmap, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
  ASSERT_EQ(prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program), 0);
}

// Mapping and unmapping a hash's working memory for each hash held every other thread's memory
// map meanwhile; a thread keeps it from one hash to the next.
TEST_F(Argon2idTest, AThreadThatHashedOnceMapsNoMemoryForItsNextHashes) {
  std::string hash;
  bool matched = false;
  bool otherMatched = true;
  std::thread([&] {
    passwordMatches(hashPassword("first"), "first");
    denyNewMappings();
    try {
      hash = hashPassword("correct horse");
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
    matched = passwordMatches(hash, "correct horse");
    otherMatched = passwordMatches(hash, "wrong horse");
  }).join();
  EXPECT_TRUE(matched);
  EXPECT_FALSE(otherMatched);
}

}  // namespace
}  // namespace vevuru::account
