#pragma once
// The image converter a picture source gets at Open, as every source asks for it.

class MixSource;

// The source's converter, made from the pool when it has none; false when none can be had.
bool EnsureSourceConverter(MixSource& source, int fieldMode);
