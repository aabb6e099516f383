// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a protected data file and as a key file, and as a page that is
// sealed, opened and altered.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sodium.h>
#include <string>
#include <string_view>

#include "store/data_file.h"
#include "store/protection.h"

using namespace quillbox::store;
using Problem = ProtectionCheck::Problem;

namespace {

// The data key of the seed files in fuzz/corpus/store_protection: bytes 0 to 31. A key for
// fuzzing only; the program has no built-in key.
const SecretKey& seedKey()
{
    static const SecretKey key = [] {
        SecretKey k = SecretKey::allocate();
        std::iota(k.data(), k.data() + SecretKey::Bytes, 0);
        return k;
    }();
    return key;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A failure that names no file, a message that is empty or names another file, bytes handed
// out with a failure: none of these may happen.
void CheckFailure(const ProtectionCheck& check, std::string_view file, bool hasOutput)
{
    if (hasOutput)
        Fail("output beside a failure");
    const std::string message = check.message();
    switch (check.problem) {
    case Problem::Damaged:
    case Problem::NewerFormat:
        if (check.file != file || message.rfind(std::string(file) + " ", 0) != 0)
            Fail("message does not name the file");
        return;
    case Problem::WrongPassword:
        if (file == KeyFileName && message == "Invalid Password")
            return;
        Fail("wrong password outside the key file");
    default:
        Fail("unexpected problem");
    }
}

// Memory field of a key file, and its checksum, the last 16 bytes in either format (see
// store/PROTECTED_FORMAT.md).
constexpr std::size_t KeyFileMemoryAt = 17;
constexpr std::size_t KeyFileChecksumBytes = 16;

// The bytes with their key-file checksum made right, so that mutations reach the checks behind
// it and the derivation; empty when the memory they ask for would make a run slow. A memory
// beyond the largest a key file may carry is kept: it must be refused before any derivation.
std::string withChecksum(std::string_view bytes)
{
    if (bytes.size() != KeyFileBytes && bytes.size() != FirstFormatKeyFileBytes)
        return {};
    const std::size_t checksumAt = bytes.size() - KeyFileChecksumBytes;
    std::uint64_t memory = 0;
    for (std::size_t i = 0; i < 8; ++i)
        memory |= std::uint64_t{static_cast<unsigned char>(bytes[KeyFileMemoryAt + i])} << (8 * i);
    if (memory > (1U << 20) && memory <= crypto_pwhash_argon2id_MEMLIMIT_SENSITIVE)
        return {};
    std::string fixed(bytes);
    auto* data = reinterpret_cast<unsigned char*>(fixed.data());
    crypto_generichash(data + checksumAt, KeyFileChecksumBytes, data, checksumAt, nullptr, 0);
    return fixed;
}

void CheckKeyFile(std::string_view bytes)
{
    const OpenedKeyFile opened = openKeyFile(bytes, "marmalade");
    if (!opened.check.ok()) {
        CheckFailure(opened.check, KeyFileName, !opened.dataKey.empty() || !opened.previousKey.empty());
        return;
    }
    if (opened.dataKey.empty() || opened.wrapping.key.empty())
        Fail("no key beside success");
    if (opened.previousKey.empty() == (opened.state == KeyFileState::ChangingKey))
        Fail("a previous key outside a change of key, or none in one");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as a protected page file.
    const ProtectedBytes opened = openFile(seedKey(), "qbxa.dat", bytes);
    if (opened.check.ok()) {
        if (opened.bytes.size() + ProtectedOverheadBytes != size || opened.bytes.size() > MaxFileBytes)
            Fail("opened bytes of the wrong size");
        parseDataFile(opened.bytes);
    } else {
        CheckFailure(opened.check, "qbxa.dat", !opened.bytes.empty());
    }

    // The bytes as a key file, as they are and with a right checksum.
    CheckKeyFile(bytes);
    if (const std::string fixed = withChecksum(bytes); !fixed.empty())
        CheckKeyFile(fixed);

    // The bytes as a page: sealed, they open again; with one byte altered, they do not.
    const std::string_view page = bytes.substr(0, MaxFileBytes);
    const ProtectedBytes sealed = sealFile(seedKey(), "qbxb.dat", page);
    if (!sealed.check.ok() || openFile(seedKey(), "qbxb.dat", sealed.bytes).bytes != page)
        Fail("a sealed page does not open again");
    std::string altered = sealed.bytes;
    const std::size_t at = size % altered.size();
    altered[at] = static_cast<char>(altered[at] ^ (size % 255 + 1));
    const ProtectedBytes reopened = openFile(seedKey(), "qbxb.dat", altered);
    if (reopened.check.ok())
        Fail("an altered file opened");
    CheckFailure(reopened.check, "qbxb.dat", !reopened.bytes.empty());
    return 0;
}
