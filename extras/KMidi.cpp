#include "extras/KMidi.h"

#include "extras/MidiFile.h"
#include "platform/Bytes.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace {

constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t NoteOff = 0x80;
constexpr int MaxDataByte = 127;
constexpr int NotesPerOctave = 12;
constexpr std::size_t Decimals = 3;
constexpr int Thousandths = 1000;

struct Chord {
    std::string Notes;
    std::string Length;
    std::string Velocity;
};

/// The frequencies of an octave's first two notes, in hertz. Their ratio is its semitone.
struct Octave {
    double C;
    double CSharp;
};

constexpr std::array<Octave, 11> Octaves = {{
    {8.1758, 8.662},
    {16.3516, 17.3239},
    {32.7032, 34.6478},
    {65.4064, 69.2957},
    {130.8128, 138.5913},
    {261.6256, 277.1827},
    {523.2512, 554.3654},
    {1046.5025, 1108.7307},
    {2093.0049, 2217.4614},
    {4186.0098, 4434.9229},
    {8372.0196, 8869.8457},
}};

std::vector<Chord>& NoteTable()
{
    static std::vector<Chord> table;
    return table;
}

std::uint8_t DataByte(std::string_view text, const std::string& meaning)
{
    const std::optional<std::int64_t> value = ParseNumber(text);
    if (!value || *value < 0 || *value > MaxDataByte)
        throw std::invalid_argument("The " + meaning + " \"" + std::string(text) + "\" is no number from 0 to 127");
    return static_cast<std::uint8_t>(*value);
}

std::vector<std::uint8_t> Keys(std::string_view notes)
{
    // The comma keeps an empty last item, which is as wrong as any other.
    std::vector<std::string> items;
    TKMidi::ExtractNotes(std::string(notes) + ',', items);
    std::vector<std::uint8_t> keys;
    for (const std::string& item : items)
        keys.push_back(DataByte(item, "note"));
    return keys;
}

/// Writes a track of the events that `writeEvents(stream)` writes.
template <typename Events>
void WriteTrack(std::ostream& file, Events writeEvents)
{
    std::ostringstream track;
    writeEvents(track);
    WriteEndOfTrack(track);
    WriteTrackHeader(file, static_cast<std::uint32_t>(track.view().size()));
    file << track.view();
}

} // namespace

void TKMidi::AddNote(std::string notes, std::string length, std::string velocity)
{
    NoteTable().push_back({std::move(notes), std::move(length), std::move(velocity)});
}

void TKMidi::DeleteNote(int index)
{
    std::vector<Chord>& table = NoteTable();
    if (index < 0 || index >= std::ssize(table))
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    table.erase(table.begin() + index);
}

void TKMidi::ClearNotes()
{
    NoteTable().clear();
}

void TKMidi::WriteMidiFile(const std::string& fileName) const
{
    constexpr int simultaneousTracksFormat = 1;
    constexpr std::uint8_t trackCount = 3;

    std::ostringstream file;
    WriteHeaderChunk(file, simultaneousTracksFormat, trackCount);
    WriteTrack(file, [](std::ostream& track) {
        WriteTimeSignature(track, "4/4");
        WriteTempo(track);
    });
    WriteTrack(file, [this](std::ostream& track) {
        for (const Chord& chord : NoteTable())
            NoteOnEvent(track, chord.Length, chord.Notes, chord.Velocity);
    });
    WriteTrack(file, [](std::ostream& track) { WriteChannelPrefix(track, 1); });
    WriteFile(fileName, file.view());
}

int TKMidi::CountBytes() const
{
    constexpr int eventSize = 4;
    int bytes = eventSize; // the end of the track
    for (const Chord& chord : NoteTable()) {
        const int notes = static_cast<int>(std::count(chord.Notes.begin(), chord.Notes.end(), ',')) + 1;
        bytes += 2 * eventSize * notes + (GetDeltaTimeBytes(chord.Length).Second ? 1 : 0);
    }
    return bytes;
}

void TKMidi::NoteOnEvent(std::ostream& file, std::string_view length, std::string_view notes,
                         std::string_view velocity) const
{
    const std::uint8_t strength = DataByte(velocity, "velocity");
    const std::vector<std::uint8_t> keys = Keys(notes);
    if (TicksOfLength(length) == 0)
        throw std::invalid_argument("Unknown note length \"" + std::string(length) + '"');

    for (const std::uint8_t key : keys)
        WriteBytes(file, {0, NoteOn, key, strength});

    const DeltaTimeBytes delta = GetDeltaTimeBytes(length);
    WriteBytes(file, {delta.First});
    if (delta.Second)
        WriteBytes(file, {ExactDelta ? *delta.Second : std::uint8_t{0}});
    WriteBytes(file, {NoteOff, keys.front(), strength});
    for (std::size_t i = 1; i < keys.size(); ++i)
        WriteBytes(file, {0, NoteOff, keys[i], strength});
}

void TKMidi::ExtractNotes(std::string_view notes, std::vector<std::string>& list)
{
    std::istringstream items{std::string(notes)};
    list.clear();
    for (std::string item; std::getline(items, item, ',');)
        list.push_back(item);
}

int TKMidi::GetOctave(int note)
{
    return std::max(note, 0) / NotesPerOctave;
}

std::string TKMidi::GetHz(int note)
{
    if (note > MaxDataByte)
        throw std::out_of_range("There is no note " + std::to_string(note));
    const Octave& octave = Octaves[GetOctave(note)];
    double hertz = octave.C;
    for (int semitone = 0; semitone < note % NotesPerOctave; ++semitone)
        hertz *= octave.CSharp / octave.C;
    std::string text = std::to_string(static_cast<int>(hertz * Thousandths));
    return text.insert(text.size() - Decimals, ",");
}

long double TKMidi::GetSekundenOfLength(std::string_view code, long double secondsPerWholeNote)
{
    const int ticks = TicksOfLength(code);
    return ticks == 0 ? 0 : ticks * secondsPerWholeNote / TicksPerWholeNote;
}

std::string TKMidi::LongToStr(long double value)
{
    const long double scaled = std::trunc(value * Thousandths);
    if (!std::isfinite(scaled))
        throw std::out_of_range("Only a finite value has decimals");
    std::string text = std::to_string(scaled);
    text.erase(text.find_first_not_of("-0123456789"));
    if (text.size() < Decimals)
        return "0";
    return text.insert(text.size() - Decimals, text.size() == Decimals ? "0." : ".");
}
