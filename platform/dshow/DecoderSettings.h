#pragma once
// How many threads each decoder may use. Many sources decode side by side, so
// the program can cap every decoder; 0 lets libavcodec choose from the CPU count.
// The environment variable TESSARO_DECODER_THREADS sets the starting value.

namespace dshow {

void SetDecoderThreadLimit(int threads);
int DecoderThreadLimit();

} // namespace dshow
