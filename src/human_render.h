// The scene nodes of a human: three visible nodes that answer from the human's pass flags (main passes,
// shadow passes, overlap) and eight render nodes, one per scene pass a human takes part in, that call the
// human's draw operations in the passes its flags allow.
#pragma once

#include <cstdint>
#include <new>

#include "src/entity/geometry.h"
#include "src/entity/render.h"

class Human;
class CHumanDraw;

// Pass masks of the render nodes (bit n: scene pass n).
constexpr uint32_t kHumanPassOpaque = 1024;             // pass 10
constexpr uint32_t kHumanPassSort = 4096;               // pass 12
constexpr uint32_t kHumanPassOpaqueLuminanceMap = 16;   // pass 4
constexpr uint32_t kHumanPassSortLuminanceMap = 32;     // pass 5
constexpr uint32_t kHumanPassEntryShadowMap = 2;        // pass 1
constexpr uint32_t kHumanPassShadowMapLayer1 = 4;       // pass 2
constexpr uint32_t kHumanPassShadowMapLayer2 = 8;       // pass 3
constexpr uint32_t kHumanPassOverlap = 4096;            // pass 12

// The two shadow maps a human can be drawn into (drawn in scene passes 2 and 3). Other parts of the
// program may change them at run time.
inline uint8_t HumanShadowLayer1 = 1;
inline uint8_t HumanShadowLayer2 = 2;
// The layer a human starts with.
inline uint8_t HumanDefaultShadowLayer = 2;
// Bit 0x10000000: shadows of humans are switched off unless the draw asks for them.
inline uint32_t HumanRenderFlags = 0;

// The draw's pass operations, given by the human draw passes; an absent one draws nothing.
struct HumanDrawPasses {
    void (*drawOpaque)(CHumanDraw* draw, float alpha) = nullptr;
    void (*drawSort)(CHumanDraw* draw, float alpha) = nullptr;
    void (*drawOpaqueLuminanceMap)(CHumanDraw* draw, float alpha) = nullptr;
    void (*drawSortLuminanceMap)(CHumanDraw* draw, float alpha) = nullptr;
    void (*drawShadowMap)(CHumanDraw* draw, float alpha) = nullptr;
    void (*setUpOverlap)(CHumanDraw* draw) = nullptr;
    // The draw's shadow-caster entry: the world matrix, the bone matrices and the layer; entryFlag is 1 when
    // the draw's shadow-entry flag is to be set for the call (outside heat actions).
    void (*enterShadowGeometry)(CHumanDraw* draw, const float world[16], const float (*bones)[16], uint32_t boneCount,
                                uint8_t layer, int32_t entryFlag) = nullptr;
};
extern HumanDrawPasses g_HumanDrawPasses;

// ---- visible nodes
// The main passes' node: writes the human's camera depth into its draw nodes and answers whether the
// human is in the view and not occluded.
class HumanGeometry : public geometry {
public:
    explicit HumanGeometry(Human* owner) : m_owner(owner) {}
    int32_t IsVisible(int32_t cameraIndex) override;
    // The scene's visibility pass asks the node for the camera being culled.
    int32_t UpdateVisibility() override;
    Human* GetOwnerHuman() const { return m_owner; }

protected:
    Human* m_owner;
};

// The shadow passes' node: the human casts a shadow and is not occluded.
class geometryHumanShadowMap : public HumanGeometry {
public:
    using HumanGeometry::HumanGeometry;
    int32_t IsVisible(int32_t cameraIndex) override;
};

// The overlap node: drawn over everything at depth 0 when the main passes draw the human.
class geometryHumanOverlap : public HumanGeometry {
public:
    using HumanGeometry::HumanGeometry;
    int32_t IsVisible(int32_t cameraIndex) override;
};

// Subclasses' own main-pass nodes, made before the human's set-up (which then adds no HumanGeometry)
// through AttachOwnHumanGeometry.
class FighterGeometry : public HumanGeometry {
public:
    using HumanGeometry::HumanGeometry;
};
class PlayerGeometry : public FighterGeometry {
public:
    using FighterGeometry::FighterGeometry;
};
class WandererGeometry : public HumanGeometry {
public:
    using HumanGeometry::HumanGeometry;
};

// ---- render nodes
// The base of the human's render nodes: set up with the registry action as owner, the node's visible
// node and its own pass mask.
class renderHuman : public render {
public:
    renderHuman(geometry* g, uint32_t passMask);
    void Register() override;
    uint32_t HumanPassMask() const { return m_passMask; }

protected:
    // The human behind the node's visible node, or null (a node's visible node and its human never change).
    Human* OwnerHuman() const { return m_ownerHuman; }
    uint32_t m_passMask;

private:
    Human* m_ownerHuman;
};

class renderHumanOpaque : public renderHuman {
public:
    explicit renderHumanOpaque(geometry* g) : renderHuman(g, kHumanPassOpaque) {}
    void DrawBody() override;
};
class renderHumanSort : public renderHuman {
public:
    explicit renderHumanSort(geometry* g) : renderHuman(g, kHumanPassSort) {}
    void DrawBody() override;
};
class renderHumanOpaqueLuminanceMap : public renderHuman {
public:
    explicit renderHumanOpaqueLuminanceMap(geometry* g) : renderHuman(g, kHumanPassOpaqueLuminanceMap) {}
    void DrawBody() override;
};
class renderHumanSortLuminanceMap : public renderHuman {
public:
    explicit renderHumanSortLuminanceMap(geometry* g) : renderHuman(g, kHumanPassSortLuminanceMap) {}
    void DrawBody() override;
};
class renderHumanEntryShadowMap : public renderHuman {
public:
    explicit renderHumanEntryShadowMap(geometry* g) : renderHuman(g, kHumanPassEntryShadowMap) {}
    void DrawBody() override;
};
class renderHumanShadowMap : public renderHuman {
public:
    renderHumanShadowMap(geometry* g, uint32_t passMask) : renderHuman(g, passMask) {}
    void DrawBody() override;
};
class renderHumanOverlap : public renderHuman {
public:
    explicit renderHumanOverlap(geometry* g) : renderHuman(g, kHumanPassOverlap) {}
    void DrawBody() override;
};

// The scenario flag-table entries that decide the overlap nodes and the extra globe part.
constexpr int32_t kHumanOverlapFlagEntry = 499;
constexpr int32_t kHumanGlobePartFlagEntry = 1232;
// Whether an entry of the scenario flag table is set (its group and bit read from the table).
bool IsHumanScenarioFlagEntrySet(int32_t entry);

// Creates the human's visible and render nodes (once; a second call adds nothing).
void CreateHumanRenderNodes(Human* human);
// A subclass's own main-pass node of kind G for the human, appended to its visible nodes (hidden while the
// human is hidden) when the human has none yet; the set-up then builds its render nodes on it.
template <class G>
void AttachOwnHumanGeometry(Human* human);
void AttachHumanGeometry(Human* human, HumanGeometry* node);
bool HumanHasGeometry(Human* human);

template <class G>
void AttachOwnHumanGeometry(Human* human) {
    if (human == nullptr || HumanHasGeometry(human)) return;
    AttachHumanGeometry(human, new (std::nothrow) G(human));
}
