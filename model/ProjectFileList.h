#pragma once
#include "model/LockedList.h"
#include "model/ProjectFileData.h"

#include <cstdint>
#include <string>
#include <vector>

// The name entries of a project file, used only while saving and loading.
class CProjectFileList : public CLockedList<CProjectFileData> {
public:
    // The names in list order.
    std::vector<std::string> GetNames() const;
};
