/*
 * Builds the contents, local stumps and rules that the download tests run through, and judges what
 * a download leaves on disk. CasesOf pairs the bytes of BytesOf with the stumps, and
 * ExpectSoundOutcome sets up one such case, runs it, and passes what it reads from the target to
 * FlawIn, while the scripted server holds and again at the end. An empty string from FlawIn means
 * a sound state; otherwise Sketch and Story word the failure. The contents are made once per
 * process and shared by the cases.
 */
#include "tests/core/DownloadOutcomes.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace testing;

namespace {

constexpr std::size_t Size = 1'800'001;
// Ascending, with the largest last: CasesOf takes the last entry as the length of the older file's
// bytes, and a larger one before it would be cut short there. None may exceed Size.
constexpr std::size_t Stumps[] = {0, 1, 4095, 4096, 4097, 500'000, 1'000'000};

std::string Zeros(std::size_t size)
{
    return std::string(size, '\0');
}

std::optional<std::string> ContentIfAny(const std::string& path)
{
    // An absent file gives nullopt and an empty one an empty string. FlawIn needs the two kept
    // apart.
    return fs::is_regular_file(path) ? std::optional(FileContent(path)) : std::nullopt;
}

/// The size, and how far the bytes go along with others.
std::string Sketch(const std::optional<std::string>& bytes, const std::string& served,
                   const std::optional<std::string>& before)
{
    if (!bytes)
        return "nothing";
    const auto alike = [&bytes](const std::string& other) {
        // The comparison stops at the end of the shorter side, so 4097 bytes that are all a start
        // of the served file give 4097.
        return std::to_string(std::ranges::mismatch(*bytes, other).in1 - bytes->begin());
    };
    std::string text = std::to_string(bytes->size()) + " bytes, as the server's file for " + alike(served);
    if (before)
        text += " and as before for " + alike(*before);
    return text;
}

/// The commands that moved the file, the ways in which the download wrote it, and how it ended.
std::string Story(const Rig& rig)
{
    std::string story;
    for (const std::string& command : rig.Server.Commands("RE"))
        story += command + ", ";
    std::istringstream log(rig.LogText());
    for (std::string line; std::getline(log, line);) {
        if (line.starts_with("Overwrite ") || line.starts_with("Append "))
            story += line.substr(0, line.find(' ')) + ", ";
        else if (line.starts_with("$Given up"))
            story += line;
    }
    return story;
}

/// What is in the target's folder or the program's own, besides the target.
Strings Strays(const Rig& rig)
{
    Strings paths;
    const std::string target = rig.Target / "f";
    for (const std::string& folder : {rig.Target.Path(), std::string(getenv("XDG_CACHE_HOME")) + "/Kalvaro/Tessaro"}) {
        // With an error code, a folder that does not exist counts as empty instead of throwing.
        std::error_code none;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, none)) {
            if (entry.path() != target)
                paths.push_back(entry.path());
        }
    }
    return paths;
}

} // namespace

std::string NameOf(Content content)
{
    // In the order of the enumerators, whose values are the indexes.
    constexpr const char* names[] = {"Random", "Zeros", "RepeatedPiece", "ZerosThenRandom", "RandomZerosRandom"};
    return names[static_cast<int>(content)];
}

const std::string& BytesOf(Content content)
{
    static std::map<Content, std::string> made;
    // The map keeps its nodes in place, so references handed out earlier stay valid when another
    // content is added.
    const auto [bytes, added] = made.try_emplace(content);
    if (!added)
        return bytes->second;
    switch (content) {
    case Content::Random:
        return bytes->second = RandomBytes(Size, 21);
    case Content::Zeros:
        return bytes->second = Zeros(Size);
    case Content::RepeatedPiece:
        return bytes->second = Repeated(RandomBytes(4096, 22), Size);
    case Content::ZerosThenRandom:
        return bytes->second = Zeros(1'000'000) + RandomBytes(Size - 1'000'000, 23);
    case Content::RandomZerosRandom:
        // 300,000 + 900,000 + 600,001 bytes again make Size.
        return bytes->second = RandomBytes(300'000, 24) + Zeros(900'000) + RandomBytes(Size - 1'200'000, 25);
    }
    return bytes->second;
}

std::vector<OutcomeCase> CasesOf(Content content)
{
    static const std::string other = RandomBytes(Stumps[std::size(Stumps) - 1], 26);
    const std::string& served = BytesOf(content);
    // One new-file case and two for each of the seven stumps make 15. A stump of 0 bytes is a file
    // that exists and is empty.
    std::vector<OutcomeCase> cases = {{NameOf(content) + ", new file", served, Rule::NewFile, {}}};
    for (const std::size_t stump : Stumps) {
        const std::string size = std::to_string(stump) + " bytes";
        cases.push_back({NameOf(content) + ", replacing " + size, served, Rule::Replace, other.substr(0, stump)});
        cases.push_back({NameOf(content) + ", appending to " + size, served, Rule::Append, served.substr(0, stump)});
    }
    return cases;
}

std::string FlawIn(const std::string& served, const std::optional<std::string>& older,
                   const std::optional<std::string>& usersStart, const std::optional<std::string>& onDisk)
{
    // Both are empty for a new file, so a target that is still absent equals this and is sound.
    const std::optional<std::string>& before = older ? older : usersStart;
    if (onDisk == before)
        return {};
    // The user asked to have a start of the server's file completed, not something else replaced.
    if (usersStart && !served.starts_with(*usersStart))
        return Sketch(onDisk, served, before);
    // A start of the server's file, at least as long as the user's, and not in the place of an older file.
    const bool grown = onDisk && served.starts_with(*onDisk) && (!usersStart || onDisk->size() > usersStart->size());
    // With an older file, 1,000,000 of the 1,800,001 served bytes are a flaw; for a new file they
    // are a sound start. A user's start of 4096 bytes cut to 4095 is a flaw too.
    if (onDisk == served || (grown && !older))
        return {};
    return Sketch(onDisk, served, before);
}

void ExpectSoundOutcome(Rig& rig, const OutcomeCase& run)
{
    const std::string target = rig.Target / "f";
    std::optional<std::string> older, usersStart;
    if (run.Meets == Rule::Replace)
        older = run.Before;
    if (run.Meets == Rule::Append)
        usersStart = run.Before;
    if (run.Meets != Rule::NewFile)
        PutFile(target, run.Before);
    rig.User.FileAnswer = run.Meets == Rule::Replace ? FileAction::Overwrite : FileAction::Append;
    const auto flaw = [&] { return FlawIn(run.Served, older, usersStart, ContentIfAny(target)); };

    std::string flawMeanwhile;
    int holds = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!rig.Server.IsHolding())
            return;
        ++holds;
        if (const std::string found = flaw(); !found.empty() && flawMeanwhile.empty())
            flawMeanwhile = "at hold " + std::to_string(holds) + " of the server, after " + Story(rig) + ": " + found;
        // Released even after a flaw, since the transfer would otherwise stay held.
        rig.Server.Release();
    });
    watch.start(1);
    ASSERT_TRUE(WaitUntil([&rig] { return std::ranges::count(rig.RowNames(), "f") == 1; })) << run.Name;
    rig.Download({"f"});
    watch.stop();

    const std::optional<std::string> onDisk = ContentIfAny(target);
    const bool whole = onDisk == run.Served;
    EXPECT_EQ(flaw(), "") << run.Name << ", after " << Story(rig);
    EXPECT_EQ(flawMeanwhile, "") << run.Name;
    EXPECT_TRUE(whole || !run.MustComplete)
        << run.Name << " is not completed: " << Sketch(onDisk, run.Served, run.Before) << ", after " << Story(rig);
    EXPECT_EQ(rig.LogText().find("Given up") != std::string::npos, !whole)
        << run.Name << (whole ? " is whole, and yet given up" : " is not whole, and not given up");
    EXPECT_THAT(Strays(rig), IsEmpty()) << run.Name;
    // The script holds each RETR twice, before the command and before its final reply, so three
    // transfers make six holds. With a real server the rig's own one sees no RETR, and both sides
    // are 0.
    EXPECT_EQ(holds, 2 * std::ssize(rig.Server.Commands("RETR"))) << run.Name << ": not every moment was looked at";
}
