/*
 * Keeps a small set of swscale contexts for reuse and runs conversions through them with buffers
 * that suit the scaler's block access. A caller gets a context from Get and passes it to Scale
 * with matching sizes and formats. Scale lets PadSource swap in a padded copy of the source where
 * needed, then converts straight into the target or through a scratch buffer. The two buffers and
 * the contexts last between calls, so one instance holds state that each conversion changes.
 */
#include "platform/imageconverter/ScalerCache.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
const size_t kScalerBlock = 64;
}

// Clear frees only the contexts; the two pixel buffers are freed by Block's own destructor.
ScalerCache::~ScalerCache() { Clear(); }

// Grows only, and does not carry the old contents over. When allocation fails, size drops to 0
// with data null, so a later call tries again.
uint8_t* ScalerCache::Block::Take(size_t bytes) {
    if (bytes > size) {
        av_free(data);
        data = static_cast<uint8_t*>(av_malloc(bytes));
        size = data ? bytes : 0;
    }
    return data;
}

ScalerCache::Block::~Block() { av_free(data); }

// The scaler also reads whole blocks of a source row, past the end of the
// last one: sources whose rows are not whole blocks are copied into aligned,
// padded rows first.
bool ScalerCache::PadSource(int srcFormat, int srcW, PlaneSet& in, int srcH) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(srcFormat));
    int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(srcFormat));
    // An unknown format has no descriptor and a negative plane count; the arrays below hold four
    // planes.
    if (!desc || planes <= 0 || planes > 4) return false;
    size_t lineBytes[4] = {}, strides[4] = {}, rows[4] = {}, total = 0;
    bool aligned = true;
    for (int i = 0; i < planes; ++i) {
        int bytes = av_image_get_linesize(static_cast<AVPixelFormat>(srcFormat), srcW, i);
        if (bytes <= 0) return false;
        lineBytes[i] = size_t(bytes);
        // Rounds up to whole blocks: 100 pixels of 4 bytes make 400 bytes, and the stride becomes
        // 448.
        strides[i] = (lineBytes[i] + kScalerBlock - 1) / kScalerBlock * kScalerBlock;
        bool chroma = i == 1 || i == 2;
        // The double negation rounds the chroma height up: 5 rows with a shift of 1 give 3, where
        // a plain shift would lose the last row.
        rows[i] = size_t(chroma ? -((-srcH) >> desc->log2_chroma_h) : srcH);
        // A whole spare block after each plane's last row.
        if (strides[i] == lineBytes[i]) strides[i] += kScalerBlock;
        total += strides[i] * rows[i];
        // Start address, stride and row length must all be whole blocks in every plane; one miss
        // sends all planes through the copy.
        if (size_t(std::abs(in.linesize[i])) % kScalerBlock || reinterpret_cast<uintptr_t>(in.data[i]) % kScalerBlock ||
            lineBytes[i] % kScalerBlock)
            aligned = false;
    }
    if (aligned) return true;
    uint8_t* copy = m_source.Take(total);
    if (!copy) return false;
    for (int i = 0; i < planes; ++i) {
        // What the scaler reads past a row's end shows in its last pixels: the
        // padding repeats the row's last pixel (or pixel pair).
        size_t group = 1;
        for (int c = 0; c < desc->nb_components; ++c)
            if (desc->comp[c].plane == i && size_t(desc->comp[c].step) > group) group = size_t(desc->comp[c].step);
        if (group > lineBytes[i]) group = lineBytes[i];
        for (size_t y = 0; y < rows[i]; ++y) {
            uint8_t* row = copy + y * strides[i];
            // The signed offset also follows bottom-up sources with a negative linesize; the copy
            // is top-down with a positive stride.
            std::memcpy(row, in.data[i] + ptrdiff_t(y) * in.linesize[i], lineBytes[i]);
            for (size_t k = lineBytes[i]; k < strides[i]; ++k) row[k] = row[k - group];
        }
        in.data[i] = copy;
        in.linesize[i] = int(strides[i]);
        copy += strides[i] * rows[i];
    }
    return true;
}

bool ScalerCache::Scale(SwsContext* context, int srcFormat, int srcW, const PlaneSet& source, int srcH,
                        const PlaneSet& out, int dstH, size_t rowBytes) {
    if (!context || dstH <= 0) return false;
    // A local copy of the plane set, so PadSource can redirect its pointers without changing the
    // caller's.
    PlaneSet in = source;
    if (!PadSource(srcFormat, srcW, in, srcH)) return false;
    // Planar targets keep the scaler's own writes: their planes share no rows.
    bool planar = out.data[1] != nullptr;
    if (planar || (rowBytes % kScalerBlock == 0 && reinterpret_cast<uintptr_t>(out.data[0]) % kScalerBlock == 0)) {
        sws_scale(context, in.data, in.linesize, 0, srcH, out.data, out.linesize);
        return true;
    }
    size_t stride = (rowBytes + kScalerBlock - 1) / kScalerBlock * kScalerBlock;
    uint8_t* scratch = m_target.Take(stride * size_t(dstH) + kScalerBlock);
    if (!scratch) return false;
    uint8_t* data[4] = {scratch, nullptr, nullptr, nullptr};
    int linesize[4] = {int(stride), 0, 0, 0};
    sws_scale(context, in.data, in.linesize, 0, srcH, data, linesize);
    // Copies only rowBytes of each row, so the block padding stays in the scratch and the target's
    // bytes past the row are untouched.
    for (int y = 0; y < dstH; ++y)
        std::memcpy(out.data[0] + ptrdiff_t(y) * out.linesize[0], scratch + size_t(y) * stride, rowBytes);
    return true;
}

void ScalerCache::Clear() {
    for (auto& e : m_entries) {
        if (e.context) sws_freeContext(e.context);
        e = Entry{};
    }
}

// The cache owns the returned context. It stays valid until Clear, destruction, or a later Get
// that evicts it, so it should be used before asking for others.
SwsContext* ScalerCache::Get(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat, int flags) {
    ++m_clock;
    Entry* victim = &m_entries[0];
    for (auto& e : m_entries) {
        if (e.context && e.srcW == srcW && e.srcH == srcH && e.srcFormat == srcFormat && e.dstW == dstW &&
            e.dstH == dstH && e.dstFormat == dstFormat && e.flags == flags) {
            e.lastUse = m_clock;
            return e.context;
        }
        // An empty slot wins over any used one; among used slots the one with the oldest lastUse
        // is taken.
        if (!e.context || (victim->context && e.lastUse < victim->lastUse)) victim = &e;
    }
    SwsContext* context = sws_getContext(srcW, srcH, static_cast<AVPixelFormat>(srcFormat), dstW, dstH,
                                         static_cast<AVPixelFormat>(dstFormat), flags, nullptr, nullptr, nullptr);
    // The victim is freed only after the new context exists, so a refusal leaves the cache as it
    // was.
    if (!context) return nullptr;
    if (victim->context) sws_freeContext(victim->context);
    *victim = Entry{context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, m_clock};
    return context;
}
