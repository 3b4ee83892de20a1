/*
 * Turns the records of chaser, arm, shutter and pop-up sections into fighters, placed objects,
 * collision quadrangles and held voice sheets, and takes them down again. What placing obtains is
 * written back into the record: word 3 holds a fighter slot, an entity id or a sheet mark, and a
 * shutter keeps two handles. Release works from those values, so nothing else may change them in
 * between. Chaser and pop-up sections share the voice-sheet functions, which look each cue up
 * afresh through the chase action.
 */
#include "src/chase/chase_section_objects.h"

#include <cmath>
#include <cstring>

#include "engine/collision/primitive_pool.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_string.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

namespace {
namespace chase_objects_impl {

// Copies a text of a fixed field: at most the field's bytes, and always ended.
void CopyField(char* out, size_t outSize, const char* field, size_t fieldSize) {
    // The field may fill all its bytes without a zero, so both sizes bound the length: a full
    // 16-byte field copied to 16 bytes keeps 15 characters. outSize must be at least 1.
    const size_t n = strnlen(field, fieldSize < outSize ? fieldSize : outSize - 1);
    std::memcpy(out, field, n);
    out[n] = '\0';
}

void CopyText(char* out, size_t outSize, const char* text) { CopyField(out, outSize, text, std::strlen(text)); }

}  // namespace chase_objects_impl
}  // namespace

FighterCreationRecord MakeChaserCreationRecord(const ChaserRecord& record) {
    using namespace chase_objects_impl;
    // Of the defaults set here, the event motion name, word80, classValue and level stay in the
    // result; the others are overwritten further down.
    FighterCreationRecord c{};
    // The record's own defaults first (a nameless default model that plays no motion) ...
    MakeNameKey(c.modelKey, "c_em_default");
    CopyText(c.eventMotionName, sizeof c.eventMotionName, "eMID_NONE");
    c.word80 = 0;
    c.baseValueA = 300;
    c.baseValueB = 100;
    c.height = 185;
    c.classValue = 1;
    c.role = 1;
    c.level = 10;
    c.kind = 1;
    c.byte97 = 255;
    // ... then the chaser's.
    CopyField(c.displayName, sizeof c.displayName, record.displayName, sizeof record.displayName);
    // One byte longer than the field, so that a model name filling all 32 bytes still ends in a
    // zero.
    char model[sizeof record.modelName + 1] = {};
    CopyField(model, sizeof model, record.modelName, sizeof record.modelName);
    MakeNameKey(c.modelKey, model);
    CopyText(c.subName, sizeof c.subName, record.name);
    c.baseValueA = uint16_t(kChaserCreationCount);
    c.baseValueB = 0;
    c.height = record.value80;
    c.role = kRoleChaser;
    c.kind = kChaserCreationKind;
    c.byte97 = record.byte83;
    std::memcpy(c.position, record.head.position, sizeof c.position);
    c.heading = uint16_t(record.heading & 0xFFFFu);
    c.headingClass = record.byte82;
    // The kind sits in the top byte and the record id gives the low 24 bits: an id of 0x01000005
    // adds just 5, so chasers are told apart by those bits alone.
    c.entityNumber = int32_t(kChaserEntityKind << 24 | (record.head.id & 0xFFFFFFu));
    c.startHp = uint16_t(kChaserCreationCount);
    return c;
}

// Answers -1 for a record without a line, and also while the chase action, its string file or the
// table entry is missing; the voice-sheet functions pass over such a line.
int32_t ChaseVoiceLineCue(const VoiceLineRecord& record) {
    if (record.lineIndex == -1) return -1;
    CActionChase* chase = GetChaseAction();
    const CFileChaseString* table = chase != nullptr ? chase->GetStringFile() : nullptr;
    const ChaseVoiceLine* entry = table != nullptr ? table->GetEntry(record.lineIndex) : nullptr;
    return entry != nullptr ? entry->cueId : -1;
}

void RequestChaseVoiceSheets(CFileChaseProject* section) {
    ForEachChaseRecord<VoiceLineRecord>(section, kChaseVoiceLineRecord, [](VoiceLineRecord* r, uint32_t) {
        const int32_t cue = ChaseVoiceLineCue(*r);
        // Word 3 keeps it to one request per record, so a repeated Place does not load again and
        // the single release in ReleaseChaseVoiceSheets balances it.
        if (cue == -1 || r->head.word3 != 0) return;
        r->head.word3 = 1;
        snd_cue::LoadSheetOfCue(uint32_t(cue), nullptr);
    });
}

bool AreChaseVoiceSheetsReady(CFileChaseProject* section) {
    bool ready = true;
    ForEachChaseRecord<VoiceLineRecord>(section, kChaseVoiceLineRecord, [&](VoiceLineRecord* r, uint32_t) {
        const int32_t cue = ChaseVoiceLineCue(*r);
        if (cue != -1 && r->head.word3 != 0 && snd_cue::IsSheetOfCueReady(uint32_t(cue)) == 0) ready = false;
    });
    return ready;
}

// Call it while the chase action and its string file still exist, because the cue is looked up
// again here. Clearing word 3 lets a later Place request the sheet anew.
void ReleaseChaseVoiceSheets(CFileChaseProject* section) {
    ForEachChaseRecord<VoiceLineRecord>(section, kChaseVoiceLineRecord, [](VoiceLineRecord* r, uint32_t) {
        if (r->head.word3 != 1) return;
        const int32_t cue = ChaseVoiceLineCue(*r);
        if (cue != -1) snd_cue::ReleaseSheetOfCue(uint32_t(cue), 1);
        r->head.word3 = 0;
    });
}

// ---- chasers

void CFileChaseProjectChaser::Place(ChaseEntityNumberPool*) {
    ForEachChaseRecord<ChaserRecord>(this, kChaseChaserRecord, [](ChaserRecord* r, uint32_t) {
        const FighterCreationRecord creation = MakeChaserCreationRecord(*r);
        // The slot is known before the fighter need exist: creation may still be queued, which is
        // why IsReady waits for the fighter and Release also checks pendingMask.
        r->head.word3 = RequestFighterSpawn(creation);
    });
    RequestChaseVoiceSheets(this);
}

int32_t CFileChaseProjectChaser::IsReady() {
    CActionFighterManager* m = GetFighterManager();
    bool ready = true;
    ForEachChaseRecord<ChaserRecord>(this, kChaseChaserRecord, [&](ChaserRecord* r, uint32_t) {
        // A chaser that found no free slot has no fighter to wait for.
        if (r->head.word3 < 0) return;
        Fighter* f = m != nullptr ? m->GetFighter(r->head.word3) : nullptr;
        if (f == nullptr || !f->IsDrawReady()) ready = false;
    });
    return ready && AreChaseVoiceSheetsReady(this) ? 1 : 0;
}

void CFileChaseProjectChaser::Release(ChaseEntityNumberPool*) {
    // Without the fighter manager there are no fighters to take down, but the voice-line sheets held since
    // Place are still let go.
    if (CActionFighterManager* m = GetFighterManager())
        ForEachChaseRecord<ChaserRecord>(this, kChaseChaserRecord, [&](ChaserRecord* r, uint32_t) {
            if (r->head.word3 == -1) return;
            // A chaser whose creation is still queued is cancelled too, so that no chaser turns up after the
            // chase it belonged to has gone.
            const int32_t slot = r->head.word3;
            if (slot >= 0 && slot < kFighterSlots && (m->IsLive(slot) || (m->pendingMask & SlotBit(slot)) != 0)) {
                // A live chaser's motion stops before it goes, so that it plays no further frame on the way out.
                Fighter* f = m->IsLive(slot) ? m->GetFighter(slot) : nullptr;
                if (f != nullptr && f->m_motion != nullptr) f->m_motion->SetSuspended(1);
                RemoveFighterBySlot(slot);
            }
            // Also cleared when the slot was neither live nor pending, so a repeated Release finds
            // nothing left to remove.
            r->head.word3 = -1;
        });
    ReleaseChaseVoiceSheets(this);
}

uint32_t CFileChaseProjectChaser::GetChaserEntityId(uint8_t fighterSlot) {
    uint32_t id = 0;
    ForEachChaseRecord<ChaserRecord>(this, kChaseChaserRecord, [&](ChaserRecord* r, uint32_t) {
        // The first match with a non-zero id wins, and 0 means none. A slot widened from uint8_t
        // is 0 to 255 and never equals -1, so chasers that are not spawned cannot match.
        if (id == 0 && r->head.word3 == int32_t(fighterSlot)) id = r->controlEntityId;
    });
    return id;
}

void CFileChaseProjectChaser::PlayRandomVoiceLine(Fighter* speaker, uint32_t kind) {
    CActionChase* chase = GetChaseAction();
    if (chase == nullptr) return;
    uint32_t count = 0;
    ForEachChaseRecord<VoiceLineRecord>(this, kChaseVoiceLineRecord, [&](VoiceLineRecord* r, uint32_t) {
        count += r->kind == kind ? 1 : 0;
    });
    // Leaves before the shared random sequence is advanced and before the modulo could divide by
    // zero.
    if (count == 0) return;
    uint32_t pick = (uint32_t(SharedRandom15()) >> 5) % count;
    ForEachChaseRecord<VoiceLineRecord>(this, kChaseVoiceLineRecord, [&](VoiceLineRecord* r, uint32_t) {
        if (r->kind != kind) return;
        // The countdown reaches 0 at the chosen line; after it the unsigned value wraps to
        // 0xFFFFFFFF, so no later line of the walk plays as well.
        if (pick-- == 0) chase->PlayChaserLine(speaker, r->lineIndex);
    });
}

// ---- arms

void CFileChaseProjectArm::PlaceArms(bool early) {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    ForEachChaseRecord<ArmRecord>(this, kChaseArmRecord, [&](ArmRecord* r, uint32_t) {
        // Calls with early true and early false split the arms between them by flag bit 0. An arm
        // that already has an entity id is skipped, so repeating a call does not place it twice.
        if (((r->flags & 1u) != 0) != early || r->head.word3 != 0) return;
        char name[sizeof r->name] = {};
        std::memcpy(name, r->name, sizeof r->name - 1);  // at most 15 characters
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        uint32_t id = kEntityNoId;
        reactive_object* object = arms->SpawnObjectDefault(key, 2, 1, 1, &id);
        // Word 3 stays 0 on failure, so a later call tries this arm again and IsReady does not
        // wait for it.
        if (object == nullptr) return;
        object->RefreshRestrictFlag();
        object->SetPosition(EntityVec4{r->head.position[0], r->head.position[1], r->head.position[2], r->head.position[3]});
        object->SetRotation(r->rotation);
        object->SyncPose(1);
        // The object is kept by its entity id and looked up again at release.
        r->head.word3 = int32_t(object->GetId());
    });
}

int32_t CFileChaseProjectArm::IsReady() {
    bool ready = true;
    ForEachChaseRecord<ArmRecord>(this, kChaseArmRecord, [&](ArmRecord* r, uint32_t) {
        if (r->head.word3 == 0 || g_pEntityManager == nullptr) return;
        auto* object = dynamic_cast<reactive_object*>(g_pEntityManager->FindById(uint32_t(r->head.word3)));
        if (object != nullptr && object->RenderRecord() == nullptr) ready = false;
    });
    // IsLoaded is needed because a section whose file has not arrived has no records, and the loop
    // alone would answer ready.
    return ready && IsLoaded() ? 1 : 0;
}

void CFileChaseProjectArm::Release(ChaseEntityNumberPool*) {
    CActArmsDispose* arms = GetArmsDispose();
    ForEachChaseRecord<ArmRecord>(this, kChaseArmRecord, [&](ArmRecord* r, uint32_t) {
        if (r->head.word3 == 0) return;
        Entity* object = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(r->head.word3)) : nullptr;
        if (arms != nullptr && object != nullptr) arms->DeleteEntity(object);
        // Cleared even if the object had already gone, so the arm can be placed again.
        r->head.word3 = 0;
    });
}

// ---- shutters

void ChaseShutterQuadrangles(const ShutterRecord& record, float quads[2][5][4]) {
    // Both quadrangles cover one upright wall whose bottom edge is centred on the record's
    // position. Yaw 0 runs it along z: with halfWidth 2 and centre (10, 0, 5), A is (10, 0, 7) and
    // B is (10, 0, 3).
    const float theta = record.yawDegrees * 3.14159265358979f / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    const float h = record.halfWidth;
    const float* centre = record.head.position;
    const float A[3] = {centre[0] + h * s, centre[1], centre[2] + h * c};
    const float B[3] = {centre[0] - h * s, centre[1], centre[2] - h * c};
    const float At[3] = {A[0], A[1] + kChaseShutterHeight, A[2]};
    const float Bt[3] = {B[0], B[1] + kChaseShutterHeight, B[2]};
    // The same wall is described once for each side, with opposite normals and the corners in
    // reverse order. In the example the normals are (1, 0, 0) and (-1, 0, 0).
    const float normals[2][3] = {{c, 0.0f, -s}, {-c, 0.0f, s}};
    const float* corners[2][4] = {{A, B, Bt, At}, {At, Bt, B, A}};
    for (int q = 0; q < 2; ++q) {
        for (int k = 0; k < 3; ++k) quads[q][0][k] = normals[q][k];
        quads[q][0][3] = 0.0f;
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 3; ++k) quads[q][1 + i][k] = corners[q][i][k];
            quads[q][1 + i][3] = 0.0f;
        }
        const float* n = normals[q];
        // The first corner's fourth component carries the plane distance, the dot product of
        // normal and corner: 10 for the first face of that example, -10 for the second.
        quads[q][1][3] = n[0] * quads[q][1][0] + n[1] * quads[q][1][1] + n[2] * quads[q][1][2];
    }
}

void CFileChaseProjectShutter::Place(ChaseEntityNumberPool*) {
    ForEachChaseRecord<ShutterRecord>(this, kChaseShutterRecord, [](ShutterRecord* r, uint32_t) {
        float quads[2][5][4];
        ChaseShutterQuadrangles(*r, quads);
        for (int q = 0; q < 2; ++q) {
            // Each side is tested on its own, so a repeated Place adds only a side that has no
            // handle.
            if (r->handles[q] != 0) continue;
            ct::quadrangle quad;
            quad.normal = ct::vec4{quads[q][0][0], quads[q][0][1], quads[q][0][2], quads[q][0][3]};
            for (int i = 0; i < 4; ++i)
                quad.corner[i] = ct::vec4{quads[q][1 + i][0], quads[q][1 + i][1], quads[q][1 + i][2], quads[q][1 + i][3]};
            const uint32_t handle = ct::add_quadrangle(quad, 0, kChaseShutterMask, kChaseShutterTag);
            // Failure is stored as 0, the value that Place and Release take for no quadrangle.
            r->handles[q] = handle != 0xFFFFFFFFu ? handle : 0;
        }
    });
}

void CFileChaseProjectShutter::Release(ChaseEntityNumberPool*) {
    ForEachChaseRecord<ShutterRecord>(this, kChaseShutterRecord, [](ShutterRecord* r, uint32_t) {
        for (uint32_t& handle : r->handles)
            if (handle != 0) {
                ct::remove_primitive(handle);
                handle = 0;
            }
    });
}

// ---- pop-ups

void CFileChaseProjectPopup::Place(ChaseEntityNumberPool*) {
    if (GetChaseAction() != nullptr) RequestChaseVoiceSheets(this);
}

int32_t CFileChaseProjectPopup::IsReady() {
    // Without a chase action no line resolves to a cue, so there is nothing to wait for.
    if (GetChaseAction() == nullptr) return 1;
    return AreChaseVoiceSheetsReady(this) ? 1 : 0;
}

void CFileChaseProjectPopup::Release(ChaseEntityNumberPool*) {
    // The cues are found through the chase action, so the section has to be released before that
    // action goes.
    if (GetChaseAction() != nullptr) ReleaseChaseVoiceSheets(this);
}
