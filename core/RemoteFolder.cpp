#include "core/RemoteFolder.h"

#include "core/FtpCommands.h"
#include "core/LocalFiles.h"
#include "core/OperationState.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <filesystem>

namespace {

/// Where a change to `path` leads from `folder`, links aside. Empty when that cannot be told.
std::string Resolve(const std::string& folder, const std::string& path)
{
    if (folder.empty() && !path.starts_with('/'))
        return {};
    return WithoutEndSlash((std::filesystem::path(folder) / path).lexically_normal());
}

} // namespace

RemoteFolder::RemoteFolder(FtpCommands& ftp, const OperationState& state) : Ftp(ftp), State(state) {}

bool RemoteFolder::ChangeDir(const std::string& path)
{
    if (!Ftp.Cwd(path) || !Ftp.IsOpen())
        return false;
    Confirmed = false;
    MoveTo(Resolve(CurrentRemoteDir_, path));
    return true;
}

bool RemoteFolder::ChangeToParent()
{
    // The client takes only 250 for a success, but the standard's own answer is 200.
    const bool moved = Ftp.Cdup() || Ftp.KFTP.ReplyCode() / 100 == 2;
    if (!moved || !Ftp.IsOpen())
        return false;
    Confirmed = false;
    MoveTo(Resolve(CurrentRemoteDir_, ".."));
    return true;
}

bool RemoteFolder::Locate()
{
    const auto named = Ftp.Pwd();
    if (!named || !Ftp.IsOpen())
        return false;
    Confirmed = true;
    if (const std::string folder = WithoutEndSlash(*named); folder != CurrentRemoteDir_)
        MoveTo(folder);
    return true;
}

ListingResult RemoteFolder::RefreshRemoteList()
{
    if (RefreshBusy || !Ftp.IsOpen())
        return {};
    const QScopedValueRollback busy(RefreshBusy, true);

    ListingResult result;
    result.Located = Locate();
    Ftp.SendType(false);
    result.Listed = FetchRows();
    result.Partial = Ftp.WasListingPartial();
    RemoteListEmpty = List.Rows().empty();
    Ftp.SendType(true);
    return Ftp.IsOpen() ? result : ListingResult{};
}

void RemoteFolder::Forget()
{
    Confirmed = false;
    CurrentRemoteDir_.clear();
    RemoteListEmpty = false;
    List.SetRows({});
    emit FolderChanged();
}

void RemoteFolder::MoveTo(const std::string& folder)
{
    if (!folder.empty() && folder == CurrentRemoteDir_)
        return;
    CurrentRemoteDir_ = folder;
    RemoteListEmpty = false;
    ShowRows({});
    emit FolderChanged();
}

void RemoteFolder::ShowRows(RemoteEntries rows)
{
    if (CurrentRemoteDir_ != "/")
        rows.insert(rows.begin(), {"..", "", "", "", ""});
    List.SetRows(std::move(rows));
}

bool RemoteFolder::FetchRows()
{
    const std::string file = DataFolder() + "ftpdir.txt";
    const auto removal = qScopeGuard([&file] { std::remove(file.c_str()); });
    const bool received = Ftp.Dir(file) && Ftp.IsOpen();
    if (State.AbortRequested() && Ftp.IsOpen()) {
        // The rows on screen are not vouched for once the listing that was to bring them up to date is stopped.
        ShowRows({});
        return false;
    }
    if (!received || State.AbortRequested())
        return false;
    ShowRows(ParseListing(ReadFile(file), QDate::currentDate()));
    return true;
}

std::string WithoutEndSlash(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

std::vector<std::string> FolderAndParents(const std::string& folder)
{
    std::vector<std::string> folders;
    for (std::string path = folder.empty() ? "" : JoinPath(folder, ""); !path.empty(); path = FolderPart(path)) {
        folders.push_back(path);
        path.pop_back();
    }
    return folders;
}
