// The key names the storefront uses on its server, checked against the
// access rules we ship for a player's account: each key is writable by
// exactly whom the storefront expects.

#include "online/storefront/StorefrontKeys.h"

#include <fnmatch.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One selector of an ACL user line: its key patterns and its commands.
struct Selector
{
    std::vector<std::string> writable; // ~pattern
    std::vector<std::string> readable; // %R~pattern
    std::vector<std::string> commands; // +command
};

std::vector<Selector> PlayerRules(const std::string& player)
{
    // PENDREL_SOURCE_DIR is joined to the path as a string literal; a missing file reads as empty
    // text and leaves only the root selector, which the size check in the test catches.
    std::ifstream file(PENDREL_SOURCE_DIR "/online/server/player.acl");
    std::stringstream whole;
    whole << file.rdbuf();
    std::string text = whole.str();
    // Every PLAYER placeholder becomes the given name, so each player's patterns name that
    // player's own keys.
    for (size_t at; (at = text.find("PLAYER")) != std::string::npos;)
        text.replace(at, 6, player);
    // Selector 0 is the root: words before the first '(' belong to it.
    std::vector<Selector> selectors(1);
    std::istringstream words(text);
    for (std::string word; words >> word;)
    {
        // A word opening with '(' starts a new selector, and a trailing ')' is stripped, so
        // patterns keep no brackets; words with any other prefix are ignored.
        if (word.front() == '(')
        {
            selectors.emplace_back();
            word.erase(0, 1);
        }
        const bool closes = !word.empty() && word.back() == ')';
        if (closes)
            word.pop_back();
        Selector& selector = selectors.back();
        if (word.rfind("%R~", 0) == 0)
            selector.readable.push_back(word.substr(3));
        else if (word.rfind("~", 0) == 0)
            selector.writable.push_back(word.substr(1));
        else if (word.rfind("+", 0) == 0)
            selector.commands.push_back(word.substr(1));
    }
    return selectors;
}

bool Matches(const std::vector<std::string>& patterns, const std::string& key)
{
    for (const std::string& pattern : patterns)
        if (fnmatch(pattern.c_str(), key.c_str(), 0) == 0)
            return true;
    return false;
}

// Which selectors let the player write the key.
std::vector<const Selector*> Writers(const std::vector<Selector>& rules, const std::string& key)
{
    // The pointers point into rules and hold only while rules lives.
    std::vector<const Selector*> writers;
    for (const Selector& selector : rules)
        if (Matches(selector.writable, key))
            writers.push_back(&selector);
    return writers;
}
} // namespace

TEST(StorefrontKeysTest, EveryKeyIsWritableByWhomTheAccessRulesSay)
{
    using StorefrontKeys::Writer;
    const std::vector<Selector> ann = PlayerRules("ann");
    const std::vector<Selector> bob = PlayerRules("bob");
    ASSERT_GE(ann.size(), 2u) << "the rules have a root and a selector for the id claims";
    for (const StorefrontKeys::Family& family : StorefrontKeys::Families())
    {
        const std::string& key = family.example;
        SCOPED_TRACE(key);
        EXPECT_EQ(key.rfind("pendrel:", 0), 0u);
        // ann[0] is the root selector; its read patterns must cover every example key.
        EXPECT_TRUE(Matches(ann[0].readable, key)) << "every player reads every storefront key";
        const std::vector<const Selector*> annWrites = Writers(ann, key);
        const std::vector<const Selector*> bobWrites = Writers(bob, key);
        switch (family.writer)
        {
        case Writer::OwnPlayer:
            // Exactly one of Ann's selectors writes the example key, and none of Bob's do.
            EXPECT_EQ(annWrites.size(), 1u);
            EXPECT_TRUE(bobWrites.empty()) << "another player cannot write it";
            break;
        case Writer::AnyPlayer:
            EXPECT_FALSE(annWrites.empty());
            EXPECT_FALSE(bobWrites.empty());
            break;
        case Writer::ClaimOnly:
            ASSERT_EQ(annWrites.size(), 1u);
            // The one writer must be a selector other than the root, limited to exactly hsetnx and
            // incr, in that order.
            EXPECT_NE(annWrites[0], &ann[0]) << "not writable with every command";
            EXPECT_EQ(annWrites[0]->commands, (std::vector<std::string>{"hsetnx", "incr"}));
            break;
        case Writer::Administrator:
            EXPECT_TRUE(annWrites.empty());
            break;
        }
    }
}
