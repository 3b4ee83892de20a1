// translator: turns the numbered commands that scripts send to an entity into the behaviour it runs.
// The base handles nothing; WandererTranslator runs each command as a chain of AI chips on its owner.
#pragma once

#include <cstdint>

class AIChip;
class Entity;

class translator {
public:
    translator() = default;
    virtual ~translator() = default;
    virtual void Stop();
    virtual bool Command(int32_t index, const void* parameters);
    virtual bool CommandAfter(int32_t index, const void* parameters);
    virtual bool CommandQueued(int32_t index, const void* parameters);
    virtual void Step();
    virtual bool IsRunning();

    translator(const translator&) = delete;
    translator& operator=(const translator&) = delete;

protected:
    void* m_word = nullptr;
};

class WandererTranslator : public translator {
public:
    explicit WandererTranslator(Entity* owner) : m_owner(owner) {}
    ~WandererTranslator() override;
    // Stops and releases the running chip chain, follow-up chains first.
    void Stop() override;

    Entity* GetOwner() const { return m_owner; }
    AIChip*& Chain() { return m_chain; }

private:
    Entity* m_owner;
    AIChip* m_chain = nullptr;
};

// Releases the chain the holder refers to: its follow-up chains, then each chip (stopping it unless
// flagged otherwise), then its children; clears the holder. keepChild != 0 spares the first chip's child.
void ReleaseChipChain(AIChip** holder, int32_t keepChild);
// Releases the follow-up chain of the last chip along the holder chain's child links, then the chain.
void ReleaseChipChainAfter(AIChip** holder);
