#include "extras/KMidi.h"
#include "extras/MidiFile.h"

#include "tests/support/Files.h"

#include <QProcess>

#include <gmock/gmock.h>

#include <sstream>

namespace {

std::string FromHex(const char* hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

class Midi : public testing::Test
{
protected:
    ~Midi() override { Writer.ClearNotes(); }

    /// The file as midicsv reads it.
    std::string Listing() const
    {
        QProcess reader;
        reader.start("midicsv", {QString::fromStdString(Path)});
        EXPECT_TRUE(reader.waitForFinished(-1) && reader.exitCode() == 0) << reader.errorString().toStdString();
        return reader.readAllStandardOutput().toStdString();
    }

    TempFolder Folder;
    std::string Path = Folder / "song.mid";
    TKMidi Writer;
};

} // namespace

TEST_F(Midi, WritesTheSharedTableByteForByte)
{
    Writer.WriteMidiFile(Path);
    EXPECT_EQ(FileContent(Path).size(), 70U);

    Writer.AddNote("1", "1", "1");
    TKMidi().AddNote("60,64,67", "4", "100");
    EXPECT_THROW(Writer.DeleteNote(2), std::out_of_range);
    EXPECT_THROW(Writer.DeleteNote(-1), std::out_of_range);
    Writer.DeleteNote(0);
    Writer.WriteMidiFile(Path);
    EXPECT_EQ(FileContent(Path), FromHex("4D546864 00000006 0001 0003 0300"
                                         "4D54726B 00000013 00FF580404021808 00FF510307A120 00FF2F00"
                                         "4D54726B 0000001D 00903C64 00904064 00904364"
                                         "8600803C64 00804064 00804364 00FF2F00"
                                         "4D54726B 00000009 00FF200101 00FF2F00"));
}

TEST_F(Midi, EveryLengthCodeLastsItsTicks)
{
    const std::map<std::string, int> lengths = {
        {"1", 3072},  {"2", 1536},  {"4", 768},   {"8", 384},   {"16", 192},  {"32", 96},   {"T1", 2048}, {"T2", 1024},
        {"T4", 512},  {"T8", 256},  {"T16", 128}, {"T32", 64},  {"P1", 4608}, {"P2", 2304}, {"P4", 1152}, {"P8", 576},
        {"P16", 288}, {"P32", 144}, {"D1", 5376}, {"D2", 2688}, {"D4", 1344}, {"D8", 672},  {"D16", 336}, {"D32", 168}};
    for (const bool exact : {false, true}) {
        Writer.ClearNotes();
        Writer.ExactDelta = exact;
        std::ostringstream expected;
        int time = 0;
        for (const auto& [code, ticks] : lengths) {
            EXPECT_EQ(TKMidi::GetSekundenOfLength(code, 3072), ticks) << code;
            Writer.AddNote("0,127", code, "90");
            expected << "2, " << time << ", Note_on_c, 0, 0, 90\n2, " << time << ", Note_on_c, 0, 127, 90\n";
            time += exact || ticks < 128 ? ticks : ticks / 128 * 128;
            expected << "2, " << time << ", Note_off_c, 0, 0, 90\n2, " << time << ", Note_off_c, 0, 127, 90\n";
        }
        expected << "2, " << time << ", End_track\n3, 0, Start_track\n";
        Writer.WriteMidiFile(Path);
        EXPECT_THAT(Listing(), testing::HasSubstr("2, 0, Start_track\n" + expected.str()));
        EXPECT_EQ(std::ssize(FileContent(Path)), 66 + Writer.CountBytes());
    }
}

TEST_F(Midi, ABadRowLeavesTheFileWhole)
{
    PutFile(Path, "old");
    Writer.AddNote("60", "4", "100");
    for (const auto& [notes, length, velocity] : std::vector<std::array<std::string, 3>>{{"", "4", "1"},
                                                                                         {"60,", "4", "1"},
                                                                                         {"60,,64", "4", "1"},
                                                                                         {"128", "4", "1"},
                                                                                         {"60,-1", "4", "1"},
                                                                                         {"C4", "4", "1"},
                                                                                         {"60", "4", "128"},
                                                                                         {"60", "4", "loud"},
                                                                                         {"60", "t4", "1"},
                                                                                         {"60", "T", "1"},
                                                                                         {"60", "64", "1"}}) {
        Writer.AddNote(notes, length, velocity);
        EXPECT_THROW(Writer.WriteMidiFile(Path), std::invalid_argument) << notes << ' ' << length << ' ' << velocity;
        Writer.DeleteNote(1);
    }
    EXPECT_THROW(Writer.WriteMidiFile(Folder / "missing/song.mid"), std::runtime_error);
    EXPECT_EQ(TreeContent(Folder.Path()), (FileTree{{"song.mid", "old"}}));
}

TEST_F(Midi, WritesOtherFormatsAndTimeSignatures)
{
    std::ostringstream file;
    WriteHeaderChunk(file, 7, 1);
    WriteTimeSignature(file, "6/8");
    WriteTimeSignature(file, "3/4");
    EXPECT_THROW(WriteTimeSignature(file, "5/4"), std::invalid_argument);
    EXPECT_EQ(file.str(), FromHex("4D546864 00000006 0000 0001 0300 00FF580406031808 00FF580403021808"));
}

TEST_F(Midi, ConvertsNotesAndSeconds)
{
    for (const auto& [note, octave, hertz] : std::vector<std::tuple<int, int, std::string>>{{-25, 0, "8,175"},
                                                                                            {0, 0, "8,175"},
                                                                                            {12, 1, "16,351"},
                                                                                            {57, 4, "219,999"},
                                                                                            {60, 5, "261,625"},
                                                                                            {69, 5, "440,000"},
                                                                                            {81, 6, "880,001"},
                                                                                            {127, 10, "12543,855"}}) {
        EXPECT_EQ(TKMidi::GetOctave(note), octave);
        EXPECT_EQ(TKMidi::GetHz(note), hertz);
    }
    EXPECT_THROW(TKMidi::GetHz(128), std::out_of_range);

    for (const auto& [seconds, text] :
         std::map<long double, std::string>{{2.5, "2.500"}, {0.25, "0.250"}, {0.05, "0"}, {-12.3459, "-12.345"}})
        EXPECT_EQ(TKMidi::LongToStr(seconds), text);
}

TEST_F(Midi, NamesInstruments)
{
    EXPECT_EQ(TKMidi::GetHexInstrument("Vibraphon"), 11);
    EXPECT_EQ(TKMidi::GetHexInstrument("vibraphon"), 0);
    EXPECT_EQ(TKMidi::GetStringInstrument(79), "Ocarina");
    EXPECT_EQ(TKMidi::GetStringInstrument(80), "");
    EXPECT_EQ(TKMidi::GetStringInstrument(-1), "");

    std::vector<std::string> list(3);
    TKMidi::FillInstrumentList(list);
    ASSERT_EQ(list.size(), 83U);
    EXPECT_EQ(list[3], "Acoustic Grand Piano");
}
