#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>

/// Red in the low byte, then green, then blue. The high byte is ignored.
using TColor = std::uint32_t;

constexpr TColor BlackColor = 0x000000;
constexpr TColor SilverColor = 0xC0C0C0;
constexpr TColor WhiteColor = 0xFFFFFF;

/// Pixel-exact drawing on an image. Any coordinates will do: what lies outside the image is left out and takes no time.
class TCanvas
{
public:
    /// The image must outlive the canvas. It is converted to 32-bit RGB.
    explicit TCanvas(QImage& image);

    TColor PenColor = BlackColor;
    TColor BrushColor = WhiteColor;

    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }

    /// Fills with the brush, up to but without the right column and the bottom row.
    void FillRect(int left, int top, int right, int bottom);

    /// Gives the brush to every pixel that can be reached from (x, y), by steps up, down, left and right, without
    /// touching a pixel of the border colour.
    void FloodFill(int x, int y, TColor border);

    void MoveTo(int x, int y) { PenPosition = {x, y}; }

    /// Draws from the pen's position up to but without (x, y), and leaves the pen there.
    void LineTo(int x, int y);

private:
    QImage& Image;
    QPoint PenPosition;
};
