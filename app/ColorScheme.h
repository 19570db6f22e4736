#pragma once
// The named colours every window draws with. Each has a built-in default;
// LoadColorScheme replaces those that "StandardColors.ini" names.

#include "platform/afx/Afx.h"
#include "platform/ui/Mfc.h"

extern COLORREF SFONDO_WINDOW;
extern COLORREF SFONDO_WINDOW_LOW;
extern COLORREF GRAY_LINE;
extern COLORREF GRAY_HILINE;
extern COLORREF BORDER_LOWLINE;
extern COLORREF BORDER_HILINE;
extern COLORREF CLIP_3DBORDER_HI;
extern COLORREF LAST_SELECTED_LINE;
extern COLORREF COLOR_FG_TEXT;
extern COLORREF COLOR_BK_TEXT;
extern COLORREF COLOR_BK_TEXT_EDIT;
extern COLORREF COLOR_GRAY_TEXT;
extern COLORREF COLOR_GRAYHI_TEXT;
extern COLORREF COLOR_BK_TEXT_VIDEO;
extern COLORREF COLOR_BK_TEXT_AUDIO;
extern COLORREF COLOR_BK_TEXT_EFFECT;
extern COLORREF COLOR_MRKIN_COL;
extern COLORREF COLOR_CHPTMRK_COL;
extern COLORREF COLOR_MRKOUT_COL;
extern COLORREF COLOR_BIG_TIMECODE;
extern COLORREF COLOR_TIM_CURSOR;
extern COLORREF COLOR_BK_TEXT_MOVIE;
extern COLORREF COLOR_WAVEFORM;
extern COLORREF COLOR_BK_TEXT_SEGMENTS;
extern COLORREF COLOR_BK_COMP_MOVIE;
extern COLORREF COLOR_BK_COMP_SEGMENT;
extern COLORREF COLOR_BK_COMP_UNDEF;
extern COLORREF COLOR_BK_COMP_VIDEO;
extern COLORREF COLOR_BK_COMP_AUDIO;
extern COLORREF COLOR_BK_COMP_EFFECT;
extern COLORREF COLOR_VUMETER_TEXT;
extern COLORREF COLOR_BK_COMP_LIVE;
extern COLORREF COLOR_BK_COMP_IMAGE;
extern COLORREF COLOR_BK_COMP_TITLE;
extern COLORREF COLOR_BK_COMP_DMX;
extern COLORREF COLOR_BK_COMP_VIRTUAL;
extern COLORREF COLOR_BK_DISABLED;
extern COLORREF COLOR_BK_EDIT;
extern COLORREF COLOR_FG_EDIT;
extern COLORREF TOOLBAR_BK_HI;
extern COLORREF TOOLBAR_BK_LOW;
extern COLORREF WTOOLBAR_BK_HI;
extern COLORREF WTOOLBAR_BK_LOW;

// Reads "R", "G" and "B" keys of [section] lines from an INI text file. The
// file is read again on every lookup, as a person may edit it meanwhile.
class CIniReader {
public:
    void SetFilePath(const char* path);
    const char* GetFilePath() const { return m_FilePath; }
    // The value of the key in the section, or the default when the key is
    // missing or empty. The caller owns the copy it gets.
    CString GetValue(const char* section, const char* key, const char* defaultValue) const;

private:
    char m_FilePath[MAX_PATH] = "Config.ini";
};

extern CIniReader g_IniReader;

// 0 when the file (beside the executable; "StandardColors.ini" for null) was
// read, -1 when it cannot be opened: every colour then keeps its value.
int LoadColorScheme(const char* fileName = nullptr);
COLORREF ReadSchemeColor(const char* section, COLORREF defaultColor);
// Every colour back to its built-in default.
void ResetColorScheme();
