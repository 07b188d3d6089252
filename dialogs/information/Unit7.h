#pragma once

#include "core/CountFigures.h"
#include "dialogs/Dialog.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace Ui {
class Form7;
}

/// Has the selected remote files and folders counted, and shows the totals as they grow.
class TForm7 : public Dialog
{
    Q_OBJECT

public:
    explicit TForm7(const Language& language, QWidget* parent = nullptr);
    ~TForm7() override;

    /// Called half a second after each show. It runs the whole count, processing events and calling `ShowFigures`.
    std::function<void()> CountSelection;

    void ShowFigures(const CountFigures& figures);

    /// While `CountSelection` runs, the window stays until it has returned.
    void done(int result) override;

signals:
    /// Only ever emitted while `CountSelection` runs.
    void CancelRequested();

private:
    void FormShow() override;
    void RunCount();
    void Cancel();
    void Animate();

    std::unique_ptr<Ui::Form7> Ui;
    QTimer Timer1;
    QTimer Animation;
    std::size_t AnimationFrame = 0;
    bool Counting = false;
    std::optional<int> PendingResult;
};
