/*
 * Gives the benchmarks their tools: running other programs, making test files, and taking times,
 * medians, memory and event loop pauses. Failed checks throw, so a benchmark stops instead of
 * reporting figures from a run that went wrong.
 */
#include "bench/Measuring.h"

#include "platform/Bytes.h"
#include "tests/support/Files.h"

#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

using namespace std::chrono_literals;

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what + " failed");
}

std::string Execute(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList words;
    for (const std::string& argument : arguments)
        words << ToDisplay(argument);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ToDisplay(program), words);
    // This is also false when the program could not be started or is still running after 15
    // minutes.
    const bool ended = process.waitForFinished(std::chrono::milliseconds(15min).count());
    Require(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, program);
    return process.readAllStandardOutput().toStdString();
}

void LftpMirror(const std::string& url, const std::string& arguments)
{
    const std::string settings = "set ftp:passive-mode no; set net:connection-limit 1; set ftp:use-mdtm no; "
                                 "set ftp:use-site-utime no; set ftp:use-site-utime2 no; ";
    Execute("lftp", {"--norc", "-c", settings + "open " + url + "; mirror --no-perms " + arguments});
}

namespace {

constexpr std::int64_t Mebibyte = 1 << 20;

} // namespace

void RequireRoom(const std::string& folder, std::int64_t mebibytes)
{
    Require(std::cmp_greater(std::filesystem::space(folder).available, mebibytes * Mebibyte),
            "finding " + std::to_string(mebibytes) + " MiB of room in " + folder);
}

void WriteLargeFile(const std::string& path, std::int64_t mebibytes, int stride)
{
    std::ofstream file(path);
    // Counts the pieces written and a copy without holes: 5120 MiB at a stride of 64 need 5120 +
    // 80.
    RequireRoom(std::filesystem::path(path).parent_path(), mebibytes + mebibytes / stride);
    std::string piece = RandomBytes(Mebibyte);
    // Each piece goes to the end of its stride, at 63, 127 and so on up to 5119 for 5120 MiB at a
    // stride of 64. The last one thus gives the file its full length, provided that `mebibytes` is
    // a multiple of `stride`.
    for (std::int64_t place = stride - 1; place < mebibytes; place += stride) {
        // The number makes each piece differ, so that one copied to the wrong place shows in a
        // comparison.
        std::ranges::copy(std::to_string(place), piece.begin());
        file.seekp(place * Mebibyte) << piece;
    }
    // Flushing first brings out the errors of writes that are still buffered.
    Require(file.flush().good(), "writing " + path);
}

std::string FileSystemType(const std::string& path)
{
    // Not statfs: its magic number is the same for ext2, ext3 and ext4.
    std::istringstream lines(Execute("df", {"--output=fstype", path}));
    std::string heading, type;
    lines >> heading >> type;
    return type;
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    // An odd count takes the middle value twice: indexes 2 and 2 of five values, but 1 and 2 of
    // four. There must be at least one value.
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

double PeakMebibytes()
{
    // Not getrusage: its figure is inherited from the parent.
    const std::string status = FileContent("/proc/self/status");
    const std::string label = "VmHWM:";
    return std::stod(status.substr(status.find(label) + label.size())) / 1024;
}

PauseWatch::PauseWatch()
{
    Heartbeat.callOnTimeout([this] { Beat(); });
    Heartbeat.start(5ms);
    SinceBeat.start();
}

double PauseWatch::LongestMilliseconds()
{
    // Counts the time since the last beat too; otherwise a pause after which the timer has not yet
    // fired would be missed.
    Beat();
    return static_cast<double>(Longest);
}

void PauseWatch::Beat()
{
    Longest = std::max(Longest, SinceBeat.restart());
}
