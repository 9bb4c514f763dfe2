// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A FAT or exFAT file system for tests that need a folder which ignores letter case and
// refuses the names Windows refuses, as a USB stick does.

#include "shell_quote.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace quarrow::test {

/// A case-insensitive filesystem (FAT, else exFAT) in an image file, mounted through a loop
/// device for one test and unmounted after it. Only root may mount; where it cannot be done,
/// why() says why and the test skips.
class CaseInsensitiveMount {
public:
    CaseInsensitiveMount(const std::filesystem::path& image, std::filesystem::path mountPoint)
        : m_mountPoint(std::move(mountPoint))
    {
        if (::geteuid() != 0) {
            m_why = "mounting a filesystem needs root";
            return;
        }
        std::filesystem::create_directories(m_mountPoint);
        {
            std::ofstream(image, std::ios::binary);
        }
        std::filesystem::resize_file(image, std::uintmax_t{32} << 20);
        m_device = output("losetup -f --show " + test::quoted(image.string()) + " 2>/dev/null");
        if (m_device.empty()) {
            m_why = "no loop device to be had";
            return;
        }
        // The kernel's FAT, else its exFAT, else exFAT through FUSE (what a desktop without the
        // kernel's drivers uses for a stick).
        const std::pair<const char*, const char*> ways[] = {
            {"mkfs.vfat", "mount -t vfat"},
            {"mkfs.exfat", "mount -t exfat"},
            {"mkfs.exfat", "mount.exfat-fuse"},
        };
        const std::string device = test::quoted(m_device);
        for (const auto& [mkfs, mount] : ways) {
            if (run(std::string(mkfs) + " " + device) &&
                run(std::string(mount) + " " + device + " " + test::quoted(m_mountPoint.string()))) {
                m_mounted = true;
                return;
            }
        }
        m_why = "neither FAT nor exFAT can be made and mounted here (dosfstools, exfatprogs, exfat-fuse)";
    }
    ~CaseInsensitiveMount()
    {
        if (m_mounted && !run("umount " + test::quoted(m_mountPoint.string()))) {
            run("umount -l " + test::quoted(m_mountPoint.string()));
        }
        if (!m_device.empty()) {
            run("losetup -d " + test::quoted(m_device));
        }
    }
    CaseInsensitiveMount(const CaseInsensitiveMount&) = delete;
    CaseInsensitiveMount& operator=(const CaseInsensitiveMount&) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] const std::string& why() const { return m_why; }

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    static std::string output(const std::string& command)
    {
        std::string text;
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                text += buffer;
            }
            ::pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    std::filesystem::path m_mountPoint;
    std::string m_device;
    bool m_mounted = false;
    std::string m_why;
};

}  // namespace quarrow::test
