// The character resource of a cut-scene: its description names the character and its parts; once the
// event's character preload is ready the human draw is built and stepped until it has loaded.
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/action/action_event.h"
#include "src/auth_res_base.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_info.h"

namespace {
namespace auth_res_chara {

// A name of at most 31 bytes into its 32-byte field; a longer one is refused (left empty) rather than
// cut into another character's name.
void CopyName(char* field, const char* name, size_t length) {
    field[0] = '\0';
    if (length >= CAuthResChara::kNameBytes) return;
    std::memcpy(field, name, length);
    field[length] = '\0';
}

}  // namespace auth_res_chara
}  // namespace

CAuthResChara::~CAuthResChara() { CAuthResChara::Release(); }

int32_t CAuthResChara::Setup(const uint8_t* description, const uint8_t*) {
    const uint8_t *begin, *end;
    AuthResourceFileBounds(&begin, &end);
    SetupIn(description, begin, end);
    return 0;
}

void CAuthResChara::SetupIn(const uint8_t* description, const uint8_t* begin, const uint8_t* end) {
    using namespace auth_res_chara;
    // A character is set up once; later packs' descriptions of it are ignored.
    if (draw != nullptr || setUp || description == nullptr) return;
    char buffer[vqd::kPathChars];
    if (!AuthReadName(description, kAuthDescriptionName, begin, end, buffer, sizeof buffer)) return;
    CopyName(name, buffer, std::strlen(buffer));
    if (name[0] == '\0') return;
    setUp = true;
    loaded = 0;
    // The part list: comma-separated, the first five used.
    for (auto& p : parts) p[0] = '\0';
    if (AuthReadName(description, kAuthDescriptionParts, begin, end, buffer, sizeof buffer)) {
        const char* p = buffer;
        for (uint32_t i = 0; i < kParts; ++i) {
            const char* comma = std::strchr(p, ',');
            const size_t length = comma != nullptr ? size_t(comma - p) : std::strlen(p);
            CopyName(parts[i], p, length);
            if (comma == nullptr) break;
            p = comma + 1;
        }
    }
    std::memcpy(&pattern, description + kAuthDescriptionPattern, sizeof pattern);
    flagByte = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        uint32_t word = 0;
        std::memcpy(&word, description + kAuthDescriptionFlagWords[bit], sizeof word);
        if (word != 0) flagByte = uint8_t(flagByte | (1u << bit));
    }
    if (CActionEvent* event = GetActionEvent()) {
        event->AddPreloadCharacter(name);
        for (const auto& p : parts)
            if (p[0] != '\0') event->AddPreloadCharacter(p);
    }
}

int32_t CAuthResChara::Poll() {
    if (loaded != 0 || !setUp) return 0;
    CActionEvent* event = GetActionEvent();
    if (event != nullptr && event->IsCharacterPreloadReady() == 0) return 0;
    if (draw == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        draw = new (std::nothrow) CHumanDraw(name, 1, pattern, -1, (flagByte & kFlagNoCloth) == 0 ? 1 : 0, nullptr, 0);
        vqd::heap_pop_category();
        if (draw == nullptr) return 0;
        if ((flagByte & kFlagClearLoadSetting) != 0) draw->m_flags &= ~CHumanDraw::kFlagSeparateHead;
        for (uint32_t i = 0; i < kParts; ++i) {
            if (parts[i][0] == '\0') continue;
            uint8_t key[32];
            MakeNameKey(key, parts[i]);
            const uint32_t mask = 1u << (30 - i);
            if (const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key))
                draw->ApplyInfoAsPart(info, mask);
            else
                draw->SetPartByName(key, mask);
        }
    }
    if (CHumanDraw::UpdateLoadState(draw) != CHumanDraw::kReady) return 0;
    if ((flagByte & kFlagShading4) != 0) draw->m_shadingMode = kShadingMode;
    draw->m_patternChannel = draw->FindPatternChannel();
    loaded = 1;
    return 0;
}

void CAuthResChara::Release() {
    delete draw;
    draw = nullptr;
}
