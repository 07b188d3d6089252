#pragma once

enum class BoxIcon { Information, Question, Warning, Error };

enum class BoxButtons { Ok, OkCancel, YesNo };
