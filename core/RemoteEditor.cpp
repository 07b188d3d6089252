#include "core/RemoteEditor.h"

#include "core/Batch.h"
#include "core/Formats.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "core/TreeWalker.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"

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
    const auto fetch = [&] {
        if (!ftp.EnsureBinary() || !ftp.Get(original, copy).Succeeded)
            return Attempt::Failed;
        // A short copy would later replace the whole file. The listing may be old, so the server has the last word.
        // A link's row gives the length of the path it holds, which says nothing about the file it leads to.
        const std::int64_t size = GetLocalFileSize(copy);
        const std::optional<std::int64_t> listed = entry.IsLink() ? std::nullopt : entry.Size();
        if (listed && size >= *listed)
            return Attempt::Done;
        const std::optional<std::int64_t> told = ftp.Size(original);
        if (!listed && !told)
            return batch.Fail("the server tells no size to check the copy against");
        return size == told ? Attempt::Done : batch.Fail("it arrived with the wrong size");
    };
    const auto store = [&] {
        return ftp.EnsureBinary() && ftp.Put(copy, original).Succeeded ? Attempt::Done : Attempt::Failed;
    };

    if (!batch.Try(original, fetch))
        return;
    Delay(std::chrono::seconds(1), [&] { return batch.IsCancelled(); });
    if (batch.IsCancelled() || !LetUserEdit(session, editor, copy) || batch.Try(original, store))
        return;
    folder.Keep();
    session.Logbook.AddLog("$The upload failed, and the file on the server may be incomplete. Your copy is kept in " +
                           copy);
}
