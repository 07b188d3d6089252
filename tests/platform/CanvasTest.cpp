/*
 * Draws lines, rectangles and flood fills on a 7 by 4 image and compares every pixel, as rows of
 * letters, with the expected picture.
 */
#include "platform/gui/Canvas.h"

#include <gmock/gmock.h>

#include <climits>

using testing::ElementsAre;

namespace {

class Canvas : public testing::Test
{
protected:
    Canvas() { Drawing.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }

    void Line(int x1, int y1, int x2, int y2)
    {
        Drawing.MoveTo(x1, y1);
        Drawing.LineTo(x2, y2);
    }

    /// "." for white, "#" for black, "r" for red.
    std::vector<std::string> Rows() const
    {
        // A pixel of any other colour makes at() throw, which fails the test.
        const std::map<QRgb, char> letters = {{0xFFFFFFFF, '.'}, {0xFF000000, '#'}, {0xFFFF0000, 'r'}};
        std::vector<std::string> rows(Image.height());
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                rows[y] += letters.at(Image.pixel(x, y));
        return rows;
    }

    // Declared before Drawing, which is constructed from it.
    QImage Image{7, 4, QImage::Format_RGB888};
    TCanvas Drawing{Image};
};

} // namespace

TEST_F(Canvas, LinesLeaveOutTheirEndPointInEveryDirection)
{
    Line(0, 0, 3, 1);
    Line(6, 3, 5, 0);
    Line(4, 3, 2, 3);
    // Red is in the low byte here, but in the third byte of a QRgb.
    Drawing.PenColor = 0x0000FF;
    // The pen already stands at (2, 3), so this line has no length and leaves that pixel white.
    Drawing.LineTo(2, 3);
    Line(0, 2, 0, 3);
    EXPECT_THAT(Rows(), ElementsAre("##.....", "..#..#.", "r.....#", "...##.#"));
}

TEST_F(Canvas, LinesAreClippedHoweverFarTheyReach)
{
    Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    Line(5, INT_MAX, 5, INT_MIN);
    // Runs along row -1, just above the image, and so must leave no mark.
    Line(INT_MAX, -1, INT_MIN, -1);
    EXPECT_THAT(Rows(), ElementsAre("#....#.", ".#...#.", "..#..#.", "...#.#."));
}

TEST_F(Canvas, FloodFillCrossesEveryColourButTheBorderAndDoesNotLeakThroughCorners)
{
    Line(2, 0, 6, 4);
    Drawing.BrushColor = 0x0000FF;
    Drawing.FillRect(0, 1, 3, 2);
    EXPECT_THAT(Rows(), ElementsAre("..#....", "rrr#...", "....#..", ".....#."));
    // Column 7 is outside the image and (2, 0) lies on the border, so neither of the first two
    // fills changes anything. The third starts at (0, 3), passes through the red row up to row 0,
    // and stops at the black diagonal.
    Drawing.FloodFill(7, 0, BlackColor);
    Drawing.FloodFill(2, 0, BlackColor);
    Drawing.FloodFill(0, 3, BlackColor);
    EXPECT_THAT(Rows(), ElementsAre("rr#....", "rrr#...", "rrrr#..", "rrrrr#."));
}
