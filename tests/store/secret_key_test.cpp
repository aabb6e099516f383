// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/secret_key.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The memory libsodium was asked to free while a test records it, and whether a key's worth of
// it was all zero at that moment. This definition stands in for libsodium's, which it calls.
struct FreedMemory
{
    const void* address;
    bool wiped;
};
std::optional<std::vector<FreedMemory>> freedMemory;

extern "C" void sodium_free(void* memory)
{
    static const auto next = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "sodium_free"));
    if (freedMemory && memory != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(memory);
        freedMemory->push_back({memory, std::all_of(bytes, bytes + quillbox::store::SecretKey::Bytes,
                                                    [](unsigned char byte) { return byte == 0; })});
    }
    next(memory);
}

namespace quillbox::store {
namespace {

// What became of a random key: the memory freed while an action ran on it, and what its holder
// held before and after.
struct Outcome
{
    std::vector<FreedMemory> freed;
    const void* oldKey = nullptr;
    const void* heldAfter = nullptr;
};

Outcome actOnARandomKey(const std::function<void(SecretKey&)>& action)
{
    SecretKey key = SecretKey::generate();
    Outcome outcome;
    outcome.oldKey = key.data();
    freedMemory.emplace();
    action(key);
    outcome.freed = *freedMemory;
    freedMemory.reset();
    outcome.heldAfter = key.data();
    return outcome;
}

TEST(SecretKeyMemory, AKeyIsWipedBeforeItsMemoryIsFreed)
{
    const void* replacement = nullptr;
    struct Case
    {
        const char* what;
        std::function<void(SecretKey&)> action;
    };
    for (const Case& c : {
             Case{"wipe", [](SecretKey& key) { key.wipe(); }},
             Case{"destruction", [](SecretKey& key) { const SecretKey gone = std::move(key); }},
             Case{"replaced by a move",
                  [&replacement](SecretKey& key) {
                      SecretKey other = SecretKey::generate();
                      replacement = other.data();
                      key = std::move(other);
                  }},
         }) {
        replacement = nullptr;
        const Outcome outcome = actOnARandomKey(c.action);
        ASSERT_EQ(outcome.freed.size(), 1u) << c.what;
        EXPECT_EQ(outcome.freed.front().address, outcome.oldKey) << c.what;
        EXPECT_TRUE(outcome.freed.front().wiped) << c.what << ": the key was still in memory when it was freed";
        EXPECT_EQ(outcome.heldAfter, replacement) << c.what;
    }
}

TEST(SecretKeyMemory, MovingAKeyOntoItselfKeepsIt)
{
    const Outcome outcome = actOnARandomKey([](SecretKey& key) {
        SecretKey& same = key;
        key = std::move(same);
    });
    EXPECT_TRUE(outcome.freed.empty());
    EXPECT_EQ(outcome.heldAfter, outcome.oldKey);
}

} // namespace
} // namespace quillbox::store
