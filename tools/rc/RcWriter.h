#pragma once
// Writes the tables of one or more scripts as C++ source with a function
// that registers them with the window layer.

#include "RcModel.h"

#include <ostream>
#include <string>
#include <vector>

void RcWriteSource(std::ostream& out, const std::vector<RcScript>& scripts, const std::string& functionName);
