#pragma once

#include "components/KTimeCalc.h"

#include <QString>

#include <cstdint>
#include <string>

class Language;

/// How far the file in transfer has come. The client reports every block, so that only stores a number; the window
/// reads the texts at its own pace.
class TransferProgress
{
public:
    /// `offset` bytes of the file are at the target already.
    void Start(std::int64_t total, std::int64_t offset);

    /// The figures stay, but the counts of listings that follow are not taken for the file's.
    void Stop() { Running = false; }

    void Reset();

    void KFTPProgress(std::int64_t count)
    {
        if (Running)
            BytesDone = count;
    }

    /// Nothing is shown for an empty file, or one of unknown size.
    bool HasFigures() const { return BytesTotal > 0; }

    int GaugePosition() const;
    QString Title(const Language& language) const;
    std::string TimeLeft();

    /// The speed since the previous call, which is to be a second ago.
    std::string TakeSpeed();

private:
    int Percent() const;

    TKTimeCalc KTimeCalc1;
    bool Running = false;
    std::int64_t BytesTotal = 0;
    std::int64_t BytesDone = 0;
    std::int64_t StartOffset = 0;
    std::int64_t LastByteCount = 0;
};
