/*
 * Turns one FTP command into its effect on the temporary folder and the text of its reply. Execute
 * answers what needs no path and hands the rest to ExecuteOnPath. LIST, NLST, RETR, STOR and APPE,
 * unless refused, go through Transfer, which opens the data connection, says 150, lets MoveData
 * pump the bytes and returns the final reply; an empty return means that nothing more is said.
 * PORT, PASV, REST and RNFR leave state in the session for a later command, so their order
 * matters.
 */
#include "tests/support/FtpServerSession.h"

#include "platform/Bytes.h"
#include "tests/support/Loopback.h"

#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const Refused = "550 No such file or directory, or not possible.";

std::string Quoted(const std::string& path)
{
    std::string text = "\"";
    for (const char c : path)
        text.append(c == '"' ? 2 : 1, c);
    return text + '"';
}

// Follows links. A missing path leaves the zeros in place, so callers take st_mode == 0 for "does
// not exist".
struct stat StatusOf(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status;
}

/// A symbolic link is listed as itself, with its target after an arrow, as Unix servers do.
std::string ListingLine(const fs::path& path)
{
    std::error_code noLink;
    const fs::path target = fs::read_symlink(path, noLink);
    const bool isLink = !noLink;
    struct stat status = StatusOf(path);
    // The first status is that of the target; size and date must be the link's own, even when it
    // leads nowhere.
    if (isLink)
        lstat(path.c_str(), &status);
    const char* attributes = isLink ? "lrwxrwxrwx" : S_ISDIR(status.st_mode) ? "drwxr-xr-x" : "-rw-r--r--";
    tm time{};
    char date[32];
    strftime(date, sizeof date, "%b %d %H:%M", gmtime_r(&status.st_mtime, &time));
    char line[128];
    snprintf(line, sizeof line, "%s    1 ftp      ftp      %8lld %s ", attributes,
             static_cast<long long>(status.st_size), date);
    return line + path.filename().string() + (isLink ? " -> " + target.string() : "");
}

/// Closes so that the other end sees the connection broken.
void Reset(TDescriptor connection)
{
    // Lingering for zero seconds turns the close, which comes when the parameter goes, into a
    // reset.
    const linger reset{1, 0};
    setsockopt(connection.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

} // namespace

std::string FtpServerSession::Execute(const std::string& verb, const std::string& argument)
{
    static const std::map<std::string, std::string> fixedReplies = {
        {FtpServer::Greeting, "220 Ready."},
        {"USER", "331 Password, please."},
        {"PASS", "230 Logged in."},
        {"TYPE", "200 Type set."},
        {"SYST", "215 UNIX Type: L8"},
        {"NOOP", "200 Nothing done."},
        {"QUIT", "221 Goodbye."},
    };
    if (fixedReplies.contains(verb))
        return fixedReplies.at(verb);
    if (verb == "PWD")
        return "257 " + Quoted(Folder) + " is the current directory.";
    if (verb == "REST") {
        // Offset 100 with a RestartShift of -30 gives 70; with -200 it stays at 0.
        Offset = std::max<std::int64_t>(ParseNumber(argument).value_or(0) + Action.RestartShift, 0);
        return "350 Restarting.";
    }
    if (verb == "PORT") {
        unsigned high = 0, low = 0;
        if (sscanf(argument.c_str(), "127,0,0,1,%u,%u", &high, &low) != 2)
            return "501 Illegal PORT command.";
        // The argument's last two numbers 4,1 give 4 * 256 + 1 = 1025. An earlier PASV must be
        // forgotten here, because OpenDataConnection prefers its listener to ActivePort.
        ActivePort = high * 256 + low;
        PassiveListener.Reset();
        if (Action.ResetAtPort)
            Reset(ConnectOnLoopback(ActivePort, Action.DataFrom));
        return "200 PORT command successful.";
    }
    if (verb == "PASV") {
        PassiveListener = ListenOnLoopback();
        const int port = PortOf(PassiveListener);
        // Port 50000 is written as 195,80.
        return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + ',' + std::to_string(port % 256) +
               ").";
    }
    std::string reply = verb == "CDUP" ? ExecuteOnPath("CWD", Resolve("..")) : ExecuteOnPath(verb, Resolve(argument));
    // An offset lasts for one command on a path, even one that ignores it. The branches above
    // return earlier, so it survives the PASV or PORT between REST and the transfer.
    Offset = 0;
    return reply;
}

std::string FtpServerSession::ExecuteOnPath(const std::string& verb, const std::string& path)
{
    // The same place twice: `path` as the client sees it, for replies and Folder, and `file` for
    // system calls.
    const std::string file = OnDisk(path);
    const struct stat status = StatusOf(file);
    const auto outcome = [](bool done, const std::string& reply = "250 Done.") { return done ? reply : Refused; };
    if (verb == "CWD") {
        if (S_ISDIR(status.st_mode))
            Folder = path;
        return outcome(S_ISDIR(status.st_mode));
    }
    if (verb == "SIZE")
        return outcome(S_ISREG(status.st_mode), "213 " + std::to_string(status.st_size));
    if (verb == "MDTM") {
        tm time{};
        char stamp[16];
        strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", gmtime_r(&status.st_mtime, &time));
        return outcome(S_ISREG(status.st_mode), "213 " + std::string(stamp));
    }
    if (verb == "MKD")
        return outcome(mkdir(file.c_str(), ACCESSPERMS) == 0, "257 " + Quoted(path) + " created.");
    // Removing "/" would take away the folder that the whole server stands on.
    if (verb == "RMD")
        return outcome(path != "/" && rmdir(file.c_str()) == 0);
    if (verb == "DELE")
        return outcome(unlink(file.c_str()) == 0);
    if (verb == "RNFR") {
        RenameFrom = file;
        return outcome(status.st_mode != 0, "350 Ready for RNTO.");
    }
    // Taking the name out makes one RNFR good for one RNTO.
    if (verb == "RNTO")
        return outcome(rename(std::exchange(RenameFrom, {}).c_str(), file.c_str()) == 0);
    if (verb == "LIST" || verb == "NLST")
        return status.st_mode != 0 || Action.Listing ? List(file, verb == "NLST") : Refused;
    if (verb == "RETR")
        return S_ISREG(status.st_mode) || Action.Listing ? Retrieve(file) : Refused;
    if (verb == "STOR" || verb == "APPE")
        return Store(file, verb == "APPE");
    return "500 Unknown command.";
}

// Absolute, and never above the root.
std::string FtpServerSession::Resolve(const std::string& name) const
{
    // An absolute name replaces Folder, and ".." at the root vanishes. From "/a/b", ".." gives
    // "/a/", which then loses its slash; an empty name gives Folder itself.
    std::string path = (fs::path(Folder) / name).lexically_normal();
    if (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

std::string FtpServerSession::List(const std::string& path, bool namesOnly)
{
    // The iterator fails on a plain file, which then becomes the only entry. The set sorts, so the
    // order does not depend on the file system.
    std::error_code noFolder;
    std::set<fs::path> entries(fs::directory_iterator(path, noFolder), fs::directory_iterator{});
    if (noFolder)
        entries = {path};
    std::string text;
    for (const fs::path& entry : entries)
        text += (namesOnly ? entry.filename().string() : ListingLine(entry)) + "\r\n";
    std::stringstream content(Action.Listing.value_or(text));
    return Transfer(content, false);
}

std::string FtpServerSession::Retrieve(const std::string& path)
{
    // Scripted bytes are sent from their start, whatever REST said.
    if (Action.Listing)
        return List(path, true);
    std::fstream content(path, std::ios::in);
    // The seek also fails if the file did not open. An offset past the end is accepted and gives
    // an empty transfer.
    return content.seekg(Offset) ? Transfer(content, false) : Refused;
}

std::string FtpServerSession::Store(const std::string& path, bool append)
{
    // After REST the file must exist and keeps its bytes: with Offset 100 and 250 bytes on disk,
    // 50 new ones replace bytes 100 to 149 and the rest stays. Plain `out` empties the file, and
    // `app` writes at the end despite the seek.
    std::fstream content(path, append ? std::ios::app : Offset > 0 ? std::ios::in | std::ios::out : std::ios::out);
    return content.seekp(Offset) ? Transfer(content, true) : "553 Could not create file.";
}

std::string FtpServerSession::Transfer(std::iostream& content, bool upload)
{
    const auto pace = std::exchange(Action.Trickle, {}); // for the data, not for the replies
    // A slow line holds little; loopback's own buffer would swallow the file at once.
    const int receiveBuffer = upload && pace.count() ? 4096 : 0;
    TDescriptor data;
    if (!Action.ConnectLate && !Action.WithholdData && !(data = OpenDataConnection(receiveBuffer)))
        return "425 Failed to establish connection.";
    Say("150 Opening data connection.");
    if (Action.WithholdData)
        return Action.FinalReply;
    if (Action.FinalReplyFirst)
        Say("226 Transfer complete.");
    if (Action.ConnectLate) {
        Hold();
        data = OpenDataConnection(receiveBuffer);
    }

    Action.Trickle = pace;
    // MoveData takes the connection over and so closes it before the final reply is said. One that
    // did not open counts as aborted.
    const bool whole = data && MoveData(std::move(data), content, upload);
    Action.Trickle = {};
    if (Action.HoldFinalReply)
        Hold();
    if (Action.FinalReplyFirst || !Action.FinalReply.empty())
        return Action.FinalReply;
    return whole ? "226 Transfer complete." : "426 Transfer aborted.";
}

TDescriptor FtpServerSession::OpenDataConnection(int receiveBuffer)
{
    // Set before the connection is made, since the window that it offers at first may not shrink afterwards.
    if (!PassiveListener)
        return ConnectOnLoopback(std::exchange(ActivePort, 0), Action.DataFrom, receiveBuffer);
    // Taken out of the member, so that one PASV serves one transfer, as one PORT does above.
    const TDescriptor listener = std::move(PassiveListener);
    if (receiveBuffer > 0)
        SetReceiveBuffer(listener, receiveBuffer); // too late only for a client that has connected already
    Await(listener, POLLIN);
    TDescriptor data(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (receiveBuffer > 0)
        SetReceiveBuffer(data, receiveBuffer);
    return data;
}

// True if the data ended by itself. Marks are tested before each piece, and a piece never reaches
// past the nearest mark ahead, so each is met exactly: StallAfter 40 and CutAfter 100 allow at
// most 40 bytes, a stall, then at most 60 before the cut. An unset mark compares as neither equal
// nor greater, and one beyond the end of the data has no effect.
bool FtpServerSession::MoveData(TDescriptor data, std::iostream& content, bool upload)
{
    for (std::int64_t moved = 0;;) {
        // Before the other marks, so that a transfer can wait and then break at the same byte.
        if (Action.StallAfter == moved)
            Hold();
        if (Action.CutAfter == moved) {
            Control.Reset(); // first, as on a dead line: the end of the data must not look like the end of the file
            throw HangUp();
        }
        if (Action.EndDataAfter == moved) {
            if (!upload)
                AwaitClientsEnd(data); // all that was sent arrives, unlike after a reset
            return false;
        }
        if (Action.BreakDataAfter == moved) {
            Reset(std::move(data));
            return false;
        }
        std::size_t size = Action.Trickle.count() ? std::min(Action.TrickleBytes, Piece.size()) : Piece.size();
        for (const auto& mark : {Action.StallAfter, Action.CutAfter, Action.BreakDataAfter, Action.EndDataAfter}) {
            if (mark > moved)
                size = std::min<std::size_t>(size, *mark - moved);
        }
        const auto count = MovePiece(data, content, upload, size);
        // Zero is the regular end and none a broken connection; both stop the loop, and
        // has_value() tells them apart.
        if (count.value_or(0) == 0) {
            if (count && !upload && Action.HoldFinalReply)
                AwaitClientsEnd(data); // the reply is held while the client has all of the data
            return count.has_value();
        }
        moved += static_cast<std::int64_t>(*count);
        Sleep(Action.Trickle);
    }
}

// The client closes its end once it has read up to ours, or sooner where it gives up on the transfer.
void FtpServerSession::AwaitClientsEnd(const TDescriptor& data)
{
    // Closes only the sending direction: the client sees the end of the data, and its own close
    // can still be awaited. Whatever it sends until then is discarded.
    shutdown(data.Get(), SHUT_WR);
    do
        Await(data, POLLIN);
    while (recv(data.Get(), Piece.data(), Piece.size(), 0) > 0);
}

// 0 at the end of the data, none when the connection broke.
std::optional<std::size_t> FtpServerSession::MovePiece(const TDescriptor& data, std::iostream& content, bool upload,
                                                       std::size_t size)
{
    if (!upload) {
        const std::size_t count = content.read(Piece.data(), static_cast<std::streamsize>(size)).gcount();
        return SendAll(data, {Piece.data(), count}) ? std::optional(count) : std::nullopt;
    }
    Await(data, POLLIN);
    const ssize_t count = recv(data.Get(), Piece.data(), size, 0);
    // Flushing each piece keeps the file on disk level with the bytes counted, also during a stall
    // or after a cut.
    if (count < 0 || !content.write(Piece.data(), count).flush())
        return std::nullopt;
    return count;
}
