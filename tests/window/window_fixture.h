// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's tests share: a settings store and folders of the test's own, a key-echo
// text table, dialogs answered by the test through the controller's dialog runner, and the tiny
// library loaded into the window.

#include "platform/qt_platform.h"
#include "support/fakes.h"
#include "tiny_library.h"
#include "window/main_controller.h"
#include "window/plan_line.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace quarrow::test {

/// Writes bytes to path, making its folders; false when that fails.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Stands for the keyboard at launch.
class FakeModifierKeys final : public window::ModifierKeys {
public:
    [[nodiscard]] bool isAltDown() const override { return altDown; }
    bool altDown = false;
};

/// One answer to a dialog: it runs the real dialog and answers it from inside its own loop.
using Answer = std::function<int(QDialog&)>;

/// Presses the default button of a question, or its other button.
inline Answer answerQuestion(bool pressDefault)
{
    return [pressDefault](QDialog& dialog) {
        auto& question = dynamic_cast<QMessageBox&>(dialog);
        QAbstractButton* button =
            pressDefault ? static_cast<QAbstractButton*>(question.defaultButton()) : question.escapeButton();
        QMetaObject::invokeMethod(
            &question, [button] { button->click(); }, Qt::QueuedConnection);
        return question.exec();
    };
}

/// Picks path in a file dialog and confirms it.
inline Answer answerPath(const QString& path)
{
    return [path](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        QMetaObject::invokeMethod(
            &files,
            [&files, path] {
                files.selectFile(path);
                static_cast<QDialog&>(files).accept();  // the dialog's own check of the choice runs
            },
            Qt::QueuedConnection);
        return files.exec();
    };
}

/// Presses the button titled title in a question (the fixture's texts are their keys).
inline Answer answerButton(const QString& title)
{
    return [title](QDialog& dialog) {
        auto& question = dynamic_cast<QMessageBox&>(dialog);
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : question.buttons()) {
            if (button->text() == title) {
                chosen = button;
            }
        }
        QMetaObject::invokeMethod(
            &question,
            [chosen, &question] {
                if (chosen != nullptr) {
                    chosen->click();
                } else {
                    question.reject();
                }
            },
            Qt::QueuedConnection);
        return question.exec();
    };
}

/// Presses Escape in a dialog, as a user who dismisses it.
inline Answer answerEscape()
{
    return [](QDialog& dialog) {
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
        return dialog.exec();
    };
}

/// Cancels a dialog.
inline Answer answerCancel()
{
    return [](QDialog& dialog) {
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        return dialog.exec();
    };
}

/// What a dialog looked like when it was run.
struct SeenDialog {
    QString name;          // the dialog's object name
    QString directory;     // a file dialog's folder
    QStringList proposed;  // a file dialog's proposed files
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QStringList buttons;      // a question's button titles
    QString defaultButton;    // the title of the button Return presses
    QString message;          // a question's text
    QString title;            // the dialog's title
    QStringList nameFilters;  // a file dialog's filters
};

/// A window over a temporary home folder and settings file, with scripted dialogs.
class WindowFixture {
public:
    WindowFixture() : m_settingsFile(m_root.filePath(QStringLiteral("settings.ini"))), settings(m_settingsFile)
    {
        QDir(m_root.path()).mkpath(QStringLiteral("home/Desktop"));
        QDir(m_root.path()).mkpath(QStringLiteral("home/Music"));
        environment.homeFolder = path("home").toStdString();
        environment.musicFolder = path("home/Music").toStdString();
        controller = std::make_unique<window::MainController>(settings, texts, environment);
        controller->setModifierKeys(keys);
        controller->setDialogRunner([this](QDialog& dialog) { return run(dialog); });
        controller->setPause([] {});
        controller->setApplicationCheck([](std::string_view) { return false; });
    }

    /// Returns the absolute path of name inside the test's folder.
    [[nodiscard]] QString path(const char* name) const { return m_root.filePath(QString::fromUtf8(name)); }
    [[nodiscard]] QString path(const QString& name) const { return m_root.filePath(name); }

    /// Labels and shows the window without starting a load.
    void showLabelled()
    {
        if (controller->prepareLaunch()) {
            controller->window()->show();
        }
    }

    /// Which of the tiny library's audio files are written.
    enum class AudioFiles { Written, None };

    /// Writes the tiny library, its audio files but those named in missing (with AudioFiles::None,
    /// none of them), and stores it as "SourceLibrary". Returns its path.
    QString writeTinyLibrary(AudioFiles audio = AudioFiles::Written, std::initializer_list<const char*> missing = {})
    {
        const QString audioFolder = path("audio");
        QDir().mkpath(audioFolder);
        for (const TinyTrack& track : kTracks) {
            const bool skipped = audio == AudioFiles::None ||
                                 std::any_of(missing.begin(), missing.end(),
                                             [&track](const char* name) { return QByteArray(track.file) == name; });
            if (!skipped) {
                writeFile(QDir(audioFolder).filePath(QString::fromUtf8(track.file)), QByteArray("ID3 ") + track.name);
            }
        }
        const QString source = path("Source Library.xml");
        writeFile(source, tinyLibrary(audioFolder));
        settings.setString(core::kSettingSourceLibrary, source.toStdString());
        return source;
    }

    /// Returns whether the window is at rest: no task, the controls unlocked, no plan being made.
    [[nodiscard]] bool isIdle() const
    {
        const window::MainWindow& shown = *controller->window();
        return !controller->isTaskRunning() && shown.buttonRefresh()->isEnabled() && shown.progress()->isHidden() &&
               !shown.planLine()->isBusy();
    }

    /// Launches the window over the stored library and waits until it has loaded, is at rest and
    /// shows; false when any of that fails.
    [[nodiscard]] bool launchLoaded()
    {
        if (!controller->launch()) {
            return false;
        }
        return QTest::qWaitFor([this] { return isIdle(); }, 20000) &&
               QTest::qWaitForWindowExposed(controller->window());
    }

    /// Queues the answer to the next dialog.
    void answer(Answer next) { m_answers.push_back(std::move(next)); }

    /// Returns the object names of the dialogs run so far.
    [[nodiscard]] QStringList dialogNames() const
    {
        QStringList names;
        for (const auto& seen : dialogs) {
            names << seen.name;
        }
        return names;
    }

    [[nodiscard]] bool allAnswersUsed() const { return m_answers.empty(); }

    std::vector<SeenDialog> dialogs;
    EchoTexts texts;
    FakeModifierKeys keys;
    core::Environment environment;

private:
    int run(QDialog& dialog)
    {
        SeenDialog seen;
        seen.name = dialog.objectName();
        seen.title = dialog.windowTitle();
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            seen.directory = files->directory().absolutePath();
            seen.proposed = files->selectedFiles();
            seen.fileMode = files->fileMode();
            seen.options = files->options();
            seen.nameFilters = files->nameFilters();
        }
        if (auto* question = qobject_cast<QMessageBox*>(&dialog)) {
            for (QAbstractButton* button : question->buttons()) {
                seen.buttons << button->text();
            }
            if (question->defaultButton() != nullptr) {
                seen.defaultButton = question->defaultButton()->text();
            }
            seen.message = question->text();
        }
        dialogs.push_back(seen);
        if (m_answers.empty()) {
            return QDialog::Rejected;  // an unexpected dialog: the test sees it in dialogNames()
        }
        Answer next = std::move(m_answers.front());
        m_answers.pop_front();
        return next(dialog);
    }

    QTemporaryDir m_root;
    QString m_settingsFile;

public:
    platform::QtSettings settings;
    std::unique_ptr<window::MainController> controller;

private:
    std::deque<Answer> m_answers;
};

}  // namespace quarrow::test
