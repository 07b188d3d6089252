#pragma once

#include "core/ListingParser.h"

class Options;
struct Session;

/// Whether the options have an editor for this row.
bool CanEdit(const Options& options, const RemoteEntry& entry);

/// The edit command: fetches the file into a private folder, starts its editor, and uploads the copy when the user
/// says so. A copy whose upload fails is kept, and the log says where.
void EditRemoteFile(Session& session, const RemoteEntry& entry);
