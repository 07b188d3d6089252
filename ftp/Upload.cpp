#include "ftp/CustomFtpCli.h"

#include "platform/Clock.h"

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
    // In passive mode the command waits for the connection.
    if (OpenDataConnection(FtpAborted) && !PassiveMode)
        AwaitReply(command, &TCustomFtpCli::HandleTransferStartReply);
}

void TCustomFtpCli::StartSending()
{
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
    TransferredBytes_ += static_cast<std::int64_t>(count);
    Transfer.UploadEofFlag = count == 0;
    if (Transfer.UploadEofFlag)
        DataSocket.CloseWhenSent();
    else
        DataSocket.Send({sendBuf.data(), count});
}

void TCustomFtpCli::DiscardIncomingData()
{
    std::array<char, DiscardSize> block;
    DataSocket.Receive(block);
}
