#include "src/minigame/14Klimbo/loading_queue.h"

namespace mg_ufo {

void loading_queue_element::EnqueueSibling(loading_queue_element* other) {
    if (queue != nullptr) queue->Enqueue(other);
}

void loading_queue_element::AddDependent(loading_queue_element* other) {
    if (other == nullptr || IsDone()) return;
    if (dependents.push(other)) ++other->wait;
}

void loading_queue::Enqueue(loading_queue_element* entry) {
    if (entry == nullptr) return;
    entry->queue = this;
    entry->next = nullptr;
    if (tail != nullptr) tail->next = entry;
    else head = entry;
    tail = entry;
    ++count;
    if (entry->wait == 0) entry->Start();
}

namespace {
// Each waiting entry gets one wait less; those that reach none start now (later ones in the list are then
// stepped in this same pass).
void ReleaseLoadingDependents(loading_queue_element& done) {
    for (uint32_t i = 0; i < done.dependents.count; ++i) {
        loading_queue_element* d = done.dependents.data[i];
        if (--d->wait == 0) d->Start();
    }
    done.dependents.release();
}
}  // namespace

void loading_queue::Step() {
    if (count == 0) return;
    loading_queue_element* kept = nullptr;
    for (loading_queue_element* e = head; e != nullptr;) {
        loading_queue_element* following = e->next;
        if (e->wait > 0) {
            kept = e;
        } else if (e->IsDone()) {
            ReleaseLoadingDependents(*e);
            if (kept != nullptr) kept->next = following;
            else head = following;
            --count;
            e->next = nullptr;
        } else {
            e->Step();
            kept = e;
        }
        e = following;
    }
    // An entry's step may have entered further entries behind the last one that stayed.
    tail = kept != nullptr ? kept : head;
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
}

}  // namespace mg_ufo
