#pragma once

// The product's identity, the same in every language.

inline constexpr char ProductName[] = "Kalvaro Tessaro";
inline constexpr char VersionText[] = "1.31";

/// Title of the message boxes and of the idle window; export files begin with it.
inline constexpr char MsgTitle[] = "Kalvaro Tessaro 1.31";
