#pragma once
// Passwords and session tokens. A password is kept only as an argon2id hash (salted, slow);
// a token is handed to the player once and kept only as a hash of it.

#include <string>
#include <string_view>

namespace bloom::server {

/// The argon2id hash of a password, in libsodium's self-describing text form.
std::string HashPassword(std::string_view password);
/// True when the password matches the hash. Takes as long for a wrong password as for a
/// right one.
bool VerifyPassword(std::string_view password, const std::string& hash);
/// Checks a password against a fixed hash: makes a sign-in for an unknown name take as
/// long as one with a wrong password.
void VerifyAgainstDecoy(std::string_view password);

/// A fresh random session token (64 hex digits).
std::string NewToken();
/// The form in which a token is stored and looked up.
std::string TokenHash(std::string_view token);

}  // namespace bloom::server
