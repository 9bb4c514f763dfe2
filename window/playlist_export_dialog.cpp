// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/playlist_export_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

namespace quarrow::window {

namespace fs = std::filesystem;

namespace {

// Taking the length from size() rather than from a terminating zero keeps the whole text. Bytes
// that are not valid UTF-8, as a path on disk may hold, come out as replacement characters.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The byte array is held in a local, so that its data stays alive while the string is built from
// it.
std::string toUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// Fills the controls from the stored settings first and connects their signals last, so that
// setting the initial values never runs updateExample() on a dialog that is only half built.
PlaylistExportDialog::PlaylistExportDialog(core::Settings& settings, const core::Texts& texts,
                                           core::Environment environment, library::LibraryPtr source,
                                           std::vector<std::string> playlistIds, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_texts(texts)
    , m_environment(std::move(environment))
    , m_source(std::move(source))
    , m_playlistIds(std::move(playlistIds))
{
    setObjectName(QStringLiteral("dialogExportPlaylists"));
    //% "Export Playlists"
    setWindowTitle(text("playlists.title"));
    // Looked up once and kept in m_files, which both the example and the export read. Without a
    // source m_files stays empty, and later uses of the library test m_source again.
    if (m_source) {
        m_files = core::sourceFilesHere(*m_source, core::sourceLibraryPath(m_settings, m_environment), m_settings,
                                        m_environment);
    }

    //% "Writes the %1 ticked playlists as M3U8 files for a media server (Navidrome, Jellyfin, Plex) into a folder of "
    //% "their own. No music is copied: each entry names the file where it lies."
    auto* intro = new QLabel(text("playlists.intro", {QString::number(m_playlistIds.size())}), this);
    intro->setWordWrap(true);

    m_folder = new QLineEdit(fromUtf8(core::settingText(m_settings, core::kSettingPlaylistExportFolder)), this);
    m_folder->setObjectName(QStringLiteral("fieldFolder"));
    //% "C&hoose…"
    m_choose = new QPushButton(text("playlists.choose"), this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_choose);

    m_forms = new QButtonGroup(this);
    // One row for each way of writing the paths. A form that can be stored needs its row here, as
    // the constructor uses the button formButton() finds for it without a null check.
    const struct {
        core::ServerPathForm form;
        const char* key;
        const char* name;
        //% "As on &this computer"
    } forms[] = {{core::ServerPathForm::Here, "playlists.form.here", "buttonFormHere"},
                 //% "&Relative to the folder"
                 {core::ServerPathForm::Relative, "playlists.form.relative", "buttonFormRelative"},
                 //% "&Under the server's root:"
                 {core::ServerPathForm::Base, "playlists.form.base", "buttonFormBase"}};
    auto* formColumn = new QVBoxLayout;
    for (const auto& entry : forms) {
        auto* button = new QRadioButton(text(entry.key), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        // The enum value serves as the button's id, which form() casts back and formButton() looks
        // up. The values must differ from one another and from -1, which QButtonGroup takes as a
        // request to pick an id itself.
        m_forms->addButton(button, static_cast<int>(entry.form));
        formColumn->addWidget(button);
    }
    m_base = new QLineEdit(fromUtf8(core::settingText(m_settings, core::kSettingPlaylistExportBase)), this);
    m_base->setObjectName(QStringLiteral("fieldBase"));
    m_base->setPlaceholderText(QStringLiteral("/music/"));
    formColumn->addWidget(m_base);
    // A stored name that is not recognised, or none at all, falls back to the paths of this
    // computer.
    const core::ServerPathForm stored =
        core::parseServerPathForm(core::settingText(m_settings, core::kSettingPlaylistExportPaths))
            .value_or(core::ServerPathForm::Here);
    // From here on one button is checked, and the exclusive group keeps it so; form() relies on
    // that.
    formButton(stored)->setChecked(true);

    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("labelExample"));
    m_example->setTextFormat(Qt::PlainText);
    m_example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_example->setWordWrap(true);
    m_fault = new QLabel(this);
    m_fault->setObjectName(QStringLiteral("labelFault"));
    // Faults quote paths and system messages; as plain text, characters such as < in a folder's
    // name are not taken for markup.
    m_fault->setTextFormat(Qt::PlainText);
    m_fault->setWordWrap(true);
    m_fault->setStyleSheet(QStringLiteral("color: #c62828"));
    m_fault->hide();

    m_buttons = new QDialogButtonBox(this);
    //% "&Export"
    QPushButton* exportButton = m_buttons->addButton(text("playlists.export"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("buttonExport"));
    // Pressing Enter in one of the fields starts the export.
    exportButton->setDefault(true);
    //% "Cancel"
    m_buttons->addButton(text("cancel"), QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    //% "&Folder:"
    auto* folderLabel = new QLabel(text("playlists.folder"), this);
    // The buddy makes the label's underlined letter move the keyboard into the folder field.
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, folderRow);
    //% "Name the files:"
    form->addRow(text("playlists.form"), formColumn);
    //% "First entry:"
    form->addRow(text("playlists.example"), m_example);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_fault);
    layout->addWidget(m_buttons);
    setMinimumWidth(560);

    connect(m_choose, &QPushButton::clicked, this, &PlaylistExportDialog::chooseFolder);
    // Leads to this class's own accept(), which closes the dialog only when the export has gone
    // through.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PlaylistExportDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PlaylistExportDialog::reject);
    // A change of form reports twice, for the button that goes off and the one that goes on.
    // updateExample() works from the controls alone, so the second run gives the same line.
    connect(m_forms, &QButtonGroup::idToggled, this, [this] { updateExample(); });
    connect(m_base, &QLineEdit::textChanged, this, [this] { updateExample(); });
    connect(m_folder, &QLineEdit::textChanged, this, [this] { updateExample(); });
    updateExample();
}

PlaylistExportDialog::~PlaylistExportDialog() = default;

// The reverse of form(): finds the button by its enum value, and gives null for a form that has no
// button.
QRadioButton* PlaylistExportDialog::formButton(core::ServerPathForm form) const
{
    return qobject_cast<QRadioButton*>(m_forms->button(static_cast<int>(form)));
}

QString PlaylistExportDialog::text(const char* key, const QStringList& arguments) const
{
    // Filled as the core fills its texts, so that a text without its markers stays as it is.
    QString result = fromUtf8(m_texts.text(key));
    // Markers count from 1 and arguments from 0: with the single argument "12", %1 becomes 12.
    // Keep to nine arguments, since replacing %1 would also hit the start of %10.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        result.replace(QLatin1Char('%') + QString::number(i + 1), arguments[i]);
    }
    return result;
}

// With no button checked the id would be -1, which is no form; the constructor's initial choice
// rules that out.
core::ServerPathForm PlaylistExportDialog::form() const
{
    return static_cast<core::ServerPathForm>(m_forms->checkedId());
}

// Takes a snapshot of the controls without judging it. updateExample() and accept() both build on
// it, so the example is made from the same values as the export.
core::ServerPlaylistsRequest PlaylistExportDialog::request() const
{
    core::ServerPlaylistsRequest request;
    request.playlistIds = m_playlistIds;
    // A relative path is resolved against the current directory and then tidied:
    // /srv/lists/../m3u/ becomes /srv/m3u. accept() therefore tests the field's own text for
    // emptiness, not this path.
    request.folder = fs::path(toUtf8(QDir::cleanPath(QFileInfo(m_folder->text().trimmed()).absoluteFilePath())));
    request.form = form();
    request.base = toUtf8(m_base->text().trimmed());
    return request;
}

void PlaylistExportDialog::chooseFolder()
{
    //% "Folder for the Playlists"
    const QString folder = QFileDialog::getExistingDirectory(this, text("playlists.choose_title"), m_folder->text());
    // An empty result means the user cancelled, and the field keeps its text. Otherwise setText()
    // also refreshes the example through textChanged.
    if (!folder.isEmpty()) {
        m_folder->setText(folder);
    }
}

void PlaylistExportDialog::updateExample()
{
    // The field is only disabled, not cleared, so a root typed earlier survives a switch to
    // another form and back.
    m_base->setEnabled(form() == core::ServerPathForm::Base);
    const core::ServerPlaylistsRequest wanted = request();
    if (wanted.form == core::ServerPathForm::Base && !core::serverBaseStyle(wanted.base)) {
        //% "(type the folder under which the server sees the library's music folder: /music/, D:\\Music\\ or "
        //% "smb://nas/music/)"
        m_example->setText(text("playlists.example.no_base"));
        return;
    }
    const std::optional<std::string> first =
        m_source ? core::firstServerEntry(*m_source, m_files.files, wanted) : std::nullopt;
    //% "(no ticked playlist has a track whose file is here)"
    m_example->setText(first ? fromUtf8(*first) : text("playlists.example.none"));
}

// Only shows the text; accept() returns right after each call, which leaves the dialog open for a
// correction.
void PlaylistExportDialog::showFault(const QString& fault)
{
    m_fault->setText(fault);
    m_fault->show();
}

// Checks the choices, creates the folder, stores the settings, writes the playlists and fills
// m_outcome, in that order. A fault on the way returns before QDialog::accept(), so nothing is
// stored or written for choices that fail a check.
void PlaylistExportDialog::accept()
{
    const core::ServerPlaylistsRequest wanted = request();
    if (m_folder->text().trimmed().isEmpty()) {
        //% "Choose the folder the playlists go into."
        showFault(text("playlists.fault.no_folder"));
        return;
    }
    if (wanted.form == core::ServerPathForm::Base && !core::serverBaseStyle(wanted.base)) {
        //% "The server's root is to be a path (/music/, D:\\Music\\) or a URL (smb://nas/music/)."
        showFault(text("playlists.fault.base"));
        return;
    }
    if (wanted.form == core::ServerPathForm::Base && !m_files.files.musicFolder) {
        //% "The library's music folder %1 is not found on this computer, so no file can be named under the server's "
        //% "root. Locate it first (Locate… under the lists)."
        showFault(text("playlists.fault.music_folder", {fromUtf8(m_files.musicFolderShown)}));
        return;
    }
    // The overload with an error code does not throw. A missing path counts as not existing, which
    // is no fault: the folder is created further down.
    std::error_code error;
    const fs::file_status status = fs::status(wanted.folder, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        //% "%1 is not a folder."
        showFault(text("playlists.fault.not_a_folder", {fromUtf8(wanted.folder.string())}));
        return;
    }
    std::optional<std::string> mark = fs::exists(status) ? core::exportFolderMark(wanted.folder) : std::nullopt;
    const fs::path exportFolder = core::exportFolderPath(m_settings, m_environment);
    // Catches an export folder that bears no mark, even when it is spelled differently, for
    // example through a symbolic link. If the export folder is missing, equivalent() reports an
    // error and returns false, and the check passes.
    if (!mark && fs::exists(status) && fs::equivalent(wanted.folder, exportFolder, error)) {
        mark = exportFolder.string();
    }
    if (mark) {
        showFault(fromUtf8(
            core::formatText(m_texts.text(core::text::kMessageServerIsExportFolder), {wanted.folder.string(), *mark})));
        return;
    }
    // create_directories() also returns false without an error when the folder has appeared in the
    // meantime, so only false together with an error is a fault.
    if (!fs::exists(status) && !fs::create_directories(wanted.folder, error) && error) {
        //% "Could not create %1: %2"
        showFault(text("playlists.fault.create", {fromUtf8(wanted.folder.string()), fromUtf8(error.message())}));
        return;
    }

    // The choices are kept for the next time, and for the command line.
    m_settings.setString(core::kSettingPlaylistExportFolder, wanted.folder.string());
    m_settings.setString(core::kSettingPlaylistExportPaths, std::string(core::serverPathFormName(wanted.form)));
    m_settings.setString(core::kSettingPlaylistExportBase, wanted.base);

    // The work runs on the window's own thread. Each override needs its restore, here before any
    // fault is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<core::ServerPlaylist> playlists =
        m_source ? core::serverPlaylists(*m_source, m_files.files, wanted) : std::vector<core::ServerPlaylist>{};
    const core::PlaylistFilesReport report = core::writeServerPlaylists(wanted.folder, playlists, false);
    QApplication::restoreOverrideCursor();
    // Stops before m_outcome is touched, but the choices above are already stored.
    if (report.busy) {
        showFault(fromUtf8(core::formatText(m_texts.text(core::text::kMessageServerBusy), {wanted.folder.string()})));
        return;
    }

    m_outcome = {};
    for (const core::ServerPlaylist& playlist : playlists) {
        for (std::string& line : core::leftOutLines(playlist, m_files.musicFolderShown, m_texts)) {
            m_outcome.details.push_back(std::move(line));
        }
    }
    // These are bare names and are joined to the folder for the message, while the entries of
    // notRemoved are used as they stand.
    for (const std::string& name : report.notWritten) {
        m_outcome.details.push_back(
            core::formatText(m_texts.text(core::text::kMessageCantWritePlaylist), {(wanted.folder / name).string()}));
    }
    for (const std::string& path : report.notRemoved) {
        m_outcome.details.push_back(core::formatText(m_texts.text(core::text::kMessageCantRemove), {path}));
    }
    std::size_t files = 0;
    for (const std::string& name : report.names) {
        // Empty names are not counted: "a", "" and "b" give 2.
        files += name.empty() ? 0 : 1;
    }
    // Only a playlist that could not be written makes the export a failure. Left-out tracks and
    // files that could not be removed appear in the details alone.
    m_outcome.failed = !report.notWritten.empty();
    m_outcome.message = core::formatText(m_texts.text(core::text::kMessageServerDone),
                                         {core::formatCount(files, m_texts), wanted.folder.string(),
                                          core::formatCount(report.written.size(), m_texts),
                                          core::formatCount(report.removed.size(), m_texts)});
    // The qualified call reaches the base class; a plain accept() would call this method again. It
    // comes last, so that m_outcome is complete when the dialog closes.
    QDialog::accept();
}

}  // namespace quarrow::window
