// Test pieces of the model-array gimmicks: a stage mesh with a small node tree (names, children, mesh objects
// with their part numbers and half extents) whose node matrices are the plain products of the local poses,
// and which reports the poses it was given and the node draws it recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/matrix_affine.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace gima_test {

class GimaNodeMesh : public parts_test::PartsTestMesh, public IStagePartNodeMesh {
public:
    struct Node {
        std::string name;
        uint16_t firstChild = kNone;
        uint16_t nextSibling = kNone;
        uint16_t object = kNone;
        float position[4] = {};
    };
    struct Object {
        uint16_t part = 0;
        float half[4] = {};
    };

    explicit GimaNodeMesh(std::vector<uint16_t> materials)
        : PartsTestMesh(UnionOf(materials), PartsOf(materials)) {}

    // Appends a node (parent -1: a root; the node becomes the parent's last child) and returns its index.
    uint16_t AddNode(const char* name, int32_t parent = -1, int32_t object = -1) {
        const uint16_t index = uint16_t(nodes_.size());
        Node n;
        n.name = name;
        n.object = object < 0 ? kNone : uint16_t(object);
        nodes_.push_back(n);
        parents_.push_back(parent);
        if (parent >= 0) {
            uint16_t* link = &nodes_[size_t(parent)].firstChild;
            while (*link != kNone) link = &nodes_[*link].nextSibling;
            *link = index;
        }
        return index;
    }
    uint16_t AddObject(uint16_t part, float halfX = 0.5f, float halfZ = 0.5f) {
        Object o;
        o.part = part;
        o.half[0] = halfX;
        o.half[1] = 1.0f;
        o.half[2] = halfZ;
        objects_.push_back(o);
        return uint16_t(objects_.size() - 1);
    }

    uint32_t NodeCount() const override { return uint32_t(nodes_.size()); }
    int32_t FindNode(const char* name) const override {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].name == name) return int32_t(i);
        return -1;
    }
    uint16_t NodeFirstChild(uint32_t node) const override { return node < nodes_.size() ? nodes_[node].firstChild : kNone; }
    uint16_t NodeNextSibling(uint32_t node) const override {
        return node < nodes_.size() ? nodes_[node].nextSibling : kNone;
    }
    uint16_t NodeObject(uint32_t node) const override { return node < nodes_.size() ? nodes_[node].object : kNone; }
    uint32_t ObjectCount() const override { return uint32_t(objects_.size()); }
    uint16_t ObjectPart(uint32_t object) const override { return object < objects_.size() ? objects_[object].part : 0; }
    void ObjectHalfExtents(uint32_t object, float out[4]) const override {
        for (int i = 0; i < 4; ++i) out[i] = object < objects_.size() ? objects_[object].half[i] : 0.0f;
    }
    // Node matrix = local (pose rotation, pose or rest position) x parent's; a root's parent is `top`.
    void CalcNodeMatrices(const float top[4][4], const StagePartNodePose* poses, uint32_t poseCount,
                          float (*out)[4][4]) const override {
        lastPoses_.assign(poses, poses + poseCount);
        ++calcCount_;
        std::memcpy(lastTop_, top, sizeof lastTop_);
        for (size_t i = 0; i < nodes_.size(); ++i) {
            float q[4] = {0, 0, 0, 1};
            float p[4] = {nodes_[i].position[0], nodes_[i].position[1], nodes_[i].position[2], 0};
            for (uint32_t k = 0; k < poseCount; ++k) {
                if (poses[k].node != i) continue;
                if (poses[k].hasRotation) std::memcpy(q, poses[k].rotation, sizeof q);
                if (poses[k].hasPosition) std::memcpy(p, poses[k].position, sizeof p);
            }
            float local[4][4];
            vqd::MatrixFromQuat(local, q);
            local[3][0] = p[0];
            local[3][1] = p[1];
            local[3][2] = p[2];
            local[3][3] = 1.0f;
            const float(*parent)[4] = parents_[i] >= 0 ? out[parents_[i]] : top;
            vqd::MulMatrixAffine(out[i], local, parent);
        }
    }
    void DrawPartItemsWithNodes(uint32_t part, const float (*nodes)[4][4]) override {
        lastNodes_ = nodes;
        StagePartsTraceEvent("nodeitems", int32_t(part));
    }

    std::vector<Node> nodes_;
    std::vector<int32_t> parents_;
    std::vector<Object> objects_;
    mutable std::vector<StagePartNodePose> lastPoses_;
    mutable int32_t calcCount_ = 0;
    mutable float lastTop_[4][4] = {};
    const float (*lastNodes_)[4][4] = nullptr;

private:
    static uint32_t UnionOf(const std::vector<uint16_t>& materials) {
        uint32_t word = 0x10000;
        for (uint16_t m : materials) word |= m;
        return word;
    }
    static std::vector<Part> PartsOf(const std::vector<uint16_t>& materials) {
        std::vector<Part> parts;
        for (uint16_t m : materials) parts.push_back(Part{m});
        return parts;
    }
};

// The first registry part placed from a layout, as its class.
template <class T>
T* FirstPartOf(const CFileStagePgl* layout) {
    std::vector<CStageParts*> parts = parts_test::PartsWorld::PartsOf(layout);
    return parts.empty() ? nullptr : dynamic_cast<T*>(parts.front());
}

// Places one record of a type over mesh id `id` with the given points and parameters; returns its layout.
inline CFileStagePgl* PlaceOne(parts_test::PartsWorld& world, const char* type, uint16_t id,
                               std::vector<zelk_test::PrglayPoint> points, std::vector<uint32_t> params = {}) {
    zelk_test::PrglayLayoutSpec spec;
    zelk_test::PrglayRecordSpec r = zelk_test::PrglayRecordSpec::Of(type, id, 0);
    r.points = std::move(points);
    r.params = std::move(params);
    spec.records.push_back(r);
    return world.Place(spec);
}

inline zelk_test::PrglayPoint PointAt(float x, float y, float z, float qx = 0, float qy = 0, float qz = 0, float qw = 1) {
    zelk_test::PrglayPoint p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.rotation[0] = qx;
    p.rotation[1] = qy;
    p.rotation[2] = qz;
    p.rotation[3] = qw;
    return p;
}

}  // namespace gima_test
