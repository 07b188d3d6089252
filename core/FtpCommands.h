#pragma once

#include "ftp/Ftpcli.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

struct TransferResult {
    bool Succeeded = false;
    /// The server accepted the command, so the target has been written to.
    bool Started = false;
    std::int64_t Bytes = 0;
    /// A download that began inside its local file was sent other bytes than the file holds there.
    bool Diverged = false;
    /// The local file that a download opened.
    std::optional<FileIdentity> File;
};

/// The client's blocking operations, with arguments and results in place of properties.
class FtpCommands
{
public:
    FtpCommands();

    /// For the connection's settings and the events.
    TFtpClient KFTP;
    /// In place of the client's event of that name.
    std::function<void()> OnResponse;

    bool IsOpen() const { return KFTP.IsConnected(); }

    /// Changes with every connect.
    int ConnectionNumber() const { return Connects; }

    /// A call is further down the stack and has yet to read its results, so no timer may start another.
    bool IsWaiting() const { return Waits > 0; }

    /// Why the latest failure since the previous call of this function came about. Empty when there was none.
    std::string TakeLastError() { return std::exchange(LastError, {}); }

    /// Why the connection has closed, in the words of the log.
    std::string WhyClosed() const;

    /// The last call was answered with 550, the code for a name that does not exist.
    bool WasNotFound() const { return IsOpen() && KFTP.ReplyCode() == FtpUnavailable; }

    /// The server called the last listing a success, but said that it has left entries out.
    bool WasListingPartial() const { return ListingPartial; }

    bool Connect();
    void Quit();
    void Abort();

    bool Cwd(const std::string& folder);
    bool Cdup();
    /// Nothing unless the reply names a folder.
    std::optional<std::string> Pwd();
    /// Nothing unless the reply holds a size. Asked in binary mode.
    std::optional<std::int64_t> Size(const std::string& name);
    /// The time of the file's last change as the server writes it; nothing unless the reply holds one. Only for an
    /// absolute path: some servers take MDTM with a time before the name for an order to set that time.
    std::optional<std::string> Mdtm(const std::string& path);

    bool Mkd(const std::string& folder);
    bool Rmd(const std::string& folder);
    bool Dele(const std::string& name);
    bool Rename(const std::string& oldName, const std::string& newName);

    bool SendType(bool binary);
    /// Sends TYPE I unless the server has already accepted that.
    bool EnsureBinary() { return BinaryInForce || SendType(true); }

    /// Lists the current folder into the file, or with a path, what the server finds there.
    bool Dir(const std::string& localPath, const std::string& path = {});

    TransferResult Put(const std::string& localPath, const std::string& remoteName);
    TransferResult Append(const std::string& localPath, const std::string& remoteName, std::int64_t offset);
    /// A local file that its owner holds locked is written without a lock of the transfer's own, which would only
    /// collide with the owner's.
    enum class LocalLock { Take, HeldByOwner };
    /// With a claim, only the file that it allows is written into.
    TransferResult Get(const std::string& remoteName, const std::string& localPath, LocalLock lock = LocalLock::Take,
                       const std::optional<FileClaim>& claim = {});
    /// Whether the server sends exactly these bytes as the remote file's from the offset to its end. Not where it
    /// does not agree to the offset, refuses the file or breaks off: what it sends then shows nothing.
    bool EndsWith(const std::string& remoteName, std::int64_t offset, const std::string& bytes);
    /// Asks for the file from the offset on. The local file's bytes from there to its end must arrive again, and are
    /// compared rather than written.
    TransferResult RestGet(const std::string& remoteName, const std::string& localPath, std::int64_t offset,
                           LocalLock lock = LocalLock::Take, const std::optional<FileClaim>& claim = {});

private:
    using Request = bool (TFtpClient::*)();

    bool Run(Request request);
    bool RunOn(const std::string& remoteName, Request request);
    TransferResult Transfer(Request request, const std::string& remoteName, const std::string& localPath,
                            std::int64_t offset = 0, LocalLock lock = LocalLock::Take,
                            const std::optional<FileClaim>& claim = {});

    int Waits = 0;
    int Connects = 0;
    bool BinaryInForce = false;
    bool ListingPartial = false;
    /// The client ended this connection, as the server had sent nothing for the time that a wait allows.
    bool EndedInSilence = false;
    std::string LastError;
};
