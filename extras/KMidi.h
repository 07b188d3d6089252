#pragma once

#include "platform/Component.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// Writes a table of chords as a Standard MIDI File. There is one table, which all objects share.
class TKMidi : public TComponent
{
public:
    using TComponent::TComponent;

    /// When clear, a length of 128 ticks or more is rounded down to a multiple of 128.
    bool ExactDelta = false;

    /// Appends a chord: note numbers such as "60,64,67", a length code (see TicksOfLength) and a velocity. They are
    /// checked when they are written.
    void AddNote(std::string notes, std::string length, std::string velocity);
    /// Throws std::out_of_range when there is no such row.
    void DeleteNote(int index);
    void ClearNotes();

    /// Writes a valid file, or throws and leaves an existing one as it is: std::invalid_argument for a row that
    /// NoteOnEvent refuses, std::runtime_error when the file cannot be written.
    void WriteMidiFile(const std::string& fileName) const;

    /// The length of the note track's data.
    int CountBytes() const;

    /// Writes one chord: its note-ons, and one length later its note-offs. Throws std::invalid_argument, and writes
    /// nothing, for an unknown length code or a note or velocity that is no number from 0 to 127.
    void NoteOnEvent(std::ostream& file, std::string_view length, std::string_view notes,
                     std::string_view velocity) const;

    /// Replaces the list with the comma-separated items of the text. An empty last item is dropped.
    static void ExtractNotes(std::string_view notes, std::vector<std::string>& list);

    /// 0 for every note below 12.
    static int GetOctave(int note);
    /// With three decimals and a comma. Throws std::out_of_range for a note above 127.
    static std::string GetHz(int note);
    /// 0 for a text that is no length code.
    static long double GetSekundenOfLength(std::string_view code, long double secondsPerWholeNote);
    /// Cut off after three decimals, with a point; "0" from 0 to below 0.1. Throws std::out_of_range unless finite.
    static std::string LongToStr(long double value);

    /// Appends the names of the General MIDI programs 0 to 79.
    static void FillInstrumentList(std::vector<std::string>& list);
    /// The program with exactly this name, or 0.
    static int GetHexInstrument(std::string_view name);
    /// Empty for a program outside 0 to 79.
    static std::string GetStringInstrument(int program);
};
