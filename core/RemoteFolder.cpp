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
#include <optional>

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

NameAnswer RemoteFolder::AskAbout(const std::string& name)
{
    const std::string home = CurrentRemoteDir_;
    const auto cannotTell = [&] {
        return NameAnswer{NameAnswer::Unknown, Ftp.IsOpen() ? "the server does not say whether " + name + " exists"
                                                            : "the connection was lost"};
    };
    // A folder of that name is found by entering it, and without a folder to come back to, the server would stay.
    if (home.empty() && Ftp.IsOpen())
        return {NameAnswer::Unknown, "the server does not say which folder it is in"};
    if (RefreshBusy || !Ftp.IsOpen())
        return cannotTell();
    // No listing may run while the server is in another folder.
    std::optional<QScopedValueRollback<bool>> busy(std::in_place, RefreshBusy, true);

    // SIZE finds a file, and CWD a folder. Where there is neither, both are answered with 550; any other refusal
    // tells nothing.
    if (Ftp.Size(name) || (Ftp.IsOpen() && Ftp.KFTP.ReplyCode() == 213))
        return {NameAnswer::Taken, {}};
    if (!Ftp.WasNotFound())
        return cannotTell();
    if (!Ftp.Cwd(name) && !(Ftp.IsOpen() && Ftp.KFTP.ReplyCode() / 100 == 2)) {
        if (!Ftp.WasNotFound())
            return cannotTell();
        const std::optional<bool> listed = ListsEntry(name);
        if (!Ftp.IsOpen())
            return {NameAnswer::Taken, "the connection was lost"};
        if (!listed)
            return cannotTell();
        return {*listed ? NameAnswer::Taken : NameAnswer::Free, {}};
    }

    const std::optional<std::string> back = Ftp.Cwd(home) ? Ftp.Pwd() : std::nullopt;
    if (!Ftp.IsOpen())
        return {NameAnswer::Taken, "the connection was lost"};
    if (back && WithoutEndSlash(*back) == home)
        return {NameAnswer::Taken, {}};
    // The rows on screen are no longer those of the folder that the server is in.
    busy.reset();
    if (Locate()) {
        RefreshRemoteList();
        return {NameAnswer::Taken, "the server did not go back to " + home};
    }
    Forget();
    return {NameAnswer::Taken,
            "the server did not go back to " + home + ", and does not say where it is, so its entries are not known"};
}

// A link that leads nowhere is no file that SIZE measures nor a folder that CWD enters, and yet RNTO replaces it. The
// listing of its folder shows it as itself, dot files too where the server takes "-a"; where a server reads that as a
// part of the path and refuses it, the folder is listed without it. A listing that does not arrive shows nothing.
std::optional<bool> RemoteFolder::ListsEntry(const std::string& name)
{
    const std::string path = WithoutEndSlash(name);
    const auto slash = path.rfind('/');
    const std::string wanted = path.substr(slash + 1);
    const std::string folder = slash == path.npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    // Some servers name the entries by the path that they were asked for.
    const auto isWanted = [&](const RemoteEntry& row) {
        const std::string own = row.OwnName().value_or(row.Name);
        return own.substr(own.rfind('/') + 1) == wanted;
    };
    const std::string file = ListingFile();
    const auto removal = qScopeGuard([&file] { std::remove(file.c_str()); });
    for (const std::string& asked : {folder.empty() ? "-a" : "-a " + folder, folder}) {
        if (wanted.empty())
            break;
        Ftp.SendType(false);
        const bool received = Ftp.Dir(file, asked) && Ftp.IsOpen();
        Ftp.SendType(true);
        // A listing that admits to leaving entries out says nothing of those that it does not show.
        if (received && std::ranges::any_of(ParseListing(ReadFile(file), QDate::currentDate()), isWanted))
            return true;
        if (received && !Ftp.WasListingPartial())
            return false;
        if (!Ftp.IsOpen())
            break;
    }
    return std::nullopt;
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
