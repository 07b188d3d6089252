#include "platform/gui/Application.h"

#include "platform/Bytes.h"
#include "platform/gui/Boxes.h"

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(ToDisplay(error.what()));
    }
    return true;
}

void Application::ShowError(const QString& message)
{
    const auto show = [this, message] {
        if (!IsBeingTold(message)) // a timer that keeps failing must not line up boxes without end
            TellBox(nullptr, message, ErrorTitle.isEmpty() ? applicationName() : ErrorTitle, BoxIcon::Error);
    };
    // Later, since the handler may have failed in the middle of painting, or in another thread.
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}
