// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/load/read_failure.h"

#include <string_view>

namespace quarrow::core {

namespace {

// Turns the outcome of a library read into a sentence for the user. The status first selects a
// text key, and Texts then supplies the wording for that key. An empty key stands for a successful
// read and makes the whole result empty, so a failure must never map to one.
std::string_view reasonKey(library::ReadStatus status)
{
    using library::ReadStatus;
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::FileNotFound:
        return text::kReasonFileNotFound;
    case ReadStatus::FileUnreadable:
        return text::kReasonFileUnreadable;
    case ReadStatus::NotPropertyList:
        return text::kReasonNotPropertyList;
    case ReadStatus::Truncated:
        return text::kReasonTruncated;
    case ReadStatus::NotDictionary:
        return text::kReasonNotDictionary;
    case ReadStatus::BadEntity:
        return text::kReasonBadEntity;
    case ReadStatus::BadUtf8:
        return text::kReasonBadUtf8;
    case ReadStatus::TooDeep:
        return text::kReasonTooDeep;
    case ReadStatus::NumberOutOfRange:
        return text::kReasonNumberOutOfRange;
    case ReadStatus::BadValue:
        return text::kReasonBadValue;
    case ReadStatus::TooLarge:
        return text::kReasonTooLarge;
    }
    // Reached only by a value that no case names. It still gets a general reason, because an empty
    // key would pass the failure off as success.
    return text::kReasonFileUnreadable;
}

}  // namespace

std::string describeReadFailure(const library::ReadResult& result, const Texts& texts)
{
    const std::string_view key = reasonKey(result.status);
    if (key.empty()) {
        return {};
    }
    const std::string reason = texts.text(key);
    if (result.line == 0) {
        return formatText(texts.text(text::kMessageReason), {reason});
    }
    const std::string line = std::to_string(result.line);
    return formatText(texts.text(text::kMessageReasonAtLine), {reason, line});
}

}  // namespace quarrow::core
