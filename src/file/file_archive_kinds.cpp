/*
 * Turns the members of five kinds of pack into calls on game actions. Each hook runs once per
 * member path: it leaves unless the pack loaded and its bytes are present, picks the member by the
 * ending of its path, and looks its receiver up by action id. Four of the hooks read the member
 * into a temporary block, pass it on and free it before returning. The pre-battle hook instead
 * passes paths to helper functions and leaves the one block it reads with the receiver.
 */
#include "src/file/file_archive_kinds.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_event.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/ptc/ptc_manager.h"

namespace {
namespace archive_kinds {

constexpr int32_t kActionIdPreBtlCamMotion = 154;
constexpr int32_t kActionIdPreloadMotionCam = 158;

// The cast is unchecked, so id has to belong to an action that really is a T. A null from the
// lookup comes back as null.
template <typename T>
T* Receiver(int32_t id) {
    return static_cast<T*>(GetActionById(id));
}

// A member whose path ends in the ending and is longer than it.
bool EndsWith(const char* path, const char* ending, uint32_t length) {
    const size_t n = std::strlen(path);
    // The length test runs first because path + n - length would otherwise point before the
    // string. For "data/05.bcd" and "05.bcd", n is 11 and length 6, so the comparison starts at
    // offset 5. Case matters.
    return n > length && std::memcmp(path + n - length, ending, length) == 0;
}

}  // namespace archive_kinds
}  // namespace

void ArchiveMemberDirectory(char* out, const char* requestedPath) {
    out[0] = '\0';
    if (requestedPath == nullptr) return;
    const size_t n = std::strlen(requestedPath);
    // Under four characters there is no ending to cut off, and a path of kPathChars or more would
    // overrun out. Both leave out empty.
    if (n < 4 || n >= vqd::kPathChars) return;
    // For "data/a.par" n is 10: six characters are copied, the slash goes to index 6 and zeros to
    // 7 through 9, giving "data/a/". The ending itself is not checked, just cut.
    std::memcpy(out, requestedPath, n - 4);
    out[n - 4] = '/';
    std::memset(out + n - 3, 0, 3);
}

// ---- cut-scene resources

CFileArchiveAuthUnknown::CFileArchiveAuthUnknown(const char* path, uint32_t category, const char* mountName,
                                                 uint32_t mode)
    : CFileArchive(path, category, mountName, mode, 0, false, true) {
    // The base constructor has already set requestedPath. When that is null, memberDir stays
    // empty.
    ArchiveMemberDirectory(memberDir, requestedPath);
}

void CFileArchiveAuthUnknown::RegisterMembers(const char* memberPath) {
    using namespace archive_kinds;
    // A null memberPath marks the end of the walk. Nothing is held from one member to the next
    // here, so it needs no work.
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    const bool pib = HasExtension(memberPath, "pib");
    const bool spd = HasExtension(memberPath, "spd");
    const bool ind = HasExtension(memberPath, "ind");
    if (!pib && !spd && !ind) return;
    uint32_t got = 0;
    // The block lives only until the heap_free below, so a receiver must take what it needs during
    // the call.
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_EFFECT, &got);
    if (pib) {
        if (auto* ptc = Receiver<CActionPtcMan>(kActionIdPtcMan)) {
            // The folder is set before the source is added, so that it already applies to this
            // source. The 2 fills the argument for which CFileArchivePtc passes its ownerKind.
            ptc->SetDataDirectory(memberDir);
            ptc->AddSource(data, got, 2);
        }
    } else if (auto* event = Receiver<CActionEvent>(kActionIdEvent)) {
        if (spd) {
            event->SetSpeedTable(data, got);
        } else {
            // Only "ind" can get here, since the other two endings are handled above.
            event->SetIntroTable(data, got);
        }
    }
    vqd::heap_free(data);
}

// ---- boat chase

CFileArchiveMgBc::CFileArchiveMgBc(int32_t number, const char* path, uint32_t category, const char* mountName,
                                   uint32_t mode)
    : CFileArchive(path, category, mountName, mode, 0, false, true) {
    // Number 5 gives "05.bcd" and 123 gives "123.bcd". The longest int32_t, -2147483648, makes 15
    // characters and so just fits the 16 bytes with its terminator.
    std::snprintf(bcdName, sizeof bcdName, "%02d.bcd", number);
    std::snprintf(binName, sizeof binName, "%02d.bin", number);
    // Measured once here because the hook compares both endings with the members of the whole
    // pack.
    bcdLength = static_cast<uint32_t>(std::strlen(bcdName));
    binLength = static_cast<uint32_t>(std::strlen(binName));
}

void CFileArchiveMgBc::RegisterMembers(const char* memberPath) {
    using namespace archive_kinds;
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    // A loader made for number 5 takes "05.bcd" and "05.bin" and passes over "06.bcd", so a pack
    // may hold several courses.
    const bool course = EndsWith(memberPath, bcdName, bcdLength);
    const bool param = !course && EndsWith(memberPath, binName, binLength);
    if (!course && !param) return;
    // The members go to the game action, which parses them whole and keeps nothing of them.
    auto* game = Receiver<CActionMgBcGame>(kActionIdMgBcGame);
    // Tested before the read, so a member is not loaded when there is no game to take it.
    if (game == nullptr) return;
    uint32_t got = 0;
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_STAGE, &got);
    if (course) {
        game->OnCourseFile(data, got);
    } else {
        game->OnParamFile(data, got);
    }
    vqd::heap_free(data);
}

// ---- massage game

CFileArchiveMgMssg::CFileArchiveMgMssg(const char* path, uint32_t category, const char* mountName, uint32_t mode)
    : CFileArchive(path, category, mountName, mode, 0, false, true) {}

void CFileArchiveMgMssg::RegisterMembers(const char* memberPath) {
    if (result != 1 || buffer == nullptr || !HasExtension(memberPath, "msd")) return;
    uint32_t got = 0;
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_STAGE, &got);
    // The manager checks the member's length and keeps its zero table when the member is too short.
    if (auto* manager = archive_kinds::Receiver<CActionMssgMan>(kActionIdMssgMan); manager != nullptr && data != nullptr)
        manager->SetCourseTable(data, got);
    // Reached after each read, also when there was no manager or the read gave null.
    vqd::heap_free(data);
}

// ---- pre-battle cameras

CFileArchivePreBtlCam::CFileArchivePreBtlCam(const char* path, uint32_t category, const char* mountName, uint32_t mode)
    : CFileArchive(path, category, mountName, mode, 0, false, true) {}

void CFileArchivePreBtlCam::RegisterMembers(const char* memberPath) {
    using namespace archive_kinds;
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    // Both lookups may give null. The helpers are called with the result either way; only the
    // direct call on preload below is guarded.
    auto* player = Receiver<CActionPreBtlCamMotion>(kActionIdPreBtlCamMotion);
    auto* preload = Receiver<CActionPreloadMotionCam>(kActionIdPreloadMotionCam);
    if (HasExtension(memberPath, "cmt")) {
        PreBattleCameraTakeCmt(player, memberPath);
        MotionCamPreloadTakeCmt(preload, memberPath);
    } else if (HasExtension(memberPath, "bin")) {
        PreBattleCameraTakeBin(player, memberPath);
        if (preload != nullptr) {
            uint32_t got = 0;
            // No heap_free follows as in the other hooks: the block is left with preload, which is
            // why it is read only when preload exists.
            void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_INSTANCE, &got);
            preload->SetSecondData(data, got);
        }
    }
}

// ---- particles

CFileArchivePtc::CFileArchivePtc(uint8_t owner, const char* path, uint32_t category, const char* mountName,
                                 uint32_t mode)
    : CFileArchive(path, category, mountName, mode, 0, false, true), ownerKind(owner) {
    ArchiveMemberDirectory(memberDir, requestedPath);
}

void CFileArchivePtc::RegisterMembers(const char* memberPath) {
    using namespace archive_kinds;
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    const bool pib = HasExtension(memberPath, "pib");
    // Past this line a member that is not "pib" must be "pcd", which the else branch below relies
    // on.
    if (!pib && !HasExtension(memberPath, "pcd")) return;
    uint32_t got = 0;
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_EFFECT, &got);
    if (auto* ptc = Receiver<CActionPtcMan>(kActionIdPtcMan)) {
        if (pib) {
            ptc->SetDataDirectory(memberDir);
            // The owner kind is fixed when the loader is made and goes with each source of the
            // pack.
            ptc->AddSource(data, got, ownerKind);
        } else {
            ptc->AddPcdData(data, got);
        }
    }
    vqd::heap_free(data);
}
