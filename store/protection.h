// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/data_file.h"
#include "store/secret_key.h"

namespace quillbox::store {

// Protected data files: a random data key encrypts every protected file with
// XChaCha20-Poly1305, and the key file holds that data key wrapped by a key derived from the
// password with Argon2id. The byte layouts are in PROTECTED_FORMAT.md beside this file.

// The key file of a protected directory, beside the data files.
inline constexpr char KeyFileName[] = "qbxp.dat";

// Sizes of the two layouts.
inline constexpr std::size_t ProtectedHeaderBytes = 8; // format tag and version
inline constexpr std::size_t NonceBytes = 24;
inline constexpr std::size_t MacBytes = 16;
inline constexpr std::size_t ProtectedOverheadBytes = ProtectedHeaderBytes + NonceBytes + MacBytes;
inline constexpr std::size_t MaxProtectedFileBytes = MaxFileBytes + ProtectedOverheadBytes;
// The key file as written now (format 2, which records what is under way and may hold a second
// data key), and as the first format wrote it, which is still read.
inline constexpr std::size_t KeyFileBytes = 162;
inline constexpr std::size_t FirstFormatKeyFileBytes = 129;

// Which of the two formats a data file's bytes are in. Every protected file and the key file
// begin with a zero byte, which no file of the plain format begins with (its text ends at the
// first zero byte, and no line that can be saved enciphers to one). A file that begins with a zero
// byte but not with the protected tag is therefore a damaged protected file, and openFile says so.
enum class FileFormat {
    Plain,
    Protected,
};
FileFormat fileFormat(std::string_view bytes);

// The cost of deriving a key from a password with Argon2id.
struct PasswordHashLimits
{
    unsigned long long operations;
    std::size_t memoryBytes;
};

// What a key file is written with: libsodium's MODERATE limits (three passes over 256 MiB).
PasswordHashLimits defaultPasswordHashLimits();

// The first reason why a step of protection failed, and the file it concerns.
struct ProtectionCheck
{
    enum class Problem {
        None,
        EmptyPassword, // an empty password neither protects nor opens anything
        WrongPassword, // the key file is whole but the password does not open it
        Damaged,       // the file is not in its format, or its content fails authentication:
                       // altered, truncated, or another file's content under this name
        NewerFormat,   // the file has a format version that this build does not know
        TooLarge,      // the bytes to protect exceed MaxFileBytes
        OutOfMemory,   // the memory that deriving the key needs is not available
    };

    Problem problem = Problem::None;
    std::string file; // name of the file concerned, for Damaged and NewerFormat

    bool ok() const { return problem == Problem::None; }
    // The message for the user, in UTF-8; empty when ok().
    std::string message() const;
};

// What a protected directory has under way, as its key file records it (authenticated with the
// keys it holds): nothing, a Protect or an Unprotect that has not converted every file yet, or a
// change of the data key that has not yet put the new key on every file.
enum class KeyFileState : unsigned char {
    Protected = 0,
    Protecting = 1,
    Unprotecting = 2,
    ChangingKey = 3,
    Unrecorded = 255, // a key file of the first format, which records nothing
};

// The key derived from a password, with the fields that a key file wrapped with it carries
// before its nonce (tag, version, algorithm, limits and salt). Held while a directory is open, so
// that its key file can be written again with another state without deriving the key anew.
struct Wrapping
{
    ProtectionCheck check;
    SecretKey key;
    std::string header;
};

// A new data key and the key file that holds it.
struct NewKeyFile
{
    ProtectionCheck check;
    SecretKey dataKey;
    std::string keyFile;
};

struct UnwrappedKey
{
    ProtectionCheck check;
    SecretKey dataKey;
};

// Everything a key file holds once the password has opened it.
struct OpenedKeyFile
{
    ProtectionCheck check;
    KeyFileState state = KeyFileState::Protected;
    SecretKey dataKey;
    SecretKey previousKey; // while the data key changes: the one that some files still have
    Wrapping wrapping;     // empty for a key file of the first format
};

// A fresh salt and the key derived from the password with it.
Wrapping deriveWrapping(std::string_view password, const PasswordHashLimits& limits = defaultPasswordHashLimits());
// The bytes of a key file: the data key (and while it changes, the previous one) wrapped with
// the wrapping, under a fresh nonce, recording the state.
std::string writeKeyFile(const Wrapping& wrapping, KeyFileState state, const SecretKey& dataKey,
                         const SecretKey* previousKey = nullptr);
// Opens a key file of either format with the password.
OpenedKeyFile openKeyFile(std::string_view keyFile, std::string_view password);

struct ProtectedBytes
{
    ProtectionCheck check;
    std::string bytes;
};

// A fresh random data key, wrapped with the password under a fresh random salt.
NewKeyFile createKeyFile(std::string_view password, const PasswordHashLimits& limits = defaultPasswordHashLimits());

// The bytes of a key file that holds this data key, wrapped with the new password under a fresh
// salt; the data key, and so every protected file, stays as it is.
ProtectedBytes rewrapKeyFile(const SecretKey& dataKey, std::string_view newPassword,
                             const PasswordHashLimits& limits = defaultPasswordHashLimits());

// The data key held by the key file's bytes. Takes as long as the key file's limits say.
UnwrappedKey unwrapDataKey(std::string_view keyFile, std::string_view password);

// The protected file holding these bytes of the plain format under a fresh random nonce. The
// file's name is authenticated with them, so the result opens under this name only.
ProtectedBytes sealFile(const SecretKey& dataKey, std::string_view fileName, std::string_view plainBytes);

// The bytes of the plain format that the protected file of that name holds.
ProtectedBytes openFile(const SecretKey& dataKey, std::string_view fileName, std::string_view fileBytes);

} // namespace quillbox::store
