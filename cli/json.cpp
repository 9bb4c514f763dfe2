// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json.h"

#include <QString>

namespace quarrow::cli {

std::string jsonValue(const QJsonValue& value)
{
    // The writer takes whole documents: write the value as the one element of an array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return {array.constData() + 1, static_cast<std::size_t>(array.size() - 2)};
}

std::string jsonString(std::string_view text)
{
    return jsonValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

JsonMembers& JsonMembers::addJson(std::string_view key, const std::string& json)
{
    if (!m_members.empty()) {
        m_members += ',';
    }
    m_members += jsonString(key) + ":" + json;
    return *this;
}

}  // namespace quarrow::cli
