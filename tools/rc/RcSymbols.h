#pragma once
// The names resource scripts use without defining them (styles, button ids,
// virtual keys, languages), with the values of the window layer's headers.

#include <map>
#include <string>

std::map<std::string, long long> RcBuiltInSymbols();
