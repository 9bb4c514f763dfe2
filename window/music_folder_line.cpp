// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/music_folder_line.h"

#include "window/formatted.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace quarrow::window {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string number(std::size_t value)
{
    return QLocale().toString(static_cast<qulonglong>(value)).toStdString();
}

/// The tracks' files that a rule for the library's music folder would cover, and whether any
/// of them is there through it.
struct Candidate {
    std::size_t covered = 0;
    bool anyFound = false;
};

/// Looks through rule alone at the tracks it covers, up to the first file found there: all that
/// is needed to tell a folder that holds the music from one that holds none of it.
Candidate lookThrough(const library::LibraryDocument& source, const core::LocationRule& rule)
{
    const core::LocationMap map({rule});
    Candidate candidate;
    for (const library::Entry entry : source.root().find("Tracks").entries()) {
        const std::optional<std::string_view> location = entry.value.find("Location").asString();
        if (!location || map.ruleFor(*location) == nullptr) {
            continue;
        }
        ++candidate.covered;
        if (!candidate.anyFound && map.isReachable(*location)) {
            candidate.anyFound = true;
        }
    }
    return candidate;
}

}  // namespace

MusicFolderLine::MusicFolderLine(core::Settings& settings, const core::Texts& texts, core::Environment environment,
                                 QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_texts(texts)
    , m_environment(std::move(environment))
    , m_runDialog([](QDialog& dialog) { return dialog.exec(); })
{
    setObjectName(QStringLiteral("musicFolderLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // the lists take the room to spare
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_labelMusic = new QLabel(this);
    m_labelMusic->setObjectName(QStringLiteral("labelMusic"));
    m_labelMusic->setTextFormat(Qt::PlainText);  // paths are shown as they are
    m_labelMusic->setWordWrap(true);
    m_labelMusic->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labelMusic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_buttonLocateMusic = new QPushButton(this);
    m_buttonLocateMusic->setObjectName(QStringLiteral("buttonLocateMusic"));
    m_buttonLocateMusic->setAutoDefault(false);
    layout->addWidget(m_labelMusic, 1);
    layout->addWidget(m_buttonLocateMusic, 0, Qt::AlignTop);
    //% "&Locate…"
    m_buttonLocateMusic->setText(text("view.button.locate_music"));
    //% "Choose the folder on this computer that holds this library's music; Quarrow keeps it for this library"
    m_buttonLocateMusic->setToolTip(text("tip.locate_music"));
    connect(m_buttonLocateMusic, &QPushButton::clicked, this, [this] { actionLocateMusic(); });
    hide();
}

MusicFolderLine::~MusicFolderLine()
{
    stopCheck();
}

QString MusicFolderLine::text(const char* key) const
{
    return fromUtf8(m_texts.text(key));
}

void MusicFolderLine::showLibrary(library::LibraryPtr source)
{
    m_source = std::move(source);
    m_sourcePath = core::sourceLibraryPath(m_settings, m_environment);
    startCheck();
}

// The map and the count stat every track's file, which on a large library on a slow disk takes
// a while; the window stays usable meanwhile and shows the count when it comes.
struct MusicFolderLine::Check {
    core::MusicFolderStatus status;
    core::FileCount count;
};

void MusicFolderLine::startCheck()
{
    stopCheck();
    m_count.reset();
    m_status = {};
    if (!m_source || !core::musicFolderUrl(*m_source)) {
        m_checking = false;
        hide();
        return;
    }
    m_checking = true;
    const unsigned generation = ++m_generation;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_labelMusic->setText(QString());
    show();
    m_thread = std::thread(
        [this, generation, stop = m_stop, source = m_source, path = m_sourcePath, environment = m_environment] {
            const std::shared_ptr<const core::LocationMap> map =
                core::sourceLocationMap(source, path, m_settings, environment);
            auto check = std::make_shared<Check>();
            check->status = core::musicFolderStatus(*source, *map);
            QMetaObject::invokeMethod(
                this,
                [this, generation, status = check->status] {
                    if (generation == m_generation && m_checking) {
                        m_status = status;
                        showStatus();
                    }
                },
                Qt::QueuedConnection);
            check->count = core::countTrackFiles(*source, *map, stop.get());
            if (stop->load()) {
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [this, generation, check] {
                    if (generation != m_generation) {
                        return;
                    }
                    m_checking = false;
                    m_status = check->status;
                    m_count = check->count;
                    showStatus();
                    Q_EMIT checked();
                },
                Qt::QueuedConnection);
        });
}

void MusicFolderLine::stopCheck()
{
    if (m_stop) {
        m_stop->store(true);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void MusicFolderLine::showStatus()
{
    if (!m_status.folder) {
        hide();
        return;
    }
    const std::string folder = m_status.folder->shown();
    const std::size_t total = m_count ? m_count->found + m_count->notFound : 0;
    const std::string foundAt = m_status.foundAt
                                    ? shownPath(m_status.foundAt->string(), m_environment.homeFolder).toStdString()
                                    : std::string();
    std::string line;
    if (m_status.foundAt && m_count && m_count->found == 0 && total > 0) {
        // A folder is there, but it holds none of the music: that is no find.
        //% "Music of this library: %1, not found: none of its %3 files is in %2"
        line = core::formatText(m_texts.text("view.music.none_found"), {folder, foundAt, number(total)});
    } else {
        line = m_status.foundAt
                   //% "Music of this library: %1, found at %2"
                   ? core::formatText(m_texts.text("view.music.found"), {folder, foundAt})
                   //% "Music of this library: %1, not found on this computer"
                   : core::formatText(m_texts.text("view.music.not_found"), {folder});
        if (m_count) {
            //% "%1 of %2 found"
            line += " (" + core::formatText(m_texts.text("view.music.count"), {number(m_count->found), number(total)}) +
                    ")";
        } else {
            //% "looking for the files…"
            line += " (" + m_texts.text("view.music.counting") + ")";
        }
    }
    m_labelMusic->setText(fromUtf8(line));
    show();
}

void MusicFolderLine::actionLocateMusic()
{
    if (!m_status.folder) {
        return;
    }
    QFileDialog dialog(window());
    dialog.setObjectName(QStringLiteral("dialogLocateMusic"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    //% "Where is %1 on this computer?"
    dialog.setWindowTitle(
        fromUtf8(core::formatText(m_texts.text("view.panel.locate_music"), {m_status.folder->shown()})));
    QString start = m_status.foundAt ? QString::fromStdString(m_status.foundAt->string())
                                     : QFileInfo(fromUtf8(m_sourcePath)).absolutePath();
    const core::LibraryPath from = *m_status.folder;
    for (;;) {
        dialog.setDirectory(QDir(start).exists() ? start : QDir::homePath());
        if (m_runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        const QString chosen = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        const core::LocationRule rule{from, QFile::encodeName(chosen).toStdString(), core::RuleOrigin::User};
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Candidate candidate = lookThrough(*m_source, rule);
        QApplication::restoreOverrideCursor();
        if (candidate.covered == 0 || candidate.anyFound) {
            storeRule(rule);
            break;
        }
        // Nothing is stored: the user chooses again or leaves things as they were.
        QMessageBox question(QMessageBox::Warning, text("message.title.question"),
                             //% "None of the %1 files of this library's music is in %2.\n\nChoose the folder that "
                             //% "holds %3 on this computer."
                             fromUtf8(core::formatText(m_texts.text("message.locate_none_found"),
                                                       {number(candidate.covered),
                                                        QDir::toNativeSeparators(chosen).toStdString(), from.shown()})),
                             QMessageBox::NoButton, window());
        question.setObjectName(QStringLiteral("question"));
        question.setTextFormat(Qt::PlainText);
        //% "Choose Another Folder…"
        QPushButton* again = question.addButton(text("button.choose_another_folder"), QMessageBox::AcceptRole);
        //% "Cancel"
        QPushButton* cancel = question.addButton(text("cancel"), QMessageBox::RejectRole);
        question.setDefaultButton(again);
        question.setEscapeButton(cancel);
        question.setWindowModality(Qt::ApplicationModal);
        m_runDialog(question);
        if (question.clickedButton() != again) {
            return;
        }
        start = chosen;
    }
    Q_EMIT located();
    startCheck();
}

void MusicFolderLine::storeRule(const core::LocationRule& rule)
{
    // The new rule comes first and replaces an earlier one for the same folder.
    std::vector<core::LocationRule> rules = core::userLocationRules(m_settings, m_sourcePath);
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                               [&rule](const core::LocationRule& earlier) {
                                   return earlier.from.covers(rule.from) && rule.from.covers(earlier.from);
                               }),
                rules.end());
    rules.insert(rules.begin(), rule);
    core::setUserLocationRules(m_settings, m_sourcePath, rules);
}

}  // namespace quarrow::window
