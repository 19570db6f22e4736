/*
 * Checks the device mode record: its defaults, its stored form, and what the reader does with
 * records that are damaged, short or too long. A mode is written to a stream as a size followed by
 * a 701-byte block, and reading fills a fresh object whose defaults cover whatever the record does
 * not supply. Format comparison and list lookup are tested on objects in memory.
 */
#include "model/DeviceMode.h"
#include "model/DeviceModeList.h"

#include "ModelTestSupport.h"

#include <cmath>
#include <limits>

using namespace modeltest;

TEST(DeviceMode, DefaultsAndRoundTrip)
{
    CDeviceMode mode;
    // The unary plus passes a promoted copy, so the assertion macro binds no reference to the
    // record's own field.
    EXPECT_EQ(+(mode.width), 720);
    EXPECT_EQ(+(mode.height), 576);
    EXPECT_EQ(+(mode.aspectX), 16);
    EXPECT_EQ(+(mode.aspectY), 9);
    EXPECT_EQ(static_cast<double>(mode.frameDuration), 400000.0);
    EXPECT_EQ(+(mode.modeByte), 1);
    EXPECT_EQ(+(mode.liveEnabled), 0);

    SetRecordText(mode.modeName, sizeof mode.modeName, "PAL PROX");
    // A reserved byte is set to show that such bytes survive the round trip too.
    mode.reserved690[3] = 0x77;
    mode.frameDuration = 333667.0;
    ByteStream out;
    ASSERT_EQ(mode.Write(out.get()), 0);
    const std::vector<unsigned char> bytes = out.Bytes();
    // Four bytes of size come before the 701 bytes of data.
    ASSERT_EQ(bytes.size(), 705u);
    rewind(out.get());
    CDeviceMode read;
    ASSERT_EQ(read.Read(out.get()), 0);
    // The casts make the comparison start at the data base class, so nothing that CDeviceMode adds
    // around it is compared.
    EXPECT_EQ(memcmp(static_cast<CDeviceModeData*>(&read), static_cast<CDeviceModeData*>(&mode), 701), 0);
}

TEST(DeviceMode, ReaderRepairsFrameDurationsAndShortRecords)
{
    // Being positive and finite is not enough: 1.0 is replaced by the default as well. All three
    // durations are repaired, not just the first.
    const double bad[] = {0.0, -400000.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), 1.0};
    for (double value : bad) {
        CDeviceModeData record;
        record.frameDuration = value;
        record.frameDuration2 = value;
        record.frameDuration3 = value;
        std::vector<unsigned char> bytes;
        AppendSized(bytes, &record, 701);
        ByteStream in(bytes);
        CDeviceMode mode;
        ASSERT_EQ(mode.Read(in.get()), 0) << value;
        EXPECT_EQ(static_cast<double>(mode.frameDuration), 400000.0) << value;
        EXPECT_EQ(static_cast<double>(mode.frameDuration2), 400000.0) << value;
        EXPECT_EQ(static_cast<double>(mode.frameDuration3), 400000.0) << value;
    }
    // An older record of 612 bytes: size, aspect and timing keep the defaults.
    CDeviceModeData older;
    older.width = 1920;   // beyond the stored part
    older.deviceId = 5;
    std::vector<unsigned char> bytes;
    AppendSized(bytes, &older, 612);
    ByteStream in(bytes);
    CDeviceMode mode;
    ASSERT_EQ(mode.Read(in.get()), 0);
    EXPECT_EQ(+(mode.deviceId), 5);
    EXPECT_EQ(+(mode.width), 720);
    EXPECT_EQ(+(mode.aspectY), 9);
    EXPECT_EQ(static_cast<double>(mode.frameDuration), 400000.0);

    std::vector<unsigned char> tooLong;
    AppendSized(tooLong, &older, 701);
    // The size is stored low byte first, so 0xBE, 0x02 reads as 0x02BE = 702, one more than the
    // record can hold. Read then answers -1.
    tooLong[0] = 0xBE;   // 702 and more
    tooLong[1] = 0x02;
    ByteStream longIn(tooLong);
    EXPECT_EQ(mode.Read(longIn.get()), -1);
    EXPECT_EQ(mode.Read(nullptr), -1);
}

// Name, device and second frame duration may differ without changing the answer. The first frame
// duration and formatByte each decide it alone, and a null mode never matches.
TEST(DeviceMode, SameFormatComparesThePictureAndTiming)
{
    CDeviceMode a, b;
    SetRecordText(b.modeName, sizeof b.modeName, "other");
    b.deviceId = 3;
    b.frameDuration2 = 1;
    EXPECT_TRUE(a.IsSameFormat(&b));
    b.frameDuration = 333667;
    EXPECT_FALSE(a.IsSameFormat(&b));
    CDeviceMode c;
    c.formatByte = 1;
    EXPECT_FALSE(a.IsSameFormat(&c));
    EXPECT_FALSE(a.IsSameFormat(nullptr));
}

TEST(DeviceMode, ListLookupIsBounded)
{
    CDeviceModeList list;
    list.Add(new CDeviceMode);
    EXPECT_NE(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(1), nullptr);
    // Zero snaps to the default duration, while 333667 is accepted as it stands.
    EXPECT_EQ(SnapFrameDuration(0), 400000.0);
    EXPECT_EQ(SnapFrameDuration(333667), 333667.0);
}
