#pragma once
// The multicam picture: the layers laid out as a grid by their count (1, 2 x 2,
// 3 x 3 or 4 x 4), each cell labelled with its angle number, the angle on air
// framed in red. One picture is built per frame, between Begin and End.

#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

#include "plugins/devices/System/PlanarImage.h"

struct MediaBuffer;

class MulticamGrid {
public:
    // Cells a side for a layer count: 1 for 1, 2 up to 4, 3 up to 9, else 4.
    static int GridSide(int layers);

    void SetLayerCount(int layers);
    int LayerCount() const { return layers_; }
    void Begin(QSize size);
    // Draws the frame into the cell of its layer index, converted once to the
    // cell's size (an unconverted picture straight from its planes); frames
    // of layers the grid has no cell for are left out.
    void Add(const MediaBuffer& frame);
    // Labels and the on-air frame; the finished picture.
    const QImage& End();

private:
    QRect CellRect(int index) const;

    int layers_ = 1;
    int side_ = 1;
    QImage canvas_;
    std::vector<char> filled_;
    std::vector<char> onAir_;
    std::vector<std::unique_ptr<PlanarImage>> converters_;   // one per cell: each keeps its scaler
};
