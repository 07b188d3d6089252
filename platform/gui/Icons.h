#pragma once

#include <QIcon>

enum class Icon {
    Application,

    // Tool bar
    Connect,
    Disconnect,
    Reconnect,
    Abort,
    Refresh,
    Upload,
    Download,
    Settings,
    Exit,

    // Menus
    Connections,
    Properties,
    Delete,
    Rename,
    Edit,
    Sort,
    View,
    ChangeFolder,
    NewFolder,
    AddFile,
    AddFolder,
    Paste,
    ClearList,
    SaveQueue,
    SavedQueue,
    Export,
    Import,
    SaveLog,
    Help,
    Licence,
    Web,
    Mail,
    About,

    // List rows
    Folder,
    FolderUp,
    File,
    TextFile,
    HtmlFile,
    ImageFile,
    MediaFile,
    ArchiveFile,

    // Dialogs
    Ok,
    Cancel,
    New,
    Up,
    Down,
    Browse,
    Server,
    Password,
    FileExists,
    FolderExists,
    Information,

    // The pages of the options dialog
    PageStartUp,
    PageConnection,
    PageKeepAlive,
    PageProxy,
    PageTransfer,
    PageSmartDownload,
    PageAutoSelect,
    PageEditors,
    PageShell,

    // The frames of the counting animation, and its last picture
    Counting0,
    Counting1,
    Counting2,
    Counting3,
    CountingDone,
};

/// A vector picture, sharp at 16 pixels and every multiple of that.
QIcon LoadIcon(Icon icon);
