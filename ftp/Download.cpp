#include "ftp/CustomFtpCli.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace {

constexpr std::size_t BlockSize = 2048;

} // namespace

void TCustomFtpCli::BeginRetr()
{
    StartDownload(rqGet, stepRetr, "RETR");
}

void TCustomFtpCli::BeginList()
{
    StartDownload(rqDir, stepList, "LIST");
}

void TCustomFtpCli::BeginNlst()
{
    StartDownload(rqLs, stepNlst, "NLST");
}

void TCustomFtpCli::StartDownload(TFtpRequest code, TFtpStep step, const std::string& dataCommandName)
{
    const std::string command = HostFileName.empty() ? dataCommandName : dataCommandName + ' ' + HostFileName;
    if (!StartTransfer(code, step, Direction::Download, command))
        return;
    if (ExpectedData) {
        // Bytes from another place would be compared with the wrong ones.
        if (ExpectedData->At != RestartOffset)
            return FailTransfer(FtpUnavailable,
                                "The server did not agree to begin at byte " + std::to_string(ExpectedData->At));
        Transfer.Expected = ExpectedData->Bytes;
    }
    try {
        if (!DisplayFileFlag && !Transfer.Expected) {
            // A restart inside the file leaves what is there as it is, so that bytes which turn out to come from
            // elsewhere have changed nothing. One past its end would leave a gap of zeros before the server's bytes:
            // the file has lost what the offset was taken from.
            if (RestartOffset > 0) {
                const std::int64_t size = LocalFileSize(LocalFileName);
                if (size >= 0 && size < RestartOffset) {
                    LastReply_ = "Unable to open local file " + LocalFileName + ": it ends before byte " +
                                 std::to_string(RestartOffset);
                    return FailTransfer(FtpUnavailable, LastReply_);
                }
                Transfer.HeldBytes = std::max<std::int64_t>(size - RestartOffset, 0);
            }
            LocalStream.OpenForWriting(LocalFileName, RestartOffset + Transfer.HeldBytes, LocalFileLock(),
                                       LocalFileClaim);
            Transfer.LocalFile = LocalStream.Identity();
        }
    } catch (const std::system_error& failure) {
        LastReply_ = "Unable to open local file " + LocalFileName + ": " + failure.code().message();
        return FailTransfer(FtpUnavailable, LastReply_);
    }
    if (OpenDataConnection(FtpUnavailable))
        AwaitReply(command, &TCustomFtpCli::HandleTransferStartReply);
}

void TCustomFtpCli::StartReceiving()
{
    try {
        LocalStream.BeginWriting();
    } catch (const std::system_error& failure) {
        return FailWriting(failure.code());
    }
    DataSocket.Resume();
}

void TCustomFtpCli::DataReceived()
{
    // A progress handler that runs the event loop is not called again before it has returned.
    if (Transfer.InProgressHandler)
        return DataSocket.Pause();
    if (!CheckProgress())
        return;
    DataSocket.Resume();

    std::array<char, BlockSize> block;
    const int count = DataSocket.Receive(block);
    if (count < 0 && DataSocket.LastError() != WSAEWOULDBLOCK)
        return BreakDataConnection("! Data: Receive error " + std::to_string(DataSocket.LastError()));
    if (count <= 0)
        return;
    std::string_view bytes(block.data(), count);
    TransferredBytes_ += count;
    if (!PassHeldBytes(bytes) || !MatchesExpectedBytes(bytes))
        return BreakDataConnection("! Data differs from the local file", "426 Data differs from the local file");
    try {
        if (LocalStream.IsOpen())
            LocalStream.Write(bytes);
    } catch (const std::system_error& failure) {
        return FailWriting(failure.code());
    }
    if (DisplayFileFlag)
        ShowReceivedLines(bytes);
}

// Takes off the bytes that the local file holds already, once they have been found equal to it. A server that sends
// others did not begin where it agreed to.
bool TCustomFtpCli::PassHeldBytes(std::string_view& bytes)
{
    if (Transfer.HeldBytes <= 0)
        return true;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(Transfer.HeldBytes, std::ssize(bytes)));
    const std::int64_t at = RestartOffset + TransferredBytes_ - std::ssize(bytes);
    try {
        const std::string_view piece = bytes.substr(0, count);
        Transfer.Diverged = LocalFileBytes(LocalFileName, at, count) != piece;
    } catch (const std::system_error&) {
        Transfer.Diverged = true; // nothing that cannot be read is vouched for
    }
    Transfer.HeldBytes -= static_cast<std::int64_t>(count);
    bytes.remove_prefix(count);
    return !Transfer.Diverged;
}

// Takes off the block, which is compared and not written anywhere. One byte more than expected differs as well.
bool TCustomFtpCli::MatchesExpectedBytes(std::string_view& bytes)
{
    if (!Transfer.Expected)
        return true;
    const auto at = static_cast<std::size_t>(TransferredBytes_) - bytes.size();
    Transfer.Diverged = at + bytes.size() > Transfer.Expected->size() ||
                        std::string_view(*Transfer.Expected).substr(at, bytes.size()) != bytes;
    bytes = {};
    return !Transfer.Diverged;
}

void TCustomFtpCli::ShowReceivedLines(std::string_view block)
{
    const unsigned step = StepSerial;
    DataSocket.Pause(); // keeps the lines in order when a handler runs the event loop
    while (!block.empty()) {
        const std::size_t end = block.find_first_of("\r\n");
        FireDisplayFile(std::string(block.substr(0, end)));
        if (step != StepSerial)
            return;
        block.remove_prefix(std::min(block.find_first_not_of("\r\n", end), block.size()));
    }
    DataSocket.Resume();
}

// The system's reason tells a full disk from a file that went away or a folder that became read-only.
void TCustomFtpCli::FailWriting(const std::error_code& reason)
{
    const std::string text = "Error writing local file: " + reason.message();
    BreakDataConnection("! " + text, "426 " + text);
}
