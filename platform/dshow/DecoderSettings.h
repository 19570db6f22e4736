#pragma once
// How many threads each decoder may use. Many sources decode side by side, so
// the program can cap every decoder; 0 lets libavcodec choose from the CPU count.
// The environment variable TESSARO_DECODER_THREADS sets the starting value.

namespace dshow {

void SetDecoderThreadLimit(int threads);
int DecoderThreadLimit();

// Threads for one of `decoders` decoders running side by side on `cores`
// cores: its share of the cores, at most four, while every decoder can have
// two cores or more, then two threads each, and one from twice as many
// decoders as cores on: beyond that, more threads only cost switching and
// memory (each frame thread holds pictures of its own).
int DecoderThreadsFor(int decoders, int cores);
// The threads the next decoder opened gets: the set limit when there is one,
// else DecoderThreadsFor the decoders open now (that one included), or as
// many as are planned when more are, and the machine's cores. Every decoder
// counts itself while it is open; the player plans one per picture track, so
// the first of many sources to open is capped as the last one is.
int NextDecoderThreads();
void SetPlannedDecoders(int decoders);
void DecoderOpened();
void DecoderClosed();

} // namespace dshow
