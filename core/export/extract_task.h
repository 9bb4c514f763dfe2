// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The extraction: one export run carried out from its request.

#include "core/export/export_request.h"
#include "core/texts/texts.h"

namespace quarrow::core {

/// Resolves the request's ticked rows into a new library, synchronizes the export folder when the
/// request says so, and saves; reports through progress and returns how it ended. It changes
/// nothing before its questions are answered (NeedsAnswers) and never touches settings or state.
[[nodiscard]] ExportOutcome runExport(const ExportRequest& request, const Texts& texts, ExportProgress& progress);

}  // namespace quarrow::core
