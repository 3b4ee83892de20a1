// The entities a held object brings with it: the laser pointer's beam (cast from the muzzle every frame,
// ending at the nearest body capsule, object or piece of the world, and drawn as a textured line and a
// dot) and the nunchaku's chain (a rope pinned at the two sticks, drawn as one link model per segment).
// The holder's record creates them at the take and deletes them at the release.
#pragma once

#include <cstdint>

#include "engine/physics/particle_rope.h"
#include "src/entity/entity.h"
#include "src/entity/geometry.h"
#include "src/entity/render.h"

struct ArmsParameter;
class CClothColiCap;
class CEffectFileTexture;
class CMesh;
namespace ct {
struct hit_result;
struct segment;
}  // namespace ct

// The first geometry of an entity's list (the one its renderer draws), or null.
inline geometry* FirstGeometry(Entity* entity) {
    otl::ilist_node<geometry>* n = entity->Geometries().first();
    return n != nullptr ? n->element : nullptr;
}

// ---- Laser pointer

// The world test of the beam: the collision world's segment cast by default; tests install their own.
using LaserWorldCast = int (*)(ct::hit_result* result, const ct::segment& segment, uint32_t mask);
LaserWorldCast SetLaserWorldCast(LaserWorldCast cast);

constexpr int32_t kLaserMaxHits = 192;
constexpr float kLaserReach = 150.0f;
constexpr float kLaserThickness = 0.005f;
constexpr int32_t kLaserPrisonStage = 74;
constexpr uint32_t kLaserWorldMask = 64;
constexpr uint32_t kLaserPrisonMask = 2048;
constexpr uint32_t kLaserPassMask = 0x42000;  // passes 13 and 18
constexpr const char* kLaserCircleTexture = "data/effect/laser_pointer/e_j_0182_circle_b.dds";
constexpr const char* kLaserNoiseTexture = "data/effect/laser_pointer/laser_noise.dds";
constexpr const char* kLaserShaderEntry = "fx_laser_pointer";

// One body capsule of the beam's fighter test: between the origins of two bones of the skeleton.
struct LaserBodyCapsule {
    int32_t boneA;
    int32_t boneB;
    float radius;
};
extern const LaserBodyCapsule kLaserBodyCapsules[6];

// A spring of the beam's smoothing: stiffness, damping and two values the beam does not read.
struct LaserSpring {
    float stiffness = 0.125f;
    float damping = 0.5f;
    float spare[2] = {3.75f, 0.0f};
};

// Steps one spring-smoothed point toward its target (per component: the velocity takes the stiffness share
// of the gap, loses the damping share, flushes to 0 when denormal; the point moves by it and snaps to a
// target within 1/65536).
void LaserSpringStep(const LaserSpring& spring, const float target[4], float position[4], float velocity[4]);

// The beam of a thick segment against a capsule grown by the thickness: 0 no contact, 1 a contact from
// outside with the point on the beam's axis and the contact point (the axis point moved by the thickness
// toward the capsule's axis), 2 the beam starts inside. `axisNearest` receives the capsule axis point
// nearest to the axis point.
int32_t LaserBeamMeetsCapsule(const float start[4], const float direction[4], float length, float thickness,
                              const float capsuleA[4], const float capsuleB[4], float radius, float axisPoint[4],
                              float contactPoint[4], float axisNearest[4]);

class laser_pointer : public Entity {
public:
    class laser_geometry : public geometry {
    public:
        laser_geometry();
        ~laser_geometry() override;
        laser_geometry(const laser_geometry&) = delete;
        laser_geometry& operator=(const laser_geometry&) = delete;
        // Draws the dot at the beam's end and the beam as a fading line.
        void Draw();

        float beam_start[4] = {};
        float beam_end[4] = {};
        int32_t on = 0;
        uint32_t colour = 0xFF0000FFu;
        CEffectFileTexture* circle_texture = nullptr;
        CEffectFileTexture* noise_texture = nullptr;
        float hit_normal[4] = {};
        float dot_half_size = 0.05f;
        float noise_scale = 0.5f;
    };
    class laser_render : public render {
    public:
        explicit laser_render(laser_geometry* g) : render(g) {}
        ~laser_render() override = default;
        void Register() override;
        void DrawBody() override;
    };

    laser_pointer(const ArmsParameter* row, int32_t requestMode);
    ~laser_pointer() override;
    laser_pointer(const laser_pointer&) = delete;
    laser_pointer& operator=(const laser_pointer&) = delete;

    // The beam is computed only through Aim.
    void Update() override {}
    // Takes the muzzle matrix (rows: x, y, z axes, translation) and, with the geometry present, computes the
    // beam and hands the draw its copy. The aim point is not used.
    void Aim(const float aimPoint[4], const float muzzle[4][4], int32_t holderSlot);
    void ComputeBeam(const float muzzle[4][4], int32_t holderSlot);
    void SetColor(uint32_t value) { colour = value; }
    void SetSmoothing(int32_t value) { smoothing = value; }
    void SetStiffness(float value) { start_spring.stiffness = end_spring.stiffness = value; }
    void SetDamping(float value) { start_spring.damping = end_spring.damping = value; }
    // The beam's draw copy: the entity's geometry, null once its release has destroyed it.
    laser_geometry* Geometry() { return static_cast<laser_geometry*>(FirstGeometry(this)); }

    float beam_start[4] = {};
    float beam_end[4] = {};
    float smoothed_start[4] = {};
    float muzzle_position[4] = {};
    float start_velocity[4] = {};
    LaserSpring start_spring;
    float smoothed_end[4] = {};
    float far_point[4] = {};
    float end_velocity[4] = {};
    LaserSpring end_spring;
    uint32_t colour = 0xFF0000FFu;
    int32_t lit_fighter = -1;
    int32_t on = 0;
    float muzzle_matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int32_t smoothing = 0;
    int32_t kind_index = -1;
    int32_t request_mode = 0;
    CClothColiCap* capsules = nullptr;
    float hit_normal[4] = {};
};

// ---- Nunchaku chain

// The two chain-style kind names the stick row's column +260 picks from, and the total chain length the
// style row's column +260 picks. The names are data of the game: empty until configured.
inline const char* g_NunchakuChainStyles[2] = {"", ""};
constexpr float kNunchakuChainLengths[2] = {0.24f, 0.16f};

class nunchaku_chain : public Entity {
public:
    class chain_geometry : public geometry {
    public:
        chain_geometry(CMesh* model, float linkLength, float totalLength);
        ~chain_geometry() override;
        chain_geometry(const chain_geometry&) = delete;
        chain_geometry& operator=(const chain_geometry&) = delete;
        // Pins the chain at the two ends and steps it above the ground point's height.
        void Simulate(const float ground[4], const float endA[4][4], const float endB[4][4]);
        // Draws one copy of the link model per segment, every other one turned a quarter about its axis.
        void Draw();
        // Whether the chain could be built (a node block for 2 to 32767 nodes).
        bool IsUsable() const { return chain.particles != nullptr; }

        float end_a[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        float end_b[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        float ground_point[4] = {};
        vqd::cphys_rope chain;
        void* node_block = nullptr;
        CMesh* model = nullptr;
        float link_length = 0.0f;
        int32_t node_count = 0;
        int32_t needs_setup = 1;
    };
    class chain_render : public render {
    public:
        explicit chain_render(chain_geometry* g) : render(g) {}
        void DrawBody() override;
    };

    // The chain between the sticks of a stick kind's row, in the style named (the holder picks it from the
    // row), whose files are requested in the given mode.
    nunchaku_chain(const ArmsParameter* stickRow, const char* styleName, int32_t requestMode);
    ~nunchaku_chain() override;
    nunchaku_chain(const nunchaku_chain&) = delete;
    nunchaku_chain& operator=(const nunchaku_chain&) = delete;

    void OnSetup() override;
    void ReleaseAttachments() override;
    // Waits for the style's and the stick kind's files; builds the chain and reads the attachment point.
    void Update() override;
    // Places the chain's ends on the sticks' world matrices and steps it; nothing without a chain.
    void SetEnds(const float ground[4], const float stickA[4][4], const float stickB[4][4]);
    chain_geometry* Geometry() { return static_cast<chain_geometry*>(FirstGeometry(this)); }

    // The style kind name for a stick row (column +260 picks one of the two styles); null when the column
    // is outside the table or the style is not configured.
    static const char* StyleNameForStick(const ArmsParameter* stickRow);

    float attach_matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    uint8_t style_key[16] = {};
    int32_t style_pending = 1;
    int32_t attach_pending = 1;
    int32_t stick_kind = -1;
    int32_t request_mode = 3;

private:
    bool m_requested = false;
};

// The world matrix of link i of a chain (node i to node i + 1): at the segment's middle, turned along it by
// heading and pitch, every odd link a quarter turn about its own axis; false outside the chain.
bool NunchakuLinkMatrix(const nunchaku_chain::chain_geometry& chain, int32_t i, float out[16]);
