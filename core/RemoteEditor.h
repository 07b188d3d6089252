#pragma once

#include "core/ListingParser.h"

class Options;
struct Session;

/// Whether the options have an editor for this row.
bool CanEdit(const Options& options, const RemoteEntry& entry);

/// The edit command: fetches the file into a private folder, starts its editor, and uploads the copy when the user
/// says so, unless the file on the server has changed since the fetch. A copy that does not go back whole is kept,
/// and the log says where and why.
void EditRemoteFile(Session& session, const RemoteEntry& entry);
