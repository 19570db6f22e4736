/*
 * Checks turning GUIDs into text and back: braces are optional but must come as a pair, hex digits
 * may be in either case, and the output is braced upper case.
 */
#include "platform/com/Com.h"

#include <gtest/gtest.h>

TEST(Guid, ParsesAndFormatsTheRegistryForm) {
    GUID g{};
    ASSERT_TRUE(GuidFromString("{ba824e85-419e-492d-bf57-82430b86470a}", &g));
    EXPECT_EQ(g.Data1, 0xBA824E85u);
    EXPECT_EQ(g.Data2, 0x419E);
    // Data4 takes the last sixteen digits in text order, BF57 then 82430B86470A, so index 0 is BF
    // and index 7 is 0A.
    EXPECT_EQ(g.Data4[0], 0xBF);
    EXPECT_EQ(g.Data4[7], 0x0A);
    EXPECT_EQ(GuidToString(g), "{BA824E85-419E-492D-BF57-82430B86470A}");
    EXPECT_TRUE(IsEqualGUID(g, GuidLiteral("{BA824E85-419E-492D-BF57-82430B86470A}")));
    GUID bare{};
    ASSERT_TRUE(GuidFromString("BA824E85-419E-492D-BF57-82430B86470A", &bare));
    EXPECT_EQ(bare, g);
}

TEST(Guid, RejectsMalformedTextAndLeavesTheTargetAlone) {
    const char* bad[] = {"", "{BA824E85-419E-492D-BF57-82430B86470A", "BA824E85-419E-492D-BF57-82430B86470A}",
                         "{BA824E85-419E-492D-BF57-82430B86470}", "{BA824E85-419E-492D-BF57-82430B86470AA}",
                         "{BA824E85_419E-492D-BF57-82430B86470A}", "{GA824E85-419E-492D-BF57-82430B86470A}"};
    for (const char* text : bad) {
        GUID g = GUID_NULL;
        // A marker that a partly parsed text would overwrite.
        g.Data1 = 7;
        EXPECT_FALSE(GuidFromString(text, &g)) << text;
        EXPECT_EQ(g.Data1, 7u) << text;
    }
    EXPECT_FALSE(GuidFromString(nullptr, nullptr));
}

TEST(Guid, FourLetterSubtypesFollowTheUsualPattern) {
    // The first letter goes in the lowest byte: d, v, s, d are 64, 76, 73, 64, so Data1 reads
    // 64737664.
    EXPECT_EQ(GuidToString(FourCCGuid(MakeFourCC('d', 'v', 's', 'd'))), "{64737664-0000-0010-8000-00AA00389B71}");
}
