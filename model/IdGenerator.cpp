#include "model/IdGenerator.h"

#include "model/LightLock.h"
#include "platform/win32/Win32.h"

namespace {

// Twelve counters, all starting at 1 in every run; never saved.
struct IdCounterBlock {
    int64_t counters[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    CLightLock lock;
};

IdCounterBlock& CounterBlock()
{
    // Made on first use, so ids drawn by static objects find it ready.
    static IdCounterBlock* block = new IdCounterBlock;
    return *block;
}

int CounterForKind(int32_t kind)
{
    switch (kind) {
    case 2: return 1;
    case 3: return 2;
    case 4:
    case 5: return 3;   // timelines and repositories share one counter
    default:
        if (kind >= 6 && kind <= 12)
            return kind - 1;
        return 0;
    }
}

} // namespace

int64_t CIdGenerator::NewId(int32_t kind)
{
    IdCounterBlock& block = CounterBlock();
    CLightLockHolder hold(block.lock);
    int64_t& counter = block.counters[CounterForKind(kind)];
    const int64_t value = counter;
    ++counter;
    const uint64_t high = static_cast<uint64_t>(static_cast<uint32_t>(value)) << 32;
    const uint64_t low = static_cast<uint32_t>(timeGetTime());
    return static_cast<int64_t>(high | low);
}
