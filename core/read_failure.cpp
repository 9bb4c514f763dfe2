// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_failure.h"

#include <string_view>

namespace quarrow::core {

namespace {

// Maps a status to the key of its text. The empty view for Ok is the signal describeReadFailure
// uses to tell success from failure.
std::string_view reasonKey(library::ReadStatus status)
{
    using library::ReadStatus;
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::FileNotFound:
        return "reason.file_not_found";
    case ReadStatus::FileUnreadable:
        return "reason.file_unreadable";
    case ReadStatus::NotPropertyList:
        return "reason.not_property_list";
    case ReadStatus::Truncated:
        return "reason.truncated";
    case ReadStatus::NotDictionary:
        return "reason.not_dictionary";
    case ReadStatus::BadEntity:
        return "reason.bad_entity";
    case ReadStatus::BadUtf8:
        return "reason.bad_utf8";
    case ReadStatus::TooDeep:
        return "reason.too_deep";
    case ReadStatus::NumberOutOfRange:
        return "reason.number_out_of_range";
    case ReadStatus::BadValue:
        return "reason.bad_value";
    case ReadStatus::TooLarge:
        return "reason.too_large";
    }
    // Reached only if status holds a value outside the cases above. It still gets a reason,
    // because an empty key would make the failure pass for success.
    return "reason.file_unreadable";
}

}  // namespace

// Builds the message in two steps: the reason is looked up first, then placed into a sentence with
// or without a line number. A successful result gives an empty string.
std::string describeReadFailure(const library::ReadResult& result, const Texts& texts)
{
    const std::string_view key = reasonKey(result.status);
    if (key.empty()) {
        return {};
    }
    const std::string reason = texts.text(key);
    if (result.line == 0) {
        return formatText(texts.text("message.reason"), {reason});
    }
    const std::string line = std::to_string(result.line);
    return formatText(texts.text("message.reason_at_line"), {reason, line});
}

}  // namespace quarrow::core
