#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

struct FileBoxSetup {
    QString Title;
    /// When it does not exist, the nearest folder above it; when empty, the home folder.
    std::string StartFolder;
    /// "Description (*.x)|*.x|Other (*.y;*.z)|*.y;*.z". "*.*" stands for all files, "*.exe" for executable ones.
    QString Filter;
    /// Without the dot. For names typed without an extension, where the chosen filter has none of its own.
    QString DefaultExtension = {};
};

struct SaveChoice {
    std::string Path;
    /// Counted from 0.
    int FilterIndex = 0;
};

/// An existing file; empty when the user cancels.
std::string OpenFileBox(QWidget* parent, const FileBoxSetup& setup);

/// Existing files; none when the user cancels. Links are not resolved.
std::vector<std::string> OpenFilesBox(QWidget* parent, const FileBoxSetup& setup);

/// The path to write, extension included. If it exists, the user has agreed to replace it.
std::optional<SaveChoice> SaveFileBox(QWidget* parent, const FileBoxSetup& setup);

/// An existing folder, without a slash at the end unless it is the root; empty when the user cancels.
std::string BrowseForFolder(const std::string& initialFolder, const QString& title, QWidget* owner);
