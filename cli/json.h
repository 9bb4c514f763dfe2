// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JSON for the commands' --json outputs: values written by Qt's JSON writer, and objects whose
// members keep the order a command documents (a QJsonObject sorts its keys).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <string>
#include <string_view>

namespace quarrow::cli {

/// Returns value in compact JSON, as QJsonDocument writes it.
[[nodiscard]] std::string jsonValue(const QJsonValue& value);
/// Returns the UTF-8 text as a JSON string, quotes included.
[[nodiscard]] std::string jsonString(std::string_view text);

/// Builds one JSON object member by member, in the order they are added.
class JsonMembers {
public:
    /// Adds "key": json, where json is already JSON text.
    JsonMembers& addJson(std::string_view key, const std::string& json);
    /// Adds "key": value.
    JsonMembers& add(std::string_view key, const QJsonValue& value) { return addJson(key, jsonValue(value)); }
    /// Returns the object.
    [[nodiscard]] std::string text() const { return "{" + m_members + "}"; }

private:
    std::string m_members;
};

}  // namespace quarrow::cli
