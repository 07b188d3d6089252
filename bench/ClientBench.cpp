// The FTP client side by side with curl and lftp, against the same vsftpd on loopback in active mode.
// The files lie below $TMPDIR, which needs room for 2 GiB.

#include "bench/Measuring.h"
#include "ftp/Ftpcli.h"
#include "tests/support/RealServers.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int Rounds = 7;
constexpr int SmallFiles = 500;

// Local files lie in `Here` and the server's in `There`, and each comparison refills one from the
// other. The upload therefore has to come first: it leaves in `There` the files that the download
// fetches once `Here` has been emptied.
class Bench
{
public:
    void LargeFile(int mebibytes)
    {
        fs::create_directory(Here);
        WriteLargeFile(Here + "/large", mebibytes);

        const std::string size = std::to_string(mebibytes) + " MiB";
        const std::string url = Url + "files/large";
        Compare(size + " up", "curl", There, &TFtpClient::Put, [&] {
            Execute("curl", {"-sS", "-P", "-", "-T", Here + "/large", url});
        });
        Compare(size + " down", "curl", Here, &TFtpClient::Get, [&] {
            Execute("curl", {"-sS", "-P", "-", "-o", Here + "/large", url});
        });
        fs::remove_all(Here);
    }

    void ManySmallFiles()
    {
        for (int i = 0; i < SmallFiles; ++i)
            PutFile(Here + '/' + std::to_string(i), RandomBytes(1024, i));
        const std::string work = std::to_string(SmallFiles) + " x 1 KiB";
        Compare(work + " up", "lftp", There, &TFtpClient::Put, [&] { LftpMirror(Url, "-R " + Here + " files"); });
        Compare(work + " down", "lftp", Here, &TFtpClient::Get, [&] { LftpMirror(Url, "files " + Here); });
        fs::remove_all(Here);
    }

private:
    using Transfer = bool (TFtpClient::*)();

    /// Both sides copy the files of the other folder into the emptied `target`, taking turns to go first.
    void Compare(const std::string& work, const char* peerName, const std::string& target, Transfer transfer,
                 const std::function<void()>& peer)
    {
        const std::string source = target == Here ? There : Here;
        std::vector<double> ours, theirs, ratios;
        LongestPause = 0;
        for (int run = 0; run < 2 * Rounds; ++run) {
            // The order is ours, peer, peer, ours, and then repeats. Each pair of runs holds one
            // of either side, so the same index in `ours` and `theirs` belongs to the same round.
            const bool ourTurn = run % 2 == run / 2 % 2;
            fs::remove_all(target);
            fs::create_directory(target);
            const double seconds = SecondsOf([&] { ourTurn ? RunClient(source, transfer) : peer(); });
            (ourTurn ? ours : theirs).push_back(seconds);
            // This lies outside the timing. A file that did not arrive makes file_size throw, and
            // one cut short fails the comparison; the bytes are not compared.
            for (const auto& file : fs::directory_iterator(source))
                Require(fs::file_size(target / file.path().filename()) == file.file_size(), work);
        }
        // Dividing round by round lets a disturbance that slows both sides of a round cancel out.
        // Times of 1, 2, 6 against 1, 4, 3 give the ratios 1, 0.5 and 2 with a median of 1, where
        // the two medians alone would give 2 / 3.
        std::ranges::transform(ours, theirs, std::back_inserter(ratios), std::divides());
        printf("%-18s %7.3f s   %s %7.3f s   ratio %5.2f   longest pause %3.0f ms   peak memory %5.1f MiB\n",
               work.c_str(), Median(ours), peerName, Median(theirs), Median(ratios), LongestPause, PeakMebibytes());
    }

    // The time taken includes login and quitting, as that of a peer's whole command does.
    void RunClient(const std::string& source, Transfer transfer)
    {
        PauseWatch pauses;
        TFtpClient client;
        client.HostName = "127.0.0.1";
        client.Port = Server.Port();
        client.UserName = Server.User();
        client.PassWord = Server.Password();
        client.HostDirName = "files";
        client.OnProgress = [](std::int64_t, bool&) {};
        Require(client.Connect() && client.Cwd() && client.SendType(), "login");
        for (const auto& file : fs::directory_iterator(source)) {
            client.HostFileName = file.path().filename();
            // The local side is `Here` in both directions; `source` only supplies the names.
            client.LocalFileName = Here + '/' + client.HostFileName;
            Require((client.*transfer)(), "transfer");
        }
        client.Quit();
        LongestPause = std::max(LongestPause, pauses.LongestMilliseconds());
    }

    // Members are initialized in this order, and the paths and the URL below need the server and
    // the folder.
    RealFtpServer Server{FtpServerKind::Vsftpd};
    TempFolder Local;
    std::string Here = Local / "files";
    std::string There = Server.Root() / "files";
    std::string Url = "ftp://127.0.0.1:" + Server.Port() + '/';
    double LongestPause = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    try {
        Bench bench;
        printf("Medians of %d rounds; the ratio is that of our time to the peer's, round by round.\n", Rounds);
        // The peak memory printed is that of the process so far, so the small file goes first,
        // before the large one can raise it.
        bench.LargeFile(5);
        bench.LargeFile(1024);
        bench.ManySmallFiles();
    } catch (const std::exception& failure) {
        fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
