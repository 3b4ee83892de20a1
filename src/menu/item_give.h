// Giving the player an item with its message: "%sを手に入れた" with the item's name and cue 0x1000A, or
// "持ち物がいっぱいです" when the bag is full. Minimal for now (the item bag and the item messages are not
// built): the bag is a recorder with a capacity a caller (or a test) sets; each call records the message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ItemBagStandIn {
    uint32_t capacity = 0;
    std::vector<uint16_t> items;
    std::vector<std::string> messages;
};
inline ItemBagStandIn g_ItemBagStandIn;

// 1 when the item went into the bag, 0 when the bag is full.
inline int32_t GiveItemWithMessage(uint16_t item) {
    if (g_ItemBagStandIn.items.size() >= g_ItemBagStandIn.capacity) {
        g_ItemBagStandIn.messages.push_back("持ち物がいっぱいです");
        return 0;
    }
    g_ItemBagStandIn.items.push_back(item);
    g_ItemBagStandIn.messages.push_back("%sを手に入れた");
    return 1;
}
