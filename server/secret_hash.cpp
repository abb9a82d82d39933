#include "server/secret_hash.h"

#include <sodium.h>

#include "platform/rtl/exceptions.h"

namespace server {
namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw rtl::EOutOfResources("No se pudo iniciar la biblioteca criptográfica");
}

} // namespace

std::string HashSecret(std::string_view secret) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw rtl::EOutOfMemory("No hay memoria suficiente para calcular la clave");
    return out;
}

bool VerifySecret(std::string_view storedHash, std::string_view secret) {
    ensureSodium();
    // The stored text must be NUL-terminated and no longer than the library's buffer.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    std::string hash(storedHash);
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

} // namespace server
