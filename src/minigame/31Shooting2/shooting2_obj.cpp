/*
 * Keeps the gallery's objects on two linked lists, one for updating and one for drawing, and
 * chooses shapes for the levels of a phase. An object joins the current list through Register and
 * the drawable list through its first AddPass, and its destructor unlinks it from both.
 * UpdatePassMask has to run before Draw, because Draw skips a pass whose bit is missing from the
 * list's mask. The phase functions map a level to its phase and position, and MGShooting2PhaseInfo
 * stores one table index per level for EntryFor to look up.
 */
#include "src/minigame/31Shooting2/shooting2_obj.h"

#include <cstdlib>

#include "engine/base/fast_math.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"

namespace MGShooting {

namespace {
// The list constructed last; it is not owned through this pointer.
MGShooting2ObjList* g_shooting2ObjList = nullptr;
// Bits 0 to 6, one for each of the seven passes.
constexpr uint32_t kShooting2AllPasses = 127;

// The sun for the smoke's light, turned into view space by the current camera's view.
void Shooting2SunConstants(float (*rows)[4]) {
    const CCameraBase* camera =
        g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    MGShootingSunRowsOf(rows, MGShooting2Environment::Instance(), camera != nullptr ? camera->m_view : nullptr, 4);
}
}  // namespace

// ---- objects

MGShooting2Obj::MGShooting2Obj() {
    // The links carry the owner so that walking either list yields objects directly.
    m_link.owner = this;
    m_drawLink.owner = this;
}

MGShooting2Obj::~MGShooting2Obj() {
    m_drawLink.Unlink();
    m_link.Unlink();
}

void MGShooting2Obj::Destroy(uint32_t flags) {
    if ((flags & 1u) != 0) {
        delete this;
        return;
    }
    // Ends the object through the virtual destructor but leaves its storage to the caller.
    this->~MGShooting2Obj();
}

int32_t MGShooting2Obj::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    return 1;
}

void MGShooting2Obj::Draw(int32_t pass) { (void)pass; }

void MGShooting2Obj::AddPass(int32_t pass) {
    const uint32_t bit = 1u << (pass & 31);
    // A nonzero mask means the object has already been offered to the drawable list, so only the
    // bit is added.
    if (m_passMask != 0) {
        m_passMask |= bit;
        return;
    }
    m_passMask = bit;
    if (MGShooting2ObjList* list = MGShooting2ObjList::Current()) list->PushDrawable(this);
}

void MGShooting2Obj::RemovePass(int32_t pass) {
    m_passMask &= ~(1u << (pass & 31));
    if (m_passMask == 0) m_drawLink.Unlink();
}

// On false the caller still owns the object.
bool MGShooting2Obj::Register(MGShooting2Obj* object) {
    MGShooting2ObjList* list = MGShooting2ObjList::Current();
    if (object == nullptr || list == nullptr) return false;
    list->Append(object);
    return true;
}

// ---- the list

MGShooting2ObjList::MGShooting2ObjList() {
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
    g_shooting2ObjList = this;
}

MGShooting2ObjList::~MGShooting2ObjList() {
    // The objects go while the global still points here, so their destructors can still reach this
    // list through Current.
    DestroyAll();
    m_tail.Unlink();
    m_head.Unlink();
    // A list made later may have taken over the global, and then it must stay.
    if (g_shooting2ObjList == this) g_shooting2ObjList = nullptr;
}

MGShooting2ObjList* MGShooting2ObjList::Current() { return g_shooting2ObjList; }

void MGShooting2ObjList::Append(MGShooting2Obj* object) {
    // Inserting before the tail keeps creation order, which is the order of updates.
    MGShooting2Obj::OwnerLink* last = m_tail.prev != nullptr ? m_tail.prev : &m_head;
    object->m_link.InsertAfter(last);
}

void MGShooting2ObjList::PushDrawable(MGShooting2Obj* object) {
    // New drawables go to the front, so within a pass the latest comes first. The Linked test
    // keeps an object from being inserted twice.
    if (!object->m_drawLink.Linked()) object->m_drawLink.InsertAfter(&m_drawHead);
}

// Each deletion unlinks the object, which brings the next one to the head and ends the loop. The
// objects must therefore come from new.
void MGShooting2ObjList::DestroyAll() {
    while (MGShooting2Obj* o = m_head.nextOwner) o->Destroy(1);
}

void MGShooting2ObjList::Update(float dt, const float* drift) {
    MGShooting2UpdateContext context;
    context.dt = dt;
    if (drift != nullptr)
        for (int32_t i = 0; i < 4; ++i) context.drift[i] = drift[i];
    MGShootingUpdateObjects(m_head.nextOwner, context);
}

void MGShooting2ObjList::UpdatePassMask() {
    uint32_t mask = 0;
    // A change made to an object's passes after this walk can leave the list's mask stale until
    // the next call.
    for (MGShooting2Obj* o = m_drawHead.nextOwner; o != nullptr && mask != kShooting2AllPasses;
         o = o->m_drawLink.nextOwner)
        mask |= o->m_passMask;
    m_passMask = mask;
}

void MGShooting2ObjList::DrawPass(int32_t pass) {
    for (MGShooting2Obj* o = m_drawHead.nextOwner; o != nullptr;) {
        // Read first: a draw may take its own object off the drawable list.
        MGShooting2Obj* next = o->m_drawLink.nextOwner;
        if ((o->m_passMask >> pass & 1u) != 0) o->Draw(pass);
        o = next;
    }
}

void MGShooting2ObjList::DrawOffscreenPass(int32_t pass, const char* pixelProgram) {
    const int32_t previous = MGShootingBeginOffscreen();
    // Explosions share the target of pass 1 and are drawn beneath its objects. They are reached
    // only when the list's mask holds bit 1.
    if (pass == 1)
        if (MGShooting2ExplosionMngr* explosions = MGShooting2ExplosionMngr::Instance()) explosions->Draw();
    DrawPass(pass);
    float rows[3][4];
    // Only pass 1 fills the rows; for the other pass null is handed on, so the unset array is
    // never read.
    if (pass == 1) Shooting2SunConstants(rows);
    MGShootingEndOffscreen(previous, pixelProgram, pass == 1 ? rows : nullptr);
}

void MGShooting2ObjList::DrawGlowPasses() {
    // The frame copy blends, unlike gallery 1's.
    const int32_t previous = MGShootingBeginGlow(1);
    if ((m_passMask & 4u) != 0) DrawPass(2);
    if ((m_passMask & 8u) != 0) DrawPass(3);
    MGShootingEndGlow(previous);
}

void MGShooting2ObjList::Draw() {
    if ((m_passMask & 1u) != 0) DrawPass(0);
    if ((m_passMask & 16u) != 0) DrawPass(4);
    if ((m_passMask & 2u) != 0) DrawOffscreenPass(1, "ps_mgstg_smoke_filter");
    if ((m_passMask & 32u) != 0) DrawOffscreenPass(5, "ps_mgstg_bullet_filter");
    if ((m_passMask & 64u) != 0) DrawPass(6);
    // 12 joins the bits of passes 2 and 3, which share a single glow begin and end.
    if ((m_passMask & 12u) != 0) DrawGlowPasses();
}

// ---- phases

int32_t MGShooting2PhaseOf(int32_t level) {
    int32_t first = 0;
    // The last phase is left out of the loop and takes whatever remains: level 19 gives phase 0,
    // 20 gives 1, and 50 or more gives 2.
    for (int32_t p = 0; p < kShooting2Phases - 1; ++p) {
        first += kShooting2PhaseTable[p].levels;
        if (level < first) return p;
    }
    return kShooting2Phases - 1;
}

int32_t MGShooting2LevelInPhase(int32_t level) {
    const int32_t phase = MGShooting2PhaseOf(level);
    // Level 55 is in phase 2 and becomes 55 - 20 - 30 = 5.
    for (int32_t p = 0; p < phase; ++p) level -= kShooting2PhaseTable[p].levels;
    return level;
}

int32_t MGShooting2PhaseTarget(uint32_t i, uint32_t count) {
    // Also keeps count - 1 from being zero, or from wrapping for a count of 0, in the division
    // below.
    if (count <= 1 || i + 1 >= count) return 216;
    // The first level aims at about 216 / 18 = 12; the middle one of three aims at about 50.
    return int32_t(216.0f * vqd::math_pow(18.0f, float(i) / float(count - 1) - 1.0f));
}

namespace {
class LocalSelectInterface final : public MGShooting2CubeFormGridTable::SelectInterface {
public:
    LocalSelectInterface(int32_t target, const MGShooting2CubeFormGridTable& table) : m_target(target), m_table(table) {}
    // A sum of penalties in which one earlier use weighs as much as missing the target by 216
    // cubes. For target 12, a 2 x 2 x 3 entry used once with class count 3 scores 219, while an
    // unused 3 x 3 x 3 entry with class count 0 scores 15.
    int64_t Score(const MGShooting2CubeFormGridTable::Entry& e) const override {
        const int64_t volume = int64_t(e.first) * e.second * e.third;
        const uint32_t c = uint32_t(e.shapeClass);
        // A class outside the table counts as zero instead of reading past the counts.
        const int64_t classCount = c < MGShooting2CubeFormGridTable::kClasses ? int64_t(m_table.m_classCounts[c]) : 0;
        return 216 * int64_t(uint32_t(e.uses)) + classCount + std::llabs(volume - m_target);
    }

private:
    int32_t m_target;
    const MGShooting2CubeFormGridTable& m_table;
};
}  // namespace

void MGShooting2PhaseInfo::Set(uint32_t p, MGShooting2CubeFormGridTable& table) {
    phase = p;
    // A phase number past the table gets the full 50 levels.
    const uint32_t levels = p < uint32_t(kShooting2Phases) ? uint32_t(kShooting2PhaseTable[p].levels) : kMaxLevels;
    count = levels < kMaxLevels ? levels : kMaxLevels;
    for (uint32_t i = 0; i < count; ++i) {
        const LocalSelectInterface choice(MGShooting2PhaseTarget(i, count), table);
        const MGShooting2CubeFormGridTable::Entry* e = table.Select(choice);
        // Stored as an index, with entry 0 standing in when nothing was selected.
        entries[i] = e != nullptr ? uint32_t(e - table.m_entries) : 0;
    }
}

const MGShooting2CubeFormGridTable::Entry* MGShooting2PhaseInfo::EntryFor(
    uint32_t position, const MGShooting2CubeFormGridTable& table) const {
    // Guards the modulo below. With a count of 20, position 23 wraps to entry 3.
    if (count == 0) return nullptr;
    const uint32_t index = entries[position % (count < kMaxLevels ? count : kMaxLevels)];
    return index < table.m_count ? &table.m_entries[index] : nullptr;
}

}  // namespace MGShooting
