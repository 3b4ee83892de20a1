// A world for the entity tests: an action manager with the registry action (id 10) and the
// conversation-data action (id 37) holding an active placement set, and placement records built in
// memory with their header and payload.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/placement_set.h"
#include "tests/support/bare_conversation.h"

// A placement record whose header (id, payload offset) is followed by its payload bytes.
struct TestRecord {
    std::vector<uint8_t> data;
    PlacementRecord record;

    TestRecord(uint32_t id, const std::vector<uint8_t>& payload, uint8_t type = 0) {
        data.assign(16, 0);
        std::memcpy(data.data(), &id, 4);
        if (!payload.empty()) {
            const int32_t offset = 8;  // from byte 8 to byte 16
            std::memcpy(data.data() + 8, &offset, 4);
            data.insert(data.end(), payload.begin(), payload.end());
        }
        record.header = data.data();
        record.extent = data.size();
        record.type = type;
    }
};

// Little writer of payload bytes.
struct PayloadWriter {
    std::vector<uint8_t> bytes;
    template <class T>
    PayloadWriter& put(T v) {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &v, sizeof(T));
        return *this;
    }
    PayloadWriter& pad_to(size_t n) {
        if (bytes.size() < n) bytes.resize(n, 0);
        return *this;
    }
    // Position and heading, the start of every placement payload.
    PayloadWriter& place(float x, float y, float z, int16_t heading) {
        return put(x).put(y).put(z).put(heading).put(int16_t(0));
    }
};

class EntityWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        registryAction = new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        cccc = zelk_test::BareConversation([&] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
        cccc->m_placementActive = 1;
        cccc->m_placementSet = &set;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
    }

    // A record of the given kind and number, filed in list A `list`.
    TestRecord& AddRecord(uint32_t id, uint32_t list, const std::vector<uint8_t>& payload = {}, uint8_t type = 0) {
        records.push_back(std::make_unique<TestRecord>(id, payload, type));
        set.Append(list, &records.back()->record.linkA);
        return *records.back();
    }

    CActionManager* manager = nullptr;
    IActEntityManager* registryAction = nullptr;
    CCCC* cccc = nullptr;
    PlacementSet set;
    std::vector<std::unique_ptr<TestRecord>> records;
};
