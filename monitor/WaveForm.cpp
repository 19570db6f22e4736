/*
 * Averages an envelope's stored minima and maxima over the steps that fall under each pixel
 * column, and draws one vertical line per column. Draw holds the entry's lock throughout, so the
 * envelope cannot be swapped half way. Reset takes no lock itself; its callers must hold it.
 */
#include "monitor/WaveForm.h"

#include "app/ColorScheme.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Pen.h"

#include <algorithm>

void CWaveForm::Reset()
{
    m_Envelope = WaveFormEnvelope();
    m_HasEnvelope = false;
    m_BodySize = 0;
}

int CWaveForm::Draw(WaveFormDrawParams* params)
{
    if (!params || !params->dc || !params->clipRect || !params->columns)
        return -1;
    CLightLockHolder hold(m_Lock);
    if (!m_HasEnvelope)
        return 0;
    const CWaveFormHeader& header = m_Envelope.header;
    const int channels = int(header.m_Channels);
    const int64_t steps = int64_t(m_Envelope.Steps());
    if (params->channel < 0 || params->channel >= channels || params->pixelsPerSecond <= 0.0f)
        return 0;
    const int h = params->clipRect->bottom - params->clipRect->top;
    const int w = params->clipRect->right - params->clipRect->left;
    // Envelope steps per pixel: 100 steps and 50 pixels a second give 2. With a start at 1500 ms
    // the first step is 150, so u = 10 covers steps 170 and 171.
    const double perPixel = double(header.m_StepsPerSecond) / double(params->pixelsPerSecond);
    const int64_t firstStep = int64_t(double(params->mediaStartMs) / 1000.0 * header.m_StepsPerSecond);
    double fullMax = 32767.0, fullMin = -32768.0;
    if (header.m_BitsPerSample == 24) {
        fullMax = 65534.0;
        fullMin = -65535.0;
    } else if (header.m_BitsPerSample == 32) {
        fullMax = 2147483647.0;
        fullMin = -2147483648.0;
    }
    const COLORREF colour = params->grey ? COLOR_GRAY_TEXT : COLOR_WAVEFORM;
    CPen pen(PS_SOLID, 1, colour);
    CDC* dc = params->dc;
    CPen* oldPen = dc->SelectObject(&pen);
    const int step = params->reverse ? -1 : 1;
    int u = params->reverse ? w - params->columns->left : params->columns->left;
    for (int x = params->columns->left; x < params->columns->right; ++x, u += step) {
        const int64_t first = int64_t(u * perPixel) + firstStep;
        // Zoomed in, perPixel falls below 1 and the range is widened to one step; the end is then
        // cut to the envelope's length.
        const int64_t last = std::min<int64_t>(std::max<int64_t>(int64_t(first + perPixel), first + 1), steps);
        double sumMin = 0.0, sumMax = 0.0;
        int64_t count = 0;
        for (int64_t s = std::max<int64_t>(first, 0); s < last; ++s, ++count) {
            // Each channel's minimum and maximum lie side by side: in stereo, step 3 of channel 1
            // is at (3 * 2 + 1) * 2 = 14 and 15.
            const size_t at = (size_t(s) * size_t(channels) + size_t(params->channel)) * 2;
            sumMin += m_Envelope.body[at];
            sumMax += m_Envelope.body[at + 1];
        }
        // A column outside the envelope sums no steps; dividing by 1 gives two zero averages and
        // so a single pixel at mid-height.
        count = std::max<int64_t>(count, 1);
        const double avgMin = sumMin / double(count), avgMax = sumMax / double(count);
        const int yMin = int(h / 2 + (avgMin / fullMin) * -0.9 * 2 * (h * 0.5));
        const int yMax = int(h / 2 + (avgMax / fullMax) * 0.9 * 2 * (h * 0.5));
        if (yMin == yMax) {
            dc->SetPixel(x, yMin, COLOR_WAVEFORM);
        } else {
            dc->MoveTo(x, yMin);
            dc->LineTo(x, yMax);
        }
    }
    // The pen must leave the DC before it is destroyed at the end of this function.
    dc->SelectObject(oldPen);
    return 0;
}
