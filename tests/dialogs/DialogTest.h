#pragma once

#include "components/KKeey.h"
#include "components/KReg.h"
#include "dialogs/options/Unit4.h"
#include "platform/gui/Help.h"
#include "tests/support/Files.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

/// What the dialogs are given by the program, on the test's empty profile.
class DialogTest : public testing::Test
{
protected:
    DialogTest()
    {
        Settings.Firmenname = "Kalvaro";
        Settings.Programmname = "Tessaro";
        SetUpScrambler(Scrambler, Settings);
    }

    TRegistry::Values StoredValues() const { return TRegistry(Settings.KeyPath()).ReadAll(); }

    /// From now on every write fails, also for root.
    void BreakSettingsFile() const
    {
        const std::string path = TRegistry(Settings.KeyPath()).FilePath();
        std::remove(path.c_str());
        PutFile(path + "/in-the-way", "");
    }

    TKReg Settings;
    TKKeey Scrambler;
    Language Lang{Settings};
    HelpViewer Help{[this] { return Lang.IsGerman(); }};
    TForm4 Form4{Lang, Settings, Scrambler, Help};
    ScriptedUser User;
};

/// Of a label, field or button.
inline std::string TextOf(const QWidget& window, const QString& name)
{
    return Find(window, name).property("text").toString().toStdString();
}

inline bool IsChecked(const QWidget& window, const QString& name)
{
    return Find<QAbstractButton>(window, name).isChecked();
}

/// The options dialog's tree node at that position, counted through all levels.
inline QTreeWidgetItem& PageNode(const QWidget& options, int index)
{
    QTreeWidgetItemIterator node(&Find<QTreeWidget>(options, "TreeView1"));
    return **(node += index);
}

inline void ClickPage(const QWidget& options, int index)
{
    const QTreeWidgetItem& node = PageNode(options, index);
    const QTreeWidget* tree = node.treeWidget();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(&node).center());
}

inline constexpr int PageCount = 9;
