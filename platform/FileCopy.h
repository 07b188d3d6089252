#pragma once

#include "platform/Descriptor.h"

#include <functional>
#include <string>

// What a file that replaces another takes over from it.

/// Gives the file exactly the extended attributes of the one at the path, its access control list among them. False
/// where that cannot be done.
bool CopyAttributes(const std::string& from, const TDescriptor& to);

/// Writes the whole of one file over another's content, which keeps the other's owner, links and attributes. The room
/// for the new content is taken first, so that a full disk leaves the other file as it was. `noting` is called once
/// that is done, before the first byte is written, and again after each piece and after the last change, each time
/// before the next change: what it notes of the file is what a stop before that change leaves. What a failure leaves
/// is part new and part old. Throws std::system_error.
void CopyOver(const TDescriptor& from, const TDescriptor& to,
              const std::function<void(const TDescriptor& to)>& noting = {});
