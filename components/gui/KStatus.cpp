#include "components/gui/KStatus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int TextMargin = 3;

/// More than any screen shows. Laying out a huge line from a server would stall the window.
constexpr int MaxShownCharacters = 2000;

} // namespace

// Not a QLabel, which lays the whole bar out again for every new text.
class TKStatus::Panel : public QFrame
{
public:
    explicit Panel(int minimumWidth)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setMinimumWidth(minimumWidth);
    }

    const QString& Text() const { return Text_; }

    void SetText(const QString& text, bool mayWiden)
    {
        if (text == Text_)
            return;
        Text_ = text;
        update();
        if (mayWiden)
            Widen();
    }

    QSize sizeHint() const override
    {
        return {std::max(minimumWidth(), WidestText), fontMetrics().height() + TextMargin + 2 * frameWidth()};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        const QRect area = contentsRect().adjusted(TextMargin, 0, -TextMargin, 0);
        QPainter(this).drawText(area, Qt::AlignVCenter | Qt::TextSingleLine,
                                fontMetrics().elidedText(ShownText(), Qt::ElideRight, area.width()));
    }

private:
    QString ShownText() const { return Text_.left(MaxShownCharacters); }

    /// It never narrows again, or its neighbours would jitter with every new figure.
    void Widen()
    {
        const int needed = fontMetrics().horizontalAdvance(ShownText()) + 1 + 2 * (TextMargin + frameWidth());
        if (needed > WidestText) {
            WidestText = needed;
            updateGeometry();
        }
    }

    QString Text_;
    int WidestText = 0;
};

TKStatus::TKStatus(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false); // The panels need the room in a small window.
}

int TKStatus::AddPanel(int minimumWidth)
{
    // Only the last panel stretches, and a stretch factor can be changed only by adding the widget anew.
    if (!Panels.empty()) {
        removeWidget(Panels.back());
        addPermanentWidget(Panels.back());
        Panels.back()->show();
    }
    Panels.push_back(new Panel(minimumWidth));
    addPermanentWidget(Panels.back(), 1);
    return PanelCount() - 1;
}

void TKStatus::SetPanelText(int index, const QString& text)
{
    Panels.at(index)->SetText(text, index + 1 < PanelCount());
}

QString TKStatus::PanelText(int index) const
{
    return Panels.at(index)->Text();
}

void TKStatus::PlaceControl(int index, QWidget* control)
{
    Panel* panel = Panels.at(index);
    if (!panel->layout())
        (new QHBoxLayout(panel))->setContentsMargins({});
    // The text's height decides that of the bar, so showing the control moves nothing.
    control->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panel->layout()->addWidget(control);
}

QRect TKStatus::PanelRect(int index) const
{
    return Panels.at(index)->geometry();
}
