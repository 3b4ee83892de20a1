// Mesh cloth: simulates the vertices of a cloth mesh (skirts, coats, dresses) directly. Every frame the
// vertices are skinned to the animated skeleton, the grid is simulated with each vertex pulled towards its
// skinned position by its skin weight, and the result is written back into the mesh's vertex records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/cloth_obj.h"

namespace cloth_mesh {
struct Mesh;
}
class CClothHuman;

constexpr uint32_t kClothMeshMaxSkinBones = 112;

class CClothObjMesh : public CClothObjChara {
public:
    // Takes ownership of the loaded mesh (at least two strands and two nodes).
    CClothObjMesh(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh);
    ~CClothObjMesh() override;

    int32_t GetKind() override { return 0; }
    void* GetMeshBuffer() override { return m_mesh.get(); }
    cloth_mesh::Mesh* Mesh() { return m_mesh.get(); }
    void BeginFrame(const float root[4][4]) override;
    void ScaleRestLengths() override;
    void PullToAnimation() override { PullToSkin(); }
    virtual void PullToSkin();
    void SolveConstraints() override;
    void PlaceRoots() override;
    void CollideCapsule(const ClothCapsule& capsule, const float extra[4]) override;
    void BuildNodeFrames() override;
    void WriteBack() override;

    // Draws the simulated mesh in a human pass: the position-only strips in the shadow-map and first fade
    // passes, the textured triangle list in the others; only meshes whose name has 'o' as third letter.
    void Draw(int32_t operation) override;
    // The eight texture units and the textures their bindings name; null for a mesh that does not draw.
    const ClothDrawRecord* GetDrawRecord() override;
    std::vector<int32_t> m_textureHandles;  // per texture, found on first use (0 while missing)
    // The effects the textured draw binds, found on first use and held until the cloth goes: the one
    // registered under the mesh's name, and under the same name with 'a' as first letter (the alternate
    // look; the main effect stands in while there is none). 0 while no effect has the name.
    uint64_t m_effect = 0;
    uint64_t m_effectAlternate = 0;
    std::vector<uint8_t> m_drawVertices;
    std::vector<float> m_stripPositions;
    std::vector<uint16_t> m_drawIndices;

    // The parameter head of a mesh: its grid and the spacings of vertex 0 to its neighbours.
    static ClothSimParam ParamFor(const cloth_mesh::Mesh& mesh);

    std::unique_ptr<cloth_mesh::Mesh> m_mesh;
    float (*m_skinned)[4][4] = nullptr;            // per vertex
    float m_skin[kClothMeshMaxSkinBones][4][4];   // per bone

protected:
    // Finds the textures not found yet (each stays 0 while missing).
    void ResolveTextures();
    // The effect the textured draw binds (the alternate look's when asked), finding it if not found yet;
    // 0 when none is registered.
    uint64_t DrawEffect(bool alternate);
    // Gives back the effects held.
    void ReleaseEffects();
    ClothDrawRecord m_drawRecord{};
    float EffectiveWeight() const;
    bool ExtraPinned(uint32_t strand, uint32_t node) const;
    virtual bool PinsFrontCorners() const { return false; }
};

class CClothObjMeshCyl : public CClothObjMesh {
public:
    CClothObjMeshCyl(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh);
    int32_t GetKind() override { return 10; }
};

class CClothObjMeshSkirt : public CClothObjMeshCyl {
public:
    using CClothObjMeshCyl::CClothObjMeshCyl;
};

// The per-character skirt: behaves as the cylinder.
class CClothObjMeshSkirtChara : public CClothObjMeshSkirt {
public:
    using CClothObjMeshSkirt::CClothObjMeshSkirt;
};

class CClothObjMeshSuit : public CClothObjMeshCyl {
public:
    CClothObjMeshSuit(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh);
    int32_t HasLinkedModel() override { return m_linked != nullptr ? 1 : 0; }
    // After the draw's skinning: the linked body's skinning is redone with the bones the suit wrote.
    void Prepare() override;
    void BeginFrame(const float root[4][4]) override;
    void WriteBack() override;
    // Links the body model whose bones the suit drives.
    void Link(ClothModel* body) { m_linked = body; }
    ClothModel* m_linked = nullptr;

protected:
    bool PinsFrontCorners() const override { return true; }
    // Writes the driven body bones from the node frames.
    virtual void WriteBodyBones();
    void FrameOf(float out[4][4], uint32_t strand, uint32_t node);
    void SetBodyBone(uint32_t bone, const float m[4][4]);
};

class CClothObjMeshSuitSekimon : public CClothObjMeshSuit {
public:
    using CClothObjMeshSuit::CClothObjMeshSuit;

protected:
    void WriteBodyBones() override;
};

class CClothObjMeshCoatTorigai : public CClothObjMeshSuit {
public:
    using CClothObjMeshSuit::CClothObjMeshSuit;

protected:
    void WriteBodyBones() override;
};

// Builds a mesh cloth object for the model name from a cloth-mesh buffer of the given type number; null when
// the buffer is refused. The object belongs to the set once the caller adds it.
CClothObjMesh* SetupMeshCloth(CClothHuman* set, ClothModel* model, const void* buffer, size_t size,
                              uint32_t typeNumber, const char* modelName);

// The cloth piece's position draw: its current vertex positions as the strips of its index list, drawn under
// the programs and states in force. Nothing for an empty piece or one with too many vertices for 16-bit
// indices.
void ClothPieceDrawPositions(cloth_mesh::Mesh* piece);
