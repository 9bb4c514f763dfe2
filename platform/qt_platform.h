#pragma once

// Qt Core implementations of the core's settings store, texts and folders.

#include "core/interfaces.h"

namespace quarrow::platform {

// Filled in with the loading work: QtSettings (core::Settings over QSettings),
// QtTexts (core::Texts over qtTrId), userEnvironment() and installTranslators().

}  // namespace quarrow::platform
