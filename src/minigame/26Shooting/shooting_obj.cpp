#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

namespace {
MGShootingObjList* g_shootingObjList = nullptr;
ShootingPassComposer g_plainComposer;
}  // namespace

void OwnerLink::Unlink() {
    if (prev != nullptr) {
        prev->next = next;
        prev->nextOwner = next != nullptr ? next->owner : nullptr;
    }
    if (next != nullptr) next->prev = prev;
    nextOwner = nullptr;
    prev = next = nullptr;
}

int32_t MGShootingObj::Update(const MGShootingUpdateContext& context) {
    (void)context;
    return 1;
}

void MGShootingObj::Draw(int32_t pass) { (void)pass; }

bool MGShootingObj::Register(MGShootingObj* object) {
    MGShootingObjList* list = MGShootingObjList::Current();
    if (object == nullptr || list == nullptr) return false;
    list->Append(object);
    return true;
}

MGShootingObj* MGShootingObj::RegisterOrDestroy(MGShootingObj* object) {
    if (object == nullptr) return nullptr;
    if (Register(object)) return object;
    delete object;
    return nullptr;
}

MGShootingObjList::MGShootingObjList() {
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
    g_shootingObjList = this;
}

MGShootingObjList::~MGShootingObjList() {
    DestroyAll();
    m_tail.Unlink();
    m_head.Unlink();
    if (g_shootingObjList == this) g_shootingObjList = nullptr;
}

MGShootingObjList* MGShootingObjList::Current() { return g_shootingObjList; }

void MGShootingObjList::Append(MGShootingObj* object) {
    OwnerLink* l = m_tail.prev != nullptr ? m_tail.prev : &m_head;
    OwnerLink* n = l->next;
    OwnerLink& link = object->m_link;
    link.prev = l;
    l->next = &link;
    l->nextOwner = object;
    n->prev = &link;
    link.next = n;
    link.nextOwner = n->owner;
}

void MGShootingObjList::DestroyAll() {
    while (MGShootingObj* o = m_head.nextOwner) delete o;
}

void MGShootingObjList::Update(float dt, const float* drift) {
    if (IsEmpty()) return;
    MGShootingUpdateContext context;
    context.dt = dt;
    if (drift != nullptr)
        for (int32_t i = 0; i < 4; ++i) context.drift[i] = drift[i];
    for (MGShootingObj* o = m_head.nextOwner; o != nullptr;) {
        if (o->Update(context) != 0) {
            // Read after the update: an object appended by it is updated in this pass too.
            o = o->m_link.nextOwner;
            continue;
        }
        MGShootingObj* next = o->m_link.nextOwner;
        delete o;
        o = next;
    }
}

void MGShootingObjList::UpdatePassMask() {
    uint32_t mask = 0;
    for (MGShootingObj* o = m_head.nextOwner; o != nullptr && mask != 63u; o = o->m_link.nextOwner)
        mask |= o->m_passMask;
    m_passMask = mask;
}

void MGShootingObjList::DrawPass(int32_t pass) {
    for (MGShootingObj* o = m_head.nextOwner; o != nullptr; o = o->m_link.nextOwner)
        if ((o->m_passMask >> pass & 1u) != 0) o->Draw(pass);
}

void MGShootingObjList::Draw() {
    ShootingPassComposer& c = m_composer != nullptr ? *m_composer : g_plainComposer;
    if ((m_passMask & 1u) != 0) DrawPass(0);
    for (int32_t pass : {1, 4}) {
        if ((m_passMask >> pass & 1u) == 0) continue;
        c.BeginOffscreen(pass);
        DrawPass(pass);
        c.EndOffscreen(pass);
    }
    if ((m_passMask & 32u) != 0) DrawPass(5);
    if ((m_passMask & 12u) != 0) {
        c.BeginGlow();
        if ((m_passMask & 4u) != 0) DrawPass(2);
        if ((m_passMask & 8u) != 0) DrawPass(3);
        c.EndGlow();
    }
}

}  // namespace MGShooting
