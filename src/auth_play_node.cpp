#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/auth_play_tracks.h"

namespace {
namespace auth_play_node {

constexpr uint32_t kBoneField = 32;
constexpr uint32_t kMatrixField = 32;

}  // namespace auth_play_node
}  // namespace

int32_t CAuthPlayNode::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    CAuthPlayBase::Setup(record, parent);
    bone = int32_t(AuthWord(record, auth_play_node::kBoneField));
    parentPlayer = parent;
    return 0;
}

uint32_t CAuthPlayNode::Update(float) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || parentPlayer == nullptr) return 0;
    // A parent that writes nothing (no matrices, or a bone beyond them) leaves the stack top as it stands:
    // the children stay under the enclosing players.
    float m[16];
    std::memcpy(m, stack->top, sizeof m);
    parentPlayer->GetBoneMatrix(m, bone);
    stack->load(m);
    return 0;
}

int32_t CAuthPlayNodeFix::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    CAuthPlayBase::Setup(record, parent);
    std::memcpy(matrix, record + auth_play_node::kMatrixField, sizeof matrix);
    return 0;
}

uint32_t CAuthPlayNodeFix::Update(float) {
    if (vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack()) stack->load(matrix);
    return 0;
}
