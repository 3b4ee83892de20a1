// A loaded part mesh in a person's draw, for the tests of the effects that redraw a person's body: a model of
// the caller's meshes (materials), each with sections on vertex buffers of the given vertex formats, built with
// the model writer, loaded, and put at the end of the draw's objects under the part name. The object and its
// mesh are released when this goes. Needs a running graphics layer. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/gmd_writer.h"

namespace zelk_test {

class BodyMeshPart {
public:
    // meshes[i] lists the vertex formats of mesh i's sections; sections are numbered in that order. Every
    // section belongs to one model object on a node of the given name (its prefixes make the part masks).
    // textures[i], when given and not empty, names mesh i's first texture in the model's texture table.
    BodyMeshPart(CHumanDraw* draw, const std::vector<std::vector<uint64_t>>& meshes,
                 const char* partName = "c_body_tester", const char* nodeName = "body_tester",
                 const std::vector<std::string>& textures = {})
        : draw_(draw) {
        mesh_fixture::ModelBuilder b;
        b.spec.name = partName;
        std::vector<uint16_t> all;
        for (size_t i = 0; i < meshes.size(); ++i) {
            const std::vector<uint64_t>& formats = meshes[i];
            const uint32_t first = b.Material("body_tester_shader", uint32_t(formats.size()));
            if (i < textures.size() && !textures[i].empty()) {
                b.spec.materials.back().texture_slots = 1;
                b.spec.materials.back().textures[0] = uint32_t(b.spec.textures.size());
                b.spec.textures.push_back(textures[i]);
            }
            for (uint32_t k = 0; k < formats.size(); ++k) {
                zelk_test::gmd_mesh& section = b.spec.mesh_list[first + k];
                section.vertex_buffer = uint32_t(b.spec.vertex_buffers.size());
                section.strip_count = 3;  // the loader reads the strips
                gmd_vertex_buffer v;
                v.format = formats[k];
                b.spec.vertex_buffers.push_back(v);
                all.push_back(uint16_t(first + k));
            }
        }
        b.Object(nodeName, all);
        vqd::gs_create_effect_from_stages(vqd::gs_make_name_key("body_tester_shader"), 0, 0);
        const std::vector<uint8_t> file = gmd_build_file(b.spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        if (handle <= 0) {
            ADD_FAILURE() << "the part model did not load";
            return;
        }
        auto* mesh = new CHumanMesh(handle);
        ReleaseModelHandle(handle);
        uint8_t key[32];
        MakeNameKey(key, b.spec.name.c_str());
        object_ = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        if (object_->model->state != 3) {
            object_->model->StartLoad(2);
            object_->model->loader->mesh = mesh;
        } else {
            delete mesh;
        }
        object_->prev = draw_->m_last;
        if (draw_->m_last != nullptr)
            draw_->m_last->next = object_;
        else
            draw_->m_first = object_;
        draw_->m_last = object_;
        ++draw_->m_objectCount;
        for (int i = 0; i < 4 && object_->loadState != 3; ++i) object_->StepLoad(draw_);
        EXPECT_EQ(object_->loadState, 3);
        EXPECT_NE(object_->Mesh(), nullptr);
    }
    ~BodyMeshPart() {
        if (object_ != nullptr) {
            (object_->prev != nullptr ? object_->prev->next : draw_->m_first) = object_->next;
            (object_->next != nullptr ? object_->next->prev : draw_->m_last) = object_->prev;
            --draw_->m_objectCount;
            object_->Release();
            delete object_;
        }
        HumanCachesCollect();
        mesh_fixture::ProcessRenderReleases();
    }
    BodyMeshPart(const BodyMeshPart&) = delete;
    BodyMeshPart& operator=(const BodyMeshPart&) = delete;

    const vqd::cgs_model* Model() const {
        const CHumanMesh* m = object_ != nullptr ? object_->Mesh() : nullptr;
        return m != nullptr ? m->model : nullptr;
    }

private:
    CHumanDraw* draw_;
    human_draw::CDrawObject* object_ = nullptr;
};

}  // namespace zelk_test
