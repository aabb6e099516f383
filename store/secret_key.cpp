// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/secret_key.h"

#include <sodium.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace quillbox::store {

// Bytes must equal the key length libsodium uses for XChaCha20-Poly1305, so keygen in generate
// fills exactly the buffer that allocate reserved.
static_assert(SecretKey::Bytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

void startSodium()
{
    // Returns 0 on the first call, 1 on every later one, -1 on failure; safe from any thread.
    if (sodium_init() < 0)
        throw std::runtime_error("The cryptography library cannot start");
}

SecretKey::~SecretKey()
{
    wipe();
}

// The source is left holding null, so its destructor and its own wipe do nothing, and the buffer
// is freed exactly once.
SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr))
{
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept
{
    if (this != &other) {
        // Any key this holder already owns is wiped and freed before the other's buffer is taken,
        // so it is not leaked.
        wipe();
        bytes_ = std::exchange(other.bytes_, nullptr);
    }
    return *this;
}

SecretKey SecretKey::allocate()
{
    // sodium_malloc may be called only after the library has started.
    startSodium();
    SecretKey key;
    key.bytes_ = static_cast<unsigned char*>(sodium_malloc(Bytes));
    if (key.bytes_ == nullptr)
        throw std::bad_alloc();
    // Zeroing here gives the caller Bytes zero bytes, whatever sodium_malloc left in the region.
    sodium_memzero(key.bytes_, Bytes);
    return key;
}

SecretKey SecretKey::generate()
{
    SecretKey key = allocate();
    crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes_);
    return key;
}

void SecretKey::wipe() noexcept
{
    if (bytes_ == nullptr)
        return;
    sodium_memzero(bytes_, Bytes);
    sodium_free(bytes_);
    // With the pointer nulled, a second wipe, or the destructor after an explicit wipe, stops at
    // the null check.
    bytes_ = nullptr;
}

} // namespace quillbox::store
