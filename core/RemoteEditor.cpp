#include "core/RemoteEditor.h"

#include "core/Batch.h"
#include "core/Formats.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "core/TreeWalker.h"
#include "platform/Bytes.h"
#include "platform/FileStream.h"
#include "platform/Shell.h"

#include <QCryptographicHash>

namespace {

bool IsHtml(const std::string& name)
{
    const std::string extension = LowerCase(ExtractExtension(name));
    return extension == ".htm" || extension == ".html";
}

void TellEditorNotFound(Session& session)
{
    session.User.Tell({session.Lang.LangText(Text::EditorNotFound), BoxIcon::Warning, BoxButtons::Ok});
}

/// True when the user wants the copy uploaded.
bool LetUserEdit(Session& session, const std::string& editor, const std::string& copy)
{
    if (!session.User.Confirm({session.Lang.LangText(Text::EditNow), BoxIcon::Information, BoxButtons::OkCancel}))
        return false;
    try {
        StartProgram(editor, {copy});
    } catch (const std::runtime_error& error) {
        session.Logbook.AddLog("$" + std::string(error.what()));
        TellEditorNotFound(session);
        return false;
    }
    return session.User.Confirm({session.Lang.LangText(Text::UploadEditQuestion), BoxIcon::Information});
}

/// What the server tells of a file, to see whether someone has changed it. Either half may be unknown.
struct RemoteStamp {
    std::optional<std::int64_t> Size;
    std::optional<std::string> Time;
    bool operator==(const RemoteStamp&) const = default;
};

/// Nothing when the connection is lost meanwhile.
std::optional<RemoteStamp> AskStamp(FtpCommands& ftp, const std::string& path)
{
    RemoteStamp stamp{ftp.Size(path), ftp.Mdtm(path)};
    return ftp.IsOpen() ? std::optional(std::move(stamp)) : std::nullopt;
}

/// Of a local file's bytes; empty when it cannot be read.
QByteArray DigestOf(const std::string& path)
{
    constexpr std::size_t piece = 1 << 20;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    try {
        const std::int64_t size = LocalFileSize(path);
        for (std::int64_t at = 0; at < size; at += static_cast<std::int64_t>(piece))
            digest.addData(QByteArrayView(LocalFileBytes(path, at, piece)));
    } catch (const std::system_error&) {
        return {};
    }
    return digest.result();
}

/// The file on the server as the copy was made of it.
struct Fetched {
    RemoteStamp Stamp;
    /// Of the copy's bytes, where the server tells no time: a change that keeps the size shows only in them.
    QByteArray Digest;
};

enum class Sameness { Unchanged, Changed, Unknown };

/// Whether the server's file is still the one that was fetched. Unknown when the connection fails meanwhile.
Sameness CompareWithFetched(FtpCommands& ftp, const std::string& path, const Fetched& fetched)
{
    const std::optional<RemoteStamp> now = AskStamp(ftp, path);
    if (!now)
        return Sameness::Unknown;
    if (*now != fetched.Stamp)
        return Sameness::Changed;
    if (now->Time)
        return Sameness::Unchanged;
    TPrivateFolder check;
    const std::string copy = check.Path() + "server";
    if (!ftp.Get(path, copy).Succeeded)
        return ftp.WasNotFound() ? Sameness::Changed : Sameness::Unknown;
    const QByteArray digest = DigestOf(copy);
    return !digest.isEmpty() && digest == fetched.Digest ? Sameness::Unchanged : Sameness::Changed;
}

} // namespace

bool CanEdit(const Options& options, const RemoteEntry& entry)
{
    if (entry.IsFolder() || entry.IsParent())
        return false;
    // A row that names no certain file stays on offer, for the command to say why it refuses.
    const std::string name = entry.OwnName().value_or(entry.Name);
    if (IsHtml(name) && !options.HtmlEditor().empty())
        return true;
    const bool isText = LowerCase(ExtractExtension(name)) == ".txt";
    return (isText || options.TextEditorForAllTypes()) && !options.TextEditor().empty();
}

void EditRemoteFile(Session& session, const RemoteEntry& entry)
{
    if (!session.MayStartOnline())
        return;
    Batch batch(session, Op::EditFile);
    batch.Begin();

    const std::optional<std::string> ownName = entry.OwnName();
    if (!ownName) {
        session.Logbook.AddLog("$Nothing was done: " + entry.Name + " does not tell the link's name from its target");
        return;
    }
    const std::string& name = *ownName;
    const std::string editor = IsHtml(name) ? session.Opts.HtmlEditor() : session.Opts.TextEditor();
    if (!LocalFileExists(editor)) {
        TellEditorNotFound(session);
        return;
    }
    if (!IsPlainLocalName(name)) {
        session.Logbook.AddLog("Skipped " + name);
        return;
    }
    if (!batch.FindStartFolder())
        return;

    FtpCommands& ftp = session.Ftp;
    TPrivateFolder folder;
    const std::string copy = folder.Path() + name;
    const std::string original = JoinPath(batch.StartRemoteDir(), name);
    Fetched fetched;
    const auto fetch = [&] {
        // Asked before the transfer, so that any change from here on shows when the copy is to go back.
        const std::optional<RemoteStamp> stamp = ftp.EnsureBinary() ? AskStamp(ftp, original) : std::nullopt;
        if (!stamp || !ftp.Get(original, copy).Succeeded)
            return Attempt::Failed;
        // A short copy would later replace the whole file. The listing may be old, so the server has the last word.
        // A link's row gives the length of the path it holds, which says nothing about the file it leads to.
        const std::int64_t size = GetLocalFileSize(copy);
        const std::optional<std::int64_t> listed = entry.IsLink() ? std::nullopt : entry.Size();
        if (!stamp->Size && !listed)
            return batch.Fail("the server tells no size to check the copy against");
        if (stamp->Size ? size != *stamp->Size : size < *listed)
            return batch.Fail("it arrived with the wrong size");
        fetched = {*stamp, stamp->Time ? QByteArray() : DigestOf(copy)};
        return Attempt::Done;
    };
    // Once the server has taken a STOR, the file there is ours, and a further try completes it.
    enum class Storing { NotBegun, Begun, Refused } storing = Storing::NotBegun;
    const auto store = [&] {
        if (!ftp.EnsureBinary())
            return Attempt::Failed;
        if (storing == Storing::NotBegun) {
            const Sameness sameness = CompareWithFetched(ftp, original, fetched);
            if (sameness == Sameness::Unknown)
                return Attempt::Failed;
            if (sameness == Sameness::Changed) {
                storing = Storing::Refused;
                return Attempt::Done; // the step has ended, with nothing to store
            }
        }
        const TransferResult stored = ftp.Put(copy, original);
        if (stored.Started)
            storing = Storing::Begun;
        return stored.Succeeded ? Attempt::Done : Attempt::Failed;
    };

    if (!batch.Try(original, fetch))
        return;
    Delay(std::chrono::seconds(1), [&] { return batch.IsCancelled(); });
    if (batch.IsCancelled() || !LetUserEdit(session, editor, copy))
        return;
    if (batch.Try(original, store) && storing != Storing::Refused)
        return;
    folder.Keep();
    switch (storing) {
    case Storing::Refused:
        session.Logbook.AddLog("$Not stored: " + original +
                               " has changed on the server since it was fetched, and storing would undo that change. "
                               "Your copy is kept in " +
                               copy);
        break;
    case Storing::Begun:
        session.Logbook.AddLog(
            "$The upload failed, and the file on the server may be incomplete. Your copy is kept in " + copy);
        break;
    case Storing::NotBegun:
        session.Logbook.AddLog("$Not stored: " + original + ". Your copy is kept in " + copy);
        break;
    }
}
