/*
 * Runs Qt's file dialog for opening, saving and picking a folder, and gives the chosen paths back
 * as bytes. Each entry point builds a FileBox, which parses the filter text on construction, and
 * blocks in Choose until the dialog closes; no paths means that the user cancelled. The parsed
 * kinds keep the order of the dialog's name filters, so one index serves both. That index decides
 * which extension is added and whether only executables are listed.
 */
#include "platform/gui/FileBoxes.h"

#include "platform/Bytes.h"
#include "platform/gui/Boxes.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace {

struct FileKind {
    QString NameFilter;
    QString Extension;
    bool ExecutablesOnly = false;
};

// Reads the fields in pairs and ignores a last one without a partner. "Text (*.txt)|*.txt" gives
// the name filter "Text (*.txt)" and the extension "txt"; of several patterns the first supplies
// the extension, and "*.tar.gz" would give "tar.gz".
std::vector<FileKind> ParseFilter(const QString& filter)
{
    std::vector<FileKind> types;
    const QStringList fields = filter.split('|');
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        const QString description = fields[i].section('(', 0, 0).trimmed();
        const QStringList patterns = fields[i + 1].split(';');
        const bool executables = patterns.contains("*.exe", Qt::CaseInsensitive);
        // Both become "*", since Qt would take "*.*" literally and hide names without a dot.
        // Neither has an extension to add.
        if (executables || patterns.contains("*.*"))
            types.push_back({description + " (*)", {}, executables});
        else
            types.push_back({description + " (" + patterns.join(' ') + ')', patterns.first().section('.', 1), false});
    }
    return types;
}

QString NearestFolder(const std::string& folder)
{
    QString path = QDir::cleanPath(ToDisplay(folder));
    // Covers relative paths as well as an empty one.
    if (!path.startsWith('/'))
        return QDir::homePath();
    // Ends at the root at the latest, which is a folder. If only /home/x exists, /home/x/gone/deep
    // leads to /home/x. The path of a file leads to the folder that holds it.
    while (!QFileInfo(path).isDir())
        path = QFileInfo(path).path();
    return path;
}

// Sits between the dialog and its file model, and hides files that can't be executed while it is
// active.
class ExecutableFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetActive(bool active)
    {
        Active = active;
        invalidateFilter();
    }

    /// The file model knows better how to sort: folders first, sizes as numbers.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

private:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // The cast holds because QFileDialog::setProxyModel makes the dialog's own
        // QFileSystemModel the source.
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        // Folders always pass, or the user could not walk through them to a program.
        return !Active || files->isDir(index) || files->fileInfo(index).isExecutable();
    }

    bool Active = false;
};

class FileBox : public QFileDialog
{
public:
    FileBox(QWidget* parent, const FileBoxSetup& setup, FileMode mode)
        : QFileDialog(parent), Types(ParseFilter(setup.Filter)), DefaultExtension(setup.DefaultExtension)
    {
        // The desktop's own dialog would speak the desktop's language rather than the program's.
        setOptions(DontUseNativeDialog | DontResolveSymlinks);
        // Has to follow setOptions, which replaces all the options at once.
        setOption(ShowDirsOnly, mode == Directory);
        setFileMode(mode);
        // AnyFile is the mode that SaveFileBox alone passes, so it stands for saving.
        setAcceptMode(mode == AnyFile ? AcceptSave : AcceptOpen);
        setWindowTitle(setup.Title);
        OfferTypes();
        setDirectory(NearestFolder(setup.StartFolder));
        // Needs the title set above. The zero height means that only the width can grow.
        resize(sizeHint().expandedTo({WidthForTitle(*this), 0}));
    }

    std::vector<std::string> Choose()
    {
        std::vector<std::string> paths;
        if (exec() == Accepted) {
            for (const QString& path : selectedFiles())
                paths.push_back(ToBytes(path));
        }
        return paths;
    }

    // Falls back to 0 when the selected filter isn't found, where indexOf gives -1. With no parsed
    // kinds it is still 0, so Types must not be indexed without a check.
    int FilterIndex() const { return std::max(0, int(nameFilters().indexOf(selectedNameFilter()))); }

private:
    void OfferTypes()
    {
        QStringList filters;
        for (const FileKind& type : Types)
            filters << type.NameFilter;
        if (!filters.isEmpty())
            setNameFilters(filters);
        if (std::ranges::none_of(Types, &FileKind::ExecutablesOnly))
            return;
        auto* executables = new ExecutableFilter(this);
        setProxyModel(executables);
        const auto follow = [this, executables] { executables->SetActive(Types[FilterIndex()].ExecutablesOnly); };
        connect(this, &QFileDialog::filterSelected, this, follow);
        // The signal reports only later choices, so the filter selected at the start is applied by
        // hand.
        follow();
    }

    // The selected filter's own extension wins, then the default one. A default of "*" means that
    // none is added.
    QString Extension() const
    {
        const QString own = Types.empty() ? QString() : Types[FilterIndex()].Extension;
        return own.isEmpty() && DefaultExtension != "*" ? DefaultExtension : own;
    }

    // Any dot in the name counts as an extension, so "report.v2" stays as typed. When saving,
    // "report" gets one even if a file of that name exists, but a folder doesn't, so it can be
    // entered. When opening, an existing file is taken under its bare name.
    bool NeedsExtension(const QFileInfo& file) const
    {
        if (Extension().isEmpty() || file.fileName().contains('.'))
            return false;
        return acceptMode() == AcceptSave ? !file.isDir() : !file.exists();
    }

    /// The suffix is set only now, since the base class would also add it to folders and to files picked for
    /// opening. It is set before the base class looks for a file to overwrite.
    void accept() override
    {
        const QStringList paths = selectedFiles();
        if (paths.size() == 1 && NeedsExtension(QFileInfo(paths.first()))) {
            setDefaultSuffix(Extension());
            selectFile(paths.first() + '.' + Extension()); // or a row selected under the bare name would win
        }
        QFileDialog::accept();
        // Still visible means that the base class did not finish, for instance because it entered
        // a folder or the user refused to overwrite. The suffix must not carry over to the next
        // try.
        if (isVisible())
            setDefaultSuffix({});
    }

    std::vector<FileKind> Types;
    QString DefaultExtension;
};

std::string FirstOf(const std::vector<std::string>& paths)
{
    return paths.empty() ? std::string() : paths.front();
}

} // namespace

std::string OpenFileBox(QWidget* parent, const FileBoxSetup& setup)
{
    return FirstOf(FileBox(parent, setup, QFileDialog::ExistingFile).Choose());
}

std::vector<std::string> OpenFilesBox(QWidget* parent, const FileBoxSetup& setup)
{
    return FileBox(parent, setup, QFileDialog::ExistingFiles).Choose();
}

std::optional<SaveChoice> SaveFileBox(QWidget* parent, const FileBoxSetup& setup)
{
    // Kept in a variable, since the filter index is read after the dialog has closed.
    FileBox box(parent, setup, QFileDialog::AnyFile);
    const std::string path = FirstOf(box.Choose());
    if (path.empty())
        return std::nullopt;
    return SaveChoice{path, box.FilterIndex()};
}

std::string BrowseForFolder(const std::string& initialFolder, const QString& title, QWidget* owner)
{
    const std::string path = FirstOf(FileBox(owner, {title, initialFolder, {}}, QFileDialog::Directory).Choose());
    // Removes a slash at the end: "/home/x/" becomes "/home/x", while "/" stays.
    return ToBytes(QDir::cleanPath(ToDisplay(path)));
}
