/*
 * Implements font families, fonts and string formats as small checked objects. A family turns its
 * name into a host face and notes whether that face exists; a font copies the family, takes over
 * its failure and then checks its own size and unit. Constructors cannot return a status, so they
 * leave the outcome in the object for later calls to report. The string format setters refuse
 * values outside their enum's range and keep the old setting.
 */
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/PixelStore.h"

#include "platform/com/WideText.h"
#include "platform/ui/HostFaces.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

namespace Gdiplus {

namespace {

std::string HostFaceFor(const std::wstring& name)
{
    return UiHostFace(NarrowText(name.c_str()));
}

bool KnownFace(const std::wstring& name, const std::string& host)
{
    if (UiIsBundledFace(host))
        return true;
    // The font database needs a running QGuiApplication. Without one the face is taken as known,
    // so the same name may get a different answer once the application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    return QFontDatabase::hasFamily(QString::fromStdString(host));
}

}  // namespace

// ---- FontFamily ----

FontFamily::FontFamily(const WCHAR* name, const FontCollection*)
{
    if (!name) {
        status_ = InvalidParameter;
        return;
    }
    // The name and host face stay set even when the face is unknown, so GetFamilyName can still
    // copy the name while returning FontFamilyNotFound.
    name_ = name;
    hostFace_ = HostFaceFor(name_);
    if (!KnownFace(name_, hostFace_))
        status_ = FontFamilyNotFound;
}

const FontFamily* FontFamily::GenericSansSerif()
{
    // Built on the first call and shared by later ones, so callers must not delete it. Its status
    // is also settled at that first call.
    static const FontFamily family(L"Microsoft Sans Serif");
    return &family;
}

const FontFamily* FontFamily::GenericSerif()
{
    static const FontFamily family(L"Times New Roman");
    return &family;
}

const FontFamily* FontFamily::GenericMonospace()
{
    static const FontFamily family(L"Courier New");
    return &family;
}

Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID) const
{
    if (!name)
        return InvalidParameter;
    // One place is kept for the terminator: with an LF_FACESIZE of 32, a 40-character name is cut
    // to 31. The buffer must have room for LF_FACESIZE characters.
    const size_t n = std::min(name_.size(), size_t(LF_FACESIZE - 1));
    std::copy(name_.begin(), name_.begin() + n, name);
    name[n] = 0;
    return status_;
}

// ---- Font ----

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
{
    if (!family) {
        last_.Keep(status_ = InvalidParameter);
        return;
    }
    Init(*family, emSize, style, unit);
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection*)
{
    if (!familyName) {
        last_.Keep(status_ = InvalidParameter);
        return;
    }
    // The temporary family lasts only for this call, which is enough because Init copies it.
    Init(FontFamily(familyName), emSize, style, unit);
}

void Font::Init(const FontFamily& family, REAL emSize, INT style, Unit unit)
{
    family_ = family;
    emSize_ = emSize;
    style_ = style;
    unit_ = unit;
    // A family failure wins over a bad size or unit. Writing !(emSize > 0) refuses NaN along with
    // zero and negatives. UnitDisplay is refused although it has a scale, and UnitWorld is let
    // through although its scale is 0.
    if (family.GetLastStatus() != Ok)
        status_ = family.GetLastStatus();
    else if (!(emSize > 0) || unit == UnitDisplay || (detail::PixelsPerUnit(unit) == 0.0 && unit != UnitWorld))
        status_ = InvalidParameter;
    last_.Keep(status_);
}

// The family is copied out even from a font that failed; the returned status then tells of that
// failure.
Status Font::GetFamily(FontFamily* family) const
{
    if (!family)
        return last_.Keep(InvalidParameter);
    *family = family_;
    return status_;
}

// World units pass unscaled, since PixelsPerUnit gives 0 for them and the product would wipe out
// the size. A 12-point font gives 16.
REAL Font::EmSizeInPixels() const
{
    return unit_ == UnitWorld ? emSize_ : REAL(emSize_ * detail::PixelsPerUnit(unit_));
}

// ---- StringFormat ----

StringFormat::StringFormat(const StringFormat* format)
{
    if (format)
        *this = *format;
    else
        last_.Keep(InvalidParameter);
}

const StringFormat* StringFormat::GenericDefault()
{
    static const StringFormat format;
    return &format;
}

const StringFormat* StringFormat::GenericTypographic()
{
    // The lambda finishes the flags and trimming before the shared object becomes const and
    // visible to callers.
    static const StringFormat format = [] {
        StringFormat f(StringFormatFlagsNoClip | StringFormatFlagsLineLimit | StringFormatFlagsNoFitBlackBox);
        f.SetTrimming(StringTrimmingNone);
        return f;
    }();
    return &format;
}

Status StringFormat::SetAlignment(StringAlignment align)
{
    // A cast can put any integer into an enum argument, so both ends are tested. This relies on
    // the enumerators being consecutive from Near to Far.
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return last_.Keep(InvalidParameter);
    align_ = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align)
{
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return last_.Keep(InvalidParameter);
    lineAlign_ = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming)
{
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return last_.Keep(InvalidParameter);
    trimming_ = trimming;
    return Ok;
}

}  // namespace Gdiplus
