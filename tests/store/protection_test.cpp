// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/protection.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data_file_fixture.h"
#include "store/data_file.h"
#include "store/line_cipher.h"

namespace quillbox::store {
namespace {

using namespace std::string_literals;
using Problem = ProtectionCheck::Problem;
using testing::dataFileBytes;

// The least work the library allows, so that tests derive keys in milliseconds.
constexpr PasswordHashLimits Fast{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};

// Holds two keys equal only when both are non-empty and all SecretKey::Bytes of them match, so a
// failed unwrap that leaves an empty key never passes for the expected key, not even against
// another empty one.
bool sameKey(const SecretKey& a, const SecretKey& b)
{
    // The two empty checks come first so the short-circuit stops std::equal from reading a holder
    // with nothing in it.
    return !a.empty() && !b.empty() && std::equal(a.data(), a.data() + SecretKey::Bytes, b.data());
}

// The largest page that can be read back: exactly MaxFileBytes bytes.
std::string fullPage()
{
    // The count and lengths of these lines set the total that dataFileBytes produces; changing any
    // of them moves the page off that bound, and the checks against MaxProtectedFileBytes below
    // would then miss the limit.
    std::vector<std::string> lines(128, std::string(253, 'q'));
    lines.emplace_back(116, 'r');
    return dataFileBytes(lines);
}

// Where the salt of a key file lies: after its tag, version, algorithm and two limits.
constexpr std::size_t KeyFileSaltAt = ProtectedHeaderBytes + 1 + 8 + 8;

// One key file for the whole suite, made with the fast limits.
const NewKeyFile& sharedKeyFile()
{
    // A function-local static is built once, on first use, so the key derivation runs a single
    // time for every test here; if it fails, each test's SetUp reports it, not static
    // initialisation.
    static const NewKeyFile created = createKeyFile("marmalade", Fast);
    return created;
}

// Fixture that gives each test the shared data key and key file, plus helpers to seal a page and
// to check the report for a damaged file.
class Protection : public ::testing::Test
{
protected:
    // ASSERT in SetUp stops the test before its body runs, so no test works with a key file that
    // failed to be created.
    void SetUp() override { ASSERT_TRUE(sharedKeyFile().check.ok()) << sharedKeyFile().check.message(); }

    const SecretKey& key() const { return sharedKeyFile().dataKey; }
    const std::string& keyFile() const { return sharedKeyFile().keyFile; }

    // Seals plain under name with the shared key and returns only the bytes; a failed seal counts
    // as a non-fatal failure, and the test goes on with whatever bytes came back.
    std::string sealed(std::string_view name, std::string_view plain) const
    {
        ProtectedBytes result = sealFile(key(), name, plain);
        EXPECT_TRUE(result.check.ok()) << result.check.message();
        return result.bytes;
    }

    // Every damage case must show all three signs together: the Damaged problem, a message naming
    // the file exactly as it was passed to openFile, and no bytes, so a failed open never gives
    // back part of the text; why labels the alteration that failed.
    void expectDamaged(const ProtectedBytes& opened, const std::string& name, const std::string& why) const
    {
        EXPECT_EQ(opened.check.problem, Problem::Damaged) << why;
        EXPECT_EQ(opened.check.message(), name + " has been altered or damaged and cannot be read") << why;
        EXPECT_TRUE(opened.bytes.empty()) << why;
    }
};

// Unwraps the data key from the key file with the password, then seals and opens each page with
// that key, checking the size added, the format tag, that the text does not show through, and the
// round trip.
TEST_F(Protection, PagesComeBackThroughTheKeyFileAndThePassword)
{
    const UnwrappedKey unwrapped = unwrapDataKey(keyFile(), "marmalade");
    ASSERT_TRUE(unwrapped.check.ok()) << unwrapped.check.message();
    EXPECT_TRUE(sameKey(unwrapped.dataKey, key()));
    EXPECT_EQ(keyFile().size(), KeyFileBytes);

    // The pages run from empty to full and include bytes that are no data file at all (NUL, CR,
    // LF, 0xFF), so sealing must treat its input as opaque bytes.
    const struct
    {
        const char* name;
        std::string plain;
    } pages[] = {
        {"empty page", ""},
        {"one line", dataFileBytes({"Konto 12-345 \xE2\x82\xAC"})},
        {"empty lines", dataFileBytes({"", "", "x"})},
        {"full page", fullPage()},
        {"any bytes", "\0\r\n\xFF\x01"s},
    };
    for (const auto& page : pages) {
        const std::string file = sealed("qbxa.dat", page.plain);
        // Sealing adds the same overhead at every length: an empty page becomes exactly
        // ProtectedOverheadBytes bytes.
        EXPECT_EQ(file.size(), page.plain.size() + ProtectedOverheadBytes) << page.name;
        EXPECT_EQ(fileFormat(file), FileFormat::Protected) << page.name;
        // Only pages of 16 bytes or more are searched; the empty page would fail here, since find
        // of an empty string returns 0, and a very short text could turn up in random ciphertext
        // by chance.
        if (page.plain.size() >= 16) {
            EXPECT_EQ(file.find(page.plain.substr(0, 16)), std::string::npos) << page.name << " shows through";
        }
        // The page is opened with the key unwrapped from the key file, not the fixture's, so the
        // test proves that key works and does not merely compare equal.
        const ProtectedBytes opened = openFile(unwrapped.dataKey, "qbxa.dat", file);
        ASSERT_TRUE(opened.check.ok()) << page.name << ": " << opened.check.message();
        EXPECT_EQ(opened.bytes, page.plain) << page.name;
    }
    // The full page is MaxFileBytes long and sealing adds ProtectedOverheadBytes, so this ties
    // MaxProtectedFileBytes to MaxFileBytes plus the overhead.
    EXPECT_EQ(sealed("qbxa.dat", fullPage()).size(), MaxProtectedFileBytes);
}

TEST_F(Protection, EveryWriteHasAFreshNonceAndEveryKeyFileAFreshSaltAndKey)
{
    const std::string page = dataFileBytes({"same text"});
    const std::string first = sealed("qbxa.dat", page);
    const std::string second = sealed("qbxa.dat", page);
    // The nonce lies right after the header, NonceBytes long from offset ProtectedHeaderBytes; two
    // seals of the same page must differ there so that key and nonce are never used together
    // twice.
    EXPECT_NE(first.substr(ProtectedHeaderBytes, NonceBytes), second.substr(ProtectedHeaderBytes, NonceBytes));
    EXPECT_NE(first, second);

    // A second key file made from the same password must hold a different random data key, and its
    // bytes must differ too.
    const NewKeyFile other = createKeyFile("marmalade", Fast);
    ASSERT_TRUE(other.check.ok());
    EXPECT_FALSE(sameKey(other.dataKey, key()));
    EXPECT_NE(other.keyFile, keyFile());
}

TEST_F(Protection, WrongOrEmptyPasswordOpensNothing)
{
    // Guesses differing by case, by a missing or extra trailing character, or entirely, all get
    // the same WrongPassword report and no key, so the answer gives no hint of how close a guess
    // came.
    for (const char* password : {"Marmalade", "marmalad", "marmalade ", "jam"}) {
        const UnwrappedKey unwrapped = unwrapDataKey(keyFile(), password);
        EXPECT_EQ(unwrapped.check.problem, Problem::WrongPassword) << password;
        EXPECT_EQ(unwrapped.check.message(), "Invalid Password");
        EXPECT_TRUE(unwrapped.dataKey.empty()) << password;
    }

    // An empty password is refused with its own problem, EmptyPassword, by unwrapping, rewrapping
    // and creating alike, never reported as a wrong password.
    EXPECT_EQ(unwrapDataKey(keyFile(), "").check.problem, Problem::EmptyPassword);
    EXPECT_EQ(rewrapKeyFile(key(), "", Fast).check.problem, Problem::EmptyPassword);
    const NewKeyFile created = createKeyFile("", Fast);
    EXPECT_EQ(created.check.problem, Problem::EmptyPassword);
    EXPECT_EQ(created.check.message(), "The password must not be empty");
    EXPECT_TRUE(created.dataKey.empty());
    EXPECT_TRUE(created.keyFile.empty());
}

TEST_F(Protection, NewPasswordRewrapsTheSameDataKey)
{
    const std::string page = sealed("qbxb.dat", dataFileBytes({"555-0100"}));
    // Rewrapping takes the existing data key and a new password; the 16-byte salt at KeyFileSaltAt
    // must change, so the new file is not derived from the old salt.
    const ProtectedBytes rewrapped = rewrapKeyFile(key(), "quince", Fast);
    ASSERT_TRUE(rewrapped.check.ok());
    EXPECT_NE(rewrapped.bytes.substr(KeyFileSaltAt, 16), keyFile().substr(KeyFileSaltAt, 16));

    // The old password no longer opens the new file, yet a page sealed before the rewrap opens
    // with the key unwrapped by the new password, so no page needs sealing again.
    EXPECT_EQ(unwrapDataKey(rewrapped.bytes, "marmalade").check.problem, Problem::WrongPassword);
    const UnwrappedKey unwrapped = unwrapDataKey(rewrapped.bytes, "quince");
    ASSERT_TRUE(unwrapped.check.ok());
    EXPECT_TRUE(sameKey(unwrapped.dataKey, key()));
    EXPECT_EQ(openFile(unwrapped.dataKey, "qbxb.dat", page).bytes, dataFileBytes({"555-0100"}));
    // The old key file still opens with the old password.
    EXPECT_TRUE(unwrapDataKey(keyFile(), "marmalade").check.ok());
}

TEST_F(Protection, EveryAlteredByteIsReportedByName)
{
    const std::string file = sealed("qbxc.dat", dataFileBytes({"pin 1234", "door 9876"}));
    // Flips the lowest and then the highest bit of every byte in turn; each alteration must be
    // Damaged, with the one exception tested below.
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string altered = file;
            altered[at] = static_cast<char>(altered[at] ^ flip);
            const ProtectedBytes opened = openFile(key(), "qbxc.dat", altered);
            // ProtectedHeaderBytes - 1 is the last header byte; only its high bit flipped gives
            // NewerFormat here, and flipping its low bit is still Damaged.
            if (at == ProtectedHeaderBytes - 1 && flip == 0x80) {
                EXPECT_EQ(opened.check.problem, Problem::NewerFormat) << "version byte";
                EXPECT_EQ(opened.check.message(),
                          "qbxc.dat was written by a newer version of Quillbox and cannot be read");
            } else {
                expectDamaged(opened, "qbxc.dat", "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
            }
        }
    }
}

TEST_F(Protection, TruncatedOrExtendedFilesAreDamaged)
{
    const std::string file = sealed("qbxd.dat", dataFileBytes({"12 Elm Street"}));
    // Every prefix, from zero bytes to one short of the whole, is Damaged, so no cut file is ever
    // taken for a shorter valid one.
    for (std::size_t size = 0; size < file.size(); ++size)
        expectDamaged(openFile(key(), "qbxd.dat", file.substr(0, size)), "qbxd.dat", "cut to " + std::to_string(size));
    expectDamaged(openFile(key(), "qbxd.dat", file + "x"), "qbxd.dat", "one byte more");
    // A file one byte over MaxProtectedFileBytes is refused as Damaged, here a run of zero bytes
    // that was never sealed.
    expectDamaged(openFile(key(), "qbxd.dat", std::string(MaxProtectedFileBytes + 1, '\0')), "qbxd.dat", "too long");
}

TEST_F(Protection, AFileOpensOnlyUnderItsOwnNameAndKey)
{
    const std::string accounts = sealed("qbxa.dat", dataFileBytes({"account 1"}));
    // The file name is bound into the seal: the same bytes under another name fail as Damaged, and
    // the message names the file that was asked for.
    expectDamaged(openFile(key(), "qbxb.dat", accounts), "qbxb.dat", "copied over another page's file");
    expectDamaged(openFile(key(), "qbxg.dat", accounts), "qbxg.dat", "copied over the tab-name file");

    const NewKeyFile elsewhere = createKeyFile("marmalade", Fast);
    // A data key from another key file does not open the page, even though both key files share
    // the same password.
    expectDamaged(openFile(elsewhere.dataKey, "qbxa.dat", accounts), "qbxa.dat", "from another directory");
    // Neither the key file nor a plain file passes for a protected file.
    expectDamaged(openFile(key(), "qbxa.dat", keyFile()), "qbxa.dat", "key file");
    expectDamaged(openFile(key(), "qbxa.dat", dataFileBytes({"account 1"})), "qbxa.dat", "plain file");
}

TEST_F(Protection, DamagedKeyFileIsReportedAndNeverTakenForAWrongPassword)
{
    // Flips the low bit of each key-file byte; none may come back as WrongPassword, so damage is
    // told apart from a bad password and the user is not sent to retype a right one.
    for (std::size_t at = 0; at < keyFile().size(); ++at) {
        std::string altered = keyFile();
        altered[at] = static_cast<char>(altered[at] ^ 0x01);
        const UnwrappedKey unwrapped = unwrapDataKey(altered, "marmalade");
        // The version byte turned from 2 to 3 names a newer format.
        const bool version = at == ProtectedHeaderBytes - 1;
        EXPECT_EQ(unwrapped.check.problem, version ? Problem::NewerFormat : Problem::Damaged) << "byte " << at;
        if (!version) {
            // unwrapDataKey takes no file name, and its damage message names qbxp.dat.
            EXPECT_EQ(unwrapped.check.message(), "qbxp.dat has been altered or damaged and cannot be read");
        }
        EXPECT_TRUE(unwrapped.dataKey.empty());
    }
    for (std::size_t size = 0; size < keyFile().size(); ++size)
        EXPECT_EQ(unwrapDataKey(keyFile().substr(0, size), "marmalade").check.problem, Problem::Damaged) << size;
    EXPECT_EQ(unwrapDataKey(keyFile() + "x", "marmalade").check.problem, Problem::Damaged);
    // A sealed data file, even one sealed under the name qbxp.dat, does not pass for a key file.
    EXPECT_EQ(unwrapDataKey(sealed("qbxp.dat", ""), "marmalade").check.problem, Problem::Damaged);

    // The version is set outright rather than by a bit flip, so NewerFormat does not depend on the
    // flip tested above.
    std::string newer = keyFile();
    newer[ProtectedHeaderBytes - 1] = 3;
    EXPECT_EQ(unwrapDataKey(newer, "marmalade").check.problem, Problem::NewerFormat);
}

// A key file whose checksum is right but whose limits are not ones we write: refused before any
// derivation, so that no file can make a logon ask for gigabytes of memory.
TEST_F(Protection, KeyFileLimitsOutsideTheRangeAreRefused)
{
    // Writes the two limits little-endian, 8 bytes each, after the byte that follows the header,
    // then recomputes the checksum so the altered file passes it and only the range check on the
    // limits can refuse it; e.g. operations 2 puts 2 in the first byte and zeros in the other
    // seven.
    const auto withLimits = [this](std::uint64_t operations, std::uint64_t memory) {
        std::string bytes = keyFile();
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[ProtectedHeaderBytes + 1 + i] = static_cast<char>(operations >> (8 * i));
            bytes[ProtectedHeaderBytes + 9 + i] = static_cast<char>(memory >> (8 * i));
        }
        // The checksum is the last 16 bytes of the key file, an unkeyed BLAKE2b hash (no key is
        // passed) of every byte before it.
        const std::size_t summed = KeyFileBytes - 16;
        crypto_generichash(reinterpret_cast<unsigned char*>(bytes.data()) + summed, 16,
                           reinterpret_cast<const unsigned char*>(bytes.data()), summed, nullptr, 0);
        return bytes;
    };
    // Proof that the checksum is recomputed correctly: the limits the file has read back.
    EXPECT_TRUE(unwrapDataKey(withLimits(Fast.operations, Fast.memoryBytes), "marmalade").check.ok());
    // Each case lies just outside the range: zero passes, one pass more than SENSITIVE, one byte
    // under the minimum memory, and 2^40 bytes of memory; each must be Damaged.
    const struct
    {
        const char* name;
        std::uint64_t operations;
        std::uint64_t memory;
    } cases[] = {
        {"no passes", 0, Fast.memoryBytes},
        {"too many passes", crypto_pwhash_argon2id_OPSLIMIT_SENSITIVE + 1, Fast.memoryBytes},
        {"too little memory", Fast.operations, crypto_pwhash_argon2id_MEMLIMIT_MIN - 1},
        {"a terabyte of memory", Fast.operations, 1ULL << 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unwrapDataKey(withLimits(c.operations, c.memory), "marmalade").check.problem, Problem::Damaged)
            << c.name;
}

TEST(ProtectionFormat, TellsThePlainFormatFromTheProtectedOne)
{
    // An empty file, and data files even when they hold only an empty line, are Plain.
    EXPECT_EQ(fileFormat(""), FileFormat::Plain);
    EXPECT_EQ(fileFormat(dataFileBytes({"a", "b"})), FileFormat::Plain);
    EXPECT_EQ(fileFormat(dataFileBytes({""})), FileFormat::Plain);
    // A damaged tag still marks the file as protected, so it is reported rather than read as empty.
    EXPECT_EQ(fileFormat("\0QBXDAX\x01"s), FileFormat::Protected);
}

TEST(ProtectionFormat, RefusesToSealMoreThanAPageCanHold)
{
    const SecretKey key = SecretKey::generate();
    // One byte over MaxFileBytes is refused as TooLarge, with its fixed message and no bytes.
    const ProtectedBytes sealed = sealFile(key, "qbxe.dat", std::string(MaxFileBytes + 1, 'x'));
    EXPECT_EQ(sealed.check.problem, Problem::TooLarge);
    EXPECT_EQ(sealed.check.message(), "Text greater than 32K");
    EXPECT_TRUE(sealed.bytes.empty());
}

// The one test at the cost the program pays: at least libsodium's MODERATE limits, recorded in
// the key file, and a key file written with them opens.
TEST(ProtectionFormat, KeyFilesAreWrittenWithAtLeastModerateLimits)
{
    const PasswordHashLimits limits = defaultPasswordHashLimits();
    EXPECT_GE(limits.operations, crypto_pwhash_argon2id_OPSLIMIT_MODERATE);
    EXPECT_GE(limits.memoryBytes, crypto_pwhash_argon2id_MEMLIMIT_MODERATE);

    // Called without limits, so it derives at the default cost checked just above.
    const NewKeyFile created = createKeyFile("marmalade");
    ASSERT_TRUE(created.check.ok()) << created.check.message();
    const UnwrappedKey unwrapped = unwrapDataKey(created.keyFile, "marmalade");
    ASSERT_TRUE(unwrapped.check.ok()) << unwrapped.check.message();
    EXPECT_TRUE(sameKey(unwrapped.dataKey, created.dataKey));
}

TEST(ProtectionFormat, KeyHolderWipesAndMoves)
{
    SecretKey key = SecretKey::generate();
    // The address is kept to show that a move hands over the same memory instead of copying the
    // key: the target holds it, and the source is left empty.
    const unsigned char* const held = key.data();
    SecretKey moved = std::move(key);
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(moved.data(), held);
    // wipe leaves the holder empty.
    moved.wipe();
    EXPECT_TRUE(moved.empty());
}

} // namespace
} // namespace quillbox::store

namespace quillbox::store {
namespace {

// Every state a key file records comes back with the keys it holds; the previous key only while
// the key changes.
TEST(KeyFile, RecordsItsStateWithTheKeys)
{
    // One wrapping derived from the password serves every key file written below.
    const Wrapping wrapping = deriveWrapping("marmalade", Fast);
    ASSERT_TRUE(wrapping.check.ok());
    const SecretKey dataKey = SecretKey::generate();
    const SecretKey previousKey = SecretKey::generate();
    // Every state is written with a previous key, but openKeyFile gives that key back only for
    // ChangingKey; for the other states sameKey is false.
    for (const KeyFileState state :
         {KeyFileState::Protected, KeyFileState::Protecting, KeyFileState::Unprotecting, KeyFileState::ChangingKey}) {
        // Every state gives a key file of exactly KeyFileBytes.
        const std::string bytes = writeKeyFile(wrapping, state, dataKey, &previousKey);
        ASSERT_EQ(bytes.size(), KeyFileBytes);
        const OpenedKeyFile opened = openKeyFile(bytes, "marmalade");
        ASSERT_TRUE(opened.check.ok()) << opened.check.message();
        EXPECT_EQ(opened.state, state);
        EXPECT_TRUE(sameKey(opened.dataKey, dataKey));
        EXPECT_EQ(sameKey(opened.previousKey, previousKey), state == KeyFileState::ChangingKey);
        // The key file written again from what it gave back opens the same.
        EXPECT_TRUE(openKeyFile(writeKeyFile(opened.wrapping, state, opened.dataKey), "marmalade").check.ok());
    }
}

// A key file of the first format, as the fuzzer's seed holds one: it opens, records nothing, and
// gives a wrapping that writes it in the second format under the same password.
TEST(KeyFile, TheFirstFormatStillOpens)
{
    // FIRST_FORMAT_KEY_FILE is a macro naming the seed file; it is read whole in binary mode so no
    // byte is changed.
    std::ifstream in(FIRST_FORMAT_KEY_FILE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The size is checked first, so a missing file that reads as empty stops the test here rather
    // than as a misleading failure to open.
    ASSERT_EQ(bytes.size(), FirstFormatKeyFileBytes);
    const OpenedKeyFile opened = openKeyFile(bytes, "marmalade");
    ASSERT_TRUE(opened.check.ok()) << opened.check.message();
    EXPECT_EQ(opened.state, KeyFileState::Unrecorded);
    EXPECT_EQ(opened.dataKey.data()[31], 31) << "the seed's data key is the bytes 0 to 31";
    EXPECT_EQ(openKeyFile(bytes, "quince").check.problem, Problem::WrongPassword);
    // Writing with the wrapping from the first-format file gives a second-format file that opens
    // under the same password to the same data key.
    const std::string second = writeKeyFile(opened.wrapping, KeyFileState::Protected, opened.dataKey);
    EXPECT_TRUE(sameKey(openKeyFile(second, "marmalade").dataKey, opened.dataKey));
}

} // namespace
} // namespace quillbox::store
