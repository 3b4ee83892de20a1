// Feeds model data to the stage prop animation: the data is built as a model (magic, byte order and
// prepared flag forced so the tables are reached), a mesh is made over it and a prop animation over the
// mesh (its node-matrix buffer, motion, grown box and the light-state tag of the first material's name);
// then its visibility is updated and the prop is frozen as the special props are. A read outside the
// model's tables or the name field, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/model_instance.h"
#include "fuzz/gs_fuzz_init.h"
#include "src/mesh.h"
#include "src/stage/stage_prop_anim.h"
#include "src/stage/stage_prop_anim_extra.h"

namespace {
CStageAnimation* g_found = nullptr;
CStageAnimation* FindAny(const char*, void*) { return g_found; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return zelk_fuzz::start_graphics(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    std::vector<uint8_t> model(data, data + size);
    std::memcpy(model.data(), "GSGM", 4);
    model[5] = 0;
    model[7] = 0xFF;
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), "", vqd::kModelNoTextures | 0x102800u);
    if (m == nullptr) return 0;
    auto* mesh = new CMesh(m);  // the create's reference becomes the mesh's
    {
        CStageAnimation prop(mesh, nullptr);
        prop.UpdateVisibility();
        g_found = &prop;
        StageSpecialProps props;
        StageFindSpecialProps(&props, 58, 1, &FindAny, nullptr);
        StageUpdateSpecialProp(props, 54, false);
        g_found = nullptr;
    }
    delete mesh;
    return 0;
}
