// An entry password as a shared database keeps it: a salted, slow digest
// (PBKDF2 with HMAC-SHA-256), so that whoever reads the database learns no
// password, while every lobby can still check one.
#pragma once

#include <string>
#include <string_view>

namespace bkm::lobby {

struct PasswordDigest {
  std::string salt;    // 16 random bytes
  std::string digest;  // 32 bytes

  bool operator==(const PasswordDigest&) const = default;
};

// A digest of `password` with a fresh random salt; empty on failure.
PasswordDigest DigestPassword(std::string_view password);
// The digest of `password` with the salt of `digest` is `digest`; the
// comparison takes the same time wherever the first difference is.
bool PasswordMatches(const PasswordDigest& digest, std::string_view password);

}  // namespace bkm::lobby
