#include "lobby-server/password_digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace bkm::lobby {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// About a millisecond per check: entries are few, a stolen table is slow to try.
constexpr int kIterations = 2000;

std::string Derive(std::string_view password, const std::string& salt) {
  std::string out(kDigestBytes, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                   kIterations, EVP_sha256(), kDigestBytes, reinterpret_cast<unsigned char*>(out.data()));
  return ok == 1 ? out : std::string();
}

}  // namespace

PasswordDigest DigestPassword(std::string_view password) {
  PasswordDigest d;
  d.salt.assign(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(d.salt.data()), kSaltBytes) != 1) return {};
  d.digest = Derive(password, d.salt);
  if (d.digest.empty()) return {};
  return d;
}

bool PasswordMatches(const PasswordDigest& digest, std::string_view password) {
  if (digest.salt.size() != kSaltBytes || digest.digest.size() != kDigestBytes) return false;
  const std::string derived = Derive(password, digest.salt);
  return derived.size() == kDigestBytes && CRYPTO_memcmp(derived.data(), digest.digest.data(), kDigestBytes) == 0;
}

}  // namespace bkm::lobby
