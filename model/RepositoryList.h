/*
 * A locked list whose items are bins, looked up by id.
 */
#pragma once
#include "model/LockedList.h"
#include "model/Repository.h"

class CRepositoryList : public CLockedList<CRepository> {
};
