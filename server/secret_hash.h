#pragma once
// Salted slow hashes of login secrets (Argon2id in its self-describing text form, made by libsodium's
// crypto_pwhash_str and checked with libargon2 on reused work areas). Only the hash is stored.
#include <string>
#include <string_view>

namespace server {

// A self-describing hash string (algorithm, cost and salt included); a new salt every call.
// Raises rtl::EOutOfMemory when the hash cannot be computed.
std::string HashSecret(std::string_view secret);

// True when the secret matches the stored hash; false for a wrong secret or a malformed hash.
bool VerifySecret(std::string_view storedHash, std::string_view secret);

} // namespace server
