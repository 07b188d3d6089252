/*
 * Draws filled rectangles, flood fills and lines straight into the pixels of a QImage that it
 * refers to but does not own. The constructor's conversion to 32-bit RGB comes first for a reason:
 * FillRect writes whole scan lines as QRgb values. LineTo starts where the last MoveTo or LineTo
 * left the pen.
 */
#include "platform/gui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Swaps the byte order: 0x0000FF, which is red here, becomes 0xFFFF0000. The alpha byte is always
// full, as in what QImage::pixel returns, so FloodFill can compare the two directly.
QRgb ToRgb(TColor color)
{
    return qRgb(static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                static_cast<std::uint8_t>(color >> 16));
}

/// Calls `plot(x, y)` for each pixel of a line that is at least as wide as it is high, as far as it lies within `size`.
template <typename Plot>
void TraceFlatLine(QPoint from, QPoint to, QSize size, Plot plot)
{
    // In a flat line the height is at most the width, so equal columns mean a line without length.
    // It also keeps the slope from dividing by zero.
    if (from.x() == to.x())
        return;
    const bool rightwards = from.x() < to.x();
    // The start is drawn and the end is not, in either direction. From column 5 to column 2 this
    // gives 3 to 5.
    const int first = std::max(rightwards ? from.x() : to.x() + 1, 0);
    const int last = std::min(rightwards ? to.x() - 1 : from.x(), size.width() - 1);
    const double slope = (static_cast<double>(to.y()) - from.y()) / (static_cast<double>(to.x()) - from.x());
    for (int x = first; x <= last; ++x) {
        // The row stays a double until it is known to lie in the image, so far-off coordinates
        // can't overflow an int. From (0, 0) to (4, 2) the rows are 0, 1, 1, 2.
        const double y = from.y() + std::round(slope * (static_cast<double>(x) - from.x()));
        if (y >= 0 && y < size.height())
            plot(x, static_cast<int>(y));
    }
}

} // namespace

TCanvas::TCanvas(QImage& image) : Image(image)
{
    Image.convertTo(QImage::Format_RGB32);
}

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    left = std::clamp(left, 0, Width());
    // Clamping to at least `left` makes the count below zero rather than negative when the sides
    // are swapped.
    right = std::clamp(right, left, Width());
    for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(Image.scanLine(y)) + left, right - left, ToRgb(BrushColor));
}

void TCanvas::FloodFill(int x, int y, TColor border)
{
    // The brush need not be the border colour, so a pixel's colour doesn't tell whether it has been visited.
    std::vector<bool> visited(static_cast<std::size_t>(Width()) * Height());
    // An explicit stack instead of recursion, so a large area can't exhaust the call stack. A
    // pixel is marked before it is pushed and therefore enters at most once.
    std::vector<QPoint> pending;
    const auto visit = [&, borderRgb = ToRgb(border), brushRgb = ToRgb(BrushColor)](QPoint point) {
        if (!Image.valid(point))
            return;
        const std::size_t index = static_cast<std::size_t>(point.y()) * Width() + point.x();
        if (visited[index] || Image.pixel(point) == borderRgb)
            return;
        visited[index] = true;
        Image.setPixel(point, brushRgb);
        pending.push_back(point);
    };

    visit({x, y});
    while (!pending.empty()) {
        const QPoint point = pending.back();
        pending.pop_back();
        for (const QPoint step : {QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)})
            visit(point + step);
    }
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = std::exchange(PenPosition, {x, y});
    const QRgb pen = ToRgb(PenColor);
    // Widened to 64 bits, since the distance between two int coordinates may not fit into an int.
    if (std::abs(std::int64_t{x} - from.x()) >= std::abs(std::int64_t{y} - from.y())) {
        TraceFlatLine(from, PenPosition, Image.size(), [&](int column, int row) { Image.setPixel(column, row, pen); });
    } else {
        // A steep line is traced with its axes swapped, so that every row gets a pixel; the
        // callback swaps them back.
        TraceFlatLine(from.transposed(), PenPosition.transposed(), Image.size().transposed(),
                      [&](int row, int column) { Image.setPixel(column, row, pen); });
    }
}
