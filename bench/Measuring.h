#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

/// Throws "<what> failed" unless the condition holds.
void Require(bool condition, const std::string& what);

/// Runs a program to its end and returns what it printed. Throws when it fails.
std::string Execute(const std::string& program, const std::vector<std::string>& arguments);

/// lftp in active mode on one connection, without the commands that copy permissions and times.
void LftpMirror(const std::string& url, const std::string& arguments);

/// Throws unless the file system of the folder has that much room left.
void RequireRoom(const std::string& folder, std::int64_t mebibytes);

/// Writes every `stride`th mebibyte and leaves holes between. Throws unless there is room for a whole copy too.
void WriteLargeFile(const std::string& path, std::int64_t mebibytes, int stride = 1);

/// The type of the file system that holds the path, as in "ext4" or "tmpfs".
std::string FileSystemType(const std::string& path);

double SecondsOf(const std::function<void()>& work);
double Median(std::vector<double> values);

/// The most memory that this process has had resident.
double PeakMebibytes();

/// Notes the longest time for which the event loop did not come round.
class PauseWatch
{
public:
    PauseWatch();

    double LongestMilliseconds();

private:
    void Beat();

    QTimer Heartbeat;
    QElapsedTimer SinceBeat;
    qint64 Longest = 0;
};
