// The slot names of the shader set.
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>

#include "src/shader_set/shader_set.h"

namespace {
namespace shader_set_names {

// The position in the list is the slot, so a name put in or taken out moves all the slots behind
// it, and the fixed slot numbers elsewhere (20 for "fx_ripple", 21 for "fx_ripple2") would then
// pick other effects. Load also uses each name as the file name inside the archive, with ".fxo"
// added.
constexpr const char* kEffects[kShaderSetEffects] = {
    "fx_sample", "fx_grass_test", "fx_sh_expansion0", "fx_sh_expansion1", "fx_sh_expansion2", "fx_blood_floor",
    "fx_blood_wall", "fx_blood_floor_add_normal", "fx_blood_floor_add_high", "fx_blood_floor_add_color",
    "fx_blood_floor_refraction", "fx_lens_flare", "fx_multiple_exposure_mask", "fx_pan_blur", "fx_pan_blur_mask",
    "fx_pan_blur_z_mask", "fx_dolly_blur", "fx_dolly_blur_mask", "fx_dolly_blur_z_mask", "fx_pan_dolly_blur",
    "fx_ripple", "fx_ripple2", "fx_sea_rend_hbase", "fx_sea_rend_hbase_ac", "fx_sea_rend_vtxh", "fx_sea_rend_depth",
    "fx_sea_rend_nrm", "fx_sea_surface", "fx_sea_surface_ex", "fx_sea_surface_wr", "fx_sea_surface_transoff",
    "fx_sea_under_surface", "fx_sea_under_surface_ex", "fx_sea_under_filter", "fx_sea_rend_translation",
    "fx_sea_rend_translation_mesh", "fx_sea_rend_htrack", "fx_sea_rend_hripple", "fx_slash", "fx_waterface",
    "fx_waterface_under", "fx_shockwave_depth_ofs", "fx_shockwave_depth", "fx_shockwave_blur", "fx_shockwave_sphere",
    "fx_shockwave_plane", "fx_cloud_sphere", "fx_cloud_sphere_h", "fx_cloud_shade", "fx_cloud_seed",
    "fx_sky_scatter_vs", "fx_sky_scatter_vs2", "fx_watermap", "fx_watermap_ripple", "fx_highlight_edge",
    "fx_highlight_flash", "fx_highlight_bmedge", "fx_wblur5", "fx_rookie_test", "fx_aura_band", "fx_aura_edge",
    "fx_aura_db", "fx_discoball", "fx_restore_nrm", "fx_camera_blur", "fx_ccr_hls_sc_gm_gi_of_mask", "fx_mgstg_cube",
    "fx_mgstg_bullet", "fx_mgstg_smoke", "fx_mgstg_infonrm", "fx_rain2_add_glare", "fx_front_rain", "fx_snow",
    "fx_laser_pointer", "fx_rain_filter_op", "fx_rain_filter_up", "fx_reflection", "fx_reflection_pool",
    "fx_reflection_waterpool", "fx_reflection_sky", "fx_window_rain_height", "fx_window_rain_nrm", "fx_window_rain",
    "fx_afterimage01", "fx_glass", "fx_glass2", "fx_flash_scat", "fx_mgstg2_gnd_surface", "fx_mgstg2_gnd_patch",
    "fx_mgstg2_gnd_nrm", "fx_mgstg2_ptn_nrm", "fx_mgstg2_cube", "fx_mgstg2_cube_shadow", "fx_mgstg2_smoke_shadow",
    "fx_mgstg2_grid_mask", "fx_mgstg2_grid_filter", "fx_mgstg2_moon", "fx_confetti", "fx_bakara_card",
    "fx_fishing_line", "fx_fishing_line2", "fx_sl_lens_flare", "fx_sl_lens_ghost", "fx_sl_light_mask",
    "fx_mgttennis_gauge",
};

// Indexed by slot - 1600: "vs_shadow_skin" at index 3 is slot 1603. A bracketed ending such as
// "[mv]" belongs to the name and so to the file name that Load builds.
constexpr const char* kMainVertex[64] = {
    "vs_sample", "vs_grass_instancing", "vs_shadow_normal", "vs_shadow_skin", "vs_shadow_skin[mv]",
    "vs_shadow_skin[mvc]", "vs_shadowmap_normal", "vs_shadowmap_skin", "vs_shadowmap_blur", "vs_shadow_normal_full",
    "vs_shadow_skin_full", "vs_shadow_skin_full[mv]", "vs_shadow_skin_full[mvc]", "vs_glow_pass1", "vs_shadow_volume",
    "vs_focus_blur_pass2", "vs_focus_blur_pass2_mask", "vs_track_ref", "vs_shadow_normal_pt", "vs_shadow_skin_pt",
    "vs_shadow_skin_pt[mv]", "vs_shadow_skin_pt[mvc]", "vs_shadow_normal_full_pt", "vs_shadow_skin_full_pt",
    "vs_shadow_skin_full_pt[mv]", "vs_shadow_skin_full_pt[mvc]", "vs_shadow_normal_pj", "vs_shadow_skin_pj",
    "vs_shadow_skin_pj[mv]", "vs_shadow_skin_pj[mvc]", "vs_shadow_normal_full_pj", "vs_shadow_skin_full_pj",
    "vs_shadow_skin_full_pj[mv]", "vs_shadow_skin_full_pj[mvc]", "vs_shadow_normal_pt_pj", "vs_shadow_skin_pt_pj",
    "vs_shadow_skin_pt_pj[mv]", "vs_shadow_skin_pt_pj[mvc]", "vs_shadow_normal_full_pt_pj",
    "vs_shadow_skin_full_pt_pj", "vs_shadow_skin_full_pt_pj[mv]", "vs_shadow_skin_full_pt_pj[mvc]",
    "vs_afterimage_mblur01", "vs_glass_water_bf", "vs_glass_water_bf2", "vs_glass_water", "vs_glass_water2",
    "vs_body_damage_skin0", "vs_body_oil_skin0", "vs_body_shockwave_p1_skin0", "vs_body_shockwave_skin0",
    "vs_highlight_mask_skin0", "vs_highlight_mask_normal0", "vs_discoball_scat", "vs_down_sample_8x8",
    "vs_pack_alpha", "vs_lerp", "vs_z_depth", "vs_shadow_skin[quelbo]", "vs_hflash_edge", "vs_hflash_edge_cloth",
    "vs_perlinnoise4", "vs_mgstg2_s_mesh", "vs_confetti_shadow",
};

// Slots 60-69 and 102-172; slots 70-101 are the colour-correction names made by rule.
constexpr const char* kMainPixelHead[10] = {
    "ps_sample", "ps_texture", "ps_texture_reg8", "ps_texture_reg24", "ps_texture_reg40", "ps_texture_a255",
    "ps_texture_one_color", "ps_black_alpha_0", "ps_constant_id", "ps_texture_mask",
};
// Indexed by slot - 102. The kPs constants of the header depend on this order: kPsSofdec is 106,
// which is index 4, "ps_sofdec", and kPsDownSample is 161, which is index 59, "ps_down_sample".
constexpr const char* kMainPixelTail[71] = {
    "ps_glow_pass0", "ps_glow_pass1", "ps_glow_pass2", "ps_grass_instancing", "ps_sofdec", "ps_sofdec_h264",
    "ps_sofdec_brix", "ps_sh_multiply_a", "ps_sh_multiply_r", "ps_sh_multiply_g", "ps_sh_multiply_b",
    "ps_reduction_8", "ps_reduction_cube", "ps_shadow[fp32]", "ps_shadowmap[fp32]", "ps_shadowmap_blur",
    "ps_shadow_full[fp32]", "ps_grayscale", "ps_one_color", "ps_one_color2", "ps_focus_blur_pass1",
    "ps_focus_blur_pass2", "ps_focus_blur_pass2_mask", "ps_track", "ps_track_ref_blend", "ps_track_ref_add",
    "ps_haze", "ps_shadow_pt[fp32]", "ps_shadow_full_pt[fp32]", "ps_shadow_pj[fp32]", "ps_shadow_full_pj[fp32]",
    "ps_shadow_pt_pj[fp32]", "ps_shadow_full_pt_pj[fp32]", "ps_waterfall", "ps_watermask", "ps_flickerfree",
    "ps_afterimage_mblur01", "ps_render_fb", "ps_perlinnoise4", "ps_cloud_perlinnoise4", "ps_glass_water_bf",
    "ps_glass_water", "ps_glass_water_ex", "ps_sss", "ps_body_damage", "ps_body_oil", "ps_body_shockwave_p1",
    "ps_body_shockwave", "ps_highlight_mask", "ps_bigscreen", "ps_discoball_scat0", "ps_discoball_scat1",
    "ps_diffuse_modulate_alpha", "ps_z_depth", "ps_mgstg_bullet_filter", "ps_mgstg_smoke_filter",
    "ps_mgstg_info_filter", "ps_mgstg2_moon_surface", "ps_cubic", "ps_down_sample", "ps_down_sample_8x8",
    "ps_pack_alpha", "ps_lerp", "ps_shadow[quelbo][fp32]", "ps_shadowmap_blur_sd", "ps_reflection_col",
    "ps_hflash_edge", "ps_texture_ave", "ps_mgbat_pinup", "ps_blend_one", "ps_flickerfree_fast",
};

// Each entry carries its slot, because the particle range has gaps: slot 2, for one, has no entry
// and therefore no name.
struct particle_pixel {
    uint32_t slot;
    const char* name;
};
constexpr particle_pixel kParticlePixel[] = {
    {0, "ps_ptc_xx_x_x_x"}, {1, "ps_ptc_mu_x_x_x"}, {3, "ps_ptc_mb_x_x_x"}, {4, "ps_ptc_mb_x_r_x"},
    {7, "ps_ptc_bb_x_x_x"}, {9, "ps_ptc_br_x_x_x"}, {10, "ps_ptc_br_x_r_x"}, {11, "ps_ptc_me_x_x_x"},
    {12, "ps_ptc_xx_k_x_x"}, {13, "ps_ptc_mu_k_x_x"}, {15, "ps_ptc_mb_k_x_x"}, {16, "ps_ptc_mb_k_r_x"},
    {19, "ps_ptc_bb_k_x_x"}, {20, "ps_ptc_bb_k_r_x"}, {21, "ps_ptc_br_k_x_x"}, {22, "ps_ptc_br_k_r_x"},
    {24, "ps_ptc_xx_x_x_m"}, {25, "ps_ptc_mu_x_x_m"}, {27, "ps_ptc_mb_x_x_m"}, {33, "ps_ptc_br_x_x_m"},
    {48, "ps_ptc_gs_meta_nor_a_x"}, {49, "ps_ptc_gs_meta_bmp_a_x"}, {50, "ps_ptc_gs_meta_ref_a_x"},
    {52, "ps_ptc_gs_meta_bmp_a_e"}, {54, "ps_ptc_gs_meta_nor_c_x"}, {56, "ps_ptc_gs_meta_ref_c_x"},
    {58, "ps_ptc_gs_meta_bmp_c_e"},
};

// The particle slots that have a shader. A slot missing here gets no name, so Load passes over it
// and its handle stays 0. Entries have to stay below 1600, where the main names take over; their
// order does not matter to the search.
constexpr uint16_t kParticleVertexSlots[128] = {
    0, 1, 2, 8, 9, 10, 11, 16, 17, 24, 32, 33, 34, 36, 40, 44, 64, 66, 72, 74, 80, 81, 83, 84, 88, 89, 96, 97, 104,
    105, 112, 113, 114, 120, 121, 144, 145, 146, 152, 160, 161, 162, 164, 168, 176, 178, 184, 186, 192, 194, 196, 200,
    202, 224, 234, 240, 241, 244, 245, 248, 256, 258, 272, 304, 320, 321, 400, 401, 408, 480, 481, 488, 489, 560, 576,
    592, 600, 640, 641, 656, 800, 801, 880, 960, 1200, 1201, 1203, 1204, 1205, 1208, 1209, 1216, 1217, 1232, 1233,
    1236, 1264, 1280, 1281, 1284, 1288, 1289, 1292, 1300, 1312, 1313, 1316, 1317, 1320, 1360, 1361, 1364, 1368, 1376,
    1384, 1392, 1393, 1396, 1424, 1440, 1441, 1444, 1448, 1472, 1473, 1476, 1520, 1552,
};

// This list and the next two are indexed by the digits that ShaderSetVertexName takes out of the
// slot number, so their order is part of the slot numbering.
constexpr const char* kPrimitive[4] = {"bill", "mesh", "xnbb", "msnb"};
constexpr const char* kMaterial[5] = {"xx", "mn", "mb", "mr", "me"};
// Index 3 is a gap: slots with slot % 80 from 48 to 63 have no name, and the list of occupied
// slots holds none of them.
constexpr const char* kLighting[5] = {"xx", "ln", "lc", nullptr, "lv"};

// Shared by the generated vertex names and the colour-correction pixel names. The next generated
// name on the same thread overwrites it, so a caller that needs two names at once, or keeps one,
// has to copy the text.
thread_local char t_name[64];

}  // namespace shader_set_names
}  // namespace

namespace ssn = shader_set_names;

const char* ShaderSetEffectName(uint32_t slot) { return slot < kShaderSetEffects ? ssn::kEffects[slot] : nullptr; }

// Main slots return a constant string; particle slots return the thread's buffer, which is valid
// only until the next generated name. Null means an empty slot or one past the end.
const char* ShaderSetVertexName(uint32_t slot) {
    if (slot >= kShaderSetMainVertexFirst) {
        return slot < kShaderSetVertexShaders ? ssn::kMainVertex[slot - kShaderSetMainVertexFirst] : nullptr;
    }
    // The arithmetic below yields a name for nearly any number under 1600, so the list has to
    // decide first whether the slot is in use.
    bool occupied = false;
    for (uint16_t s : ssn::kParticleVertexSlots) occupied = occupied || s == slot;
    if (!occupied) return nullptr;
    // slot = primitive x 400 + material x 80 + lighting x 16 + flags
    const uint32_t primitive = slot / 400, material = slot % 400 / 80, lighting = slot % 80 / 16, flags = slot % 16;
    // Keeps a null pointer away from the %s below if a slot of the gap were ever listed.
    if (ssn::kLighting[lighting] == nullptr) return nullptr;
    // Slot 1236, for example: 1236 / 400 = 3 (msnb), 36 / 80 = 0 (xx), 36 / 16 = 2 (lc) and flags
    // 4 (k only), which gives "vs_ptc_msnb_xx_lc_x_x_k_x". The flags can be taken straight from
    // slot % 16, because 400 and 80 are multiples of 16.
    std::snprintf(ssn::t_name, sizeof ssn::t_name, "vs_ptc_%s_%s_%s_%c_%c_%c_%c", ssn::kPrimitive[primitive],
                  ssn::kMaterial[material], ssn::kLighting[lighting], (flags & 1) ? 'f' : 'x', (flags & 2) ? 's' : 'x',
                  (flags & 4) ? 'k' : 'x', (flags & 8) ? 'n' : 'x');
    return ssn::t_name;
}

// Slots 0-59 are searched in the sparse particle table, 60-69 and 102-172 are read from the two
// main lists, and 70-101 are built in the thread's buffer. Only the built names are overwritten by
// a later call.
const char* ShaderSetPixelName(uint32_t slot) {
    if (slot < kShaderSetParticlePixel) {
        for (const ssn::particle_pixel& p : ssn::kParticlePixel)
            if (p.slot == slot) return p.name;
        return nullptr;
    }
    if (slot < 70) return ssn::kMainPixelHead[slot - 60];
    if (slot < 102) {
        // Field k (0 hls, 1 sc, 2 gm, 3 gi, 4 of) is left out, as underscores, when bit 4 - k of n is set.
        static constexpr const char* kFields[5] = {"hls", "sc", "gm", "gi", "of"};
        // Runs from 0 to 31, one bit for each of the five fields, so all 32 combinations have a
        // slot.
        const uint32_t n = slot - 70;
        // The count of characters written so far is where the next piece goes; every name comes to
        // 22 characters, well inside the buffer.
        int at = std::snprintf(ssn::t_name, sizeof ssn::t_name, "ps_ccr");
        for (int k = 0; k < 5; ++k) {
            // Slot 70 (n = 0) keeps all the fields: "ps_ccr_hls_sc_gm_gi_of". Slot 71 (n = 1)
            // drops the last one: "ps_ccr_hls_sc_gm_gi___". Slot 86 (n = 16) drops "hls" instead.
            const bool absent = (n >> (4 - k)) & 1;
            at += std::snprintf(ssn::t_name + at, sizeof ssn::t_name - size_t(at), "_");
            // A dropped field still takes one underscore for each of its letters, so the fields
            // after it stay in the same columns.
            for (const char* c = kFields[k]; *c != 0; ++c)
                at += std::snprintf(ssn::t_name + at, sizeof ssn::t_name - size_t(at), "%c", absent ? '_' : *c);
        }
        return ssn::t_name;
    }
    return slot < kShaderSetPixelShaders ? ssn::kMainPixelTail[slot - 102] : nullptr;
}

namespace {
namespace shader_set_names {

// Used both to build the index and to look a name up, so the two agree by construction; the values
// are not stored anywhere else.
uint64_t NameHash(const char* name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // The cast makes the result independent of whether char is signed on the platform.
    for (const char* c = name; *c != 0; ++c) h = (h ^ uint8_t(*c)) * 1099511628211ull;
    return h;
}

// Any kind other than 0 and 1 is taken as pixel shaders; ShaderSetFindSlot turns away kinds
// outside 0-2 before they get here.
const char* SlotName(int32_t kind, uint32_t slot) {
    return kind == 0 ? ShaderSetEffectName(slot) : kind == 1 ? ShaderSetVertexName(slot) : ShaderSetPixelName(slot);
}

// The named slots of one table ordered by the hash of their names (then by slot). Fixed arrays, no heap: the
// table outlives the game's heap, whose release comes before the exit-time destructors.
struct SlotIndex {
    struct Entry {
        uint64_t hash;
        int32_t slot;
    };
    // Sized for the largest table, the vertex shaders, whatever the kind; only the first count
    // entries are filled, sorted and searched.
    std::array<Entry, kShaderSetVertexShaders> entries{};
    uint32_t count = 0;

    explicit SlotIndex(int32_t kind) {
        const uint32_t slots = kind == 0 ? kShaderSetEffects : kind == 1 ? kShaderSetVertexShaders : kShaderSetPixelShaders;
        // Empty slots are left out, so count can be lower than the number of slots. Each name is
        // hashed at once, before the next generated one replaces it in the thread's buffer; this
        // is why the entry holds a hash and no pointer to the name.
        for (uint32_t slot = 0; slot < slots; ++slot)
            if (const char* n = SlotName(kind, slot)) entries[count++] = {NameHash(n), int32_t(slot)};
        std::sort(entries.begin(), entries.begin() + count, [](const Entry& a, const Entry& b) {
            // The slot breaks ties, so that if two slots had the same name, Find would return the
            // lower one.
            return a.hash != b.hash ? a.hash < b.hash : a.slot < b.slot;
        });
    }
    // The first slot of the name: equal hashes are confirmed by the name itself.
    int32_t Find(int32_t kind, const char* name) const {
        const uint64_t h = NameHash(name);
        const Entry* end = entries.data() + count;
        // Finds the first entry whose hash is not below h; this relies on the order made in the
        // constructor.
        const Entry* e = std::lower_bound(entries.data(), end, h, [](const Entry& a, uint64_t v) { return a.hash < v; });
        // Walks over all entries with this hash, so two different names that share one are still
        // told apart.
        for (; e != end && e->hash == h; ++e) {
            // Builds the name again, which for a generated name rewrites the calling thread's
            // buffer.
            const char* n = SlotName(kind, uint32_t(e->slot));
            if (n != nullptr && std::strcmp(n, name) == 0) return e->slot;
        }
        return -1;
    }
};

}  // namespace shader_set_names
}  // namespace

// The first call with a valid kind and name builds all three tables, whichever kind it asks for;
// the language makes other threads wait until they are complete. Building them also runs through
// the generated names, so a name taken earlier on that thread from ShaderSetVertexName may have
// lost its text afterwards.
int32_t ShaderSetFindSlot(int32_t kind, const char* name) {
    if (name == nullptr || kind < 0 || kind > 2) return -1;
    // The names are fixed, so each table is indexed once, on its first look-up.
    static const shader_set_names::SlotIndex effects(0), vertex(1), pixel(2);
    // The kind is passed on to Find as well, because an index does not remember which table it was
    // built from.
    const shader_set_names::SlotIndex& index = kind == 0 ? effects : kind == 1 ? vertex : pixel;
    return index.Find(kind, name);
}
