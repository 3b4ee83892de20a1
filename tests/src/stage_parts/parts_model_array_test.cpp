// The model-array template family: which nodes and geometries a part gets from its mesh's attribute word,
// the model array's order of construction, set-up and destruction, and the per-pass forwarding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_metro_mesh.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsMakerOverride;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

using PartsArrayPart = CStagePartsBase<CStagePartsSimpleDrawModel>;
using PartsArraySingle = CStagePartsBaseSingleAttribute<CStagePartsSimpleDrawModel>;

// A single-attribute part that always wants sort geometries (as the TC lantern does).
class PartsArrayAlwaysSorted : public PartsArraySingle {
protected:
    // With this answer the sort geometries no longer depend on a translucent bit. The "always
    // sorted" case has just 0x01 and two points and still expects two of them beside the model
    // array, 1 + 2 = 3.
    bool WantsSortGeometries() const override { return true; }
};

// A base part whose geometry creation forces the translucent bits (as the fade shutter does).
class PartsArrayForcedTranslucent : public PartsArrayPart {
public:
    // The base has to run first: its 0 means that no geometry was made, and m_attributes then
    // stays untouched. After a success the bits are OR-ed in, so the opaque bits of the mesh
    // survive and the part gets opaque nodes as well as sort nodes.
    int32_t CreateGeometry(uint16_t id, StagePartRecord* record) override {
        if (PartsArrayPart::CreateGeometry(id, record) == 0) return 0;
        m_attributes |= kStageAttrTranslucent;
        return 1;
    }
};

// The part's render nodes in list order, each by its role ("-a" when drawn always).
std::string PartsArrayNodes(Entity* part) {
    // The names come out in list order with one space between them, so one string comparison
    // checks the kinds of nodes, their number and the order they were attached in.
    std::string out;
    for (otl::ilist_node<render>* n = part->Renderers().first(); n != nullptr; n = n->next) {
        render* r = n->element;
        // A node of a class not tested below stays "?", which makes the comparison fail instead of
        // letting the node go unnoticed.
        const char* name = "?";
        if (dynamic_cast<CStagePartsRenderClipSetupAlways*>(r)) name = "clip-a";
        else if (dynamic_cast<CStagePartsRenderOpaqueAlways*>(r)) name = "opaque-a";
        else if (dynamic_cast<CStagePartsRenderOpaqueOneMaterialAlways*>(r)) name = "opaque1-a";
        else if (dynamic_cast<CStagePartsRenderShadowAlways*>(r)) name = "shadow-a";
        else if (dynamic_cast<CStagePartsRenderLuminanceAlways*>(r)) name = "luminance-a";
        else if (dynamic_cast<CStagePartsRenderGlareAlways*>(r)) name = "glare-a";
        else if (dynamic_cast<CStagePartsRenderGlareOneMaterialAlways*>(r)) name = "glare1-a";
        else if (dynamic_cast<CStagePartsRenderSort*>(r)) name = "sort";
        else if (dynamic_cast<CStagePartsRenderSortLuminance*>(r)) name = "sortlum";
        // The space goes in front of the second and later names, so the result has none at either
        // end and can be compared with the table text as it stands.
        out += (out.empty() ? "" : " ") + std::string(name);
    }
    return out;
}

// Picks the class under test, because a table row can hold a plain value but not a type.
enum class PartsArrayKind { kBase, kSingle, kAlwaysSorted, kForcedTranslucent };

// Makes a fresh part for a table row, owned by the caller and not yet set up. SetupFromRecord must
// run before it has nodes or geometries.
std::unique_ptr<CStageParts> PartsArrayMake(PartsArrayKind kind) {
    switch (kind) {
        case PartsArrayKind::kBase: return std::make_unique<PartsArrayPart>();
        case PartsArrayKind::kSingle: return std::make_unique<PartsArraySingle>();
        case PartsArrayKind::kAlwaysSorted: return std::make_unique<PartsArrayAlwaysSorted>();
        case PartsArrayKind::kForcedTranslucent: return std::make_unique<PartsArrayForcedTranslucent>();
    }
    // Reached just for a value outside the enumerators, since each of the four cases above
    // returns.
    return nullptr;
}

// One mesh and record combination with the nodes and the geometry count it must give.
struct PartsArrayNodeCase {
    const char* what;
    PartsArrayKind kind;
    // One attribute value per material. The part works from their combination, while the
    // single-attribute part also looks at how many parts the mesh has.
    std::vector<uint16_t> materials;
    // The point count of the record, which is also the number of models in the array.
    uint32_t points;
    const char* nodes;
    // Counts the model array as one and adds one for each sort geometry. A translucent mesh with
    // two points gives 1 + 2 = 3, and with no points the count stays 1.
    uint64_t geometries;
};

// The rows differ in one respect at a time where possible. "sort sortlum" repeats once per model,
// so two points give the pair twice. For the single-attribute part the number of mesh parts picks
// the node class: {0x01} gives opaque1-a, while {0x01, 0x01} gives opaque-a. Translucent 0x02
// brings no luminance node on the base part, but 0x20 does on the single one.
const PartsArrayNodeCase kPartsArrayNodeCases[] = {
    {"opaque", PartsArrayKind::kBase, {0x01}, 2, "clip-a opaque-a shadow-a luminance-a", 1},
    {"glare only", PartsArrayKind::kBase, {0x1000}, 1, "clip-a glare-a", 1},
    {"translucent only: a sort geometry per model", PartsArrayKind::kBase, {0x02}, 2, "clip-a sort sortlum sort sortlum", 3},
    {"everything", PartsArrayKind::kBase, {0x10, 0x40, 0x100}, 1,
     "clip-a opaque-a shadow-a luminance-a glare-a sort sortlum", 2},
    {"no points: nodes as the bits say, no sort geometry", PartsArrayKind::kBase, {0x01, 0x02}, 0,
     "clip-a opaque-a shadow-a luminance-a", 1},
    {"forced translucent", PartsArrayKind::kForcedTranslucent, {0x01}, 1,
     "clip-a opaque-a shadow-a luminance-a sort sortlum", 2},
    {"single, one part: one-material nodes and no shadow", PartsArrayKind::kSingle, {0x01}, 1, "clip-a opaque1-a luminance-a", 1},
    {"single, two parts", PartsArrayKind::kSingle, {0x01, 0x01}, 1, "clip-a opaque-a luminance-a", 1},
    {"single, kind-A translucent counts for luminance", PartsArrayKind::kSingle, {0x20}, 1, "clip-a luminance-a sort sortlum", 2},
    {"single, glare one part", PartsArrayKind::kSingle, {0x100}, 1, "clip-a glare1-a", 1},
    {"single, glare two parts", PartsArrayKind::kSingle, {0x100, 0x200}, 1, "clip-a glare-a", 1},
    {"single without points takes the part count from the mesh", PartsArrayKind::kSingle, {0x101}, 0,
     "clip-a opaque1-a luminance-a glare1-a", 1},
    {"always sorted", PartsArrayKind::kAlwaysSorted, {0x01}, 2, "clip-a opaque1-a luminance-a sort sortlum sort sortlum", 3},
};

// Sets the parts up directly from their record, without placing them, so the nodes and geometries
// seen here come from the set-up alone.
TEST(StagePartModelArray, NodesFollowTheMeshAttributeWord) {
    for (const PartsArrayNodeCase& c : kPartsArrayNodeCases) {
        PartsWorld world;
        // The mesh id has to equal the id in the record below, 9 in both, or the part finds no
        // mesh and gets no nodes at all.
        world.AddMesh(9, PartsTestMesh::WithMaterials(c.materials));
        PrglayLayoutSpec s;
        s.records.push_back(PrglayRecordSpec::Of("AutoDoor", 9, c.points));
        CFileStagePgl* layout = world.Layout(s);
        std::unique_ptr<CStageParts> part = PartsArrayMake(c.kind);
        StagePartRecord* record = GetPartRecord(layout->data, 0);
        part->SetupFromRecord(record->id, record);
        EXPECT_EQ(PartsArrayNodes(part.get()), c.nodes) << c.what;
        EXPECT_EQ(part->Geometries().count(), c.geometries) << c.what;
        // The attachments go while the part and the world that supplied its mesh are both still
        // alive. The part is destroyed before the world at the end of the round.
        part->ReleaseAttachments();
    }
}

// The world holds no mesh, so id 9 in the record leads nowhere. Set-up has to get through that and
// leave the part empty, not half built.
TEST(StagePartModelArray, NoMeshLeavesThePartWithoutGeometryOrNodes) {
    PartsWorld world;
    PrglayLayoutSpec s;
    s.records.push_back(PrglayRecordSpec::Of("AutoDoor", 9, 2));
    CFileStagePgl* layout = world.Layout(s);
    PartsArrayPart part;
    StagePartRecord* record = GetPartRecord(layout->data, 0);
    // Called by hand first to see the 0 itself, which SetupFromRecord does not hand back to the
    // test.
    EXPECT_EQ(part.CreateGeometry(record->id, record), 0);
    part.SetupFromRecord(record->id, record);
    EXPECT_EQ(part.GetGeometry(), nullptr);
    EXPECT_EQ(part.GetAttributeWord(), 0u);
    EXPECT_EQ(part.Geometries().count(), 0u);
    EXPECT_EQ(part.Renderers().count(), 0u);
}

// One log for all models, because the geometry builds them without arguments and so cannot pass
// one in. It outlives a test round and has to be cleared before the next.
std::vector<std::string>& PartsArrayModelLog() {
    static std::vector<std::string> log;
    return log;
}

// A model that logs its construction, set-up, glare set-up and destruction with its index.
class PartsArrayLoggingModel : public CStagePartsSimpleDrawModel {
public:
    // The number comes from a counter, since a default constructor is not told its place in the
    // array. It equals the array index as long as s_made was 0 before the array was built.
    PartsArrayLoggingModel() : n_(s_made++) { PartsArrayModelLog().push_back("make " + std::to_string(n_)); }
    ~PartsArrayLoggingModel() override { PartsArrayModelLog().push_back("drop " + std::to_string(n_)); }
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override {
        // The base set-up still runs, so the position of the model is really filled in and the
        // test can check it.
        CStagePartsSimpleDrawModel::Setup(mesh, record, index);
        PartsArrayModelLog().push_back("setup " + std::to_string(index));
    }
    // Logs the number given at construction, where Setup logs the index passed to it. Equal
    // numbers in "setup 1" and "glare 1" thus show that both calls reached the same model.
    void SetupGlare() override { PartsArrayModelLog().push_back("glare " + std::to_string(n_)); }
    // Stands in for the real draw, so a pass over the array leaves its order in the log without
    // needing a visible model.
    void DrawOpaque() override { PartsArrayModelLog().push_back("opaque " + std::to_string(n_)); }
    static int s_made;

private:
    // Kept in the model so that the destructor can still tell which one is going.
    int n_;
};
int PartsArrayLoggingModel::s_made = 0;

// Runs the same three-point record without and with a glare bit. The glare set-up of a model must
// come straight after its own set-up, not in a second loop over the array.
TEST(StagePartModelArray, ModelsAreMadeAndSetUpInOrderAndDroppedInReverse) {
    for (bool glare : {false, true}) {
        // 0x101 is 0x100 | 0x01, so the second round differs from the first by the glare bit
        // alone.
        auto mesh = PartsTestMesh::WithMaterials({uint16_t(glare ? 0x101 : 0x01)});
        PrglayLayoutSpec s;
        s.records.push_back(PrglayRecordSpec::Of("AutoDoor", 1, 3));
        std::vector<uint8_t> image = zelk_test::PrglayFile(s);
        // The image has to be converted before GetPartRecord reads from it. The record pointer
        // goes into this buffer, so the buffer must outlive its use.
        ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
        // Without this reset the second round would count on from the first and log "make 3" where
        // "make 0" is expected.
        PartsArrayLoggingModel::s_made = 0;
        PartsArrayModelLog().clear();
        auto* geometry = new CStagePartsBaseGeometry<PartsArrayLoggingModel>(mesh.get(), GetPartRecord(image.data(), 0));
        EXPECT_EQ(geometry->Count(), 3u);
        // The third model must have taken the third point, not the first one again.
        EXPECT_EQ(geometry->Models()[2].m_position[0], 2.0f);
        geometry->DrawOpaque();
        // Deleted by hand, so that the three drops are in the log before it is compared.
        delete geometry;
        const std::vector<std::string> plain = {"make 0", "make 1", "make 2", "setup 0", "setup 1", "setup 2",
                                                "opaque 0", "opaque 1", "opaque 2", "drop 2", "drop 1", "drop 0"};
        const std::vector<std::string> withGlare = {"make 0", "make 1", "make 2", "setup 0", "glare 0", "setup 1",
                                                    "glare 1", "setup 2", "glare 2", "opaque 0", "opaque 1", "opaque 2",
                                                    "drop 2", "drop 1", "drop 0"};
        EXPECT_EQ(PartsArrayModelLog(), glare ? withGlare : plain);
    }
}

// An array of no models is valid and keeps no mesh, even though one was passed in. The
// one-material passes matter most here: they set a shared material before their models, and with
// no model even that must not be recorded.
TEST(StagePartModelArray, GeometryWithoutPointsDrawsNothing) {
    auto mesh = PartsTestMesh::WithMaterials({0x01});
    PrglayLayoutSpec s;
    s.records.push_back(PrglayRecordSpec::Of("AutoDoor", 1, 0));
    std::vector<uint8_t> image = zelk_test::PrglayFile(s);
    ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
    CStagePartsBaseGeometry<CStagePartsSimpleDrawModel> geometry(mesh.get(), GetPartRecord(image.data(), 0));
    EXPECT_EQ(geometry.Count(), 0u);
    EXPECT_EQ(geometry.Mesh(), nullptr);
    StagePartsSetShadowValues(0, 0);  // the drawing thread's values may be left set by an earlier draw
    PartsDrawRecorder recorder;
    geometry.ClipSetup();
    geometry.DrawOpaque();
    geometry.DrawOpaqueOneMaterial();
    geometry.DrawGlareOneMaterial();
    geometry.DrawLuminanceOneMaterial();
    EXPECT_EQ(recorder.Text(), "");
}

// One material pass with the exact trace it must leave for two models.
struct PartsArrayOneMaterialCase {
    const char* what;
    std::vector<uint16_t> materials;
    // A pointer to a member of the base geometry. It can be called on the model-array geometry,
    // which derives from it, so the table need not name the template.
    void (CStagePartsGeometry::*draw)();
    const char* want;
};

// The record has two points, so "world:0 items:0" comes twice in each row, while the blend,
// colour-write and material steps come at most once and ahead of the first model. Where no
// material qualifies, as with 0x100 alone in the glare pass, those steps are missing and the
// models are drawn all the same.
const PartsArrayOneMaterialCase kPartsArrayOneMaterialCases[] = {
    {"opaque: material once, then each model's first part", {0x11}, &CStagePartsGeometry::DrawOpaqueOneMaterial,
     "blend:0 colorwrite:0 material:0 world:0 items:0 world:0 items:0"},
    {"opaque: models drawn even without an opaque material", {0x02}, &CStagePartsGeometry::DrawOpaqueOneMaterial,
     "world:0 items:0 world:0 items:0"},
    {"glare over an opaque mesh: blend 0", {0x101}, &CStagePartsGeometry::DrawGlareOneMaterial,
     "blend:0 colorwrite:0 material:0 world:0 items:0 world:0 items:0"},
    {"glare without opaque bit: blend 1", {0x1000}, &CStagePartsGeometry::DrawGlareOneMaterial,
     "blend:1 colorwrite:0 material:0 world:0 items:0 world:0 items:0"},
    {"glare whose bit the material lacks", {0x100}, &CStagePartsGeometry::DrawGlareOneMaterial,
     "world:0 items:0 world:0 items:0"},
    {"luminance with bit 0x01", {0x01}, &CStagePartsGeometry::DrawLuminanceOneMaterial,
     "blend:0 colorwrite:0 material:0 world:0 items:0 world:0 items:0"},
    {"luminance with bit 0x10: per-material hook and shadow values set and put back", {0x10},
     &CStagePartsGeometry::DrawLuminanceOneMaterial,
     "blend:0 colorwrite:0 matset:0 shadow:2 world:0 items:0 world:0 items:0 shadow:0"},
};

TEST(StagePartModelArray, OneMaterialPassesSetTheSharedMaterialOnce) {
    for (const PartsArrayOneMaterialCase& c : kPartsArrayOneMaterialCases) {
        auto mesh = PartsTestMesh::WithMaterials(c.materials);
        PrglayLayoutSpec s;
        s.records.push_back(PrglayRecordSpec::Of("Lantern", 1, 2));
        std::vector<uint8_t> image = zelk_test::PrglayFile(s);
        ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
        CStagePartsBaseGeometry<CStagePartsSimpleDrawModel> geometry(mesh.get(), GetPartRecord(image.data(), 0));
        // Runs before the recorder exists. It works out the matrices and the visibility that the
        // draws below rely on.
        geometry.ClipSetup();
        // The trace holds changes of the shadow pair, so a pair left by the previous row would add
        // or hide a "shadow:" entry. Starting at (0, 0) makes each row independent of the one
        // before.
        StagePartsSetShadowValues(0, 0);
        PartsDrawRecorder recorder;
        (geometry.*c.draw)();
        EXPECT_EQ(recorder.Text(), c.want) << c.what;
    }
    StagePartsSetShadowValues(0, 0);
}

// Goes through real placement, so the first-placement rule applies: the geometries stay hidden
// until an update finds the word of the layout set.
TEST(StagePartModelArray, PlacedModelArrayPartStartsHiddenWithItsGeometries) {
    PartsWorld world;
    world.AddMesh(4, PartsTestMesh::WithMaterials({0x01, 0x02}));
    // Swaps the maker for this type, so the test checks the plain template part and not whatever
    // class the type has installed.
    PartsMakerOverride maker(kStagePartAutoDoor, []() -> CStageParts* { return new PartsArrayPart(); });
    PrglayLayoutSpec s;
    s.records.push_back(PrglayRecordSpec::Of("AutoDoor", 4, 2));
    CFileStagePgl* layout = world.Place(s);
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 1u);
    // The name is that of the record type, although the object is a PartsArrayPart.
    EXPECT_STREQ(parts[0]->GetName(), "CStagePartsAutoDoor");
    // One model array and, for the translucent 0x02 material, one sort geometry for each of the
    // two points.
    ASSERT_EQ(parts[0]->Geometries().count(), 3u);
    for (otl::ilist_node<geometry>* n = parts[0]->Geometries().first(); n != nullptr; n = n->next)
        EXPECT_EQ(n->element->m_hidden, 1);
    layout->activeWord = 1;
    world.UpdateAll();
    for (otl::ilist_node<geometry>* n = parts[0]->Geometries().first(); n != nullptr; n = n->next)
        EXPECT_EQ(n->element->m_hidden, 0);
}

// No maker is replaced here, so the casts below check the class that placement itself picks for
// this type.
TEST(StagePartModelArray, MetroMeshRecordsBecomeModelArraysOfTheirMesh) {
    PartsWorld world;
    world.AddMesh(6, PartsTestMesh::WithMaterials({0x01}));
    PrglayLayoutSpec s;
    s.records.push_back(PrglayRecordSpec::Of("MetroMesh", 6, 3));
    CFileStagePgl* layout = world.Place(s);
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 1u);
    auto* metro = dynamic_cast<CStagePartsMetroMesh*>(parts[0]);
    ASSERT_NE(metro, nullptr);
    EXPECT_STREQ(metro->GetName(), "CStagePartsMetroMesh");
    // A cast to the exact template instance: a geometry of the right shape but with another model
    // class would give null and stop the test.
    auto* geometry = dynamic_cast<CStagePartsBaseGeometry<CStagePartsMetroMeshModel>*>(metro->GetGeometry());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->Count(), 3u);
    EXPECT_EQ(geometry->Models()[2].m_position[0], 2.0f);
}

}  // namespace
