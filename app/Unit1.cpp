/*
 * Takes the main window from construction to closing. The constructor creates the controls and
 * binds them in FormCreate; Start restores the stored look, shows the window and leaves the rest
 * to StartResizeTimerTimer, which runs once the event loop does. Two timers keep calling
 * Timer1Timer and looking for paths handed over by later starts. Closing saves the layout, asks if
 * a connection is open, disconnects and emits Closed.
 */
#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "app/StatusDisplay.h"
#include "app/WindowLayout.h"
#include "components/KReg.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "platform/Bytes.h"
#include "ui_Unit1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QScreen>

using namespace std::chrono_literals;

TForm1::TForm1(TKReg& settings, const TKKeey& scrambler, Language& language, Dialogs& dialogs, Session& session,
               UploadQueue& queue)
    : Settings(settings),
      Scrambler(scrambler),
      Lang(language),
      Forms(dialogs),
      Link(session),
      Queue(queue),
      Navigation(session),
      QueueTools(session, queue, settings),
      Controls(std::make_unique<Ui::Form1>())
{
    Controls->setupUi(this);
    // Needs the controls, so it comes after setupUi.
    Status =
        std::make_unique<StatusDisplay>(*Controls->StatusBar1, *Controls->Memo1, Link, Queue, *Controls->ListView1);
    FormCreate();
    Layout = std::make_unique<WindowLayout>(*this, *Controls->Splitter1, *Controls->Splitter2, Settings);
}

TForm1::~TForm1()
{
    // The session outlives the window, and the callback holds a pointer to the window.
    Link.State.OnAllReturned = nullptr;
    Forms.SetMainWindow(nullptr);
}

void TForm1::Start(const std::vector<std::string>& paths)
{
    FormShow();
    Layout->LoadWindowLayout();
    // An 800 x 600 window on a free area of 1920 x 1040 at the screen's corner goes to 959 - 399 =
    // 560 across and 519 - 299 = 220 down.
    move(screen()->availableGeometry().center() - rect().center());
    show();
    QTimer::singleShot(1ms, this, [this, paths] { StartResizeTimerTimer(paths); });
}

void TForm1::BringToFront()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The dialog comes last, so that it ends up above the window and active.
    for (QWidget* window : {static_cast<QWidget*>(this), QApplication::activeModalWidget()}) {
        if (window) {
            window->raise();
            window->activateWindow();
        }
    }
}

void TForm1::FormCreate()
{
    Forms.SetMainWindow(this);
    // Owned as a child: the lists may still ask for icons when the members are gone and the window closes.
    ShellExt1 = new TShellExt(this);
    Controls->ListView1->SetUp(Link.Folder.List, *ShellExt1, {50, 18, 14, 9, 14});
    Controls->ListBox1->SetUp(Queue, *ShellExt1, {21, 25, 16});
    Controls->ComboBox1->installEventFilter(this);
    setAcceptDrops(true);

    BindConnectionMenu();
    BindRemoteMenu();
    BindQueueMenu();
    BindExtrasAndHelpMenus();
    BindLists();
    BindDialogs();
    ApplyLanguage();

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::ClipboardChanged);
    connect(&LookForFiles, &QTimer::timeout, this, &TForm1::LookForFilesTimer);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start(10ms);
    Link.State.OnAllReturned = [this] { Timer1Timer(); };
}

void TForm1::FormShow()
{
    Forms.Form4.LoadSettings();
    BuildSavedQueueMenus();

    const Ui::Form1& ui = *Controls;
    const auto restoreView = [this](const char* name, const std::vector<QAction*>& itemsByStyle) {
        const std::string stored = Settings.Pop(name);
        // A stored "3" picks the fourth style. An empty text, a sign in front or a number past the
        // last style leaves the view as it is.
        if (const auto style = ParseInt(stored); StartsWithDigit(stored) && style && *style < std::ssize(itemsByStyle))
            itemsByStyle[*style]->trigger();
    };
    restoreView("ViewQueue", {ui.GroeSymbole1, ui.KleineSymbole1, ui.Liste1, ui.Details1});
    restoreView("ViewRemote", {ui.GroeSymbole2, ui.KleineSymbole2, ui.Liste2, ui.Details2});
    Timer1Timer();
}

void TForm1::StartResizeTimerTimer(const std::vector<std::string>& paths)
{
    LookForFiles.start(1s);
    // The clipboard's signal reports only later changes, so the present content has to be read
    // once.
    ClipboardChanged();

    const Options& options = Link.Opts;
    // Each step is posted, so that an error in one does not cost the others.
    if (!AddParamsToQueue(paths) && options.LoadQueueOnStart())
        QTimer::singleShot(0, this, [this] { QueueLoadItemClick(Settings.Pop("lastqueue")); });
    if (options.ShowConnectionsOnStart())
        QTimer::singleShot(0, this, &TForm1::Verbindungaufbauen1Click);
    if (options.ConnectOnStart())
        QTimer::singleShot(0, &Forms.Form2, &TForm2::RestoreLastConnection);
}

bool TForm1::AddParamsToQueue(const std::vector<std::string>& paths)
{
    QueueTools.AddPaths(paths);
    // True if a path was more than blanks; the saved queue is then not loaded on top.
    return std::ranges::any_of(paths, [](const std::string& path) { return !Trim(path).empty(); });
}

void TForm1::LookForFilesTimer()
{
    // The queue is filled in pauses, and paths handed over meanwhile wait for the next run and their own box.
    LookForFiles.stop();
    // Restarts the timer on every way out, also by an exception, or handed-over paths would not be
    // looked for again.
    const auto restart = qScopeGuard([this] { LookForFiles.start(); });
    QueueTools.TakeHandedOverPaths();
}

bool TForm1::FormCloseQuery()
{
    try {
        Layout->SaveWindowLayout();
    } catch (const std::runtime_error& error) {
        // Settings that cannot be written must not keep the window from closing.
        Forms.Confirm({ToDisplay(error.what()), BoxIcon::Error, BoxButtons::Ok});
    }
    // The question is asked only while connected, and a refusal keeps both the window and the
    // connection.
    return !Link.State.Connected ||
           Forms.Confirm({Lang.LangText(Text::ExitWhileConnectedQuestion), BoxIcon::Information});
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->setAccepted(FormCloseQuery());
    if (!event->isAccepted())
        return;
    Link.Connection.Disconnect();
    emit Closed();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Controls->ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Posted, so that the box is reset and the folder changed outside its own key event;
            // the true below keeps the key from the box.
            QTimer::singleShot(0, this, &TForm1::ComboBox1KeyPress);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
