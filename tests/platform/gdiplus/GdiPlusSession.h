#pragma once
// What the picture layer's tests share: a started layer, a Qt application on
// the offscreen platform for text, and pixel helpers.

#include "platform/gdiplus/GdiPlus.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace gdiplus_test {

// Text needs a QGuiApplication, as the program makes at start-up.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "gdiplus_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app_ = new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
};

// One start-up token for the life of a test.
struct Session {
    ULONG_PTR token = 0;
    Session()
    {
        Gdiplus::GdiplusStartupInput input;
        EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    ~Session() { Gdiplus::GdiplusShutdown(token); }
};

inline Gdiplus::ARGB At(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color c;
    if (bitmap.GetPixel(x, y, &c) != Gdiplus::Ok)
        return 0xDEADBEEF;
    return c.GetValue();
}

// A folder of this test program's own (TESSARO_TEST_WORK, set by the build).
inline std::string WorkFolder()
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    return work ? std::string(work) : std::string("/tmp");
}

inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The first encoder whose MIME type is the text, as the program looks it up; -1 when none.
inline int GetEncoderClsid(const WCHAR* format, CLSID* clsid)
{
    UINT num = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&num, &size);
    if (size == 0)
        return -1;
    auto* info = static_cast<Gdiplus::ImageCodecInfo*>(std::malloc(size));
    if (!info)
        return -1;
    Gdiplus::GetImageEncoders(num, size, info);
    for (UINT j = 0; j < num; ++j) {
        if (std::wcscmp(info[j].MimeType, format) == 0) {
            *clsid = info[j].Clsid;
            std::free(info);
            return int(j);
        }
    }
    std::free(info);
    return -1;
}

}  // namespace gdiplus_test
