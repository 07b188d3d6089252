#pragma once

#include "core/RemoteList.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FtpCommands;
class Log;
class OperationState;
class TPrivateFolder;

struct ListingResult {
    /// The server named the folder.
    bool Located = false;
    /// The list holds the folder's present entries.
    bool Listed = false;
    /// The server said that there are more.
    bool Partial = false;

    explicit operator bool() const { return Located && Listed; }
};

/// What the server says of a name, asked as a command would send it.
struct NameAnswer {
    enum State { Free, Taken, Unknown };
    State Is = Unknown;
    /// Why the answers tell nothing, or that the question left the server elsewhere. Empty where neither is so.
    std::string Note;
};

/// The folder that the server is in, and its entries. All changes of folder go through here, so that the list can
/// never show one folder's rows while commands act in another.
class RemoteFolder : public QObject
{
    Q_OBJECT

public:
    RemoteFolder(FtpCommands& ftp, const OperationState& state, Log& log);
    ~RemoteFolder() override;

    RemoteList List;

    /// Empty only without a connection, or while nothing has told where the server is.
    const std::string& CurrentRemoteDir() const { return CurrentRemoteDir_; }

    /// False while CurrentRemoteDir is only worked out from the last change of folder, which a link can belie.
    bool IsConfirmed() const { return Confirmed; }

    bool ChangeDir(const std::string& path);
    bool ChangeToParent();

    /// Asks the server where it is. False when it doesn't say.
    bool Locate();

    /// When the listing fails, the rows stay as they were; when it is cancelled, only ".." stays where there is one.
    ListingResult RefreshRemoteList();

    /// Whether an entry of that name exists, in whichever folder the server finds it. A listing is no proof, since many
    /// servers leave dot files out. Where the question takes the server into a folder of that name and it does not
    /// come back, the list follows it to the folder that it names, or to none where it does not say.
    NameAnswer AskAbout(const std::string& name);

    /// No rows, and no listing has been tried that would explain why.
    bool AwaitsListing() const { return List.Rows().empty() && !RemoteListEmpty; }

    /// For a connection that has ended or is about to begin.
    void Forget();

signals:
    void FolderChanged();

private:
    void MoveTo(const std::string& folder);
    void ShowRows(RemoteEntries rows);
    bool FetchRows();
    /// Whether the listing of the name's folder shows an entry of that name. Nothing where no listing arrives.
    std::optional<bool> ListsEntry(const std::string& name);
    /// The file that a listing is received into.
    std::string ListingFile();

    FtpCommands& Ftp;
    const OperationState& State;
    Log& Logbook;
    /// Holds the listings where the data folder cannot.
    std::unique_ptr<TPrivateFolder> Spare;
    std::string CurrentRemoteDir_;
    bool Confirmed = false;
    bool RefreshBusy = false;
    bool RemoteListEmpty = false;
};

/// Where `path` leads from `folder`, links aside. Empty when that cannot be told.
std::string ResolvePath(const std::string& folder, const std::string& path);

std::string WithoutEndSlash(std::string path);

/// The folder and each of its parents, all ending in a slash.
std::vector<std::string> FolderAndParents(const std::string& folder);
