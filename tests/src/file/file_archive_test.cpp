/*
 * Checks the pack loaders on archives written to a scratch folder in both byte orders. A loader
 * gets its file through the file manager, mounts it as a directory of the virtual file system and,
 * when asked, walks the members and passes each path to RegisterMembers, with null as the end
 * mark. The first tests record those calls and follow the lifetime of the mount; the later ones
 * create real actions and check what the derived loaders hand over to them. Loads finish inside
 * Pump, so their results can be checked only after it.
 */
#include "src/file/file_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/facade.h"
#include "engine/system/file_request.h"
#include "src/action/action_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_event.h"
#include "src/file/file_archive_kinds.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "tests/support/boat_chase_course_writer.h"
#include "src/ptc/ptc_manager.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/par_writer.h"

namespace {

using zelk_test::ParMember;

// An archive kind that records the member hook's calls and whether the pack was still mounted.
class Recorder : public CFileArchive {
public:
    using CFileArchive::CFileArchive;
    // A null member closes a walk; it is stored as a mark so that the whole order can be compared
    // as one list. The mount state is sampled inside this call because it can differ once the
    // loader has finished.
    void RegisterMembers(const char* member) override {
        calls.push_back(member != nullptr ? member : "<end>");
        if (member == nullptr) mountedAtEnd = mountHandle != 0;
    }
    std::vector<std::string> calls;
    // Also stays false when no final call came, so it means something only beside a list that ends
    // in the mark.
    bool mountedAtEnd = false;
};

// The parameter is the byte order of the packs: true writes them big-endian.
class ArchiveTest : public file_test::Loaders, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Loaders::SetUp();
        // CreateAction and the member hooks work with the global manager, so it is in place before
        // a test builds a loader.
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        // The actions go first, while the global still points to a live manager, and the base
        // fixture is taken down last.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        Loaders::TearDown();
    }
    // Writes a pack in the byte order under test and returns the path of the file. Slashes in
    // member names make folders.
    std::string Pack(const std::string& name, const std::vector<ParMember>& members) {
        zelk_test::ParOptions options;
        options.big_endian = GetParam();
        return dir.write(name, zelk_test::write_par(members, options));
    }
    CActionManager* manager = nullptr;
};

// In each folder the subfolders are walked before the folder's own files, so a/b/two.bin comes
// ahead of a/one.bin, and top.bin comes last.
TEST_P(ArchiveTest, WalksMembersDepthFirstAndUnmountsAWholePackBeforeTheEnd) {
    const std::string path = Pack("w.par", {{"top.bin", "t"}, {"a/one.bin", "1"}, {"a/b/two.bin", "2"}, {"c/three.bin", "3"}});
    const std::string mount = dir.file("w");
    // Without a mount path the pack is mounted under its own path less the extension, so w.par
    // becomes w. The last two arguments ask for an index-only load and for a walk as soon as the
    // load is done.
    Recorder whole(path.c_str(), 0, nullptr, kFileLoadAlloc, 0, false, true);
    Recorder index(path.c_str(), 0, (mount + "_index").c_str(), kFileLoadAlloc, 0, true, true);
    Pump();
    const std::vector<std::string> want = {mount + "/a/b/two.bin", mount + "/a/one.bin", mount + "/c/three.bin",
                                           mount + "/top.bin", "<end>"};
    EXPECT_EQ(whole.calls, want);
    EXPECT_FALSE(whole.mountedAtEnd);
    EXPECT_EQ(whole.mountHandle, 0u);
    ASSERT_EQ(index.calls.size(), 5u);
    EXPECT_EQ(index.calls[0], mount + "_index/a/b/two.bin");
    EXPECT_TRUE(index.mountedAtEnd);  // an index-only pack stays mounted
    // Its members are read from the open file on demand.
    int32_t size = 0;
    void* member = files->LoadWholeFile((mount + "_index/c/three.bin").c_str(), 0, false, false, nullptr,
                                        kFileSizeNoLimit, &size, true);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(member), size), "3");
    // The loaded buffer belongs to the caller and goes back to the engine heap.
    vqd::heap_free(member);
}

// Both loaders use the same pack under different mount paths and differ only in when RegisterAll
// is called.
TEST_P(ArchiveTest, RegisterAllBeforeTheLoadDefersTheWalkAndAfterItWalksAtOnce) {
    const std::string path = Pack("d.par", {{"m.bin", "m"}});
    Recorder early(path.c_str(), 0, dir.file("early").c_str(), kFileLoadAlloc);
    Recorder late(path.c_str(), 0, dir.file("late").c_str(), kFileLoadAlloc);
    early.RegisterAll();
    EXPECT_TRUE(early.registerMembers);
    EXPECT_TRUE(early.calls.empty());
    Pump();
    // One member and the end mark.
    EXPECT_EQ(early.calls.size(), 2u);
    EXPECT_TRUE(late.calls.empty());
    // Loaded without a walk, the pack stays mounted; the walk started below is what unmounts it.
    EXPECT_NE(late.mountHandle, 0u);
    late.RegisterAll();
    EXPECT_EQ(late.calls.size(), 2u);
    EXPECT_EQ(late.mountHandle, 0u);
}

// Covers a file that does not exist, a file that is no pack, and the same file opened index-only.
// All three still count as loaded, so IsLoaded alone does not tell that there is a mount.
TEST_P(ArchiveTest, AFailedPackIsNeverMountedOrWalked) {
    const std::string notPack = dir.write("bad.par", std::string(100, 'x'));
    Recorder missing(dir.file("none.par").c_str(), 0, nullptr, kFileLoadAlloc, 0, false, true);
    Recorder bad(notPack.c_str(), 0, nullptr, kFileLoadAlloc, 0, false, true);
    Recorder badIndex(notPack.c_str(), 0, dir.file("bi").c_str(), kFileLoadAlloc, 0, true, true);
    Pump();
    for (Recorder* r : {&missing, &bad, &badIndex}) {
        EXPECT_TRUE(r->IsLoaded());
        EXPECT_EQ(r->mountHandle, 0u);
    }
    EXPECT_TRUE(missing.calls.empty());
    EXPECT_TRUE(badIndex.calls.empty());
    EXPECT_EQ(bad.result, 1);  // delivered, but the mount refused it: no walk, no final call
    EXPECT_TRUE(bad.calls.empty());
}

TEST_P(ArchiveTest, HeadAndMotionPacks) {
    const std::string path = Pack("h.par", {{"x.bin", "xx"}, {"sub/y.bin", "y"}});
    const std::string mount = dir.file("head");
    {
        // The enclosing block ends the loader's life before the second lookup, which must no
        // longer find the path.
        CFileArchiveHead head(path.c_str(), 2, mount.c_str(), kFileLoadAlloc);
        Pump();
        EXPECT_NE(head.mountHandle, 0u);
        EXPECT_NE(head.fileHandle, 0u);
        EXPECT_NE(vqd::vfs_archive_of((mount + "/x.bin").c_str()), 0u);
    }
    EXPECT_EQ(vqd::vfs_archive_of((mount + "/x.bin").c_str()), 0u);  // unmounted with the loader
    CFileArchiveMotion motion(path.c_str(), 2, dir.file("motion").c_str(), kFileLoadAlloc, 0, false, 0, nullptr, 0);
    ArchiveMemberEntry entry{};
    // Before the file has arrived there is nothing to iterate over, and the answer is false.
    EXPECT_FALSE(motion.NextEntry(&entry));
    Pump();
    std::vector<std::string> seen;
    while (motion.NextEntry(&entry)) seen.push_back(std::to_string(entry.kindFlag) + entry.name);
    // Kind 0 is a folder and 1 a file. Only the top level is listed: sub appears, but not the
    // y.bin inside it.
    EXPECT_EQ(seen, (std::vector<std::string>{"0sub", "1x.bin"}));
}

// A folder cycle would keep a plain recursive walk going without end. This walk has to stop by
// itself and still make its final call.
TEST_P(ArchiveTest, AFolderListedUnderItselfEndsTheWalk) {
    zelk_test::ParLayout layout;
    zelk_test::ParOptions options;
    options.big_endian = GetParam();
    std::string bytes = zelk_test::write_par({{"a/f.bin", "f"}, {"g.bin", "g"}}, options, &layout);
    // Folder 1 ("a") lists folder 0 (the root) as its child.
    zelk_test::par_set_word(bytes, layout.folder_offset + 32 + 0, 1, options.big_endian);
    // Folder records are 32 bytes, so folder 1 starts at +32. Its first word is the number of
    // children and the second the index of the first child, which gives root, a, root and so on.
    zelk_test::par_set_word(bytes, layout.folder_offset + 32 + 4, 0, options.big_endian);
    const std::string path = dir.write("loop.par", bytes);
    Recorder r(path.c_str(), 0, nullptr, kFileLoadAlloc, 0, false, true);
    Pump();
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.back(), "<end>");
    // The exact number of repeats is left open; 16 is merely well above the three calls an intact
    // pack would give.
    EXPECT_LT(r.calls.size(), 16u);
}

// The receivers are created before the loaders because the hooks need them during Pump; a member
// without a receiver is skipped.
TEST_P(ArchiveTest, MemberHooksHandOverToTheirReceivers) {
    auto* ptc = static_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    auto* event = static_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
    auto* mssg = static_cast<CActionMssgMan*>(CreateAction(kActionIdMssgMan, nullptr));
    auto* boat = static_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    auto* player = static_cast<CActionPreBtlCamMotion*>(CreateAction(154, nullptr));
    auto* preload = static_cast<CActionPreloadMotionCam*>(CreateAction(158, nullptr));
    ASSERT_TRUE(ptc && event && mssg && boat && player && preload);

    // Builds a member with a 32-byte header, the count big-endian at byte 16, and then the floats.
    // Count and words are separate so that a header can claim more than follows. Only the highest
    // and lowest byte of the count are written, which is enough up to 255.
    auto table = [](uint32_t count, uint32_t words) {
        std::string s(32, '\0');
        s[16] = static_cast<char>(count >> 24);
        s[19] = static_cast<char>(count);
        // Big-endian floats 1, 2, ...
        for (uint32_t i = 0; i < words; ++i) {
            const float f = float(i + 1);
            uint32_t w;
            // Takes the bit pattern, so the shifts below give big-endian bytes on any host: 1.0f
            // becomes 3F 80 00 00.
            std::memcpy(&w, &f, 4);
            s += std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
        }
        return s;
    };
    std::string records(kMssgMemberBytes, '\0');
    // The records begin after 16 header bytes, so byte 19 is the low byte of their first word,
    // which then reads 9.
    records[16 + 3] = 9;  // the first word, big-endian

    const std::string auth = Pack("AUTH.par", {{"e.spd", table(2, 2)}, {"e.ind", table(50, 2)}, {"p.pib", "pib"}, {"x.txt", "-"}});
    // The loader for this pack is built for course 7, so r07.bin is its parameter member and
    // r08.bin is not.
    const std::string bc = Pack("bc.par", {{"c07.bcd", "c"}, {"x107.bcd", "c"}, {"07.bcd", "c"}, {"r07.bin", zelk_test::WriteBoatChaseParams({zelk_test::BoatChaseParamSpec{}})}, {"r08.bin", "r"}});
    const std::string mg = Pack("mg.par", {{"short.msd", std::string(100, 'x')}, {"ok.msd", records}});
    const std::string cam = Pack("cam.par", {{"k.cmt", "cmt"}, {"k.bin", "bin data"}});
    // The particle pack lies in a pack mounted under a lower-case path, so that the caller's path occurs in
    // the loader's (the folder of its textures is built from it).
    zelk_test::ParOptions options;
    options.big_endian = GetParam();
    // A pack inside a pack: the outer one is mounted from memory, and the particle loader then
    // opens fx/name.par through that mount.
    std::string outer = zelk_test::write_par(
        {{"fx/name.par", zelk_test::write_par({{"q.pib", "pib"}, {"q.pcd", "pcd"}}, options)}}, options);
    ASSERT_NE(MountInMemory("data/archive_test", outer), 0u);
    CFileArchiveAuthUnknown a(auth.c_str(), 9, dir.file("auth").c_str(), kFileLoadAlloc);
    CFileArchiveMgBc b(7, bc.c_str(), 4, dir.file("bc").c_str(), kFileLoadAlloc);
    CFileArchiveMgMssg m(mg.c_str(), 4, dir.file("mg").c_str(), kFileLoadAlloc);
    CFileArchivePreBtlCam c(cam.c_str(), 2, dir.file("cam").c_str(), kFileLoadAlloc);
    CFileArchivePtc p(5, "data/archive_test/fx/name.par", 9, "data/archive_test_fx", kFileLoadAlloc);
    Pump();

    // e.spd claims two values and holds two, so both arrive, 1 and 2.
    EXPECT_EQ(event->speedCount, 2u);
    ASSERT_NE(event->speedTable, nullptr);
    EXPECT_EQ(event->speedTable[1], 2.0f);
    EXPECT_EQ(event->introCount, 0u);  // claims 50 words and holds 2: taken as nothing
    // The parameter member of the pack's course number reaches the game action, the other one does not.
    EXPECT_EQ(boat->GetParams().Int(0), zelk_test::BoatChaseParamSpec{}.playerHp);
    EXPECT_EQ(mssg->m_tableTakes, 1);        // the short member is not handed over
    EXPECT_EQ(mssg->m_courseTable[0].v[0], 9);
    EXPECT_STREQ(player->m_cameraPath, (dir.file("cam") + "/k.cmt").c_str());
    EXPECT_STREQ(player->m_paramPath, (dir.file("cam") + "/k.bin").c_str());
    EXPECT_EQ(preload->m_cmtTakes, 1);
    ASSERT_NE(preload->m_secondData, nullptr);
    EXPECT_EQ(std::memcmp(preload->m_secondData, "bin data", 8), 0);
    // The packs hold two .pib members, p.pib and q.pib, and one .pcd.
    EXPECT_EQ(ptc->m_sourcesAdded, 2);
    EXPECT_EQ(ptc->m_pcdAdded, 1);
    // 5 is the first constructor argument of p.
    EXPECT_EQ(ptc->m_lastOwnerKind, 5);
    EXPECT_STREQ(ptc->m_dataDirectory, "data/archive_test/fx/name/");
    // The member directory is the pack's path with the extension replaced by a slash.
    EXPECT_STREQ(p.memberDir, "data/archive_test/fx/name/");
    EXPECT_EQ(a.memberDir[0], '\0');  // the caller's path holds upper-case letters: it is not found again
}

// The boat-chase pack hands over every member whose path ends in the course's "NN.bcd", whatever comes
// before that ending; other endings stay in the pack.
TEST_P(ArchiveTest, TheBoatChasePackTakesCourseMembersByTheirEnding) {
    auto* boat = static_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    ASSERT_NE(boat, nullptr);
    // The courses end up in the block manager, which is asserted below, so the game is begun here
    // and not just created.
    boat->Begin();  // the game's own managers; its own pack is not on disk
    Pump();
    ASSERT_NE(boat->GetBlockMan(), nullptr);
    struct Case {
        const char* member;
        bool taken;
    };
    // The loader is built for course 7, written with two digits, so 7.bcd does not match. In
    // 07.bin.bcd the number and the extension are both right, but they do not stand together at
    // the end.
    const Case cases[] = {
        {"07.bcd", true},   {"c07.bcd", true},  {"x107.bcd", true},   {"sub/07.bcd", true},
        {"7.bcd", false},   {"08.bcd", false},  {"07.bcd.old", false}, {"07.bin.bcd", false},
    };
    // Each pack carries a different obstacle count, so the count held shows which pack was taken
    // last. The first four cases give 1 to 4; 7.bcd then brings 5, is left alone, and the count
    // stays 4 to the end.
    int32_t obstacles = 1, held = boat->GetBlockMan()->GetCount();
    for (const Case& c : cases) {
        const std::string name = "bc" + std::to_string(obstacles) + ".par";
        const std::string pack = Pack(name, {{c.member, zelk_test::WriteBoatChaseCourse({{}}, obstacles)}});
        CFileArchiveMgBc loader(7, pack.c_str(), 4, dir.file(name + "_m").c_str(), kFileLoadAlloc);
        Pump();
        if (c.taken) held = obstacles;
        EXPECT_EQ(boat->GetBlockMan()->GetCount(), held) << c.member;
        ++obstacles;
    }
}

// No action is created here, so both hooks meet members they would take but have nobody to give
// them to. The loads must still finish.
TEST_P(ArchiveTest, HooksWithoutReceiversSkipTheirMembers) {
    const std::string bc = Pack("bc.par", {{"c07.bcd", "c"}});
    const std::string mg = Pack("mg.par", {{"ok.msd", std::string(kMssgMemberBytes, '\0')}});
    CFileArchiveMgBc b(7, bc.c_str(), 4, dir.file("bc").c_str(), kFileLoadAlloc);
    CFileArchiveMgMssg m(mg.c_str(), 4, dir.file("mg").c_str(), kFileLoadAlloc);
    Pump();
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_TRUE(m.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ArchiveTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "LittleEndian"; });

}  // namespace
