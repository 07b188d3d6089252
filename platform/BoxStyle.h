#pragma once

enum class BoxIcon { Information, Question, Warning, Error };

enum class BoxButtons {
    Ok,
    OkCancel,
    YesNo,
    /// For a Yes that cannot be undone: Enter answers No.
    YesNoDefaultNo,
};
