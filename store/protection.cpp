// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/protection.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace quillbox::store {

namespace {

// Both tags begin with a zero byte; see fileFormat.
constexpr std::string_view ProtectedTag{"\0QBXDAT", 7};
// The key file's tag differs from the data files' tag in its letters but not its length, so a data
// file is never taken for a key file. Both are followed by a version byte at offset 7, which makes
// ProtectedHeaderBytes (8).
constexpr std::string_view KeyFileTag{"\0QBXKEY", 7};
// The version of protected data files, and the versions of the key file.
constexpr unsigned char FormatVersion = 1;
// The key file's versions only: 1 is the first format (one wrapped key, no state) and 2 the
// current one. Data files have their own FormatVersion.
constexpr unsigned char FirstKeyFileVersion = 1;
constexpr unsigned char KeyFileVersion = 2;

// Fields of the key file, in order; see PROTECTED_FORMAT.md. Both formats share the header up to
// the salt; the second then records the state and wraps two keys.
constexpr std::size_t SaltBytes = crypto_pwhash_argon2id_SALTBYTES;
// The unkeyed checksum at the end of a key file, 16 bytes of crypto_generichash output.
constexpr std::size_t ChecksumBytes = 16;
// The offsets, with the 16-byte Argon2id salt: version at 7, algorithm at 8, operations at 9,
// memory at 17, salt at 25. The shared header ends at 41.
constexpr std::size_t VersionAt = ProtectedHeaderBytes - 1;
constexpr std::size_t AlgorithmAt = ProtectedHeaderBytes;
constexpr std::size_t OperationsAt = AlgorithmAt + 1;
constexpr std::size_t MemoryAt = OperationsAt + 8;
constexpr std::size_t SaltAt = MemoryAt + 8;
constexpr std::size_t KeyFileHeaderBytes = SaltAt + SaltBytes;

// The layout of a key file of one format.
struct KeyFileLayout
{
    // Everything before the nonce goes into the associated data of the AEAD, so changing the
    // limits, the salt or the state makes the password fail to open the file.
    std::size_t nonceAt;     // everything before it is authenticated with the wrapped keys
    std::size_t wrappedKeys; // how many keys it wraps
    std::size_t wrappedAt;
    std::size_t checksumAt;
    std::size_t size;
};
// Lays out nonce, wrapped keys plus MAC, then checksum. The static_asserts below pin
// SecretKey::Bytes to 32 through these sums. For example, the first format gives 41 + 24 = 65 for
// the wrapped keys, 65 + 32 + 16 = 113 for the checksum, and 129 in all.
constexpr KeyFileLayout layoutOf(std::size_t nonceAt, std::size_t wrappedKeys)
{
    const std::size_t wrappedAt = nonceAt + NonceBytes;
    const std::size_t checksumAt = wrappedAt + wrappedKeys * SecretKey::Bytes + MacBytes;
    return {nonceAt, wrappedKeys, wrappedAt, checksumAt, checksumAt + ChecksumBytes};
}
constexpr KeyFileLayout FirstLayout = layoutOf(KeyFileHeaderBytes, 1);
constexpr std::size_t StateAt = KeyFileHeaderBytes;
// The second format puts one state byte at 41 before the nonce. That gives nonce at 42, wrapped
// keys at 66, checksum at 66 + 64 + 16 = 146, and a size of 162.
constexpr KeyFileLayout Layout = layoutOf(StateAt + 1, 2);

// These tie the header's sizes to libsodium and to each other, so a change in either fails the
// build instead of writing unreadable files.
static_assert(NonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(MacBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(ChecksumBytes >= crypto_generichash_BYTES_MIN);
static_assert(FirstLayout.size == FirstFormatKeyFileBytes);
static_assert(Layout.size == KeyFileBytes);
// The algorithm identifier is written as a single byte at AlgorithmAt.
static_assert(crypto_pwhash_argon2id_ALG_ARGON2ID13 < 256);

// Limits a key file may carry: from the library's least to its SENSITIVE ones, so that a damaged
// file can neither ask for a derivation the library refuses nor for gigabytes of memory.
constexpr PasswordHashLimits LeastLimits{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
constexpr PasswordHashLimits MostLimits{crypto_pwhash_argon2id_OPSLIMIT_SENSITIVE,
                                        crypto_pwhash_argon2id_MEMLIMIT_SENSITIVE};

// Used when writing and when reading, so no key file this code writes is refused for its limits.
bool withinLimits(const PasswordHashLimits& limits)
{
    return limits.operations >= LeastLimits.operations && limits.operations <= MostLimits.operations &&
           limits.memoryBytes >= LeastLimits.memoryBytes && limits.memoryBytes <= MostLimits.memoryBytes;
}

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

// Eight bytes, least significant first. For example, operations 3 is written as 03 00 00 00 00 00
// 00 00.
void appendLittleEndian(std::string& bytes, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

// The caller must ensure bytes holds at least at + 8 bytes. openKeyFile checks the exact size
// first.
std::uint64_t readLittleEndian(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// Catches accidental damage before any costly derivation. It has no key, so deliberate changes are
// caught by the AEAD instead.
std::array<unsigned char, ChecksumBytes> checksum(std::string_view bytes)
{
    std::array<unsigned char, ChecksumBytes> sum{};
    crypto_generichash(sum.data(), sum.size(), bytesOf(bytes), bytes.size(), nullptr, 0);
    return sum;
}

// The file name is kept only for Damaged and NewerFormat; the other problems pass none.
ProtectionCheck failure(ProtectionCheck::Problem problem, std::string_view file = {})
{
    return {problem, std::string(file)};
}

// Whether the bytes start with the tag and a version this build reads; the failure otherwise.
ProtectionCheck checkHeader(std::string_view bytes, std::string_view tag, std::string_view file)
{
    // A size below 8 or a wrong tag is Damaged. The version is then read from offset tag.size(),
    // which is 7.
    if (bytes.size() < ProtectedHeaderBytes || bytes.substr(0, tag.size()) != tag)
        return failure(ProtectionCheck::Problem::Damaged, file);
    const auto version = static_cast<unsigned char>(bytes[tag.size()]);
    // A higher version is NewerFormat. A version below the current one is Damaged, version 0 among
    // them.
    if (version > FormatVersion)
        return failure(ProtectionCheck::Problem::NewerFormat, file);
    if (version != FormatVersion)
        return failure(ProtectionCheck::Problem::Damaged, file);
    return {};
}

// The key-encryption key for the password, salt and limits; empty when memory ran out.
SecretKey deriveKey(std::string_view password, const unsigned char* salt, const PasswordHashLimits& limits)
{
    SecretKey key = SecretKey::allocate();
    // crypto_pwhash fails when the memory cannot be had. The key is then wiped so that the caller
    // sees an empty key and reports OutOfMemory.
    if (crypto_pwhash(key.data(), SecretKey::Bytes, password.data(), password.size(), salt, limits.operations,
                      limits.memoryBytes, crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0)
        key.wipe();
    return key;
}

// A key exists only once libsodium has started, so every step that takes one may use it.
void requireKey(const SecretKey& key)
{
    // An empty key means the caller skipped unlocking or creating one. That is a logic error, not
    // a failure to report to the user.
    if (key.empty())
        throw std::logic_error("a protected file needs a data key");
}

} // namespace

FileFormat fileFormat(std::string_view bytes)
{
    // An empty file counts as Plain.
    return !bytes.empty() && bytes.front() == '\0' ? FileFormat::Protected : FileFormat::Plain;
}

PasswordHashLimits defaultPasswordHashLimits()
{
    return {crypto_pwhash_argon2id_OPSLIMIT_MODERATE, crypto_pwhash_argon2id_MEMLIMIT_MODERATE};
}

std::string ProtectionCheck::message() const
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::EmptyPassword:
        return "The password must not be empty";
    case Problem::WrongPassword:
        return "Invalid Password";
    case Problem::Damaged:
        return file + " has been altered or damaged and cannot be read";
    case Problem::NewerFormat:
        return file + " was written by a newer version of Quillbox and cannot be read";
    case Problem::TooLarge:
        return TextTooLargeError().what();
    case Problem::OutOfMemory:
        return "Not enough memory to derive the key from the password";
    }
    // Reached only for a Problem value outside the named ones.
    return {};
}

Wrapping deriveWrapping(std::string_view password, const PasswordHashLimits& limits)
{
    // Started first because randombytes_buf and crypto_pwhash need libsodium initialised.
    startSodium();
    // Limits out of range throw, since they come from code rather than from the user. This check
    // comes before the empty-password check, so bad limits throw even with an empty password.
    if (!withinLimits(limits))
        throw std::invalid_argument("password hash limits outside the range a key file may carry");
    if (password.empty())
        return {failure(ProtectionCheck::Problem::EmptyPassword), {}, {}};
    // Builds the 41-byte header that writeKeyFile requires: tag, version 2, algorithm, the two
    // limits and a fresh salt.
    std::string header;
    header.reserve(KeyFileHeaderBytes);
    header += KeyFileTag;
    header += static_cast<char>(KeyFileVersion);
    header += static_cast<char>(crypto_pwhash_argon2id_ALG_ARGON2ID13);
    appendLittleEndian(header, limits.operations);
    appendLittleEndian(header, limits.memoryBytes);
    std::array<unsigned char, SaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    header.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    SecretKey key = deriveKey(password, salt.data(), limits);
    if (key.empty())
        return {failure(ProtectionCheck::Problem::OutOfMemory), {}, {}};
    return {{}, std::move(key), std::move(header)};
}

std::string writeKeyFile(const Wrapping& wrapping, KeyFileState state, const SecretKey& dataKey,
                         const SecretKey* previousKey)
{
    requireKey(dataKey);
    // Unrecorded cannot be written, because openKeyFile treats a state byte above 3 in a version-2
    // file as damage.
    if (wrapping.key.empty() || wrapping.header.size() != KeyFileHeaderBytes || state == KeyFileState::Unrecorded)
        throw std::logic_error("a key file needs a wrapping and a state to record");
    // The two keys side by side, the second all zero unless the key changes; wiped once sealed.
    std::array<unsigned char, 2 * SecretKey::Bytes> plain{};
    std::copy(dataKey.data(), dataKey.data() + SecretKey::Bytes, plain.begin());
    // With no previous key, or an empty one, the second half stays zero. openKeyFile reads the
    // second half only for ChangingKey.
    if (previousKey && !previousKey->empty())
        std::copy(previousKey->data(), previousKey->data() + SecretKey::Bytes, plain.begin() + SecretKey::Bytes);

    // Always the second format, so the wrapping's header must already carry version 2. openKeyFile
    // rewrites the version byte for this reason.
    std::string bytes = wrapping.header;
    bytes += static_cast<char>(state);
    // Everything before the nonce, the state included, is authenticated with the wrapped keys.
    const std::string associated = bytes;
    std::array<unsigned char, NonceBytes> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    bytes.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    // Grows the buffer to 146 bytes, so that the 64 key bytes and their 16-byte MAC can be
    // encrypted in place at offset 66.
    bytes.resize(Layout.checksumAt);
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytesOf(bytes) + Layout.wrappedAt, nullptr, plain.data(), plain.size(),
                                               bytesOf(associated), associated.size(), nullptr, nonce.data(),
                                               wrapping.key.data());
    sodium_memzero(plain.data(), plain.size());
    // The checksum covers all 146 bytes before it, the ciphertext included.
    const auto sum = checksum(bytes);
    bytes.append(reinterpret_cast<const char*>(sum.data()), sum.size());
    return bytes;
}

NewKeyFile createKeyFile(std::string_view password, const PasswordHashLimits& limits)
{
    // A fresh random data key that is wrapped immediately.
    NewKeyFile created{{}, SecretKey::generate(), {}};
    ProtectedBytes wrapped = rewrapKeyFile(created.dataKey, password, limits);
    created.check = std::move(wrapped.check);
    created.keyFile = std::move(wrapped.bytes);
    // On failure the data key is wiped, so the caller never holds a key that no key file stores.
    if (!created.check.ok())
        created.dataKey.wipe();
    return created;
}

ProtectedBytes rewrapKeyFile(const SecretKey& dataKey, std::string_view newPassword, const PasswordHashLimits& limits)
{
    requireKey(dataKey);
    Wrapping wrapping = deriveWrapping(newPassword, limits);
    if (!wrapping.check.ok())
        return {std::move(wrapping.check), {}};
    // Always records Protected and wraps no previous key.
    return {{}, writeKeyFile(wrapping, KeyFileState::Protected, dataKey)};
}

OpenedKeyFile openKeyFile(std::string_view keyFile, std::string_view password)
{
    startSodium();
    OpenedKeyFile opened;
    // Each call ends openKeyFile, so opened is moved out at most once. Only Damaged and
    // NewerFormat name the key file, as ProtectionCheck::file expects.
    const auto refuse = [&opened](ProtectionCheck::Problem problem) {
        const bool namesFile =
            problem == ProtectionCheck::Problem::Damaged || problem == ProtectionCheck::Problem::NewerFormat;
        opened.check = failure(problem, namesFile ? KeyFileName : "");
        return std::move(opened);
    };
    // Checked before the file is looked at, so an empty password reports EmptyPassword even for a
    // damaged key file.
    if (password.empty())
        return refuse(ProtectionCheck::Problem::EmptyPassword);
    if (keyFile.size() < ProtectedHeaderBytes || keyFile.substr(0, KeyFileTag.size()) != KeyFileTag)
        return refuse(ProtectionCheck::Problem::Damaged);
    // Safe to read at offset 7 because the size check above ensures at least 8 bytes.
    const auto version = static_cast<unsigned char>(keyFile[VersionAt]);
    if (version > KeyFileVersion)
        return refuse(ProtectionCheck::Problem::NewerFormat);
    if (version != FirstKeyFileVersion && version != KeyFileVersion)
        return refuse(ProtectionCheck::Problem::Damaged);
    const KeyFileLayout& layout = version == KeyFileVersion ? Layout : FirstLayout;
    // The exact size per version: 129 for version 1, 162 for version 2. This guarantees that every
    // fixed offset read below lies inside the file.
    if (keyFile.size() != layout.size)
        return refuse(ProtectionCheck::Problem::Damaged);

    const PasswordHashLimits limits{readLittleEndian(keyFile, OperationsAt),
                                    static_cast<std::size_t>(readLittleEndian(keyFile, MemoryAt))};
    // Algorithm, limits and checksum are checked before the expensive derivation. A damaged file
    // is then reported as Damaged rather than as WrongPassword, and cannot ask for an out-of-range
    // derivation.
    const bool whole = static_cast<unsigned char>(keyFile[AlgorithmAt]) == crypto_pwhash_argon2id_ALG_ARGON2ID13 &&
                       withinLimits(limits) &&
                       sodium_memcmp(checksum(keyFile.substr(0, layout.checksumAt)).data(),
                                     bytesOf(keyFile) + layout.checksumAt, ChecksumBytes) == 0;
    const auto state =
        version == KeyFileVersion ? static_cast<KeyFileState>(keyFile[StateAt]) : KeyFileState::Unrecorded;
    // Only version 2 carries a state byte, which must be 0 to 3. A version-1 file is Unrecorded.
    if (!whole || (version == KeyFileVersion && static_cast<unsigned char>(state) > 3))
        return refuse(ProtectionCheck::Problem::Damaged);

    SecretKey wrappingKey = deriveKey(password, bytesOf(keyFile) + SaltAt, limits);
    if (wrappingKey.empty())
        return refuse(ProtectionCheck::Problem::OutOfMemory);

    // Sized for two keys. A version-1 file decrypts only the first 32 bytes, from 48 bytes of
    // ciphertext, while version 2 decrypts 64 bytes from 80.
    std::array<unsigned char, 2 * SecretKey::Bytes> plain{};
    const std::size_t plainBytes = layout.wrappedKeys * SecretKey::Bytes;
    const std::string_view associated = keyFile.substr(0, layout.nonceAt);
    // With a whole file, an authentication failure here is put down to the password.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, bytesOf(keyFile) + layout.wrappedAt,
                                                   plainBytes + MacBytes, bytesOf(associated), associated.size(),
                                                   bytesOf(keyFile) + layout.nonceAt, wrappingKey.data()) != 0)
        return refuse(ProtectionCheck::Problem::WrongPassword);
    opened.state = state;
    opened.dataKey = SecretKey::allocate();
    std::copy(plain.begin(), plain.begin() + SecretKey::Bytes, opened.dataKey.data());
    // The second key is taken only while the key changes. In any other state the second half is
    // zeros and is ignored.
    if (state == KeyFileState::ChangingKey) {
        opened.previousKey = SecretKey::allocate();
        std::copy(plain.begin() + SecretKey::Bytes, plain.begin() + 2 * SecretKey::Bytes, opened.previousKey.data());
    }
    // Both halves are wiped, since the keys have been copied into SecretKeys.
    sodium_memzero(plain.data(), plain.size());
    // The same password and salt give the same wrapping key in either format, so a key file of
    // the first format is written again in the second without asking for the password.
    std::string header(keyFile.substr(0, KeyFileHeaderBytes));
    // Setting version 2 lets writeKeyFile accept this header and write the current format under
    // the same salt and limits.
    header[VersionAt] = static_cast<char>(KeyFileVersion);
    opened.wrapping = {{}, std::move(wrappingKey), std::move(header)};
    return opened;
}

UnwrappedKey unwrapDataKey(std::string_view keyFile, std::string_view password)
{
    // Keeps only the check and the data key. The state, the previous key and the wrapping are
    // dropped.
    OpenedKeyFile opened = openKeyFile(keyFile, password);
    return {std::move(opened.check), std::move(opened.dataKey)};
}

ProtectedBytes sealFile(const SecretKey& dataKey, std::string_view fileName, std::string_view plainBytes)
{
    requireKey(dataKey);
    // Checked before allocating, so over-large text is reported as TooLarge instead of being
    // sealed.
    if (plainBytes.size() > MaxFileBytes)
        return {failure(ProtectionCheck::Problem::TooLarge, fileName), {}};

    std::string bytes;
    bytes.reserve(plainBytes.size() + ProtectedOverheadBytes);
    bytes += ProtectedTag;
    bytes += static_cast<char>(FormatVersion);
    // The header and the file's name are authenticated with the content.
    const std::string associated = bytes + std::string(fileName);
    std::array<unsigned char, NonceBytes> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    bytes.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    // The file is the plain size plus 48 bytes: 8 of header, 24 of nonce, 16 of MAC. For example,
    // 100 plain bytes give a 148-byte file, with the ciphertext starting at offset 32.
    bytes.resize(plainBytes.size() + ProtectedOverheadBytes);
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytesOf(bytes) + ProtectedHeaderBytes + NonceBytes, nullptr,
                                               bytesOf(plainBytes), plainBytes.size(), bytesOf(associated),
                                               associated.size(), nullptr, nonce.data(), dataKey.data());
    return {{}, std::move(bytes)};
}

ProtectedBytes openFile(const SecretKey& dataKey, std::string_view fileName, std::string_view fileBytes)
{
    requireKey(dataKey);
    if (ProtectionCheck header = checkHeader(fileBytes, ProtectedTag, fileName); !header.ok())
        return {std::move(header), {}};
    // The minimum of 48 ensures sealed.size() is at least MacBytes, so the subtraction below
    // cannot underflow. The maximum bounds the plain buffer.
    if (fileBytes.size() < ProtectedOverheadBytes || fileBytes.size() > MaxProtectedFileBytes)
        return {failure(ProtectionCheck::Problem::Damaged, fileName), {}};

    // The name is in the associated data, so a protected file copied under another name fails to
    // open and is reported as Damaged.
    const std::string associated = std::string(fileBytes.substr(0, ProtectedHeaderBytes)) + std::string(fileName);
    const std::string_view sealed = fileBytes.substr(ProtectedHeaderBytes + NonceBytes);
    std::string plain(sealed.size() - MacBytes, '\0');
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytesOf(plain), nullptr, nullptr, bytesOf(sealed), sealed.size(),
                                                   bytesOf(associated), associated.size(),
                                                   bytesOf(fileBytes) + ProtectedHeaderBytes, dataKey.data()) != 0)
        return {failure(ProtectionCheck::Problem::Damaged, fileName), {}};
    return {{}, std::move(plain)};
}

} // namespace quillbox::store
