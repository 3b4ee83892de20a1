// Render surfaces of their own and the view sets of colour textures.
#include "engine/gs/render_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/texture.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using RenderSurface = gs_test::Graphics;

// A standalone surface belongs to no texture and keeps its own reference count: 1 when made, 2
// after add_ref, then 1 and 0. Surfaces got from a texture count differently, see
// DepthTexturesReadTheirDepth.
TEST_F(RenderSurface, StandaloneDepthSurfaces) {
    vqd::cgs_render_surface* s = vqd::gs_render_surface_create_depth(64, 32, 0x0612162D, 0, 0x30000000);
    ASSERT_NE(s, nullptr);
    // The caller's flag bits are kept and the surface adds its own: standalone for both surfaces
    // here, stencil just for the first format.
    EXPECT_EQ(s->flags, 0x30000000u | vqd::kGsSurfaceStandalone | vqd::kGsSurfaceStencil);
    EXPECT_EQ(s->sample_word, 1u);
    EXPECT_NE(s->target.view, nullptr);
    EXPECT_EQ(s->add_ref(), 2u);
    EXPECT_EQ(s->release(), 1u);
    EXPECT_EQ(s->release(), 0u);

    // The low byte of the sample word is the sample count and the next byte the quality, so 0x0401
    // asks for one sample at quality 4 and ends up as plain 1.
    vqd::cgs_render_surface* plain = vqd::gs_render_surface_create_depth(64, 32, 0x021093A8, 0x0401, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags, vqd::kGsSurfaceStandalone);
    EXPECT_EQ(plain->sample_word, 1u);  // one sample has quality 0
    plain->release();
    // The word helper leaves 0x0304 as it is. Whether the device has that quality is settled when
    // a surface is made, which DepthSampleWordsFollowWhatTheDeviceMade covers.
    EXPECT_EQ(vqd::gs_render_sample_word(0x0304), 0x0304u);
}

TEST_F(RenderSurface, CubeViewSetHasARecordPerLevelAndFace) {
    const uint32_t id = vqd::cgs_texture_create(3, 32, 32, 1, 4, 0x8110CD9C, 0x2820, vqd::gs_make_name_key("cube_rt"),
                                                0, nullptr, nullptr);
    ASSERT_NE(id, 0u);
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int32_t result = 1;
    vqd::cgs_render_view_set* set = vqd::cgs_render_view_set::create_for_texture(id, 0xFF000080, &result);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(result, 0);
    // Four levels times six faces.
    EXPECT_EQ(set->record_count, 24u);
    EXPECT_EQ(set->faces, 6u);
    EXPECT_EQ(set->levels, 4u);
    // The code holds the level in its low bits and the face from bit 24 up. Records are grouped by
    // level, so level 2, face 5 is at 2 * 6 + 5 = 17; grouping by face would give 5 * 4 + 2 = 22.
    vqd::cgs_render_target* r = set->record_at(5u << 24 | 2);
    EXPECT_EQ(r, &set->records[17]);
    ASSERT_NE(r->view, nullptr);
    // Level 2 of a 32 wide cube: 32 >> 2 = 8.
    EXPECT_EQ(r->width, 8);
    // The clear colour is packed with red in the lowest byte and alpha in the highest: 0xFF000080
    // gives red 0x80 / 255 and alpha 1.
    EXPECT_FLOAT_EQ(r->clear_value[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(r->clear_value[3], 1.0f);
    // Face 6 and level 4 are each one past the end. The lookup answers null for them instead of a
    // neighbouring record, so callers can use it as a range check.
    EXPECT_EQ(set->record_at(6u << 24), nullptr);
    EXPECT_EQ(set->record_at(4), nullptr);
    EXPECT_EQ(set->last_record(), &set->records[23]);
    // This set was made directly on a plain texture, so the test gives its records back by hand
    // before it drops the texture.
    set->release_records();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
}

TEST_F(RenderSurface, ArrayViewSetsAndRefusedKinds) {
    const uint32_t array = vqd::cgs_texture_create(10, 16, 16, 3, 1, 0x8110CD9C, 0x2820,
                                                   vqd::gs_make_name_key("array_rt"), 0, nullptr, nullptr);
    ASSERT_NE(array, 0u);
    int32_t result = 1;
    vqd::cgs_render_view_set* set = vqd::cgs_render_view_set::create_for_texture(array, 0, &result);
    ASSERT_NE(set, nullptr);
    // One record per slice and no record for the whole array. The set that
    // gs_render_texture_create_array makes has that extra last record, see
    // RenderTexturesCarryAViewSet.
    EXPECT_EQ(set->record_count, 3u);
    // Array slices sit in the code from bit 8 up, below the cube faces at bit 24.
    EXPECT_EQ(set->record_at(2u << 8), &set->records[2]);
    set->release_records();
    vqd::cgs_texture_release(array);

    const uint32_t volume = vqd::cgs_texture_create(4, 8, 8, 4, 1, 0x8110CD9C, 0x2820,
                                                    vqd::gs_make_name_key("volume_rt"), 0, nullptr, nullptr);
    ASSERT_NE(volume, 0u);
    // A volume texture is a valid texture but gets no view set; the caller sees null and kGsFail.
    // Texture id 0 gives null as well.
    EXPECT_EQ(vqd::cgs_render_view_set::create_for_texture(volume, 0, &result), nullptr);
    EXPECT_EQ(result, vqd::kGsFail);
    vqd::cgs_texture_release(volume);
    EXPECT_EQ(vqd::cgs_render_view_set::create_for_texture(0, 0, &result), nullptr);
}

TEST_F(RenderSurface, DepthTexturesReadTheirDepth) {
    const uint32_t id = vqd::gs_depth_texture_create(64, 32, 0x0612162D, 0, vqd::gs_make_name_key("shadow_depth"),
                                                     0x20000000, nullptr);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture_info info;
    ASSERT_EQ(vqd::cgs_texture_get_info(&info, id), 0);
    // The texture reports a format that shaders can read, not the depth format it was asked for.
    // In the same way 0x021093A8 becomes 0x811093A9 further down.
    EXPECT_EQ(info.format, 0x0012562Eu);  // R24_UNORM_X8_TYPELESS
    EXPECT_EQ(info.usage, 2080u);
    EXPECT_EQ(info.width, 64);
    // Getting the surface takes a reference on the texture: the count goes from 1 to 2, and the
    // release of the surface below brings it back to 1.
    vqd::cgs_render_surface* s = vqd::gs_render_surface_get(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture, id);
    EXPECT_EQ(s->flags & (vqd::kGsSurfaceOwned | vqd::kGsSurfaceStencil), vqd::kGsSurfaceOwned | vqd::kGsSurfaceStencil);
    EXPECT_NE(s->target.view, nullptr);
    // An owned surface counts through its texture.
    EXPECT_EQ(s->release(), 1u);
    // A find by name also takes a reference, and it is made with the same 0x20000000 the texture
    // was created with. The count is 2 again, hence the two releases that answer 1 and then 0.
    EXPECT_EQ(vqd::cgs_texture_find(vqd::gs_make_name_key("shadow_depth"), 0x20000000), id);
    EXPECT_EQ(vqd::cgs_texture_release(id), 1);
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    // The surface goes with the last reference to its texture, so a stale id finds nothing.
    EXPECT_EQ(vqd::gs_render_surface_get(id), nullptr);

    const uint32_t plain = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 0, vqd::gs_make_name_key("d32"), 0, nullptr);
    ASSERT_NE(plain, 0u);
    vqd::cgs_texture_get_info(&info, plain);
    EXPECT_EQ(info.format, 0x811093A9u);
    EXPECT_EQ(vqd::cgs_texture_release(plain), 0);

    const uint32_t array = vqd::gs_depth_texture_create_array(16, 16, 4, 0x021093A8, vqd::gs_make_name_key("cascades"), 0);
    ASSERT_NE(array, 0u);
    vqd::cgs_texture_get_info(&info, array);
    // The low 13 bits of the info word carry the number of slices.
    EXPECT_EQ(info.word & 0x1FFF, 4u);
    EXPECT_EQ(vqd::cgs_texture_release(array), 0);
    // A format that is not a depth format comes back unchanged.
    EXPECT_EQ(vqd::gs_depth_read_format(0x8110CD9C), 0x8110CD9Cu);
}

TEST_F(RenderSurface, DepthSampleWordsFollowWhatTheDeviceMade) {
    struct row {
        uint32_t asked, made;
        plat::gpu::srv_dimension read_as;
    };
    // Each row gives the word asked for, the word the surface must report and how shaders must
    // view the texture. A request the device cannot meet falls back and does not fail, so callers
    // have to read the made word and not trust the one they passed.
    const row kRows[] = {
        {4, 4, plat::gpu::srv_dimension::texture2dms},
        {0x0304, 4, plat::gpu::srv_dimension::texture2dms},  // no quality level 3: quality 0
        {3, 1, plat::gpu::srv_dimension::texture2d},          // no three-sample mode: one sample
        {0, 1, plat::gpu::srv_dimension::texture2d},
    };
    for (const row& r : kRows) {
        // A fresh key per row keeps the textures apart; no row can find one made by another.
        const uint32_t id = vqd::gs_depth_texture_create(16, 16, 0x021093A8, r.asked, vqd::cgs_texture_unique_key(), 0,
                                                         nullptr);
        ASSERT_NE(id, 0u) << r.asked;
        vqd::cgs_render_surface* s = vqd::gs_render_surface_get(id);
        EXPECT_EQ(s->sample_word, r.made) << r.asked;
        EXPECT_EQ(s->target.sample_count(), r.made) << r.asked;
        plat::gpu::shader_resource_view_desc d;
        // The shader view has to match the samples really made. A request for 3 samples ends with
        // one, so a multisample view of it would not fit the texture.
        vqd::cgs_texture_get_gpu(id)->views[0]->get_desc(&d);
        EXPECT_EQ(d.view_dimension, r.read_as) << r.asked;
        // Gives back the reference taken by gs_render_surface_get. Without it the release on the
        // next line would answer 1.
        s->release();
        EXPECT_EQ(vqd::cgs_texture_release(id), 0) << r.asked;

        // The same request without a texture must fall back in the same way, so both creation
        // paths agree on the sample word.
        vqd::cgs_render_surface* alone = vqd::gs_render_surface_create_depth(16, 16, 0x021093A8, r.asked, 0);
        ASSERT_NE(alone, nullptr) << r.asked;
        EXPECT_EQ(alone->sample_word, r.made) << r.asked;
        alone->release();
    }
}

TEST_F(RenderSurface, RenderTexturesCarryAViewSet) {
    const uint32_t cube = vqd::gs_render_texture_create_cube(32, 4, 0x8110CD9C, vqd::gs_make_name_key("env"), 0,
                                                             nullptr, 0xFF0000FF);
    ASSERT_NE(cube, 0u);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(cube);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->record_count, 24u);
    EXPECT_EQ(set->record_at(5u << 24 | 2), &set->records[17]);
    // One release reaches 0, so the view set does not count as a user of its own texture.
    EXPECT_EQ(vqd::cgs_texture_release(cube), 0);

    const uint32_t plain = vqd::gs_render_texture_create(64, 64, 1, 0x8110CD9C, 1, vqd::gs_make_name_key("rt"), 0,
                                                         nullptr, 0);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(vqd::gs_render_texture_view_set(plain), nullptr);
    EXPECT_EQ(vqd::gs_render_texture_view_set(plain)->record_count, 1u);
    // Colour textures carry a view set and no render surface; depth textures are the ones that
    // carry a surface.
    EXPECT_EQ(vqd::gs_render_surface_get(plain), nullptr);
    EXPECT_EQ(vqd::cgs_texture_release(plain), 0);

    const uint32_t slices = vqd::gs_render_texture_create_array(16, 16, 3, 0x8110CD9C, vqd::gs_make_name_key("layers"),
                                                                0, 0);
    ASSERT_NE(slices, 0u);
    vqd::cgs_render_view_set* layers = vqd::gs_render_texture_view_set(slices);
    EXPECT_EQ(layers->record_count, 4u);  // one per slice, then the whole array
    plat::gpu::render_target_view_desc whole, slice;
    // The last record views slices 0 to 2 in one go, while records[2] below starts at slice 2 and
    // has a size of one.
    static_cast<plat::gpu::render_target_view*>(layers->last_record()->view)->get_desc(&whole);
    EXPECT_EQ(whole.view_dimension, plat::gpu::rtv_dimension::texture2darray);
    EXPECT_EQ(whole.array_size, 3u);
    ASSERT_EQ(layers->record_at(2u << 8), &layers->records[2]);
    static_cast<plat::gpu::render_target_view*>(layers->records[2].view)->get_desc(&slice);
    EXPECT_EQ(slice.first_array_slice, 2u);
    EXPECT_EQ(slice.array_size, 1u);
    // There is a fourth record, yet the code for slice 3 does not lead to it. The whole-array
    // record is reached through last_record() and not by a slice number.
    EXPECT_EQ(layers->record_at(3u << 8), nullptr);
    // The records are separate views of one resource, the same one shaders read, so a draw through
    // any of these needs no copy before it can be sampled.
    EXPECT_EQ(layers->records[2].resource, layers->last_record()->resource);
    EXPECT_EQ(vqd::cgs_texture_get_gpu(slices)->resource, layers->last_record()->resource);
    EXPECT_EQ(vqd::cgs_texture_get_gpu(slices)->slice_count(), 3u);
    EXPECT_EQ(vqd::cgs_texture_release(slices), 0);
    const uint32_t cubes = vqd::gs_render_texture_create_cube_array(8, 2, 2, 0x8110CD9C, vqd::gs_make_name_key("cubes"),
                                                                    0, nullptr, 0);
    ASSERT_NE(cubes, 0u);
    // Two cubes of six faces with two levels each: 2 * 6 * 2 = 24.
    EXPECT_EQ(vqd::gs_render_texture_view_set(cubes)->record_count, 24u);
    EXPECT_EQ(vqd::cgs_texture_release(cubes), 0);
}

TEST_F(RenderSurface, DepthLevelViewsAndReadOnlySurfaces) {
    const uint32_t id = vqd::gs_depth_texture_create_array(32, 32, 4, 0x0612162D, vqd::gs_make_name_key("csm"),
                                                           0x10000000);
    ASSERT_NE(id, 0u);
    // The depth code is built like the colour one: 2 << 8 picks slice 2 at level 0.
    const uint32_t slice = vqd::gs_depth_texture_create_level_view(id, 2u << 8, vqd::gs_make_name_key("csm2"));
    ASSERT_NE(slice, 0u);
    vqd::cgs_render_surface* s = vqd::gs_render_surface_get(slice);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->code, 2u << 8);
    // The 0x10000000 given to the source carries over to the view, and 0x00800000 is added. Colour
    // level views get that same bit.
    EXPECT_EQ(s->flags & 0xF0800000u, 0x10800000u);
    s->release();
    // Not of a level view, and not past the array.
    EXPECT_EQ(vqd::gs_depth_texture_create_level_view(slice, 0, vqd::gs_make_name_key("x")), 0u);
    // Slices run from 0 to 3, so 4 is the first code past the end. Both refusals answer id 0.
    EXPECT_EQ(vqd::gs_depth_texture_create_level_view(id, 4u << 8, vqd::gs_make_name_key("y")), 0u);

    vqd::cgs_render_surface* read_only = vqd::gs_render_surface_create_read_only(id, 1, 0);
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(read_only->flags & 0x3F0000u, 0x380000u);  // depth and stencil read-only, stencil format
    // A read-only surface made from a texture has a count of its own that starts at 1. Its release
    // answers 0 while the texture is still there.
    EXPECT_EQ(read_only->release(), 0u);
    // The level view keeps the resource alive after the source texture goes.
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::cgs_texture_release(slice), 0);
    EXPECT_EQ(vqd::gs_render_surface_create_read_only(0, 1, 0), nullptr);
}

TEST_F(RenderSurface, CopiesALevelOfARenderTextureToStaging) {
    const uint32_t rt = vqd::gs_render_texture_create(8, 8, 2, 0x8110CD9C, 1, vqd::gs_make_name_key("copy_src"), 0,
                                                      nullptr, 0);
    ASSERT_NE(rt, 0u);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(rt);
    ASSERT_NE(set, nullptr);
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    const float green[4] = {0, 1, 0, 1};
    // Code 1 is level 1, which is 4 x 4 for this 8 x 8 texture and so has the size of the staging
    // texture made next.
    vqd::gs_clear_colour(ctx, set->record_at(1), green);
    const uint32_t staging = vqd::cgs_texture_create(2, 4, 4, 0, 1, 0x8110CD9C, vqd::kTextureUsageStaging,
                                                     vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
    ASSERT_NE(staging, 0u);
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, rt, 0, 1), 0);
    vqd::cgs_texture_map_record m{};
    ASSERT_NE(vqd::cgs_texture_map(&m, staging, 1, 0), nullptr);
    uint32_t texel;
    std::memcpy(&texel, m.data, 4);
    // Read as a little-endian word the bytes are red 0, green FF, blue 0, alpha FF. The colour
    // constants in the tests below read the same way: red is 0xFF0000FF and blue 0xFFFF0000.
    EXPECT_EQ(texel, 0xFF00FF00u);
    vqd::cgs_texture_unmap(staging, 0);
    // The three refused calls show that the destination must be a staging texture, the source must
    // have a view set and the level must exist. They answer kGsFail and need no clean-up.
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, rt, rt, 0, 1), vqd::kGsFail);  // not a staging texture
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, staging, 0, 0), vqd::kGsFail);  // no view set
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, rt, 0, 5), vqd::kGsFail);  // no level 5
    vqd::cgs_texture_release(staging);
    vqd::cgs_texture_release(rt);
}

// ---- level views of render textures, copies with the bound targets

namespace gpu = plat::gpu;
constexpr uint32_t kSurfaceRgba8 = 0x8110CD9C;

// Fixture for tests that draw and copy. Textures whose ids are put in made_ are released by
// TearDown, so a test can stop at a failed ASSERT without leaking them; ids a test releases itself
// must stay out of the list.
class RenderCopies : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        dc_ = vqd::g_gs_context->device_context;
        ctx_ = dc_->immediate;
    }
    void TearDown() override {
        // Unbinding comes before the releases, so no texture in the list is let go while it is
        // still a bound target. The base class tears down last because both steps need the
        // graphics context.
        dc_->unbind_render_targets();
        for (uint32_t id : made_) vqd::cgs_texture_release(id);
        gs_test::Graphics::TearDown();
    }
    // Uses a unique key because a create call with a name already in use can hand back the
    // existing texture, and two textures of one size would then be the same one.
    uint32_t render_texture(uint32_t w, uint32_t h, uint32_t levels = 1) {
        const uint32_t id = vqd::gs_render_texture_create(w, h, levels, kSurfaceRgba8, 1, vqd::cgs_texture_unique_key(), 0,
                                                          nullptr, 0);
        EXPECT_NE(id, 0u);
        made_.push_back(id);
        return id;
    }
    // Clears the whole record with alpha 1; the texture does not have to be bound. The texture
    // needs a view set and the code must name one of its records, as neither lookup is checked
    // here.
    void fill(uint32_t id, uint32_t code, float r, float g, float b) {
        const float rgba[4] = {r, g, b, 1};
        vqd::gs_clear_colour(ctx_, vqd::gs_render_texture_view_set(id)->record_at(code), rgba);
    }
    // The RGBA8 texel (0, 0) of a subresource, through a staging copy of the whole texture.
    uint32_t texel(uint32_t id, uint32_t sub = 0) {
        const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(id);
        gpu::texture2d_desc d;
        static_cast<gpu::texture2d*>(g->resource)->get_desc(&d);
        // Keeping the size, format and levels of the source lets copy_resource take the whole
        // texture. A staging texture allows no bind flags and needs CPU read access to be mapped.
        d.usage = gpu::usage::staging, d.bind_flags = 0, d.cpu_access_flags = gpu::cpu_access::read;
        gpu::texture2d* staging = nullptr;
        EXPECT_GE(vqd::g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging), 0);
        ctx_->copy_resource(staging, g->resource);
        gpu::mapped_subresource m;
        EXPECT_GE(ctx_->map(staging, sub, gpu::map_type::read, 0, &m), 0);
        uint32_t v;
        std::memcpy(&v, m.data, 4);
        ctx_->unmap(staging, sub);
        staging->release();
        return v;
    }
    // Texture 0 binds no colour target, and leaving out the surface unbinds the depth. Changing
    // the target also runs copies that were waiting for it, so a call can alter other textures.
    void bind(uint32_t texture, uint32_t code = 0, vqd::cgs_render_surface* depth = nullptr) {
        const vqd::cgs_target_binding t{texture, code};
        dc_->set_render_targets(&t, texture != 0 ? 1 : 0, depth, 0);
    }
    // Counts refused draws too. A test that expects no draw then also fails if one was tried and
    // turned down by the device.
    uint64_t draws() const { return ctx_->counters().draws + ctx_->counters().rejected_draws; }
    // The floats of the last vertex block written to the context's upload ring.
    std::vector<float> last_vertices() {
        const vqd::cgs_upload_ring* ring = dc_->upload_ring;
        gpu::buffer* b = ring->vertices->inner.buffer;
        gpu::buffer_desc d;
        d.byte_width = ring->vertex_size, d.usage = gpu::usage::staging, d.cpu_access_flags = gpu::cpu_access::read;
        gpu::buffer* staging = nullptr;
        EXPECT_GE(vqd::g_gs_context->swap_chain.device->create_buffer(&d, nullptr, &staging), 0);
        ctx_->copy_resource(staging, b);
        gpu::mapped_subresource m;
        EXPECT_GE(ctx_->map(staging, 0, gpu::map_type::read, 0, &m), 0);
        std::vector<float> out(size_t(ring->vertex_count) * ring->vertex_stride / 4);
        std::memcpy(out.data(), static_cast<const uint8_t*>(m.data) + ring->vertex_start, out.size() * 4);
        ctx_->unmap(staging, 0);
        staging->release();
        return out;
    }

    vqd::cgs_device_context* dc_ = nullptr;
    gpu::context* ctx_ = nullptr;
    std::vector<uint32_t> made_;
};

TEST_F(RenderCopies, LevelViewsOfRenderTextures) {
    const uint32_t plain = render_texture(64, 32, 4);
    const uint32_t cube = vqd::gs_render_texture_create_cube(16, 4, kSurfaceRgba8, vqd::cgs_texture_unique_key(), 0x20000000,
                                                             nullptr, 0);
    const uint32_t array = vqd::gs_render_texture_create_array(8, 8, 4, kSurfaceRgba8, vqd::cgs_texture_unique_key(), 0, 0);
    ASSERT_NE(cube, 0u);
    ASSERT_NE(array, 0u);
    made_.push_back(cube), made_.push_back(array);
    // The width is the one expected of the view, and level and first are the mip and slice its
    // shader view must start at. For example level 2 of the 64 wide texture is 64 >> 2 = 16 wide.
    struct row {
        const char* name;
        uint32_t source, code;
        uint32_t width, level, first;
    };
    const row kRows[] = {
        {"level 2", plain, 2, 16, 2, 0},
        {"cube face 5 level 2", cube, 2u | 5u << 24, 4, 2, 5},
        {"array slice 3", array, 3u << 8, 8, 0, 3},
    };
    for (const row& r : kRows) {
        const uint32_t id = vqd::gs_render_texture_create_level_view(r.source, r.code, 0, vqd::cgs_texture_unique_key());
        ASSERT_NE(id, 0u) << r.name;
        vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(id);
        ASSERT_NE(set, nullptr) << r.name;
        // The view's set points straight at the source's record and makes none of its own, so
        // drawing through either one hits the same target.
        EXPECT_EQ(set->records, vqd::gs_render_texture_view_set(r.source)->record_at(r.code)) << r.name;
        EXPECT_EQ(set->record_count, 1u) << r.name;
        EXPECT_EQ(set->code, r.code) << r.name;
        // The mask leaves out the low bits. Bit 0x800000 is set on all three views, and the cube
        // was created with 0x20000000, which its view inherits.
        EXPECT_EQ(set->flags & 0xFF800000u, (r.source == cube ? 0x20800000u : 0x800000u)) << r.name;
        // Inside the view code 0 means its one record, whatever code it had in the source. The
        // source's code is kept in set->code.
        EXPECT_EQ(set->record_at(0), set->records) << r.name;
        const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(id);
        EXPECT_EQ(g->width(), r.width) << r.name;
        gpu::shader_resource_view_desc d;
        g->views[0]->get_desc(&d);
        // The shader view is cut down to the same level and slice, so sampling the view cannot
        // reach the rest of the source.
        EXPECT_EQ(d.most_detailed_mip, r.level) << r.name;
        EXPECT_EQ(d.mip_levels, 1u) << r.name;
        EXPECT_EQ(d.first_array_slice, r.first) << r.name;
        EXPECT_EQ(vqd::cgs_texture_release(id), 0) << r.name;
    }
    EXPECT_EQ(vqd::gs_render_texture_create_level_view(plain, 4, 0, vqd::cgs_texture_unique_key()), 0u);  // no level 4
    EXPECT_EQ(vqd::gs_render_texture_create_level_view(1, 0, 0, vqd::cgs_texture_unique_key()), 0u);  // no view set

    // The view keeps the record's texture alive, and views are made of whole render textures only.
    const uint32_t source = vqd::gs_render_texture_create(8, 8, 2, kSurfaceRgba8, 1, vqd::cgs_texture_unique_key(), 0, nullptr, 0);
    const uint32_t view = vqd::gs_render_texture_create_level_view(source, 1, 0, vqd::cgs_texture_unique_key());
    ASSERT_NE(view, 0u);
    // A view of a view is refused, even with code 0, which does exist in the set.
    EXPECT_EQ(vqd::gs_render_texture_create_level_view(view, 0, 0, vqd::cgs_texture_unique_key()), 0u);
    // The release leaves a count of 1 because the view holds a reference on the source. Once the
    // view goes, that reference goes with it, and the lookup at the end finds no source.
    EXPECT_EQ(vqd::cgs_texture_release(source), 1);
    fill(view, 0, 1, 0, 0);  // the borrowed record still draws into the source
    EXPECT_EQ(vqd::cgs_texture_release(view), 0);
    EXPECT_EQ(vqd::cgs_texture_get(source), nullptr);
}

// A level view answers its subresource code in its source; a view of the source's first subresource
// (code 0) and a texture that views nothing answer the default.
TEST_F(RenderCopies, CpuParamOfLevelViewsIsTheirSubresourceCode) {
    // Differs from the codes expected in the table, 2 and 0x300, so a default answer cannot pass
    // for a real one.
    constexpr uint32_t kDefault = 0xDEFA;
    const uint32_t colour = render_texture(64, 32, 4);
    const uint32_t depth = vqd::gs_depth_texture_create_array(32, 32, 4, 0x0612162D, vqd::cgs_texture_unique_key(), 0);
    ASSERT_NE(depth, 0u);
    made_.push_back(depth);
    struct row {
        const char* name;
        bool depth;
        uint32_t code, expected;
    };
    const row kRows[] = {
        {"colour level 2", false, 2, 2},
        {"colour level 0", false, 0, kDefault},
        {"depth slice 3", true, 3u << 8, 3u << 8},
        {"depth slice 0", true, 0, kDefault},
    };
    for (const row& r : kRows) {
        const uint32_t id = r.depth ? vqd::gs_depth_texture_create_level_view(depth, r.code, vqd::cgs_texture_unique_key())
                                    : vqd::gs_render_texture_create_level_view(colour, r.code, 0, vqd::cgs_texture_unique_key());
        ASSERT_NE(id, 0u) << r.name;
        // Code 0 has no answer of its own: the caller gets the default for it just as for a
        // texture that is no view, and cannot tell the two apart.
        EXPECT_EQ(vqd::cgs_texture_cpu_param(vqd::cgs_texture_get(id), kDefault), r.expected) << r.name;
        EXPECT_EQ(vqd::cgs_texture_release(id), 0) << r.name;
    }
    EXPECT_EQ(vqd::cgs_texture_cpu_param(vqd::cgs_texture_get(colour), kDefault), kDefault);
    EXPECT_EQ(vqd::cgs_texture_cpu_param(vqd::cgs_texture_get(depth), kDefault), kDefault);
    // A null texture is accepted and answers the default.
    EXPECT_EQ(vqd::cgs_texture_cpu_param(nullptr, kDefault), kDefault);
}

TEST_F(RenderCopies, TheLastRecordOfAnArrayDrawsIntoEverySlice) {
    const uint32_t array = vqd::gs_render_texture_create_array(4, 4, 3, kSurfaceRgba8, vqd::cgs_texture_unique_key(), 0, 0);
    ASSERT_NE(array, 0u);
    made_.push_back(array);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(array);
    const float blue[4] = {0, 0, 1, 1};
    // One clear through the last record turns all three slices blue. The fill that follows goes
    // through the record of slice 1 and must leave 0 and 2 blue.
    vqd::gs_clear_colour(ctx_, set->last_record(), blue);
    fill(array, 1u << 8, 1, 0, 0);  // then slice 1 alone
    EXPECT_EQ(texel(array, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(array, 1), 0xFF0000FFu);
    EXPECT_EQ(texel(array, 2), 0xFFFF0000u);
}

TEST_F(RenderCopies, CopyQueueGrowsByHalfItsCapacityRoundedUpToEven) {
    // The first push makes room for 2. After that a full queue grows: 2 + 1 = 3 becomes 4, 4 + 2 =
    // 6 stays, 6 + 3 = 9 becomes 10 and 10 + 5 = 15 becomes 16. Growth comes with the push that
    // finds no room, so the tenth still fits in 10.
    constexpr uint32_t kCapacity[] = {2, 2, 4, 4, 6, 6, 10, 10, 10, 10, 16};  // after each push
    for (uint32_t i = 0; i < std::size(kCapacity); ++i) {
        // The texture pointers may be null because the queue just stores requests. The codes
        // differ from entry to entry, which lets the loop below show that growing kept the earlier
        // ones in order.
        const vqd::gs_copy_request q{nullptr, nullptr, i, i * 2};
        ASSERT_EQ(vqd::gs_copy_queue_push(dc_, q), 0);
        EXPECT_EQ(dc_->copy_capacity, kCapacity[i]) << i;
    }
    ASSERT_EQ(dc_->copy_count, std::size(kCapacity));
    for (uint32_t i = 0; i < dc_->copy_count; ++i) EXPECT_EQ(dc_->copy_queue[i].destination_code, i * 2) << i;
    // Needed before TearDown: it unbinds the targets, which is when waiting copies are run, and
    // these have no textures.
    dc_->copy_count = 0;  // nothing to run
}

TEST_F(RenderCopies, CopiesWithTheBoundTarget) {
    const uint32_t target = render_texture(16, 16), other = render_texture(16, 16), out = render_texture(16, 16);
    fill(target, 0, 1, 0, 0);
    fill(other, 0, 0, 0, 1);
    fill(out, 0, 0, 1, 0);
    // This direction needs a bound target to write to, so with none it fails and does not wait for
    // one.
    EXPECT_EQ(vqd::gs_copy_texture_to_bound_target(dc_, other, 0, 0), vqd::kGsFail);  // nothing bound
    bind(target);
    // A result of 1 means there was nothing to do, as opposed to 0 for accepted and kGsFail for
    // refused.
    EXPECT_EQ(vqd::gs_copy_bound_target_to_texture(dc_, target, 0, 0), 1);  // the bound texture itself
    // The target slot is in the code from bit 8 up, so 0x100 asks for slot 1 while bind() filled
    // slot 0.
    EXPECT_EQ(vqd::gs_copy_bound_target_to_texture(dc_, out, 0x100, 0), vqd::kGsFail);  // slot 1 is empty

    // Out of the bound target: waits while the target is bound, runs once it is not.
    EXPECT_EQ(vqd::gs_copy_bound_target_to_texture(dc_, out, 0, 0), 0);
    EXPECT_EQ(dc_->copy_count, 1u);
    // Still green: the accepted copy has not touched its destination yet. A caller that needs the
    // result must change the target first.
    EXPECT_EQ(texel(out), 0xFF00FF00u);
    // Binding another target releases the waiting copy, which empties the queue and brings the red
    // of the old target into out.
    bind(other);
    EXPECT_EQ(dc_->copy_count, 0u);
    EXPECT_EQ(texel(out), 0xFF0000FFu);

    // Into the bound target: at once.
    EXPECT_EQ(vqd::gs_copy_texture_to_bound_target(dc_, target, 0, 0), 0);
    EXPECT_EQ(texel(other), 0xFF0000FFu);
    EXPECT_EQ(dc_->copy_count, 0u);
}

TEST_F(RenderCopies, DrawTextureScaledChecksTheSizeOfEachMode) {
    const uint32_t target = render_texture(16, 8);
    const uint32_t depth = vqd::gs_depth_texture_create(16, 8, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    ASSERT_NE(depth, 0u);
    made_.push_back(depth);
    vqd::cgs_render_surface* surface = vqd::gs_render_surface_get(depth);
    // A depth surface is bound because a colour texture is skipped with result 1 when there is
    // none. That case has a test of its own below.
    bind(target, 0, surface);
    struct row {
        uint32_t mode, width, height;
        int32_t result;
    };
    // For the 16 x 8 target modes 1, 2 and 3 want a source two, three and four times as large: 32
    // x 16, 48 x 24 and 64 x 32. Modes 9 to 11 want the same three sizes. Both sides must fit, so
    // 48 x 16 fails mode 2. Mode 0 takes any size, and so does 0x25, whose low four bits are 5.
    const row kRows[] = {
        {1, 32, 16, 0}, {1, 48, 24, vqd::kGsFail}, {2, 48, 24, 0}, {2, 48, 16, vqd::kGsFail}, {3, 64, 32, 0},
        {9, 32, 16, 0}, {10, 48, 24, 0},           {11, 64, 32, 0}, {11, 32, 16, vqd::kGsFail}, {0, 5, 7, 0},
        {0x25, 3, 3, 0},  // only bits 0-3 choose the mode
    };
    for (const row& r : kRows) {
        const uint32_t source = render_texture(r.width, r.height);
        const uint64_t before = draws();
        EXPECT_EQ(vqd::gs_draw_texture_scaled(dc_, source, r.mode), r.result) << r.mode << " " << r.width;
        // A refused size must be caught before anything is drawn, so the count moves only for
        // result 0.
        EXPECT_EQ(draws(), before + (r.result == 0 ? 1 : 0)) << r.mode;
        // The pass has to put back the caller's target and leave no source texture recorded in its
        // pixel state.
        EXPECT_EQ(dc_->color_target[0].handle, target);  // state restored
        EXPECT_EQ(dc_->pass.ps_texture0, 0u);
    }
    EXPECT_EQ(vqd::gs_draw_texture_scaled(dc_, 0, 0), vqd::kGsFail);

    // Mode 2 samples a three-times texture one texel up and left of the target's grid.
    const uint32_t source = render_texture(48, 24);
    ASSERT_EQ(vqd::gs_draw_texture_scaled(dc_, source, 2), 0);
    const std::vector<float> v = last_vertices();
    ASSERT_EQ(v.size(), 20u);
    const float du = -1.0f / 48, dv = -1.0f / 24;
    // Four corners of x, y, z, u, v, with positions in target pixels. The shift puts the sample on
    // the first texel of each group of three: the centre of pixel 0 is 0.5 * 3 = 1.5 texels in,
    // and one texel less is 0.5, the centre of texel 0.
    const float want[20] = {0, 0, 0, du, dv, 16, 0, 0, 1 + du, dv, 0, 8, 0, du, 1 + dv, 16, 8, 0, 1 + du, 1 + dv};
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(v[i], want[i]) << i;
    // Binds the target again without depth, so the surface is no longer in use when its reference
    // is dropped.
    bind(target);
    surface->release();
}

TEST_F(RenderCopies, DepthCopiesAndDrawsOfTheBoundDepth) {
    const uint32_t target = render_texture(16, 16);
    const uint32_t depth = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    const uint32_t copy = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    const uint32_t small = vqd::gs_depth_texture_create(8, 8, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    ASSERT_TRUE(depth && copy && small);
    made_.insert(made_.end(), {depth, copy, small});
    EXPECT_EQ(vqd::gs_copy_depth_to_texture(dc_, copy), vqd::kGsFail);  // no depth bound
    vqd::cgs_render_surface* surface = vqd::gs_render_surface_get(depth);
    bind(target, 0, surface);
    // Copying the bound depth onto itself answers 1, nothing to do, the same convention as the
    // colour copies.
    EXPECT_EQ(vqd::gs_copy_depth_to_texture(dc_, depth), 1);
    // The copy does not scale: 8 x 8 against the bound 16 x 16 is refused.
    EXPECT_EQ(vqd::gs_copy_depth_to_texture(dc_, small), vqd::kGsFail);
    EXPECT_EQ(vqd::gs_copy_depth_to_texture(dc_, target), vqd::kGsFail);  // no depth surface
    const uint64_t before = draws();
    EXPECT_EQ(vqd::gs_copy_depth_to_texture(dc_, copy), 0);
    // The depth copy is done with a draw and not a resource copy, so it passes through pipeline
    // state and has to restore the caller's targets afterwards.
    EXPECT_EQ(draws(), before + 1);
    // Three floats of 4 bytes: unlike the scaled draw, this pass sends no texture coordinates.
    EXPECT_EQ(dc_->upload_ring->vertex_stride, 12u);  // positions only
    EXPECT_EQ(dc_->depth_target, surface);            // targets restored

    EXPECT_EQ(draws(), before + 1);
    surface->release();
}

// The scaled draw fills the bound depth target: it draws only when a depth target is bound and the texture
// is not that very surface; a texture without a surface and a context without a bound depth count as
// equal (1, nothing drawn).
TEST_F(RenderCopies, DrawTextureScaledSkipsWhenTextureSurfaceAndBoundDepthAreTheSame) {
    const uint32_t target = render_texture(16, 16);
    const uint32_t depth = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    const uint32_t other = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    ASSERT_TRUE(depth && other);
    made_.insert(made_.end(), {depth, other});
    vqd::cgs_render_surface* surface = vqd::gs_render_surface_get(depth);
    const uint32_t colour = render_texture(4, 4);
    struct row {
        const char* name;
        bool depth_bound;
        uint32_t texture;
        int32_t result;
    };
    const row kRows[] = {
        {"the bound depth itself", true, depth, 1},
        {"another depth texture", true, other, 0},
        {"colour texture, depth bound", true, colour, 0},
        {"colour texture, no depth bound", false, colour, 1},
        {"depth texture, no depth bound", false, other, 0},
    };
    // What decides is whether the texture's surface, or null, equals the bound depth surface, or
    // null. A colour texture without bound depth compares null with null and is skipped. The last
    // row compares a real surface with null, so it is drawn although no depth is bound.
    for (const row& r : kRows) {
        bind(target, 0, r.depth_bound ? surface : nullptr);
        const uint64_t before = draws();
        EXPECT_EQ(vqd::gs_draw_texture_scaled(dc_, r.texture, 0), r.result) << r.name;
        EXPECT_EQ(draws(), before + (r.result == 0 ? 1 : 0)) << r.name;
    }
    bind(target);
    surface->release();
}

// The backend's own passes draw with built-in stages of their own (a draw without a vertex stage would be
// refused by the device) and leave the caller's stages to be bound again by the next draw.
TEST_F(RenderCopies, PassesDrawWithBuiltInStagesAndGiveTheCallersBack) {
    const uint32_t target = render_texture(16, 16);
    const uint32_t depth = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    const uint32_t copy = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 1, vqd::cgs_texture_unique_key(), 0, nullptr);
    ASSERT_TRUE(depth && copy);
    made_.insert(made_.end(), {depth, copy});
    vqd::cgs_render_surface* surface = vqd::gs_render_surface_get(depth);
    // Mode 9 needs a source of twice the target, 2 * 16 = 32.
    const uint32_t twice = render_texture(32, 32);
    struct row {
        const char* pass;
        std::function<int32_t()> run;
        uint16_t vertex, pixel;  // the stages left applied; 0 for a pass whose target restore unbinds them
    };
    const row kRows[] = {
        {"texture", [&] { return vqd::gs_draw_texture_scaled(dc_, render_texture(4, 4), 0); }, vqd::kBuiltinVertex2dNoColor, 13},
        {"texture x2 max", [&] { return vqd::gs_draw_texture_scaled(dc_, twice, 9); }, vqd::kBuiltinVertex2dNoColor, 14},
        {"depth copy", [&] { return vqd::gs_copy_depth_to_texture(dc_, copy); }, 0, 0},
    };
    for (const row& r : kRows) {
        // Binds again for each row, so a pass starts from the same targets whatever the one before
        // it did.
        bind(target, 0, surface);
        // The caller's stages: the 2-D vertex stage and the decal pixel stage, already on the device.
        dc_->vs_index = 1, dc_->ps_index = vqd::kBuiltinPixelDecal;
        // Changing the index fields alone binds nothing; the dirty bits make apply_draw_state pass
        // the new stages to the device.
        dc_->dirty_draw |= vqd::kDcDirtyVertexShader | vqd::kDcDirtyPixelShader;
        dc_->apply_draw_state();
        // Taken after the caller's state is applied and kept as two numbers, so a draw the device
        // refused cannot be mistaken for one that went through.
        const uint64_t drawn = ctx_->counters().draws, refused = ctx_->counters().rejected_draws;
        EXPECT_EQ(r.run(), 0) << r.pass;
        EXPECT_EQ(ctx_->counters().draws, drawn + 1) << r.pass;
        EXPECT_EQ(ctx_->counters().rejected_draws, refused) << r.pass;
        if (r.vertex != 0) {
            EXPECT_EQ(dc_->applied_vs_index, r.vertex) << r.pass;
            EXPECT_EQ(dc_->applied_ps_index, r.pixel) << r.pass;
        }
        // The pass swaps the applied stages but leaves the requested ones alone. Between the pass
        // and the next apply the two differ.
        EXPECT_EQ(dc_->vs_index, 1u) << r.pass;
        EXPECT_EQ(dc_->ps_index, vqd::kBuiltinPixelDecal) << r.pass;
        // No dirty bits are set by the test this time. The caller's stages come back only if the
        // pass itself left them marked as changed.
        dc_->apply_draw_state();
        EXPECT_EQ(dc_->applied_vs_index, 1u) << r.pass;
        EXPECT_EQ(dc_->applied_ps_index, vqd::kBuiltinPixelDecal) << r.pass;
    }
    surface->release();
}

TEST_F(RenderCopies, OneLevelWithoutDataDrawsIntoARecordOfItsOwn) {
    const uint32_t bare = render_texture(16, 16);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(bare);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->record_count, 1u);
    const vqd::cgs_render_target& record = set->records[0];
    EXPECT_EQ(record.flags & vqd::kGsTargetBorrowed, 0u);  // the record owns the resource
    EXPECT_EQ(record.sample_count(), 1u);
    EXPECT_EQ(set->sample_count, 1u);
    const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(bare);
    // The texture and its one record share a resource that the record owns. With initial data,
    // further down, it is the other way round: the texture owns it and the record borrows it. Code
    // that frees a record has to respect the borrowed flag.
    EXPECT_EQ(g->resource, record.resource);
    ASSERT_NE(g->shader_view(), nullptr);
    EXPECT_EQ(vqd::cgs_texture_get(bare)->usage, vqd::kGsSurfaceTextureUsage);
    fill(bare, 0, 1, 0, 0);
    // No copy or resolve is needed between the draw and the read, since there is just one
    // resource.
    EXPECT_EQ(texel(bare), 0xFF0000FFu);  // what is drawn is what the texture reads

    // With initial data it is a whole texture whose one record views it.
    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00u);
    const uint32_t filled = vqd::gs_render_texture_create(16, 16, 1, kSurfaceRgba8, 1, vqd::cgs_texture_unique_key(), 0,
                                                          pixels.data(), 0);
    ASSERT_NE(filled, 0u);
    made_.push_back(filled);
    const vqd::cgs_render_target& view = vqd::gs_render_texture_view_set(filled)->records[0];
    EXPECT_NE(view.flags & vqd::kGsTargetBorrowed, 0u);
    EXPECT_EQ(view.resource, vqd::cgs_texture_get_gpu(filled)->resource);
    EXPECT_EQ(texel(filled), 0xFF00FF00u);
}

TEST_F(RenderCopies, MultisampledRenderTextureResolvesIntoWhatShadersRead) {
    const uint32_t ms = vqd::gs_render_texture_create(8, 8, 1, kSurfaceRgba8, 4, vqd::cgs_texture_unique_key(), 0, nullptr,
                                                      0);
    ASSERT_NE(ms, 0u);
    made_.push_back(ms);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(ms);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->sample_count, 4u);
    const vqd::cgs_render_target& record = set->records[0];
    EXPECT_EQ(record.sample_count(), 4u);
    gpu::texture2d_desc drawn;
    static_cast<gpu::texture2d*>(record.resource)->get_desc(&drawn);
    EXPECT_EQ(drawn.sample_desc.count, 4u);
    EXPECT_EQ(drawn.sample_desc.quality, 0u);
    gpu::render_target_view_desc v;
    static_cast<gpu::render_target_view*>(record.view)->get_desc(&v);
    EXPECT_EQ(v.view_dimension, gpu::rtv_dimension::texture2dms);

    // Shaders read a single-sample texture of the same size, filled by the resolve.
    const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(ms);
    // With several samples there are two resources: the record draws into the multisampled one and
    // shaders read the other. The pair stays in step only through resolve().
    ASSERT_NE(g->resource, record.resource);
    gpu::texture2d_desc read;
    static_cast<gpu::texture2d*>(g->resource)->get_desc(&read);
    EXPECT_EQ(read.sample_desc.count, 1u);
    EXPECT_EQ(read.width, 8u);
    ASSERT_NE(g->shader_view(), nullptr);
    fill(ms, 0, 0, 1, 0);
    // The clear reached the multisampled texture alone, so the readable one is still zero until
    // the resolve below.
    EXPECT_EQ(texel(ms), 0u);
    set->resolve(ctx_);
    EXPECT_EQ(texel(ms), 0xFF00FF00u);

    // A copy to staging resolves out of the record itself.
    fill(ms, 0, 0, 0, 1);
    const uint32_t staging = vqd::cgs_texture_create(2, 8, 8, 0, 1, kSurfaceRgba8, vqd::kTextureUsageStaging,
                                                     vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
    ASSERT_NE(staging, 0u);
    made_.push_back(staging);
    // No resolve() is called between the blue fill and this copy, and the staging texture must
    // still get blue. Had the copy read the texture shaders see, it would have returned the older
    // green.
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx_, staging, ms, 0, 0), 0);
    vqd::cgs_texture_map_record m{};
    ASSERT_NE(vqd::cgs_texture_map(&m, staging, 1, 0), nullptr);
    uint32_t copied;
    std::memcpy(&copied, m.data, 4);
    vqd::cgs_texture_unmap(staging, 0);
    EXPECT_EQ(copied, 0xFFFF0000u);
    // The device collects errors instead of stopping the test, so an empty list shows that it
    // accepted the calls so far.
    EXPECT_TRUE(gpu::control().errors().empty());

    // A level view draws into the same record and resolves into the texture it reads.
    const uint32_t view = vqd::gs_render_texture_create_level_view(ms, 0, 0, vqd::cgs_texture_unique_key());
    ASSERT_NE(view, 0u);
    vqd::cgs_render_view_set* view_set = vqd::gs_render_texture_view_set(view);
    EXPECT_EQ(view_set->records, &set->records[0]);
    EXPECT_EQ(view_set->sample_count, 4u);
    fill(view, 0, 1, 1, 0);
    view_set->resolve(ctx_);
    // The view was filled and resolved, yet the result is read from the source. Red and green at
    // full and blue at zero make 0xFF00FFFF.
    EXPECT_EQ(texel(ms), 0xFF00FFFFu);
    EXPECT_EQ(vqd::cgs_texture_release(view), 0);
    EXPECT_TRUE(gpu::control().errors().empty());

    // A sample count the device offers no quality level for draws with one sample, into the texture.
    const uint32_t fallback = vqd::gs_render_texture_create(8, 8, 1, kSurfaceRgba8, 3, vqd::cgs_texture_unique_key(), 0,
                                                            nullptr, 0);
    ASSERT_NE(fallback, 0u);
    made_.push_back(fallback);
    EXPECT_EQ(vqd::gs_render_texture_view_set(fallback)->sample_count, 1u);
    // With one sample there is no second texture: the record draws into the resource that is read,
    // and no resolve is needed.
    EXPECT_EQ(vqd::cgs_texture_get_gpu(fallback)->resource, vqd::gs_render_texture_view_set(fallback)->records[0].resource);
}

TEST_F(RenderCopies, CopiesOutOfAMultisampledTargetResolveItFirst) {
    const uint32_t ms = vqd::gs_render_texture_create(8, 8, 1, kSurfaceRgba8, 4, vqd::cgs_texture_unique_key(), 0, nullptr,
                                                      0);
    ASSERT_NE(ms, 0u);
    made_.push_back(ms);
    const uint32_t out = render_texture(8, 8), other = render_texture(8, 8);
    bind(ms);
    fill(ms, 0, 1, 0, 0);
    EXPECT_EQ(vqd::gs_copy_bound_target_to_texture(dc_, out, 0, 0), 0);
    EXPECT_EQ(dc_->copy_count, 1u);  // waits while the target is bound
    fill(ms, 0, 0, 1, 0);            // drawn after the request, before the unbind
    bind(other);
    EXPECT_EQ(dc_->copy_count, 0u);
    // Green and not red: the copy takes the target as it is at the unbind, not as it was at the
    // request. The resolve therefore has to happen when the queue runs.
    EXPECT_EQ(texel(out), 0xFF00FF00u);

    // Not bound: resolved and copied at once.
    fill(ms, 0, 0, 0, 1);
    // Here the multisampled texture is the source and other is bound, so the call resolves and
    // copies without queueing.
    EXPECT_EQ(vqd::gs_copy_texture_to_bound_target(dc_, ms, 0, 0), 0);
    EXPECT_EQ(texel(other), 0xFFFF0000u);
    EXPECT_TRUE(gpu::control().errors().empty());
}

TEST_F(RenderCopies, PerLevelViewsOnRequest) {
    struct row {
        uint32_t per_level;
        bool whole_in_slot_14;
    };
    for (const row r : {row{1, true}, row{0, false}}) {
        const uint32_t id = vqd::gs_render_texture_create(32, 32, 3, kSurfaceRgba8, 1, vqd::cgs_texture_unique_key(), 0,
                                                          nullptr, 0, r.per_level);
        ASSERT_NE(id, 0u) << r.per_level;
        made_.push_back(id);
        const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(id);
        // With per-level views, slots 0 and up hold one level each and the view of the whole
        // texture moves to its own slot. Without them that slot and slot 1 stay null, so code must
        // not index the slots blindly.
        EXPECT_EQ(g->views[vqd::kGsTextureWholeViewSlot] != nullptr, r.whole_in_slot_14) << r.per_level;
        EXPECT_EQ(g->views[1] != nullptr, r.whole_in_slot_14) << r.per_level;
        gpu::shader_resource_view_desc d;
        g->shader_view()->get_desc(&d);
        // shader_view() gives the view of all three levels in both layouts, which spares callers
        // from knowing which one a texture has.
        EXPECT_EQ(d.mip_levels, 3u) << r.per_level;
        if (r.whole_in_slot_14) {
            // The slot number equals the level: slot 2 starts at mip 2 and has one mip.
            g->views[2]->get_desc(&d);
            EXPECT_EQ(d.most_detailed_mip, 2u);
            EXPECT_EQ(d.mip_levels, 1u);
        }
    }
}

TEST_F(RenderCopies, ANameAlreadyTakenSharesOnlyARenderTexture) {
    const vqd::gs_name_key key = vqd::gs_make_name_key("shared_rt");
    // Runs with one and two levels because a one-level texture without data is built differently,
    // with a record that owns the resource. The second round can use the name again since the
    // first ends at a count of 0.
    for (uint32_t levels : {1u, 2u}) {
        const uint32_t a = vqd::gs_render_texture_create(8, 8, levels, kSurfaceRgba8, 1, key, 0, nullptr, 0);
        ASSERT_NE(a, 0u) << levels;
        vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(a);
        // The second create hands back the same id and adds a reference, so the two releases below
        // answer 1 and 0.
        EXPECT_EQ(vqd::gs_render_texture_create(8, 8, levels, kSurfaceRgba8, 1, key, 0, nullptr, 0), a) << levels;
        EXPECT_EQ(vqd::gs_render_texture_view_set(a), set) << levels;  // no second view set
        EXPECT_EQ(vqd::cgs_texture_release(a), 1) << levels;
        EXPECT_EQ(vqd::cgs_texture_release(a), 0) << levels;
    }
    // A plain texture of that name is not given a view set.
    const uint32_t texel_data = 0xFFFFFFFFu;
    const vqd::gs_name_key plain_key = vqd::gs_make_name_key("plain_named");
    const uint32_t plain = vqd::cgs_texture_create(2, 1, 1, 0, 1, kSurfaceRgba8, vqd::kTextureUsageDefault, plain_key, 0,
                                                   &texel_data, nullptr);
    ASSERT_NE(plain, 0u);
    // A name held by a plain texture makes the create calls fail with 0; handing out that texture
    // would give the caller an id without a view set.
    EXPECT_EQ(vqd::gs_render_texture_create(8, 8, 1, kSurfaceRgba8, 1, plain_key, 0, nullptr, 0), 0u);
    EXPECT_EQ(vqd::gs_render_texture_create_cube(8, 1, kSurfaceRgba8, plain_key, 0, nullptr, 0), 0u);
    EXPECT_EQ(vqd::gs_render_texture_view_set(plain), nullptr);
    // The first release already reaches 0, so the refused calls left no reference behind.
    EXPECT_EQ(vqd::cgs_texture_release(plain), 0);
}

// Threads that make one named render or depth texture at once: every creator gets a texture it can draw
// into (the render textures all share the one that was made), and a thread that finds the name while
// it is being made sees its view set or surface.
TEST_F(RenderCopies, CreatorsOfOneNameOnSeveralThreadsAllGetAUsableTexture) {
    struct Case {
        const char* what;
        bool shared;  // a second creator of the name gets the same texture
        std::function<uint32_t(const vqd::gs_name_key&)> create;
        std::function<bool(uint32_t)> usable;
    };
    const auto has_set = [](uint32_t id) { return vqd::gs_render_texture_view_set(id) != nullptr; };
    const auto has_surface = [](uint32_t id) {
        vqd::cgs_render_surface* s = vqd::gs_render_surface_get(id);
        if (s == nullptr) return false;
        // The check must return the reference it took, or the name would still be found at the end
        // of the round.
        s->release();
        return true;
    };
    const std::vector<Case> cases = {
        {"one level", true,
         [](const vqd::gs_name_key& k) { return vqd::gs_render_texture_create(8, 8, 1, kSurfaceRgba8, 1, k, 0, nullptr, 0); },
         has_set},
        {"two levels", true,
         [](const vqd::gs_name_key& k) { return vqd::gs_render_texture_create(8, 8, 2, kSurfaceRgba8, 1, k, 0, nullptr, 0); },
         has_set},
        {"cube", true,
         [](const vqd::gs_name_key& k) { return vqd::gs_render_texture_create_cube(8, 1, kSurfaceRgba8, k, 0, nullptr, 0); },
         has_set},
        {"array", true,
         [](const vqd::gs_name_key& k) { return vqd::gs_render_texture_create_array(8, 8, 2, kSurfaceRgba8, k, 0, 0); },
         has_set},
        {"depth", false,
         [](const vqd::gs_name_key& k) { return vqd::gs_depth_texture_create(8, 8, 0x021093A8, 1, k, 0, nullptr); },
         has_surface},
    };
    constexpr int kCreators = 4, kFinders = 2, kRounds = 40;
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            // The names repeat from one case to the next, so each round relies on the one before
            // having let its texture go.
            const vqd::gs_name_key key = vqd::gs_make_name_key(("race_" + std::to_string(round)).c_str());
            std::atomic<int> ready{0};
            std::atomic<bool> made{false};
            std::vector<uint32_t> ids(kCreators, 0);
            std::vector<uint32_t> found_unusable(kFinders, 0);
            std::vector<std::thread> threads;
            for (int i = 0; i < kCreators; ++i)
                threads.emplace_back([&, i] {
                    ready.fetch_add(1);
                    while (ready.load() < kCreators + kFinders) std::this_thread::yield();
                    ids[i] = c.create(key);
                    made.store(true);
                });
            for (int i = 0; i < kFinders; ++i)
                threads.emplace_back([&, i] {
                    ready.fetch_add(1);
                    while (ready.load() < kCreators + kFinders) std::this_thread::yield();
                    // The flag is read before the lookup. When it is seen set, one more lookup
                    // still follows, so each finder searches at least once after a creator has
                    // finished.
                    for (bool last = false; !last;) {
                        last = made.load();
                        // Finding nothing is normal while no creator is done. An id that is found
                        // comes with a reference, and must already have its view set or surface.
                        if (const uint32_t id = vqd::cgs_texture_find(key, 0)) {
                            // Each finder counts in its own element and the total is checked after
                            // the join, so the threads share no counter.
                            if (!c.usable(id)) ++found_unusable[i];
                            vqd::cgs_texture_release(id);
                        }
                    }
                });
            // The join must come before the assertions: a failed ASSERT returns from the test, and
            // destroying a thread that is still joinable ends the program.
            for (std::thread& t : threads) t.join();
            for (int i = 0; i < kCreators; ++i) {
                ASSERT_NE(ids[i], 0u) << c.what << " round " << round << " creator " << i;
                EXPECT_TRUE(c.usable(ids[i])) << c.what << " round " << round << " creator " << i;
                // Depth creators may each get a different texture, so the ids are compared only
                // for the shared cases.
                if (c.shared) { EXPECT_EQ(ids[i], ids[0]) << c.what << " round " << round << " creator " << i; }
            }
            for (int i = 0; i < kFinders; ++i) EXPECT_EQ(found_unusable[i], 0u) << c.what << " round " << round;
            // Each creator holds one reference, also when all four ids are equal, so the list is
            // released in full and not once per distinct id.
            for (uint32_t id : ids) vqd::cgs_texture_release(id);
            // Nothing may be left under the name. A reference lost by a racing creator or finder
            // would show up here.
            EXPECT_EQ(vqd::cgs_texture_find(key, 0), 0u) << c.what << " round " << round;
        }
    }
}

}  // namespace
