#include "core/TransferProgress.h"

#include "core/Formats.h"
#include "core/Texts.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::int64_t StopwatchUnit = 1000;

} // namespace

void TransferProgress::Start(std::int64_t total, std::int64_t offset)
{
    // The speed counts on across files, and never counts the bytes that a resumed file had already.
    LastByteCount += offset - BytesDone;
    BytesTotal = total;
    BytesDone = StartOffset = offset;
    Running = true;
    KTimeCalc1.MaxPosition = (total - offset) / StopwatchUnit;
    KTimeCalc1.Start();
}

void TransferProgress::Reset()
{
    Running = false;
    BytesTotal = BytesDone = LastByteCount = 0;
}

int TransferProgress::GaugePosition() const
{
    const int percent = Percent();
    return percent == 0 ? 0 : std::min(percent + 1, 100);
}

QString TransferProgress::Title(const Language& language) const
{
    return QString::number(Percent()) + "%  ( " + QString::number(BytesDone) + language.LangText(Text::Of) +
           QString::number(BytesTotal) + language.LangText(Text::BytesEnd);
}

std::string TransferProgress::TimeLeft()
{
    KTimeCalc1.Position = (BytesDone - StartOffset) / StopwatchUnit;
    return TKTimeCalc::GetTimeString(KTimeCalc1.GetTimeInt());
}

std::string TransferProgress::TakeSpeed()
{
    return FormatSpeed(BytesDone - std::exchange(LastByteCount, BytesDone));
}

int TransferProgress::Percent() const
{
    if (!HasFigures())
        return 0;
    return BytesDone >= BytesTotal ? 100 : static_cast<int>(BytesDone * 100 / BytesTotal);
}
