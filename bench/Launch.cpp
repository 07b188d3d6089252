/*
 * Starts the program as a separate process and measures it through the X server and its processor
 * clock. The constructor first waits for a black middle pixel, so that a window still closing is
 * not taken for the new one, and then times the span from the start until that pixel changes. The
 * destructor kills the process and waits for its end.
 */
#include "bench/Launch.h"

#include "bench/Measuring.h"

#include <QDeadlineTimer>

#include <ctime>
#include <memory>
#include <thread>

#include <X11/Xutil.h> // last, for its macros

using namespace std::chrono_literals;

namespace {

/// The window opens in the middle of a screen that is black without it.
bool IsWindowPainted(Display* display)
{
    const Screen* screen = DefaultScreenOfDisplay(display);
    XImage* image = XGetImage(display, screen->root, screen->width / 2, screen->height / 2, 1, 1, AllPlanes, ZPixmap);
    const bool painted = XGetPixel(image, 0, 0) != screen->black_pixel;
    XDestroyImage(image);
    return painted;
}

void AwaitWindow(Display* display, bool painted)
{
    const QDeadlineTimer deadline(30s);
    while (IsWindowPainted(display) != painted) {
        Require(!deadline.hasExpired(), "waiting for the window");
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace

Launch::Launch()
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    Require(display != nullptr, "opening the display");
    AwaitWindow(display.get(), false);
    SecondsToWindow_ = SecondsOf([&] {
        Process.start(TESSARO_PROGRAM, QStringList());
        AwaitWindow(display.get(), true);
    });
}

Launch::~Launch()
{
    Process.kill();
    Process.waitForFinished();
}

double Launch::LoadPercent() const
{
    const auto usedSeconds = [this] {
        clockid_t clock = 0;
        timespec used{};
        // This clock adds up all threads of the process, so the result can exceed 100.
        Require(clock_getcpuclockid(static_cast<pid_t>(Process.processId()), &clock) == 0 &&
                    clock_gettime(clock, &used) == 0,
                "reading the program's processor time");
        return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    };
    const double before = usedSeconds();
    const double seconds = SecondsOf([] { std::this_thread::sleep_for(3s); });
    // Divides by the measured time, as the sleep may last longer than asked. 0.06 s used in 3 s
    // gives 2.
    return (usedSeconds() - before) / seconds * 100;
}
