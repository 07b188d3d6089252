#include "extras/gui/KGraphics.h"

#include "extras/KParser.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr QPoint FillSeed(10, 10);
constexpr QPoint NoPoint(-1, -1);

/// Beyond every canvas, and short enough of the limits of an int to leave room for a neighbour.
constexpr long double FarAway = 2'000'000'000;

int ToPixel(long double position)
{
    if (std::isnan(position))
        throw std::invalid_argument("A value that is not a number has no place in a drawing");
    return static_cast<int>(std::clamp(position, -FarAway, FarAway));
}

/// A range of values spread over a number of pixels.
struct Scale {
    Scale(long double from, long double to, int pixels) : From(from), To(to), Pixels(pixels)
    {
        if (from == to || !std::isfinite(to - from))
            throw std::invalid_argument("The range of a drawing must have two different, finite ends");
    }

    long double PixelsOf(long double distance) const { return std::trunc(distance * Pixels / (To - From)); }
    long double Column(long double x) const { return PixelsOf(x - From); }
    long double Row(long double y) const { return PixelsOf(To - y); }
    long double ValueAt(int column) const { return column * (To - From) / Pixels + From; }

    long double From;
    long double To;
    int Pixels;
};

/// Those of the positions origin + k * step, for k from 1 to count, that lie on a canvas of the extent, each once.
std::vector<int> GridPositions(long double origin, long double step, long double count, int extent)
{
    std::vector<int> positions;
    for (int position = 0; position < extent; ++position) {
        const long double distance = position - origin;
        const long double k = step == 0 && distance == 0 ? 1 : std::round(distance / step);
        if (k >= 1 && k <= count && k * step == distance)
            positions.push_back(position);
    }
    if (step < 0)
        std::reverse(positions.begin(), positions.end());
    return positions;
}

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index)
{
    if (index >= lines.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return lines[index];
}

} // namespace

/// One run of DrawToCanvas. It keeps its own scales, since event handlers may change the properties meanwhile.
class TKGraphics::Drawing
{
public:
    Drawing(const TKGraphics& plot, TCanvas& canvas)
        : Plot(plot),
          Canvas(canvas),
          XScale(plot.X_From, plot.X_To, plot.DestinationWidth),
          YScale(plot.Y_From, plot.Y_To, plot.DestinationHeight),
          BreakAt(plot.Y_MaxDifference)
    {
        if (Plot.Grid && (Plot.GridSpace == 0 || !std::isfinite(Plot.GridSpace)))
            throw std::invalid_argument("The grid spacing must be finite and other than 0");
    }

    int Run()
    {
        DrawBackground();
        if (Plot.Grid && !DrawGrid())
            return Cancelled;
        if (Plot.Cross) {
            Canvas.PenColor = Plot.CrossColor;
            DrawRow(ToPixel(YScale.Row(0)));
            DrawColumn(ToPixel(XScale.Column(0)));
        }

        int lastFailure = 0;
        for (std::size_t index = 0; index < Plot.Expressions.size() && KeepGoing(); ++index) {
            if (!DrawFormula(index))
                lastFailure = static_cast<int>(index) + 1;
        }
        return Plot.CancelRequested ? Cancelled : lastFailure;
    }

private:
    bool KeepGoing() const
    {
        if (!Plot.CancelRequested)
            QCoreApplication::processEvents();
        return !Plot.CancelRequested;
    }

    void DrawBackground()
    {
        if (Plot.ClearCanvas) {
            Canvas.BrushColor = SilverColor;
            Canvas.FillRect(0, 0, XScale.Pixels, YScale.Pixels);
        }
        Canvas.BrushColor = Plot.Background;
        Canvas.FloodFill(FillSeed.x(), FillSeed.y(), Plot.Background);
    }

    void DrawRow(int row)
    {
        Canvas.MoveTo(1, row);
        Canvas.LineTo(XScale.Pixels, row);
    }

    void DrawColumn(int column)
    {
        Canvas.MoveTo(column, 1);
        Canvas.LineTo(column, YScale.Pixels);
    }

    /// False when cancelled.
    bool DrawGrid()
    {
        const long double space = Plot.GridSpace;
        const auto linesTo = [space](long double end) { return std::abs(std::trunc(end / space)); };
        const long double x0 = XScale.Column(0);
        const long double y0 = YScale.Row(0);
        const long double dx = XScale.PixelsOf(space);
        const long double dy = YScale.PixelsOf(space);

        Canvas.PenColor = Plot.GridColor;
        return DrawGridLines(&Drawing::DrawRow, GridPositions(y0, dy, linesTo(YScale.From), Canvas.Height())) &&
               DrawGridLines(&Drawing::DrawRow, GridPositions(y0, -dy, linesTo(YScale.To), Canvas.Height())) &&
               DrawGridLines(&Drawing::DrawColumn, GridPositions(x0, dx, linesTo(XScale.To), Canvas.Width())) &&
               DrawGridLines(&Drawing::DrawColumn, GridPositions(x0, -dx, linesTo(XScale.From), Canvas.Width()));
    }

    bool DrawGridLines(void (Drawing::*draw)(int), const std::vector<int>& positions)
    {
        for (const int position : positions) {
            if (!KeepGoing())
                return false;
            (this->*draw)(position);
        }
        return true;
    }

    /// False when the formula does not parse.
    bool DrawFormula(std::size_t index)
    {
        const std::string& stepLine = LineAt(Plot.Steps, index);
        const std::string& colorLine = LineAt(Plot.Colors, index);
        try {
            Step = Parser.StrToLongDouble(stepLine);
        } catch (const ExpressionError&) {
            // The step of the formula before stays.
        }

        Parser.Expression = LineAt(Plot.Expressions, index);
        if (!Parser.CreateTree())
            return false;
        Canvas.PenColor = static_cast<TColor>(std::strtoll(colorLine.c_str(), nullptr, 10));
        DrawCurve();
        return true;
    }

    void DrawCurve()
    {
        const std::int64_t stride = std::max(ToPixel(XScale.PixelsOf(Step)), 1);
        // The first sample beyond the canvas is the last whose line can reach into it.
        const std::int64_t lastColumn = std::min<std::int64_t>(XScale.Pixels, Canvas.Width() + stride);
        QPoint previous = NoPoint;
        for (std::int64_t next = 1; next <= lastColumn; next += stride) {
            const int column = static_cast<int>(next);
            const std::optional<long double> y = Sample(XScale.ValueAt(column));
            if (!y || (BreakAt > 0 && std::abs(*y) >= BreakAt))
                previous = NoPoint;
            if (!y)
                continue;

            const int row = ToPixel(YScale.Row(*y));
            Canvas.MoveTo(previous.x() == NoPoint.x() ? column - 1 : previous.x(),
                          previous.y() == NoPoint.y() ? row - 1 : previous.y());
            Canvas.LineTo(column, row);
            if (!Plot.PointsOnly)
                previous = {column, row};
        }
    }

    std::optional<long double> Sample(long double x)
    {
        Parser.X = Parser.LongDoubleToStr(x);
        try {
            const long double y = Parser.Evaluate();
            return std::isfinite(y) ? std::optional(y) : std::nullopt;
        } catch (const ExpressionError&) {
            return std::nullopt;
        }
    }

    const TKGraphics& Plot;
    TCanvas& Canvas;
    const Scale XScale;
    const Scale YScale;
    const long double BreakAt;
    KParser Parser;
    long double Step = 1;
};

int TKGraphics::DrawToCanvas(TCanvas& canvas)
{
    CancelRequested = false;
    return Drawing(*this, canvas).Run();
}

int TKGraphics::UmrechnenX(long double value, int size, double from, double to)
{
    return ToPixel(Scale(from, to, size).Column(value));
}

int TKGraphics::UmrechnenY(long double value, int size, double from, double to)
{
    return ToPixel(Scale(from, to, size).Row(value));
}
