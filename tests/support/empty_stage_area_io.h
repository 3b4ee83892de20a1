// A stage area's file side that has no files: no pack is ever loaded and no block is made, so a test drives
// the area's fields (its id, its want value) by hand.
#pragma once

#include <cstdint>
#include <memory>

#include "src/stage/stage_area.h"

namespace zelk_test {

struct EmptyStageAreaIo : stage::IStageAreaIo {
    void OpenPack(const char*, const char*, bool) override {}
    bool PackLoaded() const override { return false; }
    int32_t PackResult() const override { return 0; }
    void CancelPack() override {}
    void DeletePack() override {}
    bool HasPack() const override { return false; }
    std::unique_ptr<stage::IStageBlock> CreateBlock(const stage::StageProfileEntry&, int32_t, int32_t) override {
        return nullptr;
    }
    bool MeshLoaderIdle() const override { return true; }
};

}  // namespace zelk_test
