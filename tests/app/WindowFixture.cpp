#include "tests/app/WindowFixture.h"

#include "app/StatusDisplay.h"
#include "components/gui/KStatus.h"
#include "core/Connections.h"

#include <QComboBox>
#include <QTest>

namespace {

QPoint RowCentre(const FileListView& list, const std::string& name)
{
    const Strings names = Shown(list);
    const auto row = std::ranges::find(names, name);
    if (row == names.end())
        throw std::runtime_error("no row is named " + name);
    const QModelIndex index = list.View().model()->index(static_cast<int>(row - names.begin()), 0);
    list.View().scrollTo(index);
    return list.View().visualRect(index).center();
}

void ShowPageOf(const QWidget& options, const QString& control)
{
    auto& pages = Find<QStackedWidget>(options, "Pages");
    for (int page = 0; page < pages.count(); ++page) {
        if (pages.widget(page)->isAncestorOf(&Find(options, control)))
            pages.setCurrentIndex(page);
    }
}

} // namespace

WindowFixture::WindowFixture()
{
    Settings.PushAll({{"timeout", "60"}, {"CurrentConnection", "0"}, {"LastDwlFolder", Local.Path()}});
    StoreConnection({"Test", "127.0.0.1", "/", "tester", "", Server.Port()}, "secret");
}

WindowFixture::~WindowFixture()
{
    EXPECT_TRUE(std::ranges::none_of(Watchers, &QTimer::isActive)) << "a moment that was waited for never came";
    if (HasFailure() && App) {
        for (const std::string& line : LogLinesWith(""))
            std::cerr << line << '\n';
    }
}

void WindowFixture::Start(const Strings& paths, ConnectionPauses pauses, std::chrono::milliseconds fillerTurn)
{
    if (App && !Form().close())
        throw std::runtime_error("the window does not close");
    App.reset();
    App = std::make_unique<Program>(pauses, fillerTurn);
    Form().Start(paths);

    // Due no sooner than the window's own start-up timer.
    bool started = false;
    QTimer::singleShot(Moment, [&started] { started = true; });
    Await("the start", [&] { return started; });
    QCoreApplication::processEvents();
}

void WindowFixture::StoreConnection(StoredConnection connection, const std::string& password) const
{
    TKKeey scrambler;
    SetUpScrambler(scrambler, Settings);
    connection.ScrambledPassword = scrambler.Encode(password);
    SaveConnections({connection});
}

void WindowFixture::PickConnection()
{
    Trigger(Form(), "ToolButton1");
    Click(App->Forms.Form2, "Button1");
    QCoreApplication::processEvents();
}

void WindowFixture::Connect()
{
    if (!App)
        Start();
    PickConnection();
    AwaitConnected();
}

void WindowFixture::AwaitConnected()
{
    Await("a connection", [this] {
        return App->Link.Connection.IsUsable() && App->Link.State.Connected && IsEnabled("Verbindungbeenden1");
    });
}

void WindowFixture::AwaitDisconnected()
{
    Await("the end of the connection", [this] {
        return !App->Link.Ftp.IsOpen() && Panel(StatusDisplay::ConnectionPanel) == "Disconnected" &&
               IsEnabled("Verbindungaufbauen1");
    });
}

void WindowFixture::Run(const QString& item)
{
    Trigger(Form(), item);
    Settle();
}

void WindowFixture::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    Press(Form(), key, modifiers);
    Settle();
}

void WindowFixture::Settle()
{
    QCoreApplication::processEvents();
    if (!User.WaitUntilDone())
        throw std::runtime_error("a question was never asked");
}

void WindowFixture::When(std::function<bool()> condition, std::function<void()> work)
{
    QTimer& watcher = Watchers.emplace_back();
    watcher.callOnTimeout([&watcher, condition = std::move(condition), work = std::move(work)] {
        if (!condition())
            return;
        watcher.stop();
        work();
    });
    watcher.start(Moment);
}

void WindowFixture::WhenServerHolds(std::function<void()> work)
{
    When([this] { return Server.IsHolding(); }, std::move(work));
}

void WindowFixture::SetOptions(const QStringList& boxes, const std::map<QString, std::string>& fields)
{
    const QWidget& options = App->Forms.Form4;
    Run("Programmeinstellungen1");
    for (const QString& box : boxes) {
        ShowPageOf(options, box);
        Click(options, box);
    }
    for (const auto& [field, text] : fields) {
        ShowPageOf(options, field);
        Type(options, field, QString::fromStdString(text));
    }
    Click(options, "SpeedButton1");
}

std::string WindowFixture::ShownFolder() const
{
    return Find<QComboBox>(Form(), "ComboBox1").currentText().toStdString();
}

std::string WindowFixture::Panel(int index) const
{
    return Find<TKStatus>(Form(), "StatusBar1").PanelText(index).toStdString();
}

Strings WindowFixture::LogLinesWith(const std::string& part) const
{
    Strings lines;
    for (const LogLine& line : App->Link.Logbook.Lines()) {
        if (line.Text.find(part) != std::string::npos)
            lines.push_back(line.Text);
    }
    return lines;
}

Strings Shown(const FileListView& list, int column)
{
    const QAbstractItemModel& model = *list.View().model();
    Strings texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.push_back(model.index(row, column).data().toString().toStdString());
    return texts;
}

void ClickRow(const FileListView& list, const std::string& name, Qt::KeyboardModifiers modifiers)
{
    list.View().setFocus();
    QTest::mouseClick(list.View().viewport(), Qt::LeftButton, modifiers, RowCentre(list, name));
}

void DoubleClickRow(const FileListView& list, const std::string& name)
{
    ClickRow(list, name);
    QTest::mouseDClick(list.View().viewport(), Qt::LeftButton, {}, RowCentre(list, name));
    QCoreApplication::processEvents();
}

void Await(const std::string& what, const std::function<bool()>& condition)
{
    if (!WaitUntil(condition))
        throw std::runtime_error("waited in vain for " + what);
}
