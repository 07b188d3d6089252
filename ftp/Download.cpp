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
    try {
        if (!DisplayFileFlag)
            LocalStream.OpenForWriting(LocalFileName, RestartOffset, LocalFileLock());
    } catch (const std::system_error&) {
        LastReply_ = "Unable to open local file " + LocalFileName;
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
    const std::string_view bytes(block.data(), count);
    TransferredBytes_ += count;
    try {
        if (LocalStream.IsOpen())
            LocalStream.Write(bytes);
    } catch (const std::system_error& failure) {
        return FailWriting(failure.code());
    }
    if (DisplayFileFlag)
        ShowReceivedLines(bytes);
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
