#include "cli/commands.h"

namespace quarrow::cli {
int runInfo(const QStringList&) { return 1; }
int runRewrite(const QStringList&) { return 1; }
}  // namespace quarrow::cli
