#pragma once

#include <QObject>

/// Base of the non-visual components. An owner given to the constructor destroys the component with itself.
class TComponent : public QObject
{
public:
    explicit TComponent(QObject* owner = nullptr) : QObject(owner) {}
};
