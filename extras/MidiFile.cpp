#include "extras/MidiFile.h"

#include <stdexcept>
#include <string>

namespace {

enum class MetaEvent : std::uint8_t { ChannelPrefix = 0x20, EndOfTrack = 0x2F, Tempo = 0x51, TimeSignature = 0x58 };

void WriteMetaEvent(std::ostream& file, MetaEvent type, std::initializer_list<std::uint8_t> data)
{
    WriteBytes(file, {0x00, 0xFF, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(data.size())});
    WriteBytes(file, data);
}

} // namespace

int TicksOfLength(std::string_view code)
{
    const int wholeNote = code.starts_with('T')   ? TicksPerWholeNote * 2 / 3
                          : code.starts_with('P') ? TicksPerWholeNote * 3 / 2
                          : code.starts_with('D') ? TicksPerWholeNote * 7 / 4
                                                  : TicksPerWholeNote;
    if (wholeNote != TicksPerWholeNote)
        code.remove_prefix(1);
    for (const int noteValue : {1, 2, 4, 8, 16, 32}) {
        if (code == std::to_string(noteValue))
            return wholeNote / noteValue;
    }
    return 0;
}

DeltaTimeBytes GetDeltaTimeBytes(std::string_view code)
{
    // Seven bits to a byte; the eighth says that another byte follows.
    constexpr int more = 0x80;
    const int ticks = TicksOfLength(code);
    if (ticks == 0)
        return {0, 0};
    if (ticks < more)
        return {static_cast<std::uint8_t>(ticks), std::nullopt};
    return {static_cast<std::uint8_t>(more + ticks / more), static_cast<std::uint8_t>(ticks % more)};
}

void WriteBytes(std::ostream& file, std::initializer_list<std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        file.put(static_cast<char>(byte));
}

void WriteBigEndian32(std::ostream& file, std::uint32_t value)
{
    for (const int shift : {24, 16, 8, 0})
        file.put(static_cast<char>(value >> shift));
}

void WriteHeaderChunk(std::ostream& file, int format, std::uint8_t trackCount)
{
    constexpr std::uint32_t headerLength = 6;
    file << "MThd";
    WriteBigEndian32(file, headerLength);
    WriteBytes(file, {0, static_cast<std::uint8_t>(format == 1 || format == 2 ? format : 0)});
    WriteBytes(file, {0, trackCount});
    WriteBytes(file, {TicksPerQuarterNote >> 8, TicksPerQuarterNote & 0xFF});
}

void WriteTrackHeader(std::ostream& file, std::uint32_t length)
{
    file << "MTrk";
    WriteBigEndian32(file, length);
}

void WriteTimeSignature(std::ostream& file, std::string_view signature)
{
    const auto write = [&file](std::uint8_t beats, std::uint8_t beatAsPowerOfTwo) {
        constexpr std::uint8_t clocksPerClick = 24;
        constexpr std::uint8_t thirtySecondsPerQuarter = 8;
        WriteMetaEvent(file, MetaEvent::TimeSignature,
                       {beats, beatAsPowerOfTwo, clocksPerClick, thirtySecondsPerQuarter});
    };
    if (signature == "4/4")
        write(4, 2);
    else if (signature == "6/8")
        write(6, 3);
    else if (signature == "3/4")
        write(3, 2);
    else
        throw std::invalid_argument("Unknown time signature \"" + std::string(signature) + '"');
}

void WriteTempo(std::ostream& file)
{
    constexpr int microsecondsPerQuarter = 500'000;
    WriteMetaEvent(file, MetaEvent::Tempo,
                   {microsecondsPerQuarter >> 16, (microsecondsPerQuarter >> 8) & 0xFF, microsecondsPerQuarter & 0xFF});
}

void WriteChannelPrefix(std::ostream& file, std::uint8_t channel)
{
    WriteMetaEvent(file, MetaEvent::ChannelPrefix, {channel});
}

void WriteEndOfTrack(std::ostream& file)
{
    WriteMetaEvent(file, MetaEvent::EndOfTrack, {});
}
