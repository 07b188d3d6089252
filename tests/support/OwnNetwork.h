#pragma once

/// Moves this process, and all that it starts from now on, into a network of its own with only a loopback device.
/// No other program can then take a port that a test wants or connect to one of its servers, and no port that it has
/// closed keeps waiting once it ends. Root needs nothing else for it; an ordinary user enters a user namespace of its
/// own as well, keeping its ids and giving up the privileges that such a namespace brings. Where the system allows
/// neither, nothing changes and the result is false. To be called while the process has one thread.
bool UseOwnNetwork();

/// Whether UseOwnNetwork moved this process into a network of its own. What is named by an abstract socket, such as
/// an X display, may then have the same name in another test's network, and two such names can meet in a shared file.
bool HasOwnNetwork();
