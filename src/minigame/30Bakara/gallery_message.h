// The onlookers' lines around the baccarat table.
// Minimal for now: ready at once with no lines; its file and balloons come with the gallery.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CGalleryMessage {
public:
    bool IsReady() const { return true; }
    void Update() {}
    void Draw() { ++draws; }
    int32_t draws = 0;
};

}  // namespace mng_bakara
