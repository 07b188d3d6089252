#pragma once

#include "components/KStack.h"
#include "core/Batch.h"
#include "core/CountFigures.h"
#include "core/RemoteList.h"

/// Counts the files, folders and bytes in and below a remote selection.
class FolderCounter
{
public:
    using Report = std::function<void(const CountFigures&)>;

    /// Reports after each folder, and with `Done` at the end. A cancel or a lost connection stops it without that.
    static void CountSelection(Session& session, const RemoteEntries& selection, const Report& report);

private:
    FolderCounter(Session& session, Batch& batch) : Link(session), Run(batch) {}

    void CountFolderStep();
    void CountEntries(const std::string& folder, const RemoteEntries& entries);

    Session& Link;
    Batch& Run;
    /// The folders still to be listed.
    KStack DirStack;
    CountFigures Figures;
};
