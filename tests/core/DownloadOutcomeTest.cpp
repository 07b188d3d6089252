#include "tests/core/DownloadOutcomes.h"
#include "tests/support/RealServers.h"

using namespace testing;

void PrintTo(Content content, std::ostream* out)
{
    *out << NameOf(content);
}

namespace {

/// Refused: REST is answered otherwise than with 350, and the file is sent from byte 0.
enum class Restart { Honoured, Ignored, OneEarly, SevenLate, Refused };

struct ServerKind {
    const char* Name;
    Restart Offsets = Restart::Honoured;
    /// Every transfer of the file, after so many bytes.
    std::optional<std::int64_t> Breaks{};
    bool Sizes = true;
    /// Of a server that refuses REST.
    const char* RestReply = nullptr;
};

/// So that the file takes several tries.
constexpr std::int64_t BreakAfter = 400'000;

/// A server that never breaks a transfer can always send the file whole, and one that begins at the offset always
/// sends again bytes of random content that show where it began.
bool MustComplete(const ServerKind& server, Content content)
{
    return !server.Breaks || (server.Offsets == Restart::Honoured && content == Content::Random);
}

/// Holds every transfer of the file before its command and before its final reply, for a look at the disk.
FtpServer::Hook Script(const ServerKind& server)
{
    return [server](const std::string& command, int) -> FtpAction {
        if (command.starts_with("SIZE ") && !server.Sizes)
            return {.Reply = "502 Command not implemented."};
        if (command.starts_with("REST ")) {
            switch (server.Offsets) {
            case Restart::Honoured:
                return {};
            case Restart::Ignored:
                return {.Reply = "350 Restarting."};
            case Restart::OneEarly:
                return {.RestartShift = -1};
            case Restart::SevenLate:
                return {.RestartShift = 7};
            case Restart::Refused:
                return {.Reply = server.RestReply};
            }
        }
        if (command == "RETR f")
            return {.Hold = true, .EndDataAfter = server.Breaks, .HoldFinalReply = true};
        return {};
    };
}

constexpr ServerKind ScriptedServers[] = {
    {"Honest"},
    {"IgnoresRest", Restart::Ignored},
    {"RestOneEarly", Restart::OneEarly},
    {"RestSevenLate", Restart::SevenLate},
    {"NoSize", Restart::Honoured, {}, false},
    {"Breaks", Restart::Honoured, BreakAfter},
    {"IgnoresRestAndBreaks", Restart::Ignored, BreakAfter},
    {"RestOneEarlyAndBreaks", Restart::OneEarly, BreakAfter},
    {"RestSevenLateAndBreaks", Restart::SevenLate, BreakAfter},
    {"RestAnswered200", Restart::Refused, {}, true, "200 REST not done."},
    {"RestAnswered200AndBreaks", Restart::Refused, BreakAfter, true, "200 REST not done."},
    {"RestAnswered202AndBreaks", Restart::Refused, BreakAfter, true, "202 Command not implemented."},
    {"RestAnswered450AndBreaks", Restart::Refused, BreakAfter, true, "450 Not now."},
    {"RestAnswered502AndBreaks", Restart::Refused, BreakAfter, true, "502 Command not implemented."},
};

void ExpectSoundOutcomeOn(const ServerKind& server, const OutcomeCase& run)
{
    Rig rig;
    rig.PutRemote({{"f", run.Served}});
    rig.Server.SetHook(Script(server));
    rig.Connect();
    ExpectSoundOutcome(rig, run);
}

void PrintTo(const ServerKind& server, std::ostream* out)
{
    *out << server.Name;
}

struct DownloadOutcome : TestWithParam<std::tuple<ServerKind, Content>> {
};

struct RealServerDownloadOutcome : TestWithParam<std::tuple<FtpServerKind, bool>> {
};

} // namespace

// Each case is one download of the file, by each rule and onto each size of the local file.
TEST_P(DownloadOutcome, NeverLeavesAMixtureAtTheEndOrAtAKill)
{
    const auto& [server, content] = GetParam();
    for (OutcomeCase run : CasesOf(content)) {
        run.Name = server.Name + (", " + run.Name);
        run.MustComplete = MustComplete(server, content);
        ExpectSoundOutcomeOn(server, run);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, DownloadOutcome, Combine(ValuesIn(ScriptedServers), ValuesIn(AllContents)),
                         [](const auto& info) {
                             return std::get<0>(info.param).Name + ("_" + NameOf(std::get<1>(info.param)));
                         });

// The server's file does not go on from the user's: it ends otherwise than the server's does at that place, or the
// server sends its file from the start, where the bytes sent again part from the user's beyond the first 4 KiB, or
// refuses the offset and has the file fetched whole.
TEST(DownloadOutcome, AnAppendOntoNoStartOfTheServersFileLeavesTheUsersFileAsItWas)
{
    const std::string served = RandomBytes(1'800'001, 31);
    const std::pair<OutcomeCase, ServerKind> cases[] = {
        {{"1 MB of zeros ending in X, onto 3 MB of zeros", std::string(3'000'000, '\0'), Rule::Append,
          std::string(999'999, '\0') + 'X'},
         {"Honest"}},
        {{"sharing only its first 500 KB", served, Rule::Append, served.substr(0, 500'000) + RandomBytes(500'000, 32)},
         {"IgnoresRest", Restart::Ignored}},
        {{"sharing only its first 500 KB, REST refused", served, Rule::Append,
          served.substr(0, 500'000) + RandomBytes(500'000, 32)},
         {"RestAnswered200", Restart::Refused, {}, true, "200 REST not done."}},
    };
    for (const auto& [run, server] : cases)
        ExpectSoundOutcomeOn(server, run);
}

// What the server sends again of the stump's end shows where it began, and counts as progress: a server that breaks
// every transfer before the resume's first new byte has the stump's end confirmed first and then the file completed.
TEST(DownloadOutcome, AStumpIsCompletedWhereEveryTransferBreaksWithinTheBytesSentAgain)
{
    const std::string served = RandomBytes(10'000, 33);
    ExpectSoundOutcomeOn({"BreaksAfter3000Bytes", Restart::Honoured, 3'000},
                         {"a stump of 4097 bytes", served, Rule::Append, served.substr(0, 4097), true});
}

// Every case ends whole here: neither server breaks a transfer. REST does not reach the server where a proxy of the
// control connection answers it.
TEST_P(RealServerDownloadOutcome, EveryCaseEndsWithTheServersFile)
{
    const auto& [kind, ignoresRest] = GetParam();
    const RealFtpServer real(kind);
    std::optional<RestIgnoringProxy> proxy;
    if (ignoresRest)
        proxy.emplace(real.Port());
    for (const Content content : AllContents) {
        PutFile(real.Root() / "f", BytesOf(content));
        for (OutcomeCase run : CasesOf(content)) {
            run.Name = NameOf(kind) + (ignoresRest ? " ignoring REST, " : ", ") + run.Name;
            run.MustComplete = true;
            Rig rig;
            rig.ConnectTo(proxy ? proxy->Port() : real.Port(), real.User(), real.Password(), real.Home());
            ExpectSoundOutcome(rig, run);
        }
    }
    EXPECT_TRUE(!proxy || proxy->RestsAnswered() > 0);
}

INSTANTIATE_TEST_SUITE_P(Each, RealServerDownloadOutcome,
                         Combine(Values(FtpServerKind::Vsftpd, FtpServerKind::Pyftpdlib), Bool()),
                         [](const auto& info) {
                             return NameOf(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_IgnoringRest" : "");
                         });
