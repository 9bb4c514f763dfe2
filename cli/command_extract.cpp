#include "cli/commands.h"

namespace quarrow::cli {
int runExtract(const QStringList&) { return 1; }
int runResync(const QStringList&) { return 1; }
}  // namespace quarrow::cli
