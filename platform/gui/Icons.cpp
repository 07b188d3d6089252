/*
 * Turns an Icon value into a QIcon in two steps: a switch gives the base name of the picture, and
 * LoadIcon puts the folder and the .svg ending around it for ResourcePath. Several values share a
 * picture, so replacing one file can change more than one place in the program.
 */
#include "platform/gui/Icons.h"

#include "platform/gui/Resources.h"

namespace {

// There is no default label, so a compiler with switch warnings on can point out an enumerator
// that has no picture yet. The return at the end serves only values outside the enumeration.
QString PictureName(Icon icon)
{
    // clang-format off
    switch (icon) {
    case Icon::Application: return "tessaro";
    case Icon::Connect: return "connect";
    case Icon::Disconnect: return "disconnect";
    case Icon::Reconnect: return "reconnect";
    case Icon::Abort: return "abort";
    case Icon::Refresh: return "refresh";
    case Icon::Upload: return "upload";
    case Icon::Download: return "download";
    case Icon::Settings: return "settings";
    case Icon::Exit: return "exit";
    case Icon::Connections: return "connections";
    case Icon::Properties: return "properties";
    case Icon::Delete: return "delete";
    case Icon::Rename: return "rename";
    case Icon::Edit: return "edit";
    case Icon::Sort: return "sort";
    case Icon::View: return "view";
    // The same picture as Browse.
    case Icon::ChangeFolder: return "open-folder";
    case Icon::NewFolder: return "new-folder";
    case Icon::AddFile: return "add-file";
    case Icon::AddFolder: return "add-folder";
    case Icon::Paste: return "paste";
    case Icon::ClearList: return "clear-list";
    case Icon::SaveQueue: return "save";
    case Icon::SavedQueue: return "saved-queue";
    case Icon::Export: return "export";
    case Icon::Import: return "import";
    // The same picture as SaveQueue.
    case Icon::SaveLog: return "save";
    case Icon::Help: return "help";
    case Icon::Licence: return "licence";
    case Icon::Web: return "web";
    case Icon::Mail: return "mail";
    // Shares its picture with Information, though the two are separate values and can be given
    // different ones here.
    case Icon::About: return "information";
    case Icon::Folder: return "folder";
    case Icon::FolderUp: return "folder-up";
    case Icon::File: return "file";
    case Icon::TextFile: return "text-file";
    case Icon::HtmlFile: return "html-file";
    case Icon::ImageFile: return "image-file";
    case Icon::MediaFile: return "media-file";
    case Icon::ArchiveFile: return "archive-file";
    case Icon::Ok: return "ok";
    case Icon::Cancel: return "cancel";
    case Icon::New: return "new";
    case Icon::Up: return "up";
    case Icon::Down: return "down";
    case Icon::Browse: return "open-folder";
    case Icon::Server: return "server";
    case Icon::Password: return "password";
    case Icon::FileExists: return "file-exists";
    case Icon::FolderExists: return "folder-exists";
    case Icon::Information: return "information";
    case Icon::PageStartUp: return "page-start-up";
    // Borrows the picture of Connect, as PageEditors below borrows that of Edit.
    case Icon::PageConnection: return "connect";
    case Icon::PageKeepAlive: return "page-keep-alive";
    case Icon::PageProxy: return "page-proxy";
    case Icon::PageTransfer: return "page-transfer";
    case Icon::PageSmartDownload: return "page-smart-download";
    case Icon::PageAutoSelect: return "page-auto-select";
    case Icon::PageEditors: return "edit";
    case Icon::PageShell: return "page-shell";
    // The digit in the file name matches the one in the enumerator; a frame added to the animation
    // needs a value, a case and a file.
    case Icon::Counting0: return "counting-0";
    case Icon::Counting1: return "counting-1";
    case Icon::Counting2: return "counting-2";
    case Icon::Counting3: return "counting-3";
    case Icon::CountingDone: return "counting-done";
    }
    // clang-format on
    return {};
}

} // namespace

// Icon::Browse, for example, asks for "icons/open-folder.svg". Each call builds a new QIcon, and
// Qt loads the file on demand, so a misspelt name raises no error here. Drawing the picture
// depends on Qt's SVG support being installed with the program.
QIcon LoadIcon(Icon icon)
{
    return QIcon(ResourcePath("icons/" + PictureName(icon) + ".svg"));
}
