// Feeds model data to the objects that find their bones by name and pose a rope along them: the rope weapon
// ("null", "null1".."null10") and the fire extinguisher ("nozzle_0".."nozzle_6", "body_root"). The first
// byte picks the object's place, whether the rope rests and whether the extinguisher sprays; the rest is the
// model data, with its magic, byte order and prepared flag forced so the node tables are reached. Each model
// that builds is given to both objects, which set up and step their ropes and write their palettes. A read
// outside the model or the palettes, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/gs_resources.h"
#include "engine/model/model_instance.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/functional_objects.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetSpecialGroundQuery([](const float point[4], float hit[4], float normal[4]) {
        hit[0] = point[0], hit[1] = point[1] - 1.0f, hit[2] = point[2], hit[3] = 1.0f;
        normal[0] = 0, normal[1] = 1, normal[2] = 0, normal[3] = 0;
        return point[0] > 0.25f;  // ground below some places only
    });
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> model(data + 1, data + size);  // an allocation of exactly the data's size
    std::memcpy(model.data(), "GSGM", 4);
    model[5] = 0;
    model[7] = 0xFF;
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), "", vqd::kModelNoTextures);
    if (m == nullptr) return 0;
    ArmsParameter row{};
    row.weapon_class = 12;
    const EntityVec4 at{float(mode & 7) * 0.1f, 1.0f, 0.0f, 1.0f};
    const float q[4] = {0, 0, 0, 1};
    {
        rope_object rope(at, q, row.name_key, &row, -1, 0, 0, 0);
        rope.CreateRenderFromModel(m);
        rope.CreatePalettesFromModel(m);
        if (mode & 0x10) rope.state |= kObjAtRest;
        for (int i = 0; i < 3; ++i) rope.SyncPose(i & 1);
        rope.ReleaseAttachments();
    }
    {
        row.weapon_class = 16;
        row.variant = 1;
        fire_extinguisher_object ext(at, q, row.name_key, &row, -1, 0, 0, 0);
        ext.CreateRenderFromModel(m);
        ext.CreatePalettesFromModel(m);
        ext.SyncPose(1);
        if (mode & 0x20) {
            ext.StartSpray();
            const float hand[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.3f, 1.2f, 0.2f, 1}};
            for (int i = 0; i < 3; ++i) ext.UpdateNozzle(hand);
            ext.StopSpray();
        }
        ext.ReleaseAttachments();
    }
    vqd::cgs_model_release(m);
    return 0;
}
