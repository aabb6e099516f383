// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quillbox::store {

// Starts libsodium; every use of its functions comes after this. Cheap once it has run.
// Throws std::runtime_error when the library cannot start.
void startSodium();

// A 256-bit key in memory of its own from libsodium: locked so that it is never swapped out,
// left out of core dumps, fenced by guard pages, and wiped when the holder lets it go. The
// holder can be moved but never copied, so there is one copy of a key in memory at most.
class SecretKey
{
public:
    static constexpr std::size_t Bytes = 32;

    // Holds no key.
    SecretKey() = default;
    ~SecretKey();
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;

    // Fresh memory of Bytes zero bytes, to be filled with a key. Throws std::bad_alloc.
    static SecretKey allocate();
    // A new random key for XChaCha20-Poly1305.
    static SecretKey generate();

    bool empty() const { return bytes_ == nullptr; }
    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }

    // Wipes the key and gives its memory back; the holder then holds no key.
    void wipe() noexcept;

private:
    unsigned char* bytes_ = nullptr;
};

} // namespace quillbox::store
