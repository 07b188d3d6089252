/*
 * Shows the program's HTML help pages in a single text browser window, created on the first
 * HelpJump and reused afterwards. Each jump asks for the language anew and builds the page's
 * resource path from a language folder and the topic's page name. The window attaches itself to
 * the modal dialog of the moment, both on a jump and whenever a dialog blocks it.
 */
#include "platform/gui/Help.h"

#include "platform/gui/Icons.h"
#include "platform/gui/Resources.h"

#include <QGuiApplication>
#include <QShortcut>
#include <QTextBrowser>
#include <QWindow>

namespace {

constexpr QSize WindowSize(640, 560);
constexpr int PageMargin = 18;
constexpr auto PageStyle = "a { color: %1 } h1 { font-size: x-large } h2 { font-size: large } li { margin-top: 4px }";

QString PageName(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::Lizenzvertrag:
        return "licence";
    case HelpTopic::Verbindungen:
        return "connections";
    case HelpTopic::Dateiupload:
        return "upload";
    case HelpTopic::Dateidownload:
        return "download";
    case HelpTopic::DieProgrammoptionen:
        return "settings";
    case HelpTopic::Indice:
        break;
    }
    return "index";
}

} // namespace

class HelpWindow : public QTextBrowser
{
public:
    HelpWindow()
    {
        setObjectName("HelpWindow");
        setWindowIcon(LoadIcon(Icon::Help));
        setAttribute(Qt::WA_QuitOnClose, false);
        setFrameShape(NoFrame);
        document()->setDocumentMargin(PageMargin);
        resize(WindowSize);
        // Follows links as well as jumps, so the title always belongs to the page on view.
        connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
        // Closing only hides the window; the object stays with HelpViewer for the next jump.
        connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    }

    void ShowPage(const QString& name)
    {
        // Not every dark theme brings a link colour of its own.
        const bool dark = palette().base().color().lightness() < palette().text().color().lightness();
        // Must come before setSource, as a default style sheet has no effect on a page already
        // loaded.
        document()->setDefaultStyleSheet(QString(PageStyle).arg(dark ? "#8dbdf5" : "#1f5fb0"));
        setSource(QUrl("qrc" + ResourcePath(name)));
    }

    /// A modal dialog blocks every window but its own children, so this one passes for one of them.
    void JoinModalWindow()
    {
        // Without a native window, windowHandle() would be null before the first show.
        create();
        // With no modal dialog open this is null, which releases the window from an earlier one.
        windowHandle()->setTransientParent(QGuiApplication::modalWindow());
    }

private:
    bool event(QEvent* event) override
    {
        // Queued, so that the parent changes from the event loop and not in the middle of the
        // blocking.
        if (event->type() == QEvent::WindowBlocked)
            QMetaObject::invokeMethod(this, &HelpWindow::JoinModalWindow, Qt::QueuedConnection);
        return QTextBrowser::event(event);
    }
};

HelpViewer::HelpViewer(std::function<bool()> isGerman) : IsGerman(std::move(isGerman)) {}

// Defined here because unique_ptr needs the complete HelpWindow to delete it, and the header only
// declares that class.
HelpViewer::~HelpViewer() = default;

void HelpViewer::HelpJump(HelpTopic topic, QWidget* from)
{
    if (!Window)
        Window = std::make_unique<HelpWindow>();
    // A window already open stays on the screen where the user has it.
    if (from && !Window->isVisible())
        Window->setScreen(from->screen());

    const QString folder = IsGerman() ? "help/de/" : "help/en/";
    Window->ShowPage(folder + PageName(topic) + ".html");
    Window->JoinModalWindow();
    // Clears only the minimized bit, so a maximized window stays maximized.
    Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->show();
    Window->raise();
    Window->activateWindow();
}
