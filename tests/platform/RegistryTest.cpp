/*
 * Checks the key and value store that is kept as an INI file below the home folder, both through
 * its own interface and through the bytes on disk. Keys of one program share a single file and
 * differ by section, so a write to one key must carry the others along. The later tests bring in
 * QSettings, damaged files, killed writers and a second process, as the file can be changed or
 * left by others at any time.
 */
#include "platform/Registry.h"

#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/Wait.h"

#include <QSettings>

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace testing;
using Texts = TRegistry::Values;

namespace {

// Two keys that end up in the same file: the values of Key stand in its [General] section, those
// of Subkey in [Connections].
class Registry : public Test
{
protected:
    const TRegistry Key{R"(Software\Kalvaro\Tessaro)"};
    const TRegistry Subkey{R"(Software\Kalvaro\Tessaro\Connections)"};
    const std::string File = HomeFolder() + ".config/Kalvaro/Tessaro.conf";
};

// Texts that an INI file would change if they were written as they are: outer blanks get trimmed,
// a comma makes a list, a semicolon starts a comment, and "@" marks a type for QSettings. In "hex"
// the control character is followed by letters that are hex digits too, which a reader could take
// for a part of its escape.
const Texts AwkwardTexts = {{"blanks", "  a b "},       {"list", "a, b;c=d"},  {"quotes", R"("a" \n \)"},
                            {"at", "@ByteArray(text)"}, {"lines", "a\r\n[b]"}, {"hex", "\001abc"},
                            {"umlaut", "Grüße"},        {"empty", ""}};

} // namespace

TEST_F(Registry, ReadingCreatesNothingAndWritingAPrivateReadableFile)
{
    EXPECT_EQ(Key.Read("Language"), "");
    EXPECT_THAT(Subkey.ReadAll(), IsEmpty());
    EXPECT_TRUE(fs::is_empty(HomeFolder()));

    // Write and WriteAll add to what is there, so "Language" survives the WriteAll after it;
    // Replace drops what it is not given, so "1A" goes. The replacement in Subkey leaves the
    // values of Key alone.
    Subkey.WriteAll({{"0A", "old"}, {"1A", "gone"}});
    Key.Write("Language", "1");
    Key.WriteAll({{"editor", "/opt/Büro/edit"}});
    Subkey.Replace({{"0A", "My site"}});
    EXPECT_EQ(FileContent(File), "[General]\nLanguage=1\neditor=/opt/Büro/edit\n\n[Connections]\n0A=My site\n");
    EXPECT_EQ(fs::status(File).permissions(), fs::perms(0600));
}

TEST_F(Registry, AnyBytesComeBackAsNamesAndValues)
{
    Texts values = AwkwardTexts;
    for (int code = 1; code <= 255; ++code) {
        const std::string byte(1, static_cast<char>(code));
        values[byte] = byte;
        // The digits 41 right after a byte that needs an escape show whether the escape ends where
        // it should, in names as well as in values. NUL is left out, as the loop starts at 1.
        values[byte + "41" + byte] = byte + "41" + byte;
    }
    // A subkey that is really called General must not fall together with the [General] section,
    // where the values of Key are kept.
    const TRegistry general(R"(Software\Kalvaro\Tessaro\General)");
    general.Replace(values);
    EXPECT_EQ(general.ReadAll(), values);
    EXPECT_THAT(Key.ReadAll(), IsEmpty());
}

TEST_F(Registry, SharesItsFormatWithQSettings)
{
    Texts values = AwkwardTexts;
    // The literal is split since "\xE9a" would be read as one escape with three hex digits.
    values["latin1"] = "caf\xE9, \xE9"
                       "a";
    Subkey.Replace(values);
    {
        // QSettings reads the values from [Connections] and sets them again without a group, which
        // puts them into [General]. Its destructor writes the file at the end of this block, so
        // Key can read them only after it.
        QSettings settings(QString::fromStdString(File), QSettings::IniFormat);
        for (const auto& [name, value] : values) {
            const QVariant read = settings.value(QString::fromStdString("Connections/" + name));
            EXPECT_EQ(read.toByteArray().toStdString(), value);
            settings.setValue(QString::fromStdString(name), read);
        }
    }
    EXPECT_EQ(Key.ReadAll(), values);
}

TEST_F(Registry, SeesAChangeThatKeepsSizeAndTime)
{
    Key.Write("a", "1");
    ASSERT_EQ(Key.Read("a"), "1");
    const auto time = fs::last_write_time(File);
    // The new text is as long as the old and gets the old time back, so a cache that trusted size
    // and time would still answer "1".
    PutFile(File, "[General]\na=2\n");
    fs::last_write_time(File, time);
    EXPECT_EQ(Key.Read("a"), "2");
}

TEST_F(Registry, NeverOverwritesAFileItDoesNotUnderstand)
{
    const auto write = [&] { Key.Write("Language", "1"); };
    const std::string damages[] = {"no equals sign", "[Connections", "b=\"open", "b=c:\\dir", {"b=\0", 3}};
    for (const std::string& damage : damages) {
        const std::string content = "; note\r\n[General]\r\na = 1\r\n" + damage;
        PutFile(File, content);
        // Reading makes do with the lines that it understands, but writing would lose the damaged
        // one. So a write is refused, even a Replace with nothing, and the file keeps its bytes.
        EXPECT_EQ(Key.Read("a"), "1");
        EXPECT_THAT(write, ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("\"Language\""), HasSubstr("Line 4"))));
        EXPECT_THROW(Subkey.Replace({}), std::runtime_error);
        EXPECT_EQ(FileContent(File), content);
    }

    fs::remove(File);
    fs::create_symlink(File, File); // Unreadable even for root.
    // Reading falls back to the empty value, while the write has to name both the value and the
    // file.
    EXPECT_EQ(Key.Read("a"), "");
    EXPECT_THAT(write, ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("\"Language\""), HasSubstr(File))));
    EXPECT_TRUE(fs::is_symlink(File));
}

TEST_F(Registry, AKilledWriterLeavesTheOldValuesOrTheNewAndNothingTorn)
{
    // Even numbers go into one version and odd ones into the other, so a mixture equals neither.
    // With 50 values of 2000 bytes each the file is about 100 KB, which gives a kill time to
    // strike during a write.
    Texts versions[2];
    for (unsigned i = 0; i < 100; ++i)
        versions[i % 2][std::to_string(i)] = std::string(2000, 'x');
    std::set<std::string> wholeFiles;
    // The order matters: the file ends up with versions[0], so the wait for versions[1] in round 1
    // cannot succeed before the writer has replaced it.
    for (const Texts& version : {versions[1], versions[0]}) {
        Key.Replace(version);
        wholeFiles.insert(FileContent(File));
    }
    // A kill between a draft's naming and its rename leaves it behind, but only once it is whole.
    const auto expectNothingTornBeside = [&] {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(File).parent_path())) {
            if (entry.path() != File) {
                EXPECT_TRUE(wholeFiles.contains(FileContent(entry.path()))) << entry.path();
            }
        }
    };
    for (int round = 1; round <= 10; ++round) {
        ForkedProcess writer([&] {
            for (unsigned i = 0;; ++i)
                Key.Replace(versions[i % 2]);
        });
        ASSERT_TRUE(WaitUntil([&] {
            const Texts seen = Key.ReadAll();
            EXPECT_TRUE(seen == versions[0] || seen == versions[1]);
            return seen == versions[round % 2];
        }));
        writer.Kill();
        // The writer may have gone on since the wait, so either version may be there now, but it
        // has to be complete.
        const Texts left = Key.ReadAll();
        ASSERT_TRUE(left == versions[0] || left == versions[1]);
        expectNothingTornBeside();
    }
    // A writer that was killed must not keep the next one from writing, for instance by a lock
    // that stays behind.
    Key.Write("after", "the kills");
    EXPECT_EQ(Key.Read("after"), "the kills");
    expectNothingTornBeside();
}

TEST_F(Registry, TwoProcessesLoseNoneOfEachOthersValues)
{
    constexpr int Count = 25;
    const auto fill = [](const TRegistry& key) {
        for (int i = 0; i < Count; ++i)
            key.Write(std::to_string(i), "x");
    };
    // Both processes add their values one by one to the same file. If one read the file before the
    // other's write and saved it afterwards, that write would be lost and a count would fall below
    // 25.
    ForkedProcess other([&] { fill(Subkey); });
    fill(Key);
    ASSERT_TRUE(other.Wait());
    EXPECT_THAT(Key.ReadAll(), SizeIs(Count));
    EXPECT_THAT(Subkey.ReadAll(), SizeIs(Count));
}
