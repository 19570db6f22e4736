#pragma once
// Installs every filter class of this layer in the COM class registry. DShow.h
// calls it during static initialisation, so any program that includes the
// header finds the classes; calling it again is harmless.

namespace dshow {

bool RegisterFilters();

} // namespace dshow
