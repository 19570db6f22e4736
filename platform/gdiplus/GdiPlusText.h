#pragma once
// Font families, fonts and string layout. Faces of the program's home
// platform ("Arial", "Tahoma", "Times New Roman", "Courier New" ...) are
// drawn with the DejaVu faces every machine of ours has; glyphs come from
// Qt, which needs a QGuiApplication when text is drawn.

#include "platform/gdiplus/GdiPlusTypes.h"

#include <string>

namespace Gdiplus {

typedef WORD LANGID;
constexpr int LF_FACESIZE = 32;

class FontCollection;   // only the installed faces exist here

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

class FontFamily {
public:
    FontFamily() : status_(InvalidParameter) {}
    // FontFamilyNotFound for a face the machine has not (known only once a
    // QGuiApplication exists; before, every face is taken as present).
    explicit FontFamily(const WCHAR* name, const FontCollection* fontCollection = nullptr);
    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();

    FontFamily* Clone() const { return new FontFamily(*this); }
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
    BOOL IsAvailable() const { return status_ == Ok; }
    // A family that is not there stays so: the status is not reset.
    Status GetLastStatus() const { return status_; }

    // The Qt face that draws this family (UTF-8).
    const std::string& HostFace() const { return hostFace_; }

private:
    std::wstring name_;
    std::string hostFace_;
    Status status_ = Ok;
};

class Font {
public:
    // emSize in `unit` (not UnitDisplay); points and the like at 96 dpi.
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* fontCollection = nullptr);

    Font* Clone() const { return new Font(*this); }
    Status GetFamily(FontFamily* family) const;
    REAL GetSize() const { return emSize_; }
    INT GetStyle() const { return style_; }
    Unit GetUnit() const { return unit_; }
    BOOL IsAvailable() const { return status_ == Ok; }
    Status GetLastStatus() const { return last_.Take(); }

    // The em size in world units of a surface at 96 dpi.
    REAL EmSizeInPixels() const;

private:
    void Init(const FontFamily& family, REAL emSize, INT style, Unit unit);
    FontFamily family_;
    REAL emSize_ = 0;
    INT style_ = FontStyleRegular;
    Unit unit_ = UnitPoint;
    Status status_ = Ok;
    LastStatus last_;
};

enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x00000001,
    StringFormatFlagsDirectionVertical = 0x00000002,
    StringFormatFlagsNoFitBlackBox = 0x00000004,
    StringFormatFlagsDisplayFormatControl = 0x00000020,
    StringFormatFlagsNoFontFallback = 0x00000400,
    StringFormatFlagsMeasureTrailingSpaces = 0x00000800,
    StringFormatFlagsNoWrap = 0x00001000,
    StringFormatFlagsLineLimit = 0x00002000,
    StringFormatFlagsNoClip = 0x00004000,
};

enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

// How text lies in its layout rectangle (or around its origin point):
// alignment across, line alignment down. Wrapping at word breaks unless
// NoWrap; text outside a layout rectangle is cut off unless NoClip; an
// ellipsis trimming ends a cut single line with "...".
class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, LANGID language = 0) : flags_(formatFlags) {}
    explicit StringFormat(const StringFormat* format);
    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();

    StringFormat* Clone() const { return new StringFormat(*this); }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return align_; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return lineAlign_; }
    Status SetFormatFlags(INT flags)
    {
        flags_ = flags;
        return Ok;
    }
    INT GetFormatFlags() const { return flags_; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return trimming_; }
    Status GetLastStatus() const { return last_.Take(); }

private:
    INT flags_ = 0;
    StringAlignment align_ = StringAlignmentNear;
    StringAlignment lineAlign_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    LastStatus last_;
};

}  // namespace Gdiplus
