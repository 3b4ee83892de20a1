// Writes the placement record of a world object lying in the world: a record header (entity id, payload
// offset) followed by the payload (position at 0, 4, 8, heading at 12, model name from 16, area id at 28,
// X and Z tilt at 32 and 34), little-endian as the game keeps placement data in memory.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/msg/placement_set.h"

struct WorldObjectPayload {
    float position[3] = {};
    int16_t heading = 0;
    std::string name;  // written from byte 16 as given (it may run past byte 27 to show what is read)
    int32_t areaId = -1;
    int16_t tiltX = 0;
    int16_t tiltZ = 0;
    size_t size = 36;  // payload bytes kept (shorter sizes make a truncated record)
};

struct WorldObjectRecord {
    std::vector<uint8_t> data;
    PlacementRecord record;

    WorldObjectRecord(uint32_t id, const WorldObjectPayload& p) {
        std::vector<uint8_t> payload(std::max<size_t>(p.size, 36 + p.name.size()), 0);
        std::memcpy(payload.data(), p.position, 12);
        std::memcpy(payload.data() + 12, &p.heading, 2);
        std::memcpy(payload.data() + 16, p.name.data(), p.name.size());
        std::memcpy(payload.data() + 28, &p.areaId, 4);
        std::memcpy(payload.data() + 32, &p.tiltX, 2);
        std::memcpy(payload.data() + 34, &p.tiltZ, 2);
        payload.resize(p.size);
        data.assign(16, 0);
        std::memcpy(data.data(), &id, 4);
        const int32_t offset = 8;  // from byte 8 to byte 16
        std::memcpy(data.data() + 8, &offset, 4);
        data.insert(data.end(), payload.begin(), payload.end());
        record.header = data.data();
        record.extent = data.size();
    }
    WorldObjectRecord(const WorldObjectRecord&) = delete;
    WorldObjectRecord& operator=(const WorldObjectRecord&) = delete;
};
