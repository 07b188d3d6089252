#include "dialogs/connections/ConnectionModel.h"

#include "platform/Bytes.h"
#include "platform/gui/Icons.h"

#include <algorithm>
#include <array>

namespace {

struct Column {
    ConnectionModel::Field Field;
    Bilingual Heading;
};

constexpr std::array<Column, 6> Columns = {{
    {&StoredConnection::Name, {"Name", "Name"}},
    {&StoredConnection::Address, {"URL", "URL"}},
    {&StoredConnection::Folder, {"Verzeichnis", "Folder"}},
    {&StoredConnection::User, {"Benutzername", "Username"}},
    {&StoredConnection::ScrambledPassword, {"Passwort", "Password"}},
    {&StoredConnection::Port, {"Port", "Port"}},
}};

/// A scrambled password can hold line breaks, which would blow up its row.
QString OneLine(const std::string& bytes)
{
    QString text = ToDisplay(bytes);
    std::ranges::replace_if(
        text, [](QChar c) { return c.category() == QChar::Other_Control; }, QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace

ConnectionModel::ConnectionModel(const Language& language) : Lang(language), Picture(LoadIcon(Icon::Server)) {}

void ConnectionModel::SetRows(ConnectionList rows)
{
    beginResetModel();
    Rows_ = std::move(rows);
    endResetModel();
}

void ConnectionModel::Append(const ConnectionList& rows)
{
    if (rows.empty())
        return;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(rows.size()) - 1);
    Rows_.insert(Rows_.end(), rows.begin(), rows.end());
    endInsertRows();
}

void ConnectionModel::Remove(int row)
{
    beginRemoveRows({}, row, row);
    Rows_.erase(Rows_.begin() + row);
    endRemoveRows();
}

void ConnectionModel::Exchange(int row, int otherRow)
{
    std::swap(Rows_[row], Rows_[otherRow]);
    RowChanged(row);
    RowChanged(otherRow);
}

void ConnectionModel::SetField(int row, Field field, const std::string& value)
{
    Rows_[row].*field = value;
    RowChanged(row);
}

int ConnectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int ConnectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Columns.size());
}

QVariant ConnectionModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return OneLine(Rows_[index.row()].*Columns[index.column()].Field);
    if (role == Qt::DecorationRole && index.column() == 0)
        return Picture;
    return {};
}

QVariant ConnectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return Lang.Pick(Columns[section].Heading);
    return {};
}

void ConnectionModel::RowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
