// A person's hold on the unique face pack of its model, and the face records of that pack installed in the
// channel slots of the person's first part.
#include <cstring>

#include "src/file/file_face.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"

namespace {
namespace human_face_pack {

// The channel slots a face record may take: 0-19 (slot 20 is the part's bone map).
constexpr int32_t kFaceRecordSlots = 20;

// The pack's name: the info's first part, else the model.
const uint8_t* PackKey(const CHumanDraw* draw) {
    if (draw->m_info != nullptr)
        if (const uint8_t* first = draw->m_info->GetFirstPart()) return first;
    return draw->m_modelKey;
}

}  // namespace human_face_pack
}  // namespace

void CHumanDraw::AcquireFaceSpecialPack() {
    if (m_faceSpecialHeld != 0) return;
    if (IsMissionFlagBit27() == 0 && VoiceTalkMacroRunning == 0) return;
    if (RequestSpecialFace(human_face_pack::PackKey(this)) != 0) m_faceSpecialHeld = 1;
}

void CHumanDraw::ReleaseFacePack() {
    if (m_faceSpecialHeld == 0) return;
    ReleaseSpecialFace(human_face_pack::PackKey(this));
    m_faceSpecialHeld = 0;
}

