// Dialog units come from the dialog's font, so texts laid out for that font fit.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

void RegisterUiTestResources();

namespace {

// Measures the text in the control's own font with the ampersands taken out, since a mnemonic mark
// takes no width on screen: "&Velocità %:" is measured as "Velocità %:".
CSize TextSize(CWnd* control)
{
    CString text;
    control->GetWindowText(text);
    text.Replace("&", "");
    CClientDC dc(control);
    dc.SelectObject(control->GetFont());
    return dc.GetTextExtent(text);
}

TEST(DialogUnits, BaseUnitsAreTheDialogFontsAverageLetterAndHeight)
{
    UiTestApp ui;
    RegisterProgramResources();
    RegisterUiTestResources();
    UiSetResourceLanguage(UiLanguage_Italian);
    const UiDialogRes* res = UiFindDialogResource(IDD_DEMO_PRICE);
    ASSERT_NE(res, nullptr);
    const QFontMetrics fm(uigdi::Lookup(UiTemplateFont(res))->font);
    const SIZE base = UiDialogBaseUnits(res);
    const int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds to nearest. A width of 390 gives 15, then 16 / 2 = 8 for an average of
    // 7.5.
    EXPECT_EQ(base.cx, (letters / 26 + 1) / 2);
    EXPECT_EQ(base.cy, fm.height());
    // A horizontal unit is a quarter of the base width. Multiplying first keeps the fraction: with
    // a base of 7, 200 units are 1400 / 4 = 350 pixels.
    EXPECT_EQ(UiDialogUnitsToPixelsX(200, res), 200 * base.cx / 4);

    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_DEMO_PRICE));
    dialog.ShowWindow(SW_SHOW);
    // The label "&Velocità %:" (40 units) and the button "Nuova cartella" (56 units) hold their texts.
    struct Case { int index; int margin; };
    // The index counts the dialog's children from 0 in GW_HWNDNEXT order, so it depends on the
    // order of items in the template. The margin is the extra room wanted beside the text.
    for (const Case c : {Case{2, 0}, Case{5, 4}}) {
        CWnd* control = nullptr;
        int n = 0;
        for (CWnd* w = dialog.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            if (n++ == c.index)
                control = w;
        ASSERT_NE(control, nullptr);
        RECT r;
        control->GetClientRect(&r);
        CString text;
        control->GetWindowText(text);
        EXPECT_GE(r.right, TextSize(control).cx + c.margin) << (const char*)text;
    }
    ui.SavePng(dialog, "dialog-units-italian.png");
    dialog.DestroyWindow();
    UiSetResourceLanguage(UiLanguage_English);
}

}  // namespace
