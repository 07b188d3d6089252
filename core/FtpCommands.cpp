/*
 * Wraps one FTP client whose arguments and results are properties. Each operation sets the
 * properties, goes through Run(), which counts the wait and records a failure, and then reads the
 * results back. File transfers and listings take the longer way over Transfer() and RunOn(). As
 * all calls share the one client, results must be read before the next request starts. What the
 * connection has agreed to, such as binary mode, is remembered here and forgotten on Connect().
 */
#include "core/FtpCommands.h"

#include "core/Formats.h"
#include "platform/Bytes.h"

#include <QScopedValueRollback>

namespace {

constexpr std::size_t ReplyCodeLength = 3;

/// The words with which servers admit, in a 226 reply, to an unreadable folder or to a listing cut short.
bool AdmitsPartialListing(const std::string& line)
{
    const auto says = [&line](const char* words) { return line.find(words) != line.npos; };
    return line.starts_with("226") && (says("failed to open") || says("unable to read") || says("truncated"));
}

/// Some servers do not double the quotes in a name, so that it seems to end early, and could name another folder.
std::string WholeQuotedName(const std::string& reply, const std::string& parsed)
{
    const auto first = reply.find('"');
    // Skips the opening quote, the name with each inner quote counted twice, and the closing
    // quote. In '257 "/a" is current' the quote is at 4 and the remark starts at 8.
    const auto afterName = first + parsed.size() + std::ranges::count(parsed, '"') + 2;
    const std::string remark = reply.substr(std::min(afterName, reply.size()));
    const auto quotes = std::ranges::count(remark, '"');
    // In '257 "/a"b" ok' parsed as "/a", the remark 'b" ok' has one quote, so the name is taken up
    // to the last quote: '/a"b'. A remark like ' is "home"' has a pair after a blank and leaves
    // the parsed name alone.
    const bool endedEarly = quotes % 2 == 1 || (quotes > 0 && !remark.starts_with(' '));
    return endedEarly ? reply.substr(first + 1, reply.rfind('"') - first - 1) : parsed;
}

} // namespace

FtpCommands::FtpCommands()
{
    KFTP.OnResponse = [this] {
        // Only ever switched on here, so a later reply of the same listing cannot hide the
        // admission; Dir() clears it.
        ListingPartial = ListingPartial || AdmitsPartialListing(KFTP.LastReply());
        if (OnResponse)
            OnResponse();
    };
}

bool FtpCommands::Connect()
{
    // Failed attempts count too.
    ++Connects;
    // A new FTP session starts in ASCII, whatever the last one had accepted.
    BinaryInForce = false;
    EndedInSilence = false;
    return Run(&TFtpClient::Connect);
}

std::string FtpCommands::WhyClosed() const
{
    if (!EndedInSilence)
        return "the connection was lost";
    return "nothing came from the server for " + std::to_string(KFTP.Timeout) +
           " s, so the program ended the connection";
}

void FtpCommands::Quit()
{
    Run(&TFtpClient::Quit);
}

void FtpCommands::Abort()
{
    KFTP.AbortSession();
}

bool FtpCommands::Cwd(const std::string& folder)
{
    KFTP.HostDirName = folder;
    return Run(&TFtpClient::Cwd);
}

bool FtpCommands::Cdup()
{
    return Run(&TFtpClient::Cdup);
}

std::optional<std::string> FtpCommands::Pwd()
{
    if (!Run(&TFtpClient::Pwd) || KFTP.ReplyDirName().empty())
        return std::nullopt;
    return WholeQuotedName(KFTP.LastReply(), KFTP.ReplyDirName());
}

std::optional<std::int64_t> FtpCommands::Size(const std::string& name)
{
    // Some servers refuse SIZE in ASCII mode with the code of a missing file, and others count the bytes that a
    // conversion would give. The client reads a reply without a number as size 0, from which an append would double
    // the file.
    if (!EnsureBinary() || !RunOn(name, &TFtpClient::Size) || KFTP.LastReply().size() < ReplyCodeLength ||
        !StartsWithDigit(Trim(KFTP.LastReply().substr(ReplyCodeLength))))
        return std::nullopt;
    return KFTP.ReplySize();
}

std::optional<std::string> FtpCommands::Mdtm(const std::string& path)
{
    constexpr int FileStatus = 213;
    if (!path.starts_with('/'))
        return std::nullopt;
    // Quote sends the text in this property as a command of its own.
    KFTP.LocalFileName = "MDTM " + path;
    // The length is checked because substr() throws when it starts beyond the end.
    if (!Run(&TFtpClient::Quote) || KFTP.ReplyCode() != FileStatus || KFTP.LastReply().size() < ReplyCodeLength)
        return std::nullopt;
    // '213 20240102030405' leaves '20240102030405'.
    std::string time = Trim(KFTP.LastReply().substr(ReplyCodeLength));
    return StartsWithDigit(time) ? std::optional(std::move(time)) : std::nullopt;
}

bool FtpCommands::Mkd(const std::string& folder)
{
    return RunOn(folder, &TFtpClient::Mkd);
}

bool FtpCommands::Rmd(const std::string& folder)
{
    return RunOn(folder, &TFtpClient::Rmd);
}

bool FtpCommands::Dele(const std::string& name)
{
    return RunOn(name, &TFtpClient::Dele);
}

bool FtpCommands::Rename(const std::string& oldName, const std::string& newName)
{
    // The request takes two names: the new one from here, the old one from the property that
    // RunOn() sets.
    KFTP.LocalFileName = newName;
    return RunOn(oldName, &TFtpClient::Rename);
}

bool FtpCommands::SendType(bool binary)
{
    KFTP.SetBinary(binary);
    const bool accepted = Run(&TFtpClient::SendType);
    // A refused TYPE counts as not binary, so the next EnsureBinary() asks again.
    BinaryInForce = binary && accepted;
    return accepted;
}

bool FtpCommands::Dir(const std::string& localPath, const std::string& path)
{
    // Has to come before the transfer, during which the reply handler may set it.
    ListingPartial = false;
    return Transfer(&TFtpClient::Dir, path, localPath).Succeeded;
}

TransferResult FtpCommands::Put(const std::string& localPath, const std::string& remoteName)
{
    return Transfer(&TFtpClient::Put, remoteName, localPath);
}

TransferResult FtpCommands::Append(const std::string& localPath, const std::string& remoteName, std::int64_t offset)
{
    return Transfer(&TFtpClient::Append, remoteName, localPath, offset);
}

TransferResult FtpCommands::Get(const std::string& remoteName, const std::string& localPath, LocalLock lock,
                                const std::optional<FileClaim>& claim)
{
    return Transfer(&TFtpClient::Get, remoteName, localPath, 0, lock, claim);
}

TransferResult FtpCommands::RestGet(const std::string& remoteName, const std::string& localPath, std::int64_t offset,
                                    LocalLock lock, const std::optional<FileClaim>& claim)
{
    // The option holds for this call only, and the previous set returns on leaving.
    const QScopedValueRollback exactOffset(KFTP.Options, KFTP.Options + TFtpOptions{ftpNoAutoResumeAt});
    const TransferResult result = Transfer(&TFtpClient::RestGet, remoteName, localPath, offset, lock, claim);
    if (!result.Started && IsOpen()) {
        // The server keeps an unused offset, and would apply it to the next file in either direction.
        const QScopedValueRollback reason(LastError);
        // By now the download's result has been copied out of the client, and its error text is
        // restored afterwards, so a refusal of this command cannot take the place of the real
        // reason.
        KFTP.LocalFileName = "REST 0";
        Run(&TFtpClient::Quote);
    }
    return result;
}

bool FtpCommands::EndsWith(const std::string& remoteName, std::int64_t offset, const std::string& bytes)
{
    const QScopedValueRollback expected(KFTP.ExpectedData, std::optional(TFtpClient::ExpectedBytes{offset, bytes}));
    // From offset 0 a plain download will do, so the server need not support restarting.
    const TransferResult result = offset > 0 ? RestGet(remoteName, {}, offset) : Get(remoteName, {});
    // The byte count catches a file that ends too soon: 2 matching bytes where 3 are expected show
    // no difference, but are not the whole end.
    return result.Succeeded && !result.Diverged && result.Bytes == std::ssize(bytes);
}

bool FtpCommands::Run(Request request)
{
    // A count, not a flag: should a call run inside another's wait, its end still leaves the outer
    // one marked as waiting.
    const QScopedValueRollback waiting(Waits, Waits + 1);
    const bool succeeded = (KFTP.*request)();
    if (!succeeded) {
        // Success does not clear an earlier reason; TakeLastError() does.
        LastError = KFTP.ErrorMessage();
        // Stays set until the next Connect(), so that later failures on the closed connection do
        // not hide why it ended.
        EndedInSilence = EndedInSilence || KFTP.TimedOut();
    }
    return succeeded;
}

bool FtpCommands::RunOn(const std::string& remoteName, Request request)
{
    KFTP.HostFileName = remoteName;
    return Run(request);
}

TransferResult FtpCommands::Transfer(Request request, const std::string& remoteName, const std::string& localPath,
                                     std::int64_t offset, LocalLock lock, const std::optional<FileClaim>& claim)
{
    KFTP.LocalFileName = localPath;
    // Set for each transfer, as an offset left from a resumed download would otherwise reach the
    // next upload.
    KFTP.RestartOffset = offset;
    // Without a claim this also suspends one set before, until the transfer is over.
    const QScopedValueRollback claimed(KFTP.LocalFileClaim, claim);
    const TFtpShareMode shareMode = KFTP.ShareMode();
    if (lock == LocalLock::HeldByOwner)
        KFTP.SetShareMode(ftpShareDenyNone);
    const bool succeeded = RunOn(remoteName, request);
    // Put back at once, so that the looser sharing does not carry over to the next local file.
    KFTP.SetShareMode(shareMode);
    return {succeeded, KFTP.TransferStarted(), KFTP.TransferredBytes(), KFTP.TransferDiverged(),
            KFTP.TransferredFile()};
}
