#include "platform/imageconverter/ImageConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "platform/imageconverter/ScalerCache.h"

CImageConverter::CImageConverter() : m_scalers(std::make_unique<ScalerCache[]>(kMaxBands)) {}

CImageConverter::~CImageConverter() {
    for (auto& block : m_scratch) std::free(block.data);
}

long CImageConverter::Img_InitConverter(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height,
                                        int option, int fieldMode) {
    m_gpu = gpuRequest != -1 && IsConverterGpuEnabled() != 0;
    m_threads = std::clamp(threads, 1, kMaxBands);
    m_width = width > 0 ? width : 720;
    m_height = height > 0 ? height : 576;
    m_fieldMode = fieldMode;
    return 0;
}

namespace {

// A block's own page ahead of it holds its mapped length, for the free.
constexpr size_t kBlockHeader = 4096;

} // namespace

// Mapped from the system rather than the heap: its pages come zeroed and take
// memory only once written, so a layer buffer that is never drawn into costs
// nothing and none is filled just to be overwritten; a free gives it all back.
uint8_t* CImageConverter::AllocBuffersRGBA(int width, int height, int pitchBytes) {
    if (width <= 0 || height <= 0) return nullptr;
    size_t pitch = std::max<size_t>(static_cast<size_t>(pitchBytes > 0 ? pitchBytes : 0), size_t(width) * 4);
    const size_t length = kBlockHeader + pitch * static_cast<size_t>(height);
    void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    *static_cast<size_t*>(block) = length;
    return static_cast<uint8_t*>(block) + kBlockHeader;
}

void CImageConverter::FreeBuffers(void* buffer) {
    if (!buffer) return;
    void* block = static_cast<uint8_t*>(buffer) - kBlockHeader;
    ::munmap(block, *static_cast<size_t*>(block));
}

uint8_t* CImageConverter::Scratch(int slot, size_t bytes) {
    ScratchBlock& block = m_scratch[slot];
    if (block.size < bytes) {
        std::free(block.data);
        size_t rounded = (bytes + 63) & ~size_t(63);
        block.data = static_cast<uint8_t*>(std::aligned_alloc(64, rounded));
        block.size = block.data ? rounded : 0;
    }
    return block.data;
}
