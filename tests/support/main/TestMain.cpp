#include "tests/support/Files.h"
#include "tests/support/OwnNetwork.h"

#include <QApplication>

#include <gmock/gmock.h>

namespace {

/// Gives every test an empty home, so that none can see or touch the user's own settings.
class TemporaryHome : public testing::EmptyTestEventListener
{
public:
    TemporaryHome() { Renew(); }
    void OnTestStart(const testing::TestInfo&) override { Renew(); }

private:
    void Renew()
    {
        Home.emplace();
        setenv("HOME", Home->Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*Home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (*Home / ".local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*Home / ".cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Home->Path().c_str(), 1);
    }

    std::optional<TempFolder> Home;
};

} // namespace

int main(int argc, char** argv)
{
    // So that the verdict does not depend on what else uses the machine's ports, or on the run before.
    UseOwnNetwork();
    testing::InitGoogleMock(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    testing::UnitTest::GetInstance()->listeners().Append(new TemporaryHome);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
