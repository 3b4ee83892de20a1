/*
 * Runs CAccessoryList::ExportCsv against real files in a temporary working folder and checks what
 * it asks, loads, measures and writes. A test writes accessory XML files, builds the list, whose
 * constructor reads them, and then exports, while a scripted message box answers the question. The
 * outcome is read from three sides: the CSV on disk, the request counts of the reactive-object
 * layer, and the list's own done flag and memoryCost. The XML files must exist before the list is
 * built, and the box answer must be set before ExportCsv runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gs/memory_status.h"
#include "platform/os/message_box.h"
#include "src/file/file_manager.h"
#include "src/itool_src/dispose/accessory_list.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/accessory_xml_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wdr_accessory_csv.h"

namespace {

using zelk_test::RopSpec;
using zelk_test::rop_row;

// The reactive-object layer with a bat and a chair, and the tool's folders in a working folder of the test's own.
class AccessoryExportTest : public robj_test::Layer {
protected:
    // The folders are made after the change of working directory, because their paths are relative
    // and would otherwise land wherever the test binary was started. The rows fix the kind indexes
    // that the tests pass as numbers: the bat is 0 and the chair is 1.
    void SetUp() override {
        Layer::SetUp();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directories("middle_file/scenario/message");
        std::filesystem::create_directories("middle_file/reactive_obj/parameters");
        plat::os::message_box_control().clear();
        plat::os::message_box_control().set_answer(plat::os::kIdOk);
        RopSpec spec;
        spec.rows = {rop_row("BAT", 0), rop_row("CHAIR", 1)};
        spec.models = {robj_test::NamedModel("bat", {0}, 1000), robj_test::NamedModel("chair", {1}, 2000)};
        spec.textures = {{"bat_d", 10}, {"chair_d", 20}};
        Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d"});
    }
    // The message box control and the working directory outlive a test, so both are put back.
    // TearDown runs before `dir` is destroyed, so the process has left the folder by then.
    void TearDown() override {
        plat::os::message_box_control().set_answer(0);
        plat::os::message_box_control().clear();
        std::filesystem::current_path(saved);
        Layer::TearDown();
    }
    // The id doubles as the file stem of the mesh: "chair" gives middle_file/obj/chair.avt, which
    // the export is expected to list as data/obj/chair.gmd. An id that is also a kind name of the
    // layer makes the export load that kind; another id loads nothing.
    void Accessory(const std::string& file, const std::string& id, const std::string& name) {
        zelk_test::AccessoryXml a;
        a.id = id;
        a.name = name;
        a.mesh = "middle_file/obj/" + id + ".avt";
        dir.write("middle_file/reactive_obj/parameters/" + file, zelk_test::WriteAccessoryXml(a));
    }
    std::string Exported() const { return dir.read(CAccessoryList::kExportPath); }
    bool Exists() const { return std::filesystem::exists(CAccessoryList::kExportPath); }
    // Compared before and after a call: an index that has moved means files were requested in
    // between.
    uint16_t Requests() const { return files->WriteIndex(); }

    zelk_test::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(AccessoryExportTest, OkMeasuresEachAccessoryAloneAndWritesOneLfLinePerEntry) {
    Accessory("AC1.xml", "chair", "椅子");
    Accessory("AC2.xml", "ab12c", "five");
    Accessory("AC3.xml", "ABCDEFGHIJKL", "twelve, \"as is\"");
    AcquireReactiveObjectByName("bat");  // something loaded before the measurement
    // Without a count of 1 here, the zero checked after the export would prove nothing.
    ASSERT_EQ(GetReactiveObjectUseCount(0), 1);
    CAccessoryList list(1);
    const uint16_t before = Requests();
    list.ExportCsv();
    EXPECT_NE(Requests(), before) << "the chair's files were requested";
    EXPECT_EQ(GetReactiveObjectUseCount(0), 0) << "the bat was unloaded first";
    EXPECT_EQ(GetArmsParameterFile()->ModelRequests(0), 0) << "and its files released, not only its count";
    EXPECT_EQ(GetReactiveObjectUseCount(1), 0) << "the chair's request was dropped again";
    EXPECT_EQ(GetArmsParameterFile()->ModelRequests(1), 0);
    EXPECT_EQ(Exported(), zelk_test::wdr_accessory_csv({{"chair", 0, "椅子", "data/obj/chair.gmd"},
                                                        {"ab12c", 0, "five", "data/obj/ab12c.gmd"},
                                                        {"ABCDEFGHIJKL", 0, "twelve, \"as is\"", "data/obj/ABCDEFGHIJKL.gmd"}}));
    // Checks the padding without the helper: the five characters of ab12c get three zeros in front
    // to reach eight.
    EXPECT_NE(Exported().find("\"000ab12c\""), std::string::npos);
    EXPECT_EQ(Exported().find('\r'), std::string::npos);
    EXPECT_TRUE(list.ExportDone());
    const auto calls = plat::os::message_box_control().calls();
    // Asserted rather than expected, because calls[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, CAccessoryList::kExportQuestion);
    EXPECT_EQ(calls[0].caption, "");
    EXPECT_EQ(calls[0].type, plat::os::kMbOkCancel);
    // No memory status source is set, so the figures are zero before and after loading and the
    // cost is 0 - 0 = 0. An entry not yet measured would hold -1.
    EXPECT_EQ(list.GetEntryByKind(CAccessoryList::kAnyKind, 0)->memoryCost, 0);

    // Done: a second call neither asks nor writes, even with the file gone.
    std::filesystem::remove(CAccessoryList::kExportPath);
    list.ExportCsv();
    EXPECT_FALSE(Exists());
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u);
}

TEST_F(AccessoryExportTest, CancelSetsTheFlagWithoutMeasuringOrWriting) {
    Accessory("AC1.xml", "chair", "c");
    CAccessoryList list(1);
    plat::os::message_box_control().set_answer(plat::os::kIdCancel);
    const uint16_t before = Requests();
    list.ExportCsv();
    // Cancel counts as done: the flag keeps the second ExportCsv below from asking again, while
    // the cost of -1 shows that the entry was never measured.
    EXPECT_TRUE(list.ExportDone());
    EXPECT_FALSE(Exists());
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(list.GetEntryByKind(CAccessoryList::kAnyKind, 0)->memoryCost, -1);
    list.ExportCsv();
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u) << "no question follows";
    EXPECT_TRUE(CAccessoryList(0).ExportDone()) << "a list made without the ask flag never asks";
}

TEST_F(AccessoryExportTest, AFailedWriteKeepsTheOldFileAndTheRetryMeasuresNothingAgain) {
    Accessory("AC1.xml", "chair", "c");
    // An earlier export has to be there to show that a failed run leaves its content in place.
    dir.write(CAccessoryList::kExportPath, "old list\n");
    // The holding file cannot be made while a folder stands in its place.
    const std::string holding = std::string(CAccessoryList::kExportPath) + ".tmp";
    std::filesystem::create_directories(holding);
    CAccessoryList list(1);
    list.ExportCsv();
    // A failed write does not set the flag, unlike a cancel or a finished write, so the same list
    // can be exported again.
    EXPECT_FALSE(list.ExportDone());
    EXPECT_EQ(Exported(), "old list\n");
    EXPECT_EQ(list.GetEntryByKind(CAccessoryList::kAnyKind, 0)->memoryCost, 0) << "the measurement is kept";

    std::filesystem::remove(holding);
    // Read after the first export, whose loading had already moved the index.
    const uint16_t before = Requests();
    list.ExportCsv();
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 2u) << "asked again";
    EXPECT_EQ(Requests(), before) << "an entry already measured is not loaded again";
    EXPECT_TRUE(list.ExportDone());
    EXPECT_EQ(Exported(), zelk_test::wdr_accessory_csv({{"chair", 0, "c", "data/obj/chair.gmd"}}));
    EXPECT_FALSE(std::filesystem::exists(holding));
}

TEST_F(AccessoryExportTest, AnEmptyListStillAsksAndWritesAnEmptyFile) {
    CAccessoryList list(1);
    list.ExportCsv();
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u);
    // Existence is checked apart from the content, so that a missing file cannot pass for an empty
    // one.
    ASSERT_TRUE(Exists());
    EXPECT_EQ(Exported(), "");
    EXPECT_TRUE(list.ExportDone());
}

// The backend's figures stand in for its accounting: while the chair's model is requested, figure 1 holds 600
// more in use and figure 2 50 more, over a base that is not zero. The second field carries a decoy that is
// not memory in use.
struct ChairMemory {
    std::vector<int32_t> kinds;
    // Idle, the two figures add up to 4000 + 1000 = 5000; with the chair requested they give 4600
    // + 1050 = 5650, so the chair costs 650. The decoy is constant, so subtracting the wrong field
    // would give 0 instead.
    static void Fill(vqd::gs_memory_status* record, int32_t figure, int32_t kind, void* user) {
        static_cast<ChairMemory*>(user)->kinds.push_back(kind);
        // Follows the layer's real request state, so the figures rise when the chair is requested
        // and fall when it is released.
        const bool chair = GetArmsParameterFile() != nullptr && GetArmsParameterFile()->ModelRequests(1) > 0;
        record->field[1] = 77777;
        record->field[2] = figure == 1 ? 4000u + (chair ? 600u : 0u) : 1000u + (chair ? 50u : 0u);
    }
};

TEST_F(AccessoryExportTest, TheCostIsTheMemoryInUseAfterLoadingLessTheFigureBefore) {
    Accessory("AC1.xml", "chair", "c");
    Accessory("AC2.xml", "nokind", "n");  // names no reactive-object kind: nothing loads
    ChairMemory memory;
    vqd::gs_set_memory_status_source(&ChairMemory::Fill, &memory);
    CAccessoryList list(1);
    list.ExportCsv();
    // The source holds a pointer to the local `memory`, so it is taken out before that goes out of
    // scope, and before the idle reading below, which expects zeros.
    vqd::gs_set_memory_status_source(nullptr, nullptr);
    EXPECT_EQ(Exported(), zelk_test::wdr_accessory_csv({{"chair", 650, "c", "data/obj/chair.gmd"},
                                                        {"nokind", 0, "n", "data/obj/nokind.gmd"}}));
    // Both figures before and after each entry, every one asked for kind 2.
    EXPECT_EQ(memory.kinds, std::vector<int32_t>(8, 2));
    vqd::gs_memory_status idle{};
    vqd::gs_get_memory_status(&idle, 2);
    EXPECT_EQ(idle.field[2], 0u) << "without a source the figures are zero again";
}

}  // namespace
