// SPDX-License-Identifier: GPL-3.0-or-later
// The command tests' program: an application object as quarrow-cli has one, in the C locale,
// so the commands speak English.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char* argv[])
{
    ::setenv("LANG", "C", 1);
    ::setenv("LC_ALL", "C", 1);
    ::setenv("LANGUAGE", "", 1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarrow"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarrow"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
