/*
 * Keeps the club visit's motion list and decides which motion an actor really plays when one is
 * asked for by name. Build fills the table with names, ids and look values, and Resolve uses it to
 * swap a start motion for its loop and to keep the hostess in her A or B sitting pose. That pose
 * lives in the caller's flags, not in the table, so the same flags have to be passed to Resolve
 * and ExpectedId. CabaretSettleActors then tells when the actors have been in their expected
 * motions long enough.
 */
#include "src/minigame/01Cabaret/club_motion_table.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

// Each pair is a start motion and the loop that follows it, as indices into the name list: 86 ends
// in _st and 87 in _lp. The matching end motions are not listed, so Resolve does not chain into
// them.
const int16_t kCabaretStartLoopPairs[15][2] = {
    {86, 87}, {89, 90}, {92, 93}, {95, 96}, {98, 99}, {101, 102}, {124, 125}, {127, 128},
    {130, 131}, {133, 134}, {136, 137}, {139, 140}, {142, 143}, {145, 146}, {29, 30}};
// The same hostess motion in pose A, then in pose B. Resolve picks the column by the posture flag,
// so the order within a pair matters.
const int16_t kCabaretPosturePairs[10][2] = {{38, 39}, {40, 41}, {42, 43}, {44, 45}, {46, 47},
                                             {48, 49}, {50, 51}, {52, 53}, {54, 55}, {56, 57}};

namespace {

// The motions by index, as the motion property data names them.
constexpr const char* kClubMotionNames[kCabaretMotions] = {
    "P_stand_tlk_kamae", "P_sitsofaR_tlk_kamae", "P_sitsofaR_tlk_yes", "P_sitsofaR_tlk_no", "P_sitsofaR_tlk_smile",
    "P_sitsofaR_tlk_angry", "P_sitsofaR_tlk_standup", "P_sitsofaF_tlk_kamae", "P_sitsofaR_tlk_surp",
    "P_sitsofaR_tlk_quest", "P_sitsofaR_tlk_comment", "P_sitsofaR_tlk_think", "P_sitsofaR_tlk_ase",
    "P_sitsofaL_tlk_kamae", "P_sitsofaL_tlk_no", "P_sitsofaL_tlk_smile", "P_sitsofaL_tlk_yes",
    "F_cab_stand_tlk_kamae", "F_cab_stand_tlk_byeA", "F_cab_stand_tlk_byeB", "F_cab_stand_tlk_ojigi_01",
    "F_cab_stand_tlk_ojigi_02", "F_cab_sitsofa_tlk_refuse", "F_cab_sitsofa_tlk_he_kamae", "F_cab_sitsofa_tlk_he_yes",
    "F_cab_sitsofa_tlk_he_no", "F_cab_sitsofa_tlk_he_smile", "F_cab_sitsofa_tlk_he_happy",
    "F_cab_sitsofa_tlk_he_surp", "F_cab_sitsofa_tlk_he_meishi_st", "F_cab_sitsofa_tlk_he_meishi_lp",
    "F_cab_sitsofa_tlk_he_meishi_ed", "F_cab_sitsofa_tlk_he_sake", "F_cab_sitsofa_tlk_he_suiteki",
    "M_shp_stand_tlk_kamae", "M_shp_stand_tlk_ojigi", "M_stand_tlk_haizara", "MvM_shp_walk_obon",
    "F_cab_sitsofa_tlk_kamaeA", "F_cab_sitsofa_tlk_kamaeB", "F_cab_sitsofa_talk_smileA", "F_cab_sitsofa_tlk_smileB",
    "F_cab_sitsofa_tlk_yes", "F_cab_sitsofa_tlk_yesB", "F_cab_sitsofa_tlk_noA", "F_cab_sitsofa_tlk_noB",
    "F_cab_sitsofa_tlk_tereruA", "F_cab_sitsofa_tlk_tereruB", "F_cab_sitsofa_tlk_akubi", "F_cab_sitsofa_tlk_akubiB",
    "F_cab_sitsofa_tlk_angry", "F_cab_sitsofa_tlk_angryB", "F_cab_sitsofa_tlk_cry", "F_cab_sitsofa_tlk_cryB",
    "F_cab_sitsofa_tlk_happy", "F_cab_sitsofa_tlk_happyB", "F_cab_sitsofa_tlk_suprise", "F_cab_sitsofa_tlk_supriseB",
    "F_cab_sitsofa_tlk_appealA", "F_cab_sitsofa_tlk_betaA", "F_cab_sitsofa_tlk_onedariA",
    "F_cab_sitsofa_tlk_rouginA", "F_cab_sitsofa_tlk_thinkA", "F_cab_sitsofa_tlk_gakkariA",
    "F_cab_sitsofa_tlk_commentA", "F_cab_sitsofa_tlk_ojigiA", "F_cab_sitsofa_tlk_kamaeAtoB",
    "F_cab_sitsofa_tlk_kamaeBtoA", "F_cab_sitsofa_tlk_sync_kanpaiA", "P_sitsofa_tlk_sync_kanpaiA",
    "F_cab_sitsofa_tlk_sync_kanpaiB", "P_sitsofa_tlk_sync_kanpaiB", "F_cab_sitsofa_sync_order",
    "M_shp_sitgrd_sync_order", "F_cab_sitsofa_tlk_sync_tabako", "P_sitsofa_tlk_sync_tabako",
    "F_cab_stand_tlk_shoukai", "M_stand_tlk_shoukai", "F_cab_sitsofa_sync_kanpai", "P_sitsofa_sync_kanpai",
    "F_cab_sitsofa_sync_he_kanpai", "F_cab_sitsofa_tlk_drink", "F_cab_sitsofa_tlk_address",
    "F_cab_sitsofa_tlk_make_sake", "F_cab_sitsofa_tlk_tabako", "P_sitsofaR_tlk_drink", "F_cab_stand_sync_byeC_st",
    "F_cab_stand_sync_byeC_lp", "F_cab_stand_sync_byeC_ed", "P_stand_sync_byeC_st", "P_stand_sync_byeC_lp",
    "P_stand_sync_byeC_ed", "F_cab_stand_sync_dakiA_st", "F_cab_stand_sync_dakiA_lp", "F_cab_stand_sync_dakiA_ed",
    "P_stand_sync_dakiA_st", "P_stand_sync_dakiA_lp", "P_stand_sync_dakiA_ed", "M_shp_stand_sync_mimiuchi_st",
    "M_shp_stand_sync_mimiuchi_lp", "M_shp_stand_sync_mimiuchi_ed", "P_stand_sync_mimiuchi_st",
    "P_stand_sync_mimiuchi_lp", "P_stand_sync_mimiuchi_ed", "F_cab_sitsofa_sp1_sync_yop", "P_sitsofaR_tlk_kamae",
    "F_cab_sitsofa_sp2_sync_hiza", "P_sitsofa_sp2_sync_hiza", "F_cab_sitsofa_sp3_sync_uwame",
    "P_sitsofa_sp3_sync_uwame", "F_cab_sitsofa_sp4_sync_kuchi", "P_sitsofa_sp4_sync_kuchi",
    "F_cab_sitsofa_sp5_sync_laugh", "P_sitsofa_sp5_sync_laugh", "F_cab_sitsofa_sp6_sync_kami",
    "P_sitsofa_sp6_sync_kami", "F_cab_sitsofa_sp7_sync_cry", "P_sitsofa_sp7_sync_cry", "F_cab_sitsofa_sp8_sync_crap",
    "P_sitsofa_sp8_sync_crap", "F_cab_sitsofa_sp9_sync_eat", "P_sitsofa_sp9_sync_eat",
    "F_cab_sitsofa_sp10_sync_head", "P_sitsofa_sp10_sync_head", "F_cab_stand_sp11_sync_mimi_st",
    "F_cab_stand_sp11_sync_mimi_lp", "F_cab_stand_sp11_sync_mimi_ed", "P_stand_sp11_sync_mimi_st",
    "P_stand_sp11_sync_mimi_lp", "P_stand_sp11_sync_mimi_ed", "F_cab_stand_sp12_sync_mune_st",
    "F_cab_stand_sp12_sync_mune_lp", "F_cab_stand_sp12_sync_mune_ed", "P_stand_sp12_sync_mune_st",
    "P_stand_sp12_sync_mune_lp", "P_stand_sp12_sync_mune_ed", "F_cab_stand_sp13_sync_yubi_st",
    "F_cab_stand_sp14_sync_yubi_lp", "F_cab_stand_sp15_sync_yubi_ed", "P_stand_sp13_sync_yubi_st",
    "P_stand_sp14_sync_yubi_lp", "P_stand_sp15_sync_yubi_ed", "F_cab_stand_sp14_sync_hoho_st",
    "F_cab_stand_sp15_sync_hoho_lp", "F_cab_stand_sp16_sync_hoho_ed", "P_stand_sp14_sync_hoho_st",
    "P_stand_sp15_sync_hoho_lp", "P_stand_sp16_sync_hoho_ed", "F_cab_sitsofa_hot_muneA", "F_cab_sitsofa_hot_muneB",
    "F_cab_sitsofa_hot_momoA", "F_cab_sitsofa_hot_momoB", "F_cab_sitsofa_hot_tereA", "F_cab_sitsofa_hot_tereB",
    "F_cab_sitsofa_hot_angryA", "F_cab_sitsofa_hot_angryB",
};

// The name range searched for posture handling. It has to include the two transitions, 66 from A
// to B and 67 from B to A, because asking for one of them is what changes the posture flag.
constexpr int32_t kPostureFirst = 38, kPostureLast = 67, kPostureToB = 66, kPostureToA = 67;

struct FixedMotionId {
    int16_t index;
    uint16_t id;
};
// Ids that replace whatever the resolver returned. Indices 1 and 105 hold the same motion name and
// so share 3658; a search by id over the whole table finds 1 first.
constexpr FixedMotionId kFixedMotionIds[] = {
    {0, 2180},   {1, 3658},   {105, 3658}, {38, 3111},  {39, 3536},  {66, 3589},  {67, 3590},
    {148, 4331}, {149, 4332}, {150, 4329}, {151, 4330}, {152, 4333}, {153, 4334}, {154, 4327}, {155, 4328}};

struct FixedLook {
    int16_t index;
    int8_t eye[2];
    int8_t head[2];
};
constexpr FixedLook kFixedLooks[] = {{23, {-40, -25}, {-7, 0}}, {1, {0, 0}, {-11, 0}}, {38, {0, 0}, {13, 0}},
                                     {39, {0, 0}, {13, 0}},     {42, {0, 0}, {-5, 5}},  {43, {0, 0}, {-5, 5}},
                                     {70, {0, 0}, {12, 0}}};

}  // namespace

// Reads the constant list rather than the built table, so it works before Build and after Free,
// and the pointer stays valid.
const char* CabaretMotionName(int32_t index) {
    return index >= 0 && index < kCabaretMotions ? kClubMotionNames[index] : nullptr;
}

void CabaretMotionTable::Build(IdResolver resolve) {
    // A repeated Build drops the old table first, which also ends the life of name pointers that
    // Resolve handed out from it.
    Free();
    // The table is kept in the temporary category for the length of the visit.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail;
    entries_ = new (std::nothrow) CabaretMotionEntry[kCabaretMotions];
    if (pushed) vqd::heap_pop_category();
    // Without a table the lookups still answer: Entry gives nullptr, the searches give -1 and
    // Resolve returns the name it was passed.
    if (entries_ == nullptr) return;
    for (int32_t i = 0; i < kCabaretMotions; ++i) {
        CabaretMotionEntry& e = entries_[i];
        std::strncpy(e.name, kClubMotionNames[i], sizeof e.name - 1);
        const int32_t id = resolve != nullptr && e.name[0] != '\0' ? resolve(e.name) : 0;
        e.id = uint16_t(id > 0 && id < 0x8000 ? id : 0x8000 + i);
    }
    // This has to follow the loop above, which would otherwise overwrite the fixed ids.
    for (const FixedMotionId& f : kFixedMotionIds) entries_[f.index].id = f.id;
    for (const FixedLook& l : kFixedLooks) {
        std::memcpy(entries_[l.index].eye, l.eye, 2);
        std::memcpy(entries_[l.index].head, l.head, 2);
    }
}

void CabaretMotionTable::Free() {
    delete[] entries_;
    entries_ = nullptr;
}

const CabaretMotionEntry* CabaretMotionTable::Entry(int32_t index) const {
    return entries_ != nullptr && index >= 0 && index < kCabaretMotions ? &entries_[index] : nullptr;
}

// Searches first to last inclusive, with last cut to the table's end. first is not checked and
// must not be negative.
int32_t CabaretMotionTable::FindName(const char* name, int32_t first, int32_t last) const {
    if (entries_ == nullptr || name == nullptr) return -1;
    for (int32_t i = first; i <= last && i < kCabaretMotions; ++i)
        if (std::strcmp(entries_[i].name, name) == 0) return i;
    return -1;
}

int32_t CabaretMotionTable::FindId(int32_t id, int32_t first, int32_t last) const {
    if (entries_ == nullptr) return -1;
    for (int32_t i = first; i <= last && i < kCabaretMotions; ++i)
        if (entries_[i].id == id) return i;
    return -1;
}

// Returns either the caller's own name pointer or one into the table, which is valid until the
// next Build or Free. flags is read and, on a posture transition, changed for later calls.
const char* CabaretMotionTable::Resolve(int32_t actorMotionId, const char* name, bool isHostess, int32_t scene,
                                        int32_t club, uint32_t& flags) const {
    if (entries_ == nullptr || name == nullptr) return name;
    // This goes by the motion the actor is in now, not by the name asked for, and applies to every
    // actor: while a start motion is current, any request yields its loop.
    for (const auto& pair : kCabaretStartLoopPairs)
        if (actorMotionId == Id(pair[0])) {
            const int32_t loop = FindId(Id(pair[1]));
            if (loop >= 0) return entries_[loop].name;
        }
    if (!isHostess) return name;
    int32_t index = FindName(name, kPostureFirst, kPostureLast);
    if (index < 0) return name;
    // In the gaze scene of club 2 the hostess sits in her B pose from the start, which the settle test
    // expects too: hand it out as it is rather than through the posture pairs.
    if (scene == kCabaretGazeScene && club == 2 && index == 38) return entries_[39].name;
    const int32_t id = Id(index);
    // The transitions are handled before the pairs and update the flag at once, so the next
    // request already gets the new pose.
    if (id == Id(kPostureToB)) {
        flags |= kCabaretPostureB;
        return entries_[kPostureToB].name;
    }
    if (id == Id(kPostureToA)) {
        flags &= ~kCabaretPostureB;
        return entries_[kPostureToA].name;
    }
    for (const auto& pair : kCabaretPosturePairs)
        if (id == Id(pair[0]) || id == Id(pair[1])) {
            // Either member of a pair may be asked for. With the B flag set, a request for 42
            // gives 43; with it clear, a request for 43 gives 42.
            const int32_t member = (flags & kCabaretPostureB) != 0 ? pair[1] : pair[0];
            const int32_t found = FindId(Id(member), kPostureFirst, kPostureLast);
            return found >= 0 ? entries_[found].name : name;
        }
    // Reached by motions in the range that have no A/B pair, 58 to 65, which play as asked.
    return entries_[index].name;
}

// Mirrors Resolve for the base pose: where Resolve hands out 39 for 38, expecting 38 would leave
// the comparison unmet. Other indices are not redirected here.
int32_t CabaretMotionTable::ExpectedId(int32_t motionIndex, bool isHostess, int32_t scene, int32_t club,
                                       uint32_t flags) const {
    if (isHostess && motionIndex == 38 &&
        ((flags & kCabaretPostureB) != 0 || (scene == kCabaretGazeScene && club == 2)))
        motionIndex = 39;
    return Id(motionIndex);
}

// Returns true once every actor is in its expected motion with a counter already at limit. The
// counter is tested before it is raised, so with limit 2 a steady match gives false, false, then
// true on the third call. A mismatch blocks the result but keeps the count, so matches add up
// across gaps. The counters are bytes, so limit must not exceed 255; a count of 0 gives true at
// once.
bool CabaretSettleActors(uint8_t* counters, const int32_t* currentIds, const int32_t* expectedIds, int32_t count,
                         int32_t limit) {
    bool all = true;
    for (int32_t i = 0; i < count; ++i) {
        if (currentIds[i] != expectedIds[i] || counters[i] < limit) all = false;
        if (currentIds[i] == expectedIds[i] && counters[i] < limit) ++counters[i];
    }
    // Cleared only on success, so that the same counters can serve the next wait from zero.
    if (all)
        for (int32_t i = 0; i < count; ++i) counters[i] = 0;
    return all;
}
