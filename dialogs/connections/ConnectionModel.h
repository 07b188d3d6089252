#pragma once

#include "core/Connections.h"
#include "core/Language.h"

#include <QAbstractTableModel>
#include <QIcon>

/// The rows of the connections manager. Changing them does not touch the stored list.
class ConnectionModel : public QAbstractTableModel
{
public:
    using Field = std::string StoredConnection::*;

    explicit ConnectionModel(const Language& language);

    const ConnectionList& Rows() const { return Rows_; }
    void SetRows(ConnectionList rows);
    void Append(const ConnectionList& rows);
    void Remove(int row);
    void Exchange(int row, int otherRow);
    void SetField(int row, Field field, const std::string& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void RowChanged(int row);

    const Language& Lang;
    const QIcon Picture;
    ConnectionList Rows_;
};
