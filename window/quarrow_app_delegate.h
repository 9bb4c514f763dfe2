/*
 * Declares a QObject subclass that inherits its base constructors and adds nothing else.
 */
#pragma once

#include <QObject>

namespace quarrow::window {

class QuarrowAppDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

}  // namespace quarrow::window
