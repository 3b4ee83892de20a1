// Shared test fixture of the stage-part tests: a small stage mesh (attribute word, parts with material
// attributes, bounding box and sphere radius) that reports its draws to the draw trace, a recorder of the
// draw trace, and a world that owns an entity registry, answers mesh look-ups by id (or by area and id) and
// places layouts built with the PRGLAY writer (and destroys what it placed when it ends).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/heap.h"
#include "engine/model/material_state.h"
#include "src/entity/entity_registry.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_geometry.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "tests/support/prglay_writer.h"

namespace parts_test {

// A stage mesh made in code. Every call that draws or sets material state reports itself to the draw trace:
// "material" / "texture" / "matset" / "items" with the part index, "queue-opaque" and "queue-luminance".
class PartsTestMesh : public IStagePartMesh {
public:
    struct Part {
        uint16_t material = 0;
    };
    PartsTestMesh(uint32_t attributes, std::vector<Part> parts) : attributes_(attributes), parts_(std::move(parts)) {}
    // A mesh whose parts have these material attributes; the attribute word is their union plus the class bits.
    static std::unique_ptr<PartsTestMesh> WithMaterials(std::vector<uint16_t> materials) {
        std::vector<Part> parts;
        uint32_t word = 0x10000;
        for (uint16_t m : materials) {
            parts.push_back(Part{m});
            word |= m;
        }
        return std::make_unique<PartsTestMesh>(word, std::move(parts));
    }

    uint32_t AttributeWord() const override { return attributes_; }
    uint32_t PartCount() const override { return uint32_t(parts_.size()); }
    uint16_t PartMaterialAttribute(uint32_t part) const override {
        return part < parts_.size() ? parts_[part].material : 0;
    }
    void DrawPartItems(uint32_t part) override { StagePartsTraceEvent("items", int32_t(part)); }
    void ApplyPartMaterial(uint32_t part) override { StagePartsTraceEvent("material", int32_t(part)); }
    void ApplyPartTexture(uint32_t part) override { StagePartsTraceEvent("texture", int32_t(part)); }
    void OnMaterialSet(uint32_t part) override { StagePartsTraceEvent("matset", int32_t(part)); }
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        for (int i = 0; i < 4; ++i) {
            centre[i] = centre_[i];
            halfExtents[i] = half_[i];
        }
    }
    float BoundingRadius() const override { return radius_; }
    void DrawOpaqueQueueTranslucent() override { StagePartsTraceEvent("queue-opaque", 0); }
    void DrawLuminanceQueueTranslucent() override { StagePartsTraceEvent("queue-luminance", 0); }

    float centre_[4] = {0, 0.5f, 0, 0};
    float half_[4] = {1, 0.5f, 1, 0};
    float radius_ = 1.5f;

private:
    uint32_t attributes_;
    std::vector<Part> parts_;
};

// Records the calling thread's draw trace while it lives, as "event value" words.
class PartsDrawRecorder {
public:
    PartsDrawRecorder() { SetStagePartsDrawTrace(&PartsDrawRecorder::Record, this); }
    ~PartsDrawRecorder() { SetStagePartsDrawTrace(nullptr, nullptr); }
    PartsDrawRecorder(const PartsDrawRecorder&) = delete;
    PartsDrawRecorder& operator=(const PartsDrawRecorder&) = delete;

    const std::vector<std::string>& Events() const { return events_; }
    // The events joined by spaces.
    std::string Text() const {
        std::string s;
        for (const std::string& e : events_) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    void Clear() { events_.clear(); }

private:
    static void Record(void* user, const char* event, int32_t value) {
        static_cast<PartsDrawRecorder*>(user)->events_.push_back(std::string(event) + ":" + std::to_string(value));
    }
    std::vector<std::string> events_;
};

// The calls made on recording parts, as "name op" lines ("Activate", "Deactivate", "UpdateGeometries",
// "Setup <id>", plus "heap <category>" read during set-up).
inline std::vector<std::string>& PartsCallLog() {
    static std::vector<std::string> log;
    return log;
}

// A stage part that logs its four operations (and the heap category in force during its set-up).
class PartsRecordingPart : public CStageParts {
public:
    explicit PartsRecordingPart(const char* tag = "part") : tag_(tag) {}
    void SetupFromRecord(uint16_t id, StagePartRecord*) override {
        PartsCallLog().push_back(std::string(tag_) + " Setup " + std::to_string(id));
        setupHeapCategory = vqd::heap_current_category();
    }
    void UpdateGeometries() override {
        PartsCallLog().push_back(std::string(tag_) + " UpdateGeometries");
        CStageParts::UpdateGeometries();
    }
    void Activate() override { PartsCallLog().push_back(std::string(tag_) + " Activate"); }
    void Deactivate() override { PartsCallLog().push_back(std::string(tag_) + " Deactivate"); }
    static CStageParts* Make() { return new PartsRecordingPart(); }
    int32_t setupHeapCategory = -1;

private:
    const char* tag_;
};

// Installs a maker for a part type while it lives, restoring the previous one afterwards.
class PartsMakerOverride {
public:
    PartsMakerOverride(int32_t type, StagePartMaker make) : type_(type) {
        EnsureStagePartsRegistered();
        previous_ = SetStagePartMaker(type, make);
    }
    ~PartsMakerOverride() { SetStagePartMaker(type_, previous_); }
    PartsMakerOverride(const PartsMakerOverride&) = delete;
    PartsMakerOverride& operator=(const PartsMakerOverride&) = delete;

private:
    int32_t type_;
    StagePartMaker previous_ = nullptr;
};

// An entity registry, a mesh look-up by id (and by area, for meshes added to one area) and the layouts placed
// through it. Parts placed through the world
// are destroyed when it ends; the registry must then be as empty as it was at the start.
class PartsWorld {
public:
    PartsWorld() {
        ResetShadowValues();
        EnsureStagePartsRegistered();
        previousManager_ = g_pEntityManager;
        g_pEntityManager = &registry_;
        previousLookup_ = SetStageMeshLookup(&PartsWorld::Lookup);
        Meshes().clear();
        AreaMeshes().clear();
        startCount_ = StagePartRegistryCount();
    }
    ~PartsWorld() {
        DestroyAll();
        EXPECT_EQ(StagePartRegistryCount(), startCount_);
        SetStageMeshLookup(previousLookup_);
        Meshes().clear();
        AreaMeshes().clear();
        StagePartPlacementArea = nullptr;
        g_pEntityManager = previousManager_;
        ResetShadowValues();
    }
    // The shadow values of the drawing thread's render state outlive a draw (a part's draw compares with what
    // the last draw left), so each world starts from, and leaves, the thread's first state.
    static void ResetShadowValues() {
        vqd::gs_render_state_block& s = vqd::gs_render_state();
        for (uint32_t i = 0; i < vqd::kGsLightSets; ++i) s.shadow_mode[i] = s.shadow_sub[i] = 0;
    }
    PartsWorld(const PartsWorld&) = delete;
    PartsWorld& operator=(const PartsWorld&) = delete;

    // Makes FindStageMeshById answer `mesh` for `id` (the world keeps it).
    PartsTestMesh* AddMesh(uint16_t id, std::unique_ptr<PartsTestMesh> mesh) {
        PartsTestMesh* m = mesh.get();
        owned_.push_back(std::move(mesh));
        Meshes()[id] = m;
        return m;
    }

    // Makes FindStageMeshById answer `mesh` for `id` asked in `area` only (an area's own mesh comes before one
    // added for every area). The area is only a key: it is never read.
    PartsTestMesh* AddAreaMesh(const stage::CStageArea* area, uint16_t id, std::unique_ptr<PartsTestMesh> mesh) {
        PartsTestMesh* m = mesh.get();
        owned_.push_back(std::move(mesh));
        AreaMeshes()[{area, id}] = m;
        return m;
    }

    // A loaded layout built from the description (null data when the image is refused).
    CFileStagePgl* Layout(const zelk_test::PrglayLayoutSpec& layoutSpec) {
        images_.push_back(std::make_unique<std::vector<uint8_t>>(zelk_test::PrglayFile(layoutSpec)));
        auto file = std::make_unique<CFileStagePgl>(nullptr, 4, 0, 0);
        std::vector<uint8_t>& image = *images_.back();
        file->AdoptImage(image.data(), image.size());
        layouts_.push_back(std::move(file));
        return layouts_.back().get();
    }
    // Places one layout built from the description; returns it.
    CFileStagePgl* Place(const zelk_test::PrglayLayoutSpec& layoutSpec, stage::CStageArea* area = nullptr) {
        CFileStagePgl* layout = Layout(layoutSpec);
        PlaceStageParts(&layout, 1, area);
        return layout;
    }
    // The registry parts placed from one layout, in registry order.
    static std::vector<CStageParts*> PartsOf(const CFileStagePgl* layout) {
        std::vector<CStageParts*> out;
        for (uint64_t i = 0; i < StagePartRegistryCount(); ++i)
            if (StagePartRegistryAt(i)->GetLayout() == layout) out.push_back(StagePartRegistryAt(i));
        return out;
    }
    // Runs the entity registry's update of every part in its update list once.
    void UpdateAll() {
        for (uint64_t i = 0; i < registry_.UpdateCount(); ++i) registry_.UpdateAt(i)->Update();
    }
    void DestroyAll() {
        std::vector<CFileStagePgl*> all;
        for (auto& l : layouts_) all.push_back(l.get());
        if (!all.empty()) DestroyLayoutStageParts(all.data(), uint32_t(all.size()));
    }
    CActEntityManager& Registry() { return registry_; }

private:
    static std::map<uint16_t, PartsTestMesh*>& Meshes() {
        static std::map<uint16_t, PartsTestMesh*> meshes;
        return meshes;
    }
    static std::map<std::pair<const stage::CStageArea*, uint16_t>, PartsTestMesh*>& AreaMeshes() {
        static std::map<std::pair<const stage::CStageArea*, uint16_t>, PartsTestMesh*> meshes;
        return meshes;
    }
    static IStagePartMesh* Lookup(CActionStage*, uint16_t id, stage::CStageArea* area) {
        auto own = AreaMeshes().find({area, id});
        if (own != AreaMeshes().end()) return own->second;
        auto it = Meshes().find(id);
        return it != Meshes().end() ? it->second : nullptr;
    }

    CActEntityManager registry_;
    CActEntityManager* previousManager_ = nullptr;
    StageMeshLookup previousLookup_ = nullptr;
    uint64_t startCount_ = 0;
    std::vector<std::unique_ptr<PartsTestMesh>> owned_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> images_;
    std::vector<std::unique_ptr<CFileStagePgl>> layouts_;
};

}  // namespace parts_test
