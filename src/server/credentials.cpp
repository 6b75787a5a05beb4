/*
 * Wraps libsodium for two kinds of secret: passwords get a slow salted hash, while random tokens
 * get a fast plain one that can be looked up.
 */
#include "server/credentials.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace bloom::server {

namespace {

void InitSodium() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static runs
    // it once, even with several threads calling.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    // One extra character for the terminator sodium_bin2hex writes, dropped again below: 32 bytes
    // need 65 and give 64 digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    InitSodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(
            out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out.data();
}

bool VerifyPassword(std::string_view password, const std::string& hash) {
    InitSodium();
    // The salt and cost settings are read from the hash text itself.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void VerifyAgainstDecoy(std::string_view password) {
    static const std::string decoy = HashPassword("decoy password of no account");
    VerifyPassword(password, decoy);
}

std::string NewToken() {
    InitSodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

std::string TokenHash(std::string_view token) {
    InitSodium();
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    // No key and no salt: equal tokens must give equal digests to be found by equality.
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return Hex(digest.data(), digest.size());
}

}  // namespace bloom::server
