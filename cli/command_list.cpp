#include "cli/commands.h"

namespace quarrow::cli {
int runList(const QStringList&) { return 1; }
}  // namespace quarrow::cli
