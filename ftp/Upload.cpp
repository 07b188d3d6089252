/*
 * Sends a local file over the data connection, as a new remote file or appended to one.
 * StartUpload prepares the transfer and opens the file, StartSending waits until both the server's
 * start reply and the data connection are there, and SendNextBlock then moves one block per call
 * until a read returns nothing. The Transfer record and TransferredBytes_ carry the state between
 * these calls.
 */
#include "ftp/CustomFtpCli.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace {

constexpr std::size_t BlockSize = 1514;
constexpr std::size_t DiscardSize = 2048;

} // namespace

void TCustomFtpCli::BeginStor()
{
    StartUpload(rqPut, stepStor, "STOR " + HostFileName);
}

void TCustomFtpCli::BeginAppe()
{
    StartUpload(rqAppend, stepAppe, "APPE " + HostFileName);
}

void TCustomFtpCli::StartUpload(TFtpRequest code, TFtpStep step, const std::string& command)
{
    if (!StartTransfer(code, step, Direction::Upload, command))
        return;
    const auto fail = [this](const std::string& text) { FailTransfer(FtpAborted, text, "! " + text); };

    // The event runs application code, which may end this step or begin another. A changed serial
    // shows that, and it is tested before cancel, since failing now would hit whatever has taken
    // this step's place.
    const unsigned serial = StepSerial;
    bool cancel = false;
    FireReadyToTransmit(cancel);
    if (serial != StepSerial)
        return;
    if (cancel)
        return fail("426 Transmit cancelled by application");
    try {
        LocalStream.OpenForReading(LocalFileName, RestartOffset, LocalFileLock());
    } catch (const std::system_error& failure) {
        return fail("426 Unable to open local file " + LocalFileName + ": " + failure.code().message());
    }
    Transfer.Source = LocalFileVersion(LocalFileName);
    // In passive mode the command waits for the connection.
    if (OpenDataConnection(FtpAborted) && !PassiveMode)
        AwaitReply(command, &TCustomFtpCli::HandleTransferStartReply);
}

void TCustomFtpCli::StartSending()
{
    // The two events may come in either order. The call made after the first one returns here, and
    // the one after the second goes on.
    if (!Transfer.StartReplyFlag || !Transfer.DataConnectedFlag)
        return;
    if (!PassiveMode)
        Transfer.StartTick = GetTickCount();
    DataSocket.RequestDataSent();
}

void TCustomFtpCli::SendNextBlock(int error)
{
    if (error)
        return BreakDataConnection("! Error #" + std::to_string(error) + " sending data");
    if (!CheckProgress())
        return;

    std::array<char, BlockSize> sendBuf;
    std::size_t count = 0;
    try {
        count = LocalStream.Read(sendBuf);
    } catch (const std::system_error&) {
        return BreakDataConnection("! Error reading file", "426 Error reading file");
    }
    // Counted before the check below, because SourceChanged works out the read position from this
    // total. The check in turn precedes the send, so a block that reveals a change is not sent.
    TransferredBytes_ += static_cast<std::int64_t>(count);
    if (SourceChanged(count == 0)) {
        const std::string text = "The local file changed while it was being sent";
        return BreakDataConnection("! " + text, "426 " + text);
    }
    Transfer.UploadEofFlag = count == 0;
    if (Transfer.UploadEofFlag)
        DataSocket.CloseWhenSent();
    else
        DataSocket.Send({sendBuf.data(), count});
}

// What was read of a file that changed meanwhile is partly one version and partly another, or not all of either: no
// server may be told that it is the file. A file that grows is given up at once, rather than followed.
bool TCustomFtpCli::SourceChanged(bool atEnd) const
{
    // A negative size means there is no recorded version to compare with, so the check is off.
    if (Transfer.Source.Size < 0)
        return false;
    // With a size of 1000 and a restart at 400, the end is reached after 600 bytes. A restart at
    // 1200 reads nothing and stays at 1200; without the maximum that would count as growth.
    const std::int64_t end = std::max(Transfer.Source.Size, RestartOffset);
    const std::int64_t read = RestartOffset + TransferredBytes_;
    return read > end || (atEnd && (read != end || LocalFileVersion(LocalFileName) != Transfer.Source));
}

// Takes at most 2048 bytes per call off the data connection and drops them, as an upload has no
// use for them.
void TCustomFtpCli::DiscardIncomingData()
{
    std::array<char, DiscardSize> block;
    DataSocket.Receive(block);
}
