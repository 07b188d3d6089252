#include "core/RemoteFolder.h"

#include "core/FtpCommands.h"
#include "core/LocalFiles.h"
#include "core/Log.h"
#include "core/OperationState.h"
#include "platform/Descriptor.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <cstring>
#include <filesystem>

#include <fcntl.h>

RemoteFolder::RemoteFolder(FtpCommands& ftp, const OperationState& state, Log& log)
    : Ftp(ftp), State(state), Logbook(log)
{}

RemoteFolder::~RemoteFolder() = default;

bool RemoteFolder::ChangeDir(const std::string& path)
{
    if (!Ftp.Cwd(path) || !Ftp.IsOpen())
        return false;
    Confirmed = false;
    MoveTo(ResolvePath(CurrentRemoteDir_, path));
    return true;
}

bool RemoteFolder::ChangeToParent()
{
    // The client takes only 250 for a success, but the standard's own answer is 200.
    const bool moved = Ftp.Cdup() || Ftp.KFTP.ReplyCode() / 100 == 2;
    if (!moved || !Ftp.IsOpen())
        return false;
    Confirmed = false;
    MoveTo(ResolvePath(CurrentRemoteDir_, ".."));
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

FolderContents RemoteFolder::ListElsewhere(const std::string& path)
{
    const std::string home = CurrentRemoteDir_;
    if (RefreshBusy || home.empty() || !Ftp.IsOpen())
        return {{}, {}, "folder " + path + " cannot be listed"};
    const QScopedValueRollback busy(RefreshBusy, true);

    // The server goes there, so that it finds the folder as it finds it in a path of any command. Some servers read
    // the path of a listing as a pattern, which can match another folder.
    if (!Ftp.Cwd(path))
        return {{}, {}, Ftp.IsOpen() ? "folder " + path + " cannot be entered" : "the connection was lost"};
    const std::optional<std::string> there = Ftp.Pwd();
    const std::string file = ListingFile();
    const auto removal = qScopeGuard([&file] { std::remove(file.c_str()); });
    Ftp.SendType(false);
    const bool received = Ftp.Dir(file) && Ftp.IsOpen() && !State.AbortRequested();
    const bool partial = Ftp.WasListingPartial();
    Ftp.SendType(true);
    const std::optional<std::string> back = Ftp.Cwd(home) ? Ftp.Pwd() : std::nullopt;
    if (!Ftp.IsOpen())
        return {{}, {}, "the connection was lost"};
    if (!back || WithoutEndSlash(*back) != home) {
        // Rows of a folder that the server may not be in would let a later command act on a name elsewhere.
        if (!Locate())
            Forget();
        return {{}, {}, "the server did not go back to " + home};
    }
    if (!there)
        return {{}, {}, "the server does not say where folder " + path + " is"};
    if (!received)
        return {{}, {}, "folder " + path + " cannot be listed"};
    if (partial)
        return {{}, {}, "the server does not list all of folder " + path};
    RemoteEntries rows = ParseListing(ReadFile(file), QDate::currentDate());
    if (!std::ranges::all_of(rows, IsInLongStyle))
        return {{}, {}, "the listing of folder " + path + " cannot be read"};
    return {WithoutEndSlash(*there), std::move(rows), {}};
}

bool RemoteFolder::FetchRows()
{
    const std::string file = ListingFile();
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

// A listing is the program's own file, kept only until it has been read. Where the data folder cannot take it, a
// private folder of its own can, and the user learns once why the data folder is not used.
std::string RemoteFolder::ListingFile()
{
    constexpr const char* name = "ftpdir.txt";
    if (Spare)
        return Spare->Path() + name;
    const std::string file = DataFolder() + name;
    const TDescriptor probe(open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (probe)
        return file;
    const std::string why = std::strerror(errno);
    try {
        Spare = std::make_unique<TPrivateFolder>();
    } catch (const std::runtime_error& failure) {
        Logbook.AddLog("$Cannot write " + file + " (" + why + "), nor a temporary folder: " + failure.what());
        return file;
    }
    Logbook.AddLog("$Cannot write " + file + " (" + why + "); listings go through " + Spare->Path() + " instead");
    return Spare->Path() + name;
}

std::string ResolvePath(const std::string& folder, const std::string& path)
{
    if (folder.empty() && !path.starts_with('/'))
        return {};
    return WithoutEndSlash((std::filesystem::path(folder) / path).lexically_normal());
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
