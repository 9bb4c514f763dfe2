// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-cli info and rewrite: read a library file and report on it or write it back.

#include "cli/commands.h"

#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace quarrow::cli {

namespace {

void print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::filesystem::path toPath(const QString& argument)
{
    return std::filesystem::path(QFile::encodeName(argument).toStdString());
}

std::string shown(const QString& argument)
{
    return argument.toStdString();
}

}  // namespace

int runInfo(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Reads a library file and prints its number of tracks, playlists and distinct artists."
        qtTrId("help.cli.info.description"));
    //% "The library file to read."
    parser.addPositionalArgument(QStringLiteral("FILE"), qtTrId("help.cli.argument.library"));
    if (auto status = parseCommandLine(parser, arguments, "info", 1)) {
        return *status;
    }
    const QString file = parser.positionalArguments().at(0);
    const library::ReadResult result = library::readLibrary(toPath(file));
    if (!result.document) {
        print(stderr, "quarrow-cli: " + shown(file) + ": " + result.message() + "\n");
        return 1;
    }
    const library::Value root = result.document->root();
    const library::Value tracks = root.find("Tracks");
    const library::Value playlists = root.find("Playlists");
    std::unordered_set<std::string_view> artists;
    for (const library::Entry& entry : tracks.entries()) {
        if (auto artist = entry.value.find("Artist").asString()) {
            artists.insert(*artist);
        }
    }
    print(stdout, "tracks: " + std::to_string(tracks.isDictionary() ? tracks.size() : 0) + "\n" +
                      "playlists: " + std::to_string(playlists.isArray() ? playlists.size() : 0) + "\n" +
                      "artists: " + std::to_string(artists.size()) + "\n");
    return 0;
}

int runRewrite(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        //% "Reads a library file and writes the same tree to another file, atomically; on failure the file at OUT "
        //% "is left as it was."
        qtTrId("help.cli.rewrite.description"));
    //% "The library file to read."
    parser.addPositionalArgument(QStringLiteral("IN"), qtTrId("help.cli.argument.library"));
    //% "The file to write."
    parser.addPositionalArgument(QStringLiteral("OUT"), qtTrId("help.cli.argument.output"));
    if (auto status = parseCommandLine(parser, arguments, "rewrite", 2)) {
        return *status;
    }
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    const library::ReadResult result = library::readLibrary(toPath(in));
    if (!result.document) {
        print(stderr, "quarrow-cli: " + shown(in) + ": " + result.message() + "\n");
        return 1;
    }
    if (const std::error_code error = library::writeLibrary(*result.document, toPath(out))) {
        print(stderr, "quarrow-cli: " + shown(out) + ": cannot write: " + error.message() + "\n");
        return 1;
    }
    return 0;
}

}  // namespace quarrow::cli
