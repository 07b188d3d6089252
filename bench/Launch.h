#pragma once

#include <QProcess>

/// The real executable, seen from outside. It is ended with the object.
class Launch
{
public:
    /// Returns once the window is painted.
    Launch();
    ~Launch();

    double SecondsToWindow() const { return SecondsToWindow_; }

    /// The share of one core that the program uses over the next few seconds.
    double LoadPercent() const;

private:
    QProcess Process;
    double SecondsToWindow_ = 0;
};
