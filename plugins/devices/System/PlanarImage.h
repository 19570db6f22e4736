#pragma once
// A source's unconverted picture (a MediaBuffer of MEDIA_FORMAT_PLANAR) made
// into an upright image at the size it is shown, in one conversion.

#include <QImage>
#include <QSize>

struct PlanarPicture;
struct SwsContext;

class PlanarImage {
public:
    PlanarImage() = default;
    ~PlanarImage();
    PlanarImage(const PlanarImage&) = delete;
    PlanarImage& operator=(const PlanarImage&) = delete;

    // The shown part of the picture scaled to size, valid until the next call;
    // null when it cannot be converted.
    QImage Convert(const PlanarPicture& picture, QSize size);

private:
    SwsContext* context_ = nullptr;
    QImage image_;   // rows padded to whole blocks of the scaler, reused
};
