/*
 * Composes one preview picture from up to 16 layers. Begin clears the canvas and the per-cell
 * marks, Add draws a frame into its layer's cell and sets the marks, and End uses them to fill the
 * cells left empty and to frame those on air, then hands out the canvas. The layer count must be
 * set before Begin, which sizes the marks from it.
 */
#include "plugins/devices/System/MulticamGrid.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "kernel/MediaBuffer.h"
#include "platform/imageconverter/PlanarPicture.h"
#include "plugins/devices/System/VideoWindow.h"

namespace {

constexpr int kGap = 2;
const QColor kEmptyCell(32, 32, 32);
const QColor kOnAir(230, 0, 0);

}  // namespace

int MulticamGrid::GridSide(int layers)
{
    if (layers <= 1) return 1;
    if (layers <= 4) return 2;
    if (layers <= 9) return 3;
    return 4;
}

void MulticamGrid::SetLayerCount(int layers)
{
    layers_ = std::clamp(layers, 1, 16);
    side_ = GridSide(layers_);
}

// Cells are whole pixels, inset by the gap on each side; the remainder of the division stays black
// at the right and bottom. At 640 x 360 with three a side, cell 4 is at (215, 122) and 209 x 116
// in size.
QRect MulticamGrid::CellRect(int index) const
{
    const int w = canvas_.width() / side_, h = canvas_.height() / side_;
    const int column = index % side_, row = index / side_;
    return QRect(column * w + kGap, row * h + kGap, w - 2 * kGap, h - 2 * kGap);
}

void MulticamGrid::Begin(QSize size)
{
    if (!size.isValid() || size.width() < 64 || size.height() < 36) size = QSize(640, 360);
    size = size.boundedTo(QSize(3840, 2160));
    if (canvas_.size() != size) canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(Qt::black);
    filled_.assign(size_t(layers_), 0);
    onAir_.assign(size_t(layers_), 0);
}

void MulticamGrid::Add(const MediaBuffer& frame)
{
    const int index = frame.layerIndex;
    if (canvas_.isNull() || index < 0 || index >= layers_) return;
    const QRect cell = CellRect(index);
    QPainter painter(&canvas_);
    if (frame.format == MEDIA_FORMAT_PLANAR) {
        if (!frame.data || frame.width <= 0 || frame.height == 0) return;
        const QRect fitted = AspectFitRect(QSize(frame.width, std::abs(frame.height)), cell);
        if (converters_.size() < size_t(layers_)) converters_.resize(size_t(layers_));
        auto& converter = converters_[size_t(index)];
        if (!converter) converter = std::make_unique<PlanarImage>();
        // The picture borrows the converter's buffer, so it is drawn before that converter runs
        // again.
        const QImage picture = converter->Convert(*reinterpret_cast<const PlanarPicture*>(frame.data), fitted.size());
        if (picture.isNull()) return;
        painter.drawImage(fitted.topLeft(), picture);
    } else {
        const QImage picture = FrameToImage(frame, cell.size());
        if (picture.isNull()) return;
        painter.drawImage(AspectFitRect(picture.size(), cell), picture);
    }
    // Reached only after drawing, so a frame that could not be converted leaves the marks as they
    // were.
    filled_[size_t(index)] = 1;
    if (frame.inPicture) onAir_[size_t(index)] = 1;
}

const QImage& MulticamGrid::End()
{
    if (canvas_.isNull()) return canvas_;
    QPainter painter(&canvas_);
    // Text needs the application's font system; a host without one gets the cells alone.
    const bool canWrite = QGuiApplication::instance() != nullptr;
    for (int i = 0; i < layers_; ++i) {
        const QRect cell = CellRect(i);
        if (!filled_[size_t(i)]) painter.fillRect(cell, kEmptyCell);
        if (canWrite) {
            QFont font("DejaVu Sans");
            font.setBold(true);
            font.setPixelSize(std::max(10, cell.height() / 8));
            painter.setFont(font);
            const QString label = QString::number(i + 1);
            const QRect box(cell.left() + 4, cell.top() + 4, painter.fontMetrics().horizontalAdvance(label) + 10,
                            painter.fontMetrics().height() + 2);
            painter.fillRect(box, QColor(0, 0, 0, 160));
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignCenter, label);
        }
        if (onAir_[size_t(i)]) {
            const int width = std::max(4, cell.height() / 25);
            QPen pen(kOnAir, width);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // The pen straddles its outline, so the rectangle moves in by half the width; an odd 5
            // splits into 2 and 3, and the frame stays within the cell.
            painter.drawRect(cell.adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
        }
    }
    // The painter must let go of the canvas before the caller uses it.
    painter.end();
    return canvas_;
}
