// Shared types of the headless graphics device: result codes, formats, flags and the plain
// description records that callers fill to create devices, resources, views and states.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gpu {

// Result codes: 0 and positive values are success, negative values failures.
using result = int32_t;
// Compare through succeeded() or failed() rather than with ok: s_false is 1, a success that an
// equality test with ok would take for an error.
constexpr result ok = 0;
constexpr result s_false = 1;
// The literal is above the largest int32_t, so it starts out unsigned. The cast keeps the bit
// pattern and makes the value negative (0x80004005 becomes -2147467259), which the sign tests
// below rely on.
constexpr result e_fail = static_cast<int32_t>(0x80004005u);
constexpr result e_abort = static_cast<int32_t>(0x80004004u);
constexpr result e_nointerface = static_cast<int32_t>(0x80004002u);
constexpr result e_pending = static_cast<int32_t>(0x8000000Au);
constexpr result e_outofmemory = static_cast<int32_t>(0x8007000Eu);
constexpr result e_invalidarg = static_cast<int32_t>(0x80070057u);
constexpr result error_invalid_call = static_cast<int32_t>(0x887A0001u);
constexpr result error_not_found = static_cast<int32_t>(0x887A0002u);
constexpr result error_more_data = static_cast<int32_t>(0x887A0003u);
constexpr result error_unsupported = static_cast<int32_t>(0x887A0004u);
constexpr result error_device_removed = static_cast<int32_t>(0x887A0005u);
constexpr result error_was_still_drawing = static_cast<int32_t>(0x887A000Au);
constexpr result error_not_currently_available = static_cast<int32_t>(0x887A0022u);

inline bool succeeded(result r) { return r >= 0; }
inline bool failed(result r) { return r < 0; }

// Pixel and element formats, numbered as stored in the engine's format words.
enum class format : uint32_t {
    unknown = 0,
    r32g32b32a32_typeless = 1, r32g32b32a32_float, r32g32b32a32_uint, r32g32b32a32_sint,
    r32g32b32_typeless = 5, r32g32b32_float, r32g32b32_uint, r32g32b32_sint,
    r16g16b16a16_typeless = 9, r16g16b16a16_float, r16g16b16a16_unorm, r16g16b16a16_uint,
    r16g16b16a16_snorm, r16g16b16a16_sint,
    r32g32_typeless = 15, r32g32_float, r32g32_uint, r32g32_sint,
    r32g8x24_typeless = 19, d32_float_s8x24_uint, r32_float_x8x24_typeless, x32_typeless_g8x24_uint,
    r10g10b10a2_typeless = 23, r10g10b10a2_unorm, r10g10b10a2_uint,
    r11g11b10_float = 26,
    r8g8b8a8_typeless = 27, r8g8b8a8_unorm, r8g8b8a8_unorm_srgb, r8g8b8a8_uint, r8g8b8a8_snorm,
    r8g8b8a8_sint,
    r16g16_typeless = 33, r16g16_float, r16g16_unorm, r16g16_uint, r16g16_snorm, r16g16_sint,
    r32_typeless = 39, d32_float, r32_float, r32_uint, r32_sint,
    // One group covers both sides of a depth texture: depth views use d24_unorm_s8_uint, while
    // shaders read depth through r24_unorm_x8_typeless and stencil through x24_typeless_g8_uint.
    r24g8_typeless = 44, d24_unorm_s8_uint, r24_unorm_x8_typeless, x24_typeless_g8_uint,
    r8g8_typeless = 48, r8g8_unorm, r8g8_uint, r8g8_snorm, r8g8_sint,
    r16_typeless = 53, r16_float, d16_unorm, r16_unorm, r16_uint, r16_snorm, r16_sint,
    r8_typeless = 60, r8_unorm, r8_uint, r8_snorm, r8_sint, a8_unorm,
    r1_unorm = 66, r9g9b9e5_sharedexp, r8g8_b8g8_unorm, g8r8_g8b8_unorm,
    // From here to bc5, sizes and pitches count 4x4 blocks, not texels. A bc1 row 256 texels wide
    // is 64 blocks of 8 bytes, so 512 bytes.
    bc1_typeless = 70, bc1_unorm, bc1_unorm_srgb,
    bc2_typeless = 73, bc2_unorm, bc2_unorm_srgb,
    bc3_typeless = 76, bc3_unorm, bc3_unorm_srgb,
    bc4_typeless = 79, bc4_unorm, bc4_snorm,
    bc5_typeless = 82, bc5_unorm, bc5_snorm,
    b5g6r5_unorm = 85, b5g5r5a1_unorm, b8g8r8a8_unorm, b8g8r8x8_unorm,
    r10g10b10_xr_bias_a2_unorm = 89,
    // These typeless values come after some of their own group: b8g8r8a8_unorm is 87, its typeless
    // form 90. A group therefore can't be found by stepping back to the nearest typeless value;
    // format_info::family holds it.
    b8g8r8a8_typeless = 90, b8g8r8a8_unorm_srgb, b8g8r8x8_typeless, b8g8r8x8_unorm_srgb,
    bc6h_typeless = 94, bc6h_uf16, bc6h_sf16,
    bc7_typeless = 97, bc7_unorm, bc7_unorm_srgb,
    b4g4r4a4_unorm = 115,
};
// One past the highest value, as a table indexed by format needs, not the number of names: 100 to
// 114 have no enumerator, so a value below this limit can still be no format.
constexpr uint32_t kFormatCount = 116;

enum class usage : uint32_t { default_ = 0, immutable = 1, dynamic = 2, staging = 3 };

namespace bind {
// Plain uint32_t constants instead of a scoped enum, so that they combine with | straight into
// bind_flags: vertex_buffer | shader_resource is 0x9.
constexpr uint32_t vertex_buffer = 0x1;
constexpr uint32_t index_buffer = 0x2;
constexpr uint32_t constant_buffer = 0x4;
constexpr uint32_t shader_resource = 0x8;
constexpr uint32_t stream_output = 0x10;
constexpr uint32_t render_target = 0x20;
constexpr uint32_t depth_stencil = 0x40;
constexpr uint32_t unordered_access = 0x80;
}  // namespace bind

namespace cpu_access {
constexpr uint32_t write = 0x10000;
constexpr uint32_t read = 0x20000;
}  // namespace cpu_access

namespace misc {
constexpr uint32_t generate_mips = 0x1;
constexpr uint32_t shared = 0x2;
constexpr uint32_t texture_cube = 0x4;
constexpr uint32_t draw_indirect_args = 0x10;
constexpr uint32_t buffer_allow_raw_views = 0x20;
constexpr uint32_t buffer_structured = 0x40;
}  // namespace misc

// Format-support bits answered by device::check_format_support.
namespace format_support {
// The bits have gaps (0x8 and 0x800, for instance), so build masks from the names and not by
// shifting a neighbour.
constexpr uint32_t buffer = 0x1;
constexpr uint32_t ia_vertex_buffer = 0x2;
constexpr uint32_t ia_index_buffer = 0x4;
constexpr uint32_t texture1d = 0x10;
constexpr uint32_t texture2d = 0x20;
constexpr uint32_t texture3d = 0x40;
constexpr uint32_t texturecube = 0x80;
constexpr uint32_t shader_load = 0x100;
constexpr uint32_t shader_sample = 0x200;
constexpr uint32_t shader_sample_comparison = 0x400;
constexpr uint32_t mip = 0x1000;
constexpr uint32_t render_target = 0x4000;
constexpr uint32_t blendable = 0x8000;
constexpr uint32_t depth_stencil = 0x10000;
constexpr uint32_t cpu_lockable = 0x20000;
constexpr uint32_t multisample_resolve = 0x40000;
constexpr uint32_t display = 0x80000;
constexpr uint32_t multisample_rendertarget = 0x200000;
constexpr uint32_t multisample_load = 0x400000;
constexpr uint32_t shader_gather = 0x800000;
constexpr uint32_t typed_unordered_access_view = 0x2000000;
}  // namespace format_support

struct sample_desc {
    // One sample means an ordinary texture. Further samples are stored as whole planes one after
    // another, so the count multiplies the memory of each subresource.
    uint32_t count = 1;
    uint32_t quality = 0;
};

struct subresource_data {
    // Borrowed bytes with no length beside them: how far a reader may go follows only from the
    // resource's size and the two pitches. A 4x4 r8g8b8a8 image packed tightly has a row pitch of
    // 16 and a slice pitch of 64.
    const void* sys_mem = nullptr;
    uint32_t sys_mem_pitch = 0;
    uint32_t sys_mem_slice_pitch = 0;
};

struct buffer_desc {
    uint32_t byte_width = 0;
    // The type needs its gpu:: prefix because the member takes over the name usage inside the
    // struct. The initialiser can do without, since a name before :: is looked up among types and
    // namespaces only.
    gpu::usage usage = usage::default_;
    uint32_t bind_flags = 0;
    uint32_t cpu_access_flags = 0;
    uint32_t misc_flags = 0;
    // Bytes per element of a buffer made with misc::buffer_structured: 64 elements of 16 bytes
    // need a byte_width of 1024.
    uint32_t structure_byte_stride = 0;
};

struct texture1d_desc {
    uint32_t width = 0;
    uint32_t mip_levels = 1;  // 0 = the full chain
    uint32_t array_size = 1;
    gpu::format format = format::unknown;
    gpu::usage usage = usage::default_;
    uint32_t bind_flags = 0;
    uint32_t cpu_access_flags = 0;
    uint32_t misc_flags = 0;
};

struct texture2d_desc {
    uint32_t width = 0;
    uint32_t height = 0;
    // The larger side decides the length of a full chain: 256x64 halves down to 1x1 in 9 levels,
    // the short side staying at 1 once it gets there.
    uint32_t mip_levels = 1;  // 0 = the full chain
    // Slices follow each other with all their mips: with 9 levels, mip 3 of slice 2 is subresource
    // 3 + 2 * 9 = 21. The index needs the real level count; with 0 for the full chain every slice
    // would get the same numbers.
    uint32_t array_size = 1;
    gpu::format format = format::unknown;
    gpu::sample_desc sample_desc;
    gpu::usage usage = usage::default_;
    uint32_t bind_flags = 0;
    uint32_t cpu_access_flags = 0;
    uint32_t misc_flags = 0;
};

struct texture3d_desc {
    uint32_t width = 0;
    uint32_t height = 0;
    // Unlike array slices, depth halves with each mip and counts towards the full chain: 16x16x64
    // has 7 levels, and its mip 2 is 4x4x16.
    uint32_t depth = 0;
    uint32_t mip_levels = 1;  // 0 = the full chain
    gpu::format format = format::unknown;
    gpu::usage usage = usage::default_;
    uint32_t bind_flags = 0;
    uint32_t cpu_access_flags = 0;
    uint32_t misc_flags = 0;
};

enum class resource_dimension : uint32_t { unknown = 0, buffer = 1, texture1d = 2, texture2d = 3, texture3d = 4 };

// View dimensions, numbered as the engine stores them in its records.
enum class srv_dimension : uint32_t {
    unknown = 0, buffer = 1, texture1d = 2, texture1darray = 3, texture2d = 4, texture2darray = 5,
    texture2dms = 6, texture2dmsarray = 7, texture3d = 8, texturecube = 9, texturecubearray = 10, bufferex = 11,
};
enum class rtv_dimension : uint32_t {
    unknown = 0, buffer = 1, texture1d = 2, texture1darray = 3, texture2d = 4, texture2darray = 5,
    texture2dms = 6, texture2dmsarray = 7, texture3d = 8,
};
enum class dsv_dimension : uint32_t {
    // Numbered differently from the other view dimensions, as there is no buffer entry: texture2d
    // is 3 here but 4 in the others, so a cast between these enums picks the wrong dimension.
    unknown = 0, texture1d = 1, texture1darray = 2, texture2d = 3, texture2darray = 4, texture2dms = 5,
    texture2dmsarray = 6,
};
enum class uav_dimension : uint32_t {
    // The jump from 5 to 8 leaves out the multisampled kinds and keeps texture3d at the number it
    // has for srv and rtv.
    unknown = 0, buffer = 1, texture1d = 2, texture1darray = 3, texture2d = 4, texture2darray = 5, texture3d = 8,
};

namespace dsv_flags {
constexpr uint32_t read_only_depth = 0x1;
constexpr uint32_t read_only_stencil = 0x2;
}  // namespace dsv_flags
namespace buffer_srv_flags {
constexpr uint32_t raw = 0x1;
}
namespace buffer_uav_flags {
constexpr uint32_t raw = 0x1;
constexpr uint32_t append = 0x2;
constexpr uint32_t counter = 0x4;
}  // namespace buffer_uav_flags

// View descriptions are flat: the fields that a dimension does not use are ignored.
// Buffers: first_element / num_elements. Mip-mapped views: most_detailed_mip / mip_levels (srv) or
// mip_slice (rtv, dsv, uav). Arrays: first_array_slice / array_size (cubes: first face / cube count x 6;
// 3-D rtv and uav: first_w_slice / w_size in the same two fields, w_size ~0u = all).
struct shader_resource_view_desc {
    gpu::format format = format::unknown;
    srv_dimension view_dimension = srv_dimension::unknown;
    uint32_t first_element = 0;
    uint32_t num_elements = 0;
    uint32_t most_detailed_mip = 0;
    // By the platform's convention ~0u takes all levels from most_detailed_mip down: 7 of them
    // when a 9-level texture starts at 2. Resolve it before adding, because 2 + ~0u wraps to 1.
    uint32_t mip_levels = ~0u;
    uint32_t first_array_slice = 0;
    uint32_t array_size = 1;
    uint32_t flags = 0;  // bufferex: buffer_srv_flags
};
struct render_target_view_desc {
    gpu::format format = format::unknown;
    rtv_dimension view_dimension = rtv_dimension::unknown;
    uint32_t first_element = 0;
    uint32_t num_elements = 0;
    uint32_t mip_slice = 0;
    uint32_t first_array_slice = 0;
    // For a 3-D target the default selects a single depth slice, not the whole volume.
    uint32_t array_size = 1;
};
struct depth_stencil_view_desc {
    gpu::format format = format::unknown;
    dsv_dimension view_dimension = dsv_dimension::unknown;
    uint32_t flags = 0;  // dsv_flags
    uint32_t mip_slice = 0;
    uint32_t first_array_slice = 0;
    uint32_t array_size = 1;
};
struct unordered_access_view_desc {
    gpu::format format = format::unknown;
    uav_dimension view_dimension = uav_dimension::unknown;
    uint32_t first_element = 0;
    uint32_t num_elements = 0;
    uint32_t flags = 0;  // buffer_uav_flags
    uint32_t mip_slice = 0;
    uint32_t first_array_slice = 0;
    uint32_t array_size = 1;
};

// State descriptions; enumerated fields keep the platform's numbering (1-based comparison functions,
// blend factors and operations, fill 2 wireframe / 3 solid, cull 1 none / 2 front / 3 back).
struct render_target_blend_desc {
    // The default factors give source * 1 + destination * 0, the same result as blending switched
    // off. The bool and the trailing byte leave padding in the struct, so comparing raw memory is
    // no test for equal descriptions.
    bool blend_enable = false;
    uint32_t src_blend = 2;   // one
    uint32_t dest_blend = 1;  // zero
    uint32_t blend_op = 1;    // add
    uint32_t src_blend_alpha = 2;
    uint32_t dest_blend_alpha = 1;
    uint32_t blend_op_alpha = 1;
    uint8_t render_target_write_mask = 0xF;
};
struct blend_desc {
    bool alpha_to_coverage_enable = false;
    // While this is false, the platform applies render_target[0] to all targets and ignores the
    // other entries.
    bool independent_blend_enable = false;
    // One entry per render target slot; the length has to stay equal to kRenderTargetSlots, which
    // is declared further down.
    render_target_blend_desc render_target[8];
};
struct depth_stencilop_desc {
    uint32_t stencil_fail_op = 1;  // keep
    uint32_t stencil_depth_fail_op = 1;
    uint32_t stencil_pass_op = 1;
    uint32_t stencil_func = 8;  // always
};
struct depth_stencil_desc {
    bool depth_enable = true;
    uint32_t depth_write_mask = 1;  // 0 zero, 1 all
    uint32_t depth_func = 2;        // less
    bool stencil_enable = false;
    // The platform applies the read mask to both the reference and the stored value before
    // comparing them; the write mask limits which stored bits change.
    uint8_t stencil_read_mask = 0xFF;
    uint8_t stencil_write_mask = 0xFF;
    depth_stencilop_desc front_face;
    depth_stencilop_desc back_face;
};
struct rasterizer_desc {
    uint32_t fill_mode = 3;  // solid
    uint32_t cull_mode = 3;  // back
    bool front_counter_clockwise = false;
    int32_t depth_bias = 0;
    // Zero means no clamp on the platform, not a bias clamped to nothing.
    float depth_bias_clamp = 0.0f;
    float slope_scaled_depth_bias = 0.0f;
    bool depth_clip_enable = true;
    bool scissor_enable = false;
    bool multisample_enable = false;
    bool antialiased_line_enable = false;
};
struct sampler_desc {
    uint32_t filter = 0x15;  // min/mag/mip linear
    uint32_t address_u = 3;  // clamp
    uint32_t address_v = 3;
    uint32_t address_w = 3;
    float mip_lod_bias = 0.0f;
    uint32_t max_anisotropy = 1;
    uint32_t comparison_func = 1;  // never
    float border_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The lowest and highest finite floats, so the default range clamps no level of detail.
    float min_lod = -3.402823466e+38f;
    float max_lod = 3.402823466e+38f;
};

constexpr uint32_t kAppendAlignedElement = 0xFFFFFFFFu;
struct input_element_desc {
    // Only the pointer is held, so copying an element does not copy the name; the string has to
    // outlive whatever still reads it.
    const char* semantic_name = nullptr;
    uint32_t semantic_index = 0;
    gpu::format format = format::unknown;
    uint32_t input_slot = 0;
    // kAppendAlignedElement places the element right after the previous one of its slot: after an
    // r32g32b32_float at 0 it lands at 12. The default is a real offset 0, so elements left at it
    // overlap.
    uint32_t aligned_byte_offset = 0;
    uint32_t input_slot_class = 0;  // 0 per vertex, 1 per instance
    uint32_t instance_data_step_rate = 0;
};
constexpr uint32_t kMaxInputElements = 32;
constexpr uint32_t kVertexInputSlots = 32;

enum class query_type : uint32_t {
    event = 0, occlusion = 1, timestamp = 2, timestamp_disjoint = 3, pipeline_statistics = 4,
    occlusion_predicate = 5, so_statistics = 6, so_overflow_predicate = 7,
};
struct query_desc {
    query_type query = query_type::event;
    uint32_t misc_flags = 0;
};
// A tick difference divided by frequency gives seconds: 5000 ticks at 1000000 are 5 ms. When
// disjoint is non-zero, timestamps taken in that span can't be compared.
struct query_data_timestamp_disjoint {
    uint64_t frequency = 0;
    int32_t disjoint = 0;
};
constexpr uint32_t kAsyncGetDataDoNotFlush = 0x1;

// Values, not flags, although read | write happens to equal read_write: write_no_overwrite is 5
// and has the read bit set without allowing reads. Compare whole values.
enum class map_type : uint32_t { read = 1, write = 2, read_write = 3, write_discard = 4, write_no_overwrite = 5 };
constexpr uint32_t kMapFlagDoNotWait = 0x100000;
struct mapped_subresource {
    // Texel rows start at data + z * depth_pitch + y * row_pitch. The pitch may exceed the bytes
    // of a row, so copy row by row; for block formats y counts rows of blocks.
    void* data = nullptr;
    uint32_t row_pitch = 0;
    uint32_t depth_pitch = 0;
};

struct box {
    // The far edges are exclusive, so a 64x32 region of a 2-D texture is {0, 0, 0, 64, 32, 1};
    // with back left at 0 the box is empty. The fields are unsigned, so check the order of the
    // edges before subtracting.
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 0;
};
struct viewport {
    float top_left_x = 0, top_left_y = 0, width = 0, height = 0, min_depth = 0, max_depth = 1;
};
struct rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class primitive_topology : uint32_t {
    undefined = 0, point_list = 1, line_list = 2, line_strip = 3, triangle_list = 4, triangle_strip = 5,
    line_list_adj = 10, line_strip_adj = 11, triangle_list_adj = 12, triangle_strip_adj = 13,
    // The other patch sizes have no names: n control points are 32 + n, so 3 give 35, reached by a
    // cast.
    control_point_patchlist_1 = 33,  // 33..64: 1..32 control points
};

// The values index bound_state::stages, so they must stay dense from 0 and kShaderStageCount one
// above the last.
enum class shader_stage : uint32_t { vertex = 0, hull = 1, domain = 2, geometry = 3, pixel = 4, compute = 5 };
constexpr uint32_t kShaderStageCount = 6;
// Sizes a slot row in each of the six stages, 768 references per bound_state, so raising it makes
// every saved or copied state larger. slot_row::bind checks no range: start + count must already
// be within the limit.
constexpr uint32_t kResourceSlots = 128;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kRenderTargetSlots = 8;
constexpr uint32_t kUavSlots = 8;
constexpr uint32_t kViewportSlots = 16;
constexpr uint32_t kDispatchMax = 65535;
// Counts for om_set_render_targets_and_unordered_access_views that leave the bound views as they are.
constexpr uint32_t kKeepRenderTargets = 0xFFFFFFFFu;
// Test for this value before any range check or slot arithmetic, as start + count would wrap
// around.
constexpr uint32_t kKeepUnorderedAccessViews = 0xFFFFFFFFu;

namespace clear_flag {
constexpr uint32_t depth = 0x1;
constexpr uint32_t stencil = 0x2;
}  // namespace clear_flag

enum class feature_level : uint32_t {
    // The numbers rise with capability, so levels can be compared with < and >=: level_10_0
    // (0xa000) is above level_9_3 (0x9300).
    level_9_1 = 0x9100, level_9_2 = 0x9200, level_9_3 = 0x9300, level_10_0 = 0xa000, level_10_1 = 0xa100,
    level_11_0 = 0xb000, level_11_1 = 0xb100,
};
enum class driver_type : uint32_t { unknown = 0, hardware = 1, reference = 2, null = 3, software = 4, warp = 5 };
namespace create_device_flag {
constexpr uint32_t singlethreaded = 0x1;
constexpr uint32_t debug = 0x2;
constexpr uint32_t bgra_support = 0x20;
}  // namespace create_device_flag

enum class feature : uint32_t { threading = 0 };
struct feature_data_threading {
    int32_t driver_concurrent_creates = 0;
    int32_t driver_command_lists = 0;
};

struct guid {
    // The fields fill 16 bytes without padding. private_store looks entries up by these raw bytes,
    // so a change that brought in padding could make equal identifiers miss each other.
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const guid&) const = default;
};
struct luid {
    uint32_t low_part = 0;
    int32_t high_part = 0;
    bool operator==(const luid&) const = default;
};

// Display side.
struct rational {
    // A fraction keeps rates such as 60000/1001 (about 59.94) exact. The default is 0/0, so test
    // the denominator before dividing.
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};
struct mode_desc {
    uint32_t width = 0;
    uint32_t height = 0;
    rational refresh_rate;
    gpu::format format = format::unknown;
    uint32_t scanline_ordering = 0;
    uint32_t scaling = 0;
};
struct adapter_desc {
    // Room for 127 UTF-16 units and a terminating zero.
    char16_t description[128] = {};
    uint32_t vendor_id = 0, device_id = 0, sub_sys_id = 0, revision = 0;
    uint64_t dedicated_video_memory = 0;
    uint64_t dedicated_system_memory = 0;
    uint64_t shared_system_memory = 0;
    luid adapter_luid;
    uint32_t flags = 0;
};
enum class mode_rotation : uint32_t { unspecified = 0, identity = 1, rotate90 = 2, rotate180 = 3, rotate270 = 4 };
struct output_desc {
    char16_t device_name[32] = {};
    rect desktop_coordinates;
    bool attached_to_desktop = false;
    mode_rotation rotation = mode_rotation::identity;
    uint64_t monitor = 0;
};
// An odd count puts a point on both ends and one in the middle: spaced evenly over 0 to 1, point i
// is at i / 1024 and point 512 at 0.5.
constexpr uint32_t kGammaControlPoints = 1025;
struct gamma_control_capabilities {
    bool scale_and_offset_supported = false;
    float max_converted_value = 0;
    float min_converted_value = 0;
    uint32_t num_gamma_control_points = 0;
    float control_point_positions[kGammaControlPoints] = {};
};
struct rgb {
    float red = 0, green = 0, blue = 0;
};
struct gamma_control {
    // A default object is all zeros, not a neutral curve; that would take scale 1, offset 0 and a
    // rising gamma_curve. The struct is over 12 KB, so pass it by reference.
    rgb scale;
    rgb offset;
    rgb gamma_curve[kGammaControlPoints];
};

namespace swap_effect {
constexpr uint32_t discard = 0;
constexpr uint32_t sequential = 1;
}  // namespace swap_effect
namespace swap_chain_flag {
constexpr uint32_t allow_mode_switch = 0x2;
}
// The same number as bind::render_target but from a separate set of flags: this one belongs in
// buffer_usage, not in bind_flags.
constexpr uint32_t kUsageRenderTargetOutput = 0x20;
constexpr uint32_t kMaxSyncInterval = 4;

struct swap_chain_desc {
    // Within this struct buffer_desc means the back buffers' display mode, not the buffer
    // description type of the same name.
    mode_desc buffer_desc;
    gpu::sample_desc sample_desc;
    uint32_t buffer_usage = kUsageRenderTargetOutput;
    uint32_t buffer_count = 2;
    uint64_t output_window = 0;
    bool windowed = true;
    uint32_t swap_effect = swap_effect::discard;
    uint32_t flags = 0;
};

}  // namespace plat::gpu
