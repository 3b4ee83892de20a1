/*
 * Checks how the fighters of a battle come to stand in records: read from a disposition file,
 * built from the state of the street or the arena, or chosen from a pack of such files. Parsed
 * hands a loader its bytes directly; the build tests create the managers whose state the builder
 * reads; the pack tests write an archive and run the file manager. Much of the input is global
 * state, such as the saved position, arena settings and the random seed, so tests set it before
 * they build.
 */
#include "src/action/static_values.h"
#include "src/file/file_enemy_dispose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena.h"
#include "src/entity/entity_registry.h"
#include "src/action/action_dispose_manager.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/name_key.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_enemy_name_tbl.h"
#include "src/file/file_random_encount.h"
#include "src/file/file_stage_flag.h"
#include "src/human.h"
#include "src/human_preload.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "engine/gs/render_context.h"
#include "src/camera/camera_manager.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/arena_state_scope.h"
#include "tests/support/enemy_dispose_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/par_writer.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/stage_flag_writer.h"

namespace {
namespace dispose_test {

using zelk_test::DisposeFileSpec;
using zelk_test::DisposeRecordSpec;

// A loader whose file is given as bytes (no file is read).
struct Parsed : CFileEnemyDispose {
    // Sets the fields a finished load would leave, then calls OnLoaded to run the parser. The
    // bytes belong to data, which is destroyed before the base class, so externalBuffer has to be
    // set to keep the base from treating the buffer as its own. buffer points into data, so a
    // Parsed must not be copied or moved.
    explicit Parsed(std::string bytes, const char* name = "data/enemy_dispose/ene_STID_ST_BAR_0012.bin", int32_t gen = 0)
        : CFileEnemyDispose(name, 2, 1, gen, kFileLoadAlloc, 0), data(std::move(bytes)) {
        result = 1;
        buffer = data.data();
        size = uint32_t(data.size());
        externalBuffer = true;
        OnLoaded(size, 1, 0);
    }
    std::string data;
};

// A model key is two bytes of sum followed by up to 30 bytes of name, without a terminator when
// the name fills them. The 30 bytes are copied into a string first, which ends them, and c_str()
// then cuts the result at the first zero.
std::string ModelOf(const EnemyDisposeRecord* r) { return std::string(reinterpret_cast<const char*>(r->model_key + 2), 30).c_str(); }

DisposeRecordSpec PlayerSpec() {
    DisposeRecordSpec p;
    p.name = "player";
    p.model = "c_cm_player";
    p.entity_id = kDisposePlayerEntityId;
    return p;
}

DisposeRecordSpec EnemySpec() {
    DisposeRecordSpec e;
    e.flags = 0x80000001u;
    e.name = "enemy";
    e.model = "c_em_thug";
    e.item = "bat";
    e.hp = 450;
    e.kind_flags = 0x01020304u;
    e.points = 77;
    e.height = 170;
    // Byte 1 is the voice, 2 the side, 3 the power and 4 the fighter kind, as the checks on parsed
    // records show.
    e.bytes92 = {0, 3, 2, 12, 44, 9};
    e.half98 = 0x1234;
    e.position = {1.5f, -2.0f, 3.25f, 1.0f};
    e.heading = 0xC001;
    e.byte130 = 5;
    e.wave = 2;
    e.init_motion = "eMID_FIGHT";
    e.entity_id = 0x36001234u;
    e.half168 = 0xABCD;
    e.half170 = 0x5678;
    return e;
}

TEST(EnemyDisposeFile, ReadsTheRecordsFromByte28InNativeOrder) {
    DisposeFileSpec s;
    s.records = {PlayerSpec(), EnemySpec()};
    s.ai = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Parsed d(zelk_test::write_enemy_dispose(s));
    ASSERT_EQ(d.count, 2u);
    EXPECT_EQ(d.countLoop, 2u);
    EXPECT_EQ(d.header.version, 12u);
    EXPECT_EQ(d.header.recordSize, 176u);
    EXPECT_EQ(d.header.ai[3], 4);
    EXPECT_EQ(d.stageId, 7);  // "STID_ST_BAR"
    EXPECT_EQ(d.fileNumber, 12u);
    // Records follow the 28-byte header, so record 1 begins at byte 28 + 176 = 204.
    const EnemyDisposeRecord* e = d.GetRecord(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(d.recordTable[1], e);
    EXPECT_EQ(e->flags, 0x80000001u);
    EXPECT_STREQ(e->name, "enemy");
    EXPECT_EQ(ModelOf(e), "c_em_thug");
    uint8_t key[32];
    MakeNameKey(key, "c_em_thug");
    EXPECT_EQ(std::memcmp(e->model_key, key, 32), 0);  // the sum is swapped
    EXPECT_STREQ(e->item_name, "bat");
    EXPECT_EQ(e->hp, 450);
    EXPECT_EQ(e->kind_flags, 0x01020304u);
    EXPECT_EQ(e->points, 77);
    EXPECT_EQ(e->height, 170);
    EXPECT_EQ(e->voice, 3);
    EXPECT_EQ(e->side, 2);
    EXPECT_EQ(e->fighter_kind, 44);
    EXPECT_EQ(e->half98, 0x1234);  // carried as stored
    EXPECT_EQ(e->position[0], 1.5f);
    EXPECT_EQ(e->position[3], 1.0f);
    EXPECT_EQ(e->heading, 0xC001);
    EXPECT_EQ(e->wave, 2);
    EXPECT_STREQ(e->init_motion, "eMID_FIGHT");
    EXPECT_EQ(e->entity_id, 0x36001234u);
    EXPECT_EQ(e->half168, 0xABCD);
    EXPECT_EQ(e->half170, 0x5678);
    EXPECT_EQ(d.GetRecord(2), nullptr);
    EXPECT_EQ(d.GetPlayerRecord(), d.GetRecord(0));
}

TEST(EnemyDisposeFile, CopiesRecordsAtTheStoredStrideAndClipsAStrideLongerThanARecord) {
    // A stride below the full record cuts fields off at the end: 100 bytes hold hp but not the
    // position, whose first float ends at byte 116; 172 bytes also hold the entity id, which ends
    // at byte 168.
    for (uint32_t stride : {100u, 172u, 176u}) {
        DisposeFileSpec s;
        s.record_size = stride;
        s.records = {PlayerSpec(), EnemySpec()};
        Parsed d(zelk_test::write_enemy_dispose(s));
        ASSERT_EQ(d.count, 2u) << stride;
        const EnemyDisposeRecord* e = d.GetRecord(1);
        EXPECT_EQ(e->hp, 450) << stride;
        EXPECT_EQ(e->position[0], stride >= 116 ? 1.5f : 0.0f) << stride;  // a short record leaves the rest zero
        EXPECT_EQ(e->entity_id, stride >= 168 ? 0x36001234u : 0u) << stride;
        EXPECT_EQ(e->flags, 0x80000001u) << stride;
        // The bytes past a short record stay zero: nothing of the next record leaks into them.
        for (uint8_t b : d.GetRecord(0)->pad172) EXPECT_EQ(b, 0) << stride;
    }
    // A file record longer than a fighter's record: only a record's length of it is kept, and the next
    // record is still found at the stored stride.
    DisposeFileSpec s;
    s.record_size = 200;
    s.records = {PlayerSpec(), EnemySpec()};
    std::string bytes = zelk_test::write_enemy_dispose(s);
    // Marks the part of record 0 beyond a full record with 0xEE, so that a copy of too many bytes
    // shows. Record 1 must then be read from byte 28 + 200 = 228.
    for (size_t at = kDisposeHeaderBytes + kDisposeRecordBytes; at < kDisposeHeaderBytes + 200; ++at) bytes[at] = char(0xEE);
    Parsed d(bytes);
    ASSERT_EQ(d.count, 2u);
    const EnemyDisposeRecord* e = d.GetRecord(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->hp, 450);
    EXPECT_EQ(e->position[0], 1.5f);
    EXPECT_EQ(e->entity_id, 0x36001234u);
    EXPECT_EQ(e->flags, 0x80000001u);
    // The bytes past a record's length stay out of it.
    for (uint8_t b : d.GetRecord(0)->pad172) EXPECT_EQ(b, 0);
}

// Each case changes one thing in an otherwise good two-record file: the count, the stride written
// in the header, or the file length. A cut of 0 leaves the length alone.
struct Refusal {
    const char* what;
    int64_t count;
    uint32_t stride;
    size_t cut;
};
// The good file is 28 + 2 * 176 = 380 bytes. Count 3 would need 556 and stride 177 would need 382.
// Two records of 0x80000000 bytes come to 2^32, which is 0 in 32 bits, so the check needs wider
// arithmetic or a division.
const Refusal kRefusals[] = {
    {"count past the end", 3, 176, 0},
    {"stride 0", 2, 0, 0},
    {"huge count", 0x7FFFFFFF, 176, 0},
    {"huge stride", 2, 0x80000000u, 0},
    {"stride that runs past the file", 2, 177, 0},
    {"short header", 2, 176, 20},
};

TEST(EnemyDisposeFile, RefusesRecordsThatDoNotFitTheFile) {
    for (const Refusal& c : kRefusals) {
        DisposeFileSpec s;
        s.records = {PlayerSpec(), EnemySpec()};
        s.count = c.count;
        s.record_size = 176;
        std::string bytes = zelk_test::write_enemy_dispose(s);
        // The stride is patched into the header, big-endian at bytes 12 to 15, after writing.
        // Setting it in the spec would lay the records out at that stride as well.
        bytes[12] = char(c.stride >> 24);
        bytes[13] = char(c.stride >> 16);
        bytes[14] = char(c.stride >> 8);
        bytes[15] = char(c.stride);
        if (c.cut != 0) bytes.resize(c.cut);
        Parsed d(bytes);
        // A bad count or stride drops the whole list; it is not cut down to the records that fit.
        EXPECT_EQ(d.count, 0u) << c.what;
        EXPECT_EQ(d.records, nullptr) << c.what;
        EXPECT_EQ(d.GetFirstEnemyRecord(), nullptr) << c.what;
    }
    DisposeFileSpec none;
    Parsed empty(zelk_test::write_enemy_dispose(none));
    EXPECT_EQ(empty.count, 0u);
    EXPECT_EQ(empty.header.version, 12u);
    // A header one byte short is no header: nothing of it is taken.
    Parsed cut(zelk_test::write_enemy_dispose(none).substr(0, kDisposeHeaderBytes - 1));
    EXPECT_EQ(cut.header.version, 0u);
    EXPECT_EQ(cut.count, 0u);
}

TEST(EnemyDisposeFile, RenamesOneFixedNameAndIgnoresTheFileWhenGenerated) {
    DisposeFileSpec s;
    DisposeRecordSpec renamed = EnemySpec();
    renamed.name = kDisposeRenameFrom;
    s.records = {PlayerSpec(), renamed};
    Parsed d(zelk_test::write_enemy_dispose(s));
    EXPECT_STREQ(d.GetRecord(1)->name, kDisposeRenameTo);
    // The last argument marks the battle as generated: OnLoaded gets the same good bytes and still
    // takes no record from them.
    Parsed generated(zelk_test::write_enemy_dispose(s), "data/enemy_dispose/ene_STID_ST_BAR_0001.bin", 1);
    EXPECT_EQ(generated.count, 0u);
}

struct NameCase {
    const char* path;
    int32_t stageId;
    uint32_t number;
};
const NameCase kNames[] = {
    {"data/enemy_dispose/ene_stid_st_hazuro_0042.bin", 0, 42},
    {"data/enemy_dispose/ene_STID_NOWHERE_0003.bin", -1, 3},
    {"data/enemy_dispose/ene_a.bin", -1, 0},  // too short for the pattern
    {"x.bin", -1, 0},
    {"", -1, 0},
};

TEST(EnemyDisposeFile, ReadsTheStageAndNumberFromTheFileName) {
    for (const NameCase& c : kNames) {
        // Nothing is loaded here, so the constructor alone must take the stage and number from the
        // path. The stage matches in lower case too, and an unknown stage gives -1 while its
        // number 3 is still read.
        CFileEnemyDispose d(c.path, 2, 0, 1, kFileLoadAlloc, 0);
        EXPECT_EQ(d.stageId, c.stageId) << c.path;
        EXPECT_EQ(d.fileNumber, c.number) << c.path;
    }
}

TEST(EnemyDisposeFile, TrainingBoutsTakeTheDiscipleOfTheirFileName) {
    // The file number less 7000 picks the disciple, so 7002 is disciple 2; 7009 ends at 4, not 9.
    // Disciple 2 has 100 + 111 * 2 = 322 hp, which replaces the stored 450. The file must hold
    // exactly two records for this.
    const struct {
        const char* name;
        size_t records;
        int32_t disciple;
    } cases[] = {
        {"data/enemy_dispose/ene_dojo_ikusei_7002.bin", 2, 2},
        {"data/enemy_dispose/ene_dojo_ikusei_7000.bin", 2, 0},
        {"data/enemy_dispose/ene_dojo_ikusei_7009.bin", 2, 4},
        {"data/enemy_dispose/ene_dojo_ikusei_7002.bin", 3, -1},  // three records: nothing changes
    };
    FighterTrainingState& training = GetFighterTrainingState();
    // The training records and the arena block are globals, so both are copied here and written
    // back at the end. The checks in between are EXPECTs, which do not leave the test early.
    const FighterTrainingState saved = training;
    const ArenaTrainedFighter savedBlock = ArenaTrainedBlock;
    ArenaTrainedBlock = {};
    // Each disciple has its own full vitality (what is left of it does not count); attack 0 gives the weakest
    // strength factor (0.5), attack 100 the strongest (1.2).
    for (int32_t d = 0; d < FighterTrainingState::kDisciples; ++d) {
        training.records[d] = {};
        training.records[d].maxHp = uint16_t(100 + 111 * d);
        training.records[d].hp = 1;
        training.records[d].a = d == 4 ? 100 : 0;
    }
    for (const auto& c : cases) {
        DisposeFileSpec s;
        s.records = {PlayerSpec(), EnemySpec(), EnemySpec()};
        s.records.resize(c.records);
        Parsed d(zelk_test::write_enemy_dispose(s), c.name);
        EXPECT_EQ(d.GetRecord(1)->hp, c.disciple >= 0 ? 100 + 111 * c.disciple : 450) << c.name;
        EXPECT_EQ(d.GetRecord(1)->power, c.disciple == 4 ? 14 : c.disciple >= 0 ? 6 : 12) << c.name;  // 12 x 1.2, 12 x 0.5
    }
    training = saved;
    ArenaTrainedBlock = savedBlock;
}

TEST(EnemyDisposeFile, FirstEnemyAccessorsNeedTwoRecords) {
    DisposeFileSpec one;
    one.records = {EnemySpec()};
    Parsed single(zelk_test::write_enemy_dispose(one));
    EXPECT_EQ(single.GetFirstEnemyRecord(), nullptr);
    // With fewer than two records the accessors answer fixed defaults, even though the one record
    // here is an enemy with a height of 170.
    EXPECT_EQ(single.GetFirstEnemyHeight(), 185);
    EXPECT_STREQ(single.GetFirstEnemyModelName(), "c_em_default");
    EXPECT_EQ(single.GetFirstEnemyByte130(), 0);
    DisposeFileSpec two;
    two.records = {PlayerSpec(), EnemySpec()};
    Parsed pair(zelk_test::write_enemy_dispose(two));
    EXPECT_EQ(pair.GetFirstEnemyRecord(), pair.GetRecord(1));
    EXPECT_EQ(pair.GetFirstEnemyHeight(), 170);
    EXPECT_EQ(pair.GetFirstEnemyByte130(), 5);
    // The first enemy is the first record that is not the player's, even at index 0. Its key has
    // no room for a terminator, so the name accessor must supply one before the text can be
    // compared.
    two.records = {EnemySpec(), PlayerSpec()};
    two.records[0].model = "c_em_a_model_name_of_thirty_ch";  // fills all 30 key bytes
    Parsed enemyFirst(zelk_test::write_enemy_dispose(two));
    EXPECT_EQ(enemyFirst.GetFirstEnemyRecord(), enemyFirst.GetRecord(0));
    EXPECT_STREQ(enemyFirst.GetFirstEnemyModelName(), "c_em_a_model_name_of_thirty_ch");
}

TEST(EnemyDisposeFile, PreloadsTheModelsOfEveryNonPlayerRecordOnce) {
    DisposeFileSpec s;
    s.records = {PlayerSpec(), EnemySpec(), EnemySpec()};
    s.records[2].model = "c_em_other";
    Parsed d(zelk_test::write_enemy_dispose(s));
    d.PreloadModels();
    // The second call must add nothing. Of three records the player's model is left out, which
    // leaves two keys in record order.
    d.PreloadModels();
    ASSERT_EQ(d.preload->count, 2u);
    uint8_t key[32];
    MakeNameKey(key, "c_em_other");
    EXPECT_EQ(std::memcmp(d.preload->keys[1], key, 32), 0);
    EXPECT_EQ(d.preloadPending, 0);
}

// Battles built in memory, with the actions they ask.
class EnemyDisposeBuild : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        registry = new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
        ASSERT_NE(dispose, nullptr);
        // Seed 0 makes the random draws repeatable. The saved position, x = 10 and z = 20, is
        // where the player's record is placed and what extra enemies turn towards.
        g_Random15State = 0;
        CMissionStack::s_savedPosition[0] = 10.0f;
        CMissionStack::s_savedPosition[2] = 20.0f;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        delete g_pCullingFOV;
        g_pCullingFOV = nullptr;
        // Tests point this at a table of their own, which no longer exists once the test body has
        // returned; the arena and position globals would likewise reach the next test.
        g_pFileEnemyNameTbl = nullptr;
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        std::memset(CMissionStack::s_savedPosition, 0, sizeof CMissionStack::s_savedPosition);
    }
    CFileEnemyDispose Generated() { return CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0); }
    CActionManager* manager = nullptr;
    IActEntityManager* registry = nullptr;
    CActionDisposeManager* dispose = nullptr;
};

TEST_F(EnemyDisposeBuild, AnEncounterWithNobodyStillHasTwoRecords) {
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    // The list has room for at least one opponent. An unused slot shows as null in recordTable,
    // while GetRecord still returns a zeroed record, so recordTable is the one that tells whether
    // someone stands there.
    ASSERT_EQ(d.count, 2u);
    EXPECT_EQ(d.recordTable[0], d.GetRecord(0));
    EXPECT_EQ(d.GetRecord(0)->entity_id, kDisposePlayerEntityId);
    EXPECT_EQ(d.GetRecord(0)->position[0], 10.0f);
    EXPECT_EQ(d.recordTable[1], nullptr);
    const EnemyDisposeRecord zero = {};
    EXPECT_EQ(std::memcmp(d.GetRecord(1), &zero, sizeof zero), 0);
    EXPECT_EQ(d.header.version, 12u);
    EXPECT_EQ(d.header.ai[3], 2);
    EXPECT_EQ(dispose->reinforceMaxAliveCap, 1u);
}

TEST_F(EnemyDisposeBuild, ExtraEnemiesStandAtSpotsThenAheadOfThemInWaveOne) {
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    auto* wanderers = dynamic_cast<CActionWandererManager*>(CreateAction(kWandererManagerActionId, nullptr));
    ASSERT_NE(encount, nullptr);
    ASSERT_NE(wanderers, nullptr);
    encount->m_enemyCount = 5;
    // The street's area row (area 0, rank 1) gives the battle bytes: file bytes 10-14 are settings bytes
    // 1, 0, 3, 2 and 10.
    zelk_test::RandomEncountSpec table;
    table.stages = {{0, 0, 0, 1, 1, 0}};
    table.areas = {{0, {1, 0, 0, 0, 0}, 1, {41, 40, 7, 42, 44}}};
    const std::string tableBytes = zelk_test::write_random_encount(table);
    CFileRandomEncount tableFile{"random_encount.bin", 2, kFileLoadAlloc, 0};
    ASSERT_TRUE(tableFile.Parse(reinterpret_cast<const uint8_t*>(tableBytes.data()), uint32_t(tableBytes.size())));
    CScenarioManager scenario;
    CScenarioManager* const savedScenario = g_pScenarioManager;
    g_pScenarioManager = &scenario;
    scenario.ready_files[kRandomEncountScenarioFile] = &tableFile;
    CScenarioState::SetFlag(0, 0, true);
    // Puts the globals back even when an ASSERT leaves the test early. It is declared after
    // scenario, so it is destroyed first and the global does not outlive what it points to.
    struct RestoreScenario {
        CScenarioManager* saved;
        ~RestoreScenario() {
            g_pScenarioManager = saved;
            CScenarioState::SetFlag(0, 0, false);
        }
    } restoreScenario{savedScenario};
    // Extra enemies use entries 1 and up; entry 0 describes characters who joined the fight.
    for (uint32_t i = 1; i <= 5; ++i) {
        encount->m_entries[i].fighterKind = uint8_t(30 + i);
        MakeNameKey(encount->m_entries[i].modelKey, "c_em_street");
    }
    encount->m_entries[2].hp = 1234;
    // Of these four only a and b are spots: busy is ruled out by its status and inView by the
    // camera. Five enemies therefore share two spots.
    Wanderer a, b, busy, inView;
    a.SetPositionRaw({0.0f, 0.0f, 0.0f, 0.0f});
    b.SetPositionRaw({5.0f, 0.0f, 5.0f, 0.0f});
    busy.m_statusWord = kWandererBusy;
    inView.SetPositionRaw({100.0f, 0.0f, 0.0f, 0.0f});
    wanderers->m_passers[0] = &a;
    wanderers->m_passers[1] = &busy;
    wanderers->m_passers[2] = &inView;
    wanderers->m_passers[3] = &b;
    wanderers->m_passerCount = 4;
    // A camera at (100, 0, 20) looking along -z sees the passer-by at x = 100 only.
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    // The spots are judged from camera 1 (one of the manager's own cameras).
    CCameraBase* camera = cameras->FindCamera(1);
    ASSERT_NE(camera, nullptr);
    // Without rotation, the translation of a view matrix is the negated eye position, hence -100
    // and -20.
    camera->m_view[12] = -100.0f;
    camera->m_view[14] = -20.0f;
    g_pCullingFOV = new CCullingFOV();
    g_pCullingFOV->SetPerspective(7281, 1.0f, 1000.0f, 16.0f / 9.0f);
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    ASSERT_EQ(d.count, 6u);
    EXPECT_EQ(d.header.ai[0], 40);
    EXPECT_EQ(d.header.ai[1], 41);
    EXPECT_EQ(d.header.ai[2], 42);
    EXPECT_EQ(d.header.ai[3], 7);
    EXPECT_EQ(d.header.ai[10], 44);
    const float spots[2][3] = {{0, 0, 0}, {5, 0, 5}};
    std::set<uint32_t> ids = {d.GetRecord(0)->entity_id};
    for (uint32_t j = 1; j < 6; ++j) {
        const EnemyDisposeRecord* r = d.GetRecord(j);
        // Enemies 1 and 2 take spots 0 and 1 in wave 0. Enemies 3, 4 and 5 reuse spots 0, 1 and 0,
        // half a unit along that passer-by's heading, in wave 1 and without kDisposeBuilt. Spot 1
        // is passer 3 because passers 1 and 2 were ruled out.
        const uint32_t spot = (j - 1) % 2;
        const bool ahead = j > 2;
        EXPECT_EQ(r->wave, ahead ? 1 : 0) << j;
        EXPECT_EQ(r->flags & kDisposeBuilt, ahead ? 0u : kDisposeBuilt) << j;
        EXPECT_NE(r->flags & kDisposeExtraEnemy, 0u) << j;
        const EntityVec4 dir = wanderers->m_passers[spot == 0 ? 0 : 3]->GetHeadingDir0();
        EXPECT_NEAR(r->position[0], spots[spot][0] + (ahead ? 0.5f * dir.x : 0.0f), 1e-5f) << j;
        EXPECT_NEAR(r->position[2], spots[spot][2] + (ahead ? 0.5f * dir.z : 0.0f), 1e-5f) << j;
        EXPECT_EQ(r->side, 2) << j;
        EXPECT_EQ(r->fighter_kind, 30 + j) << j;
        EXPECT_EQ(r->entity_id >> 24, 0x36u) << j;
        EXPECT_TRUE(ids.insert(r->entity_id).second) << j;
        EXPECT_EQ(d.recordTable[j], r) << j;
        EXPECT_STREQ(r->name, kDisposeThugName) << j;  // no name table: the name stays
        // Every extra enemy faces the player's saved place.
        const int32_t toPlayer = vqd::math_atan2_angle16(10.0f - r->position[0], 20.0f - r->position[2]);
        // The difference is cut to 16 signed bits so that headings on both sides of the wrap
        // compare as close: 0xFFFF - 1 gives -2, not 65534.
        EXPECT_NEAR(double(int16_t(r->heading - toPlayer)), 0.0, 2.0) << j;
    }
    // Entry 2 was given its own hp; entry 1 was not and gets 300.
    EXPECT_EQ(d.GetRecord(2)->hp, 1234);
    EXPECT_EQ(d.GetRecord(1)->hp, 300);
    EXPECT_EQ(d.GetRecord(1)->height, 165);  // kind 31 of the fighter-kind table
    // Two stand at the spots from the start, three are left for wave 1, and the cap is all five.
    EXPECT_EQ(dispose->reinforceMaxAlive, 2u);
    EXPECT_EQ(dispose->reinforceTarget, 3u);
    EXPECT_EQ(dispose->reinforceMaxAliveCap, 5u);
}

// Without camera 1 the spots are judged from the current render camera, not from an identity view.
TEST_F(EnemyDisposeBuild, WithoutCameraOneSpotsAreJudgedFromTheRenderCamera) {
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    auto* wanderers = dynamic_cast<CActionWandererManager*>(CreateAction(kWandererManagerActionId, nullptr));
    ASSERT_NE(encount, nullptr);
    ASSERT_NE(wanderers, nullptr);
    encount->m_enemyCount = 1;
    encount->m_entries[1].fighterKind = 31;
    MakeNameKey(encount->m_entries[1].modelKey, "c_em_street");
    // The render camera stands at (100, 0, 20) looking along -z: it sees the first passer-by, not the second,
    // which stands behind an identity view's eye as well as behind this camera.
    Wanderer seen, behind;
    // An identity view would look along -z from the origin and see neither of these, so the first
    // would become the spot. The render camera rules the first out, which makes x = 0, z = 40
    // proof of the camera used.
    seen.SetPositionRaw({100.0f, 0.0f, 0.0f, 0.0f});
    behind.SetPositionRaw({0.0f, 0.0f, 40.0f, 0.0f});
    wanderers->m_passers[0] = &seen;
    wanderers->m_passers[1] = &behind;
    wanderers->m_passerCount = 2;
    auto rc = std::make_unique<vqd::render_context>();
    std::memset(rc->transform.view.m, 0, sizeof rc->transform.view.m);
    for (int i = 0; i < 4; ++i) rc->transform.view.m[i][i] = 1.0f;
    rc->transform.view.m[3][0] = -100.0f;
    rc->transform.view.m[3][2] = -20.0f;
    vqd::render_context* was = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(rc.get());
    g_pCullingFOV = new CCullingFOV();
    g_pCullingFOV->SetPerspective(7281, 1.0f, 1000.0f, 16.0f / 9.0f);
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    // Put back before the checks, since an ASSERT may end the test here and rc is destroyed with
    // it.
    vqd::gs_set_current_render_context(was);
    ASSERT_EQ(d.count, 2u);
    EXPECT_EQ(d.GetRecord(1)->position[0], 0.0f) << "the passer-by the render camera sees is no spot";
    EXPECT_EQ(d.GetRecord(1)->position[2], 40.0f);
}

TEST_F(EnemyDisposeBuild, WithoutAnySpotNoExtraEnemyIsPlaced) {
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    // Three enemies are asked for, but without a wanderer manager there are no passers-by to stand
    // at. The result is the same as for an encounter with nobody.
    encount->m_enemyCount = 3;
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(d.recordTable[1], nullptr);
}

TEST_F(EnemyDisposeBuild, EntityIdsStayUniqueWithTheirKindByte) {
    std::set<uint32_t> ids;
    // In the arena test, records 1, 2 and 3 have ids with low parts 2, 4 and 8. A bit that kept
    // moving that way would reach the kind byte at index 24, so the loop runs well past it.
    for (uint32_t j = 0; j < 100; ++j) {
        const uint32_t id = DisposeEncounterEntityId(j);
        EXPECT_EQ(id >> 24, 0x36u) << j;
        EXPECT_TRUE(ids.insert(id).second) << j;
    }
    EXPECT_EQ(DisposeEncounterEntityId(0), kDisposePlayerEntityId);
    EXPECT_EQ(DisposeEncounterEntityId(1), 0x36000002u);
}

TEST_F(EnemyDisposeBuild, JoinedCharactersAndTheVoiceLimit) {
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    encount->m_entries[0].fighterKind = 42;
    encount->m_entries[0].hp = 777;
    // Joined: an enemy (voice from the character's kind byte), an ally, and five more enemies of distinct
    // voices, the fifth distinct voice replaced by the fallback.
    std::vector<Human> humans(7);
    const uint8_t kinds[7] = {2, 3, 4, 5, 6, 7, 4};
    for (uint32_t i = 0; i < 7; ++i) {
        humans[i].SetIdFromValue(0x12000100u + i);
        humans[i].m_kindByte = kinds[i];
        humans[i].SetPositionRaw({float(i), 0.0f, 0.0f, 0.0f});
        humans[i].SetAngle(0x1000 * int32_t(i));
        // The second human joins as an ally, the others as enemies. A joined enemy takes its kind
        // and hp from entry 0, but id, position and heading come from the human, so record 2 faces
        // 0x1000.
        dispose->AddParticipant(0x12000100u + i, i == 1 ? 1u : 0u);
    }
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    ASSERT_EQ(d.count, 8u);
    const EnemyDisposeRecord* enemy = d.GetRecord(1);
    EXPECT_EQ(enemy->side, 2);
    EXPECT_EQ(enemy->fighter_kind, 42);
    EXPECT_EQ(enemy->hp, 777);
    EXPECT_EQ(enemy->entity_id, 0x12000100u);
    EXPECT_EQ(enemy->position[0], 0.0f);
    EXPECT_EQ(enemy->flags, kDisposeBuilt | kDisposeFromPasserBy);
    const EnemyDisposeRecord* ally = d.GetRecord(2);
    EXPECT_EQ(ally->side, 1);
    EXPECT_EQ(ally->fighter_kind, 1);
    EXPECT_EQ(ally->heading, 0x1000);
    // Voices in order: 2, 1 (the ally keeps the default), 4, 5, then 6 and 7 are past the fourth: fallback 5.
    const uint8_t voices[7] = {2, 1, 4, 5, 5, 5, 4};
    // The last human has kind byte 4, a voice already among the four, so it keeps 4 although the
    // limit was reached before it.
    for (uint32_t j = 1; j <= 7; ++j) EXPECT_EQ(d.GetRecord(j)->voice, voices[j - 1]) << j;
}

TEST_F(EnemyDisposeBuild, ArenaBoutsPlaceTheFightersOnTheRing) {
    uint8_t savedParams[5][4];
    std::memcpy(savedParams, ArenaOpponentParams, sizeof savedParams);
    for (int32_t k = 0; k < 5; ++k) ArenaOpponentParams[k][3] = uint8_t(40 + k);  // the partner's entry
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildArenaBattle(3, 0);
    ASSERT_EQ(d.count, 2u);
    EXPECT_EQ(d.GetRecord(0)->entity_id, kDisposePlayerEntityId);
    EXPECT_EQ(d.GetRecord(0)->heading, 0x40D5);
    EXPECT_EQ(d.GetRecord(1)->entity_id, 0x36000002u);
    EXPECT_EQ(d.GetRecord(1)->heading, 0xBFF6);
    EXPECT_EQ(d.GetRecord(1)->kind_flags & 64u, 64u);
    // For slot 3 the five parameter rows give 40 to 44: rows 0 to 2 go to bytes 0-2 and again to
    // 7-9, row 4 to byte 5, and row 3 to bytes 10 and 11. The 2, 3 and 0 at bytes 3, 4 and 6 are
    // none of the values set above.
    const uint8_t ai[12] = {40, 41, 42, 2, 3, 44, 0, 40, 41, 42, 43, 43};
    EXPECT_EQ(std::memcmp(d.header.ai, ai, 12), 0);
    // The same object is built several times; the counts 2, 4, 2 and 3 show that a build replaces
    // the earlier records.
    d.BuildArenaBattle(9, 1);  // a tag match; a slot outside the table keeps the default chances
    ASSERT_EQ(d.count, 4u);
    EXPECT_EQ(d.GetRecord(1)->side, 3);
    EXPECT_EQ(d.GetRecord(3)->entity_id, 0x36000008u);
    EXPECT_EQ(d.GetRecord(3)->heading, 0xBF93);
    EXPECT_EQ(d.header.ai[0], 10);
    ArenaModeFlag = 1;
    ArenaTournamentKind = 6;
    std::strcpy(ArenaCurrentItemName, "knuckle");
    auto items = std::make_unique<zelk_test::ItemTableTexts>();
    items->Item(31, "item text", "手", "Knuckle");  // the weapon-record name in any case
    d.BuildArenaBattle(0, 0);
    EXPECT_EQ(d.count, 2u);
    EXPECT_STREQ(d.GetRecord(0)->item_name, "knuckle");
    // Without the item action the name display waits for it.
    EXPECT_STREQ(PendingItemWindowRequest.name, "item text");
    EXPECT_NE(g_ItemStateWord & kItemStateRequestPending, 0u);
    EXPECT_EQ(PendingItemWindowRequest.values[0], 0xFFFF);
    // The pending request and its state word are globals, so they are cleared by hand before the
    // next bout.
    PendingItemWindowRequest.Reset();
    g_ItemStateWord = 0;
    EXPECT_EQ(d.GetRecord(1)->kind_flags & 80u, 80u);
    items.reset();
    ArenaTournamentKind = 14;
    d.BuildArenaBattle(1, 0);
    ASSERT_EQ(d.count, 3u);
    EXPECT_EQ(d.GetRecord(0)->position[0], -20.0f);
    EXPECT_EQ(d.GetRecord(2)->side, 3);
    EXPECT_EQ(d.GetRecord(2)->entity_id, 0x36000004u);
    std::memcpy(ArenaOpponentParams, savedParams, sizeof savedParams);
    std::memset(ArenaCurrentItemName, 0, sizeof ArenaCurrentItemName);
}

// A title bout (kinds 13-28) built by the placement manager, as the arena mission asks for each round: the
// opponent keeps the model of its fighter kind unless the arena gave the slot a key, and its name comes from
// list 1 of the enemy name table.
TEST_F(EnemyDisposeBuild, TitleBoutOpponentKeepsItsModelAndTakesAListOneName) {
    zelk_test::ArenaStateScope arena;
    zelk_test::TestFighterSlots slots;
    slots.Manager();
    // List 1: one name; list 2: one name (7-byte entries).
    std::string table("\0\0\0\x02\0\0\0\x01", 8);
    // The eight bytes above are two big-endian counts, all names (2) and those of list 1 (1), with
    // the entries after them. Lengths are passed to each string because the texts hold zero bytes,
    // at which a plain C string would end.
    table += std::string("aaa\0\0\0\0", 7) + std::string("ccc\0\0\0\0", 7);
    CFileEnemyNameTbl names(nullptr, 2, kFileLoadAlloc, 0);
    names.result = 1;
    names.buffer = table.data();
    names.size = uint32_t(table.size());
    names.externalBuffer = true;
    names.OnLoaded(names.size, 1, 0);
    ASSERT_EQ(names.list1Count, 1u);
    g_pFileEnemyNameTbl = &names;
    ArenaModeFlag = 1;
    ArenaTournamentKind = 14;
    ArenaOpponentKinds[0][1] = 100;
    const std::string kindModel = GetFighterKindEntry(100)->modelName;
    // An empty model name for this kind would make the first case below prove nothing.
    ASSERT_FALSE(kindModel.empty());
    dispose->AdoptFile(new CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0));

    struct Case {
        const char* slotModel;  // null: the arena left the slot's key empty
        std::string want;
    };
    const Case kCases[] = {{nullptr, kindModel}, {"c_em_slot_model", "c_em_slot_model"}};
    for (const Case& c : kCases) {
        std::memset(ArenaSlotModelKeys[1], 0, 32);
        if (c.slotModel != nullptr) MakeNameKey(ArenaSlotModelKeys[1], c.slotModel);
        dispose->BuildArenaRecords(1, 0);
        // The build goes through the manager, so the file is fetched from it each round. The
        // fighter kind stays 100 in both cases: a key in the slot replaces the model alone.
        CFileEnemyDispose* d = dispose->GetCurrentFile();
        ASSERT_EQ(d->count, 3u);
        const EnemyDisposeRecord* opponent = d->GetRecord(1);
        EXPECT_EQ(opponent->entity_id, 0x36000002u);
        EXPECT_EQ(opponent->fighter_kind, 100);
        EXPECT_EQ(ModelOf(opponent), c.want) << (c.slotModel ? c.slotModel : "empty slot key");
        EXPECT_STREQ(opponent->name, "aaa");
    }
    std::memset(ArenaSlotModelKeys[1], 0, 32);
    // The buffer is the memory of the local table, so the pointer is taken away before names is
    // destroyed.
    names.buffer = nullptr;
}

TEST_F(EnemyDisposeBuild, NamesComeFromTheEnemyNameTable) {
    // List 1: two names; list 2: one name (7-byte entries).
    std::string table("\0\0\0\x03\0\0\0\x02", 8);
    table += std::string("aaa\0\0\0\0", 7) + std::string("bbb\0\0\0\0", 7) + std::string("ccc\0\0\0\0", 7);
    CFileEnemyNameTbl names(nullptr, 2, kFileLoadAlloc, 0);
    names.result = 1;
    names.buffer = table.data();
    names.size = uint32_t(table.size());
    names.externalBuffer = true;
    names.OnLoaded(names.size, 1, 0);
    ASSERT_EQ(names.list1Count, 2u);
    g_pFileEnemyNameTbl = &names;
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    auto* wanderers = dynamic_cast<CActionWandererManager*>(CreateAction(kWandererManagerActionId, nullptr));
    Wanderer w;
    wanderers->m_passers[0] = &w;
    wanderers->m_passerCount = 1;
    encount->m_enemyCount = 1;
    MakeNameKey(encount->m_entries[1].modelKey, "c_em_metal");
    CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    d.BuildEncounterBattle();
    EXPECT_STREQ(d.GetRecord(1)->name, "ccc");  // no stage: list 2
    // The stage flag table: stage 2 has every stage bit but the top one, stage 3 the top one.
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    // What separates stage 3 from stage 2 here is the top bit, as stage 2 has the 0x200 bit too.
    // With the same model, stage 2 still draws from list 2 and stage 3 does not.
    std::vector<zelk_test::StageFlagSpec> flagRecords(4);
    flagRecords[2].stageBits = 0x7FFFFFFFu;
    flagRecords[3].stageBits = 0x80000200u;
    const std::string flagFile = zelk_test::StageFlagFile(flagRecords);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flagFile.data()), flagFile.size()));
    stage->m_stageId = 2;
    d.BuildEncounterBattle();
    EXPECT_STREQ(d.GetRecord(1)->name, "ccc");  // an ordinary quarter: list 2
    stage->m_stageId = 3;
    d.BuildEncounterBattle();
    EXPECT_STREQ(d.GetRecord(1)->name, kDisposeRichManName);
    MakeNameKey(encount->m_entries[1].modelKey, "c_em_plain");
    // Draws follow from the seed, so it is reset before each build whose draw is checked: 127 % 2
    // = 1 picks "bbb". The model decides as well, since c_em_metal gave the fixed rich-man name on
    // this same stage.
    g_Random15State = 0;  // the next draw is 127: odd, so the second name of list 1
    d.BuildEncounterBattle();
    EXPECT_STREQ(d.GetRecord(1)->name, "bbb");
    // Encounter kind 4 goes before the stage and model rules: stage 3 and c_em_plain are still
    // set, yet the name comes from the foreign list.
    encount->m_kind = 4;
    g_Random15State = 0;
    d.BuildEncounterBattle();
    EXPECT_STREQ(d.GetRecord(1)->name, kDisposeForeignNameTable[127 % kDisposeForeignNames]);
    names.buffer = nullptr;
}

class EnemyDisposePack : public file_test::Loaders {};

TEST_F(EnemyDisposePack, MembersParseTheirFilesAndTheNearestIsSelected) {
    DisposeFileSpec near;
    near.records = {PlayerSpec()};
    near.records[0].position = {1.0f, 0.0f, 1.0f, 0.0f};
    DisposeFileSpec far = near;
    far.records[0].position = {3.0f, 0.0f, 3.0f, 0.0f};
    DisposeFileSpec tie = near;
    // Seen from the origin this ties with near only because height is ignored: both have x * x + z
    // * z = 2, while the height of 5 would add 25.
    tie.records[0].position = {-1.0f, 5.0f, -1.0f, 0.0f};
    const std::vector<zelk_test::ParMember> members = {{"ene_a_0001.bin", zelk_test::write_enemy_dispose(far)},
                                                       {"ene_b_0002.bin", zelk_test::write_enemy_dispose(near)},
                                                       {"ene_c_0003.bin", zelk_test::write_enemy_dispose(tie)}};
    const std::string path = dir.write("dispose.par", zelk_test::write_par(members));
    files->m_stepsPerFrame = 1;  // one finished request per frame: the members load frames after the walk
    CFileArchiveEnemyDispose pack(path.c_str(), 2, 1, 1, kFileLoadAlloc);
    EXPECT_FALSE(pack.IsLoaded());
    // The members are read after the walk, by their paths under the mount name, from the pack itself.
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return pack.memberCount == 3;
    }));
    // All three members are known after the walk, but their own reads are still waiting, so the
    // pack may not report itself loaded yet.
    EXPECT_FALSE(pack.IsLoaded());
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    Pump();
    ASSERT_TRUE(pack.IsLoaded());
    EXPECT_EQ(pack.mountHandle, 0u);  // loaded members need no mount
    ASSERT_EQ(pack.memberCount, 3u);
    EXPECT_EQ(pack.preload, 0);  // generated packs preload nothing
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pack.GetMember(i)->count, 1u) << i;  // members parse though generated
    EXPECT_EQ(pack.GetMember(3), nullptr);
    EXPECT_EQ(pack.GetMember(9), nullptr);
    const float origin[4] = {0, 0, 0, 0};
    pack.SelectMember(origin);
    EXPECT_EQ(pack.current, pack.GetMember(2));  // equal distance: the later member
    const float away[4] = {50000.0f, 0, 0, 0};
    pack.SelectMember(away);
    EXPECT_EQ(pack.current, pack.GetMember(0));  // nothing within 10000: the first
}

// The placement manager takes its disposition from a pack's member; the pack owns the members, so a new pack
// request or an unload drops the member with the pack instead of destroying it twice or keeping it dangling.
TEST_F(EnemyDisposePack, ThePlacementManagerAdoptsAMemberThatThePackKeeps) {
    DisposeFileSpec a;
    a.records = {PlayerSpec(), EnemySpec()};
    a.records[0].position = {1.0f, 0.0f, 1.0f, 0.0f};
    DisposeFileSpec b = a;
    b.records[0].position = {9.0f, 0.0f, 9.0f, 0.0f};
    const std::vector<zelk_test::ParMember> members = {{"ene_a_0001.bin", zelk_test::write_enemy_dispose(a)},
                                                       {"ene_b_0002.bin", zelk_test::write_enemy_dispose(b)}};
    const std::string path = dir.write("dispose.par", zelk_test::write_par(members));
    CActionManager* saved = g_pActionManager;
    // The manager action is created directly here, with no action manager; the block ends its life
    // before the saved global returns.
    g_pActionManager = nullptr;
    {
        CActionDisposeManager dispose(kDisposeManagerActionId, 8, 2, kActionNoParent);
        files->m_stepsPerFrame = 1;  // as above: the members load frames after the walk
        // The pack and its two marks are set by hand to the state of a pack request under way.
        dispose.pack = new CFileArchiveEnemyDispose(path.c_str(), 2, 1, 1, kFileLoadAlloc);
        dispose.isPack = 1;
        dispose.loadRequested = 1;
        EXPECT_FALSE(dispose.IsDispositionReady(0));
        ASSERT_TRUE(zelk_test::eventually([&] {
            files->Update();
            return dispose.pack->memberCount == 2;
        }));
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        Pump();
        // From (8, 8) the squared distance is 2 to the member at (9, 9) and 98 to the one at (1,
        // 1).
        CMissionStack::s_savedPosition[0] = 8.0f;
        CMissionStack::s_savedPosition[2] = 8.0f;
        ASSERT_TRUE(dispose.IsDispositionReady(0));
        EXPECT_EQ(dispose.GetCurrentFile(), dispose.pack->GetMember(1));  // the member nearest the saved place
        EXPECT_EQ(dispose.GetBattleFighterCount(), 2u);
        dispose.PreloadDisposition("other.par", 1);  // the old pack goes, its member with it
        EXPECT_EQ(dispose.GetCurrentFile(), nullptr);
        // With no disposition the manager still returns a record, one in the player's role, so the
        // caller gets no null here.
        EXPECT_EQ(dispose.GetRecord(1)->side, kRolePlayer);  // the default record
        dispose.Unload();
        CMissionStack::s_savedPosition[0] = CMissionStack::s_savedPosition[2] = 0.0f;
    }
    g_pActionManager = saved;
}

// The game names a pack by its file name: the manager builds "data/enemy_dispose/<name>", loads the pack,
// and each member reads its disposition from the pack after the walk. No other copy of the members exists.
TEST_F(EnemyDisposePack, APackNamedToThePlacementManagerGivesItsMembersRecords) {
    DisposeFileSpec a;
    // The members differ in their record counts, 3 and 2, so the fighter count also tells which
    // one was selected.
    a.records = {PlayerSpec(), EnemySpec(), EnemySpec()};
    a.records[0].position = {2.0f, 0.0f, 2.0f, 0.0f};
    DisposeFileSpec b;
    b.records = {PlayerSpec(), EnemySpec()};
    b.records[0].position = {40.0f, 0.0f, 40.0f, 0.0f};
    const std::vector<zelk_test::ParMember> members = {{"ene_a_0001.bin", zelk_test::write_enemy_dispose(a)},
                                                       {"ene_b_0002.bin", zelk_test::write_enemy_dispose(b)}};
    dir.write("data/enemy_dispose/tester_street.par", zelk_test::write_par(members));
    // The manager opens the pack by its data path: run from the folder that holds "data", and go back
    // whatever the test's outcome.
    struct InFolder {
        std::string saved;
        explicit InFolder(const std::string& folder) {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd) != nullptr) saved = cwd;
            entered = chdir(folder.c_str()) == 0;
        }
        // The working folder belongs to the whole process, so the destructor returns to the old
        // one even after a failed ASSERT. It does so only if the change succeeded and the old path
        // is known.
        ~InFolder() {
            if (entered && !saved.empty()) (void)!chdir(saved.c_str());
        }
        bool entered = false;
    } inFolder(dir.path());
    ASSERT_TRUE(inFolder.entered);
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;
    {
        CActionDisposeManager dispose(kDisposeManagerActionId, 8, 2, kActionNoParent);
        files->m_stepsPerFrame = 1;  // one finished request per frame, as in play
        dispose.LoadDisposition("tester_street.par", 1);
        ASSERT_NE(dispose.pack, nullptr);
        // LoadDisposition only starts the work; a member can be selected once the pack and its
        // members are read.
        EXPECT_FALSE(dispose.IsDispositionReady(0));
        Pump();
        // (39, 39) is next to the second member at (40, 40) and far from the first at (2, 2).
        CMissionStack::s_savedPosition[0] = 39.0f;
        CMissionStack::s_savedPosition[2] = 39.0f;
        ASSERT_TRUE(dispose.IsDispositionReady(0));
        ASSERT_EQ(dispose.pack->memberCount, 2u);
        EXPECT_EQ(dispose.pack->GetMember(0)->count, 3u);
        EXPECT_EQ(dispose.pack->GetMember(1)->count, 2u);
        EXPECT_EQ(dispose.GetCurrentFile(), dispose.pack->GetMember(1));  // the member nearest the saved place
        EXPECT_EQ(dispose.GetBattleFighterCount(), 2u);
        dispose.Unload();
        CMissionStack::s_savedPosition[0] = CMissionStack::s_savedPosition[2] = 0.0f;
    }
    g_pActionManager = saved;
}

}  // namespace dispose_test
}  // namespace
