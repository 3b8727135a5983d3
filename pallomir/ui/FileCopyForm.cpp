/*
 * Builds a copy-source dialog from a Layout, stacking its controls from the top in dialog units:
 * labels, then radio buttons, an optional check box, and OK and back buttons, with the dialog
 * sized to fit. The folder and file radios each get an edit and a browse button. updateCtrls runs
 * on every radio toggle and edit change and enables OK only when the chosen kind has what it
 * needs. Browse buttons go through a replaceable IFileChooser and remember the chosen path, so
 * GetFolder and GetFile can keep its bytes. CopyFromSource then copies from the chosen folder or
 * file while the dialog is disabled and lists any failures afterwards.
 */
#include "pallomir/ui/FileCopyForm.h"

#include "pallomir/ui/FileChooser.h"
#include "pallomir/ui/JFileCopier.h"
#include "platform/core/Prompt.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Sizes and offsets are in dialog units; PlaceControl and DialogUnits turn them into pixels for
// the dialog's font.
constexpr int kWidth = 270;
constexpr int kMargin = 7;
constexpr int kBrowseWidth = 56;
constexpr int kButtonWidth = 62;
// Failures listed by name before the rest are only counted.
constexpr std::size_t kListedFailures = 10;

// The path in the edit, as the file system spells it, without the ASCII white space around it
// (a full-width space is a character of the name); what it keeps of the path it was given
// (chosen) keeps that path's bytes.
CString trimmed(const QLineEdit *edit, const CString &chosen) {
    const QString text = edit->text();
    // Treats a space and the controls from tab to carriage return as white space. Example: "
    // C:\data\t" trims to "C:\data".
    const auto white = [&](qsizetype i) {
        return text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r');
    };
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && white(first))
        ++first;
    while (end > first && white(end - 1))
        --end;
    return FromQPath(text.mid(first, end - first), chosen);
}

} // namespace

FileCopyForm::FileCopyForm(QDialog *dialog, Layout layout)
    : QObject(dialog), m_dialog(dialog), m_layout(std::move(layout)),
      m_chooser(&QtFileChooser::Default()) {
    dialog->setFont(UiFont(11));
    dialog->setWindowTitle(ToQString(m_layout.title));
    const DialogUnits units(dialog->font());

    // y is the top of the next control in dialog units and grows as each row is placed.
    int y = kMargin;
    for (const Text &text : m_layout.texts) {
        auto *label = new QLabel(ToQString(text.text), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlaceControl(label, text.id, QRect(kMargin, y, kWidth - 2 * kMargin, text.height), units);
        y += text.height + 3;
    }
    y += 3;

    m_radios = new QButtonGroup(this);
    // 270 - 20 - 7 - 56 - 4 = 183, so an edit starting at x 20 ends at 203, leaving 4 units before
    // the browse button at 207.
    const int editWidth = kWidth - 20 - kMargin - kBrowseWidth - 4;
    for (const Radio &radio : m_layout.radios) {
        auto *button = new QRadioButton(ToQString(radio.text), dialog);
        PlaceControl(button, radio.id, QRect(10, y, kWidth - 10 - kMargin, 10), units);
        // The radio's value is its button id, so checkedId gives the value back, or -1 when
        // nothing is checked.
        m_radios->addButton(button, radio.value);
        y += 12;
        // Only the folder and file radios get an edit and a browse button.
        if (radio.value != m_layout.folderValue && radio.value != m_layout.fileValue)
            continue;
        const bool folder = radio.value == m_layout.folderValue;
        auto *edit = new QLineEdit(dialog);
        PlaceControl(edit, folder ? IDC_EDIT_FOLDER : IDC_EDIT_FILE, QRect(20, y, editWidth, 13),
                     units);
        auto *browse = new QPushButton(ToQString(folder ? "参照(&R)..." : "参照(&N)..."), dialog);
        PlaceControl(browse, folder ? IDC_BTN_REF_FOLDER : IDC_BTN_REF_FILE,
                     QRect(kWidth - kMargin - kBrowseWidth, y, kBrowseWidth, 14), units);
        browse->setAutoDefault(false);
        // Each edit change re-runs updateCtrls so OK follows what is typed.
        connect(edit, &QLineEdit::textChanged, this, &FileCopyForm::updateCtrls);
        if (folder) {
            m_folder = edit;
            m_refFolder = browse;
            connect(browse, &QPushButton::clicked, this, &FileCopyForm::OnBtnRefFolder);
        } else {
            m_file = edit;
            m_refFile = browse;
            connect(browse, &QPushButton::clicked, this, &FileCopyForm::OnBtnRefFile);
        }
        y += 19;
    }
    // A checkId of 0 means the layout has no check box, and IsChecked then answers false.
    if (m_layout.checkId != 0) {
        m_check = new QCheckBox(ToQString(m_layout.checkText), dialog);
        PlaceControl(m_check, m_layout.checkId, QRect(10, y + 2, kWidth - 10 - kMargin, 10), units);
        y += 16;
    }
    y += 6;

    m_ok = new QPushButton(ToQString("コピー実行(&E)"), dialog);
    // Two 62-unit buttons with a 4-unit gap, right-aligned: OK at 135, back at 201.
    PlaceControl(m_ok, IDOK, QRect(kWidth - kMargin - 2 * kButtonWidth - 4, y, kButtonWidth, 14),
                 units);
    m_ok->setDefault(true);
    auto *back = new QPushButton(ToQString("< 戻る(&B)"), dialog);
    PlaceControl(back, IDCANCEL, QRect(kWidth - kMargin - kButtonWidth, y, kButtonWidth, 14),
                 units);
    back->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(back, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setFixedSize(units.ToPixels(QSize(kWidth, y + 14 + kMargin)));

    // The default radio is checked before idToggled is connected, so the explicit updateCtrls call
    // sets the first state.
    if (QAbstractButton *chosen = m_radios->button(m_layout.defaultValue))
        chosen->setChecked(true);
    connect(m_radios, &QButtonGroup::idToggled, this, &FileCopyForm::updateCtrls);
    updateCtrls();
}

int FileCopyForm::GetKind() const { return m_radios->checkedId(); }

CString FileCopyForm::GetFolder() const {
    return m_folder ? trimmed(m_folder, m_chosenFolder) : CString();
}

CString FileCopyForm::GetFile() const { return m_file ? trimmed(m_file, m_chosenFile) : CString(); }

bool FileCopyForm::IsChecked() const { return m_check != nullptr && m_check->isChecked(); }

void FileCopyForm::SetChecked(bool checked) {
    if (m_check != nullptr)
        m_check->setChecked(checked);
}

void FileCopyForm::SetFileChooser(IFileChooser *chooser) {
    m_chooser = chooser != nullptr ? chooser : &QtFileChooser::Default();
}

void FileCopyForm::updateCtrls() {
    const int kind = GetKind();
    const bool folder = kind == m_layout.folderValue;
    const bool file = kind == m_layout.fileValue;
    // The folder kind needs a non-empty folder and the file kind a non-empty file; any other kind
    // only needs some radio checked, and -1 leaves OK disabled.
    m_ok->setEnabled((folder && !GetFolder().IsEmpty()) || (file && !GetFile().IsEmpty()) ||
                     (kind >= 0 && !folder && !file));
    // Uses both browse buttons, so this setting needs a layout with both a folder and a file
    // radio.
    if (m_layout.browseFollowsRadio) {
        m_refFolder->setEnabled(folder);
        m_refFile->setEnabled(file);
    }
}

void FileCopyForm::OnBtnRefFolder() {
    CString folder;
    if (!m_chooser->ChooseFolder(m_dialog, "フォルダの参照", folder))
        return;
    // Stored before setText, because setText fires textChanged and updateCtrls then reads
    // GetFolder with this chosen path.
    m_chosenFolder = folder;
    m_folder->setText(ToQPath(folder));
    updateCtrls();
}

void FileCopyForm::OnBtnRefFile() {
    CString path;
    if (!m_chooser->ChooseFile(m_dialog, m_layout.fileTitle, m_layout.fileFilter, m_layout.fileExt,
                               path))
        return;
    // Set before the edit changes, as with the folder, so the textChanged handler already sees the
    // new path.
    m_chosenFile = path;
    m_file->setText(ToQPath(path));
    updateCtrls();
}

// Returns false only when the chosen path is empty. Otherwise it returns true even when nothing
// was found or some copies failed, and those cases are reported to the user.
bool FileCopyForm::CopyFromSource(JFileCopier &copier, const CString &installFolder,
                                  const CString &dstSub, const CString &ext,
                                  const char *noFileMessage) {
    const bool fromFolder = GetKind() == m_layout.folderValue;
    const CString source = fromFolder ? GetFolder() : GetFile();
    if (source.IsEmpty())
        return false;
    {
        DisableWhile disabled(m_dialog);
        CWaitCursor wait;
        // A single-file copy always counts as found; its own failures reach the user through
        // ReportFailures.
        const bool found = fromFolder ? copier.CopyFiles(source, installFolder, dstSub, ext)
                                      : (copier.CopyFileA(source, installFolder, dstSub), true);
        // The normal cursor comes back before any message box is shown.
        wait.Restore();
        if (!found)
            AfxMessageBox(noFileMessage, MB_ICONINFORMATION);
    }
    // Runs after the inner scope, so the dialog is enabled again before the failure list appears.
    ReportFailures(copier);
    return true;
}

void FileCopyForm::ReportFailures(const JFileCopier &copier) {
    const auto &failures = copier.GetFailures();
    if (failures.empty())
        return;
    CString text("次のファイルはコピーされませんでした。\n");
    // At most ten failures are listed by path and reason. Example: with 13 failures, ten are
    // listed and "ほか 3 件" follows.
    for (std::size_t i = 0; i < failures.size() && i < kListedFailures; ++i)
        text.AppendFormat("\n%s\n    %s", failures[i].path.GetString(),
                          failures[i].reason.GetString());
    if (failures.size() > kListedFailures)
        text.AppendFormat("\n\nほか %d 件", static_cast<int>(failures.size() - kListedFailures));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// Disables the dialog for the guard's lifetime; the destructor enables it again on every way out
// of the scope.
DisableWhile::DisableWhile(QDialog *dialog) : m_dialog(dialog) { m_dialog->setEnabled(false); }

DisableWhile::~DisableWhile() { m_dialog->setEnabled(true); }
