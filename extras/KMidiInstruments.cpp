#include "extras/KMidi.h"

#include <algorithm>
#include <array>

namespace {

// clang-format off
constexpr std::array<std::string_view, 80> Instruments = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-Tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavichord",
    "Celesta", "Chime", "Music Box", "Vibraphon",
    "Marimba", "Xylophon", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Akkordion", "Harmonica", "Tango Akkordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Acoustic Guitar (Jazz)", "Acoustic Guitar (clean)",
    "Acoustic Guitar (muted)", "Overdriven Guitar", "Distortion", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Strings (tremolo)", "Strings (pizzicato)", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choirs Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Trumpet (muted)",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
};
// clang-format on

} // namespace

void TKMidi::FillInstrumentList(std::vector<std::string>& list)
{
    list.insert(list.end(), Instruments.begin(), Instruments.end());
}

int TKMidi::GetHexInstrument(std::string_view name)
{
    const auto* found = std::find(Instruments.begin(), Instruments.end(), name);
    return found == Instruments.end() ? 0 : static_cast<int>(found - Instruments.begin());
}

std::string TKMidi::GetStringInstrument(int program)
{
    return program >= 0 && program < std::ssize(Instruments) ? std::string(Instruments[program]) : std::string();
}
