#pragma once
#include "model/LockedList.h"
#include "model/Repository.h"

#include <cstdint>

class CRepositoryList : public CLockedList<CRepository> {
public:
    int RemoveById(int64_t id);
    CRepository* FindById(int64_t id) const;
};
