#pragma once
// One clip item class per clip type; most only choose their colour and flags.

#include "timeline/ComponentBase.h"

#define DECLARE_COMPONENT_ITEM(name, base)         \
    class name : public base {                     \
        DECLARE_DYNAMIC(name)                      \
    public:                                        \
        explicit name(CWnd* host);                 \
        ~name() override = default;

DECLARE_COMPONENT_ITEM(CComponentVideo, CComponentBase)
};
DECLARE_COMPONENT_ITEM(CComponentAudio, CComponentBase)
    void OnRButtonUp(UINT flags, int x, int y) override;
};
DECLARE_COMPONENT_ITEM(CComponentEffect, CComponentBase)
    void ShowInfo() override;
};
DECLARE_COMPONENT_ITEM(CComponentImage, CComponentBase)
};
DECLARE_COMPONENT_ITEM(CComponentTitle, CComponentBase)
};
DECLARE_COMPONENT_ITEM(CComponentDmx, CComponentBase)
    void ShowInfo() override;
    void OnRButtonUp(UINT flags, int x, int y) override;
};
DECLARE_COMPONENT_ITEM(CComponentMovie, CComponentBase)
    void ShowInfo() override;
    // The movie bar's own drags: the press starts the set-in, set-out or
    // (past the drag threshold) the move of the movie range on the ruler.
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
};
DECLARE_COMPONENT_ITEM(CComponentSegment, CComponentBase)
};
DECLARE_COMPONENT_ITEM(CComponentLive, CComponentBase)
};
DECLARE_COMPONENT_ITEM(CComponentEffectEdit, CComponentEffect)
    // The body with three guide lines, the markers and the curve.
    int Paint(CDC* dc) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    // The middle button zooms while it is held, for a host that hands it on.
    void OnMButtonDown(UINT flags, int x, int y) override;
    void OnMButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
};

#undef DECLARE_COMPONENT_ITEM

// The item class of a clip type, or null for a type that has none.
CComponentBase* CreateComponentItem(int32_t clipType, CWnd* host);
