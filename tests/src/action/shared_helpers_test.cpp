#include "src/action/shared_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/otl/delegate.h"

namespace {

struct Counted {
    explicit Counted(int* d) : deaths(d) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(DeleteAndClear, DestroysOnceAndClears) {
    int deaths = 0;
    Counted* p = nullptr;
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 0);
    p = new Counted(&deaths);
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(p, nullptr);
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 1);
}

TEST(FormatPath260, CutsAtTwoHundredFiftyNineCharacters) {
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string long_text(300, 'a');
    EXPECT_EQ(FormatPath260(buffer, "%s", long_text.c_str()), 259);
    EXPECT_EQ(std::strlen(buffer), 259u);
    EXPECT_EQ(buffer[260], 'x');  // nothing past the 260-byte buffer
    EXPECT_EQ(FormatPath260(buffer, "data/%s/%02d.bin", "map", 7), 15);
    EXPECT_STREQ(buffer, "data/map/07.bin");
}

std::vector<std::string> g_events;

struct Node : otl::delegate {
    explicit Node(const char* n) : name(n) {}
    ~Node() override { g_events.push_back(std::string("delete ") + name); }
    void release() override { g_events.push_back(std::string("release ") + name); }
    const char* name;
};

TEST(InterestSpot, SetUpValues) {
    const float position[4] = {1, 2, 3, 4};
    InterestSpot spot(position, 5);
    EXPECT_EQ(spot.m_owner, &spot);
    EXPECT_EQ(spot.m_state, -1);
    EXPECT_EQ(spot.m_delegates, nullptr);
    EXPECT_EQ(spot.m_position[2], 3.0f);
    EXPECT_EQ(spot.m_slotCount, 5u);
    EXPECT_EQ(spot.m_slots, nullptr);
    EXPECT_EQ(spot.m_words[1], 0u);
}

TEST(InterestSpot, TeardownReleasesBackwardsThenDeletesForwards) {
    g_events.clear();
    const float position[4] = {};
    {
        InterestSpot spot(position, 2);
        spot.m_slots = new InterestSlot[2]{{::operator new(16)}, {nullptr}};
        Node* a = new Node("a");
        a->m_next = new Node("b");
        spot.m_delegates = a;
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"release b", "release a", "delete a", "delete b"}));
    g_events.clear();
    { InterestSpot empty(position, 0); }
    EXPECT_TRUE(g_events.empty());
}

}  // namespace
