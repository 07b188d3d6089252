#include "extras/gui/KGraphics.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

#include <climits>
#include <cmath>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;

class Plotter : public testing::Test
{
protected:
    Plotter() { Image.fill(Blue); }

    void Add(const std::string& formula, const std::string& step = "0", const std::string& color = "255")
    {
        Plot.Expressions.push_back(formula);
        Plot.Steps.push_back(step);
        Plot.Colors.push_back(color);
    }

    int Draw() { return Plot.DrawToCanvas(Canvas); }

    std::vector<int> RowsOf(QRgb color, int column) const
    {
        return Matching(Image.height(), [&](int row) { return Image.pixel(column, row) == color; });
    }

    std::vector<int> ColumnsOf(QRgb color, int row) const
    {
        return Matching(Image.width(), [&](int column) { return Image.pixel(column, row) == color; });
    }

    static std::vector<int> Series(int first, int last, int step = 1)
    {
        return Matching(last + 1, [&](int i) { return i >= first && (i - first) % step == 0; });
    }

    static std::vector<int> Matching(int limit, const std::function<bool(int)>& matches)
    {
        std::vector<int> found;
        for (int i = 0; i < limit; ++i) {
            if (matches(i))
                found.push_back(i);
        }
        return found;
    }

    QImage Image{640, 480, QImage::Format_RGB32};
    TCanvas Canvas{Image};
    TKGraphics Plot;
};

} // namespace

TEST_F(Plotter, DrawsBlackAxesOnWhiteByDefault)
{
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(ColumnsOf(Black, 240), Series(1, 639));
    EXPECT_EQ(RowsOf(Black, 320), Series(1, 479));
    EXPECT_EQ(ColumnsOf(White, 24).size(), 639U);
    EXPECT_EQ(RowsOf(White, 608).size(), 479U);
}

TEST_F(Plotter, DrawsTheGridOutwardsFromTheAxes)
{
    Plot.Grid = true;
    Plot.Cross = false;
    Plot.GridSpace = 2;
    Plot.X_From = -5;
    Plot.X_To = 15;
    Plot.Y_From = -3;
    Plot.Y_To = 7;
    Draw();
    EXPECT_THAT(ColumnsOf(Silver, 5), ElementsAre(32, 96, 224, 288, 352, 416, 480, 544, 608));
    EXPECT_THAT(RowsOf(Silver, 5), ElementsAre(48, 144, 240, 432));
}

TEST_F(Plotter, WithoutClearingFillsOnlyUpToTheBackgroundColour)
{
    Canvas.FillRect(100, 0, 101, 480);
    Plot.ClearCanvas = false;
    Draw();
    EXPECT_EQ(ColumnsOf(White, 50), Series(0, 100));
    EXPECT_EQ(Image.pixel(101, 50), Blue);
}

TEST_F(Plotter, SamplesEachFormulaAtItsStepAndInItsColour)
{
    Add("5", "pi");
    Add("4", "1e9999", " 16711680 blue");
    Add("3", "none", "none");
    Add("x", "1");
    Draw();
    EXPECT_EQ(ColumnsOf(Red, 119), Series(0, 600, 100));
    EXPECT_EQ(ColumnsOf(Blue, 143), Series(0, 600, 100));
    EXPECT_EQ(ColumnsOf(Black, 167), Series(0, 639));
    EXPECT_THAT(RowsOf(Red, 32), ElementsAre(454));
    EXPECT_THAT(RowsOf(Red, 33), IsEmpty());
}

TEST_F(Plotter, JoinsSamplesButNotAcrossAPole)
{
    Plot.PointsOnly = false;
    Add("1/x");
    Draw();
    EXPECT_EQ(RowsOf(Red, 316), Series(413, 463));
    EXPECT_THAT(RowsOf(Red, 320), IsEmpty());
    EXPECT_THAT(ColumnsOf(Red, 240), IsEmpty());
}

TEST_F(Plotter, BreaksTheCurveAtLargeValuesWhenAsked)
{
    Plot.PointsOnly = false;
    Add("tan(x)");
    Draw();
    EXPECT_EQ(ColumnsOf(Red, 200).size(), 12U) << "six branches, and a line down through each pole";
    Plot.Y_MaxDifference = 5;
    Draw();
    EXPECT_EQ(ColumnsOf(Red, 200).size(), 6U);
}

TEST_F(Plotter, ReportsTheLastBadFormulaAndAMissingLine)
{
    for (const char* formula : {"y", "5", "y", "4"})
        Add(formula);
    EXPECT_EQ(Draw(), 3);
    EXPECT_EQ(Image.pixel(5, 143), Red);

    Plot.Colors.pop_back();
    EXPECT_THROW(Draw(), std::out_of_range);
    EXPECT_EQ(Image.pixel(5, 119), Red);
    EXPECT_EQ(Image.pixel(5, 143), White);
}

TEST_F(Plotter, AnEventHandlerCancelsOneDrawing)
{
    Add("5");
    for (const bool grid : {true, false}) {
        Plot.Grid = grid;
        QMetaObject::invokeMethod(
            &Plot, [this] { Plot.Cancel(); }, Qt::QueuedConnection);
        EXPECT_EQ(Draw(), -1);
        EXPECT_EQ(Image.pixel(5, 240), grid ? White : Black);
        EXPECT_EQ(Image.pixel(5, 119), White);
    }
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(Image.pixel(5, 119), Red);
}

TEST_F(Plotter, RefusesEmptyRangesAndSpacingsBeforeItDraws)
{
    Plot.Grid = true;
    for (auto [property, value] :
         {std::pair{&Plot.X_To, -10.0L}, {&Plot.Y_From, NAN}, {&Plot.Y_To, INFINITY}, {&Plot.GridSpace, 0}}) {
        std::swap(*property, value);
        EXPECT_THROW(Draw(), std::invalid_argument);
        std::swap(*property, value);
    }
    EXPECT_EQ(Image.pixel(10, 10), Blue);
}

TEST_F(Plotter, ClipsWhatIsHuge)
{
    Plot.PointsOnly = false;
    Plot.Grid = true;
    Plot.GridSpace = 1e-30L;
    Add("x*1E300+1E290", "1");
    Add("9^999");
    Add("x", "1e4000");
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(ColumnsOf(Red, 100).size(), 1U);

    Plot.DestinationWidth = Plot.DestinationHeight = INT_MAX;
    EXPECT_EQ(Draw(), 0);
}

TEST_F(Plotter, ConvertsValuesToPixelsInRangesOfAnyWidth)
{
    EXPECT_EQ(TKGraphics::UmrechnenX(0, 640, -0.25, 0.25), 320);
    EXPECT_EQ(TKGraphics::UmrechnenX(-10.05, 640, -10, 10), -1);
    EXPECT_EQ(TKGraphics::UmrechnenY(1, 100, -1, 1.5), 20);
}
