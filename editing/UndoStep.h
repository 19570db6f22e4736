#pragma once
// One undo or redo step on the project, as the tab view takes it: the entry
// on top is restored into the project, the state it replaces goes onto the
// other stack. The stepper keeps its working copy of the entry from step to
// step, so each step writes over it only where the timelines differ.

#include "model/ComponentList.h"
#include "model/Timeline.h"
#include "model/UndoData.h"

#include <cstdint>
#include <functional>

class CProject;

class CUndoStep {
public:
    // Pops entries (from the redo stack when redo) until one whose timeline
    // `shown` accepts, dropping the others; restores it into the project
    // with the zoom the project has now, and adds to mediaChanged (when
    // given) the clips whose media plays differently and to enableChanged
    // (when given) those whose enable bytes changed. False when no entry
    // was restored.
    bool Apply(CProject* project, bool redo, const std::function<bool(int64_t)>& shown,
               CComponentList* mediaChanged, CComponentList* enableChanged = nullptr);

    // After an Apply: the timeline restored, as the project now holds it.
    CTimeline& Restored() { return m_Entry.m_Timeline; }

private:
    CUndoData m_Entry;
};
