#pragma once

#include <QStatusBar>

#include <vector>

/// A status bar of panels, each showing a line of plain text or holding a control.
///
/// A panel widens for its text as far as the bar has room, and elides the rest: no text makes the window grow. The last
/// panel takes the remaining width. An index without a panel throws std::out_of_range.
class TKStatus : public QStatusBar
{
    Q_OBJECT

public:
    explicit TKStatus(QWidget* parent = nullptr);

    /// Returns the index of the new panel.
    int AddPanel(int minimumWidth);
    int PanelCount() const { return static_cast<int>(Panels.size()); }

    /// Costs nothing when the text is unchanged.
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;

    /// The control fills the panel, which becomes its parent. Hiding it leaves the panel in place.
    void PlaceControl(int index, QWidget* control);

    QRect PanelRect(int index) const;

private:
    class Panel;

    std::vector<Panel*> Panels;
};
