/*
 * Tells a start as the tool of a round trip from an ordinary one, and on an ordinary one offers to
 * put back a project whose exchange was left unfinished.
 */
#include "app/RoundTripChild.h"

#include "app/ResourceText.h"

#include "editing/MulticamRoundTrip.h"
#include "platform/ui/Mfc.h"
#include "res/ExternalToolsIds.h"

#include <cstdlib>
#include <cstring>
#include <string>

bool IsRoundTripChild()
{
    const char* mark = std::getenv(kRoundTripChildVariable);
    return mark != nullptr && std::strcmp(mark, "1") == 0;
}

int OfferMulticamExchangeRecovery()
{
    const std::string folder = MulticamStateFolder();
    std::string projectFile;
    // The child test comes first: a child's exchange belongs to the program still waiting for it
    // and must not be offered for recovery.
    if (IsRoundTripChild() || !CMulticamExchangeFiles::FindLeftover(folder, &projectFile))
        return 0;
    const CString question = LoadStringWith(IDS_EXCHANGE_LEFT_OVER, projectFile.c_str());
    CString caption;
    caption.LoadString(IDS_WARNING_DOTS);
    if (UiMessageBox(nullptr, question, caption, MB_YESNO | MB_ICONWARNING) != IDYES) {
        CMulticamExchangeFiles::Discard(folder);
        return 0;
    }
    if (CMulticamExchangeFiles::Recover(folder) != 0) {
        CString text;
        text.LoadString(IDS_EXCHANGE_RECOVERY_FAILED);
        UiMessageBox(nullptr, text, caption, MB_OK | MB_ICONSTOP);
        return -1;
    }
    return 1;
}
