/*
 * Creates the tooltip window on first use and registers the client area once as tool 1; later
 * calls only change its text and active state.
 */
#include "app/ToolTipButton.h"

void CToolTipButton::SetToolTipText(const char* text, BOOL activate)
{
    if (!text)
        return;
    if (!m_ToolTip.m_hWnd) {
        m_ToolTip.Create(this);
        m_ToolTip.Activate(TRUE);
    }
    if (m_ToolTip.GetToolCount() == 0) {
        RECT client;
        GetClientRect(&client);
        m_ToolTip.AddTool(this, text, &client, 1);
    }
    m_ToolTip.UpdateTipText(text, this, 1);
    m_ToolTip.Activate(activate);
}
