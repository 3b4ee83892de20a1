#include "src/entity/translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

namespace {

std::vector<std::string> g_log;

class Chip : public AIChip {
public:
    explicit Chip(std::string name, uint32_t flags = 0) : m_name(std::move(name)) { m_flags = flags; }
    ~Chip() override { g_log.push_back("~" + m_name); }
    void Stop() override { g_log.push_back("stop " + m_name); }
    std::string m_name;
};

TEST(Translator, BaseHandlesNothing) {
    translator t;
    EXPECT_FALSE(t.Command(1, nullptr));
    EXPECT_FALSE(t.CommandAfter(1, nullptr));
    EXPECT_FALSE(t.CommandQueued(1, nullptr));
    EXPECT_FALSE(t.IsRunning());
}

TEST(Translator, ReleasingAChainStopsFollowUpsFirstThenChipsThenChildren) {
    g_log.clear();
    // a -> child b; b's follow-up c; a's follow-up d (a sub-chain).
    auto* a = new Chip("a");
    auto* b = new Chip("b");
    auto* c = new Chip("c");
    auto* d = new Chip("d", kAIChipNoStopOnRelease);
    a->m_child = b;
    b->m_followUp = c;
    a->m_followUp = d;
    Entity owner;
    WandererTranslator t(&owner);
    t.Chain() = a;
    t.Stop();
    EXPECT_EQ(t.Chain(), nullptr);
    EXPECT_EQ(AIChipRunner::CurrentOwner(), &owner);
    // c (follow-up of the last child) first, then d without its stop, then a, then b.
    EXPECT_EQ(g_log, (std::vector<std::string>{"stop c", "~c", "~d", "stop a", "~a", "stop b", "~b"}));
}

TEST(Translator, ReleasingWithoutChainOnlyFrees) {
    g_log.clear();
    auto* t = new WandererTranslator(nullptr);
    delete t;
    EXPECT_TRUE(g_log.empty());
}

TEST(Translator, KeepChildSparesTheChild) {
    g_log.clear();
    auto* a = new Chip("a");
    Chip b("b");
    a->m_child = &b;
    AIChip* holder = a;
    ReleaseChipChain(&holder, 1);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"stop a", "~a"}));
    g_log.clear();
}

}  // namespace
