// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state the controller owns: the two libraries and the two lists.

#include "core/selection/selection.h"
#include "library/library_document.h"

#include <atomic>
#include <memory>

namespace quarrow::core {

/// The source and target libraries and the selection lists.
class AppState {
public:
    /// Returns the source library, null when none is loaded. Safe from any thread.
    [[nodiscard]] library::LibraryPtr sourceLibrary() const { return m_source.load(); }
    /// Replaces the source library in one exchange. Safe from any thread.
    void setSourceLibrary(library::LibraryPtr library) { m_source.store(std::move(library)); }
    /// Returns the target library, null when there is none. Safe from any thread.
    [[nodiscard]] library::LibraryPtr targetLibrary() const { return m_target.load(); }
    /// Replaces the target library in one exchange. Safe from any thread.
    void setTargetLibrary(library::LibraryPtr library) { m_target.store(std::move(library)); }

    /// The two lists. Changed only on the main thread (the load hands its rows over to it); an export
    /// works on a snapshot of the ticked rows in its request.
    SelectionLists lists;

private:
    std::atomic<library::LibraryPtr> m_source;
    std::atomic<library::LibraryPtr> m_target;
};

}  // namespace quarrow::core
