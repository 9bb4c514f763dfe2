// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/setting_parsers.h"

#include "core/sync/copy_names.h"

#include "core/convert/conversion_target.h"
#include "core/letter_case/letter_case.h"
#include "core/locations/location_map.h"
#include "core/playlists/server_playlists.h"

namespace quarrow::core {

namespace {

// Text of nothing but whitespace gives an empty view. For " true\r\n" begin is 1 and the last kept
// position 4, so 4 characters remain. The result points into text.
std::string_view trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

/// Returns the first line of "LocationRules" that Quarrow cannot use.
std::optional<std::string> unusableRuleLine(std::string_view text)
{
    // Empty text has no lines and so no unusable one. A final newline does not add an empty last
    // line, but blank lines in between are checked like the others.
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (!isUsableStoredRuleLine(line)) {
            return std::string(line);
        }
        // The last line may have no newline; the cap keeps remove_prefix within the text. For
        // "a\nb" the first pass removes 2 characters, the second 1 rather than 2.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return std::nullopt;
}

}  // namespace

// Turns text into the form to be stored, or nullopt if the setting's type does not accept it.
// unusableRunSetting uses the same function as a plain test, so a stricter rule here also affects
// values stored earlier.
std::optional<std::string> parseSetting(std::string_view key, std::string_view text)
{
    switch (settingRow(key).type) {
    case SettingType::Path:
    case SettingType::Geometry:
        return std::string(text);
    case SettingType::Flag: {
        // As the settings store reads a flag from an INI file.
        const std::string flag = lowerAscii(trimmed(text));
        // With case and outer whitespace gone, " TRUE " and "1" both come out as "true"; words
        // such as "yes" are refused.
        if (flag == "true" || flag == "1") {
            return "true";
        }
        if (flag == "false" || flag == "0") {
            return "false";
        }
        return std::nullopt;
    }
    case SettingType::ConversionFormat:
        if (const std::optional<ConversionTarget> target = parseConversionTarget(text)) {
            // Writing the parsed target back out, instead of returning text, stores the
            // converter's own spelling of it. The path form and the copy names below work the same
            // way.
            return conversionTargetText(*target);
        }
        return std::nullopt;
    case SettingType::LocationBase:
        return locationBaseUrl(text);
    case SettingType::ServerPathForm:
        if (const std::optional<ServerPathForm> form = parseServerPathForm(text)) {
            return std::string(serverPathFormName(*form));
        }
        return std::nullopt;
    case SettingType::ServerBase:
        // The style serves only as a test here; the text is kept exactly as given.
        return serverBaseStyle(text) ? std::optional<std::string>(text) : std::nullopt;
    case SettingType::CopyNames:
        if (const std::optional<CopyNames> layout = parseCopyNames(text)) {
            return std::string(copyNamesText(*layout));
        }
        return std::nullopt;
    case SettingType::LocationRules:
        // One unusable line rejects the whole text, so a rule is never dropped silently.
        if (unusableRuleLine(text)) {
            return std::nullopt;
        }
        return std::string(text);
    }
    return std::nullopt;
}

// Reports the first problem in table order, so a second bad setting shows up only once the first
// is corrected.
std::optional<SettingProblem> unusableRunSetting(const Settings& settings)
{
    for (const SettingRow& row : settingTable()) {
        if (!row.checkedBeforeRuns) {
            continue;
        }
        const std::optional<std::string> stored = storedSetting(settings, row.key);
        // A setting that was never stored is no problem. The parsed value is discarded; only
        // success matters.
        if (!stored || parseSetting(row.key, *stored)) {
            continue;
        }
        if (row.type == SettingType::LocationRules) {
            // Rules can run over many lines, so the message names the offending line instead of
            // the whole text.
            return SettingProblem{std::string(row.key), unusableRuleLine(*stored).value_or(*stored)};
        }
        return SettingProblem{std::string(row.key), *stored};
    }
    return std::nullopt;
}

std::string settingProblemText(const SettingProblem& problem, const Texts& texts)
{
    // The location base has a sentence of its own that needs just the value; the general one below
    // names the key as well.
    if (problem.key == kSettingLocationBase) {
        //% "The location base “%1” is neither a file: URL nor an absolute path, so nothing was exported. Correct "
        //% "it in the preferences."
        return formatText(texts.text(text::kMessageLocationBaseInvalid), {problem.value});
    }
    //% "The setting “%1” holds “%2”, which Quarrow cannot use, so nothing was exported. Correct it in the "
    //% "preferences or in the settings file."
    return formatText(texts.text(text::kMessageSettingUnusable), {problem.key, problem.value});
}

}  // namespace quarrow::core
