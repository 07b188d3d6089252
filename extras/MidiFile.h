#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string_view>

// The pieces of a Standard MIDI File.

constexpr int TicksPerQuarterNote = 768;
constexpr int TicksPerWholeNote = 4 * TicksPerQuarterNote;

/// The ticks of a length code: a note value "1", "2", "4", "8", "16" or "32", by itself or after "T" (triplet),
/// "P" (dotted) or "D" (double-dotted). 0 for any other text.
int TicksOfLength(std::string_view code);

/// A delta time as a variable-length quantity.
struct DeltaTimeBytes {
    std::uint8_t First = 0;
    std::optional<std::uint8_t> Second;
};

/// Two zero bytes for a text that is no length code.
DeltaTimeBytes GetDeltaTimeBytes(std::string_view code);

void WriteBytes(std::ostream& file, std::initializer_list<std::uint8_t> bytes);
void WriteBigEndian32(std::ostream& file, std::uint32_t value);

/// A format other than 1 or 2 is written as 0.
void WriteHeaderChunk(std::ostream& file, int format, std::uint8_t trackCount);
void WriteTrackHeader(std::ostream& file, std::uint32_t length);

/// "4/4", "6/8" or "3/4"; throws std::invalid_argument for anything else.
void WriteTimeSignature(std::ostream& file, std::string_view signature);

/// 120 quarter notes a minute.
void WriteTempo(std::ostream& file);
void WriteChannelPrefix(std::ostream& file, std::uint8_t channel);
void WriteEndOfTrack(std::ostream& file);
