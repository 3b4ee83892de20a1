// A skeleton model built from a list of bone names, for the tests of effects that find a human's bones by
// name: the human's draw takes it as its shared skeleton while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/gs_init.h"
#include "engine/model/model_instance.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "src/human.h"
#include "src/mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.h"

class NamedSkeleton {
public:
    NamedSkeleton(const char* name, const std::vector<std::string>& bones) {
        const std::vector<uint8_t> bytes = zelk_test::gmd_build(zelk_test::gmd_skeleton(name, bones));
        vqd::cgs_model* model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
        if (model == nullptr) {
            // A fixture without graphics: a small device for the model, taken down again afterwards.
            m_ownHandles = vqd::g_library_context->handle_slots == nullptr && vqd::handle_table_init(256) == 0;
            m_config = gs_test::small_config();
            m_ownGraphics = vqd::gs_init(&m_config) >= 0;
            model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
        }
        EXPECT_NE(model, nullptr);
        if (model != nullptr) m_mesh = new CMesh(model);
    }
    ~NamedSkeleton() {
        delete m_mesh;
        if (m_ownGraphics) vqd::gs_shutdown();
        if (m_ownHandles) vqd::handle_table_release();
        if (m_ownGraphics) plat::gpu::control().reset();
    }
    NamedSkeleton(const NamedSkeleton&) = delete;
    NamedSkeleton& operator=(const NamedSkeleton&) = delete;
    // The human's draw takes the skeleton; Take gives it back before the human goes.
    void Give(Human& human) { human.GetDraw()->m_skeleton = m_mesh; }
    static void Take(Human& human) { human.GetDraw()->m_skeleton = nullptr; }

private:
    CMesh* m_mesh = nullptr;
    vqd::gs_config m_config{};
    bool m_ownHandles = false;
    bool m_ownGraphics = false;
};
