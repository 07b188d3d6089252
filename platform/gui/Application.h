#pragma once

#include <QApplication>

/// An application that outlives its handlers' errors: an exception shows its message in a box, and the program
/// goes on.
class Application : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;

    /// The title of the error box; the application's name while empty.
    QString ErrorTitle;

private:
    void ShowError(const QString& message);
};
