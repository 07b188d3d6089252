// The whole program against its bars, side by side with curl and lftp. Started by bench/run.
//
// Our time is the login and first listing, the queueing, and the command until its result is on screen; the fixed
// second between the server's welcome and the opening of the menus is left out. A peer's time is that of its whole
// command, less what it needs to start and print its version. Every copy is compared with its source. Downloads land in
// a folder of their own, on a file system that keeps them as a user's disk does.

#include "app/Program.h"
#include "bench/Launch.h"
#include "bench/Measuring.h"
#include "bench/Stage.h"
#include "platform/Bytes.h"

#include <QCommandLineParser>

#include <filesystem>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

enum class Way { Up, Down };
enum class Client { Tessaro, Curl, Lftp };

constexpr Way BothWays[] = {Way::Up, Way::Down};
constexpr int Folders = 50;

using Figures = std::map<std::string, double>;

QString NameOf(Way way)
{
    return way == Way::Up ? "up" : "down";
}

const char* NameOf(Client client)
{
    return client == Client::Curl ? "curl" : "lftp";
}

QString Shown(double value, const char* unit, int decimals = 2)
{
    return QString::number(value, 'f', decimals) + unit;
}

struct LargeFile : TempFolder {
    /// With room for a download of it too.
    LargeFile(int mebibytes, const std::string& downloads, int stride = 1)
    {
        WriteLargeFile(*this / "large", mebibytes, stride);
        RequireRoom(downloads, mebibytes);
    }
};

/// Files of 1 KiB in 50 folders, or older copies of them: other bytes at the same names, between 100 B and 3 KiB and
/// never 1 KiB, so that a file that is not fetched again differs from the new one even in its size.
struct SmallFiles : TempFolder {
    enum class Age { New, Older };

    explicit SmallFiles(int count, Age age = Age::New)
    {
        for (int i = 0; i < count; ++i) {
            const int olderSize = 100 + i * 389 % 2973;
            const int size = age == Age::New ? 1024 : olderSize == 1024 ? 1023 : olderSize;
            PutFile(*this / "folder" + std::to_string(i % Folders) + "/file" + std::to_string(i),
                    RandomBytes(size, age == Age::New ? i : count + i));
        }
    }
};

/// The figures of one measurement, round by round.
class Series
{
public:
    void Add(const Figures& figures)
    {
        for (const auto& [name, value] : figures)
            Values[name].push_back(value);
    }

    double operator[](const std::string& name) const { return Median(Values.at(name)); }

private:
    std::map<std::string, std::vector<double>> Values;
};

void RunPeer(Client peer, Way way, const std::string& url, const std::string& folder)
{
    // lftp fetches every file, even one that it takes for the same as the one at the target.
    if (peer == Client::Lftp)
        LftpMirror(url, way == Way::Up ? "-R " + folder + " ." : "--transfer-all . " + folder);
    else
        Execute("curl", {"-qsS", "-P", "-", way == Way::Up ? "-T" : "-o", folder + "/large", url + "large"});
}

class Bench
{
public:
    int Rounds = 5;
    bool AllMet = true;
    std::string Downloads;

    void Large()
    {
        const LargeFile file(1024, Downloads);
        for (const Way way : BothWays) {
            const auto times = TakeTurns(way, {{Client::Tessaro, file}, {Client::Curl, file}});
            RatioRow("1 GiB " + NameOf(way) + ", against curl", times[0], times[1], 1.25);
        }
    }

    void Small()
    {
        const SmallFiles tree(5000), doubled(10'000);
        for (const Way way : BothWays) {
            const auto times =
                TakeTurns(way, {{Client::Tessaro, tree}, {Client::Lftp, tree}, {Client::Tessaro, doubled}});
            RatioRow("5,000 files of 1 KiB " + NameOf(way) + ", against lftp", times[0], times[1], 1.5);
            RatioRow("10,000 files " + NameOf(way) + ", against 5,000", times[2], times[0], 2.3);
        }
    }

    /// A site fetched again over an older copy of it, each file replaced.
    void Replace()
    {
        const SmallFiles tree(5000), older(5000, SmallFiles::Age::Older);
        const auto times = TakeTurns(
            Way::Down, {{Client::Tessaro, tree, &older}, {Client::Lftp, tree, &older}, {Client::Tessaro, tree}});
        RatioRow("replacing 5,000 files down, against lftp", times[0], times[1], 1.5);
        RatioRow("replacing 5,000, against an empty folder", times[0], times[2], 1.2);
    }

    void Memory()
    {
        const LargeFile small(5, Downloads), huge(5 * 1024, Downloads, 64);
        for (const Way way : BothWays) {
            const double least = Copy({Client::Tessaro, small}, way).at("memory");
            const double most = Copy({Client::Tessaro, huge}, way).at("memory");
            Row("peak memory, 5 GiB " + NameOf(way) + " against 5 MiB", most - least, 10, " MiB",
                Shown(most, " - ", 1) + Shown(least, " = ", 1), 1);
        }
    }

    void Window()
    {
        const SmallFiles tree(10'000);
        const TempFolder crowded;
        for (int i = 0; i < 50'000; ++i)
            PutFile(crowded / std::to_string(std::hash<std::string>()(std::to_string(i))) + ".html",
                    RandomBytes(i % 8));
        Series start, queue, list, log;
        for (int round = 0; round < Rounds; ++round) {
            start.Add(StartAndIdle());
            queue.Add(Watched(Stage().Drive({"queue", tree.Path()})));
            list.Add(Stage(crowded.Path()).Drive({"list"}));
            log.Add(Stage().Drive({"log"}));
        }
        Require(queue["rows"] == 10'000 && list["rows"] == 50'000, "counting the rows");
        Row("start to visible window", start["seconds"], 0.5, " s");
        Row("idle window, share of a core", start["load"], 2, " %");
        Row("queueing 10,000 files", queue["seconds"], 0.5, " s");
        Row("50,000 entries, last byte to screen", list["listing"], 1, " s");
        Row("header click on 50,000 rows", list["sorting"], 0.3, " s");
        RatioRow("log line 200,000, against line 1", log["last"], log["first"], 1.2, " µs");
    }

    void PauseRow() { Row("longest pause of the window, in any run", LongestPause, 100, " ms", {}, 0); }

private:
    struct Contender {
        Client Who;
        const TempFolder& Source;
        /// What lies in the target folder before a download; nothing for an empty folder.
        const TempFolder* Older = nullptr;
    };

    /// The median seconds of each. Who goes first changes from round to round.
    std::vector<double> TakeTurns(Way way, const std::vector<Contender>& contenders)
    {
        std::vector<Series> series(contenders.size());
        for (int round = 0; round < Rounds; ++round) {
            for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
                const std::size_t next = (round + turn) % contenders.size();
                series[next].Add(Copy(contenders[next], way));
            }
        }
        std::vector<double> medians;
        for (const Series& one : series)
            medians.push_back(one["seconds"]);
        return medians;
    }

    Figures Copy(const Contender& contender, Way way)
    {
        const bool up = way == Way::Up;
        const std::string& source = contender.Source.Path();
        const Stage stage(up ? "" : source);
        const TempFolder target(Downloads);
        const std::string& local = up ? source : target.Path();
        if (contender.Older)
            std::filesystem::copy(contender.Older->Path(), local, std::filesystem::copy_options::recursive);
        // No run pays for the writing that an earlier one, or the laying down of older copies, left to the disk.
        Execute("sync", {"--file-system", target.Path()});

        Figures figures;
        if (contender.Who == Client::Tessaro) {
            figures = Watched(stage.Drive({up ? "upload" : "download", local}));
        } else {
            const double starting = SecondsOf([&] { Execute(NameOf(contender.Who), {"--version"}); });
            figures["seconds"] = SecondsOf([&] { RunPeer(contender.Who, way, stage.Url(), local); }) - starting;
        }
        Execute("diff", {"-rq", source, up ? stage.RemoteFolder() : local});
        return figures;
    }

    static Figures StartAndIdle()
    {
        const Stage stage;
        ProgramSettings().Push("cononstart", "1");
        const Launch program;
        std::this_thread::sleep_for(2s); // until the login is over
        Require(stage.HasClient(), "connecting");
        return {{"seconds", program.SecondsToWindow()}, {"load", program.LoadPercent()}};
    }

    Figures Watched(Figures figures)
    {
        LongestPause = std::max(LongestPause, figures.at("pause"));
        return figures;
    }

    void RatioRow(const QString& work, double ours, double other, double bar, const char* unit = " s")
    {
        Row(work, ours / other, bar, "", Shown(ours, "") + " / " + Shown(other, unit) + " = ");
    }

    void Row(const QString& work, double value, double bar, const char* unit, const QString& derivation = {},
             int decimals = 2)
    {
        const bool met = value <= bar;
        AllMet = AllMet && met;
        const QString row = QString("| %1 | %2 | %3 | %4 |")
                                .arg(work, -40)
                                .arg(derivation + Shown(value, unit, decimals), 25)
                                .arg(QString::number(bar) + unit, 7)
                                .arg(met ? "met" : "MISSED", -6);
        std::cout << row.toStdString() << std::endl;
    }

    double LongestPause = 0;
};

std::string Load()
{
    double load = 0;
    getloadavg(&load, 1);
    return Shown(load, "", 1).toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::pair<QString, void (Bench::*)()>> sections = {
        {"large", &Bench::Large},   {"small", &Bench::Small},   {"replace", &Bench::Replace},
        {"memory", &Bench::Memory}, {"window", &Bench::Window},
    };

    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rounds", "How many runs a median is taken of.", "N", "5"});
    parser.addOption({"downloads", "The folder where downloads land.", "FOLDER",
                      ToDisplay(std::filesystem::temp_directory_path().string())});
    parser.addPositionalArgument("sections", "All of them when none is named.",
                                 "[large] [small] [replace] [memory] [window]");
    parser.process(application);
    const QStringList chosen = parser.positionalArguments();
    const auto isChosen = [&](const auto& section) { return chosen.isEmpty() || chosen.contains(section.first); };

    Bench bench;
    bench.Rounds = parser.value("rounds").toInt();
    bench.Downloads = ToBytes(parser.value("downloads"));
    if (bench.Rounds < 1 || std::ranges::count_if(sections, isChosen) < chosen.size())
        parser.showHelp(1);

    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string loadBefore = Load();
    try {
        std::cout << "Downloads on " << FileSystemType(bench.Downloads) << ", the server's files on "
                  << FileSystemType(std::filesystem::temp_directory_path()) << ".\n\n"
                  << "| work                                     |                  measured | at most |        |\n"
                     "|------------------------------------------|--------------------------:|--------:|--------|\n";
        for (const auto& section : sections) {
            if (isChosen(section))
                (bench.*section.second)();
        }
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
    bench.PauseRow();
    std::cout << "\nMedians of " << bench.Rounds << " runs on " << std::thread::hardware_concurrency()
              << " cores; load average " << loadBefore << " before and " << Load() << " after.\n";
    return bench.AllMet ? 0 : 1;
}
