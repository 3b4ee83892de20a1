#include "src/otl/link.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    explicit Item(int v) : value(v), node(this) {}
    int value;
    otl::link<Item> node;
};

std::vector<int> Walk(const otl::link<Item>& head) {
    std::vector<int> out;
    for (Item* it = head.next_owner(); it != nullptr; it = it->node.next_owner()) out.push_back(it->value);
    return out;
}

TEST(Link, WalksOwnersThroughCachedNeighbours) {
    otl::link<Item> head;
    Item a(1), b(2), c(3);
    a.node.push_back(head);
    b.node.push_back(head);
    c.node.insert_after(head);  // front
    EXPECT_EQ(Walk(head), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(a.node.prev_owner(), &c);
    EXPECT_EQ(c.node.prev_owner(), nullptr);  // the head has no owner
    EXPECT_EQ(head.last_link(), &b.node);
}

TEST(Link, UnlinkJoinsNeighboursAndRefreshesCachedOwners) {
    otl::link<Item> head;
    Item a(1), b(2), c(3);
    a.node.push_back(head);
    b.node.push_back(head);
    c.node.push_back(head);
    b.node.unlink();
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3}));
    EXPECT_EQ(a.node.next_owner(), &c);
    EXPECT_EQ(c.node.prev_owner(), &a);
    EXPECT_FALSE(b.node.is_linked());
    EXPECT_EQ(b.node.next_owner(), nullptr);
    EXPECT_EQ(b.node.prev_owner(), nullptr);
}

TEST(Link, InsertBeforeAndDestructorUnlinks) {
    otl::link<Item> head;
    Item a(1), c(3);
    a.node.push_back(head);
    c.node.push_back(head);
    {
        Item b(2);
        b.node.insert_before(c.node);
        EXPECT_EQ(Walk(head), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3}));
    // Relinking a linked node moves it.
    c.node.insert_after(head);
    EXPECT_EQ(Walk(head), (std::vector<int>{3, 1}));
}

TEST(Link, OwnedHeadIsThePreviousOwnerOfTheFirstElement) {
    Item parent(0);
    otl::link<Item> children(&parent);
    Item child(1);
    child.node.insert_after(children);
    EXPECT_EQ(child.node.prev_owner(), &parent);
}

// A link used for one call only is reset and unlinked afterwards: whatever list it was put in walks on
// without it, and it refers to nothing, so it can go out of scope or be reused without touching the list.
TEST(Link, ResetAndLinkUnlinkLeaveNothingReferringToATemporaryLink) {
    otl::link<Item> head;
    Item a(1), c(3);
    a.node.push_back(head);
    c.node.push_back(head);
    Item b(2);
    otl::link<Item>& temporary = b.node;
    temporary.insert_after(a.node);
    ASSERT_EQ(Walk(head), (std::vector<int>{1, 2, 3}));
    temporary.Reset();
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3}));
    EXPECT_EQ(a.node.next_owner(), &c);
    EXPECT_EQ(c.node.prev_owner(), &a);
    EXPECT_EQ(temporary.owner(), nullptr);
    EXPECT_FALSE(temporary.is_linked());
    temporary.LinkUnlink();  // in no list: nothing changes
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3}));
    // Taken out of a list with the owner kept.
    temporary.set_owner(&b);
    temporary.push_back(head);
    temporary.LinkUnlink();
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3}));
    EXPECT_EQ(temporary.owner(), &b);
    EXPECT_EQ(c.node.next_owner(), nullptr);
}

}  // namespace
