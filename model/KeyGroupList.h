/*
 * Gives lists of key groups their own type, adding no members.
 */
#pragma once
#include "model/KeyGroup.h"
#include "model/LockedList.h"

class CKeyGroupList : public CLockedList<CKeyGroup> {
};
