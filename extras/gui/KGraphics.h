#pragma once

#include "platform/Component.h"
#include "platform/gui/Canvas.h"

#include <string>
#include <vector>

/// Draws the graphs of formulas in x, with axes and a grid.
class TKGraphics : public TComponent
{
public:
    using TComponent::TComponent;

    /// What DrawToCanvas returns after Cancel.
    static constexpr int Cancelled = -1;

    /// One formula per line, as KParser reads it.
    std::vector<std::string> Expressions;
    /// For each formula its TColor, as a decimal number.
    std::vector<std::string> Colors;
    /// For each formula the distance in x between two samples. It is never less than one column.
    std::vector<std::string> Steps;
    TColor Background = WhiteColor;
    /// A pixel for each sample, in place of lines between them.
    bool PointsOnly = true;
    /// Draws the two axes.
    bool Cross = true;
    TColor CrossColor = BlackColor;
    bool Grid = false;
    TColor GridColor = SilverColor;
    long double GridSpace = 1;
    long double X_From = -10;
    long double X_To = 10;
    long double Y_From = -10;
    long double Y_To = 10;
    int DestinationWidth = 640;
    int DestinationHeight = 480;
    /// When positive, a sample whose |y| reaches it is not joined to the one before.
    long double Y_MaxDifference = 0;
    /// Wipes the drawing's area first. Otherwise only the area round (10, 10) gets the background, up to the first
    /// pixels that already have its colour.
    bool ClearCanvas = true;

    void SetExpressions(const std::vector<std::string>& lines) { Expressions = lines; }
    void SetColors(const std::vector<std::string>& lines) { Colors = lines; }
    void SetSteps(const std::vector<std::string>& lines) { Steps = lines; }
    void SetGridSpace(long double value) { GridSpace = value; }
    void SetMinusX(long double value) { X_From = value; }
    void SetPlusX(long double value) { X_To = value; }
    void SetMinusY(long double value) { Y_From = value; }
    void SetPlusY(long double value) { Y_To = value; }
    void SetDestWidth(int value) { DestinationWidth = value; }
    void SetDestHeight(int value) { DestinationHeight = value; }
    void SetAbstand(long double value) { Y_MaxDifference = value; }

    /// Returns 0, or the position (from 1) of the last formula that did not parse, or Cancelled. A curve is broken
    /// where its formula has no value. Pending events are processed before each grid line and each formula.
    ///
    /// Throws std::invalid_argument, before it draws, for a range or grid spacing that is empty or not finite; and
    /// std::out_of_range on reaching a formula that has no line in Steps or Colors.
    int DrawToCanvas(TCanvas& canvas);

    /// Ends the running drawing. What is drawn stays.
    void Cancel() { CancelRequested = true; }

    /// The column and the row of a value, where `size` pixels show the range `from` to `to`. A result far outside any
    /// canvas is capped. Throws std::invalid_argument for a range that is empty or not finite.
    static int UmrechnenX(long double value, int size, double from, double to);
    static int UmrechnenY(long double value, int size, double from, double to);

private:
    class Drawing;

    bool CancelRequested = false;
};
