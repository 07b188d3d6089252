#pragma once

#include "tests/core/Rig.h"

#include <optional>
#include <string>
#include <vector>

// What a download may leave at its target, over every way that a server can misplace or break its transfers.

enum class Content { Random, Zeros, RepeatedPiece, ZerosThenRandom, RandomZerosRandom };

inline constexpr Content AllContents[] = {Content::Random, Content::Zeros, Content::RepeatedPiece,
                                          Content::ZerosThenRandom, Content::RandomZerosRandom};

std::string NameOf(Content content);
/// Some 1.8 MB, so that a megabyte is a stump of it.
const std::string& BytesOf(Content content);

/// How the user's local file meets the download: there is none, an older one is replaced, or the user's start of the
/// server's file is completed.
enum class Rule { NewFile, Replace, Append };

struct OutcomeCase {
    std::string Name;
    std::string Served;
    Rule Meets = Rule::NewFile;
    /// The older file or the user's start, as it is before the download.
    std::string Before;
    /// Whether the case can end only with the server's file.
    bool MustComplete = false;
};

/// Every rule with every size of the local file, for the file "f" of that content.
std::vector<OutcomeCase> CasesOf(Content content);

/// Empty where the bytes at the target are a sound end of a download, whenever it ended: the server's file, or else
/// the older file as it was; the user's start as it was, or grown by the server's next bytes, where it is a start of
/// the server's file at all (otherwise only as it was); for a file that was not there, nothing or a start of the
/// server's file. Otherwise it says what the bytes are.
std::string FlawIn(const std::string& served, const std::optional<std::string>& older,
                   const std::optional<std::string>& usersStart, const std::optional<std::string>& onDisk);

/// Downloads "f" into the rig's target, where it first puts what the case has there, and judges the target at the
/// end and at every moment at which the rig's scripted server holds the transfer, where a kill of the program would
/// leave it as it is. The rig is logged in to a server whose "f" holds the case's bytes.
void ExpectSoundOutcome(Rig& rig, const OutcomeCase& run);
